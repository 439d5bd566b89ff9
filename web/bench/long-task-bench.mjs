#!/usr/bin/env node
// By-hand benchmark of the page's main thread under large and hostile input: for each import,
// paste and page below, the longest task the browser reports (PerformanceObserver, 'longtask')
// between the action and the answer on screen, and how many tasks ran over 250 ms. Files are
// handed over by path, as a player picks them, so that the figures hold no copying of the
// benchmark's own. Not a test: it prints figures.
//
//   node bench/long-task-bench.mjs      (needs web/dist: scripts/build-web.sh)
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import iconv from 'iconv-lite';
import { launchChromium } from '../tests/support/browser.mjs';
import { serveDirectory } from '../tests/support/server.mjs';

const web = new URL('..', import.meta.url).pathname;
const work = mkdtempSync(join(tmpdir(), 'corvane-longtask-'));
const server = await serveDirectory(join(web, 'dist'));
const browser = await launchChromium();
const LIMIT = 250;

function file(name, content) {
  const path = join(work, name);
  writeFileSync(path, content);
  return path;
}

async function openPage(query) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, locale: 'ja-JP' });
  await context.addInitScript(() => {
    window.__longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longTasks.push(entry.duration);
    }).observe({ type: 'longtask', buffered: true });
  });
  const page = await context.newPage();
  await page.goto(server.url + query);
  return page;
}

// The tasks that ran from the action until the answer is on screen (and a moment after it, for
// the drawing that follows).
async function measure(page, label, act, answered) {
  await page.waitForTimeout(300);
  await page.evaluate(() => {
    window.__longTasks = [];
  });
  const start = Date.now();
  await act();
  await answered();
  const ms = Date.now() - start;
  await page.waitForTimeout(500);
  const tasks = await page.evaluate(() => window.__longTasks);
  const longest = tasks.length ? Math.max(...tasks) : 0;
  const over = tasks.filter((d) => d > LIMIT).length;
  console.log(`${label.padEnd(58)} answer ${String(ms).padStart(6)} ms   longest task ${longest.toFixed(0).padStart(5)} ms   over ${LIMIT} ms: ${over}`);
  return longest;
}

async function choose(page, button, path) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: button, exact: true }).click()]);
  await chooser.setFiles(path);
}

// A paste over the whole of one of the shop's text boxes, as Ctrl+A and Ctrl+V give it: the
// text is made in the page (unit repeated count times, or count lines of unit and a number), so
// that no megabytes of the benchmark's own cross into it.
async function pasteInto(page, box, unit, count, numbered = false) {
  await page.click(`${box} .cm-content`);
  await page.keyboard.press('ControlOrMeta+A');
  await page.$eval(
    `${box} .cm-content`,
    (content, [piece, times, lines]) => {
      const data = new DataTransfer();
      data.setData('text/plain', lines ? Array.from({ length: times }, (_, i) => `${piece}${i}`).join('\n') : piece.repeat(times));
      content.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    },
    [unit, count, numbered],
  );
}

// Waits until the page shows what the action gave: the function is run in the page on arg.
const shows = (page, test, arg) => () => page.waitForFunction(test, arg, { timeout: 120_000 });
const optionsAtLeast = (page, n) => shows(page, (least) => document.querySelectorAll('.registered select option').length >= least, n);
const textHas = (page, selector, text) => shows(page, ([s, t]) => [...document.querySelectorAll(s)].some((e) => e.textContent?.includes(t)), [selector, text]);

const results = [];
try {
  // ---- the chest timer's registered maps ----
  const timer = await openPage('?view=timer&rank=B7&seed=3CA2&floor=8');
  await timer.waitForSelector('[data-testid=grid]');
  await timer.locator('details.manage summary').click();
  const input = timer.locator('.manage input[type=file]');
  const maps = (n) => Buffer.from('[map]\r\n' + Array.from({ length: n }, (_, i) => `01 ${i.toString(16).toUpperCase().padStart(4, '0')}\r\n`).join(''));
  const random = Buffer.alloc(4_500_000);
  for (let i = 0; i < random.length; i++) random[i] = (i * 2654435761) >>> 24;
  const timerCases = [
    ['timer: pelmora.ini of 9,999 maps (taken)', () => input.setInputFiles(file('maps10k.ini', maps(9_999))), optionsAtLeast(timer, 10_000)],
    ['timer: 4.5 MB of random bytes (refused)', () => input.setInputFiles(file('random.ini', random)), textHas(timer, '.manage .note', 'random.ini')],
    [
      'timer: pelmora.ini of 60,000 maps (refused)',
      () => input.setInputFiles(file('maps60k.ini', maps(60_000))),
      textHas(timer, '.manage .note', 'maps60k.ini'),
    ],
    ['timer: the map on view registered, the 10,000th', () => timer.getByRole('button', { name: 'この地図を登録' }).click(), optionsAtLeast(timer, 10_001)],
  ];
  for (const [label, act, answered] of timerCases) results.push(await measure(timer, label, act, answered));

  // ---- the shop planner ----
  const shop = await openPage('?view=shop');
  await shop.waitForSelector('section.shop');
  const readPaste = async (unit, count, numbered) => {
    await pasteInto(shop, '.shop-paste', unit, count, numbered);
    await shop.getByRole('button', { name: '貼り付けを読む' }).click();
  };
  const nearCap = 'B7,3CA2\r\n'.repeat(Math.floor((4 * 1024 * 1024 - 1) / 9));
  const shopCases = [
    [
      'shop: a page of 10,001 products (refused)',
      () => choose(shop, 'ページを開く', file('huge-list.html', '<table>' + '<tr><td>1</td><td>P</td></tr>'.repeat(10_001) + '</table>')),
      textHas(shop, '.shop-problem', 'huge-list.html'),
    ],
    ['shop: a 5 MB paste (refused)', () => readPaste('x', 5_000_000, false), textHas(shop, '.shop-problem', '4 MiB')],
    ['shop: a paste of 150,000 names (over the cap)', () => readPaste('せかいじゅのは', 150_000, true), textHas(shop, '.shop-problem', '10000')],
    [
      'shop: an INI of 2 MB junk (refused)',
      () => choose(shop, 'INIを読み込む', file('junk.ini', random.subarray(0, 2_000_000))),
      textHas(shop, '.shop-problem', 'junk.ini'),
    ],
    [
      'shop: a map file of 10^6 lines (refused)',
      () => choose(shop, '読み込み', file('million.txt', 'B7,3CA2\r\n'.repeat(1_000_000))),
      textHas(shop, '.shop-status', 'million.txt'),
    ],
    [
      'shop: a map file just under 4 MiB (taken)',
      () => choose(shop, '読み込み', file('big.txt', iconv.encode(nearCap, 'cp932'))),
      textHas(shop, '.shop-status', 'big.txt'),
    ],
    [
      'shop: 100,000 unusable lines pasted in the map list',
      () => pasteInto(shop, '.shop-maplist', 'x\n', 100_000),
      textHas(shop, '[data-testid=shop-unused]', '99990'),
    ],
  ];
  for (const [label, act, answered] of shopCases) results.push(await measure(shop, label, act, answered));
  console.log(`longest of all: ${Math.max(...results).toFixed(0)} ms`);
} finally {
  await browser.close();
  await server.close();
  rmSync(work, { recursive: true, force: true });
}
