import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The core module built by emscripten (scripts/serve-web.sh and scripts/test-web.sh build it):
// build-wasm/web/ by default, another folder through CORVANE_CORE_DIR.
const coreDir = resolve(__dirname, process.env.CORVANE_CORE_DIR ?? '../build-wasm/web');

function filesUnder(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

// Writes dist/sw.js from sw/sw.js with the list of every built file and a version that
// changes with their contents, so that each build replaces the cached one as a whole.
function serviceWorker(): Plugin {
  let outDir = 'dist';
  return {
    name: 'corvane-service-worker',
    apply: 'build',
    configResolved(config) {
      outDir = resolve(config.root, config.build.outDir);
    },
    closeBundle() {
      const files = filesUnder(outDir)
        .map((path) => relative(outDir, path).split('\\').join('/'))
        .filter((path) => path !== 'sw.js' && !path.endsWith('.map'))
        .sort();
      const hash = createHash('sha256');
      for (const file of files) hash.update(file).update(readFileSync(join(outDir, file)));
      // Navigations are answered with index.html (sw/sw.js), so './' needs no copy of its own.
      const precache = files.map((f) => `./${f}`);
      const source = readFileSync(resolve(__dirname, 'sw/sw.js'), 'utf8')
        .replace('self.__BUILD_VERSION__', JSON.stringify(hash.digest('hex').slice(0, 16)))
        .replace('self.__PRECACHE__', JSON.stringify(precache));
      writeFileSync(join(outDir, 'sw.js'), source);
    },
  };
}

// iconv-lite, the page's CP932 encoder, defines every code page it knows in one module, each
// with its tables (Chinese and Korean ones among them) that a bundler cannot leave out by itself.
// The app only ever encodes CP932: this keeps, of iconv-lite's definitions, the double-byte codec
// and the Shift_JIS family (shiftjis and its aliases cp932, ms932, windows31j, ...) with its one
// table. A newer iconv-lite whose files no longer read as expected stops the build rather than
// carrying every table again.
function cp932OnlyEncodings(): Plugin {
  const encodings = /[\\/]node_modules[\\/]iconv-lite[\\/]encodings[\\/]index\.js$/;
  const dbcsData = /[\\/]node_modules[\\/]iconv-lite[\\/]encodings[\\/]dbcs-data\.js$/;
  return {
    name: 'corvane-cp932-only',
    enforce: 'pre',
    load(file) {
      // The modules themselves, not the proxies the CommonJS plugin makes of them (ids with a query).
      if (file.startsWith('\0') || file.includes('?')) return null;
      if (encodings.test(file)) {
        return [
          '"use strict";',
          'var modules = [require("./internal"), require("./dbcs-codec"), require("./dbcs-data")];',
          'for (var i = 0; i < modules.length; i++)',
          '  for (var enc in modules[i])',
          '    if (Object.prototype.hasOwnProperty.call(modules[i], enc)) exports[enc] = modules[i][enc];',
        ].join('\n');
      }
      if (dbcsData.test(file)) {
        const source = readFileSync(file, 'utf8');
        const from = source.indexOf("'shiftjis': {");
        const to = source.indexOf("'cp932': 'shiftjis',");
        const family = from < 0 || to < from ? '' : source.slice(from, to + "'cp932': 'shiftjis',".length);
        const tables = family.match(/require\('[^']*'\)/g) ?? [];
        if (tables.length !== 1 || tables[0] !== "require('./tables/shiftjis.json')")
          throw new Error(`${file}: no Shift_JIS definition where it used to be; update corvane-cp932-only in vite.config.ts`);
        return `"use strict";\nmodule.exports = {\n${family}\n};\n`;
      }
      return null;
    },
  };
}

// What the page and its workers share (the core module's glue; the CP932 encoder with the
// Buffer and string decoder it needs) goes to chunks of its own: every worker is bundled on its own, and the same modules
// make the same chunk with the same name, so a browser fetches and the service worker keeps
// each of them once.
function sharedChunk(id: string): string | undefined {
  // The shop's text editor and what it needs, loaded with the shop view only.
  if (/\/node_modules\/(@codemirror|@lezer|@marijn|style-mod|w3c-keyname|crelt)\//.test(id)) return 'editor';
  if (id.includes('/node_modules/') && !id.includes('/node_modules/preact/')) return 'cp932';
  if (id.startsWith(coreDir)) return 'core';
  return undefined;
}

export default defineConfig({
  base: './',
  resolve: {
    alias: [
      { find: /^corvane-core\/wasm\?url$/, replacement: join(coreDir, 'corvane_core.wasm') + '?url' },
      { find: /^corvane-core$/, replacement: join(coreDir, 'corvane_core.js') },
      { find: /^corvane-core\/boot-words\.json$/, replacement: join(coreDir, 'boot-words.json') },
    ],
  },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  worker: {
    format: 'es',
    plugins: () => [cp932OnlyEncodings()],
    rollupOptions: { output: { manualChunks: sharedChunk } },
  },
  build: {
    outDir: 'dist',
    target: 'es2022',
    assetsInlineLimit: 0,
    emptyOutDir: true,
    rollupOptions: {
      output: { manualChunks: sharedChunk },
      onwarn(warning, warn) {
        // The emscripten glue names its wasm file relative to itself; the page passes the
        // compiled module in, so that reference is never used.
        if (warning.message.includes('corvane_core.wasm')) return;
        warn(warning);
      },
    },
  },
  plugins: [cp932OnlyEncodings(), serviceWorker()],
  test: {
    fileParallelism: false,
    projects: [
      {
        test: { name: 'unit', include: ['tests/unit/**/*.test.ts'], environment: 'node' },
      },
      {
        test: {
          name: 'e2e',
          include: ['tests/e2e/**/*.test.ts'],
          environment: 'node',
          testTimeout: 60000,
          hookTimeout: 120000,
        },
      },
    ],
  },
});
