// The web app's speed, measured in Debian's Chromium (run by hand; prints figures):
//   - a map report (the compute command: generate + report, bytes out and decoded) once the
//     core module is loaded;
//   - one tick of the running chest timer as the timer view does it (the session's tick, the
//     readout's texts decoded, and the grid with its marks read back);
//   - the download of a first visit, gzip-compressed, counted at the server: a timer link until
//     its grid is up, then until the service worker holds the whole app (the offline copy), with
//     every file the visit fetched more than once; and the size of the whole offline copy.
// Needs build-wasm/web (the core module) and web/dist (the site): scripts/build-web.sh.
//   node bench/bench.mjs
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { build } from 'esbuild';
import { launchChromium, launchWithProfile } from '../tests/support/browser.mjs';
import { serveDirectory } from '../tests/support/server.mjs';

const web = new URL('..', import.meta.url).pathname;
const coreDir = process.env.CORVANE_CORE_DIR ?? join(web, '..', 'build-wasm', 'web');
const dist = join(web, 'dist');

function files(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

// iconv-lite's CP932 encoder for a bare page, as window.cp932Encode (bundled by esbuild, Vite's own).
async function cp932EncoderScript() {
  const source = `
import { Buffer } from 'buffer';
globalThis.Buffer ??= Buffer;
import iconv from 'iconv-lite';
window.cp932Encode = (text) => new Uint8Array(iconv.encode(text, 'cp932'));
`;
  const bundle = await build({
    stdin: { contents: source, resolveDir: web, loader: 'js' },
    bundle: true,
    format: 'iife',
    platform: 'browser',
    write: false,
    logLevel: 'error',
  });
  return bundle.outputFiles[0].text;
}

const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;

// Download sizes.
const all = files(dist).filter((f) => !f.endsWith('.map'));
const gz = (f) => gzipSync(readFileSync(f), { level: 9 }).length;
const allBytes = all.reduce((n, f) => n + gz(f), 0);

// A first visit of a timer link in a fresh profile: the files the page loads (sw.js aside), and,
// as the server sees it, every file whose body it sent (a 304 sends none) until the service
// worker controls the page, having kept the whole app.
async function firstVisit() {
  const served = [];
  const server = await serveDirectory(dist, 0, {
    onServe: (path, status) => {
      if (status === 200) served.push(path);
    },
  });
  const profile = mkdtempSync(join(tmpdir(), 'corvane-bench-profile-'));
  const context = await launchWithProfile(profile, { viewport: { width: 360, height: 740 }, locale: 'ja-JP' });
  try {
    const tab = context.pages()[0] ?? (await context.newPage());
    // What the page itself asks for (the service worker's own fetches are not the page's).
    const page = [];
    tab.on('requestfinished', (request) => {
      const path = decodeURIComponent(new URL(request.url()).pathname).slice(1);
      page.push(path === '' ? 'index.html' : path);
    });
    await tab.goto(`${server.url}?view=timer&rank=B7&seed=3CA2&floor=8&from=-5`);
    await tab.waitForSelector('[data-testid=grid] tbody tr');
    await tab.waitForFunction(() => navigator.serviceWorker.controller !== null, undefined, { timeout: 60000 });
    return { page: [...new Set(page)].filter((p) => p !== 'sw.js'), visit: [...served] };
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
    await server.close();
  }
}
const visit = await firstVisit();
const bytesOf = (paths) => paths.reduce((n, p) => n + gz(join(dist, p)), 0);
const twice = visit.visit.filter((p, i) => visit.visit.indexOf(p) !== i);

// Timings in the browser, on the bare module.
const server = await serveDirectory(coreDir);
const browser = await launchChromium();
let figures;
try {
  const tab = await browser.newPage();
  await tab.goto(server.url + 'corvane_core.js'); // same origin for the module import
  await tab.addScriptTag({ content: await cp932EncoderScript() });
  figures = await tab.evaluate(async () => {
    const { default: create } = await import('./corvane_core.js');
    // The CP932 encoder the app hands the core: iconv-lite, from the script added above.
    const cp932Encode = window.cp932Encode;
    const core = await create({ cp932Encode });
    const enc = (s) => new TextEncoder().encode(s); // the keys are ASCII
    const sjis = new TextDecoder('shift_jis');
    const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];

    const keys = [
      ['B7', '3CA2'],
      ['8D', 'C2FE'],
      ['F8', 'FFFF'],
      ['02', '0000'],
      ['51', '1234'],
    ];
    const oneReport = (i) => {
      const [rank, seed] = keys[i % keys.length];
      const r = core.mapReport(enc(rank), enc(seed), enc('2'), enc('1'), true);
      sjis.decode(r.text);
    };
    for (let i = 0; i < 200; i++) oneReport(i); // warm-up: the engine's optimising tier
    const report = [];
    for (let i = 0; i < 400; i++) {
      const t0 = performance.now();
      oneReport(i);
      report.push(performance.now() - t0);
    }

    // One tick as the timer view does it every 10 ms; timed in batches of 100 ticks, since the
    // page's clock has a resolution of about 0.1 ms.
    const timer = new core.ChestTimer();
    timer.load(enc('8D'), enc('C2FE'));
    timer.setFloor(15);
    timer.setShown(-5);
    timer.start(0);
    timer.chooseCell(14, 1, 0);
    let ms = 0;
    const oneTick = () => {
      ms += 10;
      const tick = timer.tick(ms);
      if (tick.changed || tick.readoutChanged) {
        const readout = timer.readout(ms);
        sjis.decode(readout.second);
        sjis.decode(readout.countdown);
      }
      if (tick.changed) {
        const grid = timer.grid();
        for (const row of grid.cells) for (const cell of row) sjis.decode(cell);
      }
    };
    for (let i = 0; i < 3000; i++) oneTick();
    const ticks = [];
    for (let batch = 0; batch < 60; batch++) {
      const t0 = performance.now();
      for (let i = 0; i < 100; i++) oneTick();
      ticks.push((performance.now() - t0) / 100);
    }
    const gridTicks = [];
    for (let i = 0; i < 300; i++) {
      const t0 = performance.now();
      timer.tick(ms);
      const readout = timer.readout(ms);
      sjis.decode(readout.countdown);
      const grid = timer.grid();
      for (const row of grid.cells) for (const cell of row) sjis.decode(cell);
      gridTicks.push(performance.now() - t0);
    }
    timer.delete();
    return {
      reportMedian: median(report),
      reportMax: Math.max(...report),
      tickMedian: median(ticks),
      tickMax: Math.max(...ticks),
      gridMedian: median(gridTicks),
    };
  });
} finally {
  await browser.close();
  await server.close();
}

const ms = (v) => `${v.toFixed(3)} ms`;
console.log(`map report (generate + report + decode), 400 calls: median ${ms(figures.reportMedian)}, max ${ms(figures.reportMax)}`);
console.log(
  `timer tick (tick, readout when it changed, grid when it changed), 60 × 100 ticks: mean per tick median ${ms(figures.tickMedian)}, worst batch ${ms(figures.tickMax)}`,
);
console.log(`heaviest tick (tick + readout + grid with marks, all decoded), 300 ticks: median ${ms(figures.gridMedian)}`);
console.log(`timer link, first visit, what the page loads, gzip: ${kb(bytesOf(visit.page))} in ${visit.page.length} files (${visit.page.join(', ')})`);
console.log(
  `timer link, first visit until the service worker holds the app, gzip: ${kb(bytesOf(visit.visit))} in ${visit.visit.length} files; fetched twice: ${twice.length === 0 ? 'none' : twice.join(', ')}`,
);
console.log(`the whole offline copy (everything the service worker keeps), gzip: ${kb(allBytes)} in ${all.length} files`);
