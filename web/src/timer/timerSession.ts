// The chest timer's run belongs to the page, not to a view: one core session for the whole visit,
// its clock polled here whichever view is on screen, its state (the key, the floor, the second on
// view, the shift, the target and the cue settings, in the core's own kept form) written to the
// browser after every change, and taken back at the next visit (with the clock stopped). The
// timer view and the frame's small readout draw what this says.
import { CUE_LONG, CUE_NONE, LOAD_PARSED, type Bridge, type ChestTimer, type CueLimits, type CueSettings } from '../core/bridge';
import type { TimerCaptions } from 'corvane-core';
import { setUpdateGuard } from '../app/serviceWorker';
import { browserStorage, readText, writeText } from '../state/storage';
import { intText } from '../state/url';
import { CuePlayer } from './cues';
import { keepAwake } from './wakeLock';

/** How often the running clock is polled, as pelmora's timer does. */
export const TICK_MS = 10;
export const TIMER_STATE_KEY = 'corvane.timer';
/** The key the timer opens on when neither the link nor the browser names one. */
export const DEFAULT_KEY = { rank: 'B7', seed: '3CA2' };

/** A link's parameters for the timer (?view=timer&rank=..&seed=..&floor=..&from=..). */
export interface TimerLink {
  rank?: string;
  seed?: string;
  floor?: string;
  from?: string;
}

/** The moment of an input event on the page's clock (performance.now()): the event's own time
 *  stamp, carried over by its age, so that work done before this call (or a page clock that is
 *  not the browser's) does not move it. */
export function eventTime(event: Event | undefined): number {
  const now = performance.now();
  if (!event || !(event.timeStamp > 0)) return now;
  const age = new Event('age').timeStamp - event.timeStamp;
  return Number.isFinite(age) && age >= 0 && age < 10000 ? now - age : now;
}

export class TimerSession {
  readonly timer: ChestTimer;
  readonly limits: CueLimits;
  /** The timer's words on its controls, from the core. */
  readonly captions: TimerCaptions;
  readonly cues: CuePlayer;
  /** Bumped by every change but the readout's own; the timer view redraws on it. */
  version = 0;
  /** Bumped by every change, the readout's included (ten times a second while the clock runs);
   *  the readouts redraw on it. */
  readoutVersion = 0;
  /** The key loaded, the load's outcome and what the link's texts were read as. */
  rank = '';
  seed = '';
  status = -1;
  notes: string[] = [];
  /** What the timer says when the link named a floor the map does not have, or undefined. */
  missingFloor: string | undefined;
  /** The browser refused to keep the state (storage full or switched off). */
  storageRefused = false;

  private readonly listeners = new Set<() => void>();
  private readonly readoutListeners = new Set<() => void>();
  private interval: ReturnType<typeof setInterval> | undefined;
  private restored = false;
  private lastKept = '';

  constructor(private readonly bridge: Bridge) {
    this.timer = bridge.chestTimer();
    this.limits = bridge.cueLimits();
    this.captions = bridge.timerCaptions();
    this.cues = new CuePlayer(this.limits);
    // Sound is allowed after a gesture: the first touch of the page prepares it, once the touch
    // has done its own work and the frame that shows it is drawn, so that a tap on 開始 starts the
    // clock and shows it first.
    const prepare = () => this.prepareAfterFrame();
    // A new version of the app is offered only while the clock stands.
    setUpdateGuard(() => this.timer.running());
    addEventListener('pointerdown', prepare, { once: true });
    addEventListener('keydown', prepare, { once: true });
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Hears every change, the readout's countdown included. */
  subscribeReadout(listener: () => void): () => void {
    this.readoutListeners.add(listener);
    return () => this.readoutListeners.delete(listener);
  }

  /** Redraws every view and keeps the state when it changed. */
  changed(): void {
    this.version++;
    this.keep();
    this.notify(true);
  }

  private notify(all: boolean): void {
    this.readoutVersion++;
    if (all) for (const listener of [...this.listeners]) listener();
    for (const listener of [...this.readoutListeners]) listener();
  }

  private keep(): void {
    if (this.status < 0) return;
    const kept = this.timer.keptState();
    if (kept === this.lastKept) return;
    this.lastKept = kept;
    this.storageRefused = !writeText(browserStorage(), TIMER_STATE_KEY, kept);
  }

  /** The key a link without one opens on: the one kept from the last visit, else the default. */
  keptKey(): { rank: string; seed: string } {
    const kept = readText(browserStorage(), TIMER_STATE_KEY);
    return (kept && this.bridge.keptTimerKey(kept)) || DEFAULT_KEY;
  }

  /** The link's state applied to the session: a new key loads its map (the first floor with
   *  chests unless the link names a floor); the state kept from the last visit comes back once;
   *  a floor or a first second in the link is shown. The running clock is left alone. */
  applyLink(link: TimerLink): void {
    const key = link.rank !== undefined || link.seed !== undefined ? { rank: link.rank ?? '', seed: link.seed ?? '' } : this.keptKey();
    let sameMapKept = false;
    if (key.rank !== this.rank || key.seed !== this.seed || this.status < 0) {
      this.rank = key.rank;
      this.seed = key.seed;
      this.status = this.timer.load(key.rank, key.seed);
      if (!this.restored) {
        this.restored = true;
        const kept = readText(browserStorage(), TIMER_STATE_KEY);
        if (kept) sameMapKept = this.timer.restore(kept);
        this.lastKept = this.timer.keptState();
      }
      if (this.status === LOAD_PARSED && !sameMapKept && link.floor === undefined) this.timer.setFloor(this.timer.firstFloorWithChests());
    }
    this.notes = this.bridge.timerLinkNotes(key.rank, key.seed, link.from);
    this.missingFloor = undefined;
    const floor = intText(link.floor);
    if (link.floor !== undefined && this.status === LOAD_PARSED && floor !== this.timer.floor()) {
      if (floor === undefined || !this.timer.setFloor(floor)) this.missingFloor = this.bridge.missingFloorNote(link.floor, this.timer.depth());
    }
    const from = intText(link.from);
    if (from !== undefined && !this.timer.running() && from !== this.timer.shown()) this.timer.setShown(from);
    this.changed();
  }

  /** The link that shows the session as it stands. */
  link(): Required<TimerLink> {
    return { rank: this.rank, seed: this.seed, floor: String(this.timer.floor()), from: String(this.timer.shown()) };
  }

  /** A run the player would lose by switching maps: the clock runs or a target is chosen. */
  hasRun(): boolean {
    return this.timer.running() || this.timer.target() !== null;
  }

  /** Starts the clock at the moment of the tap or key press (atMs, the page's clock); the audio
   *  output is prepared only after the frame that shows the clock running, so that its set-up
   *  (a third of a second on some browsers) delays neither the start nor the readout. */
  start(atMs: number): void {
    this.timer.start(atMs);
    this.cues.cancel();
    this.poll();
    keepAwake(true);
    this.changed();
    this.prepareAfterFrame();
  }

  private prepareAfterFrame(): void {
    requestAnimationFrame(() => setTimeout(() => this.cues.prepare(), 0));
  }

  stop(): void {
    this.timer.stop();
    this.cues.cancel();
    this.poll();
    keepAwake(false);
    this.changed();
  }

  /** After a change of the plan (target, nudge, shift, cue settings): tones placed for the old
   *  plan are taken back and the new ones placed. */
  replanned(): void {
    this.cues.cancel();
    this.placeTones(performance.now());
    this.changed();
  }

  setCues(next: CueSettings): void {
    this.timer.setCues(next);
    this.replanned();
  }

  private placeTones(now: number): void {
    const settings = this.timer.cues();
    if (settings.enabled) this.cues.schedule(this.timer.upcomingCues(now), now, settings.volume);
  }

  /** Starts or ends the 10 ms poll with the clock. */
  private poll(): void {
    if (this.timer.running() && this.interval === undefined) {
      this.interval = setInterval(() => this.tick(), TICK_MS);
    } else if (!this.timer.running() && this.interval !== undefined) {
      clearInterval(this.interval);
      this.interval = undefined;
    }
  }

  private tick(): void {
    const now = performance.now();
    const tick = this.timer.tick(now);
    const settings = this.timer.cues();
    if (tick.cue !== CUE_NONE && settings.enabled) this.cues.fire(tick.cue === CUE_LONG, Math.floor(now), settings.volume, true);
    this.placeTones(now);
    this.cues.prune();
    // A new second redraws the grid; the countdown's tenths only the readouts.
    if (tick.changed) this.version++;
    if (tick.changed || tick.readoutChanged) this.notify(tick.changed);
  }
}

let session: TimerSession | undefined;

/** The page's one timer session. */
export function timerSession(bridge: Bridge): TimerSession {
  session ??= new TimerSession(bridge);
  return session;
}

/** The page's timer session if a view has made it. */
export function existingTimerSession(): TimerSession | undefined {
  return session;
}
