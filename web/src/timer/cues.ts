// The cues of the countdown in the browser: a tone through Web Audio (started by the tap on 開始,
// as browsers allow sound only after a gesture), a vibration where the device has one. The
// session says when a cue sounds and when the readout flashes, so that a cue is seen without
// sound. The tones are pelmora's: a short 880 Hz one before the target, a long 1760 Hz one at it.

export const SHORT_TONE = { hertz: 880, ms: 90 };
export const LONG_TONE = { hertz: 1760, ms: 450 };
const EDGE_S = 0.005;

let context: AudioContext | null = null;

/** Prepares sound; call it from a tap or key press. */
export function unlockAudio(): void {
  try {
    const Ctor = window.AudioContext ?? (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
    if (!Ctor) return;
    context ??= new Ctor();
    if (context.state === 'suspended') void context.resume().catch(() => undefined);
  } catch {
    context = null;
  }
}

/** Plays one cue: a short or a long tone at the volume (0..100), and a vibration. */
export function playCue(long: boolean, volume: number, vibrate: boolean): void {
  const tone = long ? LONG_TONE : SHORT_TONE;
  if (vibrate && typeof navigator.vibrate === 'function') {
    try {
      navigator.vibrate(long ? 300 : 60);
    } catch {
      // vibration refused (no gesture yet): the tone and the flash remain
    }
  }
  if (!context || context.state !== 'running' || volume <= 0) return;
  const now = context.currentTime;
  const gain = context.createGain();
  const peak = 0.8 * Math.min(volume, 100) / 100;
  const end = now + tone.ms / 1000;
  gain.gain.setValueAtTime(0, now);
  gain.gain.linearRampToValueAtTime(peak, now + EDGE_S);
  gain.gain.setValueAtTime(peak, end - EDGE_S);
  gain.gain.linearRampToValueAtTime(0, end);
  const osc = context.createOscillator();
  osc.type = 'sine';
  osc.frequency.value = tone.hertz;
  osc.connect(gain).connect(context.destination);
  osc.start(now);
  osc.stop(end + 0.01);
}
