import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import {
  encode,
  LOAD_NOT_A_REPORT,
  LOAD_RANK_MESSAGE,
  READOUT_AHEAD,
  READOUT_NOW,
  READOUT_PASSED,
  CUE_LONG,
  CUE_NONE,
  type Bridge,
  type ChestTimer,
  type CueSettings,
  type FinderHit,
  type Readout,
  type Text,
} from '../core/bridge';
import { runJob } from '../core/workerClient';
import type { FindItemInput } from '../core/workerJobs';
import type { RawHit } from 'corvane-core';
import { registerView, type ViewProps } from '../app/views';
import { intParam } from '../state/url';
import { emptyLists, loadLists, mergeLists, removeMap, saveLists, type StoredLists } from '../state/storage';
import { finderLine, missingFloorMessage, signed, targetLine } from '../state/format';
import { FloorMap } from '../report/FloorMap';
import { FLASH_LONG_MS, FLASH_SHORT_MS, playCue, unlockAudio } from './cues';
import { keepAwake } from './wakeLock';
import { loadCueSettings, saveCueSettings } from './cueSettings';

const TICK_MS = 10;
const HIGHLIGHT_CLASSES = ['red', 'blue', 'green', 'purple'];

function storage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

function isTyping(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || ['INPUT', 'SELECT', 'TEXTAREA'].includes(target.tagName));
}

/** 宝箱タイマー: the prediction grid of a floor for 21 seconds, the clock, the countdown to a
 *  target with its cues, the calibration and the finder. Every rule is the core's. */
function TimerView({ bridge, params, setParams }: ViewProps) {
  const timer = useMemo<ChestTimer>(() => bridge.chestTimer(), [bridge]);
  useEffect(() => () => timer.dispose(), [timer]);
  const [version, setVersion] = useState(0);
  const changed = () => setVersion((n) => n + 1);
  const [lists, setLists] = useState<StoredLists>(() => loadLists(storage()));
  const [cues, setCues] = useState<CueSettings>(() => loadCueSettings(storage()));
  const [readout, setReadout] = useState<Readout>(() => timer.readout(performance.now()));
  const [flash, setFlash] = useState<'' | 'short' | 'long'>('');
  const [note, setNote] = useState('');
  const [offer, setOffer] = useState<{ text: string; shift: number | null } | null>(null);
  const [missItem, setMissItem] = useState(0);
  const [finderItem, setFinderItem] = useState(0);
  const [hits, setHits] = useState<FinderHit[] | null>(null);
  const flashUntil = useRef(0);

  const rank = params.rank ?? 'B7';
  const seed = params.seed ?? '3CA2';
  const [keyForm, setKeyForm] = useState({ rank, seed });

  // The link drives the session: the key (the map window's answer, parsed), then the floor
  // and the second of the first row. Applied while rendering, so the first frame is right.
  const status = useMemo(() => timer.load(rank, seed), [timer, rank, seed]);
  useEffect(() => {
    setKeyForm({ rank, seed });
    setOffer(null);
    setHits(null);
  }, [rank, seed]);
  const floorParam = params.floor;
  const wantedFloor = intParam(params, 'floor', 1);
  const floorMissing = status === 0 && floorParam !== undefined && !(wantedFloor >= 1 && wantedFloor <= timer.depth());
  const from = intParam(params, 'from', -5);
  useMemo(() => {
    if (status === 0) timer.setFloor(floorMissing ? 1 : wantedFloor);
    if (!timer.running()) timer.setShown(from);
  }, [timer, status, rank, seed, wantedFloor, floorMissing, from]);
  const running = timer.running();
  const linkState = `${rank}|${seed}|${wantedFloor}|${from}`;

  useEffect(() => timer.setHighlights(lists.colours.map((list) => list.map((b) => bridge.textOf(b)))), [timer, lists, bridge]);
  useEffect(() => timer.setCues(cues, performance.now()), [timer, cues]);

  const writeLink = (changes: Record<string, string>, mode: 'push' | 'replace' = 'replace') =>
    setParams({ rank, seed, floor: String(timer.floor()), from: String(timer.shown()), ...changes }, mode);

  // The clock: every 10 ms the core is given the time; it says when the grid changed and which
  // cue is due.
  useEffect(() => {
    if (!running) return;
    const id = setInterval(() => {
      const now = performance.now();
      const tick = timer.tick(now);
      if (tick.refilled) changed();
      if (tick.cue !== CUE_NONE) {
        const long = tick.cue === CUE_LONG;
        flashUntil.current = now + (long ? FLASH_LONG_MS : FLASH_SHORT_MS);
        setFlash(long ? 'long' : 'short');
        if (cues.enabled) playCue(long, cues.volume, true);
      } else if (flashUntil.current && now >= flashUntil.current) {
        flashUntil.current = 0;
        setFlash('');
      }
      const next = timer.readout(now);
      setReadout((prev) => (prev.text === next.text && prev.second === next.second && prev.phase === next.phase ? prev : next));
    }, TICK_MS);
    return () => clearInterval(id);
  }, [timer, running, cues]);

  useEffect(() => {
    if (!running) setReadout(timer.readout(performance.now()));
  }, [timer, running, version, linkState]);

  const start = () => {
    unlockAudio();
    timer.start(performance.now());
    keepAwake(true);
    changed();
  };
  const stop = () => {
    timer.stop();
    keepAwake(false);
    setFlash('');
    writeLink({});
    changed();
  };
  const toggle = () => (timer.running() ? stop() : start());
  const nudge = (seconds: number) => {
    timer.nudge(seconds, performance.now());
    if (!timer.running()) changed();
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
  // the arrows move between floors and Return held shows 20 seconds ahead.
  const keys = useRef<(e: KeyboardEvent, down: boolean) => void>();
  keys.current = (e, down) => {
    if (!down) {
      if (e.key === 'Enter') {
        timer.setPeek(false, performance.now());
        if (!timer.running()) changed();
      }
      return;
    }
    switch (e.key) {
      case 'F5':
        e.preventDefault();
        if (!e.repeat) toggle();
        return;
      case 'F6':
        e.preventDefault();
        nudge(-1);
        return;
      case 'F7':
        e.preventDefault();
        nudge(+1);
        return;
      case 'F8':
        e.preventDefault();
        clearTarget();
        return;
    }
    if (isTyping(e.target) || e.altKey || e.ctrlKey || e.metaKey) return;
    const floor = timer.floor();
    const depth = timer.depth();
    const steps: Record<string, number> = { ArrowDown: Math.min(floor + 1, depth), ArrowUp: Math.max(floor - 1, 1), ArrowLeft: 1, ArrowRight: depth };
    if (e.key in steps && depth > 0) {
      e.preventDefault();
      goFloor(steps[e.key]);
    } else if (e.key === 'Enter' && !(e.target instanceof HTMLButtonElement)) {
      e.preventDefault();
      timer.setPeek(true, performance.now());
      if (!timer.running()) changed();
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

  // What the core says now (read again after every change).
  const grid = useMemo(() => timer.grid(), [timer, version, linkState]);
  const drawing = useMemo(() => timer.drawing(), [timer, version, linkState]);
  const target = useMemo(() => timer.target(), [timer, version, linkState]);
  const floorItems = useMemo(() => timer.floorItems(), [timer, linkState]);
  const missItems = useMemo(() => timer.missItems(), [timer, target?.floor, target?.seconds, target?.column, version]);
  useEffect(() => {
    const predicted = target ? missItems.findIndex((m) => m.text === target.item.text) : -1;
    setMissItem(Math.max(predicted, 0));
  }, [missItems, target?.item.text]);

  // The finder runs in the core worker, from the running (or shown) second on.
  const finderChoice: Text | undefined = floorItems[finderItem] ?? floorItems[0];
  const finderFrom = readout.second;
  useEffect(() => {
    if (!finderChoice || status !== 0) {
      setHits(null);
      return;
    }
    const job = runJob<RawHit[]>('findItem', {
      rank: encode(rank),
      seed: encode(seed),
      floor: timer.floor(),
      item: finderChoice.bytes,
      from: finderFrom,
    } satisfies FindItemInput);
    let live = true;
    job.result.then(
      (raw) => live && setHits(raw.map((h) => bridge.finderHitOf(h))),
      () => live && setHits([]),
    );
    return () => {
      live = false;
    };
  }, [finderChoice?.text, finderFrom, rank, seed, timer.floor(), status]);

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
    const line = `${rank} ${seed} ${timer.name()}`;
    updateLists(mergeLists(lists, { ...emptyLists(), maps: [encode(line)] }));
    setNote('登録しました');
  };
  const [registered, setRegistered] = useState(-1);

  const paste = async () => {
    try {
      const text = await navigator.clipboard.readText();
      const key = bridge.pastedKey(text);
      if (key) setParams({ rank: key.rank, seed: key.seed, floor: '1', from: String(timer.shown()) }, 'push');
    } catch {
      // no clipboard access: nothing happens, as with text that is no key
    }
  };

  const depth = timer.depth();
  const floor = timer.floor();
  const readoutClass = [
    'readout',
    flash ? `flash ${flash}` : '',
    readout.phase === READOUT_NOW ? 'now' : readout.phase === READOUT_PASSED ? 'passed' : readout.phase === READOUT_AHEAD ? 'ahead' : '',
  ].join(' ');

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
          <label>
            RANK
            <input class="hex" name="rank" value={keyForm.rank} maxLength={63} autoComplete="off" autoCapitalize="characters"
              spellcheck={false} onInput={(e) => setKeyForm({ ...keyForm, rank: e.currentTarget.value })} />
          </label>
          <label>
            SEED
            <input class="hex" name="seed" value={keyForm.seed} maxLength={63} autoComplete="off" autoCapitalize="characters"
              spellcheck={false} onInput={(e) => setKeyForm({ ...keyForm, seed: e.currentTarget.value })} />
          </label>
          <button type="submit" class="primary">生成</button>
          <button type="button" onClick={paste}>貼付</button>
        </form>
        <div class="registered">
          <select
            aria-label="登録済みの地図"
            value={registered}
            onChange={(e) => {
              const index = Number(e.currentTarget.value);
              setRegistered(index);
              chooseRegistered(index);
            }}
          >
            <option value={-1}>登録済みの地図</option>
            {lists.maps.map((entry, i) => (
              <option key={i} value={i}>
                {bridge.textOf(entry).text}
              </option>
            ))}
          </select>
          <details class="manage">
            <summary>管理</summary>
            <div class="manage-body">
              <button type="button" onClick={registerCurrent} disabled={status !== 0}>この地図を登録</button>
              <button type="button" disabled={registered < 0} onClick={() => { updateLists(removeMap(lists, registered)); setRegistered(-1); }}>
                選んだ地図を削除
              </button>
              <label class="file">
                pelmora.ini を読み込む
                <input type="file" accept=".ini,text/plain" onChange={(e) => void importIni(e.currentTarget.files?.[0])} />
              </label>
              {note && <span class="note">{note}</span>}
            </div>
          </details>
        </div>
      </div>

      {status === LOAD_RANK_MESSAGE && <p class="message" role="alert">{timer.answer().replace(/\r\n?/g, '\n').trim()}</p>}
      {status === LOAD_NOT_A_REPORT && <p class="message" role="alert">受け取ったテキストは地図のレポートではありません。</p>}
      {floorMissing && floorParam !== undefined && (
        <p class="message" role="alert">{missingFloorMessage(floorParam, depth)}</p>
      )}

      <div class={readoutClass} data-testid="readout" aria-live="polite">
        <div class="readout-second">{readout.second}</div>
        <div class="readout-left">{readout.text || (target && !running ? '（停止中）' : '')}</div>
        <div class="readout-target">{targetLine(target && { ...target, item: target.item.text })}</div>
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
        <span class="shift">補正 {signed(timer.calibration())} 秒</span>
        <button type="button" disabled={!target} onClick={clearTarget} title="目標を解除 (F8)">目標を解除</button>
      </div>

      <div class="map-area">
        <div class="map-title">
          <span class="map-name">{status === 0 ? timer.name() : '地図の名前'}</span>
          <span class="depth">{status === 0 ? `${depth}階層` : '階層'}</span>
        </div>
        <div class="floor-nav">
          <button type="button" onClick={() => goFloor(1)} disabled={floor <= 1}>最初の階(←)</button>
          <button type="button" onClick={() => goFloor(floor - 1)} disabled={floor <= 1}>上の階(↑)</button>
          <select aria-label="階" value={floor} onChange={(e) => goFloor(Number(e.currentTarget.value))}>
            {Array.from({ length: depth }, (_, i) => (
              <option key={i + 1} value={i + 1}>B{i + 1}</option>
            ))}
          </select>
          <button type="button" onClick={() => goFloor(floor + 1)} disabled={floor >= depth}>下の階(↓)</button>
          <button type="button" onClick={() => goFloor(depth)} disabled={floor >= depth}>最後の階(→)</button>
        </div>
        {drawing && <FloorMap floor={drawing} marked={target && target.floor === floor ? target.column : 0} />}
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
              <tr key={r} class={r === grid.running ? 'running' : undefined}>
                <td class="sec">{row.seconds}</td>
                {row.cells.map((cell, c) => {
                  const isTarget = r === grid.target && c + 1 === grid.targetColumn;
                  const colour = row.highlight[c];
                  const cls = [isTarget ? 'target' : '', colour >= 0 ? HIGHLIGHT_CLASSES[colour] : ''].join(' ').trim();
                  return (
                    <td key={c} class={cls || undefined}
                      onClick={() => { if (cell.text && timer.setTargetCell(r, c + 1, performance.now())) { setOffer(null); changed(); } }}>
                      {cell.text}
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      </div>

      <div class="panel">
        <details class="panel-section" open>
          <summary>アイテム検索</summary>
          <select aria-label="この階の宝箱から出るアイテム" value={finderItem} onChange={(e) => setFinderItem(Number(e.currentTarget.value))}>
            {floorItems.map((item, i) => (
              <option key={i} value={i}>{item.text}</option>
            ))}
          </select>
          <ul class="finder">
            {hits && hits.length === 0 && <li class="none">600秒先までに出ません</li>}
            {hits?.slice(0, 200).map((hit) => (
              <li key={`${hit.seconds}-${hit.column}`}>
                <button type="button" onClick={() => { if (timer.setTarget(timer.floor(), hit.seconds, hit.column, performance.now())) { setOffer(null); changed(); } }}>
                  {finderLine({ ...hit, item: hit.item.text })}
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
              const shift = timer.explainMiss(item);
              setOffer(shift === null ? { text: '前後5秒に見つかりません', shift: null }
                : shift === 0 ? { text: 'ずれはありません', shift: null }
                : { text: `時計を ${signed(shift)} 秒ずらす`, shift });
            }}>ずれを調べる</button>
            <span class="offer">{offer?.text}</span>
            <button type="button" disabled={offer?.shift == null} onClick={() => { if (offer?.shift) nudge(offer.shift); setOffer(null); }}>補正する</button>
          </div>
        </details>
        <details class="panel-section">
          <summary>合図</summary>
          <p class="hint">目標の前に短い音、目標の秒に長い音（音が出ないときは表示の点滅だけ）</p>
          <label class="check">
            <input type="checkbox" checked={cues.enabled} onChange={(e) => { const c = { ...cues, enabled: e.currentTarget.checked }; setCues(c); saveCueSettings(storage(), c); }} />
            鳴らす
          </label>
          <label>
            目標の前の短い音の数
            <input type="number" min={0} max={10} value={cues.shortCount} onChange={(e) => { const c = { ...cues, shortCount: Number(e.currentTarget.value) || 0 }; setCues(c); saveCueSettings(storage(), c); }} />
            回
          </label>
          <label>
            音の間隔
            <input type="number" min={100} max={5000} step={100} value={cues.spacingMs} onChange={(e) => { const c = { ...cues, spacingMs: Number(e.currentTarget.value) || 1000 }; setCues(c); saveCueSettings(storage(), c); }} />
            ms
          </label>
          <label>
            音量
            <input type="range" min={0} max={100} value={cues.volume} onChange={(e) => { const c = { ...cues, volume: Number(e.currentTarget.value) }; setCues(c); saveCueSettings(storage(), c); }} />
          </label>
        </details>
      </div>
    </section>
  );
}

registerView({ id: 'timer', title: '宝箱タイマー', order: 20, component: TimerView, params: ['rank', 'seed', 'floor', 'from'] });
