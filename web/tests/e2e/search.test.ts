// The map search in the browser against the command-line tool: the same rows for a link, the
// same CSV bytes, the database kept across a reload and rebuilt when its stored copy is damaged.
// The database is built once in the browser (and once natively, for the expected output).
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { SHOP_SETTINGS, SHOP_TOOL_OPTIONS, writeShopFiles } from './shop-fixtures';
import { launchChromium } from '../support/browser.mjs';
import { chooseFile, download, openSite, runTool, toolOutput as corvane, type Site } from '../support/site';

const BUILD_MS = 300_000;

let work: string;
let db: string;
let site: Site;
let page: Page;

const LINK = '?view=search&boss=9,C&level=90-&seeds=0000-7FFF&sort=1,10';
const TOOL = ['search', '--boss', '9,C', '--level', '90-', '--seeds', '0000-7FFF', '--sort', '1', '--sort', '10'];

async function tableRows(on: Page = page): Promise<string[][]> {
  return on.$$eval('[data-testid=search-results] tbody tr', (rows) => rows.map((r) => Array.from(r.querySelectorAll('td'), (td) => td.textContent ?? '')));
}

/** What `corvane search` writes for the options: its header and rows, each split at the commas. */
function toolTable(options: string[]): string[][] {
  return corvane([...options, '--db', db])
    .toString('utf8')
    .split('\n')
    .filter((l) => l !== '')
    .map((l) => l.split(','));
}

async function waitForResults(): Promise<void> {
  await page.waitForSelector('[data-testid=search-results] tbody tr', { timeout: BUILD_MS });
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), 'corvane-search-e2e-'));
  db = join(work, 'mapdata.bin');
  corvane(['build-db', '--threads', '1', '--out', db]);
  site = await openSite();
  const context = await site.browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true });
  page = await context.newPage();
  await page.goto(site.url + LINK);
  await waitForResults();
}, BUILD_MS + 60_000);

afterAll(async () => {
  await site?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

/** The SHA-256 digest of the database copy the page keeps, empty while there is none. */
function keptDigest(): Promise<string> {
  return page.evaluate(
    () =>
      new Promise<string>((done, fail) => {
        const open = indexedDB.open('corvane-mapdb', 1);
        open.onerror = () => fail(open.error);
        open.onsuccess = () => {
          const get = open.result.transaction('files').objectStore('files').get('mapdata.bin');
          get.onsuccess = () => done((get.result as { sha256: string } | undefined)?.sha256 ?? '');
        };
      }),
  );
}

describe('map search', () => {
  it('builds the same database as the native builder and keeps it in the browser', async () => {
    expect(await page.getAttribute('section.msearch', 'data-db')).toBe('built');
    // The rows show first; the copy is digested and kept after them.
    await expect.poll(keptDigest, { timeout: 30_000 }).toBe(createHash('sha256').update(readFileSync(db)).digest('hex'));
  });

  it('shows for a link the rows the tool writes for the same query and order', async () => {
    const expected = toolTable(TOOL);
    const header = await page.$$eval('[data-testid=search-results] thead th', (ths) => ths.map((th) => th.textContent?.replace(/[▲▼ ]+$/, '') ?? ''));
    expect(header).toEqual(expected[0]);
    const rows = await tableRows();
    expect(rows.length).toBeGreaterThan(5);
    expect(rows).toEqual(expected.slice(1, 1 + rows.length));
    const summary = await page.textContent('[data-testid=search-summary]');
    expect(summary).toContain(`${expected.length - 1}個/393216中`);
    // The last rows, after scrolling to the end of the virtual table.
    await page.$eval('.msearch-table', (el) => el.scrollTo(0, el.scrollHeight));
    await page.waitForFunction((n) => {
      const rows = document.querySelectorAll('[data-testid=search-results] tbody tr');
      return rows.length > 0 && rows[rows.length - 1].getAttribute('aria-rowindex') === String(n + 1);
    }, expected.length - 1);
    const last = await tableRows();
    expect(last).toEqual(expected.slice(expected.length - last.length));
  });

  it('downloads CSV byte for byte as the tool writes it, Shift_JIS and UTF-8, all rows or the selected', async () => {
    const sjis = corvane([...TOOL, '--sjis', '--db', db]);
    expect((await download(page, '全行をCSVで保存')).equals(sjis)).toBe(true);
    await page.getByLabel('UTF-8 (LF)').check();
    expect((await download(page, '全行をCSVで保存')).equals(corvane([...TOOL, '--db', db]))).toBe(true);
    await page.getByLabel('UTF-8 (LF)').uncheck();
    await page.$eval('.msearch-table', (el) => el.scrollTo(0, 0));
    const rows = page.locator('[data-testid=search-results] tbody tr');
    await rows.nth(1).click();
    await rows.nth(3).click({ modifiers: ['Shift'] });
    const lines = sjis.toString('latin1').split('\r\n');
    const selected = Buffer.from([lines[0], ...lines.slice(2, 5)].map((l) => l + '\r\n').join(''), 'latin1');
    expect((await download(page, '選択範囲をCSVで保存')).equals(selected)).toBe(true);
  });

  it('marks a criterion it cannot read and keeps the rows it shows', async () => {
    const before = await tableRows();
    await page.fill('input[name=level]', '5-x');
    await page.getByRole('button', { name: '検索', exact: true }).click();
    await expect
      .poll(() => page.textContent('.msearch-message'))
      .toBe('LV：「5-x」は範囲として読めません（a-b、a-、-b）。読めない条件があるので検索しませんでした。');
    expect(await page.getAttribute('input[name=level]', 'aria-invalid')).toBe('true');
    expect(await tableRows()).toEqual(before);
    await page.fill('input[name=level]', '90-');
  });

  it('opens the stored database after a reload without building it again', async () => {
    await page.goto(site.url + '?view=search&s-chests=1,2&seeds=8000-&sort=LV');
    await waitForResults();
    expect(await page.getAttribute('section.msearch', 'data-db')).toBe('stored');
    const rows = await tableRows();
    expect(rows).toEqual(toolTable(['search', '--s-chests', '1,2', '--seeds', '8000-', '--sort', 'LV']).slice(1, 1 + rows.length));
  });

  it('goes back to the previous results: a new search adds a history entry', async () => {
    const link2 = toolTable(['search', '--s-chests', '1,2', '--seeds', '8000-', '--sort', 'LV']);
    await page.fill('input[name=level]', '95-');
    await page.getByRole('button', { name: '検索', exact: true }).click();
    await page.waitForURL(/level=95-/);
    const fresh = toolTable(['search', '--s-chests', '1,2', '--level', '95-', '--seeds', '8000-']);
    await expect.poll(async () => (await tableRows())[0]).toEqual(fresh[1]);
    await page.goBack();
    await page.waitForURL((url) => !url.search.includes('level='));
    await expect.poll(async () => (await tableRows())[0]).toEqual(link2[1]);
  });

  it("searches the window's first seed range for a link without seeds", async () => {
    await page.goto(site.url + '?view=search&boss=9,C&level=90-');
    await waitForResults();
    const expected = toolTable(['search', '--boss', '9,C', '--level', '90-', '--seeds', '0000-7FFF']);
    const rows = await tableRows();
    expect(rows).toEqual(expected.slice(1, 1 + rows.length));
    expect(await page.textContent('[data-testid=search-summary]')).toContain(`${expected.length - 1}個/393216中`);
    expect(await page.inputValue('input[name=seeds]')).toBe('0000-7FFF');
    await page.waitForURL(/seeds=0000-7FFF/);
  });

  it(
    'rebuilds a damaged stored copy, and a cancelled build leaves nothing stored',
    async () => {
      await page.evaluate(
        () =>
          new Promise<void>((done, fail) => {
            const open = indexedDB.open('corvane-mapdb', 1);
            open.onsuccess = () => {
              const tx = open.result.transaction('files', 'readwrite');
              const files = tx.objectStore('files');
              const get = files.get('mapdata.bin');
              get.onsuccess = () => {
                const record = get.result as { bytes: ArrayBuffer };
                new Uint8Array(record.bytes)[1000] ^= 0x55;
                files.put(record, 'mapdata.bin');
              };
              tx.oncomplete = () => done();
              tx.onerror = () => fail(tx.error);
            };
          }),
      );
      await page.goto(site.url + LINK);
      await page.waitForSelector('section.msearch[data-db=building]');
      await page.getByRole('button', { name: '中止' }).click();
      await page.waitForSelector('section.msearch[data-db=cancelled]');
      // In the window's words, with the seconds the build took.
      expect(await page.textContent('.msearch-db')).toMatch(/^データベースの作成を中止しました（\d+\.\d 秒）。何も保存していません。 /);
      // The damaged copy is still not read: the next visit builds again, to the end.
      await page.goto(site.url + LINK);
      await page.waitForSelector('section.msearch[data-db=building]');
      await page.waitForSelector('section.msearch[data-db=built]', { timeout: BUILD_MS });
      await waitForResults();
      const rows = await tableRows();
      expect(rows).toEqual(toolTable(TOOL).slice(1, 1 + rows.length));
    },
    BUILD_MS + 60_000,
  );

  it('gives the shop planner its map names once the database is built', async () => {
    // The shop reads the copy the search keeps, which is stored just after the rows show.
    await expect.poll(keptDigest, { timeout: 30_000 }).toBe(createHash('sha256').update(readFileSync(db)).digest('hex'));
    const { mapFile, iniFile } = await writeShopFiles(work);
    await page.goto(site.url + '?view=shop');
    await page.waitForSelector('section.shop');
    for (const [button, file] of [
      ['INIを読み込む', iniFile],
      ['読み込み', mapFile],
    ])
      await chooseFile(page, button, file);
    await expect.poll(() => page.locator('.shop-products li').count()).toBeGreaterThan(6);
    for (const [name, value] of SHOP_SETTINGS) await page.fill(`input[name=${name}]`, value);
    await page.getByLabel('商品番号での順番を表示').check();
    await page.getByRole('button', { name: '検索', exact: true }).click();
    const tool = runTool(['shop', mapFile, iniFile, ...SHOP_TOOL_OPTIONS, '--mapdata', db]);
    const expected = tool.stdout.toString('utf8');
    expect(expected).toMatch(/LV\d+/i);
    await expect.poll(() => page.inputValue('[data-testid=shop-report-text]')).toBe(expected);
  });

  it(
    'works for the visit on a plain http address, where the browser keeps no copy, and says so',
    async () => {
      // The site as a player hosts it on the local network: plain http under a name that is not
      // 127.0.0.1 or localhost, so the page is no secure context (no digest, no service worker).
      const browser = await launchChromium(['--host-resolver-rules=MAP corvane.test 127.0.0.1']);
      try {
        const lan = await browser.newPage({ viewport: { width: 1280, height: 800 } });
        const errors: string[] = [];
        lan.on('pageerror', (e) => errors.push(String(e)));
        await lan.goto(site.url.replace('127.0.0.1', 'corvane.test') + LINK);
        expect(await lan.evaluate(() => isSecureContext)).toBe(false);
        await lan.waitForSelector('section.msearch[data-db=built], section.msearch[data-db=failed]', { timeout: BUILD_MS });
        expect(await lan.getAttribute('section.msearch', 'data-db')).toBe('built');
        await expect.poll(() => lan.textContent('.msearch-db')).toContain('https か 127.0.0.1 で開いたページでだけ保存できます');
        await lan.waitForSelector('[data-testid=search-results] tbody tr');
        const rows = await tableRows(lan);
        expect(rows).toEqual(toolTable(TOOL).slice(1, 1 + rows.length));
        expect(errors).toEqual([]);
      } finally {
        await browser.close();
      }
    },
    BUILD_MS + 60_000,
  );
});
