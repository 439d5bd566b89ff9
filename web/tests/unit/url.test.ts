import { describe, expect, it } from 'vitest';
import { buildSearch, intParam, parseRoute } from '../../src/state/url';

describe('links', () => {
  it('reads the view and its parameters from a shared link', () => {
    expect(parseRoute('?view=timer&rank=B7&seed=3CA2&floor=8&from=-5')).toEqual({
      view: 'timer',
      params: { rank: 'B7', seed: '3CA2', floor: '8', from: '-5' },
    });
    expect(parseRoute('view=report&rank=01&seed=0')).toEqual({ view: 'report', params: { rank: '01', seed: '0' } });
  });

  it('opens the timer for a link without a view or with a view the app does not have', () => {
    expect(parseRoute('').view).toBe('timer');
    expect(parseRoute('?view=nothing', ['report', 'timer']).view).toBe('timer');
    expect(parseRoute('?view=report', ['report', 'timer']).view).toBe('report');
  });

  it('keeps the first of repeated parameters', () => {
    expect(parseRoute('?rank=B7&rank=01').params.rank).toBe('B7');
  });

  it('writes the parameters in the order a player reads them, and reads back what it wrote', () => {
    const route = { view: 'timer', params: { from: '-5', floor: '8', seed: '3CA2', rank: 'B7' } };
    const search = buildSearch(route);
    expect(search).toBe('?view=timer&rank=B7&seed=3CA2&floor=8&from=-5');
    expect(parseRoute(search)).toEqual(route);
  });

  it('leaves out empty parameters and escapes what a text may hold', () => {
    const search = buildSearch({ view: 'report', params: { rank: 'B 7&x', seed: '', times: '' } });
    expect(search).toBe('?view=report&rank=B+7%26x');
    expect(parseRoute(search).params).toEqual({ rank: 'B 7&x' });
  });

  it('reads integers and falls back on anything else', () => {
    const cases: [string | undefined, number][] = [
      ['8', 8],
      ['-5', -5],
      [' 12 ', 12],
      ['+3', 3],
      ['8x', 1],
      ['', 1],
      [undefined, 1],
      ['1.5', 1],
      ['99999999999', 1],
      ['2147483647', 2147483647],
      ['-2147483648', -2147483648],
      ['2147483648', 1],
    ];
    for (const [text, expected] of cases) {
      const params: Record<string, string> = text === undefined ? {} : { floor: text };
      expect(intParam(params, 'floor', 1), String(text)).toBe(expected);
    }
  });
});
