// The chest timer's grid two ways: as the command-line tool prints it and as the page shows it.
import iconv from 'iconv-lite';
import type { Page } from 'playwright-core';
import { toolOutput } from './site';

/** The tool's chest grid (Shift_JIS, fixed byte columns: 6 for the second, 21 per chest). */
export function toolGrid(rank: string, seed: string, floor: number, from: number): { letters: string[]; rows: string[][] } {
  const out = toolOutput(['chests', rank, seed, '--floor', String(floor), '--from', String(from), '--sjis']);
  const lines: Buffer[] = [];
  let start = 0;
  for (let i = 0; i + 1 < out.length; i++) {
    if (out[i] === 0x0d && out[i + 1] === 0x0a) {
      lines.push(out.subarray(start, i));
      start = i + 2;
    }
  }
  const field = (line: Buffer, from: number, width: number) => iconv.decode(line.subarray(from, from + width), 'cp932').trim();
  const chests = (line: Buffer) => [0, 1, 2].map((k) => field(line, 6 + 21 * k, 21));
  return {
    letters: chests(lines[0]),
    rows: lines.slice(1).map((line) => [field(line, 0, 6), ...chests(line)]),
  };
}

/** The grid as the page shows it, once the view is up (the core loads after the page does). */
export async function pageGrid(page: Page): Promise<{ letters: string[]; rows: string[][] }> {
  await page.waitForSelector('[data-testid=grid]');
  return page.$eval('[data-testid=grid]', (table) => ({
    letters: [...table.querySelectorAll('thead th')].slice(1).map((th) => th.textContent ?? ''),
    rows: [...table.querySelectorAll('tbody tr')].map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent ?? '')),
  }));
}
