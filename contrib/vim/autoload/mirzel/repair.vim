vim9script
export def Notice(): string
  return ''
enddef
export def Repair(): dict<any>
  return {ok: false, message: 'nothing'}
enddef
