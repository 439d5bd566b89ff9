import { describe, expect, it } from 'vitest';
import { cellClasses, missingFloorMessage } from '../../src/state/format';

describe('texts of the page', () => {
  it('names the floors the map has when a link asks for another', () => {
    expect(missingFloorMessage(20, 14)).toBe('この地図に 20 階はありません（1～14 階）');
    expect(missingFloorMessage('x', 3)).toBe('この地図に x 階はありません（1～3 階）');
  });

  it('gives a grid cell its highlight colour and the target frame', () => {
    expect(cellClasses(-1, false)).toBeUndefined();
    expect(cellClasses(0, false)).toBe('red');
    expect(cellClasses(3, true)).toBe('purple target');
    expect(cellClasses(-1, true)).toBe('target');
    expect(cellClasses(7, false)).toBeUndefined();
  });
});
