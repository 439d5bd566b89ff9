// The core module's search and shop classes as these views use them, and the start of a worker
// that runs them on its own instance of the compiled core (the page compiles it once).

import type { CorvaneCore } from 'corvane-core';
import { encode } from '../core/bridge';
import { compiledCore, instantiateCore } from '../core/module';

export interface SearchReplyJs {
  problems: { criterion: number; error: number; item: string }[];
  loaded: boolean;
  hits: number;
  examined: number;
}

export interface SearchSessionJs {
  beginBuild(): void;
  buildSeeds(first: number, end: number): number;
  requestStop(): void;
  stopRequested(): boolean;
  finishBuild(): void;
  abandonBuild(): void;
  adoptImage(bytes: Uint8Array): boolean;
  samplesMatch(seeds: Uint32Array): boolean;
  image(): Uint8Array;
  loaded(): boolean;
  search(texts: string[], seeds: string): SearchReplyJs;
  sort(column: number): number;
  rowCount(): number;
  keyAt(row: number): number;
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

/** The first message a worker of these views gets: the compiled core to instantiate. */
export interface InitMessage {
  type: 'init';
  module: WebAssembly.Module;
}

/** Hands a new worker the compiled core. (The worker itself is made where its script is
 *  named, `new Worker(new URL(...))`, the form the bundler follows.) */
export async function handCore(worker: Worker): Promise<Worker> {
  const init: InitMessage = { type: 'init', module: await compiledCore() };
  worker.postMessage(init);
  return worker;
}

/** In a worker: the core instance made from the init message's module. */
export function coreOf(init: InitMessage): Promise<SearchCore> {
  return instantiateCore(init.module, encode) as Promise<CorvaneCore> as unknown as Promise<SearchCore>;
}

/**
 * In a worker: takes the core from the init message, then answers each request with its
 * handler's value (bytes are moved, not copied) or its error, under the request's id.
 * Requests are not queued: one that arrives while another waits between its steps runs at once.
 */
export function serveRequests<R extends { id: number }>(
  setCore: (core: Promise<SearchCore>) => void,
  handle: (request: R) => Promise<unknown>,
): void {
  const scope = self as unknown as Worker;
  scope.onmessage = (event: MessageEvent<R | InitMessage>) => {
    const data = event.data;
    if ('type' in data && data.type === 'init' && 'module' in data) {
      setCore(coreOf(data));
      return;
    }
    const request = data as R;
    handle(request).then(
      (value) =>
        scope.postMessage({ id: request.id, type: 'reply', value }, value instanceof Uint8Array ? [value.buffer] : []),
      (error: unknown) => scope.postMessage({ id: request.id, type: 'error', message: String(error) }),
    );
  };
}
