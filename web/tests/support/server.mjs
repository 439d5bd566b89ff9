// A static file server for the built site (web/dist) on 127.0.0.1 and a free port, started and
// stopped by the tests themselves.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

/** @type {Record<string, string>} */
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};

/**
 * @param {string} root
 * @param {number} [port] 0 for any free port
 * @param {{ base?: string, onServe?: (path: string, status: number, bytes: number) => void }} [options]
 *   base: the path the site is served under ('/suite/'; default '/'), anything outside it is
 *   not found; onServe: told of every answer (the file's path under root, status, body bytes).
 * @returns {Promise<{ url: string, close(): Promise<void> }>}
 */
export async function serveDirectory(root, port = 0, { base: prefix = '/', onServe } = {}) {
  const base = resolve(root);
  const server = createServer(async (request, response) => {
    let served = '';
    try {
      const path = decodeURIComponent(new URL(request.url ?? '/', 'http://localhost').pathname);
      if (!path.startsWith(prefix)) throw new Error('outside');
      let file = normalize(join(base, path.slice(prefix.length - 1)));
      if (file !== base && !file.startsWith(base + sep)) throw new Error('outside');
      let info = await stat(file);
      if (info.isDirectory()) {
        file = join(file, 'index.html');
        info = await stat(file);
      }
      served = file.slice(base.length + 1);
      // A validator, as any web server gives one: the browser's copy is asked again with it,
      // and an unchanged file answers 304 without its body.
      const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
      const headers = { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream', 'cache-control': 'no-cache', etag };
      if (request.headers['if-none-match'] === etag) {
        response.writeHead(304, headers);
        response.end();
        onServe?.(served, 304, 0);
        return;
      }
      const body = await readFile(file);
      response.writeHead(200, headers);
      response.end(body);
      onServe?.(served, 200, body.length);
    } catch {
      response.writeHead(404, { 'content-type': 'text/plain' });
      response.end('not found');
      onServe?.(served, 404, 0);
    }
  });
  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done(undefined));
  });
  const { port: bound } = /** @type {import('node:net').AddressInfo} */ (server.address());
  return {
    url: `http://127.0.0.1:${bound}${prefix}`,
    close: () =>
      new Promise((done) => {
        server.closeAllConnections();
        server.close(() => done(undefined));
      }),
  };
}
