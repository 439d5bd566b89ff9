// The shop search's report as lines of styled runs, and its plain text (each line ended by LF),
// which is what the command-line tool prints for the same search.

export interface ReportRun {
  text: string;
  bold: boolean;
  blue: boolean;
  red: boolean;
}

export type ReportLine = ReportRun[];

export function reportText(lines: readonly ReportLine[]): string {
  return lines.map((line) => line.map((run) => run.text).join('') + '\n').join('');
}
