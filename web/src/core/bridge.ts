// The bridge between the page and the C++ core: typed functions over the core module. This is
// the only module where bytes become strings: CP932 is decoded by the browser's
// TextDecoder('shift_jis') and encoded by iconv-lite. Item names and other texts that came out
// of the core keep their bytes (Text.bytes), so they go back in exactly as the core gave them.
import { Buffer } from 'buffer';
import iconv from 'iconv-lite';
import type {
  AppWords,
  CorvaneCore,
  DrawnFloor,
  RawChestTimer,
  RawCueLimits,
  RawCueSettings,
  RawGrid,
  RawRange,
  RawShopCaptions,
  ReportCaptions,
  ReportResult,
  ShopListCommands,
  TimerCaptions,
} from 'corvane-core';
import { loadCore } from './module';

/** A CP932 text from the core: its bytes and the string they decode to. */
export interface Text {
  readonly bytes: Uint8Array;
  readonly text: string;
}

const sjis = new TextDecoder('shift_jis');

export function decode(bytes: Uint8Array): string {
  return sjis.decode(bytes);
}

function text(bytes: Uint8Array): Text {
  return { bytes, text: decode(bytes) };
}

/** The CP932 bytes of a string typed by the user (unconvertible characters become '?'). */
export function encode(value: string): Uint8Array {
  // ASCII, by far the most common input (keys, seconds), needs no table.
  let ascii = true;
  for (let i = 0; i < value.length && ascii; i++) ascii = value.charCodeAt(i) < 0x80;
  if (ascii) {
    const out = new Uint8Array(value.length);
    for (let i = 0; i < value.length; i++) out[i] = value.charCodeAt(i);
    return out;
  }
  return new Uint8Array(iconv.encode(value, 'cp932'));
}
// iconv-lite reaches for the global Buffer in a few places.
(globalThis as { Buffer?: unknown }).Buffer ??= Buffer;

/** The map window's compute command with the texts as CP932 bytes: the input of the core
 *  worker's 'mapReport' job. */
export interface ReportJobInput {
  rank: Uint8Array;
  seed: Uint8Array;
  start: Uint8Array;
  count: Uint8Array;
  checked: boolean;
}

export interface MapReport {
  rankValid: boolean;
  /** The time table was cut to the map window's maximum. */
  cut: boolean;
  /** The map window's note when it cut the table. */
  cutNote: string;
  report: Text;
}

export interface TimeTable {
  start: string;
  count: string;
  checked: boolean;
}

export const DEFAULT_TIME_TABLE: TimeTable = { start: '2', count: '1', checked: true };

export interface Chest {
  column: number;
  x: number;
  y: number;
  rank: number;
  letter: string;
}

export const CELL_FLOOR = 0;
export const CELL_WALL = 1;
export const CELL_UP = 2;
export const CELL_DOWN = 3;
export const CELL_CHEST = 10;

export interface Floor {
  number: number;
  width: number;
  height: number;
  /** width × height cells, row by row (CELL_*, a chest CELL_CHEST + its rank). */
  cells: Uint8Array;
  chests: Chest[];
}

function floorOf(raw: DrawnFloor): Floor {
  return {
    number: raw.number,
    width: raw.width,
    height: raw.height,
    cells: raw.cells,
    chests: raw.chests.map((c) => ({ column: c.column, x: c.x, y: c.y, rank: c.rank, letter: decode(c.letter) })),
  };
}

export interface MapFloors {
  parsed: boolean;
  name: string;
  floors: Floor[];
}

/** The registered maps and the four highlight lists, each entry the bytes of one line. */
export interface KeptLists {
  maps: Uint8Array[];
  colours: Uint8Array[][];
}

export interface GridRow {
  seconds: number;
  cells: Text[];
  /** Per cell: -1, or the highlight list (0 red, 1 blue, 2 green, 3 purple). */
  highlight: number[];
}

export interface Grid {
  letters: string[];
  rows: GridRow[];
  running: number;
  target: number;
  targetColumn: number;
}

function gridOf(raw: RawGrid): Grid {
  const rows: GridRow[] = [];
  for (let r = 0; r < raw.seconds.length; r++) {
    rows.push({
      seconds: raw.seconds[r],
      cells: raw.cells[r].map(text),
      highlight: [0, 1, 2].map((c) => raw.highlight[r * 3 + c]),
    });
  }
  return { letters: raw.letters.map(decode), rows, running: raw.running, target: raw.target, targetColumn: raw.targetColumn };
}

export const LOAD_PARSED = 0;
export const LOAD_RANK_MESSAGE = 1;
export const LOAD_NOT_A_REPORT = 2;

export const CUE_NONE = 0;
export const CUE_SHORT = 1;
export const CUE_LONG = 2;

export const MISS_NO_TARGET = 0;
export const MISS_NOT_FOUND = 1;
export const MISS_NO_SHIFT = 2;
export const MISS_SHIFT = 3;

/** The readout's texts, as pelmora's panel shows them. */
export interface Readout {
  second: string;
  countdown: string;
  target: string;
  shift: string;
  flashing: boolean;
}

export interface Target {
  floor: number;
  seconds: number;
  column: number;
  item: Text;
}

export interface FinderLine {
  seconds: number;
  column: number;
  letter: string;
  item: Text;
  text: string;
}

/** The cue settings, with every cue shifted by offsetMs (negative: earlier). */
export type CueSettings = RawCueSettings;
export type Range = RawRange;
/** The cue settings' ranges and defaults, the two tones and the flash lengths, from the core. */
export type CueLimits = RawCueLimits;

/** A cue still to come: a long one (at the target) or a short one, inMs from the time asked. */
export interface UpcomingCue {
  long: boolean;
  inMs: number;
}

/** The core's chest timer session (the object pelmora draws): one map, its floor, the clock,
 *  the grid, the target with its countdown and cues, the calibration and the finder. Calls
 *  that read the time take the page's monotonic milliseconds (performance.now()). */
export class ChestTimer {
  private readonly raw: RawChestTimer;

  constructor(core: CorvaneCore) {
    this.raw = new core.ChestTimer();
  }

  /** LOAD_PARSED, LOAD_RANK_MESSAGE or LOAD_NOT_A_REPORT; floor 1 comes on view. */
  load(rank: string, seed: string): number {
    return this.raw.load(encode(rank), encode(seed));
  }
  answer(): string {
    return decode(this.raw.answer());
  }
  depth(): number {
    return this.raw.depth();
  }
  name(): string {
    return decode(this.raw.name());
  }
  depthText(): string {
    return decode(this.raw.depthText());
  }
  drawing(): Floor | null {
    const raw = this.raw.drawing();
    return raw ? floorOf(raw) : null;
  }
  floor(): number {
    return this.raw.floor();
  }
  setFloor(n: number): boolean {
    return this.raw.setFloor(n);
  }
  shown(): number {
    return this.raw.shown();
  }
  setShown(seconds: number): void {
    this.raw.setShown(seconds | 0);
  }
  setPeek(peek: boolean): void {
    this.raw.setPeek(peek);
  }
  grid(): Grid {
    return gridOf(this.raw.grid());
  }
  start(nowMs: number): void {
    this.raw.start(nowMs);
  }
  stop(): void {
    this.raw.stop();
  }
  running(): boolean {
    return this.raw.running();
  }
  tick(nowMs: number): { changed: boolean; cue: number; flashing: boolean; readoutChanged: boolean } {
    return this.raw.tick(nowMs);
  }
  readout(nowMs: number): Readout {
    const r = this.raw.readout(nowMs);
    return { second: decode(r.second), countdown: decode(r.countdown), target: decode(r.target), shift: decode(r.shift), flashing: r.flashing };
  }
  chooseCell(row: number, column: number, nowMs: number): boolean {
    return this.raw.chooseCell(row, column, nowMs);
  }
  chooseFinderLine(line: number, nowMs: number): boolean {
    return this.raw.chooseFinderLine(line, nowMs);
  }
  clearTarget(): void {
    this.raw.clearTarget();
  }
  target(): Target | null {
    const t = this.raw.target();
    return t ? { floor: t.floor, seconds: t.seconds, column: t.column, item: text(t.item) } : null;
  }
  markedChest(): number {
    return this.raw.markedChest();
  }
  chestInfo(): string {
    return decode(this.raw.chestInfo());
  }
  nudge(seconds: number, nowMs: number): void {
    this.raw.nudge(seconds, nowMs);
  }
  calibration(): number {
    return this.raw.calibration();
  }
  missItems(): Text[] {
    return this.raw.missItems().map(text);
  }
  /** The shift that explains the item the target's chest gave (MISS_*), with its text. */
  explainMiss(item: Text): { outcome: number; shift: number; text: string } {
    const r = this.raw.explainMiss(item.bytes);
    return { outcome: r.outcome, shift: r.shift, text: decode(r.text) };
  }
  applyOffer(nowMs: number): boolean {
    return this.raw.applyOffer(nowMs);
  }
  finderItems(): Text[] {
    return this.raw.finderItems().map(text);
  }
  setFinderItem(item: Text | null, nowMs: number): void {
    this.raw.setFinderItem(item ? item.bytes : new Uint8Array(), nowMs);
  }
  finder(): { lines: FinderLine[]; empty: string } {
    const r = this.raw.finder();
    return {
      lines: r.lines.map((l) => ({ seconds: l.seconds, column: l.column, letter: decode(l.letter), item: text(l.item), text: decode(l.text) })),
      empty: decode(r.empty),
    };
  }
  /** Takes the settings; the core brings each value into its range (read back with cues()). */
  setCues(cues: CueSettings): void {
    this.raw.setCues(cues.enabled, cues.shortCount | 0, cues.spacingMs | 0, cues.volume | 0, cues.offsetMs | 0);
  }
  cues(): CueSettings {
    return { ...this.raw.cues() };
  }
  upcomingCues(nowMs: number): UpcomingCue[] {
    return this.raw.upcomingCues(nowMs);
  }
  /** What the timer keeps between visits, as a text to store. */
  keptState(): string {
    return decode(this.raw.keptState());
  }
  /** Takes back a kept state; true when it was kept for the map now loaded. */
  restore(kept: string): boolean {
    return this.raw.restore(encode(kept));
  }
  firstFloorWithChests(): number {
    return this.raw.firstFloorWithChests();
  }
  /** What the grid says for a floor without chests, empty otherwise. */
  noChests(): string {
    return decode(this.raw.noChests());
  }
  setHighlights(colours: Text[][]): void {
    this.raw.setHighlights(colours.map((list) => list.map((t) => t.bytes)));
  }
  dispose(): void {
    this.raw.delete();
  }
}

/** The shop's words, the searching status decoded. */
export type ShopCaptions = Omit<RawShopCaptions, 'searching'> & { searching: string };

/** The core functions, bound to a loaded module. */
export class Bridge {
  constructor(readonly core: CorvaneCore) {}

  /** The map window's compute command for the typed key and time-table settings. */
  mapReport(rank: string, seed: string, times: TimeTable = DEFAULT_TIME_TABLE): MapReport {
    const input = this.reportInput(rank, seed, times);
    return this.reportOf(this.core.mapReport(input.rank, input.seed, input.start, input.count, input.checked));
  }

  /** The report's input for the worker's 'mapReport' job, and its answer back. */
  reportInput(rank: string, seed: string, times: TimeTable = DEFAULT_TIME_TABLE): ReportJobInput {
    return { rank: encode(rank), seed: encode(seed), start: encode(times.start), count: encode(times.count), checked: times.checked };
  }
  reportOf(raw: ReportResult): MapReport {
    return { rankValid: raw.rankValid, cut: raw.cut, cutNote: raw.cutNote, report: text(raw.text) };
  }

  /** The floors of the key's map, as the chest timer reads them out of its report. */
  mapFloors(rank: string, seed: string): MapFloors {
    const r = this.core.mapFloors(encode(rank), encode(seed));
    return { parsed: r.parsed, name: r.name ? decode(r.name) : '', floors: r.floors.map(floorOf) };
  }

  /** The rank and seed texts of a registered-map entry. */
  mapKeyOfEntry(entry: Text): { rank: string; seed: string } {
    const r = this.core.mapKeyOfEntry(entry.bytes);
    return { rank: decode(r.rank), seed: decode(r.seed) };
  }

  /** The map key in text pasted from the clipboard, read as the chest timer reads it. */
  pastedKey(clipboard: string): { rank: string; seed: string } | null {
    const r = this.core.pastedMapKey(encode(clipboard));
    return r ? { rank: decode(r.rank), seed: decode(r.seed) } : null;
  }

  /** A Text for bytes kept elsewhere (storage) that came from the core. */
  textOf(bytes: Uint8Array): Text {
    return text(bytes);
  }

  chestTimer(): ChestTimer {
    return new ChestTimer(this.core);
  }

  /** The map key a kept timer state holds. */
  keptTimerKey(kept: string): { rank: string; seed: string } | null {
    const r = this.core.keptTimerKey(encode(kept));
    return r ? { rank: decode(r.rank), seed: decode(r.seed) } : null;
  }

  /** What a timer link's texts were read as, where not as written. */
  /** What the timer says of a floor the map does not have (depth: the map's floors). */
  missingFloorNote(floor: string, depth: number): string {
    return decode(this.core.missingFloorNote(encode(floor), depth));
  }
  timerLinkNotes(rank: string, seed: string, from: string | undefined): string[] {
    return this.core.timerLinkNotes(encode(rank), encode(seed), from === undefined ? null : encode(from)).map(decode);
  }

  /** The timer's words on its controls, as pelmora shows them. */
  timerCaptions(): TimerCaptions {
    return this.core.timerCaptions();
  }

  /** The cue settings' ranges, defaults and tones. */
  cueLimits(): CueLimits {
    return this.core.cueLimits();
  }

  /** The page's own words: the frame's, the update offer's and the workers'. */
  appWords(): AppWords {
    return this.core.appWords();
  }

  /** The map view's words, as the map window shows them, and its floor drawings' glyphs. */
  reportCaptions(): ReportCaptions {
    return this.core.reportCaptions();
  }

  /** The shop's words on its controls, as vantrel shows them, and its status while searching. */
  shopCaptions(): ShopCaptions {
    const raw = this.core.shopCaptions();
    return { ...raw, searching: decode(raw.searching) };
  }

  /** Which of the product list's edit buttons the name typed and the row selected allow. */
  shopListCommands(name: string, selected: number, listSize: number): ShopListCommands {
    return this.core.shopListCommands(name, selected, listSize);
  }
}

let bridge: Promise<Bridge> | undefined;

/** The page's bridge, loading the core on the first call. */
export function loadBridge(): Promise<Bridge> {
  bridge ??= loadCore(encode).then((core) => new Bridge(core));
  return bridge;
}
