// Links are state: the view and everything a player shares or bookmarks live in the query
// string (?view=timer&rank=B7&seed=3CA2&floor=8&from=-5). Parsing and building it is pure, so
// that tests can check every case without a page.

export interface Route {
  view: string;
  params: Record<string, string>;
}

export const DEFAULT_VIEW = 'timer';

/** The parameters each view keeps in the link, in the order they are written. */
const PARAM_ORDER: Record<string, string[]> = {
  report: ['rank', 'seed', 'start', 'count', 'times'],
  timer: ['rank', 'seed', 'floor', 'from'],
};

/** Views that other modules add keep their parameters in the order they register here. */
export function registerParamOrder(view: string, names: string[]): void {
  PARAM_ORDER[view] = names;
}

export function parseRoute(search: string, knownViews?: readonly string[]): Route {
  const query = new URLSearchParams(search.startsWith('?') ? search.slice(1) : search);
  let view = query.get('view') ?? DEFAULT_VIEW;
  if (knownViews && !knownViews.includes(view)) view = DEFAULT_VIEW;
  const params: Record<string, string> = {};
  for (const [name, value] of query) if (name !== 'view' && !(name in params)) params[name] = value;
  return { view, params };
}

export function buildSearch(route: Route): string {
  const query = new URLSearchParams();
  query.set('view', route.view);
  const order = PARAM_ORDER[route.view] ?? [];
  const names = [
    ...order.filter((n) => n in route.params),
    ...Object.keys(route.params)
      .filter((n) => !order.includes(n))
      .sort(),
  ];
  for (const name of names) {
    const value = route.params[name];
    if (value !== undefined && value !== '') query.set(name, value);
  }
  return '?' + query.toString();
}

/** An integer parameter, or the fallback when it is missing or not an integer. */
export function intParam(params: Record<string, string>, name: string, fallback: number): number {
  return intText(params[name]) ?? fallback;
}

/** A text that holds a 32-bit integer (spaces around it allowed), or undefined. */
export function intText(text: string | undefined): number | undefined {
  if (text === undefined || !/^\s*[-+]?\d+\s*$/.test(text)) return undefined;
  const value = Number.parseInt(text, 10);
  return Number.isSafeInteger(value) && value >= -2147483648 && value <= 2147483647 ? value : undefined;
}
