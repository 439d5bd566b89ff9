import { describe, expect, it } from 'vitest';
import {
  CRITERION_PARAMS,
  CriterionError,
  problemText,
  queryFromParams,
  queryToParams,
  readSortItems,
  searchParams,
  type CriterionInfo,
} from '../../src/search/criteria';

// The result columns' headings as the desktop list shows them.
const HEADINGS = ['R', 'S', '地図名', 'ボス', '地形', '敵', '深', '名1', '名2', '名3', 'LV', 'S', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', '宝', '敵無', 'ｵﾝﾘｰ', '敵減', 'ｵﾝﾘｰﾓﾝｽﾀｰ'];
const COLUMNS = HEADINGS.map((heading) => ({ heading, width: 25 }));

describe('search links', () => {
  it('reads every criterion from the parameter named as the tool option', () => {
    const params = new URLSearchParams();
    CRITERION_PARAMS.forEach((name, i) => params.set(name, `v${i}`));
    params.set('seeds', '8000-');
    const { query } = queryFromParams(params, '0000-7FFF', COLUMNS);
    expect(query.texts).toEqual(CRITERION_PARAMS.map((_, i) => `v${i}`));
    expect(query.seeds).toBe('8000-');
    expect(CRITERION_PARAMS[4]).toBe('boss');
    expect(CRITERION_PARAMS[8]).toBe('level');
    expect(CRITERION_PARAMS[21]).toBe('i-chests');
  });

  it('keeps the defaults for absent parameters and reads the example link', () => {
    const { query } = queryFromParams(new URLSearchParams('view=search&boss=9,C&level=90-'), '0000-7FFF', COLUMNS);
    expect(query.seeds).toBe('0000-7FFF');
    expect(query.texts[4]).toBe('9,C');
    expect(query.texts[8]).toBe('90-');
    expect(query.texts.filter((t) => t !== '')).toHaveLength(2);
  });

  it('writes only the criteria that are set, keeps other parameters, and reads back the same', () => {
    const { query } = queryFromParams(new URLSearchParams('boss=9,C&level=90-&seeds=0000-FFFF&sort=10,1'), '0000-7FFF', COLUMNS);
    const params = queryToParams(query, new URLSearchParams('view=search&level=1'));
    expect(params.get('view')).toBe('search');
    expect([...params.keys()].sort()).toEqual(['boss', 'level', 'seeds', 'sort', 'view']);
    expect(queryFromParams(params, 'x', COLUMNS).query).toEqual(query);
  });

  it('reads sort columns by number or by a heading only one column has', () => {
    const cases: [string[], number[], string[]][] = [
      [['10', '1'], [10, 1], []],
      [['LV', '地図名'], [10, 2], []],
      [['S'], [], ['S']], // the seed and the S-chest columns share it
      [['26', 'x'], [], ['26', 'x']],
      [[' 0 ', ''], [0], []],
    ];
    for (const [items, sort, unread] of cases) expect(readSortItems(items, COLUMNS)).toEqual({ sort, unread });
  });
});

describe('the frame\'s parameters', () => {
  it('takes a rank carried with a seed from another view as the map key, not the criterion', () => {
    expect([...searchParams({ rank: 'B7', seed: '3CA2' }).keys()]).toEqual([]);
    expect(searchParams({ rank: 'B5', seeds: '0000-FFFF', seed: '3CA2' }).get('rank')).toBe('B5');
    expect(searchParams({ rank: 'B5' }).get('rank')).toBe('B5');
  });
});

describe('criterion messages', () => {
  const level: CriterionInfo = { label: 'LV', editable: false, numeric: true, entries: ['', '1', '2', '99'] };
  const boss: CriterionInfo = { label: 'ボス', editable: false, numeric: false, entries: ['', '1黒竜丸'] };
  const word2: CriterionInfo = { label: '', editable: false, numeric: false, entries: ['', '花の'] };

  it('words each kind of unreadable text as the desktop window does', () => {
    const cases: [number, CriterionInfo, CriterionError, string, string][] = [
      [8, level, CriterionError.EmptyItem, '', 'LV：「,」の前後に値がありません'],
      [8, level, CriterionError.UnknownEntry, '120', 'LV：「120」は 1～99 のどれでもありません'],
      [4, boss, CriterionError.UnknownEntry, 'Z', 'ボス：「Z」は一覧にありません'],
      [8, level, CriterionError.BadRange, '5-x', 'LV：「5-x」は範囲として読めません（a-b、a-、-b）'],
      [6, word2, CriterionError.BadRange, 'a-b', '地図名 2語目：「a-b」：範囲は数の条件にだけ使えます'],
      [8, level, CriterionError.EmptyRange, '100-200', 'LV：「100-200」の範囲には 1～99 の値がありません'],
    ];
    for (const [criterion, info, error, item, text] of cases)
      expect(problemText({ criterion, error, item }, info)).toBe(text);
  });
});
