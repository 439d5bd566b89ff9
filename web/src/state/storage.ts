// Registered maps and highlight lists kept in the browser, as pelmora keeps them in its INI
// file: each entry is the CP932 bytes of its line (base64 in storage), so that it goes back
// into the core exactly as it came.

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

function toBase64(bytes: Uint8Array): string {
  let s = '';
  for (const b of bytes) s += String.fromCharCode(b);
  return btoa(s);
}

function fromBase64(text: string): Uint8Array {
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

export function emptyLists(): StoredLists {
  return { maps: [], colours: Array.from({ length: COLOUR_LISTS }, () => []) };
}

/** The stored lists; empty ones when nothing (or nothing readable) is stored. */
export function loadLists(store: KeyValueStore | undefined): StoredLists {
  const lists = emptyLists();
  let raw: string | null = null;
  try {
    raw = store?.getItem(STORAGE_KEY) ?? null;
  } catch {
    return lists; // storage switched off by the browser
  }
  if (!raw) return lists;
  try {
    const data = JSON.parse(raw) as { maps?: unknown; colours?: unknown };
    if (Array.isArray(data.maps)) lists.maps = data.maps.filter((m) => typeof m === 'string').map(fromBase64);
    if (Array.isArray(data.colours))
      data.colours.slice(0, COLOUR_LISTS).forEach((list, i) => {
        if (Array.isArray(list)) lists.colours[i] = list.filter((m) => typeof m === 'string').map(fromBase64);
      });
  } catch {
    return emptyLists();
  }
  return lists;
}

/** Saves the lists; false when the browser refuses (storage full or switched off). */
export function saveLists(store: KeyValueStore | undefined, lists: StoredLists): boolean {
  try {
    store?.setItem(
      STORAGE_KEY,
      JSON.stringify({ maps: lists.maps.map(toBase64), colours: lists.colours.map((l) => l.map(toBase64)) }),
    );
    return store !== undefined;
  } catch {
    return false;
  }
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

/** An imported settings file's lists added after the stored ones, each entry once. */
export function mergeLists(into: StoredLists, added: StoredLists): StoredLists {
  const addUnique = (list: Uint8Array[], more: Uint8Array[]) => {
    const out = [...list];
    for (const entry of more) if (!out.some((e) => sameBytes(e, entry))) out.push(entry);
    return out;
  };
  return {
    maps: addUnique(into.maps, added.maps),
    colours: into.colours.map((list, i) => addUnique(list, added.colours[i] ?? [])),
  };
}

export function removeMap(lists: StoredLists, index: number): StoredLists {
  return { ...lists, maps: lists.maps.filter((_, i) => i !== index) };
}
