// The jobs of every view, imported by the worker. A view with work for the worker adds one
// import line here for its own jobs module (which calls registerJob).
import { registerJob } from './jobs';

/** The key's texts as CP932 bytes (bridge.encode), the floor, the item's bytes, the first second. */
export interface FindItemInput {
  rank: Uint8Array;
  seed: Uint8Array;
  floor: number;
  item: Uint8Array;
  from: number;
}

// The finder over a long span of seconds: the item's seconds on one floor of one key.
registerJob('findItem', (input, { core }) => {
  const { rank, seed, floor, item, from } = input as FindItemInput;
  const timer = new core.ChestTimer();
  try {
    if (timer.load(rank, seed) !== 0 || !timer.setFloor(floor)) return [];
    timer.setShown(from);
    return timer.find(item, 0);
  } finally {
    timer.delete();
  }
});
