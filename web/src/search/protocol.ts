// Messages between the search view and its worker.

import type { CriterionProblem } from './criteria';

export type SearchRequest =
  | { id: number; type: 'open' } // the stored database, if it is sound
  | { id: number; type: 'build' } // build afresh, with progress; then store it
  | { id: number; type: 'cancel' } // stop the build in progress
  | { id: number; type: 'forget' } // drop the stored copy (and the one in memory stays)
  | { id: number; type: 'search'; texts: string[]; seeds: string; sort: number[] }
  | { id: number; type: 'sort'; column: number }
  | { id: number; type: 'rows'; first: number; count: number }
  | { id: number; type: 'key'; row: number }
  | { id: number; type: 'csv'; ranges: Uint32Array | null; shiftJis: boolean }
  | { id: number; type: 'image' };

export type OpenReply = { state: 'ready' } | { state: 'missing' } | { state: 'damaged'; why: string };

export type BuildReply = { state: 'ready'; ms: number } | { state: 'cancelled' };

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

export interface Progress {
  id: number;
  type: 'progress';
  done: number; // keys built
  total: number;
}

export type SearchResponse = { id: number; type: 'reply'; value: unknown } | { id: number; type: 'error'; message: string } | Progress;
