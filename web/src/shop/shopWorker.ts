// The shop planner's core in a worker: one PlannerSession holds the lists and the settings and
// applies every rule (caps, pages, pastes, INI files, the search); the page sends it what the
// player does and draws what comes back. Every import, paste and page is read here, off the
// page's main thread. A stop ends the worker; the page starts the next one from the INI bytes,
// the map file and the settings it was last given.

import type { JobContext } from '../core/jobs';
import { serveJobs } from '../core/workerHost';
import { DatabaseStore } from '../search/dbStore';

/** The product list as the session gives it: names and caption are CP932. */
export interface PlannerListJs {
  names: Uint8Array[];
  checked: boolean[];
  caption: Uint8Array;
}

interface ListEditJs {
  done: boolean;
  status: string;
  select: number;
}

interface PlannerSessionJs {
  list(): PlannerListJs;
  start(ini: Uint8Array | null, name: string): string;
  importIni(bytes: Uint8Array, name: string): string;
  iniBytes(): Uint8Array;
  add(text: string): ListEditJs;
  rename(index: number, text: string): ListEditJs;
  remove(index: number): ListEditJs;
  moveUp(index: number): ListEditJs;
  moveDown(index: number): ListEditJs;
  setChecked(index: number, checked: boolean): void;
  uncheckAll(): void;
  readPageFile(bytes: Uint8Array, name: string): string;
  paste(text: string): string;
  settingText(index: number): string;
  setSettingText(index: number, text: string): void;
  check(index: number): boolean;
  setCheck(index: number, on: boolean): void;
  offsetSearch(): boolean;
  stepSetting(index: number, direction: number): string;
  adoptMapImage(bytes: Uint8Array): boolean;
  restoreMapFile(bytes: Uint8Array): string;
  openMapFile(bytes: Uint8Array, name: string): MapFileOpen;
  mapFileBytes(utf8: string): Uint8Array;
  mapListChange(utf8: string): MapListChange;
  search(mapList: string, onLine: (runs: ReportRunJs[]) => void): { outcome: number; status: Uint8Array };
}

/** A picked map file: the text to edit when it was opened, and what the page says. */
export interface MapFileOpen {
  opened: boolean;
  text: string;
  status: string;
}

/** The edited map list: the file's bytes to keep, and the note on the lines the search passes over. */
export interface MapListChange {
  bytes: Uint8Array;
  note: string;
}

export interface ReportRunJs {
  text: Uint8Array;
  bold: boolean;
  blue: boolean;
  red: boolean;
}

/** The settings strip as the core describes it. */
export interface PlannerSettingsInfo {
  edits: { name: string; label: string; defaultText: string }[];
  checks: { caption: string; checked: boolean }[];
  guestGroup: string;
  offsetGroup: string;
}

/** The settings' state: the edits' texts and the boxes. */
export interface SettingsState {
  texts: string[];
  checks: boolean[];
  offsetSearch: boolean;
}

/** What the page gives a new worker to start from. */
export interface StartInput {
  ini: Uint8Array | null;
  map: Uint8Array | null;
  settings: { texts: string[]; checks: boolean[] } | null;
}

export interface ShopStart {
  info: PlannerSettingsInfo;
  mapText: string;
  mapData: boolean;
  stopped: Uint8Array;
  reply: ListReply;
  settings: SettingsState;
}

/** After any change of the list: the list, the status, whether it changed and the INI bytes to keep. */
export interface ListReply {
  list: PlannerListJs;
  status: string;
  changed: boolean;
  ini: Uint8Array;
  select: number;
}

interface ShopCore {
  PlannerSession: new () => PlannerSessionJs;
  plannerSettings(): PlannerSettingsInfo;
  defaultMapLines(): string[];
  disableAllLines(text: string): string;
  enableLines(text: string): string;
  stoppedText(): Uint8Array;
  MAPDB_FILE_SIZE: number;
}

let shop: { core: ShopCore; session: PlannerSessionJs } | undefined;

function same(a: Uint8Array, b: Uint8Array): boolean {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

function settingsOf(session: PlannerSessionJs, info: PlannerSettingsInfo): SettingsState {
  return {
    texts: info.edits.map((_, i) => session.settingText(i)),
    checks: info.checks.map((_, i) => session.check(i)),
    offsetSearch: session.offsetSearch(),
  };
}

/** Runs a change on the session and tells the page what came of it. */
function change(session: PlannerSessionJs, act: () => { status: string; select?: number }): ListReply {
  const before = session.iniBytes();
  const { status, select } = act();
  const ini = session.iniBytes();
  return { list: session.list(), status, changed: !same(before, ini), ini, select: select ?? -1 };
}

/** A job on the session, once the worker has started. */
function job<I, R>(act: (input: I, session: PlannerSessionJs, core: ShopCore) => R) {
  return async (input: I, _context: JobContext<never>): Promise<R> => {
    if (!shop) throw new Error('the shop worker has not started');
    return act(input, shop.session, shop.core);
  };
}

const edit = (e: ListEditJs) => ({ status: e.status, select: e.select });

const jobs = {
  start: async (input: StartInput, context: JobContext<never>): Promise<ShopStart> => {
    const core = context.core as unknown as ShopCore;
    const session = new core.PlannerSession();
    shop = { core, session };
    const info = core.plannerSettings();
    if (input.settings) {
      input.settings.texts.slice(0, info.edits.length).forEach((t, i) => {
        session.setSettingText(i, t);
      });
      input.settings.checks.slice(0, info.checks.length).forEach((c, i) => {
        session.setCheck(i, c);
      });
    }
    // Map names come from the map database when the search view has built it.
    let mapData = false;
    try {
      const stored = await new DatabaseStore(core.MAPDB_FILE_SIZE).load();
      if (stored.kind === 'ok') mapData = session.adoptMapImage(stored.bytes);
    } catch {
      mapData = false;
    }
    const mapText = input.map ? session.restoreMapFile(input.map) : core.defaultMapLines().join('\n');
    const status = session.start(input.ini, 'vantrel.ini');
    const stopped = core.stoppedText();
    return {
      info,
      mapText,
      mapData,
      stopped,
      reply: { list: session.list(), status, changed: false, ini: session.iniBytes(), select: -1 },
      settings: settingsOf(session, info),
    };
  },
  importIni: job(({ bytes, name }: { bytes: Uint8Array; name: string }, s) => change(s, () => ({ status: s.importIni(bytes, name) }))),
  readPageFile: job(({ bytes, name }: { bytes: Uint8Array; name: string }, s) => change(s, () => ({ status: s.readPageFile(bytes, name) }))),
  paste: job((text: string, s) => change(s, () => ({ status: s.paste(text) }))),
  add: job((text: string, s) => change(s, () => edit(s.add(text)))),
  rename: job(({ index, text }: { index: number; text: string }, s) => change(s, () => edit(s.rename(index, text)))),
  remove: job((index: number, s) => change(s, () => edit(s.remove(index)))),
  moveUp: job((index: number, s) => change(s, () => edit(s.moveUp(index)))),
  moveDown: job((index: number, s) => change(s, () => edit(s.moveDown(index)))),
  setChecked: job(({ index, checked }: { index: number; checked: boolean }, s) =>
    change(s, () => {
      s.setChecked(index, checked);
      return { status: '' };
    }),
  ),
  uncheckAll: job((_: unknown, s) =>
    change(s, () => {
      s.uncheckAll();
      return { status: '' };
    }),
  ),
  iniBytes: job((_: unknown, s) => s.iniBytes()),
  setSetting: job(({ index, text }: { index: number; text: string }, s, core) => {
    s.setSettingText(index, text);
    return settingsOf(s, core.plannerSettings());
  }),
  stepSetting: job(({ index, direction }: { index: number; direction: number }, s, core) => {
    s.stepSetting(index, direction);
    return settingsOf(s, core.plannerSettings());
  }),
  setCheck: job(({ index, on }: { index: number; on: boolean }, s, core) => {
    s.setCheck(index, on);
    return settingsOf(s, core.plannerSettings());
  }),
  openMapFile: job(({ bytes, name }: { bytes: Uint8Array; name: string }, s) => s.openMapFile(bytes, name)),
  mapFileBytes: job((text: string, s) => s.mapFileBytes(text)),
  mapListChange: job((text: string, s) => s.mapListChange(text)),
  switchLines: job(({ text, on }: { text: string; on: boolean }, _, core) => (on ? core.enableLines(text) : core.disableAllLines(text))),
  // The report's lines go to the page as progress, as they are found.
  search: async ({ mapList }: { mapList: string }, context: JobContext<ReportRunJs[]>) => {
    if (!shop) throw new Error('the shop worker has not started');
    return shop.session.search(mapList, (runs) => context.progress(runs));
  },
};

export type ShopJobs = typeof jobs;

serveJobs(jobs);
