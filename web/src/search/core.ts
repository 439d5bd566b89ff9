// The core module's search classes as this view uses them.

export interface SearchReplyJs {
  problems: { criterion: number; error: number; item: string }[];
  loaded: boolean;
  hits: number;
  examined: number;
}

export interface SearchSessionJs {
  beginBuild(): void;
  buildSeeds(first: number, end: number): number;
  finishBuild(): void;
  abandonBuild(): void;
  adoptImage(bytes: Uint8Array): boolean;
  samplesMatch(seeds: Uint32Array): boolean;
  image(): Uint8Array;
  search(texts: string[], seeds: string): SearchReplyJs;
  sort(column: number): number;
  rows(first: number, count: number): Uint8Array;
  csv(ranges: Uint32Array, all: boolean, shiftJis: boolean): Uint8Array;
}

export interface SearchCore {
  SearchSession: new () => SearchSessionJs;
  searchCriteria(): { label: string; editable: boolean; numeric: boolean; entries: string[] }[];
  resultColumns(): { heading: string; width: number }[];
  seedRanges(): string[];
  SEED_RANGE_DEFAULT_ENTRY: number;
  MAPDB_SEED_COUNT: number;
  searchSummary(hits: number, examined: number, ms: number): Uint8Array;
  missingDatabaseText(): Uint8Array;
  [name: string]: unknown;
}
