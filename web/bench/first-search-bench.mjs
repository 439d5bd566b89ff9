// The first visit of a search link, measured in Debian's Chromium on the built site (run by hand;
// prints figures): from the navigation to the first result rows on screen, the map database
// built in the page on every core the browser offers, at full speed and with the CPU throttled
// 4x (a phone), against the native `corvane build-db --threads 1` run right before.
// Needs web/dist (scripts/build-web.sh) and build/bin/corvane.
//   node bench/first-search-bench.mjs [--corvane build/bin/corvane]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { launchChromium } from '../tests/support/browser.mjs';
import { serveDirectory } from '../tests/support/server.mjs';

const web = new URL('..', import.meta.url).pathname;
const at = process.argv.indexOf('--corvane');
const corvane = resolve(at >= 0 ? process.argv[at + 1] : join(web, '..', 'build', 'bin', 'corvane'));
const LINK = '?view=search&boss=9,C&level=90-&seeds=0000-FFFF';

const work = mkdtempSync(join(tmpdir(), 'corvane-first-search-'));
const native = [0, 1, 2].map(() => {
  const t0 = performance.now();
  const run = spawnSync(corvane, ['build-db', '--threads', '1', '--out', join(work, 'mapdata.bin')], { stdio: 'ignore' });
  if (run.status !== 0) throw new Error('corvane build-db failed');
  return performance.now() - t0;
});
rmSync(work, { recursive: true, force: true });
const nativeBest = Math.min(...native);
console.log(`native build-db --threads 1: best ${(nativeBest / 1000).toFixed(2)} s of 3`);

const server = await serveDirectory(join(web, 'dist'));
const browser = await launchChromium();
try {
  for (const throttle of [1, 4]) {
    const times = [];
    for (let run = 0; run < 2; run++) {
      // A fresh context each time: nothing kept from an earlier visit.
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block' });
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
      const cores = await page.evaluate(() => navigator.hardwareConcurrency);
      const t0 = performance.now();
      await page.goto(server.url + LINK);
      await page.waitForSelector('[data-testid=search-results] tbody tr', { timeout: 300_000 });
      times.push(performance.now() - t0);
      if (run === 0) console.log(`CPU ${throttle}x, ${cores} cores offered:`);
      await context.close();
    }
    const best = Math.min(...times);
    console.log(
      `  first rows of a search link: best ${(best / 1000).toFixed(2)} s of ${times.length}, ${(best / nativeBest).toFixed(2)}x the native single-thread build`,
    );
  }
} finally {
  await browser.close();
  await server.close();
}
