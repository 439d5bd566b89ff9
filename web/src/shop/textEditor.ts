// A plain-text editor for the shop's map list and paste box. A map list may be as large as a
// map file may be (4 MiB, half a million lines); the browser's own textarea lays out every line
// of it on each change, which holds the page for seconds. This editor draws only the lines in
// view, and of a long line (a page's source pasted whole) only the part in view: lines are not
// wrapped, for the editor to leave out what is scrolled aside. It is loaded with the shop view,
// apart from the app's first script.

import {
  cursorDocEnd,
  cursorDocStart,
  cursorPageDown,
  cursorPageUp,
  history,
  historyKeymap,
  insertNewline,
  selectAll,
  selectDocEnd,
  selectDocStart,
  selectPageDown,
  selectPageUp,
} from '@codemirror/commands';
import { Compartment, EditorState, Transaction } from '@codemirror/state';
import { EditorView, keymap, placeholder } from '@codemirror/view';

export interface TextEditor {
  /** Replaces the whole text (a file opened, lines switched on or off); not an edit to undo. */
  setText(text: string): void;
  destroy(): void;
}

export interface TextEditorOptions {
  text: string;
  label: string;
  /** Shown while the box is empty. */
  placeholder?: string;
  /** Every change the player makes, with the whole text (lines end in '\n'). */
  onChange(text: string): void;
  /** While a long text goes in a part at a time (true), and when it is all in (false). */
  onBusy?(busy: boolean): void;
}

// A text longer than this many characters goes in a part at a time, a part a task, and the
// editor takes no typing until the last part is in: building a half-million-line text at once
// holds the page for half a second.
const PART = 1 << 18;

// Where the part of text from `from` ends: after a line end when there is one near, and never
// between the CR and LF of one line end (each would count as a line end of its own).
function partEnd(text: string, from: number): number {
  if (text.length - from <= PART) return text.length;
  const lineEnd = text.indexOf('\n', from + PART);
  if (lineEnd >= 0 && lineEnd - from < 2 * PART) return lineEnd + 1;
  const cut = from + PART;
  return text[cut - 1] === '\r' ? cut + 1 : cut;
}

export function createTextEditor(parent: HTMLElement, options: TextEditorOptions): TextEditor {
  // While the editor itself changes the text (a text from outside, a paste in parts), the
  // player's changes are not reported part by part.
  let quiet = false;
  let pending: ReturnType<typeof setTimeout> | undefined;
  const editable = new Compartment();
  const view = new EditorView({
    parent,
    state: EditorState.create({
      extensions: [
        history(),
        // Keys that reach past the lines drawn, which the browser alone would stop at.
        keymap.of([
          ...historyKeymap,
          { key: 'Mod-a', run: selectAll },
          { key: 'Mod-Home', run: cursorDocStart, shift: selectDocStart },
          { key: 'Mod-End', run: cursorDocEnd, shift: selectDocEnd },
          { key: 'PageUp', run: cursorPageUp, shift: selectPageUp },
          { key: 'PageDown', run: cursorPageDown, shift: selectPageDown },
          { key: 'Enter', run: insertNewline },
        ]),
        editable.of(EditorView.editable.of(true)),
        EditorView.contentAttributes.of({ 'aria-label': options.label, spellcheck: 'false' }),
        options.placeholder ? placeholder(options.placeholder) : [],
        EditorView.updateListener.of((update) => {
          if (update.docChanged && !quiet) options.onChange(update.state.doc.toString());
        }),
        EditorView.domEventHandlers({
          paste(event, v) {
            const text = event.clipboardData?.getData('text/plain') ?? '';
            if (text.length <= PART) return false;
            event.preventDefault();
            const { from, to } = v.state.selection.main;
            putInParts(from, to, text, true);
            return true;
          },
        }),
      ],
    }),
  });

  // Replaces [from, to) by text, a part a task. A paste is the player's edit, undone as one and
  // reported once whole; a text from outside is neither.
  function putInParts(from: number, to: number, text: string, paste: boolean): void {
    clearTimeout(pending);
    let at = 0;
    let end = to;
    const step = (first: boolean) => {
      const next = partEnd(text, at);
      const last = next >= text.length;
      const changes = view.state.changes(first ? { from, to, insert: text.slice(at, next) } : { from: end, insert: text.slice(at, next) });
      end = changes.mapPos(end, 1);
      const locked = !view.state.facet(EditorView.editable);
      quiet = true;
      try {
        view.dispatch({
          changes,
          selection: paste ? { anchor: end } : undefined,
          effects: last === locked ? editable.reconfigure(EditorView.editable.of(last)) : [],
          annotations: paste ? Transaction.userEvent.of('input.paste') : Transaction.addToHistory.of(false),
        });
      } finally {
        quiet = false;
      }
      at = next;
      if (last === locked) options.onBusy?.(!last);
      if (!last) pending = setTimeout(() => step(false), 0);
      else if (paste) options.onChange(view.state.doc.toString());
    };
    step(true);
  }

  putInParts(0, 0, options.text, false);
  return {
    setText(text) {
      putInParts(0, view.state.doc.length, text, false);
    },
    destroy() {
      clearTimeout(pending);
      view.destroy();
    },
  };
}
