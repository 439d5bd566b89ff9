// The map database and the search in a worker: the database is built here in steps, kept in
// IndexedDB, and searched and sorted here by the core's search session; the page asks only for
// the rows it shows.

import type { CorvaneCore } from 'corvane-core';
import type { JobContext } from '../core/jobs';
import { CoreWorker, workerWords, type WorkerWords } from '../core/workerClient';
import { serveJobs } from '../core/workerHost';
import type { BuildJobs } from './buildWorker';
import type { SearchCore, SearchReplyJs, SearchSessionJs } from './core';
import { DatabaseStore } from './dbStore';
import type { BuildProgress, BuildReply, KeepReply, OpenReply, SortDone, StoreFailure } from './protocol';

// Seeds per build step: each step builds all classes of these seeds, then the worker reports
// progress and looks at its messages (a cancel) before the next step.
const SEEDS_PER_STEP = 256;
// The most build workers, whatever the browser says it has (each holds its own core).
const MOST_BUILDERS = 8;

let session: SearchSessionJs | undefined;
let kept: DatabaseStore | undefined;

function searchCore(core: CorvaneCore): SearchCore {
  return core as unknown as SearchCore;
}

// The browser's copy of the database, of the size the core's file has.
function storeOf(core: CorvaneCore): DatabaseStore {
  kept ??= new DatabaseStore(searchCore(core).MAPDB_FILE_SIZE);
  return kept;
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

type Progress = (value: BuildProgress) => void;

async function buildHere(s: SearchSessionJs, seedCount: number, total: number, progress: Progress, cancelled: () => boolean): Promise<boolean> {
  let done = 0;
  for (let seed = 0; seed < seedCount; seed += SEEDS_PER_STEP) {
    done += s.buildSeeds(seed, seed + SEEDS_PER_STEP);
    progress({ done, total });
    await yieldToMessages();
    if (cancelled()) return false;
  }
  return true;
}

async function buildOnWorkers(
  s: SearchSessionJs,
  words: WorkerWords,
  count: number,
  seedCount: number,
  total: number,
  progress: Progress,
  cancelled: () => boolean,
): Promise<boolean> {
  const workers = Array.from(
    { length: count },
    () => new CoreWorker<BuildJobs>(new Worker(new URL('./buildWorker.ts', import.meta.url), { type: 'module' }), words),
  );
  const perClass = total / seedCount;
  let next = 0;
  let done = 0;
  let stopped = false;
  const runner = async (worker: CoreWorker<BuildJobs>) => {
    while (!stopped && next < seedCount) {
      const first = next;
      const end = Math.min(first + SEEDS_PER_STEP, seedCount);
      next = end;
      const slice = await worker.run('slice', { first, end }).result;
      if (!s.placeSlice(first, end, slice)) throw new Error(`slice ${first}..${end}`);
      done += (end - first) * perClass;
      progress({ done, total });
      if (cancelled()) stopped = true;
    }
  };
  try {
    await Promise.all(workers.map(runner));
  } finally {
    for (const worker of workers) worker.terminate();
  }
  return !stopped;
}

const jobs = {
  async open(_: undefined, { core }: JobContext<never>): Promise<OpenReply> {
    const s = sessionOf(core);
    // A storage that cannot be read holds no copy; the build then says why it keeps none.
    const loaded = await storeOf(core)
      .load()
      .catch(() => ({ kind: 'missing' }) as const);
    if (loaded.kind === 'missing') return { state: 'missing' };
    if (loaded.kind === 'damaged') return { state: 'damaged', why: loaded.why };
    if (!s.adoptImage(loaded.bytes)) return { state: 'damaged', why: 'size' };
    if (!s.samplesMatch()) return { state: 'damaged', why: 'records' };
    return { state: 'ready' };
  },

  // Builds the database on every core the browser offers (a worker each, handed slices of seeds
  // in turn, joined here in file order), or here alone where a worker cannot start workers. The
  // reply comes as soon as the database is searchable: keeping a copy is the keep job's.
  async build(_: undefined, { core, progress, cancelled }: JobContext<BuildProgress>): Promise<BuildReply> {
    const s = sessionOf(core);
    const seedCount = searchCore(core).MAPDB_SEED_COUNT;
    const total = searchCore(core).MAPDB_KEY_COUNT;
    const start = performance.now();
    s.beginBuild();
    const builders = typeof Worker === 'function' ? Math.min(Math.max(navigator.hardwareConcurrency || 1, 1), MOST_BUILDERS) : 0;
    const built =
      builders > 1
        ? await buildOnWorkers(s, workerWords(core, 'buildWorker'), builders, seedCount, total, progress, cancelled)
        : await buildHere(s, seedCount, total, progress, cancelled);
    if (!built) {
      s.abandonBuild();
      return { state: 'cancelled', ms: performance.now() - start };
    }
    s.finishBuild();
    return { state: 'ready', ms: performance.now() - start };
  },

  // Keeps the database for later visits (digested and stored), after its rows are on show.
  async keep(_: undefined, { core }: JobContext<never>): Promise<KeepReply> {
    try {
      await storeOf(core).save(sessionOf(core).image());
      return { kept: true };
    } catch (e) {
      // The database is built and searchable; only the copy for later visits is missing.
      return { kept: false, unkept: storeFailure(e) };
    }
  },

  search({ texts, seeds, sort }: { texts: string[]; seeds: string; sort: number[] }, { core }: JobContext<never>): SearchReplyJs {
    return sessionOf(core).search(texts, seeds, sort);
  },

  sort({ column }: { column: number }, { core }: JobContext<never>): SortDone {
    const t0 = performance.now();
    const direction = sessionOf(core).sort(column);
    return { direction, ms: performance.now() - t0 };
  },

  rows({ first, count }: { first: number; count: number }, { core }: JobContext<never>): Uint8Array {
    return sessionOf(core).rows(first, count);
  },

  // The rows as (first, count) pairs in list order; null for every row.
  csv({ ranges, shiftJis }: { ranges: Uint32Array | null; shiftJis: boolean }, { core }: JobContext<never>): Uint8Array {
    return sessionOf(core).csv(ranges ?? new Uint32Array(), shiftJis);
  },
};

export type SearchJobs = typeof jobs;

serveJobs(jobs);
