// The page's side of the search worker: one promise per request, build progress to a callback.

import type { SearchRequest, SearchResponse } from './protocol';

// Progress messages carry what their worker sends besides id and type (build counts, report lines).
export type ProgressMessage = Record<string, unknown>;
type Pending = { resolve: (v: unknown) => void; reject: (e: Error) => void; onProgress?: (message: ProgressMessage) => void };

// Distributes a request type over the union so that the id can be left out.
type WithoutId<T> = T extends unknown ? Omit<T, 'id'> : never;

export class WorkerClient<Req extends { id: number } = SearchRequest> {
  private next = 1;
  private pending = new Map<number, Pending>();

  constructor(private readonly worker: Worker) {
    worker.onmessage = (event: MessageEvent<SearchResponse>) => {
      const message = event.data as SearchResponse & ProgressMessage;
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      if (message.type === 'progress') {
        waiting.onProgress?.(message);
        return;
      }
      this.pending.delete(message.id);
      if (message.type === 'reply') waiting.resolve(message.value);
      else waiting.reject(new Error(message.message));
    };
  }

  ask<T>(request: WithoutId<Req>, onProgress?: (message: ProgressMessage) => void, transfer: Transferable[] = []): Promise<T> {
    const id = this.next++;
    return new Promise<T>((resolve, reject) => {
      this.pending.set(id, { resolve: resolve as (v: unknown) => void, reject, onProgress });
      this.worker.postMessage({ ...request, id }, transfer);
    });
  }

  terminate(): void {
    this.worker.terminate();
    for (const waiting of this.pending.values()) waiting.reject(new Error('stopped'));
    this.pending.clear();
  }
}
