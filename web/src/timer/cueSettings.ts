// The cue settings kept in the browser between visits.
import type { CueSettings } from '../core/bridge';
import { readJson, writeJson, type KeyValueStore } from '../state/storage';

export const CUE_SETTINGS_KEY = 'corvane.cues';
export const DEFAULT_CUES: CueSettings = { enabled: true, shortCount: 3, spacingMs: 1000, volume: 60 };

function within(value: unknown, low: number, high: number, fallback: number): number {
  return typeof value === 'number' && Number.isInteger(value) && value >= low && value <= high ? value : fallback;
}

export function loadCueSettings(store: KeyValueStore | undefined): CueSettings {
  const data = readJson(store, CUE_SETTINGS_KEY) as Partial<CueSettings> | null;
  if (!data || typeof data !== 'object') return { ...DEFAULT_CUES };
  return {
    enabled: typeof data.enabled === 'boolean' ? data.enabled : DEFAULT_CUES.enabled,
    shortCount: within(data.shortCount, 0, 10, DEFAULT_CUES.shortCount),
    spacingMs: within(data.spacingMs, 100, 5000, DEFAULT_CUES.spacingMs),
    volume: within(data.volume, 0, 100, DEFAULT_CUES.volume),
  };
}

/** Keeps the settings; when the browser refuses, they hold for this visit. */
export function saveCueSettings(store: KeyValueStore | undefined, cues: CueSettings): void {
  writeJson(store, CUE_SETTINGS_KEY, cues);
}
