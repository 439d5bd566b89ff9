// The countdown's tones in the browser, scheduled ahead on the audio clock: each tone is started
// with start(when) a few hundred milliseconds before it is due, at the moment that makes it
// reach the ear at its instant (the output's own latency taken off), so that neither the 10 ms
// poll nor the output's delay moves it. The session says which cues come and when; the tones
// (pitch, length, edges) are the core's, the same as pelmora's. A vibration goes with each cue
// where the device has one; the flash is the session's and needs no sound.
import type { CueLimits, UpcomingCue } from '../core/bridge';

/** How far ahead tones are placed on the audio clock. At least 50 ms plus the output's latency
 *  must remain between the call and the tone, whatever the poll's jitter. */
export const LOOKAHEAD_MS = 300;
/** Placing a tone closer than this to the audio clock's now would start it late. */
const MIN_LEAD_S = 0.005;

type Tone = CueLimits['shortTone'];

interface Placed {
  oscillator: OscillatorNode;
  gain: GainNode;
  startAt: number; // audio clock seconds
}

export class CuePlayer {
  private context: AudioContext | null = null;
  /** Tones placed on the audio clock, by the cue's moment on the page's clock. */
  private readonly placed = new Map<string, Placed>();

  constructor(private readonly limits: CueLimits) {}

  /** Creates or resumes the audio output. Call it from a tap or a key press, after whatever the
   *  tap must do at its own instant (the clock's start), since creating the output can take a
   *  third of a second on some browsers. */
  prepare(): void {
    try {
      if (!this.context) {
        const Ctor = window.AudioContext ?? (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
        if (!Ctor) return;
        this.context = new Ctor({ latencyHint: 'interactive' });
      }
      if (this.context.state === 'suspended') void this.context.resume().catch(() => undefined);
    } catch {
      this.context = null; // no audio output: the flash and the vibration remain
    }
  }

  private ready(): AudioContext | null {
    return this.context && this.context.state === 'running' ? this.context : null;
  }

  /** The time from a tone's start on the audio clock to its sound at the ear, in seconds. */
  private latency(context: AudioContext): number {
    const output = (context as AudioContext & { outputLatency?: number }).outputLatency;
    const base = context.baseLatency;
    if (typeof output === 'number' && Number.isFinite(output) && output > 0) return output;
    return typeof base === 'number' && Number.isFinite(base) && base > 0 ? base : 0;
  }

  /** Places every cue due within LOOKAHEAD_MS of nowMs (the page's clock) that is not placed yet. */
  schedule(cues: UpcomingCue[], nowMs: number, volume: number): void {
    const context = this.ready();
    if (!context || volume <= 0) return;
    const base = Math.floor(nowMs);
    const latency = this.latency(context);
    for (const cue of cues) {
      if (cue.inMs > LOOKAHEAD_MS) break;
      const key = keyOf(cue, base);
      if (this.placed.has(key)) continue;
      // The audio clock's now stands for the page's nowMs: the tone starts early by the latency.
      const startAt = context.currentTime + (base + cue.inMs - nowMs) / 1000 - latency;
      if (startAt < context.currentTime + MIN_LEAD_S) continue; // too late to place: played at its tick
      this.placed.set(key, this.place(context, cue.long ? this.limits.longTone : this.limits.shortTone, startAt, volume));
    }
  }

  /** The session's cue at its moment: vibrates, and plays the tone now only if it was not placed
   *  ahead (the page was throttled, the cue was planned closer than the look-ahead). */
  fire(long: boolean, dueMs: number, volume: number, vibrate: boolean): void {
    if (vibrate && typeof navigator.vibrate === 'function') {
      try {
        navigator.vibrate(long ? 300 : 60);
      } catch {
        // vibration refused (no gesture yet): the tone and the flash remain
      }
    }
    const context = this.ready();
    const placedNear = [...this.placed.keys()].some((key) => {
      const [kind, at] = [key[0], Number(key.slice(1))];
      return kind === (long ? 'L' : 'S') && Math.abs(at - dueMs) <= 20;
    });
    if (!context || volume <= 0 || placedNear) return;
    this.place(context, long ? this.limits.longTone : this.limits.shortTone, context.currentTime, volume);
  }

  /** Takes back the tones that have not begun (the clock stopped or moved, the target changed),
   *  and forgets those that have ended. */
  cancel(): void {
    const now = this.context?.currentTime ?? 0;
    for (const [key, tone] of this.placed) {
      if (tone.startAt > now) {
        try {
          tone.oscillator.stop();
        } catch {
          // already stopped
        }
        tone.oscillator.disconnect();
        tone.gain.disconnect();
      }
      this.placed.delete(key);
    }
  }

  /** Forgets tones that ended long ago, so that the map stays small. */
  prune(): void {
    const now = this.context?.currentTime ?? 0;
    for (const [key, tone] of this.placed) if (tone.startAt < now - 2) this.placed.delete(key);
  }

  private place(context: AudioContext, tone: Tone, startAt: number, volume: number): Placed {
    const edge = this.limits.edgeMs / 1000;
    const end = startAt + tone.ms / 1000;
    const peak = (0.8 * Math.min(volume, 100)) / 100;
    const gain = context.createGain();
    gain.gain.setValueAtTime(0, startAt);
    gain.gain.linearRampToValueAtTime(peak, startAt + edge);
    gain.gain.setValueAtTime(peak, end - edge);
    gain.gain.linearRampToValueAtTime(0, end);
    const oscillator = context.createOscillator();
    oscillator.type = 'sine';
    oscillator.frequency.value = tone.hertz;
    oscillator.connect(gain).connect(context.destination);
    oscillator.start(startAt);
    oscillator.stop(end + 0.01);
    return { oscillator, gain, startAt };
  }
}

/** A cue's name: its kind and its moment on the page's clock in whole milliseconds. */
function keyOf(cue: UpcomingCue, baseMs: number): string {
  return `${cue.long ? 'L' : 'S'}${baseMs + cue.inMs}`;
}
