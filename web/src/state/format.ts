// Small texts of the page that are not the core's.

/** The signed shift as the desktop writes it: "+2", "-1", "0". */
export function signed(value: number): string {
  return value > 0 ? `+${value}` : String(value);
}

/** The message for a floor the map does not have. */
export function missingFloorMessage(floor: string | number, depth: number): string {
  return `この地図に ${floor} 階はありません（1～${depth} 階）`;
}

/** The line of a finder hit: second, column, chest letter, item. */
export function finderLine(hit: { seconds: number; column: number; letter: string; item: string }): string {
  return `${hit.seconds}秒  ${hit.column}列 ${hit.letter}  ${hit.item}`;
}

/** The target line of the readout. */
export function targetLine(target: { floor: number; seconds: number; column: number; letter: string; item: string } | null): string {
  if (!target) return '目標: なし（表のアイテムを押す）';
  return `目標: ${target.floor}階 ${target.seconds}秒 ${target.column}列 ${target.letter} ${target.item}`;
}
