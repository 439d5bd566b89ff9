import { describe, expect, it } from 'vitest';
import { cellClasses } from '../../src/state/format';

describe('grid cells', () => {
  it('gives a grid cell its highlight colour and the target frame', () => {
    expect(cellClasses(-1, false)).toBeUndefined();
    expect(cellClasses(0, false)).toBe('red');
    expect(cellClasses(3, true)).toBe('purple target');
    expect(cellClasses(-1, true)).toBe('target');
    expect(cellClasses(7, false)).toBeUndefined();
  });
});
