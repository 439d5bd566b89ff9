// How the page marks a grid cell.

/** The classes of a grid cell: its highlight colour (0 red .. 3 purple, -1 none) and the target. */
export function cellClasses(highlight: number, isTarget: boolean): string | undefined {
  const colours = ['red', 'blue', 'green', 'purple'];
  const names = [highlight >= 0 && highlight < colours.length ? colours[highlight] : '', isTarget ? 'target' : ''].filter(Boolean);
  return names.length > 0 ? names.join(' ') : undefined;
}
