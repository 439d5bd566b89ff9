import { createHash } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import { MAPDB_FORMAT, sha256Hex, verify, type StoredDatabase } from '../../src/search/dbStore';

// 12 classes of 65,536 seeds, 17 bytes a record.
const MAPDB_FILE_SIZE = 12 * 65_536 * 17;

function stored(): StoredDatabase {
  const bytes = new Uint8Array(MAPDB_FILE_SIZE);
  for (let i = 0; i < bytes.length; i += 4099) bytes[i] = i & 0xff;
  return {
    bytes: bytes.buffer,
    size: MAPDB_FILE_SIZE,
    sha256: createHash('sha256').update(bytes).digest('hex'),
    format: MAPDB_FORMAT,
    builtAt: 0,
  };
}

describe('the stored database', () => {
  it('digests as SHA-256', async () => {
    const bytes = new TextEncoder().encode('mapdata');
    expect(await sha256Hex(bytes)).toBe(createHash('sha256').update(bytes).digest('hex'));
  });

  it('is handed out when size, format and digest agree', async () => {
    const copy = stored();
    const loaded = await verify(copy, MAPDB_FILE_SIZE);
    expect(loaded.kind).toBe('ok');
    if (loaded.kind === 'ok') expect(loaded.bytes.byteLength).toBe(MAPDB_FILE_SIZE);
  });

  it('is never handed out when missing, damaged, short or of another format', async () => {
    const cases: [string, (r: StoredDatabase) => StoredDatabase | undefined, string][] = [
      ['nothing stored', () => undefined, 'missing'],
      [
        'one flipped bit',
        (r) => {
          new Uint8Array(r.bytes)[123456] ^= 1;
          return r;
        },
        'checksum',
      ],
      ['a record short', (r) => ({ ...r, bytes: r.bytes.slice(0, MAPDB_FILE_SIZE - 17) }), 'size'],
      ['another size noted', (r) => ({ ...r, size: 1 }), 'size'],
      ['an older layout', (r) => ({ ...r, format: MAPDB_FORMAT - 1 }), 'format'],
    ];
    for (const [what, spoil, why] of cases) {
      const outcome = await verify(spoil(stored()), MAPDB_FILE_SIZE);
      expect(outcome, what).toEqual(why === 'missing' ? { kind: 'missing' } : { kind: 'damaged', why });
    }
  });
});
