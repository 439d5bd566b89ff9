// The frame's view registry. Each view (the map, the chest timer, and views added later)
// registers itself with a tab title and a component; the frame draws the tabs in `order`, keeps the
// view and its parameters in the link, and hands every view the one bridge to the core.
import type { ComponentType } from 'preact';
import type { Bridge } from '../core/bridge';
import { registerParamOrder } from '../state/url';

export interface ViewProps {
  bridge: Bridge;
  /** The view's parameters from the link. */
  params: Record<string, string>;
  /** Writes the view's parameters into the link (push adds a history entry). */
  setParams(params: Record<string, string>, mode?: 'push' | 'replace'): void;
  /** Switches to another view with its parameters (a link between views). */
  open(view: string, params: Record<string, string>): void;
}

export interface ViewDefinition {
  id: string;
  /** The tab's title, from the core. */
  title: (bridge: Bridge) => string;
  order: number;
  component: ComponentType<ViewProps>;
  /** The parameter names the view keeps in the link, in order. */
  params?: string[];
  /** Drawn in the frame's bar while another view is on screen (a running clock's readout);
   *  `open` switches to this view. */
  badge?: ComponentType<{ bridge: Bridge; open: () => void }>;
  /** The parameters its tab opens the view with, given the key the player had on view; by
   *  default that key travels with them. */
  tabParams?: (bridge: Bridge, shared: Record<string, string>) => Record<string, string>;
}

const registry: ViewDefinition[] = [];

export function registerView(view: ViewDefinition): void {
  const at = registry.findIndex((v) => v.id === view.id);
  if (at >= 0) registry.splice(at, 1);
  registry.push(view);
  registry.sort((a, b) => a.order - b.order);
  if (view.params) registerParamOrder(view.id, view.params);
}

export function registeredViews(): readonly ViewDefinition[] {
  return registry;
}
