// CP932 bytes from the core as strings, through the browser's decoder.
const decoder = new TextDecoder('shift_jis');

export function fromCp932(bytes: Uint8Array): string {
  return decoder.decode(bytes);
}

/** The rows the worker sends: cells separated by TAB, rows by LF. */
export function splitRows(text: string): string[][] {
  return text === '' ? [] : text.split('\n').map((row) => row.split('\t'));
}
