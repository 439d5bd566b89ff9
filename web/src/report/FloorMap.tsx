import type { ReportCaptions } from 'corvane-core';
import { CELL_CHEST, CELL_DOWN, CELL_UP, CELL_WALL, type Floor } from '../core/bridge';

const CELL = 16;

/** A floor drawn as SVG: walls, floor, stairs and chests with their letters, in the report's
 *  glyphs. `marked` rings the chest of that grid column. */
export function FloorMap({
  floor,
  glyphs,
  marked = 0,
  title,
}: {
  floor: Floor;
  glyphs: Pick<ReportCaptions, 'upGlyph' | 'downGlyph' | 'chestGlyph'>;
  marked?: number;
  title?: string;
}) {
  const w = floor.width * CELL;
  const h = floor.height * CELL;
  const cells = [];
  for (let y = 0; y < floor.height; y++) {
    for (let x = 0; x < floor.width; x++) {
      const kind = floor.cells[y * floor.width + x];
      const px = x * CELL;
      const py = y * CELL;
      if (kind === CELL_WALL) {
        cells.push(<rect key={`w${x},${y}`} class="wall" x={px} y={py} width={CELL} height={CELL} />);
      } else if (kind === CELL_UP || kind === CELL_DOWN) {
        cells.push(
          <g key={`s${x},${y}`} class={kind === CELL_UP ? 'stairs up' : 'stairs down'}>
            <rect x={px + 1} y={py + 1} width={CELL - 2} height={CELL - 2} rx={2} />
            <text x={px + CELL / 2} y={py + CELL / 2}>
              {kind === CELL_UP ? glyphs.upGlyph : glyphs.downGlyph}
            </text>
          </g>,
        );
      } else if (kind >= CELL_CHEST) {
        const chest = floor.chests.find((c) => c.x === x && c.y === y);
        const letter = chest?.letter ?? glyphs.chestGlyph;
        cells.push(
          <g key={`c${x},${y}`} class={`chest rank${kind - CELL_CHEST}${chest && chest.column === marked ? ' marked' : ''}`}>
            <rect x={px + 1} y={py + 1} width={CELL - 2} height={CELL - 2} rx={3} />
            <text x={px + CELL / 2} y={py + CELL / 2}>
              {letter}
            </text>
          </g>,
        );
      }
    }
  }
  return (
    <svg class="floor-map" viewBox={`0 0 ${w} ${h}`} width={w} height={h} role="img" aria-label={title ?? `B${floor.number}`}>
      <rect class="ground" x={0} y={0} width={w} height={h} />
      {cells}
    </svg>
  );
}
