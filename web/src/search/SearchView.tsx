// 地図検索: the map database search. The database is built in a worker on first use and kept in
// the browser; the criteria are typed as in the desktop's query window (entries, comma lists and
// number ranges); the results table draws only its visible rows; the state is in the link.

import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { JSX } from 'preact';
import {
  emptyQuery,
  linkHasSearch,
  queryFromParams,
  queryToParams,
  searchParams,
  type CriterionInfo,
  type CriterionProblem,
  type LinkFacts,
  type ResultColumn,
  type SearchQuery,
} from './criteria';
import { registerView, type ViewProps } from '../app/views';
import { registerParamOrder } from '../state/url';
import { decode, encode } from '../core/bridge';
import { loadCore } from '../core/module';
import { CoreWorker, workerWords, type JobRun, type WorkerWords } from '../core/workerClient';
import type { BuildTexts, CsvTexts, RowSelectionJs, SearchCaptions, SearchCore } from './core';
import type { BuildReply, StoreFailure } from './protocol';
import type { SearchJobs } from './searchWorker';
import { splitRows } from './rowText';
import { scrollScale } from './virtualRows';
import { downloadBytes } from './download';
import './search.css';

/** The window's build dialog and notes, from the core. */
export interface BuildWords {
  texts: BuildTexts;
  counter(done: number): string;
  percent(done: number): number;
  done(seconds: number): string;
  cancelled(seconds: number): string;
}

export interface SearchMeta {
  criteria: CriterionInfo[];
  columns: ResultColumn[];
  seedRanges: string[];
  seedLabel: string;
  link: LinkFacts;
  build: BuildWords;
  csv: CsvTexts;
  captions: SearchCaptions;
  /** What the page says when the browser kept no copy of the database. */
  notKept(why: StoreFailure): string;
  /** The search worker's words in what the page says when it fails. */
  worker: WorkerWords;
  /** A new, empty choice of rows (the core's, on the page's own instance). */
  newSelection(): RowSelectionJs;
}

const ROW_HEIGHT = 24;
const VIEW_ROWS = 40; // rows fetched around the visible ones

type DbState =
  | { kind: 'opening' }
  | { kind: 'building'; done: number; total: number }
  | { kind: 'cancelled'; note: string }
  | { kind: 'ready'; source: 'stored' | 'built'; note?: string; unkept?: StoreFailure }
  | { kind: 'failed'; message: string };

interface Results {
  hits: number;
  summary: string;
  directions: number[];
}

// One worker for the page's life: the database and the last results stay in its memory while
// the player moves between views.
let searchWorker: CoreWorker<SearchJobs> | undefined;
function client(words: WorkerWords): CoreWorker<SearchJobs> {
  searchWorker ??= new CoreWorker<SearchJobs>(new Worker(new URL('./searchWorker.ts', import.meta.url), { type: 'module', name: 'search' }), words);
  return searchWorker;
}

let searchMeta: Promise<SearchMeta> | undefined;
function meta(): Promise<SearchMeta> {
  searchMeta ??= loadCore(encode).then((raw) => {
    const core = raw as unknown as SearchCore;
    const criteria = core.searchCriteria();
    const params = criteria.map((c) => c.param);
    registerParamOrder('search', [...params, 'seeds', 'sort']);
    const captions = core.searchCaptions();
    return {
      criteria,
      columns: core.resultColumns(),
      seedRanges: core.seedRanges(),
      seedLabel: core.seedRangeLabel(),
      link: { params, defaultSeeds: core.defaultSeedRange(), readSort: (items) => core.readSortItems(items) },
      csv: core.csvTexts(),
      captions,
      // The database works for this visit, but the next one builds it again.
      notKept: (why) => core.databaseNotKeptNote(why.insecure ? captions.insecurePage : why.message),
      worker: workerWords(raw, 'searchWorker'),
      newSelection: () => new core.RowSelection(),
      build: {
        texts: core.buildTexts(),
        counter: (done) => core.buildCounterText(done),
        percent: (done) => core.buildPercent(done),
        done: (seconds) => core.buildDoneNote(seconds),
        cancelled: (seconds) => core.buildCancelledNote(seconds),
      },
    };
  });
  return searchMeta;
}

function MapSearchView(props: ViewProps): JSX.Element {
  const [ready, setReady] = useState<{ meta: SearchMeta; client: CoreWorker<SearchJobs> } | null>(null);
  const [failure, setFailure] = useState('');
  useEffect(() => {
    meta().then(
      (m) => setReady({ meta: m, client: client(m.worker) }),
      (e: unknown) => setFailure(String(e)),
    );
  }, []);
  if (failure)
    return (
      <p class="message" role="alert">
        {failure}
      </p>
    );
  if (!ready) return <p class="loading">{props.bridge.appWords().loading}</p>;
  return <SearchPanel {...props} meta={ready.meta} client={ready.client} />;
}

function SearchPanel(props: ViewProps & { meta: SearchMeta; client: CoreWorker<SearchJobs> }): JSX.Element {
  const { meta, client } = props;
  const names = meta.link.params;
  const initial = useMemo(() => queryFromParams(searchParams(props.params), meta.link), []);
  const [query, setQuery] = useState<SearchQuery>(initial.query);
  const [problems, setProblems] = useState<CriterionProblem[]>([]);
  const [db, setDb] = useState<DbState>({ kind: 'opening' });
  const [results, setResults] = useState<Results | null>(null);
  const [message, setMessage] = useState(initial.sortNote);
  const [csvUtf8, setCsvUtf8] = useState(false);
  const selection = useMemo(() => meta.newSelection(), []);
  useEffect(() => () => selection.delete(), []);
  const [selectionTick, setSelectionTick] = useState(0);
  // The link of the results on show, so that a link that changes (back, forward, a link
  // followed) is searched, and the one this view wrote itself is not searched again.
  const shownLink = useRef('');
  // The build in progress, for 中止.
  const building = useRef<JobRun<BuildReply> | null>(null);

  // Open the stored database, or build it when it is missing or unsound.
  useEffect(() => {
    let live = true;
    (async () => {
      const opened = await client.run('open').result;
      if (!live) return;
      if (opened.state === 'ready') setDb({ kind: 'ready', source: 'stored' });
      else await build();
    })().catch((e: unknown) => live && setDb({ kind: 'failed', message: failureText(e) }));
    return () => {
      live = false;
    };
  }, []);

  async function build(): Promise<void> {
    setDb({ kind: 'building', done: 0, total: 1 });
    const run = client.run('build', undefined, (p) => setDb({ kind: 'building', done: p.done, total: p.total }));
    building.current = run;
    try {
      const reply = await run.result;
      const seconds = reply.ms / 1000;
      if (reply.state !== 'ready') {
        setDb({ kind: 'cancelled', note: meta.build.cancelled(seconds) });
        return;
      }
      // The rows show at once; the copy for later visits is digested and stored after.
      const note = meta.build.done(seconds);
      setDb({ kind: 'ready', source: 'built', note });
      client
        .run('keep')
        .result.then((kept) => {
          if (!kept.kept) setDb({ kind: 'ready', source: 'built', note, unkept: kept.unkept });
        })
        .catch((e: unknown) => setMessage(failureText(e)));
    } catch (e) {
      setDb({ kind: 'failed', message: failureText(e) });
    } finally {
      building.current = null;
    }
  }

  // A link with criteria opens with its results, in the link's order; a link without a seed
  // range searches the window's first range.
  useEffect(() => {
    const incoming = searchParams(props.params);
    if (db.kind !== 'ready' || !linkHasSearch(incoming, meta.link)) return;
    const linked = queryFromParams(incoming, meta.link).query;
    if (queryToParams(linked, names).toString() === shownLink.current) return;
    setQuery(linked);
    void runSearch(linked, false);
  }, [db.kind, props.params]);

  // Every call to the worker ends here when it fails: the message says what failed.
  function failed(e: unknown): void {
    setMessage(failureText(e));
  }

  async function runSearch(q: SearchQuery, writeLink: boolean): Promise<void> {
    let done: Awaited<ReturnType<typeof client.run<'search'>>['result']>;
    try {
      done = await client.run('search', { texts: q.texts, seeds: q.seeds, sort: q.sort }).result;
    } catch (e) {
      failed(e);
      return;
    }
    setProblems(done.problems);
    if (done.problems.length > 0) {
      setMessage(done.note);
      return;
    }
    setMessage('');
    selection.clear();
    const summary = decode(done.summary);
    setResults({ hits: done.hits, summary, directions: done.directions });
    const link = queryToParams(q, names);
    shownLink.current = link.toString();
    // A link that named no seed range now shows the one searched.
    if (writeLink || !searchParams(props.params).has('seeds')) props.setParams(Object.fromEntries(link), writeLink ? 'push' : 'replace');
  }

  function setText(i: number, text: string): void {
    const texts = [...query.texts];
    texts[i] = text;
    setQuery({ ...query, texts });
  }

  async function sortBy(column: number): Promise<void> {
    if (!results) return;
    let done: Awaited<ReturnType<typeof client.run<'sort'>>['result']>;
    try {
      done = await client.run('sort', { column }).result;
    } catch (e) {
      failed(e);
      return;
    }
    const next = { ...query, sort: [...query.sort, column] };
    setQuery(next);
    const directions = [...results.directions];
    directions[column] = done.direction;
    selection.clear();
    setResults({ ...results, directions });
    const link = queryToParams(next, names);
    shownLink.current = link.toString();
    props.setParams(Object.fromEntries(link), 'replace');
  }

  async function saveCsv(all: boolean): Promise<void> {
    const ranges = all ? null : selection.flat();
    try {
      const bytes = await client.run('csv', { ranges, shiftJis: !csvUtf8 }).result;
      downloadBytes(bytes, meta.csv.fileName, 'text/csv');
    } catch (e) {
      failed(e);
    }
  }

  const bad = new Set(problems.map((p) => p.criterion));

  return (
    <section class="msearch" aria-label={meta.captions.title} data-db={db.kind === 'ready' ? db.source : db.kind}>
      <DatabaseBar db={db} words={meta.build} captions={meta.captions} notKept={meta.notKept} onBuild={build} onCancel={() => building.current?.cancel()} />
      <form
        class="msearch-criteria"
        onSubmit={(e) => {
          e.preventDefault();
          // A new search lists its hits in scan order, as the desktop's list does.
          const fresh = { ...query, sort: [] };
          setQuery(fresh);
          void runSearch(fresh, true);
        }}
      >
        {meta.criteria.map((info, i) => (
          <label class={`msearch-criterion${bad.has(i) ? ' msearch-bad' : ''}`} key={info.param}>
            <span>{info.caption}</span>
            <input
              name={info.param}
              list={`msearch-list-${i}`}
              value={query.texts[i]}
              aria-invalid={bad.has(i)}
              title={problems.find((p) => p.criterion === i)?.message ?? ''}
              onInput={(e) => setText(i, (e.target as HTMLInputElement).value)}
              autocomplete="off"
            />
            <datalist id={`msearch-list-${i}`}>
              {info.entries.slice(1).map((entry) => (
                <option value={entry} key={entry} />
              ))}
            </datalist>
          </label>
        ))}
        <label class="msearch-criterion msearch-seeds">
          <span>{meta.seedLabel}</span>
          <input
            name="seeds"
            list="msearch-seed-list"
            value={query.seeds}
            onInput={(e) => setQuery({ ...query, seeds: (e.target as HTMLInputElement).value })}
            autocomplete="off"
          />
          <datalist id="msearch-seed-list">
            {meta.seedRanges.map((r) => (
              <option value={r} key={r} />
            ))}
          </datalist>
        </label>
        <div class="msearch-actions">
          <button type="submit" disabled={db.kind !== 'ready'}>
            {meta.captions.search}
          </button>
          <button type="button" onClick={() => setQuery(emptyQuery(names.length, query.seeds))}>
            {meta.captions.clearCriteria}
          </button>
        </div>
      </form>
      <p class="msearch-message" role="alert" aria-live="polite">
        {message}
      </p>
      {results && (
        <>
          <pre class="msearch-summary" data-testid="search-summary">
            {results.summary}
          </pre>
          <div class="msearch-csv">
            <button type="button" onClick={() => void saveCsv(false)} disabled={selection.size() === 0}>
              {meta.csv.command}
            </button>
            <button type="button" onClick={() => void saveCsv(true)} disabled={results.hits === 0}>
              {meta.captions.csvAllRows}
            </button>
            <label>
              <input type="checkbox" checked={csvUtf8} onChange={(e) => setCsvUtf8((e.target as HTMLInputElement).checked)} />
              UTF-8 (LF)
            </label>
            <span class="msearch-selected">{`${selection.size()}${meta.captions.selectedRows}`}</span>
          </div>
          <ResultTable
            key={`${results.hits}-${query.sort.length}-${query.texts.join('\u0001')}`}
            client={client}
            onFailure={failed}
            columns={meta.columns}
            hits={results.hits}
            directions={results.directions}
            lastSort={query.sort[query.sort.length - 1]}
            selection={selection}
            selectionTick={selectionTick}
            onSelect={() => setSelectionTick((t) => t + 1)}
            onSort={(c) => void sortBy(c)}
            onOpen={(rank, seed) => props.open('report', { rank, seed })}
          />
        </>
      )}
    </section>
  );
}

// What failed, as the worker's failure says it.
function failureText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

function DatabaseBar(props: {
  db: DbState;
  words: BuildWords;
  captions: SearchCaptions;
  notKept: (why: StoreFailure) => string;
  onBuild: () => void;
  onCancel: () => void;
}): JSX.Element | null {
  const { db, words, captions } = props;
  if (db.kind === 'ready') {
    const said = [db.note, db.unkept && props.notKept(db.unkept)].filter(Boolean).join(' ');
    return said ? <p class="msearch-db">{said}</p> : null;
  }
  if (db.kind === 'opening') return <p class="msearch-db">{captions.opening}</p>;
  if (db.kind === 'failed') return <p class="msearch-db msearch-error">{db.message}</p>;
  if (db.kind === 'cancelled')
    return (
      <p class="msearch-db">
        {db.note}{' '}
        <button type="button" onClick={props.onBuild}>
          {captions.buildDatabase}
        </button>
      </p>
    );
  // The window's progress dialog: its title, the counter of keys in hexadecimal, whole percent.
  return (
    <div class="msearch-db" role="status">
      <span>{words.texts.title}</span>
      <progress max={100} value={words.percent(db.done)} aria-label={words.texts.title} />
      <span>
        {words.percent(db.done)}% ({words.counter(db.done)})
      </span>
      <button type="button" onClick={props.onCancel}>
        {words.texts.cancel}
      </button>
    </div>
  );
}

function ResultTable(props: {
  client: CoreWorker<SearchJobs>;
  onFailure: (e: unknown) => void;
  columns: ResultColumn[];
  hits: number;
  directions: number[];
  lastSort: number | undefined;
  selection: RowSelectionJs;
  selectionTick: number;
  onSelect: () => void;
  onSort: (column: number) => void;
  onOpen: (rank: string, seed: string) => void;
}): JSX.Element {
  const { hits, columns, selection } = props;
  const box = useRef<HTMLDivElement>(null);
  const [top, setTop] = useState(0);
  const [height, setHeight] = useState(480);
  const [rows, setRows] = useState<{ first: number; cells: string[][] }>({ first: 0, cells: [] });
  const scale = scrollScale(hits, ROW_HEIGHT);
  const visible = Math.ceil(height / ROW_HEIGHT);
  const maxFirst = Math.max(0, hits - visible + 1);
  const spaceHeight = Math.max(hits * ROW_HEIGHT * scale, 0);
  const scrollRange = Math.max(1, spaceHeight - height);
  const first = Math.min(maxFirst, Math.round((top / scrollRange) * maxFirst));

  useEffect(() => {
    const element = box.current;
    if (!element) return;
    const observer = new ResizeObserver(() => setHeight(element.clientHeight));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  // Cells come from the worker for the rows in view and a margin around them.
  useEffect(() => {
    if (first >= rows.first && first + visible <= rows.first + rows.cells.length) return;
    let live = true;
    const from = Math.max(0, first - VIEW_ROWS / 2);
    props.client.run('rows', { first: from, count: visible + VIEW_ROWS }).result.then(
      (bytes) => live && setRows({ first: from, cells: splitRows(decode(bytes)) }),
      (e: unknown) => live && props.onFailure(e),
    );
    return () => {
      live = false;
    };
  }, [first, visible, hits]);

  const shown: { row: number; cells: string[] }[] = [];
  for (let row = first; row < Math.min(hits, first + visible); row++) {
    const cells = rows.cells[row - rows.first];
    if (cells) shown.push({ row, cells });
  }

  function onKey(e: KeyboardEvent): void {
    if ((e.ctrlKey || e.metaKey) && e.key === 'a') {
      e.preventDefault();
      selection.selectAll(hits);
      props.onSelect();
    }
  }

  return (
    <div class="msearch-table" ref={box} tabIndex={0} onScroll={(e) => setTop((e.target as HTMLDivElement).scrollTop)} onKeyDown={onKey}>
      <table aria-rowcount={hits + 1} data-testid="search-results">
        <thead>
          <tr>
            {columns.map((c, i) => (
              <th
                key={i}
                style={{ minWidth: `${c.width}px` }}
                aria-sort={i === props.lastSort ? (props.directions[i] === 1 ? 'ascending' : 'descending') : undefined}
                onClick={() => props.onSort(i)}
              >
                {c.heading}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {shown.map(({ row, cells }) => (
            <tr
              key={row}
              aria-rowindex={row + 2}
              aria-selected={selection.has(row)}
              class={selection.has(row) ? 'msearch-sel' : ''}
              onClick={(e) => {
                selection.click(row, e.shiftKey, e.ctrlKey || e.metaKey);
                props.onSelect();
              }}
              onDblClick={() => props.onOpen(cells[0], cells[1])}
            >
              {cells.map((cell, c) => (
                <td key={c}>{cellContent(cells, c, cell)}</td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
      <div style={{ height: `${Math.max(0, spaceHeight - visible * ROW_HEIGHT)}px` }} aria-hidden="true" />
    </div>
  );
}

// The seed opens the map's chest timer and the name its report, each with one tap; the text is
// the cell's own, so the table still reads as the CSV's rows.
function cellContent(cells: string[], column: number, text: string): JSX.Element | string {
  const key = `rank=${cells[0]}&seed=${cells[1]}`;
  if (column === 1) return <a href={`?view=timer&${key}`}>{text}</a>;
  if (column === 2) return <a href={`?view=report&${key}`}>{text}</a>;
  return text;
}

// The criteria's parameter names come from the core; their order is registered once it is loaded.
registerView({ id: 'search', title: (bridge) => (bridge.core as unknown as SearchCore).searchCaptions().title, order: 30, component: MapSearchView });
