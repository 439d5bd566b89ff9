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
      const precache = ['./', ...files.map((f) => `./${f}`)];
      const source = readFileSync(resolve(__dirname, 'sw/sw.js'), 'utf8')
        .replace('self.__BUILD_VERSION__', JSON.stringify(hash.digest('hex').slice(0, 16)))
        .replace('self.__PRECACHE__', JSON.stringify(precache));
      writeFileSync(join(outDir, 'sw.js'), source);
    },
  };
}

export default defineConfig({
  base: './',
  resolve: {
    alias: [
      { find: /^corvane-core\/wasm\?url$/, replacement: join(coreDir, 'corvane_core.wasm') + '?url' },
      { find: /^corvane-core$/, replacement: join(coreDir, 'corvane_core.js') },
    ],
  },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  worker: { format: 'es' },
  build: {
    outDir: 'dist',
    target: 'es2022',
    assetsInlineLimit: 0,
    emptyOutDir: true,
    rollupOptions: {
      onwarn(warning, warn) {
        // The emscripten glue names its wasm file relative to itself; the page passes the
        // compiled module in, so that reference is never used.
        if (warning.message.includes('corvane_core.wasm')) return;
        warn(warning);
      },
    },
  },
  plugins: [serviceWorker()],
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
