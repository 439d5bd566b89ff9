#!/usr/bin/env node
// By-hand benchmark of the map search and the shop planner in the browser: the database build
// in a worker against the native single-thread build, a search over every key, sorting all
// 786,432 rows, and a rare-hit shop search against the native tool. Not a test: it prints
// figures and the ratios to the native runs made right before, on the same machine.
//
//   node web/bench/search-shop-bench.mjs [--core build-wasm/web/corvane_core.js] [--corvane build/bin/corvane]
//
// Needs the core module (scripts/build-web.sh builds it) and the native tool. The worker is
// bundled here with esbuild (Vite's own), with iconv-lite as the core's CP932 encoder, as the
// app hands it over.

import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { build } from 'esbuild';
import { launchChromium } from '../tests/support/browser.mjs';

function arg(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] : fallback;
}

const web = new URL('..', import.meta.url).pathname;
const core = resolve(arg('--core', join(web, '..', 'build-wasm', 'web', 'corvane_core.js')));
const corvane = resolve(arg('--corvane', 'build/bin/corvane'));
const work = mkdtempSync(join(tmpdir(), 'corvane-bench-'));

// The rare-hit case of the native shop benchmark: 16 of 40 products, three connections, N = 10,
// M = 4, both inn actions, guest rooms 3 to 6, same offsets kept, ten maps; no hit.
const SEEDS = [0x0032, 0x0e5c, 0x3ca2, 0x1234, 0xabcd, 0x0001, 0x7fff, 0x8000, 0xc2fe, 0x54f8];
const mapList = ['; rank,seed', ...SEEDS.map((s) => `02,${s.toString(16).toUpperCase().padStart(4, '0')}`)].join('\r\n') + '\r\n';
const products = Array.from({ length: 40 }, (_, i) => `P${i}`);
const ini =
  '[list]\r\n' + products.map((p) => `ITEM=${p}\r\n`).join('') + '[target]\r\n' +
  products.filter((_, i) => i % 2 === 0 && i <= 30).map((p) => `ITEM=${p}\r\n`).join('');
const shopArgs = ['--actions', '10', '--kinds', '4', '--connections', '3', '--cutoff', '30', '--guest-room', '--same', '--no-mapdata'];
writeFileSync(join(work, 'maps.txt'), mapList);
writeFileSync(join(work, 'vantrel.ini'), ini);

function timed(command, args) {
  const start = performance.now();
  const run = spawnSync(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  if (run.status !== 0 && run.status !== 1) throw new Error(`${command} ${args.join(' ')}: ${run.stderr}`);
  return { ms: performance.now() - start, stdout: run.stdout };
}

console.log('native single-thread build ...');
// Each build three times on both sides, the best compared: one run swings with the machine's load.
const nativeBuildMs = [0, 1, 2].map(() => timed(corvane, ['build-db', '--threads', '1', '--out', join(work, 'mapdata.bin')]).ms);
const nativeShop = [0, 1, 2].map(() => timed(corvane, ['shop', join(work, 'maps.txt'), join(work, 'vantrel.ini'), ...shopArgs]).ms);

// The page only starts a worker; the worker does all the work, as the app's do.
const workerSource = `
import { Buffer } from 'buffer';
globalThis.Buffer ??= Buffer;
const iconv = (await import('iconv-lite')).default;
const factory = (await import(${JSON.stringify(core)})).default;
const M = await factory({
  cp932Encode: (text) => new Uint8Array(iconv.encode(text, 'cp932')),
  locateFile: (name) => './core/' + name,
});
const out = {};
const s = new M.SearchSession();
let t;
out.buildMs = [];
for (let i = 0; i < 3; i++) {
  t = performance.now();
  s.beginBuild();
  for (let seed = 0; seed < 65536; seed += 256) {
    s.buildSeeds(seed, seed + 256);
    await new Promise((r) => { const c = new MessageChannel(); c.port1.onmessage = r; c.port2.postMessage(0); });
  }
  s.finishBuild();
  out.buildMs.push(performance.now() - t);
}
const blank = Array(22).fill('');
out.searchMs = [];
for (let i = 0; i < 5; i++) { t = performance.now(); out.hits = s.search(blank, '0000-FFFF', []).hits; out.searchMs.push(performance.now() - t); }
out.sortMs = [];
for (const column of [10, 2, 1, 25]) { t = performance.now(); s.sort(column); out.sortMs.push(performance.now() - t); }
const shop = new M.ShopSession();
const enc = (text) => new TextEncoder().encode(text);
const list = shop.readIni(enc(${JSON.stringify(ini)}));
const maps = enc(${JSON.stringify(mapList)});
const settings = { texts: ['10', '4', '3', '30', '3', '6', '30', '63'], innActions: true, guestRoom: true, productOrder: false, sameOffsets: true, listOffsets: false };
out.shopMs = [];
for (let i = 0; i < 3; i++) { t = performance.now(); out.shop = shop.search(maps, list, settings, () => {}); out.shopMs.push(performance.now() - t); }
out.image = s.image();
postMessage(out);
`;
const page = `<!doctype html><meta charset="utf-8"><script type="module">
const w = new Worker('./bench-worker.js', { type: 'module' });
w.onmessage = (e) => { window.benchResult = e.data; };
w.onerror = (e) => { window.benchResult = { error: String(e.message) }; };
</script>`;

const bundle = await build({
  stdin: { contents: workerSource, resolveDir: web, loader: 'js' },
  bundle: true,
  format: 'esm',
  platform: 'browser',
  write: false,
  logLevel: 'error',
});
const workerBundle = bundle.outputFiles[0].text;

const server = createServer((req, res) => {
  const url = new URL(req.url, 'http://x');
  const send = (type, body) => { res.writeHead(200, { 'content-type': type }); res.end(body); };
  if (url.pathname === '/') return send('text/html', page);
  if (url.pathname === '/bench-worker.js') return send('text/javascript', workerBundle);
  if (url.pathname.startsWith('/core/')) {
    const file = join(dirname(core), basename(url.pathname));
    try {
      return send(file.endsWith('.wasm') ? 'application/wasm' : 'text/javascript', readFileSync(file));
    } catch {
      res.writeHead(404).end();
      return;
    }
  }
  res.writeHead(404).end();
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const { port } = server.address();

const browser = await launchChromium();
try {
  const tab = await browser.newPage();
  await tab.goto(`http://127.0.0.1:${port}/`);
  console.log('browser worker build, search, sort, shop ...');
  await tab.waitForFunction(() => window.benchResult, null, { timeout: 600_000, polling: 500 });
  const r = await tab.evaluate(() => {
    const b = window.benchResult;
    if (b.error) return b;
    return { ...b, image: null, imageBytes: Array.from(b.image.subarray(0, 0)), imageLength: b.image.length, digest: null };
  });
  if (r.error) throw new Error(r.error);
  const same = await tab.evaluate(async () => {
    const d = await crypto.subtle.digest('SHA-256', window.benchResult.image);
    return Array.from(new Uint8Array(d), (b) => b.toString(16).padStart(2, '0')).join('');
  });
  const nativeDigest = spawnSync('sha256sum', [join(work, 'mapdata.bin')]).stdout.toString().split(' ')[0];
  const best = (xs) => Math.min(...xs);
  const fmt = (ms) => `${ms.toFixed(1)} ms`;
  const runs = (xs) => xs.map((m) => m.toFixed(0)).join(', ');
  console.log(
    `database build: browser worker best ${fmt(best(r.buildMs))} of ${runs(r.buildMs)}, native --threads 1 best ${fmt(best(nativeBuildMs))} of ${runs(nativeBuildMs)}, ratio ${(best(r.buildMs) / best(nativeBuildMs)).toFixed(2)} (goal <= 2.5); same bytes: ${same === nativeDigest}`,
  );
  console.log(`search over all keys: best ${fmt(best(r.searchMs))} of ${r.searchMs.map((m) => m.toFixed(1)).join(', ')} (${r.hits} hits; goal < 50 ms)`);
  console.log(`sort of ${r.hits} rows (LV, 地図名, S, ｵﾝﾘｰﾓﾝｽﾀｰ): ${r.sortMs.map((m) => m.toFixed(1)).join(', ')} ms (goal < 300 ms)`);
  console.log(`rare-hit shop search N = 10: browser best ${fmt(best(r.shopMs))}, native process best ${fmt(best(nativeShop))}, ratio ${(best(r.shopMs) / best(nativeShop)).toFixed(2)} (goal <= 3); outcome ${r.shop.outcome}, tried ${r.shop.tried}`);
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
