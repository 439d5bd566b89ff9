// The core module's search bindings as this view uses them.
import type { CriterionInfo, CriterionProblem, ResultColumn } from './criteria';

export interface SearchReplyJs {
  problems: CriterionProblem[];
  note: string; // the status note when a box cannot be read
  loaded: boolean;
  hits: number;
  examined: number;
  ms: number; // the scan alone
  summary: Uint8Array; // the report box's text (CP932)
  directions: number[]; // per column: 1 last sorted up, 2 down
}

/** The window's build dialog: its title and cancel button. */
export interface BuildTexts {
  title: string;
  cancel: string;
}

/** The window's CSV export: its menu command and the file name its save dialog offers. */
export interface CsvTexts {
  command: string;
  fileName: string;
}

/** The search's words on the page's controls. */
export interface SearchCaptions {
  title: string;
  search: string;
  clearCriteria: string;
  csvAllRows: string;
  /** After the count of rows selected. */
  selectedRows: string;
  opening: string;
  buildDatabase: string;
  /** Why a page served neither over https nor from 127.0.0.1 keeps no database. */
  insecurePage: string;
}

export interface SearchSessionJs {
  beginBuild(): void;
  buildSeeds(first: number, end: number): number;
  finishBuild(): void;
  abandonBuild(): void;
  placeSlice(first: number, end: number, slice: Uint8Array): boolean;
  adoptImage(bytes: Uint8Array): boolean;
  samplesMatch(): boolean;
  image(): Uint8Array;
  search(texts: string[], seeds: string, sort: number[]): SearchReplyJs;
  sort(column: number): number;
  rows(first: number, count: number): Uint8Array;
  csv(ranges: Uint32Array, shiftJis: boolean): Uint8Array;
}

/** The rows chosen in the results table: a click chooses one, Ctrl toggles, Shift reaches. */
export interface RowSelectionJs {
  click(row: number, shift: boolean, toggle: boolean): void;
  selectAll(rowCount: number): void;
  clear(): void;
  size(): number;
  has(row: number): boolean;
  /** The ranges in list order as [first, count, first, count, ...]. */
  flat(): Uint32Array;
  delete(): void;
}

export interface SearchCore {
  SearchSession: new () => SearchSessionJs;
  RowSelection: new () => RowSelectionJs;
  searchCriteria(): CriterionInfo[];
  buildDatabaseSlice(first: number, end: number): Uint8Array;
  resultColumns(): ResultColumn[];
  readSortItems(items: string[]): { sort: number[]; note: string };
  seedRanges(): string[];
  defaultSeedRange(): string;
  seedRangeLabel(): string;
  buildTexts(): BuildTexts;
  csvTexts(): CsvTexts;
  searchCaptions(): SearchCaptions;
  /** What the page says when the browser kept no copy of the database, with the reason. */
  databaseNotKeptNote(reason: string): string;
  buildCounterText(done: number): string;
  buildPercent(done: number): number;
  buildDoneNote(seconds: number): string;
  buildCancelledNote(seconds: number): string;
  MAPDB_FILE_SIZE: number;
  MAPDB_SEED_COUNT: number;
  MAPDB_KEY_COUNT: number;
  [name: string]: unknown;
}
