// The search's state as a link: one parameter per criterion, named as the command-line tool's
// options (`boss=9,C&level=90-&seeds=0000-7FFF&sort=10`), and the texts of a criterion that
// cannot be read, as the desktop's query window words them.

/** Parameter names in the core's criterion order (rank class first, chest I last). */
export const CRITERION_PARAMS = [
  'rank', 'enemy-rank', 'terrain', 'depth', 'boss', 'word1', 'word2', 'word3', 'level',
  'no-enemies', 'only-one', 'reduced',
  's-chests', 'a-chests', 'b-chests', 'c-chests', 'd-chests', 'e-chests', 'f-chests',
  'g-chests', 'h-chests', 'i-chests',
] as const;

export const CRITERION_COUNT = CRITERION_PARAMS.length;
/** The result table's columns, as the CSV has them. */
export const COLUMN_COUNT = 26;

/** The whole search as a link holds it. */
export interface SearchQuery {
  texts: string[]; // one per criterion, '' for any value
  seeds: string; // the seed range text
  sort: number[]; // column clicks in order; the last is the main key
}

/** Criterion and column facts that come from the core. */
export interface CriterionInfo {
  label: string;
  editable: boolean;
  numeric: boolean;
  entries: string[]; // entry 0 is the empty "any" entry
}

export interface ResultColumn {
  heading: string;
  width: number;
}

export function emptyQuery(seeds: string): SearchQuery {
  return { texts: Array<string>(CRITERION_COUNT).fill(''), seeds, sort: [] };
}

/**
 * A sort parameter's items as column numbers: a number 0..25, or a heading only one column has
 * (as the tool's --sort reads them). Items that name no single column are returned apart.
 */
export function readSortItems(
  items: string[],
  columns: readonly ResultColumn[],
): { sort: number[]; unread: string[] } {
  const sort: number[] = [];
  const unread: string[] = [];
  for (const raw of items) {
    const item = raw.trim();
    if (item === '') continue;
    if (/^\d+$/.test(item)) {
      const n = Number(item);
      if (n < columns.length) sort.push(n);
      else unread.push(item);
      continue;
    }
    const matches = columns.flatMap((c, i) => (c.heading === item ? [i] : []));
    if (matches.length === 1) sort.push(matches[0]);
    else unread.push(item);
  }
  return { sort, unread };
}

/** The link's parameters as the search reads them. A `rank` that comes with a `seed` and without
 *  `seeds` is the map key the frame carries over from another view, not the rank criterion. */
export function searchParams(params: Record<string, string>): URLSearchParams {
  const out = new URLSearchParams(params);
  if (out.has('seed') && !out.has('seeds')) out.delete('rank');
  out.delete('seed');
  return out;
}

/** Reads the search from a link's parameters; absent parameters keep the defaults. */
export function queryFromParams(
  params: URLSearchParams,
  defaultSeeds: string,
  columns: readonly ResultColumn[],
): { query: SearchQuery; unreadSort: string[] } {
  const query = emptyQuery(params.get('seeds') ?? defaultSeeds);
  CRITERION_PARAMS.forEach((name, i) => {
    query.texts[i] = params.get(name) ?? '';
  });
  const items = params.getAll('sort').flatMap((v) => v.split(','));
  const { sort, unread } = readSortItems(items, columns);
  query.sort = sort;
  return { query, unreadSort: unread };
}

/** Writes the search into parameters: only criteria that are set, the seed range always. */
export function queryToParams(query: SearchQuery, params = new URLSearchParams()): URLSearchParams {
  for (const name of [...CRITERION_PARAMS, 'seeds', 'sort']) params.delete(name);
  CRITERION_PARAMS.forEach((name, i) => {
    const text = query.texts[i].trim();
    if (text !== '') params.set(name, text);
  });
  params.set('seeds', query.seeds);
  if (query.sort.length > 0) params.set('sort', query.sort.join(','));
  return params;
}

/** Kinds of unreadable text, numbered as the core's CriterionTextError. */
export enum CriterionError {
  None = 0,
  EmptyItem = 1,
  UnknownEntry = 2,
  BadRange = 3,
  EmptyRange = 4,
}

export interface CriterionProblem {
  criterion: number;
  error: CriterionError;
  item: string;
}

const WORD_CRITERIA: Record<number, string> = { 5: '地図名 1語目', 6: '地図名 2語目', 7: '地図名 3語目' };

export function criterionName(criterion: number, info: CriterionInfo): string {
  return WORD_CRITERIA[criterion] ?? info.label;
}

/** The message for a criterion box that cannot be read, worded as the desktop window's. */
export function problemText(problem: CriterionProblem, info: CriterionInfo): string {
  const item = problem.item;
  const span = info.entries.length > 1 ? `${info.entries[1]}～${info.entries[info.entries.length - 1]}` : '';
  let why: string;
  switch (problem.error) {
    case CriterionError.EmptyItem:
      why = '「,」の前後に値がありません';
      break;
    case CriterionError.UnknownEntry:
      why = info.numeric ? `「${item}」は ${span} のどれでもありません` : `「${item}」は一覧にありません`;
      break;
    case CriterionError.BadRange:
      why = info.numeric
        ? `「${item}」は範囲として読めません（a-b、a-、-b）`
        : `「${item}」：範囲は数の条件にだけ使えます`;
      break;
    case CriterionError.EmptyRange:
      why = `「${item}」の範囲には ${span} の値がありません`;
      break;
    default:
      return '';
  }
  return `${criterionName(problem.criterion, info)}：${why}`;
}
