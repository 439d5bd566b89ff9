// Keeps the screen on while the clock runs (Screen Wake Lock, where the browser has it). The
// lock is lost when the page is hidden; it is asked again when the page shows while wanted.
let wanted = false;
let lock: WakeLockSentinel | null = null;

async function acquire(): Promise<void> {
  if (!wanted || lock || !('wakeLock' in navigator) || document.visibilityState !== 'visible') return;
  try {
    lock = await navigator.wakeLock.request('screen');
    lock.addEventListener('release', () => {
      lock = null;
    });
  } catch {
    lock = null; // refused (battery saver, no permission): the clock runs on regardless
  }
}

document.addEventListener('visibilitychange', () => void acquire());

export function keepAwake(on: boolean): void {
  wanted = on;
  if (on) void acquire();
  else if (lock) {
    void lock.release().catch(() => undefined);
    lock = null;
  }
}
