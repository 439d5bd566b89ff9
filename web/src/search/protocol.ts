// The search worker's answers that the view reads (the jobs themselves are typed by the
// worker's job map, SearchJobs).

export type OpenReply = { state: 'ready' } | { state: 'missing' } | { state: 'damaged'; why: string };

// A build that is ready but could not be kept carries the reason.
export type BuildReply = { state: 'ready'; ms: number; unkept?: StoreFailure } | { state: 'cancelled'; ms: number };

// Why the browser keeps no copy: the page is not a secure context (plain http on another
// address than 127.0.0.1 or localhost), or the storage refused (its message).
export type StoreFailure = { insecure: true } | { insecure: false; message: string };

export interface BuildProgress {
  done: number; // keys built
  total: number;
}

export interface SortDone {
  direction: number;
  ms: number;
}
