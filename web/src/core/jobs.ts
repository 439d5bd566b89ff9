// The core workers' jobs and the messages between the page and a worker. A worker script holds
// its own instance of the one compiled core module and serves a map of jobs with serveJobs()
// (workerHost.ts) and exports that map's type; the page runs the jobs through a CoreWorker of
// that type (workerClient.ts), so that a job's name, input, progress and result are checked on
// both sides by the compiler. Work that takes longer than a frame runs this way.
import type { CorvaneCore } from 'corvane-core';

export interface JobContext<P = unknown> {
  core: CorvaneCore;
  /** Reports progress to the page's onProgress for this job. */
  progress(value: P): void;
  /** True once the page has cancelled the job; a long job checks it between steps. */
  cancelled(): boolean;
}

/** A job: its input as the page sent it, its result (or a promise of it) as the page gets it. */
// eslint-disable-next-line @typescript-eslint/no-explicit-any -- the map's own types are read back per job
export type Job = (input: any, context: JobContext<any>) => unknown;

/** The jobs a worker serves, by name. */
export type JobMap = Record<string, Job>;

export type JobName<M extends JobMap> = keyof M & string;
export type JobInput<M extends JobMap, K extends JobName<M>> = Parameters<M[K]>[0];
export type JobResult<M extends JobMap, K extends JobName<M>> = Awaited<ReturnType<M[K]>>;
export type JobProgress<M extends JobMap, K extends JobName<M>> =
  Parameters<M[K]>[1] extends JobContext<infer P> ? P : never;

/** The arguments of a run: the input may be left out where the job takes none. */
export type RunArgs<M extends JobMap, K extends JobName<M>> = undefined extends JobInput<M, K>
  ? [input?: JobInput<M, K>, onProgress?: (value: JobProgress<M, K>) => void]
  : [input: JobInput<M, K>, onProgress?: (value: JobProgress<M, K>) => void];

export type ToWorker =
  | { kind: 'init'; module: WebAssembly.Module }
  | { kind: 'run'; id: number; job: string; input: unknown }
  | { kind: 'cancel'; id: number };

export type FromWorker =
  | { kind: 'ready' }
  | { kind: 'unstarted'; message: string }
  | { kind: 'progress'; id: number; value: unknown }
  | { kind: 'done'; id: number; result: unknown }
  | { kind: 'failed'; id: number; message: string };
