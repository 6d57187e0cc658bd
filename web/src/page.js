// The page: wires the engine (window.mirzel) to the form's editor.  The
// page's current directory holds the files opened here and those that runs
// made; each run of the program sees it as its current directory.
import {mirzel} from "mirzel-engine";
import {formState, makeFormEditor, escapeAt, escapeCharacters, reveal} from "./form_editor.js";
import {bytesOfText, textOfBytes, glyphOf, byteOfChar} from "./cp437.js";

const $ = (id) => document.getElementById(id);

/** @type {Object<string, {bytes: Uint8Array, mtime: number}>} */
let directory = {};
let formName = null;  // the name in the directory of the form in the editor
let pending = null;   // a run that ended at a question: {tail, keys, then}
let checkTimer = 0;
let lastPlace = null;  // the bytes found or the string shown: {offset, length, text}

const kNoKeyLine = "No key can be read: the keyboard input has ended.";
const kCheckedAsYouType = 4 << 20;  // forms up to this size are checked after each pause

const view = makeFormEditor($("editor"), {changed: formChanged, refused});

// --- The program's screen and runs -------------------------------------------

function showScreen(text) {
  $("screen").textContent = text.replace(/\r\n/g, "\n");
  $("screen").scrollTop = $("screen").scrollHeight;
}

function endsAtQuestion(result) {
  return result.exitCode !== 0 && result.screen.trimEnd().endsWith(kNoKeyLine);
}

// Runs the program on the page's directory (or on `alone`, a directory of
// its own, which the page does not keep); `then(result, made)` once it has
// ended other than at a question (`made`: the names it made or wrote).
function runProgram(tail, keys, then, alone = null) {
  const before = alone ?? directory;
  const result = mirzel.run(tail, before, keys);
  if (alone === null) directory = result.files;
  showScreen(result.screen);
  listFiles();
  const made = Object.keys(result.files).filter((n) => result.files[n] !== before[n]);
  if (endsAtQuestion(result)) {
    pending = {tail, keys, then, alone};
    $("question").hidden = false;
    $("answer-yes").focus();
    return;
  }
  pending = null;
  $("question").hidden = true;
  then(result, made);
}

function answer(key) {
  if (!pending) return;
  const {tail, keys, then, alone} = pending;
  // From the start, with every answer so far and this one.
  runProgram(tail, keys + key + "\n", then, alone);
}

// --- Opening files -----------------------------------------------------------------

function isTextForm(bytes) {
  const mark = [0x6d, 0x69, 0x72, 0x7a, 0x65, 0x6c];  // "mirzel"
  return bytes.length >= 6 && mark.every((b, i) => bytes[i] === b);
}

// A name that the command line can carry: no blank or control character.
function directoryName(name) {
  return Array.from(name, (c) => (c <= " " || c === "\u007f" ? "_" : c)).join("") || "FILE";
}

async function openFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const name = directoryName(file.name);
  directory = {...directory, [name]: {bytes, mtime: Math.floor(file.lastModified / 1000)}};
  listFiles();
  if (isTextForm(bytes)) {
    showForm(name);
    showScreen("");
    return;
  }
  runProgram(`F${name}${settingsTail()}`, "", (result, made) => {
    const form = made.find((n) => isTextForm(directory[n].bytes));
    if (result.exitCode === 0 && form) showForm(form);
  });
}

function showForm(name) {
  formName = name;
  const text = textOfBytes(directory[name].bytes);
  view.setState(formState(text, {changed: formChanged, refused}));
  $("form-name").textContent = `${name} — ${directory[name].bytes.length.toLocaleString("en")} bytes`;
  $("download-form").disabled = false;
  $("download-restored").disabled = false;
  for (const id of ["find-next", "goto-button", "room-button", "replace-button", "download-patch"]) $(id).disabled = false;
  lastPlace = null;
  toolMessage("");
  showDamage();
  formChanged(view, true);
  view.focus();
}

// The editor's form into the directory (the page's copy of the file).
function storeForm() {
  const bytes = bytesOfText(view.state.doc);
  directory = {...directory, [formName]: {bytes, mtime: Math.floor(Date.now() / 1000)}};
  listFiles();
  return bytes;
}

// --- Settings: the options of the help screen -----------------------------------------

function settingsTail() {
  const v = (id) => $(id).value.trim();
  const parts = [];
  const plusLimit = Number(v("opt-plus-limit") || 128);
  const plusChar = v("opt-plus-char") || "+";
  if ($("opt-plus").checked) {
    parts.push("+" + (plusChar !== "+" || plusLimit !== 128 ? plusChar : "") + (plusLimit !== 128 ? plusLimit : ""));
  }
  const control = Number(v("opt-control") || 13);
  const carat = v("opt-carat") || "^";
  if (carat !== "^" || control !== 13) parts.push("^" + carat + (control !== 13 ? control : ""));
  const hash = v("opt-hash") || "#";
  if (hash !== "#") parts.push("#" + hash);
  const line = Number(v("opt-line") || 72);
  if (line !== 72) parts.push("L" + line);
  const ext = v("opt-ext") || "FFF";
  if (ext.toUpperCase() !== "FFF") parts.push("E" + ext);
  return parts.map((p) => " " + p).join("");
}

function showSettingsTail() {
  const plus = $("opt-plus").checked;
  $("opt-plus-limit").disabled = !plus;
  $("opt-plus-char").disabled = !plus;
  $("opt-tail").textContent = `mirzel F<name>${settingsTail()}`;
}

// --- The status line --------------------------------------------------------------

const hex = (b) => b.toString(16).toUpperCase().padStart(2, "0") + "h";

function formChanged(v, docChanged) {
  // first, so that the line never shows the check of the form before
  if (docChanged) scheduleCheck();
  const state = v.state;
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  const column = head - line.from;
  const offset = head + line.number - 1;  // each line break is two bytes, CR LF
  let under;
  if (column < line.length) {
    const c = line.text[column];
    const b = glyphOf.indexOf(c);
    under = `byte ${hex(b)} ${c}`;
    const chars = escapeCharacters(state.doc.line(1).text.slice(0, 80));
    // The escape that the cursor is in, from its carat (up to two back).
    for (let back = 0; back <= 2 && line.number > 1; ++back) {
      const e = column - back >= 0 ? escapeAt(line.text, column - back, chars) : null;
      if (e && e[0] > back) {
        under += e[1] >= 0 ? `, in ${line.text.substr(column - back, e[0])} for ${hex(e[1])}` : e[1] === -1 ? ", a soft line break" : ", no escape";
        break;
      }
    }
  } else {
    under = line.number < state.doc.lines ? "CR LF (a line break)" : "the end";
  }
  $("status").textContent = `line ${line.number}, column ${column + 1}, form offset ${offset}: ${under}   ${lengthText}`;
}

let lengthText = "";

// The length check: the form decoded by the program, on its own.
function scheduleCheck() {
  clearTimeout(checkTimer);
  const size = view.state.doc.length + view.state.doc.lines;
  if (size > kCheckedAsYouType) {
    lengthText = "length: checked when restored";
    return;
  }
  lengthText = "length: …";
  checkTimer = setTimeout(checkLength, 400);
}

function decoderMessage(screen) {
  const lines = screen.split("\r\n").slice(12);
  return lines.map((l) => l.replace(/[╔╗╚╝═║]/g, "").trim()).filter(Boolean).join(" ");
}

function checkLength() {
  if (formName === null) return;
  const bytes = bytesOfText(view.state.doc);
  const result = mirzel.run(`F${formName}`, {[formName]: {bytes, mtime: 0}}, "");
  lengthText = result.exitCode === 0 ? "length ✓ as the header says" : `length ✗ ${decoderMessage(result.screen)}`;
  formChanged(view, false);
}

function refused(text) {
  $("status").textContent = `Not taken: ${text ? JSON.stringify(text) + " has" : "the text has"} a character that code page 437 lacks (a byte of the form is one of its 256 glyphs).`;
}

// --- The editing rooms: Find, Go to, Room, Replace to fit, Repair, the patch ----------

function toolMessage(text) {
  $("tool-message").textContent = text;
}

const grouped = (n) => n.toLocaleString("en");
const byteText = (n) => `${grouped(n)} (${n.toString(16).toUpperCase()}h)`;

// Text typed as the commands take it: \xHH a byte, \\ a backslash, every
// other character the byte of its glyph; null with a message otherwise.
function bytesOfTyped(text, what) {
  const out = [];
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (c === "\\" && text[i + 1] === "\\") {
      out.push(0x5c), ++i;
    } else if (c === "\\" && /^x[0-9a-fA-F]{2}$/.test(text.slice(i + 1, i + 4))) {
      out.push(parseInt(text.slice(i + 2, i + 4), 16)), (i += 3);
    } else if (byteOfChar(c) >= 0) {
      out.push(byteOfChar(c));
    } else {
      toolMessage(`${what}: ${JSON.stringify(c)} is no byte (type \\xHH for one)`);
      return null;
    }
  }
  return Uint8Array.from(out);
}

// An offset as the commands take it: 4711, 1267h or 0x1267.
function offsetOfTyped(text) {
  const t = text.trim();
  if (/^[0-9]+$/.test(t)) return Number(t);
  if (/^0x[0-9a-f]+$/i.test(t)) return parseInt(t.slice(2), 16);
  if (/^[0-9a-f]+h$/i.test(t)) return parseInt(t.slice(0, -1), 16);
  return -1;
}

// Positions of the form and of the editor: a line break is two bytes of
// the form (CR LF) and one character of the editor.
function formPositionOf(at) {
  return at + view.state.doc.lineAt(at).number - 1;
}

function editorPositionOf(position) {
  const doc = view.state.doc;
  let low = 1, high = doc.lines;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (doc.line(mid).from + mid - 1 <= position) low = mid;
    else high = mid - 1;
  }
  const line = doc.line(low);
  return Math.min(line.to, position - (low - 1));
}

function select(start, end) {
  view.dispatch({selection: {anchor: editorPositionOf(start), head: editorPositionOf(end)}});
  reveal(view);
}

function lineColumnOf(position) {
  const at = editorPositionOf(position);
  const line = view.state.doc.lineAt(at);
  return `line ${line.number}, column ${at - line.from + 1}`;
}

// The byte of the original at the cursor (0 in the header line).
function offsetAtCursor(form) {
  const offset = mirzel.offsetAt(form, formPositionOf(view.state.selection.main.from));
  return offset < 0 ? 0 : offset;
}

function findNext(event) {
  event?.preventDefault();
  if (formName === null) return;
  const typed = $("find-text").value;
  const bytes = bytesOfTyped(typed, "Find");
  if (bytes === null) return;
  if (bytes.length === 0) return toolMessage("Find: type the bytes to find first.");
  const form = bytesOfText(view.state.doc);
  const again = lastPlace !== null && lastPlace.text === typed;
  let from = again ? lastPlace.offset + 1 : offsetAtCursor(form);
  let place = mirzel.findPlace(form, bytes, from);
  let wrapped = false;
  if (place === null && from > 0) (place = mirzel.findPlace(form, bytes, 0)), (wrapped = true);
  if (place === null) {
    lastPlace = null;
    return toolMessage(`Find: ${typed} stands nowhere in the original.`);
  }
  lastPlace = {offset: place.offset, length: bytes.length, text: typed};
  select(place.start, place.end);
  toolMessage(`Found at byte ${byteText(place.offset)}, ${lineColumnOf(place.start)}${wrapped ? " (from the start again)" : ""}.`);
}

function goTo(event) {
  event?.preventDefault();
  if (formName === null) return;
  const typed = $("goto-offset").value;
  const offset = offsetOfTyped(typed);
  if (offset < 0) return toolMessage(`Go to: not an offset: ${typed} (give 4711, 1267h or 0x1267)`);
  const form = bytesOfText(view.state.doc);
  const position = mirzel.positionOf(form, offset);
  if (position < 0) return toolMessage(`Go to: byte ${byteText(offset)} is past the original's end.`);
  select(position, position);
  view.focus();
  toolMessage(`Byte ${byteText(offset)}, ${lineColumnOf(position)}.`);
}

function showRoom() {
  if (formName === null) return;
  const form = bytesOfText(view.state.doc);
  const offset = offsetAtCursor(form);
  const room = mirzel.room(form, offset);
  if (room === null) {
    lastPlace = null;
    return toolMessage(`Room: no string at byte ${byteText(offset)}.`);
  }
  const start = mirzel.positionOf(form, room.start);
  const endAt = mirzel.positionOf(form, room.start + room.length);
  select(start, endAt < 0 ? form.length : endAt);
  lastPlace = {offset: room.start, length: room.length, text: null};
  toolMessage(`Room: message of ${grouped(room.length)} byte${room.length === 1 ? "" : "s"} at byte ${byteText(room.start)}, ` +
    `${grouped(room.spare)} spare after it.`);
}

function replaceToFit(event) {
  event?.preventDefault();
  if (formName === null) return;
  if (lastPlace === null) return toolMessage("Replace to fit: find the text first (Find, or Room on the string).");
  const bytes = bytesOfTyped($("replace-text").value, "Replace to fit");
  if (bytes === null) return;
  const form = bytesOfText(view.state.doc);
  const r = mirzel.replace(form, lastPlace.offset, lastPlace.length, bytes, {nul: $("replace-nul").checked, name: formName});
  if (r.error) return toolMessage(`Replace to fit: ${r.error}`);
  putForm(r.form);
  lastPlace = {offset: lastPlace.offset, length: bytes.length, text: null};
  // the new text selected, where it stands now
  const start = mirzel.positionOf(r.form, lastPlace.offset);
  const end = mirzel.positionOf(r.form, lastPlace.offset + bytes.length);
  if (start >= 0) select(start, end < 0 ? r.form.length : end);
  showScreen(r.screen);
  toolMessage(r.screen.split("\n")[0]);
}

// A new form in the editor, as one change (undo takes it back).
function putForm(bytes) {
  const text = textOfBytes(bytes);
  view.dispatch({changes: {from: 0, to: view.state.doc.length, insert: text}, userEvent: "input.replace"});
  storeForm();
}

// The damage that an editor did, named on opening, with the Repair button
// where the repair undoes it.
function showDamage() {
  const form = directory[formName].bytes;
  const checked = mirzel.check(form, formName);
  const line = checked.screen.split("\n").find((l) => l.startsWith("damage: "));
  $("damage").hidden = line === undefined;
  if (line === undefined) return;
  $("damage-text").textContent = `${formName}: ${line}`;
  $("repair-button").hidden = !line.includes("undoes that");
}

function repair() {
  if (formName === null) return;
  const r = mirzel.repair(bytesOfText(view.state.doc), formName);
  if (r.error) return toolMessage(`Repair: ${r.error}`);
  const text = textOfBytes(r.form);
  view.setState(formState(text, {changed: formChanged, refused}));
  storeForm();
  showScreen(r.screen);
  toolMessage(r.screen.trim());
  $("damage").hidden = true;
  formChanged(view, true);
  view.focus();
}

// The original that the form was made from, opened in this page: the
// form's name with the extension its header line records.
function originalOf(form) {
  const extension = (mirzel.check(form).screen.match(/extension (\S+),/) ?? [])[1];
  const stem = formName.replace(/\.[^.]*$/, "");
  const wanted = extension && extension !== "(none)" ? `${stem}.${extension}` : stem;
  const name = Object.keys(directory).find((n) => n === wanted) ??
    Object.keys(directory).find((n) => n.toUpperCase() === wanted.toUpperCase() && !isTextForm(directory[n].bytes));
  return name ? {name, ...directory[name]} : {name: wanted, missing: true};
}

function downloadPatch() {
  if (formName === null) return;
  const form = storeForm();
  const original = originalOf(form);
  if (original.missing) return toolMessage(`Patch: open the original, ${original.name}, in this page first: the patch turns it into the edited file.`);
  try {
    const patch = mirzel.makePatch(original, form);
    const name = original.name.replace(/\.[^.]*$/, "").toUpperCase() + ".BPS";
    download(name, patch);
    toolMessage(`Patch: ${name}, ${grouped(patch.length)} bytes: it turns ${original.name} (${grouped(original.bytes.length)} bytes) into the edited file.`);
  } catch (e) {
    toolMessage(`Patch: ${e.message}`);
  }
}

// --- Downloads and the file list ------------------------------------------------------------

function download(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function downloadForm() {
  download(formName, storeForm());
}

// The form decoded on its own, as in an empty directory: the original
// opened here stays as it came, and the restored file is downloaded.
function restore() {
  const bytes = storeForm();
  const alone = {[formName]: {bytes, mtime: directory[formName].mtime}};
  runProgram(`F${formName}`, "", (result, made) => {
    for (const name of made) {
      if (name !== formName && result.exitCode === 0) download(name, result.files[name].bytes);
    }
  }, alone);
}

function listFiles() {
  const list = $("files");
  list.replaceChildren();
  for (const [name, file] of Object.entries(directory)) {
    const item = document.createElement("li");
    const when = new Date(file.mtime * 1000).toLocaleString();
    item.textContent = `${name} (${file.bytes.length.toLocaleString("en")} bytes, ${when})`;
    const save = document.createElement("button");
    save.textContent = "Download";
    save.setAttribute("aria-label", `download ${name}`);
    save.addEventListener("click", () => download(name, directory[name].bytes));
    item.append(save);
    if (isTextForm(file.bytes) && name !== formName) {
      const edit = document.createElement("button");
      edit.textContent = "Edit";
      edit.setAttribute("aria-label", `edit ${name}`);
      edit.addEventListener("click", () => showForm(name));
      item.append(edit);
    }
    list.append(item);
  }
}

// --- Wiring ------------------------------------------------------------------------

$("open-button").addEventListener("click", () => $("file-input").click());
$("file-input").addEventListener("change", (e) => {
  if (e.target.files.length > 0) openFile(e.target.files[0]);
  e.target.value = "";
});
document.addEventListener("dragover", (e) => {
  e.preventDefault();
  document.body.classList.add("dragging");
});
document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
document.addEventListener("drop", (e) => {
  e.preventDefault();
  document.body.classList.remove("dragging");
  if (e.dataTransfer.files.length > 0) openFile(e.dataTransfer.files[0]);
});
$("answer-yes").addEventListener("click", () => answer("y"));
$("answer-no").addEventListener("click", () => answer("n"));
$("download-form").addEventListener("click", downloadForm);
$("download-restored").addEventListener("click", restore);
$("find-form").addEventListener("submit", findNext);
$("goto-form").addEventListener("submit", goTo);
$("room-button").addEventListener("click", showRoom);
$("replace-form").addEventListener("submit", replaceToFit);
$("repair-button").addEventListener("click", repair);
$("download-patch").addEventListener("click", downloadPatch);
// The keys of the page: Alt and the letter that each control names (its
// aria-keyshortcuts); the page's own, so that every browser takes them alike.
function focusField(id) {
  $(id).focus();
  $(id).select();
}
const kKeys = {
  o: () => $("open-button").click(),
  s: () => ($("settings").open = !$("settings").open, $("settings").querySelector("summary").focus()),
  f: () => focusField("find-text"),
  g: () => focusField("goto-offset"),
  m: showRoom,
  e: () => focusField("replace-text"),
  p: () => !$("damage").hidden && !$("repair-button").hidden && repair(),
  t: () => !$("download-form").disabled && downloadForm(),
  r: () => !$("download-restored").disabled && restore(),
  b: downloadPatch,
  y: () => answer("y"),
  n: () => answer("n"),
};
document.addEventListener("keydown", (e) => {
  if (!e.altKey || e.ctrlKey || e.metaKey) return;
  const act = kKeys[e.key.toLowerCase()] ?? kKeys[e.code.replace(/^Key/, "").toLowerCase()];
  if (!act) return;
  e.preventDefault();
  act();
}, true);
for (const input of $("settings").querySelectorAll("input")) input.addEventListener("input", showSettingsTail);
showSettingsTail();
// For the tests and the rooms to come: the editor and the directory.
window.mirzelPage = {view, directory: () => directory};
document.body.dataset.ready = "true";
