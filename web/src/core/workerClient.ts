// The page's side of the core worker: one worker for the page's life, given the compiled core
// module the page already has, and runJob() to call a registered job.
import { compiledCore } from './module';
import type { FromWorker, ToWorker } from './jobs';

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
  onProgress?: (value: unknown) => void;
}

let worker: Promise<Worker> | undefined;
let nextId = 1;
const pending = new Map<number, Pending>();

function startWorker(): Promise<Worker> {
  worker ??= compiledCore().then(
    (module) =>
      new Promise<Worker>((resolve) => {
        const w = new Worker(new URL('./worker.ts', import.meta.url), { type: 'module', name: 'core' });
        w.onmessage = (event: MessageEvent<FromWorker>) => {
          const m = event.data;
          if (m.kind === 'ready') {
            resolve(w);
            return;
          }
          const job = pending.get(m.id);
          if (!job) return;
          if (m.kind === 'progress') {
            job.onProgress?.(m.value);
          } else {
            pending.delete(m.id);
            if (m.kind === 'done') job.resolve(m.result);
            else job.reject(new Error(m.message));
          }
        };
        const init: ToWorker = { kind: 'init', module };
        w.postMessage(init);
      }),
  );
  return worker;
}

export interface JobRun<T> {
  result: Promise<T>;
  cancel(): void;
}

/** Runs a registered job in the worker. cancel() asks the job to stop; its promise then ends
 *  with whatever the job returns or throws. */
export function runJob<T>(job: string, input: unknown, onProgress?: (value: unknown) => void): JobRun<T> {
  const id = nextId++;
  const result = new Promise<T>((resolve, reject) => {
    pending.set(id, { resolve: resolve as (v: unknown) => void, reject, onProgress });
    startWorker().then((w) => {
      const run: ToWorker = { kind: 'run', id, job, input };
      w.postMessage(run);
    }, reject);
  });
  return {
    result,
    cancel() {
      void startWorker().then((w) => {
        const cancel: ToWorker = { kind: 'cancel', id };
        w.postMessage(cancel);
      });
    },
  };
}
