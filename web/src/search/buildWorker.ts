// One of the workers that build the map database together, one per core the browser offers:
// each builds the slices of seeds it is handed (every class of those seeds) and sends their
// records back to the search worker, which joins them in file order.
import type { JobContext } from '../core/jobs';
import { serveJobs } from '../core/workerHost';
import type { SearchCore } from './core';

const jobs = {
  slice({ first, end }: { first: number; end: number }, { core }: JobContext<never>): Uint8Array {
    return (core as unknown as SearchCore).buildDatabaseSlice(first, end);
  },
};

export type BuildJobs = typeof jobs;

serveJobs(jobs);
