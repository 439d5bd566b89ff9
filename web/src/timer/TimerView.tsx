import { useLayoutEffect as useEffect, useMemo, useRef, useState } from 'preact/hooks';
import {
  CUE_LONG,
  CUE_NONE,
  encode,
  LOAD_NOT_A_REPORT,
  LOAD_PARSED,
  LOAD_RANK_MESSAGE,
  MISS_SHIFT,
  type ChestTimer,
  type CueSettings,
  type Readout,
} from '../core/bridge';
import { registerView, type ViewProps } from '../app/views';
import { intParam } from '../state/url';
import { browserStorage as storage, emptyLists, loadLists, mergeLists, removeMap, saveLists, type StoredLists } from '../state/storage';
import { cellClasses, missingFloorMessage } from '../state/format';
import { FloorMap } from '../report/FloorMap';
import { KeyFields } from '../app/KeyFields';
import { playCue, unlockAudio } from './cues';
import { keepAwake } from './wakeLock';
import { loadCueSettings, saveCueSettings } from './cueSettings';

/** How often the running clock is polled, as pelmora's timer does. */
const TICK_MS = 10;

function isTyping(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || ['INPUT', 'SELECT', 'TEXTAREA'].includes(target.tagName));
}

// Effects run as layout effects: right after the render that asks for them, not at the next
// animation frame, which a hidden page (or a paused test clock) may never give.

/** 宝箱タイマー: the prediction grid of a floor for 21 seconds, the clock, the countdown to a
 *  target with its cues, the calibration and the finder. The core's session holds every rule;
 *  this view turns taps and keys into calls and draws what the session answers. */
function TimerView({ bridge, params, setParams }: ViewProps) {
  const timer = useMemo<ChestTimer>(() => bridge.chestTimer(), [bridge]);
  useEffect(() => () => timer.dispose(), [timer]);
  const [version, setVersion] = useState(0);
  const changed = () => setVersion((n) => n + 1);
  const [lists, setLists] = useState<StoredLists>(() => loadLists(storage()));
  const [cues, setCues] = useState<CueSettings>(() => loadCueSettings(storage()));
  const [note, setNote] = useState('');
  const [offer, setOffer] = useState<{ text: string; shift: boolean } | null>(null);
  const [missItem, setMissItem] = useState(0);
  const [finderItem, setFinderItem] = useState(-1);
  const [registered, setRegistered] = useState(-1);

  const rank = params.rank ?? 'B7';
  const seed = params.seed ?? '3CA2';
  const [keyForm, setKeyForm] = useState({ rank, seed });

  // The link drives the session: the key (the map window's answer, parsed), then the floor and
  // the second of the first row. Applied while rendering, so that the first frame is right.
  const status = useMemo(() => timer.load(rank, seed), [timer, rank, seed]);
  useEffect(() => {
    setKeyForm({ rank, seed });
    setOffer(null);
    setFinderItem(-1);
  }, [rank, seed]);
  const floorParam = params.floor;
  const wantedFloor = intParam(params, 'floor', 1);
  const floorMissing = status === LOAD_PARSED && floorParam !== undefined && !(wantedFloor >= 1 && wantedFloor <= timer.depth());
  const from = intParam(params, 'from', -5);
  const linkState = `${rank}|${seed}|${wantedFloor}|${from}|${status}`;
  useMemo(() => {
    if (status === LOAD_PARSED) timer.setFloor(floorMissing ? 1 : wantedFloor);
    if (!timer.running()) timer.setShown(from);
  }, [timer, linkState, floorMissing]);
  const running = timer.running();

  useEffect(() => {
    timer.setHighlights(lists.colours.map((list) => list.map((b) => bridge.textOf(b))));
    changed();
  }, [timer, lists, bridge]);
  useEffect(() => timer.setCues(cues), [timer, cues]);

  const readout = useMemo<Readout>(() => timer.readout(performance.now()), [timer, version, linkState]);

  const writeLink = (changes: Record<string, string>, mode: 'push' | 'replace' = 'replace') =>
    setParams({ rank, seed, floor: String(timer.floor()), from: String(timer.shown()), ...changes }, mode);

  // The running clock: every 10 ms the session is given the time and says what changed and
  // which cue sounds now.
  useEffect(() => {
    if (!running) return;
    const id = setInterval(() => {
      const tick = timer.tick(performance.now());
      if (tick.cue !== CUE_NONE && cues.enabled) playCue(tick.cue === CUE_LONG, cues.volume, true);
      if (tick.changed || tick.readoutChanged) changed();
    }, TICK_MS);
    return () => clearInterval(id);
  }, [timer, running, cues]);

  const start = () => {
    unlockAudio();
    timer.start(performance.now());
    keepAwake(true);
    changed();
  };
  const stop = () => {
    timer.stop();
    keepAwake(false);
    writeLink({});
    changed();
  };
  const toggle = () => (timer.running() ? stop() : start());
  const nudge = (seconds: number) => {
    timer.nudge(seconds, performance.now());
    setOffer(null);
    changed();
  };
  const setShown = (seconds: number) => {
    timer.setShown(seconds);
    writeLink({ from: String(seconds) });
  };
  const goFloor = (n: number) => {
    if (n >= 1 && n <= timer.depth()) writeLink({ floor: String(n) });
  };
  const clearTarget = () => {
    timer.clearTarget();
    setOffer(null);
    changed();
  };

  // Desktop keys, as in pelmora: F5 start/stop, F6/F7 the clock -1/+1 s, F8 clear the target;
  // the arrows move between floors and Return held shows the rows 20 seconds ahead.
  const keys = useRef<(e: KeyboardEvent, down: boolean) => void>();
  keys.current = (e, down) => {
    if (!down) {
      if (e.key === 'Enter') {
        timer.setPeek(false);
        changed();
      }
      return;
    }
    const actions: Record<string, () => void> = { F5: toggle, F6: () => nudge(-1), F7: () => nudge(+1), F8: clearTarget };
    if (e.key in actions && !e.altKey && !e.ctrlKey && !e.metaKey) {
      e.preventDefault();
      if (!e.repeat || e.key !== 'F5') actions[e.key]();
      return;
    }
    if (isTyping(e.target) || e.altKey || e.ctrlKey || e.metaKey) return;
    const floor = timer.floor();
    const depth = timer.depth();
    const steps: Record<string, number> = { ArrowDown: Math.min(floor + 1, depth), ArrowUp: Math.max(floor - 1, 1), ArrowLeft: 1, ArrowRight: depth };
    if (e.key in steps && depth > 0) {
      e.preventDefault();
      goFloor(steps[e.key]);
    } else if (e.key === 'Enter' && !(e.target instanceof HTMLButtonElement) && !e.repeat) {
      e.preventDefault();
      timer.setPeek(true);
      changed();
    }
  };
  useEffect(() => {
    const onDown = (e: KeyboardEvent) => keys.current?.(e, true);
    const onUp = (e: KeyboardEvent) => keys.current?.(e, false);
    addEventListener('keydown', onDown);
    addEventListener('keyup', onUp);
    return () => {
      removeEventListener('keydown', onDown);
      removeEventListener('keyup', onUp);
      keepAwake(false);
    };
  }, []);

  // What the session says now (read again after every change).
  const grid = useMemo(() => timer.grid(), [timer, version, linkState]);
  const drawing = useMemo(() => timer.drawing(), [timer, linkState]);
  const target = useMemo(() => timer.target(), [timer, version, linkState]);
  const floorItems = useMemo(() => timer.finderItems(), [timer, linkState]);
  const missItems = useMemo(() => timer.missItems(), [timer, target?.floor, target?.seconds, target?.column, linkState]);
  const finder = useMemo(() => timer.finder(), [timer, version, linkState, finderItem]);
  useEffect(() => {
    const predicted = target ? missItems.findIndex((m) => m.text === target.item.text) : -1;
    setMissItem(Math.max(predicted, 0));
  }, [missItems, target?.item.text]);

  const chooseFinderItem = (index: number) => {
    setFinderItem(index);
    timer.setFinderItem(floorItems[index] ?? null, performance.now());
    changed();
  };

  const chooseRegistered = (index: number) => {
    const entry = lists.maps[index];
    if (!entry) return;
    const key = bridge.mapKeyOfEntry(bridge.textOf(entry));
    setParams({ rank: key.rank, seed: key.seed, floor: '1', from: String(timer.shown()) }, 'push');
  };
  const updateLists = (next: StoredLists) => {
    setLists(next);
    if (!saveLists(storage(), next)) setNote('この端末には保存できません');
  };
  const importIni = async (file: File | undefined) => {
    if (!file) return;
    const settings = bridge.parseSettings(new Uint8Array(await file.arrayBuffer()));
    const added = emptyLists();
    added.maps = settings.maps.map((t) => t.bytes);
    added.colours = settings.colours.map((list) => list.map((t) => t.bytes));
    updateLists(mergeLists(lists, added));
    setNote(`${file.name}: 地図 ${settings.maps.length} 件`);
  };
  const registerCurrent = () => {
    updateLists(mergeLists(lists, { ...emptyLists(), maps: [encode(`${rank} ${seed} ${timer.name()}`)] }));
    setNote('登録しました');
  };
  const paste = async () => {
    try {
      const key = bridge.pastedKey(await navigator.clipboard.readText());
      if (key) setParams({ rank: key.rank, seed: key.seed, floor: '1', from: String(timer.shown()) }, 'push');
    } catch {
      // no clipboard access: nothing happens, as with text that holds no key
    }
  };

  const depth = timer.depth();
  const floor = timer.floor();
  const loaded = status === LOAD_PARSED;

  return (
    <section class={running ? 'timer-view running' : 'timer-view'}>
      <div class="key-area">
        <form
          class="key-form"
          onSubmit={(e) => {
            e.preventDefault();
            setParams({ rank: keyForm.rank, seed: keyForm.seed, floor: '1', from: String(timer.shown()) }, 'push');
          }}
        >
          <KeyFields rank={keyForm.rank} seed={keyForm.seed} onChange={setKeyForm} />
          <button type="submit" class="primary">生成</button>
        </form>
        <div class="registered">
          <select aria-label="登録済みの地図" value={registered}
            onChange={(e) => { const index = Number(e.currentTarget.value); setRegistered(index); chooseRegistered(index); }}>
            <option value={-1}>登録済みの地図</option>
            {lists.maps.map((entry, i) => (
              <option key={i} value={i}>{bridge.textOf(entry).text}</option>
            ))}
          </select>
          <button type="button" onClick={paste}>貼付</button>
          <details class="manage">
            <summary>管理</summary>
            <div class="manage-body">
              <button type="button" onClick={registerCurrent} disabled={!loaded}>この地図を登録</button>
              <button type="button" disabled={registered < 0}
                onClick={() => { updateLists(removeMap(lists, registered)); setRegistered(-1); }}>選んだ地図を削除</button>
              <label class="file">
                pelmora.ini を読み込む
                <input type="file" accept=".ini,text/plain" onChange={(e) => void importIni(e.currentTarget.files?.[0])} />
              </label>
              {note && <span class="note">{note}</span>}
            </div>
          </details>
        </div>
      </div>

      <div class="floor-area">
        <div class="map-title">
          <span class="map-name">{loaded ? timer.name() : '地図の名前'}</span>
          <span class="depth">{loaded ? timer.depthText() : '階層'}</span>
        </div>
        {status === LOAD_RANK_MESSAGE && <p class="message" role="alert">{timer.answer().replace(/\r\n?/g, '\n').trim()}</p>}
        {status === LOAD_NOT_A_REPORT && <p class="message" role="alert">受け取ったテキストは地図のレポートではありません。</p>}
        {floorMissing && floorParam !== undefined && <p class="message" role="alert">{missingFloorMessage(floorParam, depth)}</p>}
        <div class="floor-nav">
          {[
            ['最初の階(←)', '最初', 1, floor <= 1],
            ['上の階(↑)', '上の階', floor - 1, floor <= 1],
          ].map(([label, short, to, off]) => (
            <button key={label as string} type="button" onClick={() => goFloor(to as number)} disabled={off as boolean} aria-label={label as string} title={label as string}>
              <span class="long">{label}</span>
              <span class="short">{short}</span>
            </button>
          ))}
          <select aria-label="階" value={floor} disabled={depth < 1} onChange={(e) => goFloor(Number(e.currentTarget.value))}>
            {Array.from({ length: depth }, (_, i) => (
              <option key={i + 1} value={i + 1}>B{i + 1}</option>
            ))}
          </select>
          {[
            ['下の階(↓)', '下の階', floor + 1, floor >= depth],
            ['最後の階(→)', '最後', depth, floor >= depth],
          ].map(([label, short, to, off]) => (
            <button key={label as string} type="button" onClick={() => goFloor(to as number)} disabled={off as boolean} aria-label={label as string} title={label as string}>
              <span class="long">{label}</span>
              <span class="short">{short}</span>
            </button>
          ))}
        </div>
      </div>

      <div class={readout.flashing ? 'readout flash' : 'readout'} data-testid="readout" aria-live="polite">
        <div class="readout-second" data-testid="readout-second">{readout.second}</div>
        <div class="readout-left" data-testid="countdown">{readout.countdown}</div>
        <div class="readout-target">{readout.target}</div>
      </div>

      <div class="clock-controls">
        <button type="button" class={running ? 'start-stop stop' : 'start-stop'} onClick={toggle} title="F5: 開始 / 停止" aria-pressed={running}>
          {running ? '停止' : '開始'}
        </button>
        <label class="seconds">
          <span class="sr">秒</span>
          <input type="number" name="from" value={running ? readout.second : timer.shown()} readOnly={running} min={-5} max={10000} step={1}
            onChange={(e) => { const v = Number.parseInt(e.currentTarget.value, 10); if (Number.isFinite(v)) setShown(v); }} />
        </label>
        <button type="button" disabled={running} onClick={() => setShown(-5)}>中断</button>
        <button type="button" disabled={running} onClick={() => setShown(6)}>即開け</button>
        <button type="button" onClick={() => nudge(-1)} title="時計を1秒戻す (F6)">-1秒</button>
        <button type="button" onClick={() => nudge(+1)} title="時計を1秒進める (F7)">+1秒</button>
        <span class="shift">{readout.shift}</span>
        <button type="button" disabled={!target} onClick={clearTarget} title="目標を解除 (F8)">目標を解除</button>
      </div>

      <div class="grid-area">
        <table class="grid" data-testid="grid">
          <thead>
            <tr>
              <th scope="col" class="sec"></th>
              {grid.letters.map((letter, c) => (
                <th scope="col" key={c}>{letter}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {grid.rows.map((row, r) => (
              <tr key={r} class={[r === grid.running ? 'running' : '', row.cells.every((c) => c.text === '') ? 'empty' : ''].join(' ').trim() || undefined}>
                <td class="sec">{row.seconds}</td>
                {row.cells.map((cell, c) => (
                  <td key={c} class={cellClasses(row.highlight[c], r === grid.target && c + 1 === grid.targetColumn)}
                    onClick={() => { if (timer.chooseCell(r, c + 1, performance.now())) { setOffer(null); changed(); } }}>
                    {cell.text}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>

      <div class="map-area">
        {drawing && <FloorMap floor={drawing} marked={timer.markedChest()} />}
        <div class="note">{timer.chestInfo()}</div>
      </div>

      <div class="panel">
        <details class="panel-section" open>
          <summary>アイテム検索</summary>
          <select aria-label="この階の宝箱から出るアイテム" value={finderItem} onChange={(e) => chooseFinderItem(Number(e.currentTarget.value))}>
            <option value={-1}>この階の宝箱から出るアイテム</option>
            {floorItems.map((item, i) => (
              <option key={i} value={i}>{item.text}</option>
            ))}
          </select>
          <ul class="finder">
            {finder.empty && <li class="none">{finder.empty}</li>}
            {finder.lines.map((line, i) => (
              <li key={`${line.seconds}-${line.column}`}>
                <button type="button" onClick={() => { if (timer.chooseFinderLine(i, performance.now())) { setOffer(null); changed(); } }}>
                  {line.text}
                </button>
              </li>
            ))}
          </ul>
        </details>
        <details class="panel-section">
          <summary>ずれ補正</summary>
          <select aria-label="目標の宝箱から実際に出たアイテム" disabled={!target} value={missItem} onChange={(e) => setMissItem(Number(e.currentTarget.value))}>
            {missItems.map((item, i) => (
              <option key={i} value={i}>{item.text}</option>
            ))}
          </select>
          <div class="row">
            <button type="button" disabled={!target} onClick={() => {
              const item = missItems[missItem];
              if (!item) return;
              const proposal = timer.explainMiss(item);
              setOffer({ text: proposal.text, shift: proposal.outcome === MISS_SHIFT });
            }}>ずれを調べる</button>
            <span class="offer">{offer?.text}</span>
            <button type="button" disabled={!offer?.shift} onClick={() => { timer.applyOffer(performance.now()); setOffer(null); changed(); }}>補正する</button>
          </div>
        </details>
        <details class="panel-section">
          <summary>合図</summary>
          <p class="hint">目標の前に短い音、目標の秒に長い音（音が出ないときは表示の点滅だけ）</p>
          <label class="check">
            <input type="checkbox" checked={cues.enabled} onChange={(e) => updateCues({ ...cues, enabled: e.currentTarget.checked })} />
            鳴らす
          </label>
          <label>
            目標の前の短い音の数
            <input type="number" min={0} max={10} value={cues.shortCount} onChange={(e) => updateCues({ ...cues, shortCount: Number(e.currentTarget.value) || 0 })} />
            回
          </label>
          <label>
            音の間隔
            <input type="number" min={100} max={5000} step={100} value={cues.spacingMs} onChange={(e) => updateCues({ ...cues, spacingMs: Number(e.currentTarget.value) || 1000 })} />
            ms
          </label>
          <label>
            音量
            <input type="range" min={0} max={100} value={cues.volume} onChange={(e) => updateCues({ ...cues, volume: Number(e.currentTarget.value) })} />
          </label>
        </details>
      </div>
    </section>
  );

  function updateCues(next: CueSettings) {
    setCues(next);
    saveCueSettings(storage(), next);
  }
}

registerView({ id: 'timer', title: '宝箱タイマー', order: 20, component: TimerView, params: ['rank', 'seed', 'floor', 'from'] });
