// The engine's speed in headless chromium against the Linux program with its
// portable kernel: `run` encoding and decoding a program of 16,777,215
// bytes (the ELF programs of /usr/bin one after another), the copies in and
// out of the module included; the best of several runs each.  Then the page
// opening that text form in its editor and scrolling to its end.
//
//   node bench/web.mjs [BUILD_DIR]      (default: build)
//
// Needs the web lane (build/web/mirzel.html) and the test build
// (build/tests/mirzel_test_build); chromium on PATH.
import {createRequire} from "node:module";
import {execFileSync, spawnSync} from "node:child_process";
import {mkdtempSync, readdirSync, readFileSync, writeFileSync, rmSync, existsSync, statSync, openSync, readSync, closeSync} from "node:fs";
import {join, resolve} from "node:path";
import {pathToFileURL} from "node:url";

const build = resolve(process.argv[2] ?? "build");
const require = createRequire(join(build, "web", "npm", "node_modules", "x.js"));
const {chromium} = require("playwright-core");
const kSize = 16_777_215;
const kRuns = 5;

function programs() {
  const out = Buffer.alloc(kSize);
  let n = 0;
  for (const name of readdirSync("/usr/bin").sort()) {
    const path = join("/usr/bin", name);
    try {
      if (!statSync(path).isFile()) continue;
      const fd = openSync(path, "r");
      const magic = Buffer.alloc(4);
      readSync(fd, magic, 0, 4, 0);
      closeSync(fd);
      if (magic.toString("hex") !== "7f454c46") continue;
      n += readFileSync(path).copy(out, n);
    } catch {
      continue;
    }
    if (n >= kSize) break;
  }
  if (n < kSize) throw new Error("not enough programs in /usr/bin");
  return out;
}

const best = (times) => Math.min(...times);
const dir = mkdtempSync(join(existsSync("/dev/shm") ? "/dev/shm" : "/tmp", "mirzel-bench-"));
const program = programs();
writeFileSync(join(dir, "PROG.EXE"), program);

// The Linux program, portable kernel, off a terminal.
const linux = join(build, "tests", "mirzel_test_build");
function linuxTime(args) {
  const start = process.hrtime.bigint();
  const r = spawnSync(linux, args, {cwd: dir, env: {MIRZEL_TEST_KERNEL: "portable", TZ: "UTC"}, input: ""});
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (r.status !== 0) throw new Error(`${args}: exit ${r.status}\n${r.stdout}`);
  return ms;
}
const linuxEncode = [], linuxDecode = [];
for (let i = 0; i < kRuns; ++i) {
  rmSync(join(dir, "PROG.FFF"), {force: true});
  linuxEncode.push(linuxTime(["Fprog.exe"]));
}
const form = readFileSync(join(dir, "PROG.FFF"));
rmSync(join(dir, "PROG.EXE"));
for (let i = 0; i < kRuns; ++i) {
  rmSync(join(dir, "PROG.EXE"), {force: true});
  linuxDecode.push(linuxTime(["Fprog.fff"]));
}
if (!readFileSync(join(dir, "PROG.EXE")).equals(program)) throw new Error("the Linux program did not restore the program");

const browser = await chromium.launch({executablePath: execFileSync("sh", ["-c", "command -v chromium"]).toString().trim(), args: ["--no-sandbox"]});
const page = await browser.newPage({viewport: {width: 1400, height: 900}});
await page.goto(pathToFileURL(join(build, "web", "mirzel.html")).href);
await page.waitForSelector("body[data-ready=true]");
await page.evaluate(() => {
  const input = document.createElement("input");
  input.type = "file";
  input.id = "bench-input";
  document.body.append(input);
});
writeFileSync(join(dir, "PROG.EXE"), program);
await page.setInputFiles("#bench-input", join(dir, "PROG.EXE"));
const web = await page.evaluate(async (runs) => {
  const bytes = new Uint8Array(await document.getElementById("bench-input").files[0].arrayBuffer());
  const encode = [], decode = [];
  let made;
  for (let i = 0; i < runs; ++i) {
    const start = performance.now();
    made = window.mirzel.run("Fprog.exe", {"PROG.EXE": {bytes, mtime: 0}}, "");
    encode.push(performance.now() - start);
  }
  const form = made.files["PROG.FFF"];
  let back;
  for (let i = 0; i < runs; ++i) {
    const start = performance.now();
    back = window.mirzel.run("Fprog.fff", {"PROG.FFF": form}, "");
    decode.push(performance.now() - start);
  }
  const restored = back.files["PROG.EXE"].bytes;
  const same = restored.length === bytes.length && restored.every((b, i) => b === bytes[i]);
  return {encode, decode, same, formLength: form.bytes.length};
}, kRuns);
if (!web.same) throw new Error("the engine did not restore the program");
if (web.formLength !== form.length) throw new Error("the engine's text form is not the Linux program's length");

// The page: the text form opened in the editor, then scrolled to its end.
writeFileSync(join(dir, "PROG.FFF"), form);
let start = Date.now();
await page.setInputFiles("#file-input", join(dir, "PROG.FFF"));
await page.waitForSelector("#form-name:has-text('PROG.FFF')", {timeout: 120000});
const openMs = Date.now() - start;
start = Date.now();
await page.keyboard.press("Control+End");
await page.waitForFunction(() => document.querySelector("#status").textContent.includes("the end"), null, {timeout: 120000});
const scrollMs = Date.now() - start;
await browser.close();
rmSync(dir, {recursive: true, force: true});

const cpu = (readFileSync("/proc/cpuinfo", "utf8").match(/model name\s*:\s*(.*)/) ?? [, "?"])[1];
const row = (what, l, w) => `${what.padEnd(8)} Linux (portable) ${best(l).toFixed(1).padStart(7)} ms   page ${best(w).toFixed(1).padStart(7)} ms   ratio ${(best(w) / best(l)).toFixed(2)}`;
console.log(`${kSize.toLocaleString("en")} bytes of programs, best of ${kRuns}, on ${cpu}`);
console.log(row("encode", linuxEncode, web.encode));
console.log(row("decode", linuxDecode, web.decode));
console.log(`the page: the text form (${form.length.toLocaleString("en")} bytes) opened in ${openMs} ms, scrolled to its end in ${scrollMs} ms`);
