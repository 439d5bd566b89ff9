// The page's side of a core worker: the worker is given the compiled core module the page
// already has, then runs the jobs it serves (workerHost.ts), with progress and cancel. Every call
// ends: with the job's result, or rejected with a WorkerFailure when the job throws, when the
// worker cannot start (its script or the core does not load) or when it dies.
import type { CorvaneCore } from 'corvane-core';
import { compiledCore } from './module';
import type { FromWorker, JobInput, JobMap, JobName, JobResult, RunArgs, ToWorker } from './jobs';
import type { CoreJobs } from './worker';

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
  onProgress?: (value: never) => void;
}

export interface JobRun<T> {
  result: Promise<T>;
  cancel(): void;
}

/** What a worker's failures say, from the core: the worker's name, the reasons the page gives
 *  where the browser gives none, and the message of a failure. */
export interface WorkerWords {
  name: string;
  scriptNotLoaded: string;
  messageNotRead: string;
  stopped: string;
  failure(started: boolean, reason: string): string;
}

/** The words of one of the page's workers, from a loaded core. */
export function workerWords(core: CorvaneCore, worker: 'computeWorker' | 'buildWorker' | 'searchWorker' | 'shopWorker'): WorkerWords {
  const words = core.appWords();
  const name = words[worker];
  return {
    name,
    scriptNotLoaded: words.scriptNotLoaded,
    messageNotRead: words.messageNotRead,
    stopped: words.stopped,
    failure: (started, reason) => core.workerFailureText(name, started, reason),
  };
}

/** Why a call to a worker failed: the worker's name, whether it never started, and the reason. */
export class WorkerFailure extends Error {
  readonly worker: string;
  constructor(
    words: WorkerWords,
    readonly unstarted: boolean,
    readonly reason: string,
  ) {
    super(words.failure(!unstarted, reason));
    this.worker = words.name;
    this.name = 'WorkerFailure';
  }
}

// The reason an error event gives, or what failed when it gives none (a script that did not load).
function reasonOf(event: Event, words: WorkerWords): string {
  return event instanceof ErrorEvent && event.message ? event.message : words.scriptNotLoaded;
}

/** A worker serving the jobs of map M (the worker script exports `typeof` its map). The worker
 *  itself is made where its script is named, `new Worker(new URL(...))`, the form the bundler
 *  follows; `words` name it in messages. */
export class CoreWorker<M extends JobMap> {
  private readonly started: Promise<Worker>;
  private readonly pending = new Map<number, Pending>();
  private nextId = 1;
  private failure: WorkerFailure | undefined;

  constructor(
    private readonly worker: Worker,
    private readonly words: WorkerWords,
  ) {
    this.started = new Promise<Worker>((resolve, reject) => {
      const fail = (error: WorkerFailure) => {
        this.failure ??= error;
        reject(this.failure);
        this.failAll(this.failure);
      };
      let ready = false;
      worker.onerror = (event) => {
        event.preventDefault();
        fail(new WorkerFailure(words, !ready, reasonOf(event, words)));
      };
      worker.onmessageerror = () => fail(new WorkerFailure(words, !ready, words.messageNotRead));
      worker.onmessage = (event: MessageEvent<FromWorker>) => {
        const m = event.data;
        if (m.kind === 'ready') {
          ready = true;
          resolve(worker);
          return;
        }
        if (m.kind === 'unstarted') {
          fail(new WorkerFailure(words, true, m.message));
          return;
        }
        const job = this.pending.get(m.id);
        if (!job) return;
        if (m.kind === 'progress') {
          job.onProgress?.(m.value as never);
        } else {
          this.pending.delete(m.id);
          if (m.kind === 'done') job.resolve(m.result);
          else job.reject(new WorkerFailure(words, false, m.message));
        }
      };
      compiledCore().then(
        (module) => {
          const init: ToWorker = { kind: 'init', module };
          worker.postMessage(init);
        },
        (error: unknown) => fail(new WorkerFailure(words, true, String(error))),
      );
    });
    // The calls carry the failure; the start itself leaves no rejection unhandled.
    this.started.catch(() => undefined);
  }

  /** Runs a job in the worker. cancel() asks the job to stop; its promise then ends with
   *  whatever the job returns or throws. */
  run<K extends JobName<M>>(job: K, ...[input, onProgress]: RunArgs<M, K>): JobRun<JobResult<M, K>> {
    const id = this.nextId++;
    const result = new Promise<JobResult<M, K>>((resolve, reject) => {
      if (this.failure) {
        reject(this.failure);
        return;
      }
      this.pending.set(id, { resolve: resolve as (v: unknown) => void, reject, onProgress });
      this.started.then((w) => {
        const run: ToWorker = { kind: 'run', id, job, input };
        w.postMessage(run);
      }, reject);
    });
    return {
      result,
      cancel: () => {
        this.started.then(
          (w) => {
            const cancel: ToWorker = { kind: 'cancel', id };
            w.postMessage(cancel);
          },
          () => undefined,
        );
      },
    };
  }

  /** Ends the worker at once; the jobs still waiting fail. */
  terminate(): void {
    this.worker.terminate();
    this.failAll(new WorkerFailure(this.words, false, this.words.stopped));
  }

  private failAll(error: Error): void {
    for (const job of this.pending.values()) job.reject(error);
    this.pending.clear();
  }
}

let coreWorker: CoreWorker<CoreJobs> | undefined;

/** Runs a job of the page's core worker (worker.ts), one worker for the page's life; the page's
 *  core gives its words. */
export function runJob<K extends JobName<CoreJobs>>(core: CorvaneCore, job: K, input: JobInput<CoreJobs, K>): JobRun<JobResult<CoreJobs, K>> {
  coreWorker ??= new CoreWorker<CoreJobs>(
    new Worker(new URL('./worker.ts', import.meta.url), { type: 'module', name: 'core' }),
    workerWords(core, 'computeWorker'),
  );
  return coreWorker.run(job, ...([input] as RunArgs<CoreJobs, K>));
}
