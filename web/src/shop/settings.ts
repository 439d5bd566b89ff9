// The search settings of the shop planner as its window shows them: eight edits (their texts
// are read by the core, which puts a setting's fall-back in for text that is no integer) and
// five check boxes.

export interface NumericSettingInfo {
  name: string;
  label: string;
  defaultText: string;
  minimum: number;
  maximum: number;
  step: number;
  fallback: number;
}

export interface ShopSettings {
  texts: string[]; // N, M, C, Z, KS, KE, OS, OE
  innActions: boolean; // 宿の出入りを含める
  guestRoom: boolean; // １階の客室を使う
  productOrder: boolean; // 商品番号での順番を表示
  sameOffsets: boolean; // 同一オフセットを表示
  listOffsets: boolean; // 検索対象オフセットの表示
}

export function defaultSettings(infos: readonly NumericSettingInfo[]): ShopSettings {
  return {
    texts: infos.map((i) => i.defaultText),
    innActions: true,
    guestRoom: false,
    productOrder: false,
    sameOffsets: false,
    listOffsets: false,
  };
}

/** Stored settings of the right shape, else the defaults. */
export function restoreSettings(stored: unknown, infos: readonly NumericSettingInfo[]): ShopSettings {
  const fresh = defaultSettings(infos);
  if (!stored || typeof stored !== 'object') return fresh;
  const s = stored as Partial<ShopSettings>;
  const texts =
    Array.isArray(s.texts) && s.texts.length === infos.length && s.texts.every((t) => typeof t === 'string')
      ? s.texts
      : fresh.texts;
  const flag = (v: unknown, d: boolean) => (typeof v === 'boolean' ? v : d);
  return {
    texts,
    innActions: flag(s.innActions, fresh.innActions),
    guestRoom: flag(s.guestRoom, fresh.guestRoom),
    productOrder: flag(s.productOrder, fresh.productOrder),
    sameOffsets: flag(s.sameOffsets, fresh.sameOffsets),
    listOffsets: flag(s.listOffsets, fresh.listOffsets),
  };
}

/** The arrows' step: one step up or down, kept within the setting's range. */
export function stepText(text: string, info: NumericSettingInfo, direction: 1 | -1): string {
  const value = /^\s*[+-]?\d+\s*$/.test(text) ? Number(text.trim()) : info.fallback;
  const next = Math.min(info.maximum, Math.max(info.minimum, value + direction * info.step));
  return String(next);
}

/** The offset group shows, as in the window, exactly when the action count reads 0. */
export function offsetSearch(settings: ShopSettings): boolean {
  return /^\s*[+-]?0+\s*$/.test(settings.texts[0]);
}
