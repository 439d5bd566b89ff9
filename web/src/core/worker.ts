// The page's core worker, for the views' jobs that take more than a frame.
import type { ReportJobInput } from './bridge';
import { serveJobs } from './workerHost';

serveJobs({
  // A report with a long time table (up to 1000 rows on every floor) takes more than a frame,
  // so the report view has it written here.
  mapReport: ({ rank, seed, start, count, checked }: ReportJobInput, { core }) =>
    core.mapReport(rank, seed, start, count, checked),
});
