// The shop planner's lists kept in the browser between visits, as the bytes of the desktop's own
// files (the INI file and the map file), so that what is kept is what an export gives.

import { base64ToBytes, browserStorage, bytesToBase64, readJson, readText, writeJson, writeText, type KeyValueStore } from '../state/storage';

const INI_KEY = 'corvane.shop.ini';
const MAP_KEY = 'corvane.shop.maplist';
const SETTINGS_KEY = 'corvane.shop.settings';

function getBytes(storage: KeyValueStore | undefined, key: string): Uint8Array | null {
  const text = readText(storage, key);
  return text === null ? null : base64ToBytes(text);
}

/** Each save is false when the browser refuses (storage full or switched off); the lists then
 *  hold for this visit. */
export class ShopStorage {
  constructor(private readonly storage: KeyValueStore | undefined = browserStorage()) {}

  iniBytes(): Uint8Array | null {
    return getBytes(this.storage, INI_KEY);
  }
  saveIni(bytes: Uint8Array): boolean {
    return writeText(this.storage, INI_KEY, bytesToBase64(bytes));
  }
  mapBytes(): Uint8Array | null {
    return getBytes(this.storage, MAP_KEY);
  }
  saveMap(bytes: Uint8Array): boolean {
    return writeText(this.storage, MAP_KEY, bytesToBase64(bytes));
  }
  settings(): unknown {
    return readJson(this.storage, SETTINGS_KEY);
  }
  saveSettings(settings: unknown): boolean {
    return writeJson(this.storage, SETTINGS_KEY, settings);
  }
}
