// The page's core worker, for the views' jobs that take more than a frame.
import type { ReportJobInput } from './bridge';
import type { JobContext } from './jobs';
import { serveJobs } from './workerHost';

const jobs = {
  // A report with a long time table (up to the window's cap of rows on every floor) takes more
  // than a frame, so the report view has it written here.
  mapReport: ({ rank, seed, start, count, checked }: ReportJobInput, { core }: JobContext<never>) =>
    core.mapReport(rank, seed, start, count, checked),
};

export type CoreJobs = typeof jobs;

serveJobs(jobs);
