import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it } from 'vitest';
import { DatabaseStore, MAPDB_FILE_SIZE, sha256Hex } from '../src/search/dbStore';
import { createHash } from 'node:crypto';

function image(): Uint8Array {
  const bytes = new Uint8Array(MAPDB_FILE_SIZE);
  for (let i = 0; i < bytes.length; i += 4099) bytes[i] = i & 0xff;
  return bytes;
}

describe('the stored database', () => {
  it('digests as SHA-256', async () => {
    const bytes = new TextEncoder().encode('mapdata');
    expect(await sha256Hex(bytes)).toBe(createHash('sha256').update(bytes).digest('hex'));
  });

  it('comes back whole after a save, and is missing before one', async () => {
    const store = new DatabaseStore(new IDBFactory());
    expect((await store.load()).kind).toBe('missing');
    const bytes = image();
    await store.save(bytes);
    const loaded = await store.load();
    expect(loaded.kind).toBe('ok');
    if (loaded.kind === 'ok') expect(Buffer.compare(loaded.bytes, bytes)).toBe(0);
    await store.remove();
    expect((await store.load()).kind).toBe('missing');
  });

  it('is never handed out when damaged, short or of another format', async () => {
    const damage: [string, (r: Record<string, unknown>) => void][] = [
      ['checksum', (r) => { new Uint8Array(r.bytes as ArrayBuffer)[123456] ^= 1; }],
      ['size', (r) => { r.bytes = (r.bytes as ArrayBuffer).slice(0, MAPDB_FILE_SIZE - 17); }],
      ['size', (r) => { r.size = 1; }],
      ['format', (r) => { r.format = 0; }],
    ];
    for (const [why, spoil] of damage) {
      const factory = new IDBFactory();
      const store = new DatabaseStore(factory);
      await store.save(image());
      await new Promise<void>((resolve, reject) => {
        const open = factory.open('corvane-mapdb', 1);
        open.onsuccess = () => {
          const tx = open.result.transaction('files', 'readwrite');
          const files = tx.objectStore('files');
          const get = files.get('mapdata.bin');
          get.onsuccess = () => {
            const record = get.result as Record<string, unknown>;
            spoil(record);
            files.put(record, 'mapdata.bin');
          };
          tx.oncomplete = () => { open.result.close(); resolve(); };
          tx.onerror = () => reject(tx.error);
        };
      });
      expect(await store.load()).toEqual({ kind: 'damaged', why });
    }
  }, 120_000); // four copies of 13 MB through the in-memory IndexedDB
});
