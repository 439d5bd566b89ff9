import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setUpdateGuard, UPDATE_RECHECK_MS, watchForUpdate, type UpdateSource } from '../../src/app/serviceWorker';

// navigator.serviceWorker as far as the offer sees it: who controls the page, and the event
// when another worker takes over.
class FakeContainer extends EventTarget implements UpdateSource {
  controller: unknown;
  constructor(controller: unknown) {
    super();
    this.controller = controller;
  }
  takeOver(worker: unknown) {
    this.controller = worker;
    this.dispatchEvent(new Event('controllerchange'));
  }
}

describe('the offer to reload after an update', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('comes when a new version takes over a page an older one controlled, and only once', () => {
    const container = new FakeContainer('old');
    const offer = vi.fn();
    watchForUpdate(container, offer, () => false);
    expect(offer).not.toHaveBeenCalled();
    container.takeOver('new');
    expect(offer).toHaveBeenCalledTimes(1);
    container.takeOver('newer');
    expect(offer).toHaveBeenCalledTimes(1);
  });

  it('does not come for the first install, but for the version after it', () => {
    const container = new FakeContainer(null);
    const offer = vi.fn();
    watchForUpdate(container, offer, () => false);
    container.takeOver('first');
    expect(offer).not.toHaveBeenCalled();
    container.takeOver('second');
    expect(offer).toHaveBeenCalledTimes(1);
  });

  it('waits while the page is busy and comes once it is not', () => {
    const container = new FakeContainer('old');
    const offer = vi.fn();
    let busy = true;
    watchForUpdate(container, offer, () => busy);
    container.takeOver('new');
    vi.advanceTimersByTime(10 * UPDATE_RECHECK_MS);
    expect(offer).not.toHaveBeenCalled();
    busy = false;
    vi.advanceTimersByTime(UPDATE_RECHECK_MS);
    expect(offer).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(10 * UPDATE_RECHECK_MS);
    expect(offer).toHaveBeenCalledTimes(1);
  });

  it('consults the guard set by setUpdateGuard, which by default is never busy', () => {
    const offer = vi.fn();
    const idle = new FakeContainer('old');
    watchForUpdate(idle, offer);
    idle.takeOver('new');
    expect(offer).toHaveBeenCalledTimes(1);

    let running = true;
    setUpdateGuard(() => running);
    try {
      const busy = new FakeContainer('old');
      watchForUpdate(busy, offer);
      busy.takeOver('new');
      vi.advanceTimersByTime(5 * UPDATE_RECHECK_MS);
      expect(offer).toHaveBeenCalledTimes(1);
      running = false;
      vi.advanceTimersByTime(UPDATE_RECHECK_MS);
      expect(offer).toHaveBeenCalledTimes(2);
    } finally {
      setUpdateGuard(() => false);
    }
  });
});
