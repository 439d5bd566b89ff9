// The shop planner: the map list, the product list, the search settings and the styled report
// of the shop planner, with the search in a worker that 中止 ends at once.

import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { JSX } from 'preact';
import { registerView, type ViewProps } from '../app/views';
import { decode } from '../core/bridge';
import type { JobName, JobResult, RunArgs } from '../core/jobs';
import { CoreWorker, workerWords, type WorkerWords } from '../core/workerClient';
import { downloadBytes } from '../search/download';
import { reportText, type ReportLine } from './report';
import { restoreSettings } from './settings';
import type { ListReply, PlannerListJs, ReportRunJs, SettingsState, ShopJobs, ShopStart, StartInput } from './shopWorker';
import { ShopStorage } from './storage';
import { TextBox } from './TextBox';
import './shop.css';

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

/** The shop worker's jobs whose result is a T. */
type JobsGiving<T> = { [K in JobName<ShopJobs>]: JobResult<ShopJobs, K> extends T ? K : never }[JobName<ShopJobs>];

// A worker per search at most: 中止 ends the worker at once, and the next request starts another.
function startShopWorker(words: WorkerWords): CoreWorker<ShopJobs> {
  return new CoreWorker<ShopJobs>(new Worker(new URL('./shopWorker.ts', import.meta.url), { type: 'module', name: 'shop' }), words);
}

interface ListView {
  names: string[];
  checked: boolean[];
  caption: string;
}

function listView(list: PlannerListJs): ListView {
  return { names: list.names.map(decode), checked: list.checked, caption: decode(list.caption) };
}

function ShopView({ bridge }: ViewProps): JSX.Element {
  const words = useMemo(() => bridge.shopCaptions(), [bridge]);
  const loading = useMemo(() => bridge.appWords().loading, [bridge]);
  const workerWordsOf = useMemo(() => workerWords(bridge.core, 'shopWorker'), [bridge]);
  const storage = useMemo(() => new ShopStorage(), []);
  const client = useRef<CoreWorker<ShopJobs> | null>(null);
  // What a new worker starts from: the lists as the desktop's files and the settings.
  const kept = useRef<StartInput>({ ini: null, map: null, settings: null });
  const [info, setInfo] = useState<ShopStart | null>(null);
  const [mapText, setMapText] = useState('');
  const [list, setList] = useState<ListView>({ names: [], checked: [], caption: '' });
  const [current, setCurrent] = useState(-1);
  const [nameText, setNameText] = useState('');
  const commands = useMemo(() => bridge.shopListCommands(nameText, current, list.names.length), [bridge, nameText, current, list.names.length]);
  const [paste, setPaste] = useState('');
  // A long text still going into the paste box or the map list.
  const [pasteBusy, setPasteBusy] = useState(false);
  const [mapBusy, setMapBusy] = useState(false);
  const [settings, setSettings] = useState<SettingsState | null>(null);
  const [lines, setLines] = useState<ReportLine[]>([]);
  const [status, setStatus] = useState('');
  const [searching, setSearching] = useState(false);
  const [problem, setProblem] = useState('');
  const [unused, setUnused] = useState('');
  const [mapProblem, setMapProblem] = useState('');
  // 中止 was pressed: the search's worker ends, and its run's rejection is no failure.
  const stopRequested = useRef(false);

  // Each job goes to the worker of the moment; a new one (after 中止) starts from what was kept.
  async function ask<K extends JobName<ShopJobs>>(job: K, ...args: RunArgs<ShopJobs, K>): Promise<JobResult<ShopJobs, K>> {
    if (!client.current) {
      client.current = startShopWorker(workerWordsOf);
      await client.current.run('start', kept.current).result;
    }
    return client.current.run(job, ...args).result;
  }

  // Start: the kept lists (as the desktop's files), else the window's first map list.
  useEffect(() => {
    (async () => {
      kept.current = { ini: storage.iniBytes(), map: storage.mapBytes(), settings: restoreSettings(storage.settings()) };
      client.current = startShopWorker(workerWordsOf);
      const init = await client.current.run('start', kept.current).result;
      setInfo(init);
      setSettings(init.settings);
      setMapText(init.mapText);
      setUnused((await ask('mapListChange', init.mapText)).note);
      showList(init.reply.list);
      if (init.reply.status) setProblem(init.reply.status);
    })().catch((e: unknown) => setProblem(e instanceof Error ? e.message : String(e)));
    return () => client.current?.terminate();
  }, []);

  function showList(next: PlannerListJs): void {
    setList(listView(next));
  }

  // A change of the product list: a refusal is said and the list stays; a change is shown and
  // kept as the INI file's bytes, and a save the browser refuses is said.
  function took(reply: ListReply): void {
    if (!reply.changed) {
      if (reply.status) setProblem(reply.status);
      return;
    }
    showList(reply.list);
    kept.current.ini = reply.ini;
    setProblem(storage.saveIni(reply.ini) ? '' : words.listNotKept);
    setStatus(reply.status);
    if (reply.select >= 0) setCurrent(reply.select);
  }

  async function listJob<K extends JobsGiving<ListReply>>(job: K, ...args: RunArgs<ShopJobs, K>): Promise<void> {
    took((await ask(job, ...args)) as ListReply);
  }

  // The edited map list goes to the worker for its bytes (kept in the browser) and its note;
  // while one edit is on its way, only the latest text waits behind it, so a long list never
  // queues one job a keystroke.
  const mapWork = useRef<{ busy: boolean; waiting: string | null }>({ busy: false, waiting: null });
  async function keepMap(text: string): Promise<void> {
    setMapText(text);
    const work = mapWork.current;
    work.waiting = text;
    if (work.busy) return;
    work.busy = true;
    try {
      while (work.waiting !== null) {
        const next = work.waiting;
        work.waiting = null;
        const change = await ask('mapListChange', next);
        kept.current.map = change.bytes;
        setUnused(change.note);
        setMapProblem(storage.saveMap(change.bytes) ? '' : words.mapListNotKept);
      }
    } finally {
      work.busy = false;
    }
  }

  // "$" in front of every line switches it off; the search passes such lines over.
  async function switchLines(on: boolean): Promise<void> {
    await keepMap(await ask('switchLines', { text: mapText, on }));
  }

  async function settingJob<K extends JobsGiving<SettingsState>>(job: K, ...args: RunArgs<ShopJobs, K>): Promise<void> {
    const next = (await ask(job, ...args)) as SettingsState;
    setSettings(next);
    kept.current.settings = { texts: next.texts, checks: next.checks };
    storage.saveSettings(kept.current.settings);
  }

  async function openPageFile(): Promise<void> {
    const file = await pickFile('.htm,.html,.cgi,text/html,*/*');
    if (!file) return;
    await listJob('readPageFile', { bytes: await fileBytes(file), name: file.name });
  }

  async function takePaste(): Promise<void> {
    await listJob('paste', paste);
    setPaste('');
  }

  async function addOrRename(rename: boolean): Promise<void> {
    const reply = await ask(rename ? 'rename' : 'add', rename ? { index: current, text: nameText } : nameText);
    took(reply);
    if (reply.changed && !rename) setNameText('');
  }

  async function importIni(): Promise<void> {
    const file = await pickFile('.ini,text/plain');
    if (!file) return;
    await listJob('importIni', { bytes: await fileBytes(file), name: file.name });
  }

  async function exportIni(): Promise<void> {
    downloadBytes(await ask('iniBytes'), 'vantrel.ini', 'text/plain');
  }

  // A map file too large to be a map list is refused, and the list stays as it was.
  async function importMap(): Promise<void> {
    const file = await pickFile('.txt,text/plain,*/*');
    if (!file) return;
    const open = await ask('openMapFile', { bytes: await fileBytes(file), name: file.name });
    if (open.opened) await keepMap(open.text);
    setStatus(open.status);
  }

  async function exportMap(): Promise<void> {
    downloadBytes(await ask('mapFileBytes', mapText), 'maplist.txt', 'text/plain');
  }

  async function search(): Promise<void> {
    if (!settings || searching) return;
    setLines([]);
    setSearching(true);
    setStatus(words.searching);
    const found: ReportLine[] = [];
    const onLine = (line: unknown) => {
      const runs = (line as ReportRunJs[]).map((r) => ({ ...r, text: decode(r.text) }));
      found.push(runs);
      setLines([...found]);
    };
    stopRequested.current = false;
    try {
      const result = await ask('search', { mapList: mapText }, onLine);
      setStatus(decode(result.status));
    } catch (e) {
      // Stopped (中止 ends the worker): the status says so already. A worker that failed says
      // what failed. Either way the lines found so far stay.
      if (!stopRequested.current) {
        client.current?.terminate();
        client.current = null;
        setStatus(e instanceof Error ? e.message : String(e));
      }
    } finally {
      setSearching(false);
    }
  }

  function stop(): void {
    if (!searching || !info) return;
    stopRequested.current = true;
    client.current?.terminate();
    client.current = null;
    setStatus(decode(info.stopped));
  }

  if (!info || !settings) return <p class="shop-loading">{loading}</p>;
  const offsets = settings.offsetSearch;
  const strip = info.info;

  return (
    <section class="shop" aria-label={words.plannerName}>
      <div class="shop-panels">
        <div class="shop-panel">
          <h2>{words.mapGroup}</h2>
          <TextBox class="shop-maplist" label={words.mapList} text={mapText} onChange={(text) => void keepMap(text)} onBusy={setMapBusy} />
          {unused && (
            <p class="shop-problem" role="alert" data-testid="shop-unused">
              {unused}
            </p>
          )}
          {mapProblem && (
            <p class="shop-problem" role="alert" data-testid="shop-map-not-kept">
              {mapProblem}
            </p>
          )}
          <div class="shop-buttons">
            <button type="button" onClick={() => void importMap()}>
              {words.loadMapFile}
            </button>
            <button type="button" disabled={mapBusy} onClick={() => void exportMap()}>
              {words.saveMapFile}
            </button>
            <button type="button" onClick={() => void switchLines(false)}>
              {words.disableAllLines}
            </button>
            <button type="button" onClick={() => void switchLines(true)}>
              {words.enableLines}
            </button>
          </div>
          {!info.mapData && <p class="shop-note">{words.noMapData}</p>}
        </div>
        <div class="shop-panel">
          <h2>{list.caption}</h2>
          <ul class="shop-products" role="listbox" aria-label={words.listCaption}>
            {list.names.map((name, i) => (
              <li
                key={i}
                class={i === current ? 'shop-current' : ''}
                onClick={() => {
                  setCurrent(i);
                  setNameText(name);
                }}
              >
                <label>
                  <input
                    type="checkbox"
                    checked={list.checked[i]}
                    onChange={(e) => void listJob('setChecked', { index: i, checked: (e.target as HTMLInputElement).checked })}
                  />
                  <span>{name}</span>
                </label>
              </li>
            ))}
          </ul>
          <div class="shop-buttons">
            <button type="button" onClick={() => void listJob('uncheckAll')}>
              {words.uncheckAll}
            </button>
            <button type="button" disabled={!commands.moveUp} onClick={() => void listJob('moveUp', current)}>
              ↑
            </button>
            <button type="button" disabled={!commands.moveDown} onClick={() => void listJob('moveDown', current)}>
              ↓
            </button>
            <button type="button" disabled={!commands.remove} onClick={() => void listJob('remove', current)}>
              {words.deleteProduct}
            </button>
          </div>
          <div class="shop-name">
            <label>
              {words.productName} <input value={nameText} onInput={(e) => setNameText((e.target as HTMLInputElement).value)} />
            </label>
            <button type="button" disabled={!commands.add} onClick={() => void addOrRename(false)}>
              {words.addProduct}
            </button>
            <button type="button" disabled={!commands.rename} onClick={() => void addOrRename(true)}>
              {words.renameProduct}
            </button>
          </div>
          <TextBox class="shop-paste" label={words.pasteBox} placeholder={words.pastePlaceholder} text={paste} onChange={setPaste} onBusy={setPasteBusy} />
          <div class="shop-buttons">
            <button type="button" disabled={pasteBusy} onClick={() => void takePaste()}>
              {words.readPaste}
            </button>
            <button type="button" onClick={() => void openPageFile()}>
              {words.openPage}
            </button>
            <button type="button" onClick={() => void importIni()}>
              {words.importIni}
            </button>
            <button type="button" onClick={() => void exportIni()}>
              {words.exportIni}
            </button>
          </div>
          <p class="shop-note">{words.noWebFetch}</p>
        </div>
      </div>
      <div class="shop-settings">
        {strip.edits.map((s, i) =>
          i >= 6 && !offsets ? null : (
            <label key={s.name} class="shop-setting">
              <span>{s.label || (i === 4 ? strip.guestGroup : i === 6 ? strip.offsetGroup : '')}</span>
              <input
                type="text"
                inputMode="numeric"
                name={s.name}
                value={settings.texts[i]}
                onInput={(e) => void settingJob('setSetting', { index: i, text: (e.target as HTMLInputElement).value })}
                onKeyDown={(e) => {
                  if (e.key !== 'ArrowUp' && e.key !== 'ArrowDown') return;
                  e.preventDefault();
                  void settingJob('stepSetting', { index: i, direction: e.key === 'ArrowUp' ? 1 : -1 });
                }}
              />
            </label>
          ),
        )}
        {strip.checks.map((c, i) => (
          <label key={c.caption} class="shop-check">
            <input
              type="checkbox"
              checked={settings.checks[i]}
              onChange={(e) => void settingJob('setCheck', { index: i, on: (e.target as HTMLInputElement).checked })}
            />
            {c.caption}
          </label>
        ))}
        <div class="shop-buttons">
          <button type="button" class="shop-search" disabled={searching || mapBusy} onClick={() => void search()}>
            {words.search}
          </button>
          <button type="button" disabled={!searching} onClick={stop}>
            {words.stop}
          </button>
        </div>
      </div>
      <p class="shop-problem" role="alert">
        {problem}
      </p>
      <div class="shop-report" data-testid="shop-report" aria-label={words.result}>
        {lines.map((line, i) => (
          <div key={i} class="shop-line">
            {line.length === 0
              ? '\u00a0'
              : line.map((run, j) => (
                  <span key={j} class={`${run.bold ? 'shop-bold' : ''} ${run.blue ? 'shop-blue' : ''} ${run.red ? 'shop-red' : ''}`}>
                    {run.text}
                  </span>
                ))}
          </div>
        ))}
      </div>
      <textarea hidden readOnly data-testid="shop-report-text" value={reportText(lines)} />
      <p class="shop-status" role="status">
        {status}
      </p>
    </section>
  );
}

registerView({ id: 'shop', title: (bridge) => bridge.shopCaptions().title, order: 40, component: ShopView });
