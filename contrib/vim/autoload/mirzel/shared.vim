vim9script
# What the plugin's modules share: the header line's size, numbers as the
# messages show them, and the warning line.

# The header line: the first 75 bytes of a text form.
export const kHeaderSize = 75

# A number with its thousands grouped: 16,777,215.
export def Grouped(n: number): string
  var s = string(n)
  var out = ''
  while strlen(s) > 3
    out = ',' .. strpart(s, strlen(s) - 3) .. out
    s = strpart(s, 0, strlen(s) - 3)
  endwhile
  return s .. out
enddef

# Says `text` as a warning, kept in the message history.
export def Warn(text: string)
  echohl WarningMsg
  echomsg 'MIRZEL: ' .. text
  echohl None
enddef
