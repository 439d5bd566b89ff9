import { describe, expect, it } from 'vitest';
import { emptyLists, loadLists, removeMap, saveLists, STORAGE_KEY, type KeyValueStore } from '../../src/state/storage';

class MemoryStore implements KeyValueStore {
  values = new Map<string, string>();
  getItem(key: string) {
    return this.values.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.values.set(key, value);
  }
}

class RefusingStore implements KeyValueStore {
  getItem(): string | null {
    throw new Error('SecurityError');
  }
  setItem(): void {
    throw new Error('QuotaExceededError');
  }
}

const bytes = (...values: number[]) => new Uint8Array(values);
// "B7 3CA2 ロッカー" in CP932: the entry keeps its bytes, whatever they decode to.
const entry = bytes(0x42, 0x37, 0x20, 0x33, 0x43, 0x41, 0x32, 0x20, 0x83, 0x8d, 0x83, 0x62, 0x83, 0x4a, 0x81, 0x5b);

describe('registered maps in the browser', () => {
  it('keeps every byte of the entries through storage', () => {
    const store = new MemoryStore();
    const lists = emptyLists();
    lists.maps = [entry, bytes(0x00, 0xff, 0x80)];
    lists.colours[2] = [bytes(0x82, 0xa0)];
    expect(saveLists(store, lists)).toBe(true);
    expect(loadLists(store)).toEqual(lists);
  });

  it('starts empty when nothing, or something unreadable, is stored', () => {
    const store = new MemoryStore();
    expect(loadLists(store)).toEqual(emptyLists());
    for (const junk of ['not json', '{"maps": 3}', '{"maps": ["@@@"]}', 'null']) {
      store.setItem(STORAGE_KEY, junk);
      const lists = loadLists(store);
      expect(lists.colours).toHaveLength(4);
      expect(lists.maps.every((m) => m instanceof Uint8Array)).toBe(true);
    }
  });

  it('goes on without storage when the browser refuses it', () => {
    expect(loadLists(new RefusingStore())).toEqual(emptyLists());
    expect(saveLists(new RefusingStore(), emptyLists())).toBe(false);
    expect(saveLists(undefined, emptyLists())).toBe(false);
  });

  it('removes one registered map', () => {
    const lists = { ...emptyLists(), maps: [entry, bytes(0x30)] };
    expect(removeMap(lists, 0).maps).toEqual([bytes(0x30)]);
  });
});
