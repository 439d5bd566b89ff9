// The embind module built from web/core (corvane_core.js + corvane_core.wasm). Texts cross as
// Uint8Array of CP932 bytes; web/src/core/bridge.ts is the only code that decodes them.

export interface ReportResult {
  rankValid: boolean;
  cut: boolean;
  /** What the map window says when it cut the time table ('' when it did not). */
  cutNote: string;
  text: Uint8Array;
}

export interface DrawnChest {
  column: number;
  x: number;
  y: number;
  rank: number;
  letter: Uint8Array;
}

export interface DrawnFloor {
  number: number;
  width: number;
  height: number;
  /** width × height cells, row by row: 0 floor, 1 wall, 2 up, 3 down, 10 + chest rank a chest. */
  cells: Uint8Array;
  chests: DrawnChest[];
}

export interface FloorsResult {
  parsed: boolean;
  name?: Uint8Array;
  floors: DrawnFloor[];
}

/** The registered maps and highlight lists after an import or a registration (each entry the
 *  bytes of one line), whether they changed, and what the page says (UTF-8). */
export interface ListsReply {
  changed: boolean;
  maps: Uint8Array[];
  colours: Uint8Array[][];
  status: string;
}

export interface RawGrid {
  seconds: Int32Array;
  cells: Uint8Array[][];
  letters: Uint8Array[];
  highlight: Int8Array;
  running: number;
  target: number;
  targetColumn: number;
}

export interface RawTarget {
  floor: number;
  seconds: number;
  column: number;
  item: Uint8Array;
}

export interface RawFinderLine {
  seconds: number;
  column: number;
  letter: Uint8Array;
  item: Uint8Array;
  text: Uint8Array;
}

export interface RawCueSettings {
  enabled: boolean;
  shortCount: number;
  spacingMs: number;
  volume: number;
  offsetMs: number;
}

export interface RawRange {
  min: number;
  max: number;
  step: number;
}

export interface RawCueLimits {
  shortCount: RawRange;
  spacingMs: RawRange;
  volume: RawRange;
  offsetMs: RawRange;
  defaults: RawCueSettings;
  shortTone: { hertz: number; ms: number };
  longTone: { hertz: number; ms: number };
  edgeMs: number;
  flashShortMs: number;
  flashLongMs: number;
}

/** The timer's words on its controls (UTF-8 strings). */
export interface TimerCaptions {
  registeredMaps: string;
  mapName: string;
  clearTarget: string;
  finderItems: string;
  missItems: string;
  cueCount: string;
  listsNotKept: string;
  generate: string;
  paste: string;
  manageMaps: string;
  registerMap: string;
  removeMap: string;
  importSettings: string;
  depth: string;
  notAReport: string;
  firstFloor: string;
  previousFloor: string;
  nextFloor: string;
  lastFloor: string;
  firstFloorShort: string;
  previousFloorShort: string;
  nextFloorShort: string;
  lastFloorShort: string;
  floorBox: string;
  start: string;
  stop: string;
  startStopKey: string;
  second: string;
  suspend: string;
  openAtOnce: string;
  nudgeBack: string;
  nudgeBackTip: string;
  nudgeForward: string;
  nudgeForwardTip: string;
  finderGroup: string;
  shiftGroup: string;
  explainMiss: string;
  applyShift: string;
  cueGroup: string;
  cueHint: string;
  cueEnable: string;
  cueCountUnit: string;
  cueSpacing: string;
  milliseconds: string;
  cueVolume: string;
  cueOffset: string;
  cueOffsetTip: string;
  title: string;
  badgeTip: string;
}

/** The page's own words: the frame's, the update offer's, and the workers' names and reasons. */
export interface AppWords {
  loading: string;
  updateInstalled: string;
  reload: string;
  later: string;
  computeWorker: string;
  buildWorker: string;
  searchWorker: string;
  shopWorker: string;
  scriptNotLoaded: string;
  messageNotRead: string;
  stopped: string;
}

/** The map view's words (the map window's captions) and the glyphs of its floor drawings. */
export interface ReportCaptions {
  title: string;
  compute: string;
  timeTableGroup: string;
  timeTable: string;
  timeStart: string;
  timeLength: string;
  copy: string;
  copied: string;
  openInTimer: string;
  upGlyph: string;
  downGlyph: string;
  chestGlyph: string;
}

/** The shop planner's words on its controls (UTF-8), and the status while a search runs (CP932). */
export interface RawShopCaptions {
  mapGroup: string;
  mapList: string;
  loadMapFile: string;
  saveMapFile: string;
  disableAllLines: string;
  enableLines: string;
  noMapData: string;
  uncheckAll: string;
  deleteProduct: string;
  productName: string;
  addProduct: string;
  renameProduct: string;
  openPage: string;
  pasteBox: string;
  pastePlaceholder: string;
  readPaste: string;
  importIni: string;
  exportIni: string;
  noWebFetch: string;
  search: string;
  stop: string;
  result: string;
  plannerName: string;
  title: string;
  /** The product list's name as a whole (the list box's label). */
  listCaption: string;
  /** What the page says when the browser refuses to keep the product list, or the map list. */
  listNotKept: string;
  mapListNotKept: string;
  searching: Uint8Array;
}

export interface RawChestTimer {
  load(rank: Uint8Array, seed: Uint8Array): number;
  answer(): Uint8Array;
  depth(): number;
  name(): Uint8Array;
  depthText(): Uint8Array;
  drawing(): DrawnFloor | null;
  floor(): number;
  setFloor(n: number): boolean;
  shown(): number;
  setShown(seconds: number): void;
  setPeek(peek: boolean): void;
  grid(): RawGrid;
  start(nowMs: number): void;
  stop(): void;
  running(): boolean;
  tick(nowMs: number): { changed: boolean; cue: number; flashing: boolean; readoutChanged: boolean };
  readout(nowMs: number): { second: Uint8Array; countdown: Uint8Array; target: Uint8Array; shift: Uint8Array; flashing: boolean };
  chooseCell(row: number, column: number, nowMs: number): boolean;
  chooseFinderLine(line: number, nowMs: number): boolean;
  clearTarget(): void;
  hasTarget(): boolean;
  target(): RawTarget | null;
  markedChest(): number;
  chestInfo(): Uint8Array;
  nudge(seconds: number, nowMs: number): void;
  calibration(): number;
  missItems(): Uint8Array[];
  explainMiss(item: Uint8Array): { outcome: number; shift: number; text: Uint8Array };
  applyOffer(nowMs: number): boolean;
  finderItems(): Uint8Array[];
  setFinderItem(item: Uint8Array, nowMs: number): void;
  finder(): { lines: RawFinderLine[]; empty: Uint8Array };
  setCues(enabled: boolean, shortCount: number, spacingMs: number, volume: number, offsetMs: number): void;
  cues(): RawCueSettings;
  upcomingCues(nowMs: number): { long: boolean; inMs: number }[];
  keptState(): Uint8Array;
  restore(kept: Uint8Array): boolean;
  firstFloorWithChests(): number;
  noChests(): Uint8Array;
  setHighlights(colours: Uint8Array[][]): void;
  delete(): void;
}

export interface CorvaneCore {
  mapReport(rank: Uint8Array, seed: Uint8Array, start: Uint8Array, count: Uint8Array, checked: boolean): ReportResult;
  mapFloors(rank: Uint8Array, seed: Uint8Array): FloorsResult;
  importPelmoraSettings(maps: Uint8Array[], colours: Uint8Array[][], file: Uint8Array, name: string): ListsReply;
  registerPelmoraMap(maps: Uint8Array[], colours: Uint8Array[][], rank: Uint8Array, seed: Uint8Array, name: Uint8Array): ListsReply;
  mapKeyOfEntry(entry: Uint8Array): { rank: Uint8Array; seed: Uint8Array };
  pastedMapKey(text: Uint8Array): { rank: Uint8Array; seed: Uint8Array } | null;
  ChestTimer: new () => RawChestTimer;
  keptTimerKey(kept: Uint8Array): { rank: Uint8Array; seed: Uint8Array } | null;
  timerLinkNotes(rank: Uint8Array, seed: Uint8Array, from: Uint8Array | null): Uint8Array[];
  missingFloorNote(floor: Uint8Array, depth: number): Uint8Array;
  cueLimits(): RawCueLimits;
  timerCaptions(): TimerCaptions;
  appWords(): AppWords;
  workerFailureText(worker: string, started: boolean, reason: string): string;
  reportCaptions(): ReportCaptions;
  shopCaptions(): RawShopCaptions;
  shopListCommands(name: string, selected: number, listSize: number): ShopListCommands;
  [name: string]: unknown;
}

/** Which of the product list's edit buttons are enabled. */
export interface ShopListCommands {
  add: boolean;
  rename: boolean;
  remove: boolean;
  moveUp: boolean;
  moveDown: boolean;
}

export interface ModuleOptions {
  /** The page's CP932 encoder, for the texts the core converts at run time. */
  cp932Encode?: (text: string) => Uint8Array;
  instantiateWasm?: (imports: WebAssembly.Imports, receive: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void) => object;
  locateFile?: (path: string) => string;
}

export default function createCorvaneCore(options?: ModuleOptions): Promise<CorvaneCore>;
