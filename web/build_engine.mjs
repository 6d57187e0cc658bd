// Makes mirzel-engine.mjs: the engine's face with the module inside.
// node build_engine.mjs MODULE.wasm OUT.mjs
import {readFileSync, writeFileSync} from "node:fs";
import {dirname, join} from "node:path";
import {fileURLToPath} from "node:url";

const [wasm, out] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const face = readFileSync(join(here, "src", "engine.mjs"), "utf8");
const base64 = readFileSync(wasm).toString("base64");
const messages = readFileSync(join(here, "src", "room_messages.js"), "utf8");
writeFileSync(out, face.replace("// @MIRZEL_ROOM_MESSAGES@", () => messages).replace("@MIRZEL_WASM_BASE64@", () => base64));
