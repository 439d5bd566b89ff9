// Screenshots of the built site (web/dist) at phone and desktop sizes, light and dark, for a
// look as a player sees it: node scripts/look.mjs OUTDIR [QUERY...]. The console's messages
// are printed, so that a glance shows whether the page complained.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium } from '../tests/support/browser.mjs';
import { serveDirectory } from '../tests/support/server.mjs';

const out = process.argv[2] ?? 'shots';
const queries = process.argv.slice(3);
if (queries.length === 0) queries.push('?view=timer&rank=B7&seed=3CA2&floor=8&from=-5', '?view=report&rank=B7&seed=3CA2');
mkdirSync(out, { recursive: true });
const server = await serveDirectory(new URL('../dist', import.meta.url).pathname);
const browser = await launchChromium();
try {
  for (const [name, viewport] of [
    ['phone', { width: 360, height: 740 }],
    ['desktop', { width: 1280, height: 800 }],
  ]) {
    for (const scheme of ['light', 'dark']) {
      const context = await browser.newContext({ viewport, colorScheme: scheme, deviceScaleFactor: name === 'phone' ? 2 : 1, locale: 'ja-JP' });
      const page = await context.newPage();
      page.on('console', (m) => console.log(`[${name} ${scheme}] console.${m.type()}: ${m.text()}`));
      page.on('pageerror', (e) => console.log(`[${name} ${scheme}] pageerror: ${e.message}`));
      for (const [i, query] of queries.entries()) {
        await page.goto(server.url + query);
        await page.waitForSelector('.view > section');
        await page.waitForTimeout(300);
        const file = join(out, `${i}-${name}-${scheme}.png`);
        await page.screenshot({ path: file, fullPage: process.env.FULL === '1' });
        console.log(file);
      }
      await context.close();
    }
  }
} finally {
  await browser.close();
  await server.close();
}
