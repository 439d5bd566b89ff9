// Which rows of a long table are drawn: only those in the scrolled window, plus a few either side
// so that a quick scroll does not show a gap before the next frame.

export interface RowWindow {
  first: number; // first row drawn
  count: number; // rows drawn
  padTop: number; // height of the empty space above them, in pixels
  padBottom: number; // below them
}

export function visibleRows(rowCount: number, rowHeight: number, scrollTop: number, viewportHeight: number, overscan = 8): RowWindow {
  if (rowCount <= 0 || rowHeight <= 0) return { first: 0, count: 0, padTop: 0, padBottom: 0 };
  const top = Math.max(0, Math.floor(scrollTop / rowHeight) - overscan);
  const first = Math.min(top, rowCount - 1);
  const shown = Math.ceil(Math.max(0, viewportHeight) / rowHeight) + 2 * overscan + 1;
  const count = Math.min(rowCount - first, shown);
  return {
    first,
    count,
    padTop: first * rowHeight,
    padBottom: (rowCount - first - count) * rowHeight,
  };
}

/**
 * Browsers cap an element's height (Chromium near 16.7 million pixels for some layouts, Firefox
 * lower); with 786,432 rows of 24 px the table would pass that. The scroll space is then scaled:
 * a scroll position maps to a row by proportion instead of by multiplication.
 */
export const MAX_SCROLL_HEIGHT = 8_000_000;

export function scrollScale(rowCount: number, rowHeight: number): number {
  const full = rowCount * rowHeight;
  return full > MAX_SCROLL_HEIGHT ? MAX_SCROLL_HEIGHT / full : 1;
}
