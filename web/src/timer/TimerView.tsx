import { useLayoutEffect as useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { encode, LOAD_NOT_A_REPORT, LOAD_PARSED, LOAD_RANK_MESSAGE, MISS_SHIFT, type Bridge, type CueSettings, type Readout } from '../core/bridge';
import type { ListsReply, TimerCaptions } from 'corvane-core';
import { registerView, type ViewProps } from '../app/views';
import { browserStorage as storage, loadLists, removeMap, saveLists, type StoredLists } from '../state/storage';
import { cellClasses } from '../state/format';
import { runJob } from '../core/workerClient';
import { FloorMap } from '../report/FloorMap';
import { KeyFields } from '../app/KeyFields';
import { eventTime, existingTimerSession, timerSession, type TimerSession } from './timerSession';

function isTyping(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.isContentEditable || ['INPUT', 'SELECT', 'TEXTAREA'].includes(target.tagName));
}

// Effects run as layout effects: right after the render that asks for them, not at the next
// animation frame, which a hidden page (or a paused test clock) may never give.

/** The chest timer: the prediction grid of a floor for 21 seconds, the clock, the countdown to a
 *  target with its cues, the calibration and the finder. The core's session holds every rule;
 *  this view turns taps and keys into calls and draws what the session answers. */
function TimerView({ bridge, params, setParams }: ViewProps) {
  // The page's one session: it outlives this view, its clock runs on while another view shows.
  const session = useMemo(() => timerSession(bridge), [bridge]);
  const timer = session.timer;
  const [version, setVersion] = useState(session.version);
  useEffect(() => session.subscribe(() => setVersion(session.version)), [session]);
  const changed = () => session.changed();
  const [lists, setLists] = useState<StoredLists>(() => loadLists(storage()));
  const [note, setNote] = useState('');
  const [offer, setOffer] = useState<{ text: string; shift: boolean } | null>(null);
  const [missItem, setMissItem] = useState(0);
  const [finderItem, setFinderItem] = useState(-1);
  const [registered, setRegistered] = useState(-1);

  // The link drives the session (a new key loads its map; a floor or first second in the link
  // is shown); applied while rendering, so that the first frame is right.
  const linkState = [params.rank, params.seed, params.floor, params.from].join('|');
  useMemo(() => session.applyLink({ rank: params.rank, seed: params.seed, floor: params.floor, from: params.from }), [session, linkState]);
  const { rank, seed, status } = session;
  const [keyForm, setKeyForm] = useState({ rank, seed });
  useEffect(() => {
    setKeyForm({ rank, seed });
    setOffer(null);
    setFinderItem(-1);
  }, [rank, seed]);
  const mapState = `${rank}|${seed}|${status}|${timer.floor()}`;
  const running = timer.running();

  useEffect(() => {
    timer.setHighlights(lists.colours.map((list) => list.map((b) => bridge.textOf(b))));
    changed();
  }, [timer, lists, bridge]);
  const cues = useMemo(() => timer.cues(), [timer, version]);
  const limits = session.limits;
  const words = session.captions;
  const glyphs = useMemo(() => bridge.reportCaptions(), [bridge]);

  const readout = useMemo<Readout>(() => timer.readout(performance.now()), [timer, version, mapState]);

  // The link follows the session: the key, the floor and the second on view.
  const writeLink = (mode: 'push' | 'replace' = 'replace') => setParams(session.link(), mode);

  const start = (event?: Event) => session.start(eventTime(event));
  const stop = () => {
    session.stop();
    writeLink();
  };
  const toggle = (event?: Event) => (timer.running() ? stop() : start(event));
  const nudge = (seconds: number) => {
    timer.nudge(seconds, performance.now());
    setOffer(null);
    session.replanned();
  };
  const setShown = (seconds: number) => {
    timer.setShown(seconds);
    changed();
    writeLink();
  };
  const goFloor = (n: number) => {
    if (n >= 1 && n <= timer.depth() && timer.setFloor(n)) {
      changed();
      writeLink();
    }
  };
  const clearTarget = () => {
    timer.clearTarget();
    setOffer(null);
    session.replanned();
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
    const actions: Record<string, () => void> = { F5: () => toggle(e), F6: () => nudge(-1), F7: () => nudge(+1), F8: clearTarget };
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
    };
  }, []);

  // What the session says now (read again after every change).
  const grid = useMemo(() => timer.grid(), [timer, version, mapState]);
  const drawing = useMemo(() => timer.drawing(), [timer, mapState]);
  const target = useMemo(() => timer.target(), [timer, version, mapState]);
  const floorItems = useMemo(() => timer.finderItems(), [timer, mapState]);
  const missItems = useMemo(() => timer.missItems(), [timer, target?.floor, target?.seconds, target?.column, mapState]);
  const finder = useMemo(() => timer.finder(), [timer, version, mapState, finderItem]);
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
    if (!saveLists(storage(), next)) setNote(words.listsNotKept);
  };
  // The core takes a file or a registration whole or not at all, and says which.
  const took = (reply: ListsReply) => {
    if (reply.changed) updateLists({ maps: reply.maps, colours: reply.colours });
    setNote(reply.status);
  };
  // The file is read, and the map on view registered, in the core worker: the lists may hold
  // 10,000 maps.
  const listsJob = async (job: () => Promise<ListsReply>) => {
    try {
      took(await job());
    } catch (e) {
      setNote(e instanceof Error ? e.message : String(e));
    }
  };
  const importIni = async (file: File | undefined) => {
    if (!file) return;
    const input = { kept: lists, file: new Uint8Array(await file.arrayBuffer()), name: file.name };
    await listsJob(() => runJob(bridge.core, 'importPelmoraSettings', input).result);
  };
  const registerCurrent = () => {
    const key = { rank: encode(rank), seed: encode(seed), name: encode(timer.name()) };
    return listsJob(() => runJob(bridge.core, 'registerPelmoraMap', { kept: lists, key }).result);
  };
  const paste = async () => {
    try {
      const key = bridge.pastedKey(await navigator.clipboard.readText());
      if (key) setParams({ rank: key.rank, seed: key.seed, floor: '1', from: String(timer.shown()) }, 'push');
    } catch {
      // no clipboard access: nothing happens, as with text that holds no key
    }
  };

  // While the clock runs, the target's cell stays in view below the readout (which sticks to the
  // top of a phone's screen): the page scrolls as far as needed when the cell leaves the view.
  const view = useRef<HTMLElement>(null);
  useEffect(() => {
    if (!running || grid.target < 0) return;
    const cell = view.current?.querySelector('td.target');
    const readoutBox = view.current?.querySelector('.readout');
    if (!cell || !readoutBox) return;
    const top = readoutBox.getBoundingClientRect().bottom;
    const box = cell.getBoundingClientRect();
    const bottom = window.innerHeight;
    if (box.top < top) window.scrollBy({ top: box.top - top - 4 });
    else if (box.bottom > bottom) window.scrollBy({ top: box.bottom - bottom + 4 });
  }, [running, grid.target, grid.targetColumn, mapState]);

  const depth = timer.depth();
  const floor = timer.floor();
  const loaded = status === LOAD_PARSED;

  return (
    <section ref={view} class={running ? 'timer-view running' : 'timer-view'}>
      <div class="key-area">
        <form
          class="key-form"
          onSubmit={(e) => {
            e.preventDefault();
            setParams({ rank: keyForm.rank, seed: keyForm.seed, floor: '1', from: String(timer.shown()) }, 'push');
          }}
        >
          <KeyFields rank={keyForm.rank} seed={keyForm.seed} onChange={setKeyForm} />
          <button type="submit" class="primary">
            {words.generate}
          </button>
        </form>
        <div class="registered">
          <RegisteredMaps
            label={words.registeredMaps}
            maps={lists.maps}
            nameOf={(entry) => bridge.textOf(entry).text}
            value={registered}
            onChoose={(index) => {
              setRegistered(index);
              chooseRegistered(index);
            }}
          />
          <button type="button" onClick={paste}>
            {words.paste}
          </button>
          <details class="manage">
            <summary>{words.manageMaps}</summary>
            <div class="manage-body">
              <button type="button" onClick={registerCurrent} disabled={!loaded}>
                {words.registerMap}
              </button>
              <button
                type="button"
                disabled={registered < 0}
                onClick={() => {
                  updateLists(removeMap(lists, registered));
                  setRegistered(-1);
                }}
              >
                {words.removeMap}
              </button>
              <label class="file">
                {words.importSettings}
                <input type="file" accept=".ini,text/plain" onChange={(e) => void importIni(e.currentTarget.files?.[0])} />
              </label>
              {note && <span class="note">{note}</span>}
            </div>
          </details>
        </div>
      </div>

      <div class="floor-area">
        <div class="map-title">
          <span class="map-name">{loaded ? timer.name() : words.mapName}</span>
          <span class="depth">{loaded ? timer.depthText() : words.depth}</span>
        </div>
        {status === LOAD_RANK_MESSAGE && (
          <p class="message" role="alert">
            {timer.answer().replace(/\r\n?/g, '\n').trim()}
          </p>
        )}
        {status === LOAD_NOT_A_REPORT && (
          <p class="message" role="alert">
            {words.notAReport}
          </p>
        )}
        {session.missingFloor !== undefined && (
          <p class="message" role="alert">
            {session.missingFloor}
          </p>
        )}
        {session.notes.map((text) => (
          <p key={text} class="message" role="alert">
            {text}
          </p>
        ))}
        <div class="floor-nav">
          <FloorButton label={words.firstFloor} short={words.firstFloorShort} off={floor <= 1} onClick={() => goFloor(1)} />
          <FloorButton label={words.previousFloor} short={words.previousFloorShort} off={floor <= 1} onClick={() => goFloor(floor - 1)} />
          <select aria-label={words.floorBox} value={floor} disabled={depth < 1} onChange={(e) => goFloor(Number(e.currentTarget.value))}>
            {Array.from({ length: depth }, (_, i) => (
              <option key={i + 1} value={i + 1}>
                B{i + 1}
              </option>
            ))}
          </select>
          <FloorButton label={words.nextFloor} short={words.nextFloorShort} off={floor >= depth} onClick={() => goFloor(floor + 1)} />
          <FloorButton label={words.lastFloor} short={words.lastFloorShort} off={floor >= depth} onClick={() => goFloor(depth)} />
        </div>
      </div>

      <ReadoutBox session={session} />

      <div class="clock-controls">
        {/* The clock starts the moment the finger or the mouse button comes down (the press's own
            time stamp), not when it is lifted; a press from the keyboard comes as a click. */}
        <button
          type="button"
          class={running ? 'start-stop stop' : 'start-stop'}
          title={words.startStopKey}
          aria-pressed={running}
          onPointerDown={(e) => {
            if (e.button === 0 && e.isPrimary) toggle(e);
          }}
          onClick={(e) => {
            if (e.detail === 0) toggle(e);
          }}
        >
          {running ? words.stop : words.start}
        </button>
        <label class="seconds">
          <span class="sr">{words.second}</span>
          <input
            type="number"
            name="from"
            value={running ? readout.second : timer.shown()}
            readOnly={running}
            min={-5}
            max={10000}
            step={1}
            onChange={(e) => {
              const v = Number.parseInt(e.currentTarget.value, 10);
              if (Number.isFinite(v)) setShown(v);
            }}
          />
        </label>
        <button type="button" disabled={running} onClick={() => setShown(-5)}>
          {words.suspend}
        </button>
        <button type="button" disabled={running} onClick={() => setShown(6)}>
          {words.openAtOnce}
        </button>
        <button type="button" onClick={() => nudge(-1)} title={words.nudgeBackTip}>
          {words.nudgeBack}
        </button>
        <button type="button" onClick={() => nudge(+1)} title={words.nudgeForwardTip}>
          {words.nudgeForward}
        </button>
        <span class="shift">{readout.shift}</span>
        <button type="button" disabled={!target} onClick={clearTarget} title={`${words.clearTarget} (F8)`}>
          {words.clearTarget}
        </button>
      </div>

      <div class="grid-area">
        {loaded && timer.noChests() && <p class="message no-chests">{timer.noChests()}</p>}
        <table class="grid" data-testid="grid">
          <thead>
            <tr>
              <th scope="col" class="sec"></th>
              {grid.letters.map((letter, c) => (
                <th scope="col" key={c}>
                  {letter}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {grid.rows.map((row, r) => (
              <tr key={r} class={[r === grid.running ? 'running' : '', row.cells.every((c) => c.text === '') ? 'empty' : ''].join(' ').trim() || undefined}>
                <td class="sec">{row.seconds}</td>
                {row.cells.map((cell, c) => (
                  <td
                    key={c}
                    class={cellClasses(row.highlight[c], r === grid.target && c + 1 === grid.targetColumn)}
                    onClick={() => {
                      if (timer.chooseCell(r, c + 1, performance.now())) {
                        setOffer(null);
                        changed();
                      }
                    }}
                  >
                    {cell.text}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>

      <div class="map-area">
        {drawing && <FloorMap floor={drawing} glyphs={glyphs} marked={timer.markedChest()} />}
        <div class="note">{timer.chestInfo()}</div>
      </div>

      <div class="panel">
        <details class="panel-section" open>
          <summary>{words.finderGroup}</summary>
          <select aria-label={words.finderItems} value={finderItem} onChange={(e) => chooseFinderItem(Number(e.currentTarget.value))}>
            <option value={-1}>{words.finderItems}</option>
            {floorItems.map((item, i) => (
              <option key={i} value={i}>
                {item.text}
              </option>
            ))}
          </select>
          <ul class="finder">
            {finder.empty && <li class="none">{finder.empty}</li>}
            {finder.lines.map((line, i) => (
              <li key={`${line.seconds}-${line.column}`}>
                <button
                  type="button"
                  onClick={() => {
                    if (timer.chooseFinderLine(i, performance.now())) {
                      setOffer(null);
                      changed();
                    }
                  }}
                >
                  {line.text}
                </button>
              </li>
            ))}
          </ul>
        </details>
        <details class="panel-section">
          <summary>{words.shiftGroup}</summary>
          <select aria-label={words.missItems} disabled={!target} value={missItem} onChange={(e) => setMissItem(Number(e.currentTarget.value))}>
            {missItems.map((item, i) => (
              <option key={i} value={i}>
                {item.text}
              </option>
            ))}
          </select>
          <div class="row">
            <button
              type="button"
              disabled={!target}
              onClick={() => {
                const item = missItems[missItem];
                if (!item) return;
                const proposal = timer.explainMiss(item);
                setOffer({ text: proposal.text, shift: proposal.outcome === MISS_SHIFT });
              }}
            >
              {words.explainMiss}
            </button>
            <span class="offer">{offer?.text}</span>
            <button
              type="button"
              disabled={!offer?.shift}
              onClick={() => {
                timer.applyOffer(performance.now());
                setOffer(null);
                changed();
              }}
            >
              {words.applyShift}
            </button>
          </div>
        </details>
        <details class="panel-section">
          <summary>{words.cueGroup}</summary>
          <p class="hint">{words.cueHint}</p>
          <label class="check">
            <input type="checkbox" checked={cues.enabled} onChange={(e) => updateCues({ ...cues, enabled: e.currentTarget.checked })} />
            {words.cueEnable}
          </label>
          {cueBoxes(words).map(({ key, label, unit, title, type }) => (
            <label key={key} title={title}>
              {label}
              <input
                type={type ?? 'number'}
                name={key}
                min={limits[key].min}
                max={limits[key].max}
                step={limits[key].step}
                value={cues[key]}
                onChange={(e) => updateCues({ ...cues, [key]: numberOr(e.currentTarget.value, cues[key]) })}
              />
              {unit}
            </label>
          ))}
        </details>
      </div>
    </section>
  );

  function updateCues(next: CueSettings) {
    session.setCues(next);
  }
}

/** A floor step: its full label on a wide screen, its short one on a phone. */
// Options drawn a task at a time: a list may hold 10,000 maps, and drawing them all at once
// holds the page for most of a second.
const OPTIONS_PER_TASK = 1000;

function RegisteredMaps(props: { label: string; maps: Uint8Array[]; nameOf: (entry: Uint8Array) => string; value: number; onChoose: (index: number) => void }) {
  // A new list (a file read, a map added or removed) is drawn afresh from its first options.
  const [progress, setProgress] = useState({ maps: props.maps, drawn: OPTIONS_PER_TASK });
  const drawn = progress.maps === props.maps ? progress.drawn : OPTIONS_PER_TASK;
  // Names are read once per list, as they are drawn.
  const names = useMemo(() => new Map<number, string>(), [props.maps]);
  useEffect(() => {
    if (drawn >= props.maps.length) return;
    const next = setTimeout(() => setProgress({ maps: props.maps, drawn: drawn + OPTIONS_PER_TASK }), 0);
    return () => clearTimeout(next);
  }, [drawn, props.maps]);
  const shown = props.maps.slice(0, Math.max(drawn, props.value + 1));
  return (
    <select aria-label={props.label} value={props.value} onChange={(e) => props.onChoose(Number(e.currentTarget.value))}>
      <option value={-1}>{props.label}</option>
      {shown.map((entry, i) => {
        let name = names.get(i);
        if (name === undefined) {
          name = props.nameOf(entry);
          names.set(i, name);
        }
        return (
          <option key={i} value={i}>
            {name}
          </option>
        );
      })}
    </select>
  );
}

function FloorButton({ label, short, off, onClick }: { label: string; short: string; off: boolean; onClick: () => void }) {
  return (
    <button type="button" onClick={onClick} disabled={off} aria-label={label} title={label}>
      <span class="long">{label}</span>
      <span class="short">{short}</span>
    </button>
  );
}

/** The cue settings' boxes: their setting, caption, unit and kind. */
function cueBoxes(
  words: TimerCaptions,
): { key: 'shortCount' | 'spacingMs' | 'volume' | 'offsetMs'; label: string; unit?: string; title?: string; type?: 'range' }[] {
  return [
    { key: 'shortCount', label: words.cueCount, unit: words.cueCountUnit },
    { key: 'spacingMs', label: words.cueSpacing, unit: words.milliseconds },
    { key: 'volume', label: words.cueVolume, type: 'range' },
    { key: 'offsetMs', label: words.cueOffset, unit: words.milliseconds, title: words.cueOffsetTip },
  ];
}

/** The number typed into a box, or the value before when it holds none. */
function numberOr(text: string, before: number): number {
  const value = Number(text);
  return text.trim() !== '' && Number.isFinite(value) ? Math.round(value) : before;
}

/** The readout: the running second, the countdown and the target. It redraws on its own at
 *  every tenth of the countdown, without the grid. */
function ReadoutBox({ session }: { session: TimerSession }) {
  const [, setVersion] = useState(session.readoutVersion);
  useEffect(() => session.subscribeReadout(() => setVersion(session.readoutVersion)), [session]);
  const readout = session.timer.readout(performance.now());
  return (
    <div class={readout.flashing ? 'readout flash' : 'readout'} data-testid="readout" aria-live="polite">
      <div class="readout-second" data-testid="readout-second">
        {readout.second}
      </div>
      <div class="readout-left" data-testid="countdown">
        {readout.countdown}
      </div>
      <div class="readout-target">{readout.target}</div>
    </div>
  );
}

/** The running clock's small readout, in the frame's bar while another view is on screen: a tap
 *  goes back to the timer. */
function TimerBadge({ bridge, open }: { bridge: Bridge; open: () => void }) {
  const session = useMemo(() => timerSession(bridge), [bridge]);
  const [, setVersion] = useState(session.readoutVersion);
  useEffect(() => session.subscribeReadout(() => setVersion(session.readoutVersion)), [session]);
  if (!session.timer.running()) return null;
  const readout = session.timer.readout(performance.now());
  return (
    <button
      type="button"
      class={readout.flashing ? 'timer-badge flash' : 'timer-badge'}
      data-testid="timer-badge"
      onClick={open}
      title={session.captions.badgeTip}
    >
      <span class="badge-second">{readout.second}</span>
      <span class="badge-left">{readout.countdown}</span>
    </button>
  );
}

registerView({
  id: 'timer',
  title: (bridge) => bridge.timerCaptions().title,
  order: 20,
  component: TimerView,
  params: ['rank', 'seed', 'floor', 'from'],
  badge: TimerBadge,
  // Back to the timer: its own map, floor and second while it has a run (or the key on view is
  // its own); otherwise the key the player had on view.
  tabParams: (_bridge, shared) => {
    const session = existingTimerSession();
    if (!session || session.status < 0) return shared;
    const noKey = shared.rank === undefined && shared.seed === undefined;
    if (session.hasRun() || noKey || (shared.rank === session.rank && shared.seed === session.seed)) return session.link();
    return shared;
  },
});
