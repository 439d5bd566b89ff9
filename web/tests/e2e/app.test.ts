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
    for (const [rank, seed] of [
      ['1B7', '3CA2'],
      ['xyz', '12345'],
      ['F8', '0'],
    ]) {
      await page.goto(site.url + `?view=report&rank=${rank}&seed=${seed}`);
      await expect.poll(() => reportText(page)).toBe(tool('report', rank, seed).text);
    }
  });
});

describe('the chest timer', () => {
  it('shows the grid the tool prints for the key, floor and seconds of a link', async () => {
    for (const [rank, seed, floor, from] of [
      ['B7', '3CA2', 8, -5],
      ['8D', 'C2FE', 15, 100],
      ['B7', '3c-a2', 3, 6],
    ] as const) {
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

  it('keeps the registered maps when a file is no pelmora.ini or holds more maps than a list may', async () => {
    const page = await openPage('?view=timer&rank=B7&seed=3CA2&floor=8', DESKTOP);
    await page.locator('details.manage summary').click();
    const input = page.locator('input[type=file]');
    await input.setInputFiles({ name: 'mine.ini', mimeType: 'text/plain', buffer: iconv.encode('[map]\r\n8D C2FE 怒れる大地\r\n', 'cp932') });
    const registered = page.getByRole('combobox', { name: '登録済みの地図' }).locator('option');
    await expect.poll(() => registered.allTextContents()).toEqual(['登録済みの地図', '8D C2FE 怒れる大地']);

    // 2 MB of random bytes, 100 kB of them, and 60,000 maps: each refused whole, with the reason.
    const random = Buffer.alloc(2_000_000);
    for (let i = 0; i < random.length; i++) random[i] = (i * 2654435761) >>> 24;
    const many = Buffer.from('[map]\r\n' + Array.from({ length: 60_000 }, (_, i) => `01 ${i.toString(16).padStart(4, '0')}\r\n`).join(''));
    for (const [name, buffer, why] of [
      ['random.ini', random, '1 MiB を超えています'],
      ['random-small.ini', random.subarray(0, 100_000), 'テキストファイルではありません'],
      ['many.ini', many, '登録できるのは一覧ごとに 10000 件までです'],
    ] as const) {
      await input.setInputFiles({ name, mimeType: 'text/plain', buffer });
      await expect.poll(() => page.locator('.manage .note').textContent()).toBe(`${name} は読み込みません（${why}）`);
      expect(await registered.allTextContents()).toEqual(['登録済みの地図', '8D C2FE 怒れる大地']);
    }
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

/** The WCAG contrast ratio of two CSS colours (rgb() or rgba() as getComputedStyle gives them). */
function contrast(a: string, b: string): number {
  const luminance = (css: string) => {
    const [r, g, b] = (css.match(/[\d.]+/g) ?? []).slice(0, 3).map((v) => Number(v) / 255);
    const channel = (c: number) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// A stand-in for the browser's audio output that records every tone it is asked to start: the
// audio clock it had then, the page's clock, and the moment asked for. Its latency is 60 ms.
const RECORDING_AUDIO = `(() => {
  const started = [];
  window.__tones = started;
  class Param { setValueAtTime() {} linearRampToValueAtTime() {} }
  class Node { connect(next) { return next; } disconnect() {} }
  class Oscillator extends Node {
    constructor(context) { super(); this.context = context; this.frequency = { value: 0 }; this.type = 'sine'; }
    start(when) { started.push({ when, audioNow: this.context.currentTime, pageNow: performance.now(), hertz: this.frequency.value }); }
    stop() {}
  }
  class Gain extends Node { constructor() { super(); this.gain = new Param(); } }
  class FakeAudio {
    constructor() { this.state = 'running'; this.outputLatency = 0.06; this.baseLatency = 0.005; this.destination = new Node(); }
    get currentTime() { return performance.now() / 1000 - 7; }
    resume() { return Promise.resolve(); }
    createGain() { return new Gain(); }
    createOscillator() { return new Oscillator(this); }
  }
  window.AudioContext = FakeAudio;
})();`;

describe('the chest timer at the console', () => {
  /** The cell of the grid row of a second (from -5 on view) and chest column 1..3. */
  const cellAt = (page: Page, row: number, column: number) => page.locator('[data-testid=grid] tbody tr').nth(row).locator('td').nth(column);
  const text = async (page: Page, selector: string) => (await page.locator(selector).first().textContent()) ?? '';

  it('keeps the run, its target, floor and shift through a view change, and all but the clock through a reload', async () => {
    const page = await openPage('?view=timer&rank=B7&seed=3CA2&floor=8&from=-5', PHONE, async (p) => {
      await p.clock.install({ time: 0 });
    });
    await page.clock.pauseAt(60000);
    await cellAt(page, 14, 2).click(); // second 9, column 2
    const target = await text(page, '.readout-target');
    expect(target).toContain('目標: 8階 9秒 2列');
    await page.keyboard.press('F7');
    await page.keyboard.press('F7');
    expect(await text(page, '.shift')).toBe('補正 +2 秒');
    await page.getByRole('button', { name: '開始' }).click();
    await page.clock.runFor(2500);
    expect(await text(page, '[data-testid=readout-second]')).toBe('-1'); // -5 + 2 s shift + 2.5 s

    // Another view: the clock runs on, its readout in the bar.
    await page.getByRole('tab', { name: '地図', exact: true }).click();
    await page.waitForSelector('[data-testid=report]');
    await page.clock.runFor(3000);
    await expect.poll(() => text(page, '[data-testid=timer-badge] .badge-second')).toBe('2');
    expect(await text(page, '[data-testid=timer-badge] .badge-left')).toBe('あと 6.5 秒');

    // Back: the same run, target, floor and shift.
    await page.getByRole('tab', { name: '宝箱タイマー' }).click();
    await page.waitForSelector('[data-testid=grid]');
    await page.clock.runFor(500);
    expect(await text(page, '[data-testid=readout-second]')).toBe('3');
    expect(await text(page, '[data-testid=countdown]')).toBe('あと 6.0 秒');
    expect(await text(page, '.readout-target')).toBe(target);
    expect(await text(page, '.shift')).toBe('補正 +2 秒');
    expect(page.url()).toContain('floor=8');
    expect(await page.getByRole('combobox', { name: '階', exact: true }).inputValue()).toBe('8');
    expect(await page.locator('td.target').count()).toBe(1);

    // A reload keeps the map, floor, target and shift; the clock waits for the next start.
    await page.keyboard.press('F5');
    await page.clock.resume(); // a page loads on running timers
    await page.reload();
    await page.waitForSelector('[data-testid=grid]');
    expect(await page.getByRole('combobox', { name: '階', exact: true }).inputValue()).toBe('8');
    expect(await text(page, '.readout-target')).toBe(target);
    expect(await text(page, '.shift')).toBe('補正 +2 秒');
    expect(await page.getByRole('button', { name: '開始' }).count()).toBe(1);
    expect(await text(page, '[data-testid=countdown]')).toBe('（停止中）');
    // The cue settings come back too.
    await page.locator('details.panel-section summary', { hasText: '合図' }).click();
    await page.locator('input[name=offsetMs]').fill('-120');
    await page.locator('input[name=offsetMs]').dispatchEvent('change');
    await page.reload();
    await page.waitForSelector('[data-testid=grid]');
    expect(await page.locator('input[name=offsetMs]').inputValue()).toBe('-120');
  });

  it('starts the clock at the tap, however long the audio output takes to start', async () => {
    // An audio output whose creation blocks the page for half a second, as some browsers' do,
    // and a target kept from the last visit, so that 開始 is the page's first touch.
    const setup = `(() => {
      localStorage.setItem('corvane.timer', 'rank=B7\\nseed=3CA2\\nfloor=8\\nfrom=-5\\nshift=0\\ntarget=8,7,1\\n');
      class SlowAudio {
        constructor() {
          const until = new Event('t').timeStamp + 500;
          while (new Event('t').timeStamp < until) {}
          window.__audioReadyAt = performance.now();
          this.state = 'running'; this.currentTime = 0; this.destination = {};
        }
        resume() { return Promise.resolve(); }
      }
      window.AudioContext = SlowAudio;
    })();`;
    const page = await openPage('?view=timer&rank=B7&seed=3CA2&floor=8&from=-5', PHONE, (p) => p.addInitScript(setup));
    expect(await text(page, '.readout-target')).toContain('目標: 8階 7秒 1列'); // 12 s after a start at -5
    await page.getByRole('button', { name: '開始' }).click();
    await page.waitForFunction(() => performance.now() > (window as unknown as { __audioReadyAt: number }).__audioReadyAt + 50);
    const [left, now, audioReadyAt] = await page.evaluate(
      () =>
        [
          document.querySelector('[data-testid=countdown]')?.textContent ?? '',
          performance.now(),
          (window as unknown as { __audioReadyAt: number }).__audioReadyAt,
        ] as const,
    );
    const secondsLeft = Number(/あと ([\d.]+) 秒/.exec(left)?.[1]);
    // The countdown rounds up to tenths and is drawn at the clock's 10 ms polls: the start it
    // tells lies at most about 110 ms after the real one.
    const startedAt = now + secondsLeft * 1000 - 12000;
    expect(startedAt).toBeLessThan(audioReadyAt - 250);
  });

  it('schedules every tone ahead on the audio clock, early by the output latency, and shifts the cues as set', async () => {
    for (const offsetMs of [0, -150]) {
      const page = await openPage('?view=timer&rank=B7&seed=3CA2&floor=8&from=-5', DESKTOP, async (p) => {
        await p.addInitScript(RECORDING_AUDIO);
        await p.clock.install({ time: 0 });
      });
      await page.clock.pauseAt(60000);
      if (offsetMs !== 0) {
        await page.locator('details.panel-section summary', { hasText: '合図' }).click();
        await page.locator('input[name=offsetMs]').fill(String(offsetMs));
        await page.locator('input[name=offsetMs]').dispatchEvent('change');
      }
      await cellAt(page, 12, 1).click(); // second 7
      const startedAt = await page.evaluate(() => performance.now());
      await page.getByRole('button', { name: '開始' }).click();
      await page.clock.runFor(13000);
      const tones = await page.evaluate(() => (window as unknown as { __tones: { when: number; audioNow: number; pageNow: number; hertz: number }[] }).__tones);
      // Three short tones a second apart before the target (12 s after the start) and a long one at it.
      expect(tones.map((t) => t.hertz)).toEqual([880, 880, 880, 1760]);
      tones.forEach((tone, i) => {
        const lead = tone.when - tone.audioNow;
        expect(lead, `tone ${i} placed ahead`).toBeGreaterThanOrEqual(0.05);
        // Heard the output's latency after it starts, at the page's time of the cue.
        const heardAt = tone.pageNow + lead * 1000 + 60;
        expect(Math.abs(heardAt - (startedAt + 9000 + 1000 * i + offsetMs)), `tone ${i} heard at its instant`).toBeLessThan(5);
      });
    }
  });

  it('keeps the readout and the target cell in view on a phone while the clock runs, in both colour schemes', async () => {
    for (const colorScheme of ['light', 'dark'] as const) {
      const context = await site.browser.newContext({ viewport: { width: 360, height: 800 }, locale: 'ja-JP', colorScheme });
      contexts.push(context);
      const page = await context.newPage();
      page.on('pageerror', (error) => complaints.push(`pageerror: ${error.message}`));
      await page.clock.install({ time: 0 });
      // No floor in the link: the first floor that has chests (B1 and B2 of this map have none).
      await page.goto(site.url + '?view=timer&rank=B7&seed=3CA2&from=-5');
      await page.waitForSelector('[data-testid=grid]');
      await page.clock.pauseAt(60000);
      expect(await page.getByRole('combobox', { name: '階', exact: true }).inputValue()).toBe('3');
      expect((await pageGrid(page)).rows[12][1]).not.toBe('');
      await page.keyboard.press('ArrowLeft');
      await expect.poll(() => page.locator('.no-chests').textContent()).toBe('この階には宝箱がありません');
      await page.clock.resume();
      await page.goto(site.url + '?view=timer&rank=B7&seed=3CA2&floor=8&from=-5');
      await page.waitForSelector('[data-testid=grid]');
      await page.clock.pauseAt(120000);

      // No tab label and no item name breaks onto a second line.
      const lines = await page.evaluate(() =>
        [...document.querySelectorAll('[role=tab], [data-testid=grid] td')]
          .filter((e) => (e.textContent ?? '') !== '')
          .map((e) => {
            const range = document.createRange();
            range.selectNodeContents(e);
            const tops = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
            return { text: e.textContent, lines: tops.size, fits: (e as HTMLElement).scrollWidth <= (e as HTMLElement).clientWidth };
          })
          .filter((e) => e.lines !== 1 || !e.fits),
      );
      expect(lines, colorScheme).toEqual([]);

      const widths = () => page.$$eval('[data-testid=grid] thead th', (ths) => ths.map((th) => th.getBoundingClientRect().width));
      const before = await widths();
      await cellAt(page, 20, 1).click(); // second 15, the last row
      await page.getByRole('button', { name: '開始' }).click();
      for (let step = 0; step < 18; step++) {
        await page.clock.runFor(1000);
        const inView = await page.evaluate(() => {
          const box = (selector: string) => document.querySelector(selector)!.getBoundingClientRect();
          const readout = box('.readout');
          const target = box('td.target');
          return readout.top >= 0 && readout.bottom <= innerHeight && target.top >= readout.bottom - 1 && target.bottom <= innerHeight;
        });
        expect(inView, `${colorScheme}, ${step + 1} s after the start`).toBe(true);
        if (step === 9) {
          // 10 s after the start: the cues of a target 20 s ahead (three shorts from 17 s on) have not come.
          expect(await widths()).toEqual(before);
        }
      }
      const countdownSize = await page.$eval('[data-testid=countdown]', (e) => parseFloat(getComputedStyle(e).fontSize));
      expect(countdownSize).toBeGreaterThanOrEqual(48);
      // The flash of a cue (the last short one, a second before the target at 20 s) and the target text.
      await page.clock.runFor(1020);
      await expect.poll(() => page.locator('.readout.flash').count()).toBe(1);
      const colours = await page.$eval('.readout.flash', (e) => {
        const style = (el: Element) => getComputedStyle(el);
        return {
          background: style(e).backgroundColor,
          countdown: style(e.querySelector('[data-testid=countdown]')!).color,
          target: style(e.querySelector('.readout-target')!).color,
        };
      });
      expect(contrast(colours.countdown, colours.background), colorScheme).toBeGreaterThanOrEqual(4.5);
      expect(contrast(colours.target, colours.background), colorScheme).toBeGreaterThanOrEqual(4.5);
      await page.clock.runFor(600);
      const plain = await page.evaluate(() => ({
        background: getComputedStyle(document.querySelector('.readout')!).backgroundColor,
        target: getComputedStyle(document.querySelector('.readout-target')!).color,
      }));
      expect(contrast(plain.target, plain.background), `${colorScheme} target text`).toBeGreaterThanOrEqual(4.5);
    }
  });

  it("offers the cue settings with the ranges and defaults pelmora's panel has", async () => {
    const page = await openPage('?view=timer&rank=B7&seed=3CA2&floor=8&from=-5', DESKTOP);
    await page.locator('details.panel-section summary', { hasText: '合図' }).click();
    const boxes = await page.$$eval('details.panel-section input[name]', (inputs) =>
      inputs.map((i) => {
        const input = i as HTMLInputElement;
        return [input.name, input.min, input.max, input.step, input.value].join(' ');
      }),
    );
    // pelmora's panel: 0..10 short cues (3), 100..5000 ms apart in steps of 100 (1000), volume
    // 0..100 (60), the shift -500..+500 ms in steps of 10 (0).
    expect(boxes).toEqual(['shortCount 0 10 1 3', 'spacingMs 100 5000 100 1000', 'volume 0 100 1 60', 'offsetMs -500 500 10 0']);
  });

  it('says what a link was read as where its texts are not what it wrote', async () => {
    const page = await openPage('?view=timer&rank=ZZ&seed=3CA2&from=abc');
    await expect
      .poll(() => page.getByRole('alert').allTextContents())
      .toEqual(['RANK「ZZ」は16進数として読めないため、RANK 02 の地図を表示しています', '秒「abc」は整数として読めないため、-5 秒から表示しています']);
  });
});

describe('what the core binds, against the tool and the window', () => {
  it("cuts a long time table at the map window's cap and says so in the window's words", async () => {
    const page = await openPage('?view=report&rank=B7&seed=3CA2&count=5000', DESKTOP);
    // The report holds the window's cap of rows, as the tool writes them for that count.
    expect(await reportText(page)).toBe(tool('report', 'B7', '3CA2', '--count', '1000').text);
    expect(await page.textContent('.report-actions .note')).toBe('長さ 5000 は大きすぎるため、時刻表は 1000 行で打ち切りました。');
  });

  it("shows the search boxes with the tool's option names, the entries its help lists and the window's first seed range", async () => {
    const page = await openPage('?view=search', DESKTOP);
    await page.waitForSelector('.msearch-criteria input[name=boss]');
    const help = tool('help', 'search').text;
    const names = await page.$$eval('.msearch-criteria input', (inputs) => inputs.map((i) => (i as HTMLInputElement).name));
    const options = [...new Set([...help.matchAll(/--([a-z0-9]+(?:-[a-z0-9]+)*)/g)].map((m) => m[1]))].filter(
      (n) => !['seeds', 'sort', 'db', 'sjis'].includes(n),
    );
    expect(names.filter((n) => n !== 'seeds').sort()).toEqual(options.sort());
    expect(names).toHaveLength(23);
    const entries = (name: string) => page.$eval(`input[name=${name}]`, (input) => [...((input as HTMLInputElement).list?.options ?? [])].map((o) => o.value));
    // The lists as the help spells them: every entry, or the first and last of a range.
    expect((await entries('rank')).join(' ')).toBe(help.match(/--rank R\s+rank class: ([0-9A-F ]+)\n/)![1].trim());
    expect((await entries('terrain')).join(' ')).toBe(help.match(/--terrain T\s+(\S.*)\n/)![1].trim());
    const spans: [string, RegExp][] = [
      ['enemy-rank', /enemy rank (\d+)\.\.(\d+)/],
      ['depth', /number of floors (\d+)\.\.(\d+)/],
      ['level', /level (\d+)\.\.(\d+)/],
      ['s-chests', /S, A, B, C, D, E, F, G, H, I: (\d+)\.\.(\d+)/],
      ['i-chests', /S, A, B, C, D, E, F, G, H, I: (\d+)\.\.(\d+)/],
    ];
    for (const [name, pattern] of spans) {
      const [, first, last] = help.match(pattern)!;
      const listed = await entries(name);
      expect([listed[0], listed[listed.length - 1], listed.length], name).toEqual([first, last, Number(last) - Number(first) + 1]);
    }
    for (const flag of ['no-enemies', 'only-one', 'reduced']) expect(await entries(flag)).toEqual(['無', '有']);
    expect(await page.inputValue('input[name=seeds]')).toBe(help.match(/the window starts with ([0-9A-F]{4}-[0-9A-F]{4})/)![1]);
  });

  it('says that the search worker could not start instead of waiting for it', async () => {
    const context = await site.browser.newContext({ viewport: DESKTOP, locale: 'ja-JP', serviceWorkers: 'block' });
    contexts.push(context);
    const page = await context.newPage();
    // The worker's script never arrives (its console error is the point here, not a complaint).
    await page.route(/searchWorker[^/]*\.js/, (route) => route.abort());
    await page.goto(site.url + '?view=search&boss=9,C');
    await page.waitForSelector('section.msearch[data-db=failed]');
    expect(await page.textContent('.msearch-db')).toMatch(/^検索ワーカー を起動できませんでした（.+）$/);
  });
});
