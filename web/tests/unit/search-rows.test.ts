import { describe, expect, it } from 'vitest';
import { MAX_SCROLL_HEIGHT, scrollScale, visibleRows } from '../../src/search/virtualRows';

describe('visible rows', () => {
  it('draws the rows in view with the overscan, never past either end', () => {
    const cases: [number, number, number, number, number, { first: number; count: number }][] = [
      // rows, rowHeight, scrollTop, viewport, overscan, expected
      [0, 24, 0, 480, 8, { first: 0, count: 0 }],
      [5, 24, 0, 480, 8, { first: 0, count: 5 }],
      [1000, 24, 0, 480, 8, { first: 0, count: 37 }],
      [1000, 24, 2400, 480, 8, { first: 92, count: 37 }],
      [1000, 24, 24000, 480, 8, { first: 992, count: 8 }],
      [786432, 24, 786431 * 24, 240, 0, { first: 786431, count: 1 }],
    ];
    for (const [rows, height, top, view, over, expected] of cases) {
      const w = visibleRows(rows, height, top, view, over);
      expect({ first: w.first, count: w.count }).toEqual(expected);
      expect(w.padTop + w.count * height + w.padBottom).toBe(rows * height);
    }
  });

  it('scales the scroll space only past the browsers height limit', () => {
    expect(scrollScale(1000, 24)).toBe(1);
    expect(786432 * 24 * scrollScale(786432, 24)).toBeCloseTo(MAX_SCROLL_HEIGHT);
  });
});
