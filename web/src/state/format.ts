// Texts of the page that the core does not make.

/** The message for a floor the map does not have. */
export function missingFloorMessage(floor: string | number, depth: number): string {
  return depth > 0 ? `この地図に ${floor} 階はありません（1～${depth} 階）` : `この地図に ${floor} 階はありません`;
}

/** The classes of a grid cell: its highlight colour (0 red .. 3 purple, -1 none) and the target. */
export function cellClasses(highlight: number, isTarget: boolean): string | undefined {
  const colours = ['red', 'blue', 'green', 'purple'];
  const names = [highlight >= 0 && highlight < colours.length ? colours[highlight] : '', isTarget ? 'target' : ''].filter(Boolean);
  return names.length > 0 ? names.join(' ') : undefined;
}
