// The shop's large text boxes (the map list, the paste box) as an editor that draws only the
// lines in view; the editor's script comes with the first text box shown.

import { useEffect, useRef } from 'preact/hooks';
import type { JSX } from 'preact';
import type { TextEditor } from './textEditor';

export interface TextBoxProps {
  class: string;
  label: string;
  placeholder?: string;
  text: string;
  onChange(text: string): void;
  /** While a long text goes in a part at a time, the box's text is not yet what it shows. */
  onBusy?(busy: boolean): void;
}

export function TextBox(props: TextBoxProps): JSX.Element {
  const host = useRef<HTMLDivElement>(null);
  const editor = useRef<TextEditor | null>(null);
  // The text the editor holds, and the player's edits given to onChange that have not come back
  // as props yet: a text from outside replaces the editor's, the player's own (even one a few
  // keystrokes old, drawn after newer ones were typed) does not.
  const held = useRef(props.text);
  const sent = useRef<string[]>([]);
  const onChange = useRef(props.onChange);
  onChange.current = props.onChange;
  const onBusy = useRef(props.onBusy);
  onBusy.current = props.onBusy;

  useEffect(() => {
    let live = true;
    void import('./textEditor').then(({ createTextEditor }) => {
      if (!live || !host.current) return;
      editor.current = createTextEditor(host.current, {
        text: held.current,
        label: props.label,
        placeholder: props.placeholder,
        onChange: (text) => {
          held.current = text;
          sent.current.push(text);
          onChange.current(text);
        },
        onBusy: (busy) => onBusy.current?.(busy),
      });
    });
    return () => {
      live = false;
      editor.current?.destroy();
      editor.current = null;
    };
  }, []);

  useEffect(() => {
    const own = sent.current.indexOf(props.text);
    if (own >= 0) {
      sent.current.splice(0, own + 1);
      return;
    }
    if (props.text === held.current) return;
    held.current = props.text;
    sent.current = [];
    editor.current?.setText(props.text);
  }, [props.text]);

  return <div class={props.class} ref={host} />;
}
