// The shop planner in the browser against the command-line tool: the desktop's files go in and
// come out byte for byte, the search report reads as the tool's, and bad input leaves the lists.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { MAP_LINES, SHOP_SETTINGS, SHOP_TOOL_OPTIONS, writeShopFiles } from './shop-fixtures';
import { chooseFile, download, openSite, runTool, type Site } from '../support/site';

let work: string;
let mapFile: string;
let iniFile: string;
let site: Site;
let page: Page;

/** The text of one of the shop's text boxes (the map list, the paste box), as its lines show it. */
async function textIn(box: string): Promise<string> {
  return page.$$eval(`${box} .cm-line`, (lines) => lines.map((l) => (l.querySelector('.cm-placeholder') ? '' : (l.textContent ?? ''))).join('\n'));
}

/** Pastes text over the whole of a text box, as Ctrl+A and Ctrl+V do. */
async function pasteInto(box: string, text: string): Promise<void> {
  await page.click(`${box} .cm-content`);
  await page.keyboard.press('ControlOrMeta+A');
  await page.$eval(
    `${box} .cm-content`,
    (content, value) => {
      const data = new DataTransfer();
      data.setData('text/plain', value);
      content.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    },
    text,
  );
}

async function productNames(): Promise<string[]> {
  return page.$$eval('.shop-products li span', (spans) => spans.map((s) => s.textContent ?? ''));
}

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), 'corvane-shop-e2e-'));
  ({ mapFile, iniFile } = await writeShopFiles(work));
  site = await openSite();
  const context = await site.browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  page = await context.newPage();
  await page.goto(site.url + '?view=shop');
  await page.waitForSelector('section.shop');
});

afterAll(async () => {
  await site?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe('shop planner', () => {
  it('takes in the desktop files and gives them back byte for byte', async () => {
    await chooseFile(page, 'INIを読み込む', iniFile);
    await expect.poll(async () => (await productNames()).length).toBeGreaterThan(6);
    await chooseFile(page, '読み込み', mapFile);
    await expect.poll(() => textIn('.shop-maplist')).toBe(MAP_LINES.join('\n') + '\n');
    expect((await download(page, 'INIを保存')).equals(readFileSync(iniFile))).toBe(true);
    expect((await download(page, '保存')).equals(readFileSync(mapFile))).toBe(true);
    // Kept across a visit.
    await page.reload();
    await page.waitForSelector('section.shop');
    await expect.poll(() => textIn('.shop-maplist')).toBe(MAP_LINES.join('\n') + '\n');
    expect((await download(page, 'INIを保存')).equals(readFileSync(iniFile))).toBe(true);
  });

  it('writes the report the tool writes for the same lists and settings, styled', async () => {
    for (const [name, value] of SHOP_SETTINGS) await page.fill(`input[name=${name}]`, value);
    await page.getByLabel('商品番号での順番を表示').check();
    await page.getByRole('button', { name: '検索', exact: true }).click();
    await page.waitForSelector('.shop-search:not([disabled])');
    const tool = runTool(['shop', mapFile, iniFile, ...SHOP_TOOL_OPTIONS, '--no-mapdata']);
    const expected = tool.stdout.toString('utf8');
    expect(expected.split('\n').length).toBeGreaterThan(3);
    await expect.poll(() => page.inputValue('[data-testid=shop-report-text]')).toBe(expected);
    expect(await page.locator('.shop-report .shop-blue').count()).toBeGreaterThan(0);
    expect(await page.locator('.shop-report .shop-red').count()).toBeGreaterThan(0);
    expect(await page.locator('.shop-report .shop-bold').count()).toBeGreaterThan(0);
  });

  it('stops a long search at 中止, says so, and searches again after', async () => {
    const long: [string, string][] = [
      ['NEdit', '20'],
      ['MEdit', '4'],
      ['CEdit', '3'],
      ['ZEdit', '100'],
    ];
    for (const [name, value] of long) await page.fill(`input[name=${name}]`, value);
    // 中止 a frame after 検索, as soon as the page offers it.
    await page.evaluate(async () => {
      const button = (name: string) => [...document.querySelectorAll('button')].find((b) => b.textContent === name) as HTMLButtonElement;
      button('検索').click();
      while (button('中止').disabled) await new Promise((r) => requestAnimationFrame(r));
      button('中止').click();
    });
    await expect.poll(() => page.textContent('.shop-status')).toBe('検索を中断しました。');
    await page.waitForSelector('.shop-search:not([disabled])');
    for (const [name, value] of SHOP_SETTINGS) await page.fill(`input[name=${name}]`, value);
    await page.getByRole('button', { name: '検索', exact: true }).click();
    await page.waitForSelector('.shop-search:not([disabled])');
    await expect.poll(() => page.textContent('.shop-status')).not.toBe('検索を中断しました。');
  });

  it('enables the list buttons as the window does: a name to add, a row to move within the list', async () => {
    const enabled = async () =>
      Object.fromEntries(
        await Promise.all(
          ['↑', '↓', '削除', '追加', '名前変更'].map(async (name) => [name, await page.getByRole('button', { name, exact: true }).isEnabled()]),
        ),
      );
    const rows = page.locator('.shop-products li span');
    expect(await rows.count()).toBeGreaterThan(2);
    // A click on a row puts its name in the name box.
    await rows.first().click();
    expect(await enabled()).toEqual({ '↑': false, '↓': true, 削除: true, 追加: true, 名前変更: true });
    await page.fill('.shop-name input', '   ');
    expect(await enabled()).toEqual({ '↑': false, '↓': true, 削除: true, 追加: false, 名前変更: false });
    await rows.last().click();
    expect(await enabled()).toEqual({ '↑': true, '↓': false, 削除: true, 追加: true, 名前変更: true });
    await page.fill('.shop-name input', '');
  });

  it('says what it cannot read and keeps the lists', async () => {
    const names = await productNames();
    await pasteInto('.shop-paste', '<html><body><p>お知らせ</p></body></html>');
    await page.getByRole('button', { name: '貼り付けを読む' }).click();
    await expect.poll(() => page.textContent('.shop-problem[role=alert]')).toContain('商品リストがありません');
    expect(await productNames()).toEqual(names);
    await pasteInto('.shop-maplist', MAP_LINES.join('\n') + '\nxyz,12\n');
    await expect.poll(() => page.textContent('[data-testid=shop-unused]')).toContain('7行目');
  });
});

// The settings strip as vantrel's window shows it at start: the edits' labels and defaults,
// the group captions and the check boxes, all as the core gives them.
describe('shop planner settings', () => {
  it("starts with the window's labels, defaults and captions", async () => {
    const context = await site.browser.newContext({ viewport: { width: 1280, height: 900 } });
    const fresh = await context.newPage();
    await fresh.goto(site.url + '?view=shop');
    await fresh.waitForSelector('section.shop');
    const edits = [
      ['NEdit', '最大行動数', '4'],
      ['MEdit', '最大行動種類', '4'],
      ['CEdit', '接続回数', '1'],
      ['ZEdit', '打ち切り', '30'],
      ['KSEdit', '客室人数', '3'],
      ['KEEdit', '～', '6'],
    ];
    for (const [name, label, value] of edits) {
      expect(await fresh.inputValue(`input[name=${name}]`)).toBe(value);
      expect(await fresh.textContent(`label:has(input[name=${name}]) span`)).toBe(label);
    }
    const checks = await fresh.$$eval('.shop-check', (boxes) =>
      boxes.map((b) => [b.textContent ?? '', (b.querySelector('input') as HTMLInputElement).checked]),
    );
    expect(checks).toEqual([
      ['宿の出入りを含める', true],
      ['１階の客室を使う', false],
      ['商品番号での順番を表示', false],
      ['同一オフセットを表示', false],
      ['検索対象オフセットの表示', false],
    ]);
    // 最大行動数 0: the offset search's edits, with the arrows' step of 100 within 1..9999.
    await fresh.fill('input[name=NEdit]', '0');
    await expect.poll(() => fresh.inputValue('input[name=OSEdit]')).toBe('30');
    expect(await fresh.textContent('label:has(input[name=OSEdit]) span')).toBe('オフセット探索');
    await fresh.press('input[name=OSEdit]', 'ArrowUp');
    await expect.poll(() => fresh.inputValue('input[name=OSEdit]')).toBe('130');
    await fresh.fill('input[name=OEEdit]', '9950');
    await fresh.press('input[name=OEEdit]', 'ArrowUp');
    await expect.poll(() => fresh.inputValue('input[name=OEEdit]')).toBe('9999');
    await context.close();
  });
});

// Input a hostile player or a broken file gives: the core reads it in the shop worker with the
// desktop's caps and messages; the list on screen stays and the message says why.
describe('shop planner guards', () => {
  async function problem(): Promise<string> {
    return (await page.textContent('.shop-problem[role=alert]:not([data-testid])')) ?? '';
  }

  it('keeps the list when a page holds more than 10,000 products', async () => {
    const names = await productNames();
    const file = join(work, 'huge-list.html');
    writeFileSync(file, '<table>' + '<tr><td>1</td><td>P</td></tr>'.repeat(10_001) + '</table>');
    await chooseFile(page, 'ページを開く', file);
    await expect.poll(problem).toContain('huge-list.html の商品が 10000 件を超えています。商品リストはそのままです');
    expect(await productNames()).toEqual(names);
    // The list kept in the browser is the one on screen.
    await page.reload();
    await page.waitForSelector('section.shop');
    await expect.poll(productNames).toEqual(names);
  });

  it('keeps the list when the paste is larger than a page may be', async () => {
    const names = await productNames();
    await pasteInto('.shop-paste', 'x'.repeat(5 * 1000 * 1000));
    await page.getByRole('button', { name: '貼り付けを読む' }).click();
    await expect.poll(problem).toContain('貼り付けたテキストが 4 MiB を超えています。商品リストはそのままです');
    expect(await productNames()).toEqual(names);
  });

  it('keeps the list when the INI file is no vantrel.ini', async () => {
    const names = await productNames();
    const file = join(work, 'junk.ini');
    writeFileSync(file, Buffer.from([0x01, 0x02, 0xff, 0x0a, 0x42, 0x37, 0x2c, 0x33, 0x43]));
    await chooseFile(page, 'INIを読み込む', file);
    await expect.poll(problem).toContain('junk.ini は vantrel.ini ではありません');
    expect(await productNames()).toEqual(names);
  });

  it('keeps the map list when a map file is too large to be one, and names few of many unusable lines', async () => {
    const before = await textIn('.shop-maplist');
    const file = join(work, 'million.txt');
    writeFileSync(file, 'B7,3CA2\r\n'.repeat(1_000_000));
    await chooseFile(page, '読み込み', file);
    await expect.poll(() => page.textContent('.shop-status')).toBe('million.txt を読み込めません（4 MiB を超えています）');
    expect(await textIn('.shop-maplist')).toBe(before);

    // 100,000 lines pasted at once.
    await pasteInto('.shop-maplist', 'x\n'.repeat(100_000));
    await expect.poll(() => page.textContent('[data-testid=shop-unused]')).toContain('10行目ほか99990行は');
    await pasteInto('.shop-maplist', before);
    await expect.poll(() => page.locator('[data-testid=shop-unused]:has-text("ほか")').count()).toBe(0);
  });

  it('takes a map file just under 4 MiB whole and gives it back byte for byte', async () => {
    const before = await textIn('.shop-maplist');
    const file = join(work, 'large.txt');
    const line = 'B7,3CA2\r\n';
    writeFileSync(file, line.repeat(Math.floor((4 * 1024 * 1024) / line.length)));
    await chooseFile(page, '読み込み', file);
    await expect.poll(() => page.textContent('.shop-status')).toContain('large.txt');
    expect((await page.$$eval('.shop-maplist .cm-line', (lines) => lines[0]?.textContent)) ?? '').toBe('B7,3CA2');
    expect((await download(page, '保存')).equals(readFileSync(file))).toBe(true);
    // The editor takes it in parts; once all are in, an edit gives back the whole list.
    await page.waitForSelector('.shop-search:not([disabled])');
    await page.click('.shop-maplist .cm-content');
    await page.keyboard.press('ControlOrMeta+Home');
    await page.keyboard.type('x');
    await expect.poll(async () => (await download(page, '保存')).equals(Buffer.concat([Buffer.from('x'), readFileSync(file)]))).toBe(true);
    await pasteInto('.shop-maplist', before);
    await expect.poll(() => textIn('.shop-maplist')).toBe(before);
  });

  it('edits the map list from the keyboard: lines, undo', async () => {
    const before = await textIn('.shop-maplist');
    await pasteInto('.shop-maplist', '');
    await page.keyboard.type('B7,3CA2');
    await page.keyboard.press('Enter');
    await page.keyboard.type('8D,C2FE');
    await expect.poll(() => textIn('.shop-maplist')).toBe('B7,3CA2\n8D,C2FE');
    await page.keyboard.press('ControlOrMeta+Z');
    await expect.poll(() => textIn('.shop-maplist')).not.toBe('B7,3CA2\n8D,C2FE');
    await pasteInto('.shop-maplist', before);
    await expect.poll(() => textIn('.shop-maplist')).toBe(before);
  });

  it('says so when the browser refuses to keep the list, and shows the list as edited', async () => {
    const names = await productNames();
    await page.evaluate(() => {
      Storage.prototype.setItem = () => {
        throw new DOMException('full', 'QuotaExceededError');
      };
    });
    await page.fill('.shop-name input', 'せかいじゅのは');
    await page.getByRole('button', { name: '追加', exact: true }).click();
    await expect.poll(problem).toContain('商品リストを保存できませんでした');
    expect(await productNames()).toEqual([...names, 'せかいじゅのは']);
    // The map list likewise.
    await pasteInto('.shop-maplist', MAP_LINES.join('\n'));
    await expect.poll(() => page.textContent('[data-testid=shop-map-not-kept]')).toContain('地図リストを保存できませんでした');
    expect(await textIn('.shop-maplist')).toBe(MAP_LINES.join('\n'));
  });
});
