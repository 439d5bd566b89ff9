import { describe, expect, it } from 'vitest';

import { base64ToBytes, bytesToBase64 } from '../../src/state/storage';
import { ShopStorage } from '../../src/shop/storage';
import { restoreSettings } from '../../src/shop/settings';

const b = (...bytes: number[]) => Uint8Array.from(bytes);

describe('kept in the browser', () => {
  it('keeps every byte value through base64', () => {
    const all = Uint8Array.from({ length: 70000 }, (_, i) => (i * 7) & 0xff);
    expect(base64ToBytes(bytesToBase64(all))).toEqual(all);
  });

  it('gives back the files as they were stored, and nothing for a spoiled entry', () => {
    const map = new Map<string, string>();
    const storage = {
      getItem: (k: string) => map.get(k) ?? null,
      setItem: (k: string, v: string) => void map.set(k, v),
    };
    const shop = new ShopStorage(storage);
    expect(shop.iniBytes()).toBeNull();
    shop.saveIni(b(0x5b, 0x0d, 0x0a, 0x81, 0x60));
    shop.saveMap(b(0x24, 0x30));
    expect(shop.iniBytes()).toEqual(b(0x5b, 0x0d, 0x0a, 0x81, 0x60));
    expect(shop.mapBytes()).toEqual(b(0x24, 0x30));
    map.set('corvane.shop.ini', '%%%');
    expect(shop.iniBytes()).toBeNull();
  });

  it('goes on without storage when the browser refuses it', () => {
    const refusing = {
      getItem: () => {
        throw new Error('SecurityError');
      },
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
    };
    for (const shop of [new ShopStorage(refusing), new ShopStorage(undefined)]) {
      expect(shop.iniBytes()).toBeNull();
      expect(shop.settings()).toBeNull();
      expect(shop.saveIni(b(0x41))).toBe(false);
      expect(shop.saveMap(b(0x41))).toBe(false);
      expect(shop.saveSettings({})).toBe(false);
    }
  });
});

describe('search settings kept in the browser', () => {
  it('takes back only stored settings of the right shape', () => {
    const kept = { texts: ['0', '4', '2', '5', '3', '6', '1', '9999'], checks: [true, true, false, false, true] };
    expect(restoreSettings(JSON.parse(JSON.stringify(kept)))).toEqual(kept);
    expect(restoreSettings('junk')).toBeNull();
    expect(restoreSettings({ texts: [1, 2] })).toBeNull();
    expect(restoreSettings({ texts: ['1'], checks: 'x' })).toEqual({ texts: ['1'], checks: [] });
  });
});
