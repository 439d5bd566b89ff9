// The search worker's jobs: their inputs and answers.

import type { CriterionProblem } from './criteria';

// Jobs without input: 'open' (the stored database, if it is sound) and 'build' (build afresh,
// with BuildProgress; then store it).
export interface SearchInput {
  texts: string[];
  seeds: string;
  sort: number[];
}
export interface SortInput {
  column: number;
}
export interface RowsInput {
  first: number;
  count: number;
}
export interface CsvInput {
  ranges: Uint32Array | null;
  shiftJis: boolean;
}

export type OpenReply = { state: 'ready' } | { state: 'missing' } | { state: 'damaged'; why: string };

// A build that is ready but could not be kept carries the reason.
export type BuildReply = { state: 'ready'; ms: number; unkept?: StoreFailure } | { state: 'cancelled' };

// Why the browser keeps no copy: the page is not a secure context (plain http on another
// address than 127.0.0.1 or localhost), or the storage refused (its message).
export type StoreFailure = { insecure: true } | { insecure: false; message: string };

export interface BuildProgress {
  done: number; // keys built
  total: number;
}

export interface SearchDone {
  problems: CriterionProblem[];
  loaded: boolean;
  hits: number;
  examined: number;
  ms: number; // the scan alone
  sortMs: number; // the sort clicks of the link
  directions: number[]; // per column: 1 last sorted up, 2 down
  summary: Uint8Array; // the report box's text (CP932)
}

export interface SortDone {
  direction: number;
  ms: number;
}
