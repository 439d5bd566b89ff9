/// <reference lib="webworker" />
// The worker's side of a core worker: instantiates the compiled core module it receives from
// the page, then runs the jobs it is asked for. A job that awaits between its steps lets other
// messages in: a cancel is noted at once, and another job may run meanwhile. A core that cannot
// be instantiated is told to the page, which fails every call with the reason.
import type { CorvaneCore } from 'corvane-core';
import { adoptCompiledCore, instantiateCore } from './module';
import { encode } from './bridge';
import type { FromWorker, JobMap, ToWorker } from './jobs';

declare const self: DedicatedWorkerGlobalScope;

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Serves the jobs of the map in this worker. A result that is a Uint8Array is moved, not copied.
 *  The worker script exports `typeof` the map for the page's CoreWorker. */
export function serveJobs<M extends JobMap>(jobs: M): void {
  let core: Promise<CorvaneCore> | undefined;
  const cancelled = new Set<number>();
  const post = (message: FromWorker, transfer: Transferable[] = []) => self.postMessage(message, transfer);

  self.onmessage = async (event: MessageEvent<ToWorker>) => {
    const message = event.data;
    if (message.kind === 'init') {
      adoptCompiledCore(message.module);
      core = instantiateCore(message.module, encode);
      try {
        await core;
        post({ kind: 'ready' });
      } catch (error) {
        post({ kind: 'unstarted', message: messageOf(error) });
      }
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
      const result = await handler(input, {
        core: await core,
        progress: (value: unknown) => post({ kind: 'progress', id, value }),
        cancelled: () => cancelled.has(id),
      });
      post({ kind: 'done', id, result }, result instanceof Uint8Array ? [result.buffer] : []);
    } catch (error) {
      post({ kind: 'failed', id, message: messageOf(error) });
    } finally {
      cancelled.delete(id);
    }
  };
}
