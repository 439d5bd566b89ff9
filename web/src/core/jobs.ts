// The core workers' jobs and the messages between the page and a worker. A worker script holds
// its own instance of the one compiled core module and serves its jobs with serveJobs()
// (workerHost.ts); the page runs them through a CoreWorker (workerClient.ts), with progress and
// cancel. Work that takes longer than a frame runs this way.
import type { CorvaneCore } from 'corvane-core';

export interface JobContext {
  core: CorvaneCore;
  /** Reports progress (0..1, or any value the view understands) to the page. */
  progress(value: unknown): void;
  /** True once the page has cancelled the job; a long job checks it between steps. */
  cancelled(): boolean;
}

/** A job: its input as the page sent it, its result (or a promise of it) as the page gets it. */
export type JobHandler = (input: never, context: JobContext) => unknown;

export type ToWorker =
  | { kind: 'init'; module: WebAssembly.Module }
  | { kind: 'run'; id: number; job: string; input: unknown }
  | { kind: 'cancel'; id: number };

export type FromWorker =
  | { kind: 'ready' }
  | { kind: 'progress'; id: number; value: unknown }
  | { kind: 'done'; id: number; result: unknown }
  | { kind: 'failed'; id: number; message: string };
