// The engine's JavaScript face: mirzel compiled for WebAssembly (the core
// over src/platform/web), the same object in the page (window.mirzel) and
// in Node (import {mirzel} from "./mirzel-engine.mjs").  Contents of files
// are Uint8Array, never text; tail, keys and screen are strings.  doc/web.md
// describes it with examples.
//
// The build puts the module's bytes, in base64, in place of the marker.
const kModuleBase64 = "@MIRZEL_WASM_BASE64@";

/** @typedef {{bytes: Uint8Array, mtime: number}} MirzelFile  mtime: seconds since 1970 */
/** @typedef {Object<string, MirzelFile>} MirzelDirectory  the current directory, by name */
/** @typedef {{exitCode: number, screen: string, files: MirzelDirectory}} MirzelRun */

function moduleBytes() {
  const text = atob(kModuleBase64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Thrown by endRun through the module's frames, back to run().
class RunEnded extends Error {}

const utf8 = new TextEncoder();
const strictUtf8 = new TextDecoder("utf-8", {fatal: true});

let exports = null;
let exitCode = null;
let screenPieces = [];

function memoryBytes(pointer, length) {
  return new Uint8Array(exports.memory.buffer, pointer, length);
}

const imports = {
  env: {
    endRun(code) {
      exitCode = code;
      throw new RunEnded("the run has ended");
    },
    screenOut(pointer, length) {
      screenPieces.push(memoryBytes(pointer, length).slice());
    },
    // The local time of an instant in the page's time zone.
    localTime(seconds, fields) {
      const d = new Date(seconds * 1000);
      if (Number.isNaN(d.getTime())) return 0;
      const out = new Int32Array(exports.memory.buffer, fields, 6);
      out[0] = d.getFullYear();
      out[1] = d.getMonth() + 1;
      out[2] = d.getDate();
      out[3] = d.getHours();
      out[4] = d.getMinutes();
      out[5] = d.getSeconds();
      return 1;
    },
    localSeconds(year, month, day, hour, minute, second) {
      const d = new Date(2000, 0, 1);
      d.setFullYear(year, month - 1, day);
      d.setHours(hour, minute, second, 0);
      const t = d.getTime();
      return Number.isNaN(t) ? NaN : Math.floor(t / 1000);
    },
    clockSeconds() {
      return Math.floor(Date.now() / 1000);
    },
  },
};

const compiled = await WebAssembly.compile(moduleBytes());
const instance = await WebAssembly.instantiate(compiled, imports);
exports = instance.exports;
exports.__wasm_call_ctors();
// The module's first memory and stack: put back before every run, so that
// each starts from the program's initial data as a new process does.
const firstMemory = memoryBytes(0, exports.memory.buffer.byteLength).slice();
const firstStack = exports.__stack_pointer.value;

function reset() {
  // The memory above is the blocks of the last run, which no run reads
  // before it writes them.
  memoryBytes(0, firstMemory.length).set(firstMemory);
  exports.__stack_pointer.value = firstStack;
  exitCode = null;
  screenPieces = [];
}

// Bytes into a block of the module's memory (with `extra` bytes after them);
// its address.
function place(bytes, extra = 0) {
  const pointer = exports.webAllocate(bytes.length + extra);
  if (pointer === 0) throw new RangeError("mirzel: the page has no memory left for this run");
  memoryBytes(pointer, bytes.length).set(bytes);
  return pointer;
}

// The glyphs of code page 437, for a file name that is no UTF-8.
const kGlyphs =
  " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂" +
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

function nameOf(bytes) {
  try {
    return strictUtf8.decode(bytes);
  } catch {
    return Array.from(bytes, (b) => kGlyphs[b]).join("");
  }
}

/**
 * One run of the program, as `mirzel TAIL` runs in a directory holding
 * `files` with `keys` on its standard input (a pipe) and its standard
 * output not a terminal.
 * @param {string} tail  the command line after the program's name, "Fprog.exe + L0"
 * @param {MirzelDirectory} files  the current directory
 * @param {string} [keys]  the answers, one a line ("y\n")
 * @returns {MirzelRun}  the exit code, the screen (UTF-8 text with CR LF), and
 *   the directory after the run; a file that the run left alone is the very
 *   object that came in
 */
function run(tail, files = {}, keys = "") {
  reset();
  const given = Object.entries(files);
  given.forEach(([name, file], index) => {
    const nameBytes = utf8.encode(name);
    const namePointer = place(nameBytes);
    const bytes = file.bytes instanceof Uint8Array ? file.bytes : new Uint8Array(file.bytes);
    const pointer = place(bytes);
    const mtime = Math.floor(Number(file.mtime ?? 0));
    if (exports.webAddFile(namePointer, nameBytes.length, pointer, bytes.length, mtime) < 0) {
      throw new RangeError(`mirzel: the directory cannot hold ${name} (file ${index + 1})`);
    }
  });
  const tailBytes = utf8.encode(tail);
  exports.webSetTail(place(tailBytes, 1), tailBytes.length);
  const keyBytes = utf8.encode(keys);
  exports.webSetKeys(place(keyBytes), keyBytes.length);
  try {
    exports.webRun();
  } catch (e) {
    if (!(e instanceof RunEnded)) throw new Error(`mirzel: the engine failed: ${e.message}`, {cause: e});
  }
  if (exitCode === null) throw new Error("mirzel: the run ended without an exit code");
  const after = {};
  for (let i = 0; i < exports.webFileSlots(); ++i) {
    if (!exports.webFileNamed(i)) continue;
    const name = nameOf(memoryBytes(exports.webFileName(i), exports.webFileNameLength(i)).slice());
    const source = exports.webFileSource(i);
    after[name] = source >= 0 ? given[source][1] : {
      bytes: memoryBytes(exports.webFileBytes(i), exports.webFileLength(i)).slice(),
      mtime: exports.webFileModified(i),
    };
  }
  const length = screenPieces.reduce((n, p) => n + p.length, 0);
  const screenBytes = new Uint8Array(length);
  let at = 0;
  for (const p of screenPieces) screenBytes.set(p, at), (at += p.length);
  return {exitCode, screen: new TextDecoder().decode(screenBytes), files: after};
}

// @MIRZEL_ROOM_MESSAGES@

// --- The editing and patch rooms ---------------------------------------------

function answers() {
  return new Uint32Array(exports.memory.buffer, exports.webAnswer(), 48).slice();
}

function bytesOf(value, what) {
  if (value instanceof Uint8Array) return value;
  if (ArrayBuffer.isView(value) || value instanceof ArrayBuffer || Array.isArray(value)) return new Uint8Array(value);
  throw new TypeError(`mirzel: ${what} must be a Uint8Array`);
}

// A form (or other bytes) into a fresh module: its address and length.
function placeFresh(bytes) {
  reset();
  return place(bytes, 1);
}

// The numbers of the check (webCheck's layout) from `at`.
function checkOf(a, at = 0) {
  const ext = [];
  for (let i = 0; i < 4; ++i) {
    const c = (a[at + 12] >>> (8 * i)) & 255;
    if (c === 0) break;
    ext.push(c);
  }
  const low = a[at + 17], high = a[at + 18] | 0;
  return {
    answer: a[at], whole: !!a[at + 1], magic: !!a[at + 2], versionKnown: !!a[at + 3], checked: !!a[at + 4],
    carat: a[at + 5], plus: a[at + 6], hash: a[at + 7], lineLength: a[at + 8],
    recorded: a[at + 9] === 0xffffffff ? null : a[at + 9], date: a[at + 10], time: a[at + 11],
    extension: String.fromCharCode(...ext),
    body: {length: a[at + 13], error: a[at + 14], line: a[at + 15], column: a[at + 16]},
    difference: high * 4294967296 + low,
  };
}

const kCheckFits = 0, kCheckShort = 1, kCheckVersion = 2, kCheckStops = 3, kCheckNoLength = 4, kCheckMismatch = 5;

function bodyText(c) {
  const n = c.body.length;
  switch (c.answer) {
    case kCheckFits: return format(kMessages.bodyFits, grouped(n), plural(n));
    case kCheckMismatch: {
      const d = c.difference;
      return format(kMessages.bodyMismatch, grouped(n), plural(n), grouped(Math.abs(d)), d > 0 ? "more" : "fewer");
    }
    case kCheckNoLength: return format(kMessages.bodyNoLength, grouped(n), plural(n));
    case kCheckStops:
      return c.body.error === 1 ? format(kMessages.bodyStops, c.body.line, c.body.column, grouped(n), plural(n))
        : format(kMessages.bodyEndsInEscape, grouped(n), plural(n));
    default: return "no body read";
  }
}

// webRepair's answer, as the commands name it.
function repairOf(form) {
  const status = exports.webRepair(placeFresh(form), form.length);
  if (status < 0) throw new RangeError("mirzel: the page has no memory left for this form");
  const a = answers();
  return {
    answer: status, damage: a[0], from: a[1], reason: a[2], missing: a[3], candidates: a[4],
    lines: Array.from(a.slice(5, 10)), check: checkOf(a, 20),
    form: memoryBytes(a[10], a[11]).slice(),
  };
}

function damageText(r, withLines) {
  const parts = [];
  for (let k = 0; k < 5; ++k) {
    if ((r.damage & (1 << k)) === 0) continue;
    if (k === 1 && r.reason === 4) continue;  // the reason names it
    let text = kMessages.damages[k];
    if (k === 1) text = r.from === 2 ? kMessages.cp437 : kMessages.latin1;
    if (withLines && r.lines[k] !== 0) text += ` (line ${r.lines[k]})`;
    parts.push(text);
  }
  return parts.join(", ");
}

function reasonText(r) {
  switch (r.reason) {
    case 1: return format(kMessages.someLineEnds, grouped(r.missing), grouped(r.candidates));
    case 2: return kMessages.checkCharacter;
    case 3: return format(kMessages.stillFails, bodyText(r.check));
    case 4: return kMessages.eitherEncoding;
    default: return "";
  }
}

// The name that decoding a form makes: its name part with the recorded extension.
function decodedName(formName, extension) {
  const part = formName.split(/[/\\:]/).pop();
  const dot = part.lastIndexOf(".");
  return (dot >= 0 ? part.slice(0, dot) : part) + "." + extension;
}

/**
 * The next place at or after byte `from` of the original where `bytes`
 * stand (across soft line breaks, through escapes): {offset, start, end}
 * (start and end: its run in the form), or null.
 */
function findPlace(form, bytes, from = 0) {
  form = bytesOf(form, "the form");
  bytes = bytesOf(bytes, "the bytes");
  if (bytes.length === 0 || !(from >= 0)) return null;
  const formAt = placeFresh(form);
  const textAt = place(bytes);
  if (!exports.webFind(formAt, form.length, textAt, bytes.length, Math.floor(from))) return null;
  const a = answers();
  return {offset: a[0], start: a[1], end: a[2]};
}

/** The offset in the original of the next place of `bytes` at or after `from`, or -1. */
function find(form, bytes, from = 0) {
  const found = findPlace(form, bytes, from);
  return found === null ? -1 : found.offset;
}

/** The position in the form of the element that stands for byte `offset` of the original, or -1. */
function positionOf(form, offset) {
  form = bytesOf(form, "the form");
  if (!(offset >= 0)) return -1;
  return exports.webElementOfByte(placeFresh(form), form.length, Math.floor(offset));
}

/** The byte of the original that `position` of the form stands in (or before), or -1. */
function offsetAt(form, position) {
  form = bytesOf(form, "the form");
  if (!(position >= 0)) return -1;
  return exports.webByteAtPosition(placeFresh(form), form.length, Math.floor(position));
}

/** The string of the original holding byte `offset`: {start, length, spare}, or null. */
function room(form, offset) {
  form = bytesOf(form, "the form");
  if (!exports.webRoom(placeFresh(form), form.length, Math.floor(offset))) return null;
  const a = answers();
  return {start: a[0], length: a[1], spare: a[2]};
}

/**
 * The `length` bytes at `offset` of the original replaced by `bytes`, the
 * original's length kept, as mirzel --replace FORM OLD NEW --at OFFSET does:
 * {form, screen} (the new form and the command's lines) or {error}.
 */
function replace(form, offset, length, bytes, options = {}) {
  form = bytesOf(form, "the form");
  bytes = bytesOf(bytes, "the bytes");
  const name = options.name ?? "FORM";
  if (!(length > 0) && bytes.length === 0) return {error: kMessages.nothingToReplace};
  const formAt = placeFresh(form);
  const bytesAt = place(bytes);
  const status = exports.webReplace(formAt, form.length, Math.floor(offset), Math.floor(length), bytesAt,
    bytes.length, options.nul ? 1 : 0);
  const a = answers();
  const old = () => memoryBytes(a[10], length).slice();
  switch (status) {
    case -1: return {error: format(kMessages.notTextForm, name)};
    case -2: return {error: format(kMessages.formFails, name, name)};
    case -3: return {error: format(kMessages.pastEnd, name, byteText(offset + length), grouped(a[12]))};
    case -4: case 5: return {error: format(kMessages.outOfMemory, name)};
    case 1: return {form: form.slice(), screen: format(kMessages.alreadyThere, name) + "\n"};
    case 2: return {error: format(kMessages.holdsEnd, `"${bytesText(old())}"`, a[6])};
    case 3: return {error: format(kMessages.noRoom, `"${bytesText(bytes)}"`, a[5], plural(a[5]), `"${bytesText(old())}"`, a[4], plural(a[4]))};
    case 4: return {error: kMessages.nothingToReplace};
  }
  let what = "";
  if (a[1] !== 0) what += format(kMessages.blanksWhat, a[1], plural(a[1]));
  if (a[2] !== 0) what += format(kMessages.nulsWhat, a[2], plural(a[2]));
  if (a[3] !== 0) what += format(kMessages.spareWhat, a[3], a[4]);
  const newForm = memoryBytes(a[8], a[9]).slice();
  const was = bytesText(memoryBytes(a[10], a[7]), 200);
  const now = a[11] !== 0 ? bytesText(memoryBytes(a[11], a[7]), 200) : "";
  const screen = [format(kMessages.replaced, name, byteText(a[0]), what), format(kMessages.was, was),
    format(kMessages.now, now)].map((l) => l + "\n").join("");
  return {form: newForm, screen};
}

/** What mirzel --check FORM says, in a directory that holds only the form: {exitCode, screen}. */
function check(form, name = "FORM") {
  form = bytesOf(form, "the form");
  exports.webCheck(placeFresh(form), form.length);
  const c = checkOf(answers());
  const lines = [];
  const damage = () => {
    const r = repairOf(form);
    if (r.damage === 0) return false;
    lines.push(r.answer === 0 ? format(kMessages.damageRepairable, damageText(r, true), name)
      : format(kMessages.damageRefused, damageText(r, true), reasonText(r)));
    return true;
  };
  const done = (exitCode) => ({exitCode, screen: lines.map((l) => l + "\n").join("")});
  if (!c.magic) {
    if (!damage()) lines.push(format(kMessages.notTextForm, name));
    return done(1);
  }
  if (c.answer === kCheckShort) return lines.push(format(kMessages.shortForm, name)), done(1);
  if (c.answer === kCheckVersion) return lines.push(format(kMessages.version, name, bytesText(form.slice(6, 10)))), done(1);
  const shown = (b) => bytesText([b]);
  const layout = c.lineLength === 0 ? "no soft line breaks" : `lines of ${c.lineLength}`;
  const extension = c.extension !== "" ? c.extension : "(none)";
  const date = dateText(c.date, c.time);
  lines.push(c.recorded === null
    ? format(kMessages.noLengthRecord, extension, date, shown(c.carat), shown(c.plus), shown(c.hash), layout)
    : format(kMessages.record, grouped(c.recorded), extension, date, shown(c.carat), shown(c.plus), shown(c.hash), layout));
  if (!c.checked) lines.push(kMessages.headerChanged);
  lines.push(bodyText(c));
  if (c.answer !== kCheckFits) damage();
  if (c.answer === kCheckFits || c.answer === kCheckMismatch || c.answer === kCheckNoLength) {
    lines.push(format(kMessages.noFile, decodedName(name, c.extension)));
  }
  return done(c.answer === kCheckFits ? 0 : 1);
}

/**
 * The damage an editor did undone, as mirzel --repair FORM does: {form,
 * screen} (the repaired form, or the form itself when it needs no repair)
 * or {error}.
 */
function repair(form, name = "FORM") {
  form = bytesOf(form, "the form");
  const r = repairOf(form);
  switch (r.answer) {
    case 1: return {form: form.slice(), screen: format(kMessages.nothingToRepair, name) + "\n"};
    case 0: {
      const n = r.check.body.length;
      return {form: r.form, screen: format(kMessages.repaired, name, damageText(r, false), grouped(n), plural(n)) + "\n"};
    }
    case 3: return {error: format(kMessages.notRepaired, name, damageText(r, false), reasonText(r))};
    default: return {error: format(kMessages.noKnownDamage, name, name)};
  }
}

// The original's name as one word of a patch's metadata line: its name
// part in upper case, blanks and control bytes as '_'.
function patchName(name) {
  const part = utf8.encode(String(name).split(/[/\\:]/).pop());
  return part.map((c) => (c <= 0x20 || c === 0x7f ? 0x5f : c >= 0x61 && c <= 0x7a ? c - 32 : c));
}

/**
 * The BPS patch that `mirzel --patch FORM` makes: from the original to what
 * the changed form stands for, dated as its header line.  Throws an Error
 * with the command's message where it makes none.
 */
function makePatch(original, changedForm) {
  const source = bytesOf(original.bytes, "the original's bytes");
  const form = bytesOf(changedForm, "the changed form");
  const name = String(original.name ?? "ORIGINAL");
  const formName = decodedName(name, "FFF");
  const sourceAt = placeFresh(source);
  const formAt = place(form);
  const word = patchName(name);
  const nameAt = place(word, 1);
  memoryBytes(nameAt + word.length, 1)[0] = 0;
  exports.webCheck(formAt, form.length);
  const c = checkOf(answers());
  if (!c.magic) throw new Error(format(kMessages.notTextForm, formName));
  if (c.answer !== kCheckFits) throw new Error(format(kMessages.formFails, formName, formName));
  if (c.recorded !== null && source.length !== c.recorded) {
    throw new Error(format(kMessages.originalLength, name, grouped(source.length), grouped(c.recorded)));
  }
  const tooLarge = (n) => n === 0 || n > 16777215;
  if (tooLarge(source.length)) throw new Error(format(kMessages.fileSize, name, grouped(source.length), plural(source.length)));
  const status = exports.webMakePatch(sourceAt, source.length, formAt, form.length, nameAt);
  const a = answers();
  if (status === 7) throw new Error(format(kMessages.formSame, formName, name));
  if (status === 5 || (status === 0 && tooLarge(a[2]))) throw new Error(format(kMessages.fileSize, formName, grouped(a[2]), plural(a[2])));
  if (status !== 0) throw new RangeError("mirzel: the page has no memory left for this patch");
  return memoryBytes(a[0], a[1]).slice();
}

/**
 * A BPS or IPS patch applied to the original with mirzel --apply's checks:
 * {bytes, mtime} (dated as the patch's metadata records, else now) or {error}.
 */
function applyPatch(patch, original) {
  patch = bytesOf(patch, "the patch");
  const source = bytesOf(original.bytes, "the original's bytes");
  const name = String(original.name ?? "FILE");
  const patchAt = placeFresh(patch);
  const sourceAt = place(source);
  const status = exports.webApplyPatch(patchAt, patch.length, sourceAt, source.length);
  const a = answers();
  const patchName = "the patch";
  switch (status) {
    case 0: {
      const mtime = a[2] === 2 ? exports.webAnswerSeconds() : Math.floor(Date.now() / 1000);
      return {bytes: memoryBytes(a[0], a[1]).slice(), mtime};
    }
    case 1: return {error: format(kMessages.notAPatch, patchName)};
    case 2: return {error: format(kMessages.damagedPatch, patchName, kMessages.faults[a[5]] ?? "", grouped(a[6]))};
    case 3: return {error: format(kMessages.wrongSource, name, grouped(a[7]), a[8], name, grouped(a[11]), a[12])};
    case 4: return {error: format(kMessages.targetCheck, patchName, a[10])};
    case 5: return {error: format(kMessages.resultTooLarge, patchName, grouped(a[9]))};
    default: throw new RangeError("mirzel: the page has no memory left for this patch");
  }
}

/** The engine: run, and the editing and patch functions (doc/web.md). */
export const mirzel = {run, find, findPlace, positionOf, offsetAt, room, replace, check, repair, makePatch, applyPatch};
export default mirzel;

if (typeof window !== "undefined") window.mirzel = mirzel;
