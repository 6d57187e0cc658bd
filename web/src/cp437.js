// The text form in the editor: CR LF is a line break, every other byte one
// character, the glyph of code page 437 that the PC shows for it.  The
// mapping is exact both ways; the byte 00h, which the PC shows as a blank,
// is "␀" here so that it cannot be taken for a space.
const kGlyphs =
  "␀☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂" +
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

export const glyphOf = Array.from(kGlyphs);
if (glyphOf.length !== 256) throw new Error("the code page 437 table is not 256 glyphs");
const unitOf = new Uint16Array(256);
for (let b = 0; b < 256; ++b) unitOf[b] = glyphOf[b].charCodeAt(0);

// The byte of each UTF-16 unit, or 0xFFFF for one that stands for none.
const byteOfUnit = new Uint16Array(65536).fill(0xffff);
for (let b = 0; b < 256; ++b) byteOfUnit[unitOf[b]] = b;
// A CR or LF that got into a line (pasted) is that byte.
byteOfUnit[13] = 13;
byteOfUnit[10] = 10;

/** The byte that a character stands for, or -1. */
export function byteOfChar(c) {
  const b = byteOfUnit[c.charCodeAt(0)];
  return c.length === 1 && b !== 0xffff ? b : -1;
}

/** Whether every character of `text` stands for a byte (CR LF pairs included). */
export function allBytes(text) {
  for (let i = 0; i < text.length; ++i) if (byteOfUnit[text.charCodeAt(i)] === 0xffff) return false;
  return true;
}

const kPiece = 1 << 20;

/** The editor's text of a text form's bytes: CR LF stays, every other byte its glyph. */
export function textOfBytes(bytes) {
  const pieces = [];
  const units = new Uint16Array(kPiece + 1);
  const decoder = new TextDecoder("utf-16le");
  let n = 0;
  for (let i = 0; i < bytes.length; ++i) {
    const b = bytes[i];
    if (b === 13 && bytes[i + 1] === 10) {
      units[n++] = 13;
      units[n++] = 10;
      ++i;
    } else {
      units[n++] = unitOf[b];
    }
    if (n >= kPiece) {
      pieces.push(decoder.decode(units.subarray(0, n)));
      n = 0;
    }
  }
  pieces.push(decoder.decode(units.subarray(0, n)));
  return pieces.join("");
}

/** The bytes of a CodeMirror Text: its lines, each but the last ended by CR LF. */
export function bytesOfText(text) {
  const out = new Uint8Array(text.length + text.lines - 1);
  let n = 0;
  let first = true;
  for (const iter = text.iterLines(); !iter.next().done; ) {
    if (!first) (out[n++] = 13), (out[n++] = 10);
    first = false;
    const line = iter.value;
    for (let i = 0; i < line.length; ++i) out[n++] = byteOfUnit[line.charCodeAt(i)];
  }
  return out;
}
