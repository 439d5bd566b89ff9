import { useEffect, useMemo, useState } from 'preact/hooks';
import type { MapReport } from '../core/bridge';
import { runJob } from '../core/workerClient';
import { registerView, type ViewProps } from '../app/views';
import { FloorMap } from './FloorMap';
import { KeyFields } from '../app/KeyFields';

/** The map view: the map window's compute command. RANK and SEED give the map report, exactly as the map
 *  window writes it, and every floor drawn. */
function ReportView({ bridge, params, setParams, open }: ViewProps) {
  const rank = params.rank ?? 'B7';
  const seed = params.seed ?? '3CA2';
  const start = params.start ?? '2';
  const count = params.count ?? '1';
  const checked = params.times !== '0';
  const [form, setForm] = useState({ rank, seed, start, count, checked });
  const [copied, setCopied] = useState(false);
  const words = useMemo(() => bridge.reportCaptions(), [bridge]);

  // The report is written in the worker (a long time table takes more than a frame); the
  // floors are drawn from the parse of the map window's usual report.
  const [report, setReport] = useState<MapReport | null>(null);
  const [failure, setFailure] = useState('');
  useEffect(() => {
    let live = true;
    const job = runJob(bridge.core, 'mapReport', bridge.reportInput(rank, seed, { start, count, checked }));
    job.result.then(
      (raw) => {
        if (!live) return;
        setReport(bridge.reportOf(raw));
        setFailure('');
      },
      (error: unknown) => live && setFailure(String(error)),
    );
    return () => {
      live = false;
      job.cancel();
    };
  }, [bridge, rank, seed, start, count, checked]);
  const floors = useMemo(() => bridge.mapFloors(rank, seed), [bridge, rank, seed]);

  const compute = (event: Event) => {
    event.preventDefault();
    setCopied(false);
    setParams({ rank: form.rank, seed: form.seed, start: form.start, count: form.count, times: form.checked ? '' : '0' }, 'push');
  };

  const copy = async () => {
    try {
      if (!report) return;
      await navigator.clipboard.writeText(report.report.text);
      setCopied(true);
    } catch {
      setCopied(false);
    }
  };

  return (
    <section class="report-view">
      <form class="key-form" onSubmit={compute}>
        <KeyFields rank={form.rank} seed={form.seed} onChange={(key) => setForm({ ...form, ...key })} />
        <button type="submit" class="primary">
          {words.compute}
        </button>
        <details class="times">
          <summary>{words.timeTableGroup}</summary>
          <label class="check">
            <input type="checkbox" checked={form.checked} onChange={(e) => setForm({ ...form, checked: e.currentTarget.checked })} />
            {words.timeTable}
          </label>
          <label>
            {words.timeStart}
            <input class="num" name="start" value={form.start} inputMode="numeric" onInput={(e) => setForm({ ...form, start: e.currentTarget.value })} />
          </label>
          <label>
            {words.timeLength}
            <input class="num" name="count" value={form.count} inputMode="numeric" onInput={(e) => setForm({ ...form, count: e.currentTarget.value })} />
          </label>
        </details>
      </form>
      <div class="report-actions">
        <button type="button" onClick={copy}>
          {copied ? words.copied : words.copy}
        </button>
        {(report?.rankValid ?? true) && (
          <button type="button" onClick={() => open('timer', { rank, seed })}>
            {words.openInTimer}
          </button>
        )}
        {report?.cut && <span class="note">{report.cutNote}</span>}
      </div>
      {failure && (
        <p class="message" role="alert">
          {failure}
        </p>
      )}
      <pre class="report" data-testid="report" role={report && !report.rankValid ? 'alert' : undefined} aria-busy={!report}>
        {report ? report.report.text.replace(/\r\n?/g, '\n') : ''}
      </pre>
      {floors.parsed && (
        <div class="floors">
          {floors.floors.map((floor) => (
            <figure key={floor.number} class="floor">
              <figcaption>
                B{floor.number} {floor.width}x{floor.height}
              </figcaption>
              <FloorMap floor={floor} glyphs={words} />
            </figure>
          ))}
        </div>
      )}
    </section>
  );
}

registerView({
  id: 'report',
  title: (bridge) => bridge.reportCaptions().title,
  order: 10,
  component: ReportView,
  params: ['rank', 'seed', 'start', 'count', 'times'],
});
