// boot-words.json, written beside the core module when it is built: the page's words for the
// moment before the core has loaded, or when it cannot load.
declare const bootWords: {
  loading: string;
  /** Before the reason the core could not be loaded. */
  loadFailed: string;
};
export default bootWords;
