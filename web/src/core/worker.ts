// The page's core worker, for the views' jobs that take more than a frame.
import type { KeptLists, ReportJobInput } from './bridge';
import type { JobContext } from './jobs';
import { serveJobs } from './workerHost';

const jobs = {
  // A report with a long time table (up to the window's cap of rows on every floor) takes more
  // than a frame, so the report view has it written here.
  mapReport: ({ rank, seed, start, count, checked }: ReportJobInput, { core }: JobContext<never>) => core.mapReport(rank, seed, start, count, checked),
  // A player's pelmora.ini added to the timer's kept lists: read here, so that a large or broken
  // file never holds the page (the core takes 1 MiB at most, 10,000 entries a list).
  importPelmoraSettings: ({ kept, file, name }: { kept: KeptLists; file: Uint8Array; name: string }, { core }: JobContext<never>) =>
    core.importPelmoraSettings(kept.maps, kept.colours, file, name),
  // The map on view added to the kept lists, which may hold 10,000 maps: merged here too.
  registerPelmoraMap: ({ kept, key }: { kept: KeptLists; key: { rank: Uint8Array; seed: Uint8Array; name: Uint8Array } }, { core }: JobContext<never>) =>
    core.registerPelmoraMap(kept.maps, kept.colours, key.rank, key.seed, key.name),
};

export type CoreJobs = typeof jobs;

serveJobs(jobs);
