/// <reference lib="webworker" />
// The core worker: instantiates the compiled core module it receives from the page and runs
// the registered jobs, one message at a time. Jobs that yield (await) can be cancelled between
// their steps.
import type { CorvaneCore } from 'corvane-core';
import { instantiateCore } from './module';
import { encode } from './bridge';
import { jobHandler, type FromWorker, type ToWorker } from './jobs';
import './workerJobs';

declare const self: DedicatedWorkerGlobalScope;

let core: Promise<CorvaneCore> | undefined;
const cancelled = new Set<number>();

function post(message: FromWorker): void {
  self.postMessage(message);
}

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
    const handler = jobHandler(job);
    if (!handler || !core) throw new Error(`no job "${job}"`);
    const result = await handler(input, {
      core: await core,
      progress: (value) => post({ kind: 'progress', id, value }),
      cancelled: () => cancelled.has(id),
    });
    post({ kind: 'done', id, result });
  } catch (error) {
    post({ kind: 'failed', id, message: error instanceof Error ? error.message : String(error) });
  } finally {
    cancelled.delete(id);
  }
};
