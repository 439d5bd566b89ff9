// The search worker's answers that the view reads (the jobs themselves are typed by the
// worker's job map, SearchJobs).

export type OpenReply = { state: 'ready' } | { state: 'missing' } | { state: 'damaged'; why: string };

export type BuildReply = { state: 'ready'; ms: number } | { state: 'cancelled'; ms: number };

// Whether the built database was kept for later visits, and the reason when it was not.
export type KeepReply = { kept: true } | { kept: false; unkept: StoreFailure };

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
