// The chest timer at the console, measured in Debian's Chromium on the built site (run by hand;
// prints figures):
//   - the start-to-clock delay: from the tap on 開始 (its event's time stamp) to the moment the
//     clock counts from, and to the first frame that shows it running;
//   - the audible cue's error: every tone the page starts is recorded (the audio clock then, the
//     page's clock, the start time asked for and the output's latency), and the moment it
//     reaches the ear is set against the cue's instant after the tap (three short cues a second
//     apart and the long one at a target 12 s after the start);
//   - a tick's cost: the 10 ms poll of the running clock (the session's tick, the tones placed
//     ahead, the redraw when the readout moves), at full speed and with the CPU throttled 4x
//     (a phone).
// Needs web/dist (scripts/build-web.sh).
//   node bench/timer-bench.mjs
import { join } from 'node:path';
import { launchChromium } from '../tests/support/browser.mjs';
import { serveDirectory } from '../tests/support/server.mjs';

const web = new URL('..', import.meta.url).pathname;
const dist = join(web, 'dist');

// Instruments the page before its own scripts: the tap's time stamp, each tone's start, the
// duration of every interval callback, and the first frame after the tap that shows 停止.
const INSTRUMENT = `(() => {
  window.__bench = { tones: [], ticks: [], tap: 0, shown: 0 };
  addEventListener('pointerdown', (e) => { window.__bench.tap = e.timeStamp; }, { capture: true });
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (when) {
    const c = this.context;
    window.__bench.tones.push({ when, audioNow: c.currentTime, pageNow: performance.now(), latency: c.outputLatency || c.baseLatency || 0, hertz: this.frequency.value });
    return start.call(this, when);
  };
  const setInterval0 = window.setInterval;
  window.setInterval = (fn, ms, ...rest) => setInterval0((...a) => {
    const t0 = performance.now();
    fn(...a);
    if (ms === 10) window.__bench.ticks.push(performance.now() - t0);
  }, ms, ...rest);
  new MutationObserver(() => {
    if (!window.__bench.shown && document.querySelector('.start-stop.stop')) {
      requestAnimationFrame(() => { window.__bench.shown = performance.now(); });
    }
  }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
})();`;

const KEPT = 'rank=B7\nseed=3CA2\nfloor=8\nfrom=-5\nshift=0\ntarget=8,7,1\ncues=1,3,1000,60,0\n';

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { n: sorted.length, median: at(0.5), p99: at(0.99), max: sorted[sorted.length - 1] };
}
const ms = (v) => `${v.toFixed(2)} ms`;

const server = await serveDirectory(dist);
const browser = await launchChromium(['--autoplay-policy=no-user-gesture-required']);
try {
  for (const throttle of [1, 4]) {
    const context = await browser.newContext({ viewport: { width: 360, height: 800 } });
    const page = await context.newPage();
    await page.addInitScript(INSTRUMENT);
    await page.addInitScript(`localStorage.setItem('corvane.timer', ${JSON.stringify(KEPT)});`);
    const cdp = await context.newCDPSession(page);
    await page.goto(server.url + '?view=timer&rank=B7&seed=3CA2&floor=8&from=-5');
    await page.waitForSelector('[data-testid=grid]');
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    await page.getByRole('button', { name: '開始' }).click();
    await page.waitForFunction(() => window.__bench.tones.length >= 4 || performance.now() > window.__bench.tap + 14000, undefined, {
      timeout: 20000,
      polling: 200,
    });
    const bench = await page.evaluate(() => window.__bench);
    await context.close();
    const tick = stats(bench.ticks);
    console.log(`CPU ${throttle}x:`);
    console.log(`  tap to first frame showing the running clock: ${ms(bench.shown - bench.tap)}`);
    console.log(`  tick (10 ms poll): median ${ms(tick.median)}, 99th percentile ${ms(tick.p99)}, max ${ms(tick.max)} over ${tick.n} ticks`);
    if (bench.tones.length === 0) {
      console.log('  no tone was started: this Chromium has no audio output (the flash still shows every cue)');
    } else {
      bench.tones.forEach((t, i) => {
        const lead = (t.when - t.audioNow) * 1000;
        const heard = t.pageNow + lead + t.latency * 1000;
        const due = bench.tap + 9000 + 1000 * i;
        console.log(
          `  tone ${i + 1} (${t.hertz} Hz): started ${ms(lead)} ahead, latency ${ms(t.latency * 1000)}, heard ${ms(heard - due)} from its instant after the tap`,
        );
      });
    }
  }
} finally {
  await browser.close();
  await server.close();
}
