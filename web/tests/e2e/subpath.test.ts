// The built site hosted under a sub-path (http://127.0.0.1:PORT/suite/), as a project's pages
// are on a shared host: the timer and the map search work there, and once a new version is
// installed by the service worker the page offers to reload. The site is a copy of web/dist,
// so that a new version can be put in its place.
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/browser.mjs';
import { pageGrid, toolGrid } from '../support/grid';
import { serveDirectory } from '../support/server.mjs';
import { CORVANE, DIST, toolOutput } from '../support/site';

const BUILD_MS = 300_000;

let work: string;
let copy: string;
let server: { url: string; close(): Promise<void> };
let browser: Browser;
const contexts: BrowserContext[] = [];
// Everything the pages said on the console or threw, and every file asked for outside the
// sub-path: a page that works under a sub-path has neither.
let complaints: string[] = [];

beforeAll(async () => {
  if (!existsSync(CORVANE)) throw new Error(`${CORVANE} is missing: build the tool first`);
  work = mkdtempSync(join(tmpdir(), 'corvane-subpath-'));
  copy = join(work, 'site');
  cpSync(DIST, copy, { recursive: true });
  server = await serveDirectory(copy, 0, {
    base: '/suite/',
    onServe: (path, status) => {
      if (status === 404) complaints.push(`not found: ${path || 'outside /suite/'}`);
    },
  });
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

afterEach(async () => {
  for (const context of contexts.splice(0)) await context.close();
  const said = complaints;
  complaints = [];
  expect(said).toEqual([]);
});

async function openPage(query: string): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'ja-JP' });
  contexts.push(context);
  const page = await context.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') complaints.push(`${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => complaints.push(`pageerror: ${error.message}`));
  await page.goto(server.url + query);
  return page;
}

describe('the site under a sub-path', () => {
  it('runs the chest timer of a link', async () => {
    expect(server.url).toMatch(/\/suite\/$/);
    const page = await openPage('?view=timer&rank=B7&seed=3CA2&floor=8&from=-5');
    expect(await pageGrid(page)).toEqual(toolGrid('B7', '3CA2', 8, -5));
  });

  it(
    'builds the map database and shows the rows the tool finds',
    async () => {
      const db = join(work, 'mapdata.bin');
      toolOutput(['build-db', '--threads', '1', '--out', db]);
      const options = ['--boss', '9,C', '--level', '90-', '--seeds', '0000-0FFF', '--sort', '1', '--sort', '10'];
      const expected = toolOutput(['search', ...options, '--db', db])
        .toString('utf8')
        .split('\n')
        .filter((line) => line !== '')
        .slice(1)
        .map((line) => line.split(','));
      expect(expected.length).toBeGreaterThan(0);
      const page = await openPage('?view=search&boss=9,C&level=90-&seeds=0000-0FFF&sort=1,10');
      await page.waitForSelector('[data-testid=search-results] tbody tr', { timeout: BUILD_MS });
      const rows = await page.$$eval('[data-testid=search-results] tbody tr', (trs) =>
        trs.map((tr) => Array.from(tr.querySelectorAll('td'), (td) => td.textContent ?? '')),
      );
      expect(rows).toEqual(expected.slice(0, rows.length));
    },
    BUILD_MS + 60_000,
  );

  it('offers to reload once a new version is installed, and reloads when asked', async () => {
    const page = await openPage('?view=timer&rank=8D&seed=C2FE&floor=3&from=0');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, undefined, { timeout: 30000 });
    const grid = await pageGrid(page);
    const offer = page.getByRole('status').filter({ hasText: '新しい版を入れました' });
    expect(await offer.count()).toBe(0);

    // A new build: the service worker's version changes, and the browser's update check finds it.
    const sw = join(copy, 'sw.js');
    const source = readFileSync(sw, 'utf8');
    const next = source.replace(/const VERSION = "([0-9a-f]+)"/, (_, version: string) => `const VERSION = "${version}-next"`);
    expect(next).not.toBe(source);
    writeFileSync(sw, next);
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration())?.update());
    await offer.waitFor({ timeout: 30000 });

    await offer.getByRole('button', { name: '再読み込み' }).click();
    await page.waitForFunction(() => document.querySelector('.update-offer') === null);
    expect(await pageGrid(page)).toEqual(grid);
    expect(await page.evaluate(() => location.pathname)).toBe('/suite/');
  });
});
