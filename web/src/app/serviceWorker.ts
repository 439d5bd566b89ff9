// Registers the service worker that keeps the built app for offline use (only in a built site:
// the development server has no sw.js), and offers to reload the page when a new version of
// the app has been installed. The offer waits while the page is busy (a running chest timer
// must not be interrupted): whoever runs such work sets the guard with setUpdateGuard.

/** How often a waiting offer asks the guard again. */
export const UPDATE_RECHECK_MS = 1000;

let updateGuard: () => boolean = () => false;

/** The guard the reload offer consults: while busy() is true, the offer waits. */
export function setUpdateGuard(busy: () => boolean): void {
  updateGuard = busy;
}

/** What watchForUpdate needs of navigator.serviceWorker. */
export interface UpdateSource extends EventTarget {
  readonly controller: unknown;
}

/**
 * Calls offer once, when a new service worker takes over a page that an older one
 * controlled (the first install, which takes over a page that had none, is no update), and
 * not before busy() returns false.
 */
export function watchForUpdate(source: UpdateSource, offer: () => void, busy: () => boolean = () => updateGuard()): void {
  if (!source.controller) {
    // The first install takes over this page: later changes are updates.
    source.addEventListener('controllerchange', () => watchForUpdate(source, offer, busy), { once: true });
    return;
  }
  const whenIdle = () => {
    if (busy()) setTimeout(whenIdle, UPDATE_RECHECK_MS);
    else offer();
  };
  source.addEventListener('controllerchange', whenIdle, { once: true });
}

/** The small banner at the bottom of the page: reload now, or later. */
function showReloadOffer(): void {
  const banner = document.createElement('div');
  banner.className = 'update-offer';
  banner.setAttribute('role', 'status');
  const text = document.createElement('span');
  text.textContent = '新しい版を入れました。';
  const reload = document.createElement('button');
  reload.type = 'button';
  reload.textContent = '再読み込み';
  reload.addEventListener('click', () => location.reload());
  const later = document.createElement('button');
  later.type = 'button';
  later.textContent = 'あとで';
  later.addEventListener('click', () => banner.remove());
  banner.append(text, reload, later);
  document.body.append(banner);
}

export function registerServiceWorker(): void {
  if (!('serviceWorker' in navigator) || import.meta.env.DEV) return;
  watchForUpdate(navigator.serviceWorker, showReloadOffer);
  addEventListener('load', () => {
    navigator.serviceWorker.register('./sw.js').catch(() => {
      // No service worker (a private window, or a file:// page): the app works online only.
    });
  });
}
