// The built site in Debian's Chromium: the same texts as the native tool for the same input,
// the timer on the browser's controlled clock, offline use, and the phone and desktop layouts.
// Expected texts come from build/bin/corvane (CORVANE_BIN), run by the test.
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import iconv from 'iconv-lite';
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchWithProfile } from '../support/browser.mjs';
import { pageGrid, toolGrid } from '../support/grid';
import { CORVANE, openSite, runTool, toolOutput, type Site } from '../support/site';

const PHONE = { width: 360, height: 740 };
const DESKTOP = { width: 1280, height: 800 };

let site: Site;
const contexts: BrowserContext[] = [];
const profiles: string[] = [];
// Everything the pages said on the console or threw: a clean page says nothing.
let complaints: string[] = [];

beforeAll(async () => {
  if (!existsSync(CORVANE)) throw new Error(`${CORVANE} is missing: build the tool first`);
  site = await openSite();
});

afterAll(async () => {
  await site?.close();
});

afterEach(async () => {
  for (const context of contexts.splice(0)) await context.close();
  for (const profile of profiles.splice(0)) rmSync(profile, { recursive: true, force: true });
  const said = complaints;
  complaints = [];
  expect(said).toEqual([]);
});

async function openPage(query: string, viewport = PHONE, setup?: (page: Page) => Promise<void>): Promise<Page> {
  const context = await site.browser.newContext({ viewport, locale: 'ja-JP' });
  contexts.push(context);
  const page = await context.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') complaints.push(`${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => complaints.push(`pageerror: ${error.message}`));
  await setup?.(page);
  await page.goto(site.url + query);
  await page.waitForSelector('.view > section');
  return page;
}

/** What the tool prints, as UTF-8 text with LF lines. */
function tool(...args: string[]): { status: number; text: string } {
  const run = runTool(args);
  return { status: run.status, text: run.stdout.toString('utf8') };
}

async function reportText(page: Page): Promise<string> {
  await page.waitForSelector('[data-testid=report]:not([aria-busy=true])');
  return page.$eval('[data-testid=report]', (pre) => pre.textContent ?? '');
}

describe('the map report', () => {
  it('shows exactly the report the tool prints, for the default and a longer time table', async () => {
    const page = await openPage('?view=report&rank=B7&seed=3CA2', DESKTOP);
    expect(await reportText(page)).toBe(tool('report', 'B7', '3CA2').text);
    await page.goto(site.url + '?view=report&rank=8D&seed=C2FE&start=1&count=2');
    await expect.poll(() => reportText(page)).toBe(tool('report', '8D', 'C2FE', '--start', '1', '--count', '2').text);
    // Every floor is drawn, with its chests.
    expect(await page.locator('.floors figure').count()).toBe(15);
    expect(await page.locator('.floors .chest').count()).toBeGreaterThan(0);
  });

  it('copies the report with its CR LF line ends, as the map window holds it', async () => {
    const page = await openPage('?view=report&rank=8D&seed=C2FE', DESKTOP);
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: site.url });
    await reportText(page);
    await page.getByRole('button', { name: 'コピー' }).click();
    await page.getByRole('button', { name: 'コピーしました' }).waitFor();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const sjis = toolOutput(['report', '8D', 'C2FE', '--sjis']);
    expect(copied).toBe(iconv.decode(sjis, 'cp932'));
    expect(copied).toContain('\r\n');
  });

  it('reads the key as the map window does and gives the rank message for a rank outside 02..F8', async () => {
    const page = await openPage('?view=report&rank=01&seed=3CA2');
    const message = tool('report', '01', '3CA2');
    expect(message.status).toBe(1);
    expect(await reportText(page)).toBe(message.text);
    expect(message.text).toContain('Rankには02～F8の値を指定してください');
    for (const [rank, seed] of [['1B7', '3CA2'], ['xyz', '12345'], ['F8', '0']]) {
      await page.goto(site.url + `?view=report&rank=${rank}&seed=${seed}`);
      await expect.poll(() => reportText(page)).toBe(tool('report', rank, seed).text);
    }
  });
});

describe('the chest timer', () => {
  it('shows the grid the tool prints for the key, floor and seconds of a link', async () => {
    for (const [rank, seed, floor, from] of [['B7', '3CA2', 8, -5], ['8D', 'C2FE', 15, 100], ['B7', '3c-a2', 3, 6]] as const) {
      const page = await openPage(`?view=timer&rank=${rank}&seed=${seed}&floor=${floor}&from=${from}`);
      expect(await pageGrid(page)).toEqual(toolGrid(rank, seed, floor, from));
    }
  });

  it('says so for a floor the map does not have and for a rank outside 02..F8', async () => {
    const page = await openPage('?view=timer&rank=B7&seed=3CA2&floor=20');
    await expect.poll(() => page.getByRole('alert').textContent()).toContain('20 階はありません');
    await page.goto(site.url + '?view=timer&rank=F9&seed=3CA2');
    await expect.poll(() => page.getByRole('alert').textContent()).toBe('Rankには02～F8の値を指定してください');
  });

  it('counts down to a tapped cell on the clock, flashes the cues and marks the running row', async () => {
    const page = await openPage('?view=timer&rank=B7&seed=3CA2&floor=8&from=-5', PHONE, async (p) => {
      await p.clock.install({ time: 0 });
    });
    // From here on the page's time moves only when the test moves it.
    await page.clock.pauseAt(60000);
    // The second 7 is the first with items: row 13 (from -5), column 1.
    const cell = page.locator('[data-testid=grid] tbody tr').nth(12).locator('td').nth(1);
    const item = (await cell.textContent()) ?? '';
    expect(item).not.toBe('');
    await cell.click();
    await expect.poll(() => page.locator('td.target').count()).toBe(1);
    expect(await page.locator('.readout-target').textContent()).toContain(`目標: 8階 7秒 1列`);
    expect(await page.locator('[data-testid=countdown]').textContent()).toBe('（停止中）');

    await page.getByRole('button', { name: '開始' }).click();
    await page.clock.runFor(100);
    expect(await page.locator('[data-testid=countdown]').textContent()).toBe('あと 11.9 秒');
    await page.clock.runFor(2400);
    expect(await page.locator('[data-testid=readout-second]').textContent()).toBe('-3');
    expect(await page.locator('[data-testid=countdown]').textContent()).toBe('あと 9.5 秒');
    expect(await page.locator('tbody tr.running td.sec').textContent()).toBe('-3');
    // Three short cues before the target (a second apart) and a long one at it, each flashing.
    expect(await page.locator('.readout.flash').count()).toBe(0);
    await page.clock.runFor(6520); // 9.02 s after the start: the first short cue
    expect(await page.locator('.readout.flash').count()).toBe(1);
    await page.clock.runFor(300);
    expect(await page.locator('.readout.flash').count()).toBe(0);
    await page.clock.runFor(2700); // 12.02 s: the target second
    expect(await page.locator('[data-testid=countdown]').textContent()).toBe('いま！');
    expect(await page.locator('.readout.flash').count()).toBe(1);
    await page.clock.runFor(1000);
    expect(await page.locator('[data-testid=countdown]').textContent()).toBe('通過');

    // F6 moves the running clock back a second; F5 stops it and the link keeps the second.
    await page.keyboard.press('F6');
    expect(await page.locator('.shift').textContent()).toBe('補正 -1 秒');
    await page.keyboard.press('F5');
    await expect.poll(() => page.url()).toContain('from=7');
    await page.keyboard.press('F8');
    expect(await page.locator('td.target').count()).toBe(0);
  });

  it('moves between floors with the arrow keys and shows 20 seconds ahead while Return is held', async () => {
    const page = await openPage('?view=timer&rank=B7&seed=3CA2&floor=8&from=-5', DESKTOP);
    await page.keyboard.press('ArrowDown');
    await expect.poll(() => page.url()).toContain('floor=9');
    expect(await pageGrid(page)).toEqual(toolGrid('B7', '3CA2', 9, -5));
    await page.keyboard.press('ArrowLeft');
    await expect.poll(() => page.url()).toContain('floor=1&');
    await page.keyboard.press('ArrowRight');
    await expect.poll(() => page.url()).toContain('floor=14');
    await page.keyboard.down('Enter');
    await expect.poll(async () => (await pageGrid(page)).rows[0][0]).toBe('15');
    expect(await pageGrid(page)).toEqual(toolGrid('B7', '3CA2', 14, 15));
    await page.keyboard.up('Enter');
    await expect.poll(async () => (await pageGrid(page)).rows[0][0]).toBe('-5');
  });

  it('finds where an item comes out and makes a found second the target', async () => {
    const page = await openPage('?view=timer&rank=B7&seed=3CA2&floor=8&from=0', DESKTOP);
    const items = page.getByRole('combobox', { name: 'この階の宝箱から出るアイテム' });
    await items.selectOption({ label: 'ちいさなメダル' });
    const expected = toolOutput(['chests', 'B7', '3CA2', '--floor', '8', '--find', 'ちいさなメダル', '--from', '0', '--rows', '600'])
      .toString('utf8')
      .trim()
      .split('\n')
      .slice(0, 200)
      .map((line) => line.split(' ').slice(0, 2).join(' '));
    const lines = page.locator('ul.finder button');
    await expect.poll(() => lines.count()).toBe(expected.length);
    const shown = (await lines.allTextContents()).map((text) => {
      const [, seconds, column] = /(-?\d+)秒\s+(\d)列/.exec(text) ?? [];
      return `${seconds} ${column}`;
    });
    expect(shown).toEqual(expected);
    await lines.first().click();
    const [seconds, column] = expected[0].split(' ');
    expect(await page.locator('.readout-target').textContent()).toContain(`目標: 8階 ${seconds}秒 ${column}列`);
  });

  it('keeps registered maps from a pelmora.ini and the map on view, and colours the listed items', async () => {
    const page = await openPage('?view=timer&rank=B7&seed=3CA2&floor=8&from=-5', DESKTOP);
    const item = (await page.locator('[data-testid=grid] tbody tr').nth(12).locator('td').nth(1).textContent()) ?? '';
    const ini = iconv.encode(`; my maps\r\n[map]\r\n8D C2FE 怒れる大地 ; fifteen floors\r\n[red]\r\n${item}\r\n`, 'cp932');
    await page.locator('details.manage summary').click();
    await page.locator('input[type=file]').setInputFiles({ name: 'pelmora.ini', mimeType: 'text/plain', buffer: ini });
    await expect.poll(() => page.locator('td.red').count()).toBeGreaterThan(0);
    expect(await page.locator('td.red').first().textContent()).toBe(item);
    const registered = page.getByRole('combobox', { name: '登録済みの地図' });
    expect(await registered.locator('option').allTextContents()).toEqual(['登録済みの地図', '8D C2FE 怒れる大地']);
    await registered.selectOption({ index: 1 });
    await expect.poll(() => page.url()).toContain('rank=8D&seed=C2FE&floor=1');
    expect(await pageGrid(page)).toEqual(toolGrid('8D', 'C2FE', 1, -5));
    // The map on view joins the list under its name; the list outlives the page.
    await page.getByRole('button', { name: 'この地図を登録' }).click();
    await page.reload();
    await expect
      .poll(() => page.getByRole('combobox', { name: '登録済みの地図' }).locator('option').allTextContents())
      .toEqual(['登録済みの地図', '8D C2FE 怒れる大地', '8D C2FE 怒れる大地の道LV64']);
  });

  it('can be installed, and opens a second time without the network once the service worker holds it', async () => {
    const profile = mkdtempSync(join(tmpdir(), 'corvane-web-profile-'));
    profiles.push(profile);
    const context = await launchWithProfile(profile, { viewport: PHONE, locale: 'ja-JP' });
    contexts.push(context);
    const page = context.pages()[0] ?? (await context.newPage());
    page.on('pageerror', (error) => complaints.push(`pageerror: ${error.message}`));
    const link = site.url + '?view=timer&rank=B7&seed=3CA2&floor=8&from=-5';
    await page.goto(link);
    // The worker takes over the page once it has cached the build (it claims its clients).
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, undefined, { timeout: 30000 });
    const online = await pageGrid(page);
    // Chromium finds nothing that keeps the app from being installed.
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    expect(installabilityErrors).toEqual([]);
    await context.setOffline(true);
    await page.goto(site.url + '?view=timer&rank=8D&seed=C2FE&floor=3&from=0');
    expect(await pageGrid(page)).toEqual(toolGrid('8D', 'C2FE', 3, 0));
    await page.goto(link);
    expect(await pageGrid(page)).toEqual(online);
  });

  it('fits a 360-pixel phone with tap targets of 44 pixels, and a desktop window', async () => {
    for (const viewport of [PHONE, DESKTOP]) {
      for (const view of ['timer', 'report']) {
        const page = await openPage(`?view=${view}&rank=B7&seed=3CA2`, viewport);
        const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
        expect(overflow, `${view} at ${viewport.width}`).toBe(0);
        if (viewport === PHONE) {
          const small = await page.$$eval('button:not([disabled]), select, input:not([type=file]):not([type=checkbox]):not([type=range])', (elements) =>
            elements
              .filter((e) => (e as HTMLElement).offsetParent !== null)
              .map((e) => ({ label: e.textContent || (e as HTMLInputElement).name || e.tagName, height: e.getBoundingClientRect().height }))
              .filter((e) => e.height < 44),
          );
          expect(small, view).toEqual([]);
        }
      }
    }
  });
});
