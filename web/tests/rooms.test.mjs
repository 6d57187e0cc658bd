// The engine's editing and patch functions against the Linux program's
// commands on the same forms (the commands that the vim plugin's tests hold
// to the plugin): --find, --strings, --replace, --check, --repair; patches
// read back by the tests' own BPS reader and applied by applyPatch.
//
// MIRZEL_ENGINE: build/web/mirzel-engine.mjs; MIRZEL: the Linux program;
// MIRZEL_SAMPLE_PROGRAM: a compiled program (MIRZEL.EXE or the engine's
// own module).
import assert from "node:assert/strict";
import {spawnSync} from "node:child_process";
import {existsSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import test from "node:test";

import {readBps} from "./bps_reader.mjs";
import {linuxRun, mirzelProgram} from "./linux.mjs";

const {mirzel} = await import(process.env.MIRZEL_ENGINE);
process.env.TZ = "UTC";

const latin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const asText = (bytes) => Buffer.from(bytes).toString("latin1");

// A small DOS program: an MZ header, code, messages in code page 437 ended
// by '$', spare NULs after some (the forms of the vim plugin's tests).
function dosProgram() {
  const header = [0x4d, 0x5a, 0x80, 0x01, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00,
    0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00];
  const code = [0xb4, 0x09, 0xba, 0x20, 0x00, 0xcd, 0x21, 0xb4, 0x09, 0xba, 0x48, 0x00, 0xcd, 0x21, 0xb8, 0x00,
    0x4c, 0xcd, 0x21, 0x90];
  const text = "Fichier introuvable: v\x82rifiez le nom.\r\n$" +
    "\xC9\xCD\xCD\xCD\xCD\xBB\r\n\xBA Men\xA3 principal \xBA\r\n\xC8\xCD\xCD\xCD\xCD\xBC$" +
    "Appuyez sur une touche pour continuer...$\0\0\0\0" +
    "Erreur grave \x1E^ pr\x82vue\x01$" +
    "Disque plein\0\0\0\0\0\0  Fin\0" +
    "Press any key\0\0\0\0";
  return Uint8Array.from([...header, 0, 0, 0, 0, ...code, ...latin1(text)]);
}

function compiledProgram() {
  const given = process.env.MIRZEL_SAMPLE_PROGRAM;
  const path = given && existsSync(given) ? given : process.env.MIRZEL_ENGINE.replace(/mirzel-engine\.mjs$/, "mirzel.wasm");
  return new Uint8Array(readFileSync(path));
}

const sample = Uint8Array.from([...compiledProgram(), ...dosProgram()]);
const sampleDate = Date.UTC(1994, 2, 11, 12, 0, 0) / 1000;

const kSettings = [
  ["default", ""],
  ["extended control 31", " + ^^31"],
  ["no line breaks", " L0"],
  ["other characters", " ^~ +! #%"],
];

// The form that the Linux program makes of the sample.
function formOf(options) {
  const made = linuxRun(`FDATA.BIN${options}`, {"DATA.BIN": {bytes: sample, mtime: sampleDate}});
  assert.equal(made.exitCode, 0);
  return made.files["DATA.FFF"].bytes;
}

// `mirzel ARGS...` in a directory of `files`, both streams in one (as a
// user's terminal shows them): {exitCode, screen, files}.
function command(args, files, alsoRead = null) {
  const dir = mkdtempSync(join(tmpdir(), "mirzel-rooms-"));
  try {
    for (const [name, f] of Object.entries(files)) {
      writeFileSync(join(dir, name), f.bytes);
      utimesSync(join(dir, name), f.mtime ?? sampleDate, f.mtime ?? sampleDate);
    }
    const r = spawnSync("sh", ["-c", '"$0" "$@" 2>&1', mirzelProgram, ...args], {
      cwd: dir,
      env: {PATH: process.env.PATH, TZ: "UTC"},
      maxBuffer: 1 << 26,
    });
    const after = {};
    for (const name of [...Object.keys(files), ...(alsoRead ? [alsoRead] : [])]) {
      if (existsSync(join(dir, name))) after[name] = new Uint8Array(readFileSync(join(dir, name)));
    }
    return {exitCode: r.status, screen: r.stdout.toString("latin1"), files: after};
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// Bytes as the commands take them: printable ASCII as itself, "\\", \xHH.
function textFor(bytes) {
  let out = "";
  for (const b of bytes) {
    if (b === 0x5c) out += "\\\\";
    else if (b > 0x20 && b < 0x7f) out += String.fromCharCode(b);
    else out += "\\x" + b.toString(16).toUpperCase().padStart(2, "0");
  }
  return out;
}

// Every run of six or more printable bytes, once each.
function printableStrings(data, least = 6) {
  const out = [];
  const seen = new Set();
  for (let i = 0; i < data.length;) {
    let j = i;
    while (j < data.length && data[j] >= 0x20 && data[j] < 0x7f) ++j;
    if (j - i >= least) {
      const key = asText(data.subarray(i, j));
      if (!seen.has(key)) seen.add(key), out.push(data.slice(i, j));
    }
    i = j + 1;
  }
  return out;
}

function lineColumn(form, position) {
  let line = 1, start = 0;
  for (let i = 0; i < position; ++i) if (form[i] === 10) ++line, (start = i + 1);
  return [line, position - start + 1];
}

for (const [name, options] of kSettings) {
  test(`find: every string of six or more bytes, every place, as --find (${name})`, () => {
    const form = formOf(options);
    const strings = printableStrings(sample);
    assert.ok(strings.length > 50, `only ${strings.length} strings`);
    for (const s of strings) {
      const web = [];
      for (let place = mirzel.findPlace(form, s, 0); place !== null; place = mirzel.findPlace(form, s, place.offset + 1)) {
        const [line, column] = lineColumn(form, place.start);
        web.push(`byte ${place.offset.toLocaleString("en-US")} (${place.offset.toString(16).toUpperCase()}h), line ${line}, column ${column}`);
      }
      const linux = command(["--find", "DATA.FFF", textFor(s)], {"DATA.FFF": {bytes: form}});
      assert.equal(web.length > 0 ? 0 : 1, linux.exitCode, `${asText(s)}: ${linux.screen}`);
      if (web.length > 0) assert.equal(web.map((l) => l + "\n").join(""), linux.screen, asText(s));
      assert.equal(mirzel.find(form, s, 0), web.length > 0 ? Number(web[0].match(/^byte ([\d,]+)/)[1].replace(/,/g, "")) : -1);
    }
    // A place that begins after the start, and none past the end.
    assert.equal(mirzel.find(form, latin1("Appuyez"), sample.length), -1);
    assert.equal(mirzel.find(latin1("not a form at all"), latin1("form"), 0), -1);
  });

  test(`room: the spare bytes after each string that --strings lists (${name})`, () => {
    const form = formOf(options);
    const listed = command(["--strings", "DATA.FFF"], {"DATA.FFF": {bytes: form}});
    assert.equal(listed.exitCode, 0);
    const rows = listed.screen.split("\n").filter((l) => l.length > 0);
    assert.ok(rows.length > 50);
    for (const row of rows) {
      const offset = parseInt(row.slice(0, 8), 16);
      const length = Number(row.slice(10, 16).replace(/,/g, ""));
      const spare = Number(row.slice(17, 23).replace(/,/g, ""));
      const room = mirzel.room(form, offset + length - 1);
      assert.equal(room === null ? 0 : room.spare, spare, row);
      if (room !== null) assert.ok(room.start <= offset + length - 1 && offset + length - 1 <= room.start + room.length, row);
    }
  });

  test(`replace: the same forms and refusals as --replace --at (${name})`, () => {
    const form = formOf(options);
    const rows = [
      ["Appuyez sur une touche", "Une touche", false],
      ["Appuyez sur une touche", "Une touche", true],
      ["Appuyez sur une touche pour continuer...", "Appuyez sur une touche pour continuer, svp", false],
      ["Men\\xA3", "M\\x82nu", false],
      ["Disque plein", "Disk full", false],
      ["nom.\\x0D\\x0A$", "nom!\\x0D\\x0A$", false],
      ["Press any key", "Eine Taste dr\\x81cken", false],  // no room
      ["Press any key", "Hit any key", true],
      ["Press any key", "Press any key", false],  // already there
      ["Disque plein", "Disque plein, vraiment", false],
    ];
    const bytesOf = (text) => latin1(text.replace(/\\x([0-9A-F]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16))));
    for (const [old, now, nul] of rows) {
      const oldBytes = bytesOf(old);
      const at = mirzel.find(form, oldBytes, 0);
      assert.ok(at >= 0, old);
      const web = mirzel.replace(form, at, oldBytes.length, bytesOf(now), {nul, name: "DATA.FFF"});
      const args = ["--replace", "DATA.FFF", old, now, "--at", String(at)];
      if (nul) args.push("--nul");
      const linux = command(args, {"DATA.FFF": {bytes: form}});
      const what = `${old} -> ${now}${nul ? " --nul" : ""}`;
      if (linux.exitCode === 0) {
        assert.ok(web.form, `${what}: ${web.error}`);
        assert.ok(Buffer.from(web.form).equals(Buffer.from(linux.files["DATA.FFF"])), `${what}: the forms differ`);
        // the command's lines, less the one about its backup
        assert.equal(web.screen, linux.screen.replace(/^DATA\.FFF\.BAK keeps it as it was\n/m, ""), what);
      } else {
        assert.equal(web.form, undefined, what);
        assert.equal(web.error + "\n", linux.screen, what);
      }
    }
    assert.match(mirzel.replace(latin1("no form"), 0, 1, latin1("x")).error, /is no text form/);
  });
}

// The damage that editors and tools do to a form, as the shell makes it.
const kDamages = [
  "dos2unix -q -f F.FFF",
  "printf '\\357\\273\\277' > B && cat F.FFF >> B && mv B F.FFF",
  "iconv -f latin1 -t utf-8 F.FFF > B && mv B F.FFF",
  "iconv -f cp437 -t utf-8 F.FFF > B && mv B F.FFF",
  "dos2unix -q -f F.FFF && truncate -s -1 F.FFF",
  "sed -i 's/Appuyez/Appuyez donc/' F.FFF",
  "sed -i 's/Appuyez/Appuyez donc/' F.FFF && dos2unix -q -f F.FFF",
  "true",  // no damage
  "sed -i '1s/ *$//' F.FFF",  // the header line's blanks stripped
  "head -c 60 F.FFF > B && mv B F.FFF",  // shorter than a header line
];

function damaged(form, damage) {
  const dir = mkdtempSync(join(tmpdir(), "mirzel-damage-"));
  try {
    writeFileSync(join(dir, "F.FFF"), form);
    const r = spawnSync("sh", ["-c", damage], {cwd: dir});
    assert.equal(r.status, 0, `${damage}: ${r.stderr}`);
    return new Uint8Array(readFileSync(join(dir, "F.FFF")));
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

// The Linux program's own patches, once it has the command (--help lists it).
const linuxHasPatch = spawnSync(mirzelProgram, ["--help"]).stdout.toString("latin1").includes("mirzel --patch");

const haveDos2unix = spawnSync("sh", ["-c", "command -v dos2unix"]).status === 0;

for (const [name, options] of kSettings) {
  test(`check and repair: the damage of dos2unix, sed, iconv and a byte order mark, as --check and --repair (${name})`,
    {skip: !haveDos2unix && "dos2unix is not installed"}, () => {
      const form = formOf(options);
      for (const damage of kDamages) {
        const bad = damaged(form, damage);
        const web = mirzel.check(bad, "F.FFF");
        const linux = command(["--check", "F.FFF"], {"F.FFF": {bytes: bad}});
        // Linux looks for the original beside the form: none is there.
        assert.equal(web.exitCode, linux.exitCode, `${damage}: ${linux.screen}`);
        assert.equal(web.screen, linux.screen, damage);
        const repaired = mirzel.repair(bad, "F.FFF");
        const done = command(["--repair", "F.FFF"], {"F.FFF": {bytes: bad}});
        const said = done.screen.replace(/^F\.FFF\.BAK keeps it as it was\n/m, "");
        if (done.exitCode === 0) {
          assert.ok(repaired.form, `${damage}: ${repaired.error}`);
          assert.ok(Buffer.from(repaired.form).equals(Buffer.from(done.files["F.FFF"])), `${damage}: the repaired forms differ`);
          assert.equal(repaired.screen, said, damage);
          assert.equal(mirzel.check(repaired.form).exitCode, 0, damage);
        } else {
          assert.equal(repaired.error + "\n", said, damage);
        }
      }
    });
}

// The date of a form's header line as the metadata line writes it.
function headerDate(form) {
  const c = mirzel.check(form);
  return c.screen.match(/dated (\d{4}-\d\d-\d\d) (\d\d:\d\d:\d\d)/).slice(1).join("T");
}

test("patches: read back by the tests' own BPS reader, the changed program as the Linux program decodes it, applied by applyPatch", () => {
  for (const [, options] of kSettings) {
    const form = formOf(options);
    const original = {name: "data.bin", bytes: sample, mtime: sampleDate};
    const edits = [
      ["Appuyez sur une touche", "Une touche", false],
      ["Disque plein", "Disk full", true],
      ["Fichier introuvable", "File not found!!!!!", false],
    ];
    let changed = form;
    for (const [old, now, nul] of edits) {
      const at = mirzel.find(changed, latin1(old), 0);
      const r = mirzel.replace(changed, at, old.length, latin1(now), {nul});
      assert.ok(r.form, r.error);
      changed = r.form;
      const patch = mirzel.makePatch(original, changed);
      const read = readBps(patch, sample);
      // the program the changed form stands for, as the Linux program restores it
      const restored = linuxRun("FDATA.FFF", {"DATA.FFF": {bytes: changed, mtime: sampleDate}}, "y\n");
      assert.equal(restored.exitCode, 0);
      const program = restored.files["DATA.BIN"];
      assert.ok(Buffer.from(read.target).equals(Buffer.from(program.bytes)), `${old}: the patch makes another file`);
      assert.equal(read.metadata, `mirzel 1.0 DATA.BIN ${sample.length} ${headerDate(changed)}`);
      assert.equal(read.sourceSize, sample.length);
      // the patch of `mirzel --patch FORM`, where the program has the command
      if (linuxHasPatch) {
        const written = command(["--patch", "DATA.FFF"], {"DATA.FFF": {bytes: changed}, "DATA.BIN": {bytes: sample}}, "DATA.BPS");
        assert.equal(written.exitCode, 0, written.screen);
        assert.ok(Buffer.from(patch).equals(Buffer.from(written.files["DATA.BPS"])), `${old}: makePatch and --patch differ`);
      }
      const applied = mirzel.applyPatch(patch, original);
      assert.ok(applied.bytes, applied.error);
      assert.ok(Buffer.from(applied.bytes).equals(Buffer.from(program.bytes)));
      assert.equal(applied.mtime, program.mtime, "the date that the Linux program restores");
    }
  }
});

test("patches: applyPatch refuses the wrong file, a damaged patch, no patch; makePatch refuses what --patch refuses", () => {
  const form = formOf("");
  const original = {name: "DATA.BIN", bytes: sample, mtime: sampleDate};
  const at = mirzel.find(form, latin1("Disque plein"), 0);
  const changed = mirzel.replace(form, at, 12, latin1("Disk full"), {}).form;
  const patch = mirzel.makePatch(original, changed);
  const other = sample.slice();
  other[100] ^= 1;
  assert.match(mirzel.applyPatch(patch, {name: "DATA.BIN", bytes: other}).error,
    /^DATA\.BIN is not the file this patch was made for: it needs [\d,]+ bytes with CRC32 [0-9A-F]{8}h; DATA\.BIN has/);
  const broken = patch.slice();
  broken[patch.length - 20] ^= 0x40;
  assert.match(mirzel.applyPatch(broken, original).error, /is a damaged patch: its own CRC32 does not fit its bytes/);
  assert.match(mirzel.applyPatch(latin1("hello, world"), original).error, /is no patch that mirzel reads/);
  // An IPS patch: applied, dated now.
  const ips = latin1("PATCH\x00\x00\x02\x00\x02ZZEOF");
  const patched = mirzel.applyPatch(ips, original);
  assert.equal(asText(patched.bytes.slice(0, 4)), asText(sample.slice(0, 2)) + "ZZ");
  assert.ok(Math.abs(patched.mtime - Date.now() / 1000) < 60);
  assert.throws(() => mirzel.makePatch(original, form), /stands for the same bytes as DATA\.BIN: no patch made/);
  assert.throws(() => mirzel.makePatch({name: "DATA.BIN", bytes: sample.slice(1)}, changed),
    /is not the file this text form was made from/);
  const longer = mirzel.run("FDATA.FFF", {"DATA.FFF": {bytes: changed, mtime: sampleDate}});
  assert.equal(longer.exitCode, 0);
  assert.throws(() => mirzel.makePatch(original, latin1("not a form")), /is no text form/);
});
