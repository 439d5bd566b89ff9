// The shop planner's core work in a worker: reading and writing the desktop's files, and the
// search, whose report lines go to the page as they are found. A stop ends the worker.

import type { JobContext } from '../core/jobs';
import { serveJobs } from '../core/workerHost';
import { DatabaseStore } from '../search/dbStore';
import type { ProductListJs } from './productList';
import type { NumericSettingInfo, ShopSettings } from './settings';

interface ShopSessionJs {
  adoptMapImage(bytes: Uint8Array): boolean;
  mapDataLoaded(): boolean;
  openMapFile(bytes: Uint8Array): string;
  mapFileBytes(utf8: string): Uint8Array;
  unusedLines(utf8: string): number[];
  readIni(bytes: Uint8Array): ProductListJs;
  writeIni(list: ProductListJs): Uint8Array;
  readPage(bytes: Uint8Array): (ProductListJs & { status: Uint8Array }) | null;
  readPageText(text: string): (ProductListJs & { status: Uint8Array }) | null;
  productName(utf8: string): Uint8Array;
  search(
    mapList: Uint8Array,
    list: ProductListJs,
    settings: ShopSettings,
    onLine: (runs: ReportRunJs[]) => void,
  ): { outcome: number; status: Uint8Array; hits: number; tried: number };
  stoppedText(): Uint8Array;
}

export interface ReportRunJs {
  text: Uint8Array;
  bold: boolean;
  blue: boolean;
  red: boolean;
}

/** What the view needs at start: the numeric settings, the first map list, the stopped line
 *  and whether the map names come from the database. */
export interface ShopStart {
  settings: NumericSettingInfo[];
  mapLines: string[];
  stopped: Uint8Array;
  mapData: boolean;
}

export type PageReading = (ProductListJs & { status: Uint8Array }) | null;

interface ShopCore {
  ShopSession: new () => ShopSessionJs;
  shopSettings(): NumericSettingInfo[];
  defaultMapLines(): string[];
  disableAllLines(text: string): string;
  enableLines(text: string): string;
}

let shop: { core: ShopCore; session: ShopSessionJs; start: ShopStart } | undefined;

async function ready(context: JobContext): Promise<{ core: ShopCore; session: ShopSessionJs; start: ShopStart }> {
  if (!shop) {
    const core = context.core as unknown as ShopCore;
    const session = new core.ShopSession();
    // Map names come from the map database when the search view has built it.
    let mapData = false;
    try {
      const stored = await new DatabaseStore().load();
      if (stored.kind === 'ok') mapData = session.adoptMapImage(stored.bytes);
    } catch {
      mapData = false;
    }
    shop = {
      core,
      session,
      start: { settings: core.shopSettings(), mapLines: core.defaultMapLines(), stopped: session.stoppedText(), mapData },
    };
  }
  return shop;
}

/** A job on the session, once it is ready. */
function job<I, R>(act: (input: I, session: ShopSessionJs, core: ShopCore) => R) {
  return async (input: I, context: JobContext): Promise<R> => {
    const { session, core } = await ready(context);
    return act(input, session, core);
  };
}

const jobs = {
  start: async (_: undefined, context: JobContext) => (await ready(context)).start,
  openMapFile: job((bytes: Uint8Array, s) => s.openMapFile(bytes)),
  mapFileBytes: job((text: string, s) => s.mapFileBytes(text)),
  unusedLines: job((text: string, s) => s.unusedLines(text)),
  switchLines: job(({ text, on }: { text: string; on: boolean }, _, core) =>
    on ? core.enableLines(text) : core.disableAllLines(text),
  ),
  readIni: job((bytes: Uint8Array, s) => s.readIni(bytes)),
  writeIni: job((list: ProductListJs, s) => s.writeIni(list)),
  readPage: job((bytes: Uint8Array, s): PageReading => s.readPage(bytes)),
  readPageText: job((text: string, s): PageReading => s.readPageText(text)),
  names: job((texts: string[], s) => texts.map((t) => s.productName(t))),
  // The report's lines go to the page as progress, as they are found.
  search: async (
    { mapList, list, settings }: { mapList: string; list: ProductListJs; settings: ShopSettings },
    context: JobContext<ReportRunJs[]>,
  ) => {
    const { session } = await ready(context);
    return session.search(session.mapFileBytes(mapList), list, settings, (runs) => context.progress(runs));
  },
};

export type ShopJobs = typeof jobs;

serveJobs(jobs);
