// Serves the built site (web/dist) on 127.0.0.1: node scripts/serve.mjs [PORT]. Any static file
// server does as well; this one sets the types of .wasm and .webmanifest and takes a free port
// when the asked one is in use.
import { serveDirectory } from '../tests/support/server.mjs';

const dist = new URL('../dist', import.meta.url).pathname;
const port = Number.parseInt(process.argv[2] ?? '8080', 10);
let server;
try {
  server = await serveDirectory(dist, port);
} catch {
  server = await serveDirectory(dist, 0);
}
console.log(`Web app: ${server.url}`);
console.log('Ctrl+C stops the server.');
const stop = () => server.close().then(() => process.exit(0));
process.on('SIGINT', stop);
process.on('SIGTERM', stop);
