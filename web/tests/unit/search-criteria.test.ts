import { describe, expect, it } from 'vitest';
import { linkHasSearch, queryFromParams, queryToParams, searchParams, type LinkFacts } from '../../src/search/criteria';

// The link's facts as the core gives them; the sort reader stands in for the core's (its
// reading is the core's and is tested natively): numbers only.
const NAMES = ['rank', 'enemy-rank', 'terrain', 'depth', 'boss', 'word1', 'word2', 'word3', 'level', 'no-enemies',
  'only-one', 'reduced', 's-chests', 'a-chests', 'b-chests', 'c-chests', 'd-chests', 'e-chests', 'f-chests',
  'g-chests', 'h-chests', 'i-chests'];
const FACTS: LinkFacts = {
  params: NAMES,
  defaultSeeds: '0000-7FFF',
  readSort: (items) => {
    const read = items.map((i) => i.trim()).filter((i) => i !== '');
    const bad = read.filter((i) => !/^\d+$/.test(i));
    return { sort: read.filter((i) => /^\d+$/.test(i)).map(Number), note: bad.length ? `unread ${bad.join(', ')}` : '' };
  },
};

describe('search links', () => {
  it('reads every criterion from the parameter of its name', () => {
    const params = new URLSearchParams();
    NAMES.forEach((name, i) => params.set(name, `v${i}`));
    params.set('seeds', '8000-');
    const { query } = queryFromParams(params, FACTS);
    expect(query.texts).toEqual(NAMES.map((_, i) => `v${i}`));
    expect(query.seeds).toBe('8000-');
  });

  it('keeps the defaults for absent parameters and reads the example link', () => {
    const { query } = queryFromParams(new URLSearchParams('view=search&boss=9,C&level=90-'), FACTS);
    expect(query.seeds).toBe('0000-7FFF');
    expect(query.texts[4]).toBe('9,C');
    expect(query.texts[8]).toBe('90-');
    expect(query.texts.filter((t) => t !== '')).toHaveLength(2);
  });

  it('writes only the criteria that are set, keeps other parameters, and reads back the same', () => {
    const { query } = queryFromParams(new URLSearchParams('boss=9,C&level=90-&seeds=0000-FFFF&sort=10,1'), FACTS);
    const params = queryToParams(query, NAMES, new URLSearchParams('view=search&level=1'));
    expect(params.get('view')).toBe('search');
    expect([...params.keys()].sort()).toEqual(['boss', 'level', 'seeds', 'sort', 'view']);
    expect(queryFromParams(params, { ...FACTS, defaultSeeds: 'x' }).query).toEqual(query);
  });

  it('passes the sort items to the core and keeps its note', () => {
    const { query, sortNote } = queryFromParams(new URLSearchParams('sort=10,x&sort=1'), FACTS);
    expect(query.sort).toEqual([10, 1]);
    expect(sortNote).toBe('unread x');
  });

  it('names a search with any criterion, a seed range or a sort, and not without', () => {
    const cases: [string, boolean][] = [
      ['boss=9,C&level=90-', true],
      ['seeds=8000-', true],
      ['sort=10', true],
      ['', false],
      ['view=search', false],
    ];
    for (const [link, named] of cases) expect(linkHasSearch(new URLSearchParams(link), FACTS), link).toBe(named);
  });
});

describe('the frame\'s parameters', () => {
  it('takes a rank carried with a seed from another view as the map key, not the criterion', () => {
    expect([...searchParams({ rank: 'B7', seed: '3CA2' }).keys()]).toEqual([]);
    expect(searchParams({ rank: 'B5', seeds: '0000-FFFF', seed: '3CA2' }).get('rank')).toBe('B5');
    expect(searchParams({ rank: 'B5' }).get('rank')).toBe('B5');
  });
});
