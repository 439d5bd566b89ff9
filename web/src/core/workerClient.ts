// The page's side of a core worker: the worker is given the compiled core module the page
// already has, then runs the jobs it serves (workerHost.ts), with progress and cancel.
import { compiledCore } from './module';
import type { FromWorker, ToWorker } from './jobs';

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
  onProgress?: (value: unknown) => void;
}

export interface JobRun<T> {
  result: Promise<T>;
  cancel(): void;
}

/** A worker serving core jobs. The worker itself is made where its script is named,
 *  `new Worker(new URL(...))`, the form the bundler follows. */
export class CoreWorker {
  private readonly started: Promise<Worker>;
  private readonly pending = new Map<number, Pending>();
  private nextId = 1;

  constructor(private readonly worker: Worker) {
    this.started = compiledCore().then(
      (module) =>
        new Promise<Worker>((resolve) => {
          worker.onmessage = (event: MessageEvent<FromWorker>) => {
            const m = event.data;
            if (m.kind === 'ready') {
              resolve(worker);
              return;
            }
            const job = this.pending.get(m.id);
            if (!job) return;
            if (m.kind === 'progress') {
              job.onProgress?.(m.value);
            } else {
              this.pending.delete(m.id);
              if (m.kind === 'done') job.resolve(m.result);
              else job.reject(new Error(m.message));
            }
          };
          const init: ToWorker = { kind: 'init', module };
          worker.postMessage(init);
        }),
    );
  }

  /** Runs a job in the worker. cancel() asks the job to stop; its promise then ends with
   *  whatever the job returns or throws. */
  run<T>(job: string, input?: unknown, onProgress?: (value: unknown) => void): JobRun<T> {
    const id = this.nextId++;
    const result = new Promise<T>((resolve, reject) => {
      this.pending.set(id, { resolve: resolve as (v: unknown) => void, reject, onProgress });
      this.started.then((w) => {
        const run: ToWorker = { kind: 'run', id, job, input };
        w.postMessage(run);
      }, reject);
    });
    return {
      result,
      cancel: () => {
        void this.started.then((w) => {
          const cancel: ToWorker = { kind: 'cancel', id };
          w.postMessage(cancel);
        });
      },
    };
  }

  /** Ends the worker at once; the jobs still waiting fail. */
  terminate(): void {
    this.worker.terminate();
    for (const job of this.pending.values()) job.reject(new Error('stopped'));
    this.pending.clear();
  }
}

let coreWorker: CoreWorker | undefined;

/** Runs a job of the page's core worker (worker.ts), one worker for the page's life. */
export function runJob<T>(job: string, input: unknown, onProgress?: (value: unknown) => void): JobRun<T> {
  coreWorker ??= new CoreWorker(new Worker(new URL('./worker.ts', import.meta.url), { type: 'module', name: 'core' }));
  return coreWorker.run<T>(job, input, onProgress);
}
