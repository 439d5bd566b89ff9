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
import { EditorState, Transaction } from '@codemirror/state';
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
}

export function createTextEditor(parent: HTMLElement, options: TextEditorOptions): TextEditor {
  let replacing = false;
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: options.text,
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
        EditorView.contentAttributes.of({ 'aria-label': options.label, spellcheck: 'false' }),
        options.placeholder ? placeholder(options.placeholder) : [],
        EditorView.updateListener.of((update) => {
          if (update.docChanged && !replacing) options.onChange(update.state.doc.toString());
        }),
      ],
    }),
  });
  return {
    setText(text) {
      replacing = true;
      try {
        view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, annotations: Transaction.addToHistory.of(false) });
      } finally {
        replacing = false;
      }
    },
    destroy() {
      view.destroy();
    },
  };
}
