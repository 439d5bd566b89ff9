// Registers the service worker that keeps the built app for offline use (only in a built site:
// the development server has no sw.js), and offers to reload the page when a new version of
// the app has been installed. The offer waits while the page is busy (a running chest timer
// must not be interrupted): whoever runs such work sets the guard with setUpdateGuard. Its words
// are the core's.
import type { AppWords } from 'corvane-core';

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
function showReloadOffer(words: Pick<AppWords, 'updateInstalled' | 'reload' | 'later'>): void {
  const banner = document.createElement('div');
  banner.className = 'update-offer';
  banner.setAttribute('role', 'status');
  const text = document.createElement('span');
  text.textContent = words.updateInstalled;
  const reload = document.createElement('button');
  reload.type = 'button';
  reload.textContent = words.reload;
  reload.addEventListener('click', () => location.reload());
  const later = document.createElement('button');
  later.type = 'button';
  later.textContent = words.later;
  later.addEventListener('click', () => banner.remove());
  banner.append(text, reload, later);
  document.body.append(banner);
}

/** Registers the service worker; `words` gives the offer's words once the core is there (no
 *  offer without them). */
export function registerServiceWorker(words: () => Promise<AppWords>): void {
  if (!('serviceWorker' in navigator) || import.meta.env.DEV) return;
  watchForUpdate(navigator.serviceWorker, () => {
    words().then(showReloadOffer, () => undefined);
  });
  addEventListener('load', () => {
    navigator.serviceWorker.register('./sw.js').catch(() => {
      // No service worker (a private window, or a file:// page): the app works online only.
    });
  });
}
