// The text form in CodeMirror 6: one state, one view, the extensions as
// values.  CR LF is the line separator; every other byte is one character
// (cp437.js).  Typing overtypes, the escapes are highlighted, long lines
// wrap on the screen only.
import {EditorState, Prec, RangeSetBuilder, EditorSelection} from "@codemirror/state";
import {EditorView, keymap, ViewPlugin, Decoration, drawSelection, lineNumbers, highlightActiveLine} from "@codemirror/view";
import {defaultKeymap, history, historyKeymap} from "@codemirror/commands";
import {allBytes, byteOfChar, glyphOf} from "./cp437.js";

// The three characters of the header line (offsets 30, 31, 32): the carat,
// the plus and the hash character.
export function escapeCharacters(firstLine) {
  if (!firstLine.startsWith("mirzel") || firstLine.length < 33) return {carat: "^", plus: "+", hash: "#"};
  return {carat: firstLine[30], plus: firstLine[31], hash: firstLine[32]};
}

// The escape at `at` in a line, as [length, the byte it stands for] (a soft
// line break stands for none: -1), or null.
export function escapeAt(line, at, chars) {
  if (line[at] !== chars.carat) return null;
  const next = line[at + 1];
  if (next === undefined) return [1, -1];  // a soft line break
  const m = byteOfChar(next);
  if (next === chars.plus || next === chars.hash) {
    const third = line[at + 2];
    if (third === undefined) return [2, -1];
    const t = byteOfChar(third);
    if (t < 0) return null;
    return [3, next === chars.plus ? (t | 0x80) : (((t - 0x40) & 0xff) | 0x80)];
  }
  if (next === "2") return [2, byteOfChar(chars.carat)];
  if (m >= 0x40 && m <= 0x5f) return [2, m - 0x40];
  if (m >= 0x61 && m <= 0x7a) return [2, m - 0x60];
  return [2, -2];  // no escape the decoder takes: shown as damage
}

const escapeMark = Decoration.mark({class: "cm-mirzel-escape"});
const softBreakMark = Decoration.mark({class: "cm-mirzel-soft-break"});
const badMark = Decoration.mark({class: "cm-mirzel-bad-escape"});
const headerMark = Decoration.line({class: "cm-mirzel-header"});

// Marks the escapes of the visible lines (the header line has none).
const escapeHighlighter = ViewPlugin.fromClass(
  class {
    constructor(view) {
      this.decorations = this.build(view);
    }
    update(update) {
      if (update.docChanged || update.viewportChanged) this.decorations = this.build(update.view);
    }
    build(view) {
      const builder = new RangeSetBuilder();
      const doc = view.state.doc;
      const chars = escapeCharacters(doc.line(1).text.slice(0, 80));
      for (const {from, to} of view.visibleRanges) {
        let line = doc.lineAt(from);
        for (;;) {
          if (line.number === 1) {
            builder.add(line.from, line.from, headerMark);
          } else {
            const start = Math.max(from, line.from) - line.from;
            const end = Math.min(to, line.to) - line.from;
            const text = line.text;
            // Back up to an element boundary is not needed for marks: an
            // escape cut by the window's edge is marked from its carat on.
            let i = start;
            while (i < end) {
              const at = text.indexOf(chars.carat, i);
              if (at < 0 || at >= end) break;
              const e = escapeAt(text, at, chars);
              const length = e ? e[0] : 1;
              const mark = !e || e[1] === -2 ? badMark : e[1] === -1 ? softBreakMark : escapeMark;
              builder.add(line.from + at, line.from + at + length, mark);
              i = at + length;
            }
          }
          if (line.to >= to || line.number === doc.lines) break;
          line = doc.line(line.number + 1);
        }
      }
      return builder.finish();
    }
  },
  {decorations: (v) => v.decorations},
);

// Typing overtypes: what is typed takes the place of as many characters
// after the cursor, within the line.  A character without a byte of code
// page 437 is refused.
export function overtype(refused) {
  return EditorView.inputHandler.of((view, from, to, text) => {
    if (!allBytes(text.replace(/\r\n/g, ""))) {
      refused(text);
      return true;
    }
    if (from !== to || text.includes("\n")) return false;
    const line = view.state.doc.lineAt(from);
    const end = Math.min(line.to, from + text.length);
    view.dispatch({
      changes: {from, to: end, insert: text},
      selection: EditorSelection.cursor(from + text.length),
      userEvent: "input.type",
    });
    reveal(view);
    return true;
  });
}

// Pasted or dropped text with characters that stand for no byte is refused.
function onlyBytes(refused) {
  return EditorState.transactionFilter.of((tr) => {
    if (!tr.docChanged) return tr;
    let ok = true;
    tr.changes.iterChanges((fromA, toA, fromB, toB, inserted) => {
      for (const iter = inserted.iterLines(); ok && !iter.next().done; ) ok = allBytes(iter.value);
    });
    if (ok) return tr;
    refused("");
    return [];
  });
}

export const formTheme = EditorView.theme({
  "&": {height: "100%", fontSize: "15px"},
  ".cm-scroller": {fontFamily: "'DejaVu Sans Mono', 'Cascadia Mono', Consolas, monospace", lineHeight: "1.3"},
  ".cm-mirzel-escape": {color: "#0b5cad", backgroundColor: "#e6f0fb"},
  ".cm-mirzel-soft-break": {color: "#888", backgroundColor: "#eee"},
  ".cm-mirzel-bad-escape": {color: "#fff", backgroundColor: "#c0392b"},
  ".cm-mirzel-header": {backgroundColor: "#f6f3e6"},
});

// On a line longer than this, the rows that it wraps into are taken as
// rows of equal width (the characters that fit the editor's width): the
// editor lays out only the part of such a line in view, so it cannot tell
// where the rows further away break.
const kLongLine = 10000;

// Scrolls the cursor (the main selection's head) into view.  In a long line
// the editor's own scrolling is not used: it measures the line around a
// place far from the part laid out, the heights that it measures never
// settle, and on a line of millions of characters (an L0 form of a large
// original) it loops until the tab dies.  There the place is scrolled to
// by estimate, the line's block taken as rows of equal height; the part in
// view is then laid out as a scroll by the mouse lays it out.
export function reveal(view) {
  const head = view.state.selection.main.head;
  const line = view.state.doc.lineAt(head);
  if (line.length < kLongLine) {
    view.dispatch({effects: EditorView.scrollIntoView(head)});
    return;
  }
  const block = view.lineBlockAt(head);
  const scroller = view.scrollDOM;
  const rowHeight = view.defaultLineHeight;
  const y = block.top + Math.min(block.height - rowHeight, (head - block.from) / Math.max(1, block.length) * block.height);
  const top = view.documentTop - scroller.getBoundingClientRect().top + scroller.scrollTop + y;  // in the scroller
  if (top < scroller.scrollTop + rowHeight || top > scroller.scrollTop + scroller.clientHeight - 2 * rowHeight) {
    scroller.scrollTop = Math.max(0, top - scroller.clientHeight / 2);
  }
}

// Left and right by one character: each character is one byte (a line break
// one position), so no cluster or bidirectional reading is needed, and a
// line of millions of characters (an L0 form) moves as fast as a short one.
function byOne(forward, extend) {
  return (view) => {
    const {state} = view;
    view.dispatch(state.update({
      selection: EditorSelection.create(state.selection.ranges.map((r) => {
        const to = Math.max(0, Math.min(state.doc.length, (r.empty || extend ? r.head : forward ? r.to - 1 : r.from + 1) + (forward ? 1 : -1)));
        return extend ? EditorSelection.range(r.anchor, to) : EditorSelection.cursor(to);
      })),
      userEvent: "select",
    }));
    reveal(view);
    return true;
  };
}


// Moves within a long line by whole rows (`rows` up or down, or to the
// row's start or end); false on a shorter line, for the editor's own motion.
function byRows(how, extend) {
  return (view) => {
    const {state} = view;
    const head = state.selection.main.head;
    const line = state.doc.lineAt(head);
    if (line.length < kLongLine) return false;
    const columns = Math.max(1, Math.floor(view.contentDOM.clientWidth / view.defaultCharacterWidth) - 2);
    const pageRows = Math.max(1, Math.floor(view.scrollDOM.clientHeight / view.defaultLineHeight) - 1);
    const rowStart = line.from + Math.floor((head - line.from) / columns) * columns;
    let to;
    if (how === "start") to = rowStart;
    else if (how === "end") to = Math.min(line.to, rowStart + columns - 1);
    else to = head + (Math.abs(how) === 1 ? how * columns : (how / 2) * columns * pageRows);
    to = Math.max(0, Math.min(state.doc.length, to));
    view.dispatch({
      selection: extend ? EditorSelection.range(state.selection.main.anchor, to) : EditorSelection.cursor(to),
      userEvent: "select",
    });
    reveal(view);
    return true;
  };
}

// The start or the end of the form.
function toEnd(forward, extend) {
  return (view) => {
    const to = forward ? view.state.doc.length : 0;
    const anchor = view.state.selection.main.anchor;
    view.dispatch({
      selection: extend ? EditorSelection.range(anchor, to) : EditorSelection.cursor(to),
      userEvent: "select",
    });
    reveal(view);
    return true;
  };
}

const characterKeys = Prec.high(keymap.of([
  {key: "ArrowLeft", run: byOne(false, false), shift: byOne(false, true)},
  {key: "ArrowRight", run: byOne(true, false), shift: byOne(true, true)},
  {key: "ArrowUp", run: byRows(-1, false), shift: byRows(-1, true)},
  {key: "ArrowDown", run: byRows(1, false), shift: byRows(1, true)},
  {key: "PageUp", run: byRows(-2, false), shift: byRows(-2, true)},
  {key: "PageDown", run: byRows(2, false), shift: byRows(2, true)},
  {key: "Home", run: byRows("start", false), shift: byRows("start", true)},
  {key: "End", run: byRows("end", false), shift: byRows("end", true)},
  {key: "Mod-Home", run: toEnd(false, false), shift: toEnd(false, true)},
  {key: "Mod-End", run: toEnd(true, false), shift: toEnd(true, true)},
]));

/**
 * The form's editor in `parent`.  `changed(view)` after each change and
 * cursor move; `refused(text)` when typed or pasted text has a character
 * of no byte.
 */
export function makeFormEditor(parent, {changed, refused}) {
  const view = new EditorView({
    parent,
    state: formState("", {changed, refused}),
  });
  return view;
}

export function formState(text, {changed, refused}) {
  return EditorState.create({
    doc: text,
    extensions: [
      EditorState.lineSeparator.of("\r\n"),
      lineNumbers(),
      highlightActiveLine(),
      drawSelection(),
      history(),
      characterKeys,
      keymap.of([...defaultKeymap, ...historyKeymap]),
      EditorView.lineWrapping,
      overtype(refused),
      onlyBytes(refused),
      escapeHighlighter,
      formTheme,
      EditorView.contentAttributes.of({"aria-label": "the text form", spellcheck: "false", autocorrect: "off", autocapitalize: "off"}),
      EditorView.updateListener.of((u) => {
        if (u.docChanged || u.selectionSet) changed(u.view, u.docChanged);
      }),
    ],
  });
}

export {glyphOf};
