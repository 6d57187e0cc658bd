// The page in Debian's chromium (headless, driven by playwright-core), as a
// user meets it: opened from file:// with no request to any address, files
// opened by the file chooser and by a drop, an edit typed over the form,
// the question answered with the buttons, the downloads compared with what
// the Linux program makes of the same files; the editing rooms from the
// keyboard (find across a soft line break, go to, room, replace to fit, the
// patch, a damaged form repaired).  A screenshot of each step is
// kept in MIRZEL_WEB_OUT.
import {test, before, after} from "node:test";
import assert from "node:assert/strict";
import {createRequire} from "node:module";
import {mkdirSync, mkdtempSync, readFileSync, writeFileSync, utimesSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {pathToFileURL} from "node:url";
import {spawnSync} from "node:child_process";
import {linuxCommand, linuxRun} from "./linux.mjs";
import {readBps} from "./bps_reader.mjs";

const require = createRequire(join(process.env.NODE_PATH, "x.js"));
const {chromium} = require("playwright-core");

const pageUrl = pathToFileURL(process.env.MIRZEL_PAGE).href;
const out = process.env.MIRZEL_WEB_OUT;
mkdirSync(out, {recursive: true});
const TZ = "Europe/Berlin";
process.env.TZ = TZ;

const inputs = mkdtempSync(join(tmpdir(), "mirzel-page-"));
const utc = (y, mo, d, h = 0, mi = 0, s = 0) => Date.UTC(y, mo - 1, d, h, mi, s) / 1000;

// A file on disk for the file chooser, with its date.
function inputFile(name, bytes, mtime) {
  const path = join(inputs, name);
  writeFileSync(path, bytes);
  utimesSync(path, mtime, mtime);
  return {path, file: {bytes: new Uint8Array(bytes), mtime}};
}

function programBytes() {
  // A program's image with messages in it: code-like bytes and texts ending
  // in '$', one long enough to cross a soft line break.
  const parts = [];
  for (let i = 0; i < 300; ++i) parts.push((i * 37 + 11) & 0xff);
  const messages = ["Hello, world!$", "File not found.$", "Press any key to continue . . . and this message is long enough to run across the line's end$"];
  for (const m of messages) {
    parts.push(...Buffer.from(m, "latin1"));
    for (let i = 0; i < 40; ++i) parts.push((i * 91 + 200) & 0xff);
  }
  return Buffer.from(parts);
}

let browser, context, page;
const requests = [];
let step = 0;

async function shot(name) {
  await page.screenshot({path: join(out, `${String(++step).padStart(2, "0")}-${name}.png`)});
}

async function downloadOf(action) {
  const [download] = await Promise.all([page.waitForEvent("download"), action()]);
  return {name: download.suggestedFilename(), bytes: readFileSync(await download.path())};
}

async function openByChooser(path) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open-button")]);
  await chooser.setFiles(path);
}

const screenText = () => page.locator("#screen").textContent();
const sameBytes = (a, b) => Buffer.from(a).equals(Buffer.from(b));
const linuxScreen = (r) => Buffer.from(r.screen).toString("utf8").replace(/\r\n/g, "\n");

before(async () => {
  browser = await chromium.launch({executablePath: process.env.MIRZEL_CHROMIUM, args: ["--no-sandbox"]});
  context = await browser.newContext({viewport: {width: 1500, height: 950}, timezoneId: TZ, acceptDownloads: true});
  // Every request is noted; only the page's own file may be asked for.
  await context.route("**/*", (route) => {
    const url = route.request().url();
    if (url === pageUrl) return route.continue();
    requests.push(url);
    return route.abort();
  });
  page = await context.newPage();
  page.on("request", (r) => {
    if (r.url() !== pageUrl && !r.url().startsWith("blob:")) requests.push(r.url());
  });
  page.on("pageerror", (e) => requests.push(`page error: ${e.message}`));
  await page.goto(pageUrl);
  await page.waitForSelector("body[data-ready=true]");
});

after(async () => {
  await browser?.close();
  rmSync(inputs, {recursive: true, force: true});
});

test("opens from file:// with nothing asked of any address, and says so", async () => {
  await shot("opened");
  assert.match(await page.locator("#notice").textContent(), /Nothing leaves this machine/);
  assert.equal(await page.evaluate(() => typeof window.mirzel.run), "function");
  assert.deepEqual(requests, []);
});

test("a program opened by the file chooser: its text form as the Linux program makes it", async () => {
  const {path, file} = inputFile("HELLO.EXE", programBytes(), utc(1991, 3, 4, 5, 6, 8));
  await openByChooser(path);
  await page.waitForSelector("#form-name:has-text('HELLO.FFF')");
  await shot("encoded");
  const linux = linuxRun("Fhello.exe", {"HELLO.EXE": file}, "", TZ);
  assert.equal(await screenText(), linuxScreen(linux));
  const form = await downloadOf(() => page.click("#download-form"));
  assert.equal(form.name, "HELLO.FFF");
  assert.ok(sameBytes(form.bytes, linux.files["HELLO.FFF"].bytes), "the downloaded form");
  await page.waitForSelector("#status:has-text('length ✓')");
});

test("typing overtypes; the restored program is the Linux program's decoding of the same edit", async () => {
  // "Hello" becomes "Jello": the cursor before the H, one letter typed.
  const line = page.locator(".cm-line", {hasText: "Hello, world!$"});
  await line.click();
  await page.keyboard.press("Home");
  const text = await line.textContent();
  for (let i = 0; i < text.indexOf("Hello"); ++i) await page.keyboard.press("ArrowRight");
  await page.keyboard.type("J");
  await page.waitForSelector("#status:has-text('length ✓')");
  await shot("edited");
  const form = await downloadOf(() => page.click("#download-form"));
  const edited = Buffer.from(form.bytes).toString("latin1");
  assert.ok(edited.includes("Jello, world!$") && !edited.includes("Hello, world!$"));
  const original = linuxRun("Fhello.exe", {"HELLO.EXE": {bytes: programBytes(), mtime: utc(1991, 3, 4, 5, 6, 8)}}, "", TZ);
  assert.equal(form.bytes.length, original.files["HELLO.FFF"].bytes.length, "overtyping keeps the length");

  // Restored on its own, as the Linux program restores the form alone.
  const restored = await downloadOf(() => page.click("#download-restored"));
  await shot("restored");
  const linux = linuxRun("Fhello.fff", {"HELLO.FFF": {bytes: form.bytes, mtime: utc(2020, 1, 1)}}, "", TZ);
  assert.equal(linux.exitCode, 0);
  assert.equal(restored.name, "HELLO.EXE");
  assert.ok(sameBytes(restored.bytes, linux.files["HELLO.EXE"].bytes), "the restored program");
  assert.equal(await screenText(), linuxScreen(linux));
  assert.ok(Buffer.from(restored.bytes).toString("latin1").includes("Jello, world!$"));

  // The program opened again: its text form's name is taken, the program
  // asks, and the Y button answers (the run again from the start).
  const {path, file} = inputFile("HELLO.EXE", programBytes(), utc(1991, 3, 4, 5, 6, 8));
  await openByChooser(path);
  await page.waitForSelector("#question:not([hidden])");
  await shot("question");
  const asked = linuxRun("Fhello.exe", {"HELLO.EXE": file, "HELLO.FFF": {bytes: form.bytes, mtime: utc(2020, 1, 1)}}, "", TZ);
  assert.equal(await screenText(), linuxScreen(asked));
  await page.click("#answer-yes");
  await page.waitForSelector("#question[hidden]", {state: "attached"});
  await shot("answered-yes");
  const yes = linuxRun("Fhello.exe", {"HELLO.EXE": file, "HELLO.FFF": {bytes: form.bytes, mtime: utc(2020, 1, 1)}}, "y\n", TZ);
  assert.equal(await screenText(), linuxScreen(yes));
  const again = await downloadOf(() => page.click("#download-form"));
  assert.ok(sameBytes(again.bytes, yes.files["HELLO.FFF"].bytes), "the text form made again");
});

test("a file dropped on the page, encoded with the settings chosen, and the N button", async () => {
  const bytes = Buffer.alloc(5000);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = (i * 7) & 0xff;
  const mtime = utc(2004, 8, 9, 10, 11, 12);
  await page.evaluate(() => (document.getElementById("settings").open = true));
  await page.check("#opt-plus");
  await page.fill("#opt-line", "0");
  await page.fill("#opt-carat", "~");
  assert.equal(await page.locator("#opt-tail").textContent(), "mirzel F<name> + ^~ L0");
  const drop = async () => {
    const transfer = await page.evaluateHandle(({data, mtime}) => {
      const t = new DataTransfer();
      t.items.add(new File([new Uint8Array(data)], "drop.bin", {lastModified: mtime * 1000}));
      return t;
    }, {data: [...bytes], mtime});
    await page.dispatchEvent("body", "drop", {dataTransfer: transfer});
  };
  await drop();
  await page.waitForSelector("#form-name:has-text('DROP.FFF')");
  await shot("dropped");
  const linux = linuxRun("Fdrop.bin + ^~ L0", {"drop.bin": {bytes, mtime}}, "", TZ);
  const form = await downloadOf(() => page.click("#download-form"));
  assert.ok(sameBytes(form.bytes, linux.files["DROP.FFF"].bytes), "the form of the dropped file");
  // One long line, wrapped on the screen only.
  assert.equal(await page.locator(".cm-content .cm-line").count(), 3);

  // Dropped again: the text form's name is taken, and N keeps it.
  await drop();
  await page.waitForSelector("#question:not([hidden])");
  await page.click("#answer-no");
  await page.waitForSelector("#question[hidden]", {state: "attached"});
  await shot("answered-no");
  const no = linuxRun("Fdrop.bin + ^~ L0", {"drop.bin": {bytes, mtime}, "DROP.FFF": linux.files["DROP.FFF"]}, "n\n", TZ);
  assert.equal(await screenText(), linuxScreen(no));
  assert.equal(no.exitCode, 1);
});

test("a text form opened is shown as it is, its damage in the status line", async () => {
  const made = linuxRun("Fnote.txt", {"NOTE.TXT": {bytes: Buffer.from("A note\r\nwith lines\r\n"), mtime: utc(1999, 9, 9)}}, "", TZ);
  const form = Buffer.from(made.files["NOTE.FFF"].bytes);
  const damaged = Buffer.concat([form.subarray(0, 80), Buffer.from("xx"), form.subarray(80)]);
  const {path} = inputFile("NOTE.FFF", damaged, utc(2001, 1, 1));
  await openByChooser(path);
  await page.waitForSelector("#form-name:has-text('NOTE.FFF')");
  await page.waitForSelector("#status:has-text('length ✗')");
  await shot("damaged");
  const shown = await downloadOf(() => page.click("#download-form"));
  assert.ok(sameBytes(shown.bytes, damaged), "a text form is shown byte for byte");
});

test("every byte value is one character and comes back the same", async () => {
  const bytes = Buffer.alloc(1024);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = i < 512 ? i & 0xff : (i * 13) & 0xff;
  const {path} = inputFile("ALL.BIN", bytes, utc(1995, 5, 5));
  await page.evaluate(() => (document.getElementById("settings").open = true));
  await page.fill("#opt-line", "72");
  await page.fill("#opt-carat", "^");
  await page.uncheck("#opt-plus");
  await openByChooser(path);
  await page.waitForSelector("#form-name:has-text('ALL.FFF')");
  const form = await downloadOf(() => page.click("#download-form"));
  const linux = linuxRun("Fall.bin", {"ALL.BIN": {bytes, mtime: utc(1995, 5, 5)}}, "", TZ);
  assert.ok(sameBytes(form.bytes, linux.files["ALL.FFF"].bytes));
  await shot("all-bytes");
});

test("usable from the keyboard: the file chooser opens with Enter on the focused button", async () => {
  // the page's work on the form last opened is done (its length checked)
  await page.waitForSelector("#status:has-text('length ✓'), #status:has-text('length ✗')");
  await page.focus("#open-button");
  // Headless chromium right after a download may let the first chooser
  // go unseen: Enter once more then, still from the keyboard.
  let chooser = null;
  for (let attempt = 0; attempt < 3 && chooser === null; ++attempt) {
    [chooser] = await Promise.all([
      page.waitForEvent("filechooser", {timeout: 5000}).catch(() => null),
      page.keyboard.press("Enter"),
    ]);
  }
  assert.ok(chooser, "Enter on the focused button opens the file chooser");
  await page.keyboard.press("Escape");
  assert.deepEqual(requests, [], "no request was made");
});

test("from the keyboard: a message found across a soft line break, replaced to fit, the program and the patch downloaded", async () => {
  const mtime = utc(1993, 7, 8, 9, 10, 12);
  const {path, file} = inputFile("MSG.EXE", programBytes(), mtime);
  await openByChooser(path);
  await page.waitForSelector("#form-name:has-text('MSG.FFF')");
  const message = "Press any key to continue . . . and this message is long enough to run across the line's end";
  await page.keyboard.press("Alt+f");
  assert.equal(await page.evaluate(() => document.activeElement.id), "find-text");
  await page.keyboard.type(message.replace("key", "\\x6Bey"));  // \xHH for a byte
  await page.keyboard.press("Enter");
  await page.waitForSelector("#tool-message:has-text('Found at byte')");
  await shot("found-across-a-soft-break");
  const lines = await page.evaluate(() => {
    const v = window.mirzelPage.view;
    const s = v.state.selection.main;
    return [v.state.doc.lineAt(s.from).number, v.state.doc.lineAt(s.to).number];
  });
  assert.ok(lines[1] > lines[0], `the place found runs across a soft line break (lines ${lines})`);
  const at = Number((await page.locator("#tool-message").textContent()).match(/byte ([\d,]+)/)[1].replace(/,/g, ""));
  assert.equal(at, programBytes().indexOf(Buffer.from(message, "latin1")));

  const now = "Druecken Sie eine Taste";
  await page.keyboard.press("Alt+e");
  assert.equal(await page.evaluate(() => document.activeElement.id), "replace-text");
  await page.keyboard.type(now);
  await page.keyboard.press("Enter");
  await page.waitForSelector("#tool-message:has-text('replaced at byte')");
  await page.waitForSelector("#status:has-text('length ✓')");
  await shot("replaced-to-fit");

  // The Linux program's --replace of the same place, and its decoding.
  const made = linuxRun("Fmsg.exe", {"MSG.EXE": file}, "", TZ);
  const replaced = linuxCommand(["--replace", "MSG.FFF", message, now, "--at", String(at)], {"MSG.FFF": {bytes: made.files["MSG.FFF"].bytes, mtime}}, TZ);
  assert.equal(replaced.exitCode, 0, replaced.screen);
  const form = await downloadOf(() => page.keyboard.press("Alt+t"));
  assert.ok(sameBytes(form.bytes, replaced.files["MSG.FFF"]), "the form replaced as --replace replaces it");
  const program = linuxRun("Fmsg.fff", {"MSG.FFF": {bytes: replaced.files["MSG.FFF"], mtime}}, "", TZ).files["MSG.EXE"];
  const restored = await downloadOf(() => page.keyboard.press("Alt+r"));
  await shot("restored-after-replace");
  assert.equal(restored.name, "MSG.EXE");
  assert.ok(sameBytes(restored.bytes, program.bytes), "the program downloaded is the Linux program's decoding of the same edit");

  // The patch against the original opened here.
  const patch = await downloadOf(() => page.keyboard.press("Alt+b"));
  await shot("patch-downloaded");
  assert.equal(patch.name, "MSG.BPS");
  const read = readBps(new Uint8Array(patch.bytes), new Uint8Array(programBytes()));
  assert.ok(sameBytes(read.target, program.bytes), "the patch makes the edited program");
  assert.match(read.metadata, new RegExp(`^mirzel 1\\.0 MSG\\.EXE ${programBytes().length} \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$`));

  // Go to an offset in hexadecimal, then the room of the string there
  // ("Hello, world!" after the program byte 42h, "B", that begins it).
  await page.keyboard.press("Alt+g");
  await page.keyboard.type("0x12C");
  await page.keyboard.press("Enter");
  await page.waitForSelector("#tool-message:has-text('Byte 300 (12Ch)')");
  await page.keyboard.press("Alt+m");
  await page.waitForSelector("#tool-message:has-text('Room:')");
  await shot("room");
  assert.equal(await page.locator("#tool-message").textContent(), "Room: message of 14 bytes at byte 299 (12Bh), 0 spare after it.");
  assert.deepEqual(requests, [], "no request was made");
});

test("a form damaged by dos2unix: the damage named on opening, repaired by the Repair button as --repair repairs it", async () => {
  const made = linuxRun("Fnote.txt", {"NOTE.TXT": {bytes: Buffer.from("A note\r\nwith lines\r\n\xe9t\xe9\r\n", "latin1"), mtime: utc(1999, 9, 9)}}, "", TZ);
  const dir = mkdtempSync(join(tmpdir(), "mirzel-dos2unix-"));
  writeFileSync(join(dir, "NOTE.FFF"), made.files["NOTE.FFF"].bytes);
  const tool = spawnSync("sh", ["-c", "dos2unix -q -f NOTE.FFF 2>/dev/null || sed -i 's/\\r$//' NOTE.FFF"], {cwd: dir});
  assert.equal(tool.status, 0);
  const damaged = readFileSync(join(dir, "NOTE.FFF"));
  rmSync(dir, {recursive: true, force: true});
  const {path} = inputFile("NOTE.FFF", damaged, utc(2001, 1, 1));
  await openByChooser(path);
  await page.waitForSelector("#damage:not([hidden])");
  assert.match(await page.locator("#damage-text").textContent(), /NOTE\.FFF: damage: its CR LF became LF.*mirzel --repair NOTE\.FFF undoes that/);
  await shot("damage-named");
  await page.keyboard.press("Alt+p");
  await page.waitForSelector("#damage[hidden]", {state: "attached"});
  await page.waitForSelector("#status:has-text('length ✓')");
  await shot("repaired");
  const linux = linuxCommand(["--repair", "NOTE.FFF"], {"NOTE.FFF": {bytes: damaged, mtime: utc(2001, 1, 1)}}, TZ);
  assert.equal(linux.exitCode, 0, linux.screen);
  const form = await downloadOf(() => page.keyboard.press("Alt+t"));
  assert.ok(sameBytes(form.bytes, linux.files["NOTE.FFF"]), "repaired as --repair repairs it");
  assert.ok(sameBytes(form.bytes, made.files["NOTE.FFF"].bytes), "the form as it was made");
});

test("a form of a 16 MB original in one long line (L0) opens, scrolls and takes an edit", async () => {
  const bytes = Buffer.alloc(16_777_215);
  let x = 12345;
  for (let i = 0; i < bytes.length; ++i) {
    x = (x * 1103515245 + 12345) >>> 0;
    bytes[i] = x >>> 24;
  }
  const {path, file} = inputFile("HUGE.BIN", bytes, utc(2002, 2, 2, 2, 2, 2));
  await page.evaluate(() => (document.getElementById("settings").open = true));
  await page.check("#opt-plus");
  await page.fill("#opt-line", "0");
  await openByChooser(path);
  await page.waitForSelector("#form-name:has-text('HUGE.FFF')", {timeout: 60000});
  assert.equal(await page.evaluate(() => window.mirzelPage.view.state.doc.lines), 3);
  for (let i = 0; i < 20; ++i) await page.mouse.wheel(0, 4000);
  await page.click(".cm-content");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowLeft");
  await page.waitForSelector("#status:has-text('line 2')");
  const at = await page.evaluate(() => {
    const v = window.mirzelPage.view;
    const head = v.state.selection.main.head;
    return head + v.state.doc.lineAt(head).number - 1;  // the form's offset: CR LF is two bytes
  });
  await page.keyboard.type("Z");
  await shot("huge-l0");
  const form = await downloadOf(() => page.click("#download-form"));
  const linux = linuxRun("Fhuge.bin + L0", {"HUGE.BIN": file}, "", TZ);
  const expected = Buffer.from(linux.files["HUGE.FFF"].bytes);
  expected[at] = "Z".charCodeAt(0);
  assert.ok(sameBytes(form.bytes, expected), "the long form with the one character typed over");
  await page.uncheck("#opt-plus");
  await page.fill("#opt-line", "72");
});
