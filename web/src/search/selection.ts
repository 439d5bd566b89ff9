// The selected rows of the results table as sorted, disjoint ranges, so that selecting all of
// 786,432 rows costs one range. Clicks work as in a desktop list: a click selects one row,
// Ctrl (or Cmd) toggles a row, Shift extends from the anchor.

export interface RowRange {
  first: number;
  count: number;
}

export class RowSelection {
  private ranges: RowRange[] = [];
  private anchor = -1;

  clear(): void {
    this.ranges = [];
    this.anchor = -1;
  }

  all(rowCount: number): void {
    this.ranges = rowCount > 0 ? [{ first: 0, count: rowCount }] : [];
  }

  isEmpty(): boolean {
    return this.ranges.length === 0;
  }

  size(): number {
    return this.ranges.reduce((n, r) => n + r.count, 0);
  }

  has(row: number): boolean {
    return this.ranges.some((r) => row >= r.first && row < r.first + r.count);
  }

  /** The ranges in list order, as flat [first, count, first, count, ...]. */
  flat(): Uint32Array {
    return Uint32Array.from(this.ranges.flatMap((r) => [r.first, r.count]));
  }

  list(): RowRange[] {
    return this.ranges.map((r) => ({ ...r }));
  }

  click(row: number, modifiers: { shift?: boolean; toggle?: boolean }): void {
    if (modifiers.shift && this.anchor >= 0) {
      const first = Math.min(this.anchor, row);
      const last = Math.max(this.anchor, row);
      if (!modifiers.toggle) this.ranges = [];
      this.add(first, last - first + 1);
      return;
    }
    if (modifiers.toggle) {
      if (this.has(row)) this.remove(row);
      else this.add(row, 1);
    } else {
      this.ranges = [{ first: row, count: 1 }];
    }
    this.anchor = row;
  }

  private add(first: number, count: number): void {
    const all = [...this.ranges, { first, count }].sort((a, b) => a.first - b.first);
    const merged: RowRange[] = [];
    for (const r of all) {
      const last = merged[merged.length - 1];
      if (last && r.first <= last.first + last.count) {
        last.count = Math.max(last.count, r.first + r.count - last.first);
      } else {
        merged.push({ ...r });
      }
    }
    this.ranges = merged;
  }

  private remove(row: number): void {
    this.ranges = this.ranges.flatMap((r) => {
      if (row < r.first || row >= r.first + r.count) return [r];
      const parts: RowRange[] = [];
      if (row > r.first) parts.push({ first: r.first, count: row - r.first });
      if (row < r.first + r.count - 1) parts.push({ first: row + 1, count: r.first + r.count - row - 1 });
      return parts;
    });
  }
}
