// The Linux program beside the engine: the same run in a temporary
// directory, standard input a pipe with the keys, standard output a pipe.
import {spawnSync} from "node:child_process";
import {mkdtempSync, writeFileSync, readFileSync, readdirSync, statSync, utimesSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";

export const mirzelProgram = process.env.MIRZEL;

/** The arguments that a shell makes of an unquoted tail. */
export function argumentsOf(tail) {
  return tail.split(/[ \t\n]+/).filter((a) => a.length > 0);
}

/**
 * `mirzel TAIL` in a directory of `files` with `keys` on standard input,
 * under the time zone `tz`: {exitCode, screen (bytes), files}.
 */
export function linuxRun(tail, files, keys = "", tz = "UTC", program = mirzelProgram, env = {}) {
  const dir = mkdtempSync(join(tmpdir(), "mirzel-web-"));
  try {
    for (const [name, f] of Object.entries(files)) {
      writeFileSync(join(dir, name), f.bytes);
      utimesSync(join(dir, name), f.mtime, f.mtime);
    }
    const r = spawnSync(program, argumentsOf(tail), {
      cwd: dir,
      input: keys,
      env: {PATH: process.env.PATH, TZ: tz, ...env},
      maxBuffer: 1 << 26,
    });
    // A run that ends before it has read all the keys closes the pipe
    // under the rest: EPIPE for the writer, as for any shell pipeline.
    if (r.error && !(r.error.code === "EPIPE" && r.status !== null)) throw r.error;
    const after = {};
    for (const name of readdirSync(dir)) {
      const st = statSync(join(dir, name));
      if (!st.isFile()) continue;
      after[name] = {bytes: new Uint8Array(readFileSync(join(dir, name))), mtime: Math.floor(st.mtimeMs / 1000)};
    }
    return {exitCode: r.status, screen: r.stdout, files: after};
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

/**
 * `mirzel ARGS...` (an array: blanks stay in an argument) in a directory of
 * `files`, both streams in one as a terminal shows them: {exitCode, screen
 * (text), files (bytes by name)}.
 */
export function linuxCommand(args, files, tz = "UTC") {
  const dir = mkdtempSync(join(tmpdir(), "mirzel-web-"));
  try {
    for (const [name, f] of Object.entries(files)) {
      writeFileSync(join(dir, name), f.bytes);
      utimesSync(join(dir, name), f.mtime, f.mtime);
    }
    const r = spawnSync("sh", ["-c", '"$0" "$@" 2>&1', mirzelProgram, ...args], {
      cwd: dir,
      env: {PATH: process.env.PATH, TZ: tz},
      maxBuffer: 1 << 26,
    });
    const after = {};
    for (const name of readdirSync(dir)) {
      if (statSync(join(dir, name)).isFile()) after[name] = new Uint8Array(readFileSync(join(dir, name)));
    }
    return {exitCode: r.status, screen: r.stdout.toString("latin1"), files: after};
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}
