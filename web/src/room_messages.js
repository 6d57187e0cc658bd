// The words of the commands beside the conversion (mirzel --check, --repair,
// --replace, --patch, --apply), for the engine's editing and patch functions:
// the same lines from the same numbers.  build_engine.mjs puts this file
// into mirzel-engine.mjs.

const kMessages = {
  notTextForm: "%s is no text form: it does not begin with a header line",
  formFails: "%s fails the check: mirzel --check %s shows why",
  record: "recorded: %s bytes, extension %s, dated %s, carat %s, plus %s, hash %s, %s",
  noLengthRecord: "recorded: a damaged length, extension %s, dated %s, carat %s, plus %s, hash %s, %s",
  headerChanged: "header line: its check character does not fit: the program asks before it converts",
  bodyFits: "body: %s byte%s, the recorded length",
  bodyMismatch: "body: stands for %s byte%s, %s %s than recorded",
  bodyNoLength: "body: stands for %s byte%s; the length in the header line is damaged",
  bodyStops: "body: the decoder stops at line %u, column %u, an unknown form after the carat, after %s byte%s",
  bodyEndsInEscape: "body: the decoder stops at the end, inside an escape, after %s byte%s",
  shortForm: "%s is shorter than a header line (75 bytes): no text form the program takes",
  version: "%s: version %s: the program takes only version 0000",
  damageRepairable: "damage: %s.  mirzel --repair %s undoes that.",
  damageRefused: "damage: %s, which mirzel --repair cannot undo: %s",
  noFile: "%s is not in the current directory: with it there, the places where it differs are shown",
  damages: [
    "a byte order mark was put in front of it",
    null,
    "its CR LF became LF",
    "the blanks at the end of its header line were stripped",
    "its last CR LF was lost",
  ],
  latin1: "its bytes 80h-FFh were re-encoded as UTF-8 from Latin-1",
  cp437: "its bytes 80h-FFh were re-encoded as UTF-8 from code page 437",
  someLineEnds: "%s of the %s other line ends were CR LF, which ones cannot be told",
  checkCharacter: "the header line's check character would not fit it then",
  stillFails: "the form would still fail the check: %s",
  eitherEncoding:
    "its bytes 80h-FFh were re-encoded as UTF-8, from Latin-1 or from code page 437 alike: which cannot be told",
  repaired: "%s: repaired: %s; the body stands for %s byte%s, the recorded length",
  nothingToRepair: "%s: nothing to repair: the form passes the check",
  noKnownDamage: "%s: no damage that mirzel knows: mirzel --check %s shows what fails",
  notRepaired: "%s: not repaired: %s: %s",
  outOfMemory: "%s: Insufficient memory.",
  replaced: "%s: replaced at byte %s%s",
  blanksWhat: ", %u blank%s before its end",
  nulsWhat: ", %u NUL%s after its end",
  spareWhat: ", %u of the %u spare bytes after it taken",
  was: "  was: %s",
  now: "  now: %s",
  alreadyThere: "%s: nothing changed: the text is already there",
  holdsEnd: "%s holds the end of its string: give a new text of %u bytes, or one that ends the same way",
  noRoom: "no room: %s is %u byte%s longer than %s, and the string has %u spare byte%s after it",
  nothingToReplace: "nothing to replace",
  pastEnd: "%s: byte %s is past the end of the original (%s bytes)",
  originalLength: "%s is not the file this text form was made from: %s bytes, the text form records %s",
  formSame: "%s stands for the same bytes as %s: no patch made",
  fileSize: "%s holds %s byte%s: a patch takes files of 1 to 16,777,215 bytes",
  notAPatch: "%s is no patch that mirzel reads: it begins with neither BPS1 nor PATCH",
  damagedPatch: "%s is a damaged patch: %s (at its byte %s)",
  faults: [
    "",
    "its own CRC32 does not fit its bytes",
    "it ends inside a number, a header or a record",
    "a number too large for any size",
    "an action reads outside the file it was made for",
    "an action reads into the checks at its end",
    "an action makes more than the recorded result, or copies what is not made yet",
    "its actions end before the recorded result is made",
    "bytes after EOF other than none or three",
  ],
  wrongSource:
    "%s is not the file this patch was made for: it needs %s bytes with CRC32 %08Xh; %s has %s bytes, CRC32 %08Xh",
  targetCheck: "%s: its result is not the one it records (CRC32 %08Xh): a damaged patch; nothing was changed",
  resultTooLarge: "%s: the result would hold %s bytes: the most is 16,777,215; nothing was changed",
};

/** printf's %s, %u, %X and %08X, as the commands use them. */
function format(text, ...values) {
  let i = 0;
  return text.replace(/%(0?\d*)([suX])/g, (_, width, kind) => {
    const v = values[i++];
    let out = kind === "X" ? (v >>> 0).toString(16).toUpperCase() : String(v);
    if (width) out = out.padStart(Number(width), width.startsWith("0") ? "0" : " ");
    return out;
  });
}

/** 28672 as "28,672". */
function grouped(n) {
  return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ",");
}

/** A byte of the original as "4,711 (1267h)". */
function byteText(offset) {
  return `${grouped(offset)} (${offset.toString(16).toUpperCase()}h)`;
}

function plural(n) {
  return n === 1 ? "" : "s";
}

/** Bytes as the commands show them: 20h-7Eh as themselves, \\, else \xHH. */
function bytesText(bytes, most = Infinity) {
  let out = "";
  const n = Math.min(bytes.length, most);
  for (let i = 0; i < n; ++i) {
    const b = bytes[i];
    if (b === 0x5c) out += "\\\\";
    else if (b >= 0x20 && b <= 0x7e) out += String.fromCharCode(b);
    else out += "\\x" + b.toString(16).toUpperCase().padStart(2, "0");
  }
  if (bytes.length > most) out += "...";
  return out;
}

/** DOS date and time words as "1992-06-15 12:30:00". */
function dateText(date, time) {
  const two = (n) => String(n).padStart(2, "0");
  return `${String(1980 + (date >> 9)).padStart(4, "0")}-${two((date >> 5) & 15)}-${two(date & 31)} ` +
    `${two(time >> 11)}:${two((time >> 5) & 63)}:${two((time & 31) * 2)}`;
}
