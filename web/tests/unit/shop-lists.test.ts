import { describe, expect, it } from 'vitest';

import * as products from '../../src/shop/productList';
import { base64ToBytes, bytesToBase64 } from '../../src/state/storage';
import { ShopStorage } from '../../src/shop/storage';
import { defaultSettings, offsetSearch, restoreSettings, stepText, type NumericSettingInfo } from '../../src/shop/settings';

const b = (...bytes: number[]) => Uint8Array.from(bytes);

function list(...names: number[][]): products.ProductListState {
  return { products: names.map((n, i) => ({ bytes: Uint8Array.from(n), checked: i % 2 === 0 })), title: b(), expire: products.NO_EXPIRY };
}

describe('product list edits', () => {
  it('moves a product with its tick and refuses moves past either end', () => {
    const l = list([1], [2], [3]); // ticks: 1 and 3
    const down = products.move(l, 0, 1);
    expect(down.products.map((p) => [p.bytes[0], p.checked])).toEqual([[2, false], [1, true], [3, true]]);
    expect(products.move(l, 0, -1)).toBe(l);
    expect(products.move(l, 2, 1)).toBe(l);
  });

  it('renames in place, refuses an empty name, removes one product', () => {
    const l = list([1], [2], [3]);
    expect(products.rename(l, 1, b(9)).products.map((p) => p.bytes[0])).toEqual([1, 9, 3]);
    expect(products.rename(l, 1, b())).toBe(l);
    expect(products.rename(l, 3, b(9))).toBe(l);
    expect(products.remove(l, 0).products.map((p) => [p.bytes[0], p.checked])).toEqual([[2, false], [3, true]]);
  });

  it('keeps the bytes of the names it was given for the core', () => {
    const js = { names: [b(0x82, 0xa0), b(0x87, 0x40)], checked: [true, false], title: b(0x41), expire: 5 };
    expect(products.toJs(products.fromJs(js))).toEqual(js);
    expect(products.toJs(products.uncheckAll(products.fromJs(js))).checked).toEqual([false, false]);
  });

  it('tells a pasted page from a list of names', () => {
    expect(products.looksLikePage('<html><table><tr><td>1</td><td>やくそう</td></tr></table>')).toBe(true);
    expect(products.looksLikePage('やくそう\nどくけしそう')).toBe(false);
    expect(products.pastedNames(' やくそう \r\n\r\nどくけしそう\r')).toEqual(['やくそう', 'どくけしそう']);
    // Rows copied from the page's table: the second cell of each.
    expect(products.pastedNames('1\tせいすい\t10G\n2\t天使のはね\t5G\n')).toEqual(['せいすい', '天使のはね']);
  });
});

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

describe('search settings', () => {
  // The window's eight edits: defaults, ranges, arrow steps and fall-backs.
  const infos: NumericSettingInfo[] = [
    ['NEdit', '4', 0, 20, 1, 1], ['MEdit', '4', 1, 4, 1, 1], ['CEdit', '1', 1, 3, 1, 1], ['ZEdit', '30', 1, 100, 1, 10],
    ['KSEdit', '3', 3, 6, 1, 3], ['KEEdit', '6', 3, 6, 1, 6], ['OSEdit', '30', 1, 9999, 100, 30], ['OEEdit', '63', 1, 9999, 100, 63],
  ].map(([name, defaultText, minimum, maximum, step, fallback]) => ({
    name: name as string, label: '', defaultText: defaultText as string,
    minimum: minimum as number, maximum: maximum as number, step: step as number, fallback: fallback as number,
  }));

  it('starts from the defaults and takes back only stored settings of the right shape', () => {
    const fresh = defaultSettings(infos);
    expect(fresh.texts).toEqual(['4', '4', '1', '30', '3', '6', '30', '63']);
    expect(fresh.innActions).toBe(true);
    expect(restoreSettings({ texts: ['1'] }, infos)).toEqual(fresh);
    expect(restoreSettings('junk', infos)).toEqual(fresh);
    const kept = { ...fresh, texts: ['0', '4', '2', '5', '3', '6', '1', '9999'], guestRoom: true };
    expect(restoreSettings(JSON.parse(JSON.stringify(kept)), infos)).toEqual(kept);
  });

  it('steps within the ranges, from the fall-back when the edit holds no number', () => {
    expect(stepText('20', infos[0], 1)).toBe('20');
    expect(stepText('0', infos[0], -1)).toBe('0');
    expect(stepText('x', infos[3], 1)).toBe('11');
    expect(stepText('9950', infos[6], 1)).toBe('9999');
    expect(stepText('30', infos[6], 1)).toBe('130');
  });

  it('shows the offset search exactly when the action count reads 0', () => {
    const s = defaultSettings(infos);
    expect(offsetSearch({ ...s, texts: ['0', ...s.texts.slice(1)] })).toBe(true);
    expect(offsetSearch({ ...s, texts: [' 00 ', ...s.texts.slice(1)] })).toBe(true);
    expect(offsetSearch(s)).toBe(false);
  });
});
