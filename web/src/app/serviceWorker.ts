// Registers the service worker that keeps the built app for offline use. Only in a built
// site (the development server has no sw.js).
export function registerServiceWorker(): void {
  if (!('serviceWorker' in navigator) || import.meta.env.DEV) return;
  addEventListener('load', () => {
    navigator.serviceWorker.register('./sw.js').catch(() => {
      // No service worker (a private window, or a file:// page): the app works online only.
    });
  });
}
