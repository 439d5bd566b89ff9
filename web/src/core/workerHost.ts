/// <reference lib="webworker" />
// The worker's side of a core worker: instantiates the compiled core module it receives from
// the page, then runs the jobs it is asked for. A job that awaits between its steps lets other
// messages in: a cancel is noted at once, and another job may run meanwhile.
import type { CorvaneCore } from 'corvane-core';
import { instantiateCore } from './module';
import { encode } from './bridge';
import type { FromWorker, JobHandler, ToWorker } from './jobs';

declare const self: DedicatedWorkerGlobalScope;

/** Serves the named jobs in this worker. A result that is a Uint8Array is moved, not copied. */
export function serveJobs(jobs: Record<string, JobHandler>): void {
  let core: Promise<CorvaneCore> | undefined;
  const cancelled = new Set<number>();
  const post = (message: FromWorker, transfer: Transferable[] = []) => self.postMessage(message, transfer);

  self.onmessage = async (event: MessageEvent<ToWorker>) => {
    const message = event.data;
    if (message.kind === 'init') {
      core = instantiateCore(message.module, encode);
      await core;
      post({ kind: 'ready' });
      return;
    }
    if (message.kind === 'cancel') {
      cancelled.add(message.id);
      return;
    }
    const { id, job, input } = message;
    try {
      const handler = Object.hasOwn(jobs, job) ? jobs[job] : undefined;
      if (!handler || !core) throw new Error(`no job "${job}"`);
      const result = await handler(input as never, {
        core: await core,
        progress: (value) => post({ kind: 'progress', id, value }),
        cancelled: () => cancelled.has(id),
      });
      post({ kind: 'done', id, result }, result instanceof Uint8Array ? [result.buffer] : []);
    } catch (error) {
      post({ kind: 'failed', id, message: error instanceof Error ? error.message : String(error) });
    } finally {
      cancelled.delete(id);
    }
  };
}
