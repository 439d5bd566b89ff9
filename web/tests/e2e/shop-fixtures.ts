// The desktop files the shop tests feed the page and the tool: a map file and a vantrel.ini.
import { readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

const ROOT = resolve(__dirname, '../../..');

// A map file as the desktop writes it: Shift_JIS, CR LF, a comment, a switched-off line.
export const MAP_LINES = ['; rank,seed, ... ,通称', '02,0032,見本', 'BB,0E5C,予備', 'B7,3CA2,ロッカー', '$B7,1111,休み', 'C9,8000'];

/** Writes maps.txt and vantrel.ini (the sample INI's product list, three products ticked). */
export async function writeShopFiles(dir: string): Promise<{ mapFile: string; iniFile: string }> {
  const mapFile = join(dir, 'maps.txt');
  const iniFile = join(dir, 'vantrel.ini');
  const text = readFileSync(join(ROOT, 'fuzz/corpus/product_ini/vantrel.ini')).toString('latin1');
  const list = text.slice(0, text.indexOf('[target]'));
  const items = list.split('\r\n').filter((l) => l.startsWith('ITEM='));
  writeFileSync(iniFile, Buffer.from(list + '[target]\r\n' + [items[1], items[4], items[6]].map((l) => l + '\r\n').join(''), 'latin1'));
  const iconv = (await import('iconv-lite')).default;
  writeFileSync(mapFile, iconv.encode(MAP_LINES.join('\r\n') + '\r\n', 'cp932'));
  return { mapFile, iniFile };
}

export const SHOP_SETTINGS: [string, string][] = [
  ['NEdit', '3'],
  ['MEdit', '2'],
  ['CEdit', '2'],
  ['ZEdit', '5'],
];
export const SHOP_TOOL_OPTIONS = ['--actions', '3', '--kinds', '2', '--connections', '2', '--cutoff', '5', '--order'];
