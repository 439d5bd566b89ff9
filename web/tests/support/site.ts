// What the end-to-end tests share: the built site (web/dist) served on a free port and Debian's
// Chromium, both started and stopped by the test file; the native command-line tool
// (CORVANE_BIN, else build/bin/corvane) that gives the expected output; and the page's file
// choosers and downloads.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser, Page } from 'playwright-core';
import { launchChromium } from './browser.mjs';
import { serveDirectory } from './server.mjs';

export const DIST = fileURLToPath(new URL('../../dist', import.meta.url));
export const CORVANE = resolve(fileURLToPath(new URL('../../..', import.meta.url)), process.env.CORVANE_BIN ?? 'build/bin/corvane');

export interface Site {
  url: string;
  browser: Browser;
  close(): Promise<void>;
}

/** The built site on 127.0.0.1 (at the root, or under base such as '/suite/') and a browser for it. */
export async function openSite(base = '/'): Promise<Site> {
  const server = await serveDirectory(DIST, 0, { base });
  const browser = await launchChromium();
  return {
    url: server.url,
    browser,
    close: async () => {
      await browser.close();
      await server.close();
    },
  };
}

/** A run of the command-line tool: its exit status and what it wrote. */
export function runTool(args: string[]): { status: number; stdout: Buffer; stderr: string } {
  const run = spawnSync(CORVANE, args, { stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 28 });
  return { status: run.status ?? -1, stdout: run.stdout, stderr: run.stderr.toString() };
}

/** What the tool writes; a failing run (exit status other than 0) fails the test. */
export function toolOutput(args: string[]): Buffer {
  const run = runTool(args);
  if (run.status !== 0) throw new Error(`corvane ${args.join(' ')}: ${run.stderr}`);
  return run.stdout;
}

/** Clicks the button and hands the file chooser it opens the file. */
export async function chooseFile(page: Page, button: string, path: string): Promise<void> {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: button, exact: true }).click()]);
  await chooser.setFiles(path);
}

/** Clicks the button and gives the bytes of the file it downloads. */
export async function download(page: Page, button: string): Promise<Buffer> {
  const [file] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: button, exact: true }).click()]);
  return readFileSync((await file.path())!);
}
