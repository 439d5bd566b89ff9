// The jobs of every view, imported by the worker. A view with work for the worker adds one
// import line here for its own jobs module (which calls registerJob with its job names).
import { registerJob } from './jobs';

/** The map window's compute command with the texts as CP932 bytes (see Bridge.reportInput). */
export interface ReportJobInput {
  rank: Uint8Array;
  seed: Uint8Array;
  start: Uint8Array;
  count: Uint8Array;
  checked: boolean;
}

// A report with a long time table (up to 1000 rows on every floor) takes more than a frame,
// so the report view has it written in the worker.
registerJob('mapReport', (input, { core }) => {
  const { rank, seed, start, count, checked } = input as ReportJobInput;
  return core.mapReport(rank, seed, start, count, checked);
});
