// The map database kept in the browser (IndexedDB) between visits, with its size and a SHA-256
// digest stored beside it. A copy that is missing, of another size, or whose bytes no longer
// give the digest is never handed out: the caller builds the database afresh. The size a copy
// must have is the core's (the worker passes it in).

const DB_NAME = 'corvane-mapdb';
const STORE = 'files';
const KEY = 'mapdata.bin';
// Raised when the record layout changes, so that an old copy is rebuilt rather than read.
export const MAPDB_FORMAT = 1;

export interface StoredDatabase {
  bytes: ArrayBuffer;
  size: number;
  sha256: string;
  format: number;
  builtAt: number;
}

export type LoadOutcome = { kind: 'ok'; bytes: Uint8Array } | { kind: 'missing' } | { kind: 'damaged'; why: string };

export async function sha256Hex(bytes: Uint8Array): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', bytes as Uint8Array<ArrayBuffer>);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

function openDb(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(DB_NAME, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function run<T>(db: IDBDatabase, mode: IDBTransactionMode, act: (s: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    const tx = db.transaction(STORE, mode);
    const request = act(tx.objectStore(STORE));
    tx.oncomplete = () => resolve(request.result);
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error);
  });
}

/** Checks a stored copy; the bytes only when all of size, format and digest agree. */
export async function verify(stored: StoredDatabase | undefined, fileSize: number): Promise<LoadOutcome> {
  if (!stored || !(stored.bytes instanceof ArrayBuffer)) return { kind: 'missing' };
  if (stored.format !== MAPDB_FORMAT) return { kind: 'damaged', why: 'format' };
  if (stored.size !== fileSize || stored.bytes.byteLength !== fileSize) return { kind: 'damaged', why: 'size' };
  const bytes = new Uint8Array(stored.bytes);
  if ((await sha256Hex(bytes)) !== stored.sha256) return { kind: 'damaged', why: 'checksum' };
  return { kind: 'ok', bytes };
}

export class DatabaseStore {
  constructor(
    private readonly fileSize: number,
    private readonly factory: IDBFactory = indexedDB,
  ) {}

  async load(): Promise<LoadOutcome> {
    const db = await openDb(this.factory);
    try {
      const stored = await run<StoredDatabase | undefined>(db, 'readonly', (s) => s.get(KEY));
      return await verify(stored, this.fileSize);
    } finally {
      db.close();
    }
  }

  async save(bytes: Uint8Array): Promise<void> {
    const copy = bytes.slice().buffer;
    const record: StoredDatabase = {
      bytes: copy,
      size: bytes.byteLength,
      sha256: await sha256Hex(bytes),
      format: MAPDB_FORMAT,
      builtAt: Date.now(),
    };
    const db = await openDb(this.factory);
    try {
      await run(db, 'readwrite', (s) => s.put(record, KEY));
    } finally {
      db.close();
    }
  }

  async remove(): Promise<void> {
    const db = await openDb(this.factory);
    try {
      await run(db, 'readwrite', (s) => s.delete(KEY));
    } finally {
      db.close();
    }
  }
}
