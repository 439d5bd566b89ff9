// The shop planner's lists kept in the browser between visits, as the bytes of the desktop's own
// files (the INI file and the map file), so that what is kept is what an export gives.

import { base64ToBytes, bytesToBase64 } from '../core/bridge';

const INI_KEY = 'corvane.shop.ini';
const MAP_KEY = 'corvane.shop.maplist';
const SETTINGS_KEY = 'corvane.shop.settings';

function getBytes(storage: Storage, key: string): Uint8Array | null {
  const text = storage.getItem(key);
  if (text === null) return null;
  try {
    return base64ToBytes(text);
  } catch {
    return null;
  }
}

export class ShopStorage {
  constructor(private readonly storage: Storage = localStorage) {}

  iniBytes(): Uint8Array | null {
    return getBytes(this.storage, INI_KEY);
  }
  saveIni(bytes: Uint8Array): void {
    this.storage.setItem(INI_KEY, bytesToBase64(bytes));
  }
  mapBytes(): Uint8Array | null {
    return getBytes(this.storage, MAP_KEY);
  }
  saveMap(bytes: Uint8Array): void {
    this.storage.setItem(MAP_KEY, bytesToBase64(bytes));
  }
  settings<T>(): T | null {
    try {
      return JSON.parse(this.storage.getItem(SETTINGS_KEY) ?? 'null') as T | null;
    } catch {
      return null;
    }
  }
  saveSettings(settings: unknown): void {
    this.storage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  }
}
