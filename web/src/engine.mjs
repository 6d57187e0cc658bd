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

function notBuiltYet(name) {
  return () => {
    throw new Error(`mirzel.${name}: not built yet`);
  };
}

/** The engine: run, and the editing and patch functions (doc/web.md). */
export const mirzel = {
  run,
  find: notBuiltYet("find"),
  room: notBuiltYet("room"),
  replace: notBuiltYet("replace"),
  check: notBuiltYet("check"),
  repair: notBuiltYet("repair"),
  makePatch: notBuiltYet("makePatch"),
  applyPatch: notBuiltYet("applyPatch"),
};
export default mirzel;

if (typeof window !== "undefined") window.mirzel = mirzel;
