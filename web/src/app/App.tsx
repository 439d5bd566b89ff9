import { useEffect, useState } from 'preact/hooks';
import bootWords from 'corvane-core/boot-words.json';
import { loadBridge, type Bridge } from '../core/bridge';
import { buildSearch, parseRoute, type Route } from '../state/url';
import { registeredViews } from './views';

function currentRoute(): Route {
  return parseRoute(
    location.search,
    registeredViews().map((v) => v.id),
  );
}

/** The frame: the title bar with a tab per view, and the active view. */
export function App() {
  const [bridge, setBridge] = useState<Bridge | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [route, setRoute] = useState<Route>(currentRoute);

  useEffect(() => {
    loadBridge().then(setBridge, (error: unknown) => setFailure(String(error)));
    const onPop = () => setRoute(currentRoute());
    addEventListener('popstate', onPop);
    return () => removeEventListener('popstate', onPop);
  }, []);

  const navigate = (next: Route, mode: 'push' | 'replace') => {
    const search = buildSearch(next);
    if (search !== location.search) {
      if (mode === 'push') history.pushState(null, '', search);
      else history.replaceState(null, '', search);
    }
    setRoute(next);
  };

  const views = registeredViews();
  const active = views.find((v) => v.id === route.view) ?? views[0];
  const View = active.component;

  return (
    <div class="app">
      <header class="bar">
        <div class="tabs" role="tablist">
          {/* The tabs' titles are the core's: they come with it. */}
          {bridge &&
            views.map((v) => (
              <button
                type="button"
                key={v.id}
                role="tab"
                class={v.id === active.id ? 'tab active' : 'tab'}
                aria-selected={v.id === active.id}
                onClick={() => v.id !== active.id && navigate({ view: v.id, params: tabParams(v, route.params) }, 'push')}
              >
                {v.title(bridge)}
              </button>
            ))}
        </div>
        {bridge &&
          views
            .filter((v) => v.badge && v.id !== active.id)
            .map((v) => {
              const Badge = v.badge!;
              return <Badge key={v.id} bridge={bridge} open={() => navigate({ view: v.id, params: tabParams(v, route.params) }, 'push')} />;
            })}
      </header>
      <main class="view">
        {/* While the core is not there, loading or failed to load, its words come with the
            page's script (written from the core's sources when it was built). */}
        {failure ? (
          <p class="message" role="alert">
            {bootWords.loadFailed}
            {failure}
          </p>
        ) : bridge ? (
          <View
            key={active.id}
            bridge={bridge}
            params={route.params}
            setParams={(params, mode = 'replace') => navigate({ view: active.id, params }, mode)}
            open={(view, params) => navigate({ view, params }, 'push')}
          />
        ) : (
          <p class="loading">{bootWords.loading}</p>
        )}
      </main>
    </div>
  );

  function tabParams(view: (typeof views)[number], params: Record<string, string>): Record<string, string> {
    const shared = shareKey(params);
    return bridge && view.tabParams ? view.tabParams(bridge, shared) : shared;
  }
}

/** The map key travels with the player from one view to the next. */
function shareKey(params: Record<string, string>): Record<string, string> {
  const kept: Record<string, string> = {};
  if (params.rank !== undefined) kept.rank = params.rank;
  if (params.seed !== undefined) kept.seed = params.seed;
  return kept;
}
