// The product list as the shop view edits it. Each name keeps the CP932 bytes it came with (from
// the INI file or a page), so that a list imported and exported unchanged gives the same bytes;
// only names typed or renamed here are encoded anew (by the core, in the worker).

export interface Product {
  bytes: Uint8Array; // the name as the INI file keeps it (CP932)
  checked: boolean;
}

export interface ProductListState {
  products: Product[];
  title: Uint8Array; // CP932
  expire: number;
}

/** The form the core takes and gives. */
export interface ProductListJs {
  names: Uint8Array[];
  checked: boolean[];
  title: Uint8Array;
  expire: number;
}

export const NO_EXPIRY = 2147483647;

export function emptyList(): ProductListState {
  return { products: [], title: new Uint8Array(), expire: NO_EXPIRY };
}

export function fromJs(list: ProductListJs): ProductListState {
  return {
    products: list.names.map((bytes, i) => ({ bytes, checked: list.checked[i] ?? false })),
    title: list.title,
    expire: list.expire,
  };
}

export function toJs(list: ProductListState): ProductListJs {
  return {
    names: list.products.map((p) => p.bytes),
    checked: list.products.map((p) => p.checked),
    title: list.title,
    expire: list.expire,
  };
}

function withProducts(list: ProductListState, products: Product[]): ProductListState {
  return { ...list, products };
}

export function toggle(list: ProductListState, index: number): ProductListState {
  return withProducts(
    list,
    list.products.map((p, i) => (i === index ? { ...p, checked: !p.checked } : p)),
  );
}

export function uncheckAll(list: ProductListState): ProductListState {
  return withProducts(list, list.products.map((p) => ({ ...p, checked: false })));
}

/** Adds names (already cleaned by the core); empty names are left out. */
export function add(list: ProductListState, names: Uint8Array[]): ProductListState {
  const added = names.filter((n) => n.length > 0).map((bytes) => ({ bytes, checked: false }));
  return withProducts(list, [...list.products, ...added]);
}

export function rename(list: ProductListState, index: number, name: Uint8Array): ProductListState {
  if (index < 0 || index >= list.products.length || name.length === 0) return list;
  return withProducts(
    list,
    list.products.map((p, i) => (i === index ? { ...p, bytes: name } : p)),
  );
}

export function remove(list: ProductListState, index: number): ProductListState {
  if (index < 0 || index >= list.products.length) return list;
  return withProducts(list, list.products.filter((_, i) => i !== index));
}

/** Swaps a product with its neighbour before (-1) or after (+1); the tick moves with it. */
export function move(list: ProductListState, index: number, step: -1 | 1): ProductListState {
  const other = index + step;
  if (index < 0 || other < 0 || index >= list.products.length || other >= list.products.length) return list;
  const products = [...list.products];
  [products[index], products[other]] = [products[other], products[index]];
  return withProducts(list, products);
}

/** A pasted text is a page when it has markup; otherwise it is names, one per line. */
export function looksLikePage(text: string): boolean {
  return /<\s*(html|table|tr|td|h3|body)\b/i.test(text);
}

/** Names, one per line. A line copied from the page's table (cells separated by tabs) gives its
 *  second cell, the cell the page reader takes from each row. */
export function pastedNames(text: string): string[] {
  return text
    .split(/\r\n|\r|\n/)
    .map((line) => {
      const cells = line.split('\t');
      return (cells.length > 1 ? cells[1] : line).trim();
    })
    .filter((line) => line !== '');
}
