// The shop planner's core work in a worker: reading and writing the desktop's files, and the
// search, whose report lines go to the page as they are found. A stop ends the worker.

import { serveRequests, type SearchCore } from '../search/core';
import { DatabaseStore } from '../search/dbStore';
import type { ProductListJs } from './productList';
import type { ShopSettings } from './settings';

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

export type ShopRequest =
  | { id: number; type: 'start' }
  | { id: number; type: 'openMapFile'; bytes: Uint8Array }
  | { id: number; type: 'mapFileBytes'; text: string }
  | { id: number; type: 'unusedLines'; text: string }
  | { id: number; type: 'switchLines'; text: string; on: boolean }
  | { id: number; type: 'readIni'; bytes: Uint8Array }
  | { id: number; type: 'writeIni'; list: ProductListJs }
  | { id: number; type: 'readPage'; bytes: Uint8Array }
  | { id: number; type: 'readPageText'; text: string }
  | { id: number; type: 'names'; texts: string[] }
  | { id: number; type: 'search'; mapList: string; list: ProductListJs; settings: ShopSettings };

let corePromise: Promise<SearchCore> | undefined;
let session: ShopSessionJs | undefined;
let info: { settings: unknown; mapLines: string[]; stopped: Uint8Array; mapData: boolean } | undefined;
let lineSwitches: { disableAllLines(text: string): string; enableLines(text: string): string } | undefined;

async function ready(): Promise<ShopSessionJs> {
  if (!session) {
    if (!corePromise) throw new Error('the core was not handed over');
    const core = await corePromise;
    session = new (core.ShopSession as new () => ShopSessionJs)();
    // Map names come from the map database when the search view has built it.
    let mapData = false;
    try {
      const stored = await new DatabaseStore().load();
      if (stored.kind === 'ok') mapData = session.adoptMapImage(stored.bytes);
    } catch {
      mapData = false;
    }
    lineSwitches = core as unknown as typeof lineSwitches;
    info = {
      settings: (core.shopSettings as () => unknown)(),
      mapLines: (core.defaultMapLines as () => string[])(),
      stopped: session.stoppedText(),
      mapData,
    };
  }
  return session;
}

function send(message: unknown): void {
  (self as unknown as Worker).postMessage(message);
}

async function handle(request: ShopRequest): Promise<unknown> {
  const s = await ready();
  switch (request.type) {
    case 'start':
      return info;
    case 'openMapFile':
      return s.openMapFile(request.bytes);
    case 'mapFileBytes':
      return s.mapFileBytes(request.text);
    case 'switchLines':
      return request.on ? lineSwitches!.enableLines(request.text) : lineSwitches!.disableAllLines(request.text);
    case 'unusedLines':
      return s.unusedLines(request.text);
    case 'readIni':
      return s.readIni(request.bytes);
    case 'writeIni':
      return s.writeIni(request.list);
    case 'readPage':
      return s.readPage(request.bytes);
    case 'readPageText':
      return s.readPageText(request.text);
    case 'names':
      return request.texts.map((t) => s.productName(t));
    case 'search': {
      const mapList = s.mapFileBytes(request.mapList);
      return s.search(mapList, request.list, request.settings, (runs) =>
        send({ id: request.id, type: 'progress', line: runs }),
      );
    }
  }
}

serveRequests<ShopRequest>((c) => (corePromise = c), handle);
