// The engine (mirzel-engine.mjs) against the Linux program: the same runs
// over the same files, the same keys and the same time zone must give the
// same exit code, the same screen byte for byte, and the same directory
// after (names, bytes, and the dates that a run gives its files).
import {test} from "node:test";
import assert from "node:assert/strict";
import {linuxRun, argumentsOf} from "./linux.mjs";

const {mirzel} = await import(process.env.MIRZEL_ENGINE);

// A time given in UTC: the same instant whatever the zone.
const utc = (y, mo, d, h = 0, mi = 0, s = 0) => Date.UTC(y, mo - 1, d, h, mi, s) / 1000;

function rng(seed) {
  let x = seed >>> 0 || 1;
  return () => {
    x ^= x << 13, x >>>= 0, x ^= x >>> 17, x ^= x << 5, x >>>= 0;
    return x;
  };
}

function randomBytes(next, n, kind) {
  const text = new TextEncoder().encode("The quick brown fox ^+#~ jumps\r\n over the lazy dog.\t");
  const out = new Uint8Array(n);
  for (let i = 0; i < n; ++i) {
    if (kind === 0) out[i] = next() & 0xff;  // binary
    else if (kind === 1) out[i] = text[next() % text.length];  // text
    else out[i] = next() % 4 === 0 ? next() & 0xff : 0x61;  // mostly plain
  }
  return out;
}

const bytes = (s) => Uint8Array.from(s, (c) => c.charCodeAt(0));

function fixtures() {
  const all256 = new Uint8Array(512);
  for (let i = 0; i < 256; ++i) (all256[i] = i), (all256[511 - i] = i);
  let text = "";
  for (let line = 0; text.length < 40000; ++line) text += `Line ${line} of a text file, ^ and + and # inside.\r\n`;
  return {
    "ALL256.BIN": {bytes: all256, mtime: utc(1992, 6, 15, 12, 30, 0)},
    "BIG.DAT": {bytes: randomBytes(rng(7), 70000, 0), mtime: utc(2001, 2, 3, 4, 5, 6)},
    "NOEXT": {bytes: bytes("no extension\r\n\x1a\x1b\x00 end"), mtime: utc(1999, 12, 31, 23, 59, 59)},
    "LONG.TXT": {bytes: bytes(text), mtime: utc(1980, 1, 1)},
    "OLD.BIN": {bytes: bytes("before 1980"), mtime: utc(1975, 5, 5, 5, 5, 5)},
    "LATE.BIN": {bytes: bytes("after 2107"), mtime: utc(2110, 5, 5, 5, 5, 5)},
    "empty.bin": {bytes: new Uint8Array(0), mtime: utc(2005, 5, 5)},
    "greet": {bytes: bytes("hello\r\n"), mtime: utc(2011, 1, 2, 3, 4, 6)},
  };
}

const hex = (b) => Buffer.from(b).toString("latin1");

// A file that a run made carries the time of its run on both sides; the
// dates compared are those that the run did not take from the clock.
function madeNow(mtime) {
  return Math.abs(mtime - Date.now() / 1000) < 120;
}

// After the help screen the Linux program lists its commands beside the
// conversion (mirzel --check FORM ...); the engine's run has none of them
// (the engine's own functions do their work), so its help screen ends there.
const helpTails = new Set(["--help", "-h", "-?", "/?"]);
function withoutCommandLines(tail, screen) {
  if (!helpTails.has(tail.trim())) return screen;
  return screen.replace(/^mirzel --\S+ .*\r\n/gm, "");
}

// The engine's run and the Linux program's, and every difference between them.
function compare(tail, files, keys = "", tz = "UTC") {
  process.env.TZ = tz;
  const web = mirzel.run(tail, files, keys);
  const linux = linuxRun(tail, files, keys, tz);
  const what = `mirzel ${tail} (keys ${JSON.stringify(keys)}, TZ ${tz})`;
  assert.equal(web.exitCode, linux.exitCode, `${what}: exit code\n${web.screen}`);
  assert.equal(Buffer.from(web.screen, "utf8").toString("latin1"), withoutCommandLines(tail, Buffer.from(linux.screen).toString("latin1")), `${what}: screen`);
  assert.deepEqual(Object.keys(web.files).sort(), Object.keys(linux.files).sort(), `${what}: names`);
  for (const [name, f] of Object.entries(linux.files)) {
    const w = web.files[name];
    assert.ok(Buffer.from(w.bytes).equals(Buffer.from(f.bytes)), `${what}: ${name} differs (${w.bytes.length} and ${f.bytes.length} bytes)`);
    if (!madeNow(f.mtime) || !madeNow(w.mtime)) assert.equal(w.mtime, f.mtime, `${what}: ${name}'s date`);
  }
  return web;
}

test("screens and exit codes of the command lines that convert nothing", () => {
  const files = fixtures();
  const rows = [
    ["", ""],  // the help screen
    ["\t", ""],
    ["Ffoo Q", ""],
    ["Fnothere", ""],
    ["Fnodir\\x.com", ""],
    ["Fempty.bin", ""],
    ["^^31", ""],
    ["+++", " \n"],  // the chart, its second page after a key
    ["+++", "\x1b\n"],
    ["+++", ""],  // no key can come
    ["F" + "a".repeat(130), ""],
    ["--help", ""],
    ["-h", ""],
    ["/?", ""],
    ["--version", ""],
    ["greet", ""],  // a name typed without its F
    ["GREET", ""],
    ["Fall256.bin ^^", ""],
    ["Fall256.bin ++0", ""],
    ["Fall256.bin Ea:b", ""],
    ["Fall256.bin E\\ab", ""],
    ["F.\\", ""],
    ["F.", ""],
  ];
  for (const [tail, keys] of rows) compare(tail, files, keys);
});

test("text forms and restored files match, dates in several time zones", () => {
  const commands = [
    "Fall256.bin",
    "Fbig.dat +",
    "Fnoext",
    "Flong.txt L0",
    "Fold.bin",
    "Flate.bin",
    "Fall256.bin + ^^31 L35 ETXT",
    "Fbig.dat ^~ +!200 #$ EBG",
    "Fc:all256.bin",
    "F.\\all256.bin L40",
    "fALL256.BIN",
  ];
  for (const tz of ["UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata"]) {
    for (const tail of commands) {
      const files = fixtures();
      const made = compare(tail, files, "", tz);
      // Each text form back, alone in its directory.
      for (const [name, f] of Object.entries(made.files)) {
        if (files[name]) continue;
        compare(`F${name}`, {[name]: f}, "", tz);
      }
    }
  }
});

test("the questions answered from the keys, one a line", () => {
  const older = {bytes: bytes("an older text file\r\n"), mtime: utc(2010, 5, 5, 5, 5, 6)};
  for (const keys of ["x\ny\n", "y\n", "Y", "n\n", "", "\n", "\xe9\n"]) {
    const files = {...fixtures(), "ALL256.FFF": older};
    compare("Fall256.bin", files, keys);
  }
  // The restored file's name is taken: the decoder asks too.
  const made = mirzel.run("Fall256.bin", fixtures(), "").files["ALL256.FFF"];
  for (const keys of ["y\n", "n\n", ""]) {
    compare("Fall256.fff", {"ALL256.FFF": made, "ALL256.BIN": {bytes: bytes("other"), mtime: utc(2000, 1, 1)}}, keys);
    compare("Fall256.fff", {"ALL256.FFF": made, "all256.bin": {bytes: new Uint8Array(0), mtime: utc(2000, 1, 1)}}, keys);
  }
});

test("error screens of damaged text forms", () => {
  let text = "";
  for (let i = 0; i < 150; ++i) text += String.fromCharCode(97 + (i % 26));
  text += "\x01tail";
  const made = mirzel.run("Fctx.txt L0", {"CTX.TXT": {bytes: bytes(text), mtime: utc(1994, 4, 4, 4, 4, 4)}}, "");
  assert.equal(made.exitCode, 0);
  const form = made.files["CTX.FFF"].bytes;
  const escape = hex(form).indexOf("^A");
  const broken = form.slice();
  broken[escape + 1] = "{".charCodeAt(0);
  const cut = Uint8Array.from([...form.slice(0, 80), ...form.slice(81)]);
  const longer = Uint8Array.from([...form.slice(0, 90), 0x78, ...form.slice(90)]);
  const header = form.slice();
  header[12] ^= 1;
  const files = {
    "BROKEN.FFF": {bytes: broken, mtime: utc(2000, 1, 1)},
    "CUT.FFF": {bytes: cut, mtime: utc(2000, 1, 1)},
    "LONGER.FFF": {bytes: longer, mtime: utc(2000, 1, 1)},
    "HEADER.FFF": {bytes: header, mtime: utc(2000, 1, 1)},
    "SELF.FFF": {bytes: bytes("not a text form\r\n"), mtime: utc(2000, 1, 1)},
  };
  for (const tail of ["Fbroken.fff", "Fcut.fff", "Flonger.fff", "Fheader.fff", "F.\\self.fff", "Fself.fff"]) {
    compare(tail, files, "y\n");
  }
});

test("random files and settings, there and back", () => {
  const next = rng(31);
  const carats = ["^^", "^~", "^`13", "^^0", "^^100", "^!31"];
  const pluses = ["+", "+*", "+&160", "+~255", "++250"];
  const hashes = ["#$", "#%", "#^"];
  for (let i = 0; i < 40; ++i) {
    const name = `R${i}.BIN`;
    const size = i === 0 ? 3_000_000 : 1 + (next() % 90000);
    let mtime;
    do {
      mtime = utc(1981 + (next() % 45), 1 + (next() % 12), 1 + (next() % 28), next() % 24, next() % 60, next() % 60);
      process.env.TZ = "Europe/Berlin";
      // Not within two hours of a change of the clock, where a local time
      // is missing or twice there.
    } while (new Date((mtime - 7200) * 1000).getTimezoneOffset() !== new Date((mtime + 7200) * 1000).getTimezoneOffset());
    const files = {[name]: {bytes: randomBytes(next, size, i % 3), mtime}};
    const args = [`F${name}`];
    if (next() % 2) args.push(carats[next() % carats.length]);
    if (next() % 2) args.push(pluses[next() % pluses.length]);
    if (next() % 3 === 0) args.push(hashes[next() % hashes.length]);
    if (next() % 2) args.push("L" + (next() % 2 ? 0 : 35 + (next() % 91)));
    if (next() % 3 === 0) args.push("E" + String.fromCharCode(65 + (next() % 26)) + "X");
    const tz = i % 2 ? "Europe/Berlin" : "UTC";
    const made = compare(args.join(" "), files, "", tz);
    for (const [form, f] of Object.entries(made.files)) {
      if (form !== name) compare(`F${form}`, {[form]: f}, "", tz);
    }
  }
});

// The engine's results are made beside their names as NAME.1.TMP (the page
// has no process number); a file of that name already there (whatever its
// case) is passed over, as the Linux program passes over its own, and stays
// as it is.
test("a result's temporary name taken already by a file of the directory", () => {
  const stray = {bytes: bytes("not a result"), mtime: utc(2003, 3, 3, 3, 3, 4)};
  for (const taken of ["ALL256.FFF.1.TMP", "all256.fff.1.tmp"]) {
    const made = compare("Fall256.bin", {...fixtures(), [taken]: stray});
    assert.equal(made.files[taken], stray);
    const form = made.files["ALL256.FFF"];
    compare("Fall256.fff", {"ALL256.FFF": form, "ALL256.BIN.1.TMP": stray, "ALL256.BIN.1-1.TMP": stray});
  }
});

test("runs one after another start afresh, and a file left alone is the very object given", () => {
  const files = fixtures();
  const first = mirzel.run("Fall256.bin", files, "");
  const again = mirzel.run("Fall256.bin", files, "");
  assert.equal(first.screen, again.screen);
  assert.ok(Buffer.from(first.files["ALL256.FFF"].bytes).equals(Buffer.from(again.files["ALL256.FFF"].bytes)));
  assert.equal(again.files["ALL256.BIN"], files["ALL256.BIN"]);
  assert.deepEqual(argumentsOf(" Fa  b\t"), ["Fa", "b"]);
  assert.throws(() => mirzel.find(), /the form must be a Uint8Array/);
});
