// What the app keeps in the browser between visits (localStorage), and the registered maps and
// highlight lists as pelmora keeps them in its INI file: each entry is the CP932 bytes of its
// line (base64 in storage), so that it goes back into the core exactly as it came.

export interface StoredLists {
  /** "[map]" entries, each the bytes of one line. */
  maps: Uint8Array[];
  /** "[red]", "[blue]", "[green]", "[purple]" item names. */
  colours: Uint8Array[][];
}

export const STORAGE_KEY = 'corvane.pelmora';
const COLOUR_LISTS = 4;

export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** The browser's localStorage, or undefined where the browser switches it off. */
export function browserStorage(): KeyValueStore | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

/** The text kept under the key; null when nothing is kept or the browser refuses storage. */
export function readText(store: KeyValueStore | undefined, key: string): string | null {
  try {
    return store?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Keeps the text; false when the browser refuses (storage full or switched off). */
export function writeText(store: KeyValueStore | undefined, key: string, value: string): boolean {
  try {
    store?.setItem(key, value);
    return store !== undefined;
  } catch {
    return false;
  }
}

/** The JSON value kept under the key; null when nothing (or nothing readable) is kept. */
export function readJson(store: KeyValueStore | undefined, key: string): unknown {
  try {
    return JSON.parse(readText(store, key) ?? 'null') as unknown;
  } catch {
    return null;
  }
}

export function writeJson(store: KeyValueStore | undefined, key: string, value: unknown): boolean {
  return writeText(store, key, JSON.stringify(value));
}

/** Bytes for storage (base64) and back; null for text that is no base64. */
export function bytesToBase64(bytes: Uint8Array): string {
  // The browser's own encoder where it has one; else a few thousand bytes a call (a map list may
  // be megabytes, and one character at a time holds the page for a quarter of a second).
  const native = bytes as Uint8Array & { toBase64?: () => string };
  if (typeof native.toBase64 === 'function') return native.toBase64();
  const parts: string[] = [];
  for (let at = 0; at < bytes.length; at += 0x2000) parts.push(String.fromCharCode.apply(null, bytes.subarray(at, at + 0x2000) as unknown as number[]));
  return btoa(parts.join(''));
}
export function base64ToBytes(b64: string): Uint8Array | null {
  const native = Uint8Array as unknown as { fromBase64?: (text: string) => Uint8Array };
  let s: string;
  try {
    if (typeof native.fromBase64 === 'function') return native.fromBase64(b64);
    s = atob(b64);
  } catch {
    return null;
  }
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

function entriesOf(list: unknown[]): Uint8Array[] {
  return list.flatMap((m) => (typeof m === 'string' ? [base64ToBytes(m)] : [])).filter((m) => m !== null);
}

export function emptyLists(): StoredLists {
  return { maps: [], colours: Array.from({ length: COLOUR_LISTS }, () => []) };
}

/** The stored lists; empty ones when nothing (or nothing readable) is stored. */
export function loadLists(store: KeyValueStore | undefined): StoredLists {
  const lists = emptyLists();
  const data = readJson(store, STORAGE_KEY) as { maps?: unknown; colours?: unknown } | null;
  if (!data || typeof data !== 'object') return lists;
  if (Array.isArray(data.maps)) lists.maps = entriesOf(data.maps);
  if (Array.isArray(data.colours))
    data.colours.slice(0, COLOUR_LISTS).forEach((list, i) => {
      if (Array.isArray(list)) lists.colours[i] = entriesOf(list);
    });
  return lists;
}

/** Saves the lists; false when the browser refuses (storage full or switched off). */
export function saveLists(store: KeyValueStore | undefined, lists: StoredLists): boolean {
  return writeJson(store, STORAGE_KEY, { maps: lists.maps.map(bytesToBase64), colours: lists.colours.map((l) => l.map(bytesToBase64)) });
}

export function removeMap(lists: StoredLists, index: number): StoredLists {
  return { ...lists, maps: lists.maps.filter((_, i) => i !== index) };
}
