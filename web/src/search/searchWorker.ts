// The map database and the search in a worker: the database is built here key by key, kept in
// IndexedDB, and searched and sorted here; the page asks only for the rows it shows.

import { serveRequests, type SearchCore, type SearchSessionJs } from './core';
import { DatabaseStore } from './dbStore';
import type { SearchRequest, SearchResponse, SearchDone } from './protocol';

// Seeds per build step: each step builds all classes of these seeds, then the worker reports
// progress and looks at its messages (a cancel) before the next step.
const SEEDS_PER_STEP = 256;
// Seeds whose records a stored copy must match before it is used.
const SAMPLE_SEEDS = Uint32Array.from([0x0000, 0x3ca2, 0x7fff, 0xbeef, 0xffff]);

const store = new DatabaseStore();
let corePromise: Promise<SearchCore> | undefined;
let core: SearchCore | undefined;
let session: SearchSessionJs | undefined;
const directions: number[] = Array<number>(26).fill(2);

async function ready(): Promise<SearchSessionJs> {
  if (!session) {
    if (!corePromise) throw new Error('the core was not handed over');
    core = await corePromise;
    session = new core.SearchSession();
  }
  return session;
}

function send(message: SearchResponse, transfer: Transferable[] = []): void {
  (self as unknown as Worker).postMessage(message, transfer);
}

// Lets queued messages (a cancel) in between two build steps without the clamp of setTimeout.
function yieldToMessages(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
}

async function open(): Promise<unknown> {
  const s = await ready();
  const loaded = await store.load();
  if (loaded.kind !== 'ok') return { state: loaded.kind, why: loaded.kind === 'damaged' ? loaded.why : '' };
  if (!s.adoptImage(loaded.bytes)) return { state: 'damaged', why: 'size' };
  if (!s.samplesMatch(SAMPLE_SEEDS)) return { state: 'damaged', why: 'records' };
  return { state: 'ready' };
}

async function build(id: number): Promise<unknown> {
  const s = await ready();
  const total = core!.MAPDB_SEED_COUNT * 12;
  const start = performance.now();
  s.beginBuild();
  let done = 0;
  for (let seed = 0; seed < core!.MAPDB_SEED_COUNT; seed += SEEDS_PER_STEP) {
    done += s.buildSeeds(seed, seed + SEEDS_PER_STEP);
    send({ id, type: 'progress', done, total });
    await yieldToMessages();
    if (s.stopRequested()) {
      s.abandonBuild();
      return { state: 'cancelled' };
    }
  }
  s.finishBuild();
  const ms = performance.now() - start;
  await store.save(s.image());
  return { state: 'ready', ms };
}

async function search(texts: string[], seeds: string, sort: number[]): Promise<SearchDone> {
  const s = await ready();
  const t0 = performance.now();
  const reply = s.search(texts, seeds);
  const ms = performance.now() - t0;
  directions.fill(2);
  const t1 = performance.now();
  if (reply.problems.length === 0) for (const column of sort) directions[column] = s.sort(column);
  return {
    problems: reply.problems,
    loaded: reply.loaded,
    hits: reply.hits,
    examined: reply.examined,
    ms,
    sortMs: performance.now() - t1,
    directions: [...directions],
    summary: reply.loaded ? core!.searchSummary(reply.hits, reply.examined, ms) : core!.missingDatabaseText(),
  };
}

async function handle(request: SearchRequest): Promise<unknown> {
  switch (request.type) {
    case 'open':
      return open();
    case 'build':
      return build(request.id);
    case 'cancel':
      session?.requestStop();
      return null;
    case 'forget':
      await store.remove();
      return null;
    case 'search':
      return search(request.texts, request.seeds, request.sort);
    case 'sort': {
      const s = await ready();
      const t0 = performance.now();
      const direction = s.sort(request.column);
      directions[request.column] = direction;
      return { direction, ms: performance.now() - t0 };
    }
    case 'rows':
      return (await ready()).rows(request.first, request.count);
    case 'key':
      return (await ready()).keyAt(request.row);
    case 'csv': {
      const s = await ready();
      return request.ranges ? s.csv(request.ranges, false, request.shiftJis) : s.csv(new Uint32Array(), true, request.shiftJis);
    }
    case 'image':
      return (await ready()).image();
  }
}

// A cancel is noted at once, even while a build is waiting between its steps.
serveRequests<SearchRequest>((c) => (corePromise = c), handle);
