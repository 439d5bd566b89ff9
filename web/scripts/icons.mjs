// Makes the web app's icons from the suite's SVG icon (packaging/icons/pelmora.svg): the SVG
// itself, PNGs for the manifest and the home screen, and a maskable one on a plain backdrop,
// with the manifest that names them. Output goes to web/public/ (not tracked).
import { Resvg } from '@resvg/resvg-js';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const source = readFileSync(join(web, '..', 'packaging', 'icons', 'pelmora.svg'), 'utf8');
const out = join(web, 'public', 'icons');
mkdirSync(out, { recursive: true });

function png(svg, size, file) {
  const image = new Resvg(svg, { fitTo: { mode: 'width', value: size } }).render();
  writeFileSync(join(out, file), image.asPng());
}

// The maskable icon keeps its picture inside the safe circle (80 %) on a filled square.
const inner = source.replace(/<\?xml[^>]*>\s*/, '').replace(/<!--[\s\S]*?-->/g, '');
const maskable = `<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
<rect width="64" height="64" fill="#f4efe4"/><g transform="translate(9.6 9.6) scale(0.7)">${inner}</g></svg>`;

writeFileSync(join(out, 'icon.svg'), source);
for (const size of [180, 192, 512]) png(source, size, `icon-${size}.png`);
png(maskable, 512, 'maskable-512.png');

const manifest = {
  name: '宝箱タイマー・地図',
  short_name: '宝箱タイマー',
  description: '宝の地図のレポートと宝箱タイマー（オフラインで動きます）',
  lang: 'ja',
  start_url: './?view=timer',
  scope: './',
  display: 'standalone',
  background_color: '#f7f5f0',
  theme_color: '#33506e',
  icons: [
    { src: 'icons/icon.svg', sizes: 'any', type: 'image/svg+xml' },
    { src: 'icons/icon-192.png', sizes: '192x192', type: 'image/png' },
    { src: 'icons/icon-512.png', sizes: '512x512', type: 'image/png' },
    { src: 'icons/maskable-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
  ],
};
writeFileSync(join(web, 'public', 'manifest.webmanifest'), JSON.stringify(manifest, null, 2) + '\n');
