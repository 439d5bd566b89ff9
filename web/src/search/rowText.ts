// The rows the search worker sends, once decoded: cells separated by TAB, rows by LF (no cell
// text of the results list holds either).
export function splitRows(text: string): string[][] {
  return text === '' ? [] : text.split('\n').map((row) => row.split('\t'));
}
