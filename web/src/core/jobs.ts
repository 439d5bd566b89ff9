// The worker's jobs: work that takes longer than a frame runs in the core worker, which holds
// its own instance of the one compiled core module. A view adds a job by registering a handler
// in a module that worker.ts imports (see web/README-dev.md); the page calls it through
// runJob() in workerClient.ts, with progress and cancel.
import type { CorvaneCore } from 'corvane-core';

export interface JobContext {
  core: CorvaneCore;
  /** Reports progress (0..1, or any value the view understands) to the page. */
  progress(value: unknown): void;
  /** True once the page has cancelled the job; a long job checks it between steps. */
  cancelled(): boolean;
}

export type JobHandler = (input: unknown, context: JobContext) => unknown | Promise<unknown>;

const handlers = new Map<string, JobHandler>();

export function registerJob(name: string, handler: JobHandler): void {
  handlers.set(name, handler);
}

export function jobHandler(name: string): JobHandler | undefined {
  return handlers.get(name);
}

/** Messages between the page and the worker. */
export type ToWorker =
  | { kind: 'init'; module: WebAssembly.Module }
  | { kind: 'run'; id: number; job: string; input: unknown }
  | { kind: 'cancel'; id: number };

export type FromWorker =
  | { kind: 'ready' }
  | { kind: 'progress'; id: number; value: unknown }
  | { kind: 'done'; id: number; result: unknown }
  | { kind: 'failed'; id: number; message: string };
