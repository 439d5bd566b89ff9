// The search's state as a link: one parameter per criterion, named by the core as the
// command-line tool's options (`boss=9,C&level=90-&seeds=0000-7FFF&sort=10`). Every name, entry,
// caption, default and message comes from the core; this module only moves texts between the
// link and the boxes.

/** The whole search as a link holds it. */
export interface SearchQuery {
  texts: string[]; // one per criterion, '' for any value
  seeds: string; // the seed range text
  sort: number[]; // column clicks in order; the last is the main key
}

/** Criterion facts that come from the core. */
export interface CriterionInfo {
  label: string; // the window's label ('' for the unlabelled word boxes)
  caption: string; // the box's caption here
  param: string; // the name in a link and on the command line
  editable: boolean;
  numeric: boolean;
  entries: string[]; // entry 0 is the empty "any" entry
}

export interface ResultColumn {
  heading: string;
  width: number;
}

/** The core's reading of a link's sort items: the columns, and the note for items it could not read. */
export type SortReader = (items: string[]) => { sort: number[]; note: string };

/** What the link needs from the core. */
export interface LinkFacts {
  params: readonly string[]; // the criteria's parameter names, in the core's criterion order
  defaultSeeds: string; // the window's first search
  readSort: SortReader;
}

export function emptyQuery(criteria: number, seeds: string): SearchQuery {
  return { texts: Array<string>(criteria).fill(''), seeds, sort: [] };
}

/** The link's parameters as the search reads them. A `rank` that comes with a `seed` and without
 *  `seeds` is the map key the frame carries over from another view, not the rank criterion. */
export function searchParams(params: Record<string, string>): URLSearchParams {
  const out = new URLSearchParams(params);
  if (out.has('seed') && !out.has('seeds')) out.delete('rank');
  out.delete('seed');
  return out;
}

/** Whether the link names a search: any criterion, a seed range or a sort. */
export function linkHasSearch(params: URLSearchParams, facts: LinkFacts): boolean {
  return [...facts.params, 'seeds', 'sort'].some((name) => params.has(name));
}

/** Reads the search from a link's parameters; absent parameters keep the defaults. */
export function queryFromParams(params: URLSearchParams, facts: LinkFacts): { query: SearchQuery; sortNote: string } {
  const query = emptyQuery(facts.params.length, params.get('seeds') ?? facts.defaultSeeds);
  facts.params.forEach((name, i) => {
    query.texts[i] = params.get(name) ?? '';
  });
  const { sort, note } = facts.readSort(params.getAll('sort').flatMap((v) => v.split(',')));
  query.sort = sort;
  return { query, sortNote: note };
}

/** Writes the search into parameters: only criteria that are set, the seed range always. */
export function queryToParams(query: SearchQuery, names: readonly string[], params = new URLSearchParams()): URLSearchParams {
  for (const name of [...names, 'seeds', 'sort']) params.delete(name);
  names.forEach((name, i) => {
    const text = query.texts[i].trim();
    if (text !== '') params.set(name, text);
  });
  params.set('seeds', query.seeds);
  if (query.sort.length > 0) params.set('sort', query.sort.join(','));
  return params;
}

export interface CriterionProblem {
  criterion: number;
  error: number; // the core's CriterionTextError
  item: string;
  message: string; // the window's words for it
}
