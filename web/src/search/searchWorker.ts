// The map database and the search in a worker: the database is built here key by key, kept in
// IndexedDB, and searched and sorted here; the page asks only for the rows it shows.

import type { CorvaneCore } from 'corvane-core';
import type { JobContext } from '../core/jobs';
import { serveJobs } from '../core/workerHost';
import type { SearchCore, SearchSessionJs } from './core';
import { COLUMN_COUNT } from './criteria';
import { DatabaseStore } from './dbStore';
import type {
  BuildProgress,
  BuildReply,
  CsvInput,
  OpenReply,
  RowsInput,
  SearchDone,
  SearchInput,
  SortDone,
  SortInput,
  StoreFailure,
} from './protocol';

// Seeds per build step: each step builds all classes of these seeds, then the worker reports
// progress and looks at its messages (a cancel) before the next step.
const SEEDS_PER_STEP = 256;
// Seeds whose records a stored copy must match before it is used.
const SAMPLE_SEEDS = Uint32Array.from([0x0000, 0x3ca2, 0x7fff, 0xbeef, 0xffff]);

const store = new DatabaseStore();
let session: SearchSessionJs | undefined;
const directions: number[] = Array<number>(COLUMN_COUNT).fill(2);

function searchCore(core: CorvaneCore): SearchCore {
  return core as unknown as SearchCore;
}

function sessionOf(core: CorvaneCore): SearchSessionJs {
  session ??= new (searchCore(core).SearchSession)();
  return session;
}

// Lets queued messages (a cancel) in between two build steps without the clamp of setTimeout.
function yieldToMessages(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
}

// What stopped the browser's storage: outside a secure context the digest cannot be taken at all.
function storeFailure(e: unknown): StoreFailure {
  return self.isSecureContext ? { insecure: false, message: String(e) } : { insecure: true };
}

async function open(_: unknown, { core }: JobContext): Promise<OpenReply> {
  const s = sessionOf(core);
  // A storage that cannot be read holds no copy; the build then says why it keeps none.
  const loaded = await store.load().catch(() => ({ kind: 'missing' }) as const);
  if (loaded.kind === 'missing') return { state: 'missing' };
  if (loaded.kind === 'damaged') return { state: 'damaged', why: loaded.why };
  if (!s.adoptImage(loaded.bytes)) return { state: 'damaged', why: 'size' };
  if (!s.samplesMatch(SAMPLE_SEEDS)) return { state: 'damaged', why: 'records' };
  return { state: 'ready' };
}

async function build(_: unknown, { core, progress, cancelled }: JobContext): Promise<BuildReply> {
  const s = sessionOf(core);
  const seedCount = searchCore(core).MAPDB_SEED_COUNT;
  const total = seedCount * 12;
  const start = performance.now();
  s.beginBuild();
  let done = 0;
  for (let seed = 0; seed < seedCount; seed += SEEDS_PER_STEP) {
    done += s.buildSeeds(seed, seed + SEEDS_PER_STEP);
    progress({ done, total } satisfies BuildProgress);
    await yieldToMessages();
    if (cancelled()) {
      s.abandonBuild();
      return { state: 'cancelled' };
    }
  }
  s.finishBuild();
  const ms = performance.now() - start;
  try {
    await store.save(s.image());
  } catch (e) {
    // The database is built and searchable; only the copy for later visits is missing.
    return { state: 'ready', ms, unkept: storeFailure(e) };
  }
  return { state: 'ready', ms };
}

function search({ texts, seeds, sort }: SearchInput, { core }: JobContext): SearchDone {
  const s = sessionOf(core);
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
    summary: reply.loaded ? searchCore(core).searchSummary(reply.hits, reply.examined, ms) : searchCore(core).missingDatabaseText(),
  };
}

function sort({ column }: SortInput, { core }: JobContext): SortDone {
  const t0 = performance.now();
  const direction = sessionOf(core).sort(column);
  directions[column] = direction;
  return { direction, ms: performance.now() - t0 };
}

serveJobs({
  open,
  build,
  search,
  sort,
  rows: ({ first, count }: RowsInput, { core }: JobContext) => sessionOf(core).rows(first, count),
  csv: ({ ranges, shiftJis }: CsvInput, { core }: JobContext) =>
    ranges ? sessionOf(core).csv(ranges, false, shiftJis) : sessionOf(core).csv(new Uint32Array(), true, shiftJis),
});
