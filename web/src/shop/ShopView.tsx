// ショッププランナー: the map list, the product list, the search settings and the styled report
// of the shop planner, with the search in a worker that 中止 ends at once.

import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { JSX } from 'preact';
import { registerView, type ViewProps } from '../app/views';
import { decode } from '../core/bridge';
import { CoreWorker } from '../core/workerClient';
import { downloadBytes } from '../search/download';
import * as products from './productList';
import type { ProductListJs, ProductListState } from './productList';
import { reportText, type ReportLine } from './report';
import { offsetSearch, restoreSettings, stepText, type ShopSettings } from './settings';
import type { JobName, JobResult, RunArgs } from '../core/jobs';
import type { PageReading, ReportRunJs, ShopJobs, ShopStart } from './shopWorker';
import { ShopStorage } from './storage';
import './shop.css';


const CHECKS: { key: keyof Omit<ShopSettings, 'texts'>; label: string }[] = [
  { key: 'innActions', label: '宿の出入りを含める' },
  { key: 'guestRoom', label: '１階の客室を使う' },
  { key: 'productOrder', label: '商品番号での順番を表示' },
  { key: 'sameOffsets', label: '同一オフセットを表示' },
  { key: 'listOffsets', label: '検索対象オフセットの表示' },
];

async function fileBytes(file: File): Promise<Uint8Array> {
  return new Uint8Array(await file.arrayBuffer());
}

function pickFile(accept: string): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.onchange = () => resolve(input.files?.[0] ?? null);
    input.click();
  });
}

// A worker per search at most: 中止 ends the worker at once, and the next request starts another.
function startShopWorker(): CoreWorker<ShopJobs> {
  return new CoreWorker<ShopJobs>(new Worker(new URL('./shopWorker.ts', import.meta.url), { type: 'module', name: 'shop' }), 'ショップワーカー');
}

function ShopView(_props: ViewProps): JSX.Element {
  const storage = useMemo(() => new ShopStorage(), []);
  const client = useRef<CoreWorker<ShopJobs> | null>(null);
  const [info, setInfo] = useState<ShopStart | null>(null);
  const [mapText, setMapText] = useState('');
  const [list, setList] = useState<ProductListState>(products.emptyList());
  const [names, setNames] = useState<string[]>([]);
  const [current, setCurrent] = useState(-1);
  const [nameText, setNameText] = useState('');
  const [paste, setPaste] = useState('');
  const [settings, setSettings] = useState<ShopSettings | null>(null);
  const [lines, setLines] = useState<ReportLine[]>([]);
  const [status, setStatus] = useState('');
  const [searching, setSearching] = useState(false);
  const [problem, setProblem] = useState('');
  const [unused, setUnused] = useState<number[]>([]);

  // Each job goes to the worker of the moment (a new one after 中止).
  function ask<K extends JobName<ShopJobs>>(job: K, ...args: RunArgs<ShopJobs, K>): Promise<JobResult<ShopJobs, K>> {
    client.current ??= startShopWorker();
    return client.current.run(job, ...args).result;
  }

  // Start: the kept lists (as the desktop's files), else the window's first map list.
  useEffect(() => {
    void (async () => {
      const init = await ask('start');
      setInfo(init);
      setSettings(restoreSettings(storage.settings(), init.settings));
      const map = storage.mapBytes();
      const text = map ? await ask('openMapFile', map) : init.mapLines.join('\n');
      setMapText(text);
      await checkMap(text);
      const ini = storage.iniBytes();
      if (ini) showList(products.fromJs(await ask('readIni', ini)));
    })().catch((e: unknown) => setProblem(e instanceof Error ? e.message : String(e)));
    return () => client.current?.terminate();
  }, []);

  function showList(next: ProductListState): void {
    setList(next);
    setNames(next.products.map((p) => decode(p.bytes)));
  }

  // Every change of the product list is kept as the INI file's bytes.
  async function keepList(next: ProductListState): Promise<void> {
    showList(next);
    storage.saveIni(await ask('writeIni', products.toJs(next)));
  }

  async function keepMap(text: string): Promise<void> {
    setMapText(text);
    storage.saveMap(await ask('mapFileBytes', text));
    await checkMap(text);
  }

  // "$" in front of every line switches it off; the search passes such lines over.
  async function switchLines(on: boolean): Promise<void> {
    await keepMap(await ask('switchLines', { text: mapText, on }));
  }

  async function checkMap(text: string): Promise<void> {
    setUnused(await ask('unusedLines', text));
  }

  function keepSettings(next: ShopSettings): void {
    setSettings(next);
    storage.saveSettings(next);
  }

  async function readPage(reading: PageReading, source: string): Promise<void> {
    if (!reading) {
      setProblem(`${source} に商品リストがありません。商品ページを保存したファイルか、そのページの文字を選んでください。商品リストはそのままです。`);
      return;
    }
    setProblem('');
    await keepList(products.fromJs(reading));
    setStatus(decode(reading.status));
  }

  async function openPageFile(): Promise<void> {
    const file = await pickFile('.htm,.html,.cgi,text/html,*/*');
    if (!file) return;
    const bytes = await fileBytes(file);
    const reading = await ask('readPage', bytes);
    await readPage(reading, file.name);
  }

  async function takePaste(): Promise<void> {
    if (paste.trim() === '') return;
    if (products.looksLikePage(paste)) {
      const reading = await ask('readPageText', paste);
      await readPage(reading, '貼り付けた文字');
    } else {
      const bytes = await ask('names', products.pastedNames(paste));
      await keepList(products.add(list, bytes));
      setProblem('');
    }
    setPaste('');
  }

  async function addOrRename(rename: boolean): Promise<void> {
    const [bytes] = await ask('names', [nameText]);
    if (!bytes || bytes.length === 0) {
      setProblem('商品名が空です。');
      return;
    }
    setProblem('');
    await keepList(rename ? products.rename(list, current, bytes) : products.add(list, [bytes]));
    if (!rename) setNameText('');
  }

  async function importIni(): Promise<void> {
    const file = await pickFile('.ini,text/plain');
    if (!file) return;
    await keepList(products.fromJs(await ask('readIni', await fileBytes(file))));
    setStatus(`${file.name} を読み込みました`);
  }

  async function exportIni(): Promise<void> {
    downloadBytes(await ask('writeIni', products.toJs(list)), 'vantrel.ini', 'text/plain');
  }

  async function importMap(): Promise<void> {
    const file = await pickFile('.txt,text/plain,*/*');
    if (!file) return;
    const text = await ask('openMapFile', await fileBytes(file));
    setMapText(text);
    storage.saveMap(await ask('mapFileBytes', text));
    await checkMap(text);
    setStatus(`${file.name} を読み込みました`);
  }

  async function exportMap(): Promise<void> {
    downloadBytes(await ask('mapFileBytes', mapText), 'maplist.txt', 'text/plain');
  }

  async function search(): Promise<void> {
    if (!settings || searching) return;
    setLines([]);
    setSearching(true);
    setStatus('検索中');
    const found: ReportLine[] = [];
    const onLine = (line: unknown) => {
      const runs = (line as ReportRunJs[]).map((r) => ({ ...r, text: decode(r.text) }));
      found.push(runs);
      setLines([...found]);
    };
    try {
      const result = await ask('search', { mapList: mapText, list: products.toJs(list), settings }, onLine);
      setStatus(decode(result.status));
    } catch {
      // Stopped: the worker is gone; the lines found so far stay.
    } finally {
      setSearching(false);
    }
  }

  function stop(): void {
    if (!searching || !info) return;
    client.current?.terminate();
    client.current = null;
    setStatus(decode(info.stopped));
  }

  if (!info || !settings) return <p class="shop-loading">読み込み中…</p>;
  const offsets = offsetSearch(settings);

  return (
    <section class="shop" aria-label="ショッププランナー">
      <div class="shop-panels">
        <div class="shop-panel">
          <h2>地図</h2>
          <textarea
            class="shop-maplist"
            aria-label="地図リスト"
            value={mapText}
            spellcheck={false}
            onInput={(e) => void keepMap((e.target as HTMLTextAreaElement).value)}
          />
          {unused.length > 0 && (
            <p class="shop-problem" role="alert" data-testid="shop-unused">
              {unused.map((n) => `${n}行目`).join('、')}は地図（rank,seed）として読めないので、検索では使われません。
            </p>
          )}
          <div class="shop-buttons">
            <button type="button" onClick={() => void importMap()}>読み込み</button>
            <button type="button" onClick={() => void exportMap()}>保存</button>
            <button type="button" onClick={() => void switchLines(false)}>全行無効化</button>
            <button type="button" onClick={() => void switchLines(true)}>無効化解除</button>
          </div>
          {!info.mapData && <p class="shop-note">地図データベースがないので地図名は補完されません（地図検索で作成できます）。</p>}
        </div>
        <div class="shop-panel">
          <h2>商品リスト{list.title.length > 0 ? `（${decode(list.title)}）` : ''}</h2>
          <ul class="shop-products" role="listbox" aria-label="商品リスト">
            {names.map((name, i) => (
              <li key={i} class={i === current ? 'shop-current' : ''} onClick={() => { setCurrent(i); setNameText(name); }}>
                <label>
                  <input type="checkbox" checked={list.products[i]?.checked} onChange={() => void keepList(products.toggle(list, i))} />
                  <span>{name}</span>
                </label>
              </li>
            ))}
          </ul>
          <div class="shop-buttons">
            <button type="button" onClick={() => void keepList(products.uncheckAll(list))}>選択解除</button>
            <button type="button" disabled={current < 0} onClick={() => { void keepList(products.move(list, current, -1)); setCurrent(Math.max(0, current - 1)); }}>↑</button>
            <button type="button" disabled={current < 0} onClick={() => { void keepList(products.move(list, current, 1)); setCurrent(Math.min(list.products.length - 1, current + 1)); }}>↓</button>
            <button type="button" disabled={current < 0} onClick={() => { void keepList(products.remove(list, current)); setCurrent(-1); }}>削除</button>
          </div>
          <div class="shop-name">
            <label>商品名 <input value={nameText} onInput={(e) => setNameText((e.target as HTMLInputElement).value)} /></label>
            <button type="button" onClick={() => void addOrRename(false)}>追加</button>
            <button type="button" disabled={current < 0} onClick={() => void addOrRename(true)}>名前変更</button>
          </div>
          <textarea
            class="shop-paste"
            aria-label="商品ページの文字または商品名の一覧"
            placeholder="商品ページの文字（ソース）または商品名を1行に1つ貼り付け"
            value={paste}
            onInput={(e) => setPaste((e.target as HTMLTextAreaElement).value)}
          />
          <div class="shop-buttons">
            <button type="button" onClick={() => void takePaste()}>貼り付けを読む</button>
            <button type="button" onClick={() => void openPageFile()}>ページを開く</button>
            <button type="button" onClick={() => void importIni()}>INIを読み込む</button>
            <button type="button" onClick={() => void exportIni()}>INIを保存</button>
          </div>
          <p class="shop-note">web取得はブラウザからはできません（別のサイトのため）。商品ページを保存したファイルを開くか、ページの文字を貼り付けてください。</p>
        </div>
      </div>
      <div class="shop-settings">
        {info.settings.map((s, i) =>
          (i >= 6 && !offsets) ? null : (
            <label key={s.name} class="shop-setting">
              <span>{s.label || (i === 4 ? '客室人数' : i === 6 ? 'オフセット探索' : '')}</span>
              <input
                type="text"
                inputMode="numeric"
                name={s.name}
                value={settings.texts[i]}
                onInput={(e) => {
                  const texts = [...settings.texts];
                  texts[i] = (e.target as HTMLInputElement).value;
                  keepSettings({ ...settings, texts });
                }}
                onKeyDown={(e) => {
                  if (e.key !== 'ArrowUp' && e.key !== 'ArrowDown') return;
                  e.preventDefault();
                  const texts = [...settings.texts];
                  texts[i] = stepText(texts[i], s, e.key === 'ArrowUp' ? 1 : -1);
                  keepSettings({ ...settings, texts });
                }}
              />
            </label>
          ),
        )}
        {CHECKS.map((c) => (
          <label key={c.key} class="shop-check">
            <input type="checkbox" checked={settings[c.key]} onChange={(e) => keepSettings({ ...settings, [c.key]: (e.target as HTMLInputElement).checked })} />
            {c.label}
          </label>
        ))}
        <div class="shop-buttons">
          <button type="button" class="shop-search" disabled={searching} onClick={() => void search()}>検索</button>
          <button type="button" disabled={!searching} onClick={stop}>中止</button>
        </div>
      </div>
      <p class="shop-problem" role="alert">{problem}</p>
      <div class="shop-report" data-testid="shop-report" aria-label="結果">
        {lines.map((line, i) => (
          <div key={i} class="shop-line">
            {line.length === 0 ? '\u00a0' : line.map((run, j) => (
              <span key={j} class={`${run.bold ? 'shop-bold' : ''} ${run.blue ? 'shop-blue' : ''} ${run.red ? 'shop-red' : ''}`}>{run.text}</span>
            ))}
          </div>
        ))}
      </div>
      <textarea hidden readOnly data-testid="shop-report-text" value={reportText(lines)} />
      <p class="shop-status" role="status">{status}</p>
    </section>
  );
}

registerView({ id: 'shop', title: 'ショップ', order: 40, component: ShopView });
