// The README's picture of the web app: the chest timer on a 360 × 740 phone, running towards a
// chosen chest (docs/webapp-timer.png). Needs the built site: scripts/build-web.sh, then
//   node web/scripts/screenshot-docs.mjs
import { launchChromium } from '../tests/support/browser.mjs';
import { serveDirectory } from '../tests/support/server.mjs';

const server = await serveDirectory(new URL('../dist', import.meta.url).pathname);
const browser = await launchChromium();
try {
  const context = await browser.newContext({ viewport: { width: 360, height: 740 }, deviceScaleFactor: 2, colorScheme: 'light', locale: 'ja-JP' });
  const page = await context.newPage();
  await page.clock.install({ time: 0 });
  await page.goto(server.url + '?view=timer&rank=B7&seed=3CA2&floor=8&from=0');
  await page.waitForSelector('[data-testid=grid]');
  await page.clock.pauseAt(60000);
  await page.locator('[data-testid=grid] tbody tr').nth(10).locator('td').nth(2).click();
  await page.getByRole('button', { name: '開始' }).click();
  await page.clock.runFor(3640);
  await page.screenshot({ path: new URL('../../docs/webapp-timer.png', import.meta.url).pathname });
  await context.close();
} finally {
  await browser.close();
  await server.close();
}
