// The search settings as the browser keeps them between visits: the edits' texts and the
// boxes, in the window's order. The core holds their defaults, ranges and rules; a stored
// entry of another shape is dropped and the core's defaults stand.

export interface StoredSettings {
  texts: string[];
  checks: boolean[];
}

/** Stored settings of the right shape, else null. */
export function restoreSettings(stored: unknown): StoredSettings | null {
  if (!stored || typeof stored !== 'object') return null;
  const s = stored as Partial<StoredSettings>;
  if (!Array.isArray(s.texts) || !s.texts.every((t) => typeof t === 'string')) return null;
  const checks = Array.isArray(s.checks) && s.checks.every((c) => typeof c === 'boolean') ? s.checks : [];
  return { texts: s.texts, checks };
}
