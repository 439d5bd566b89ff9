// Loading the core module. The wasm file is fetched and compiled once; the page and its
// worker each instantiate that one compiled module (the worker receives it by postMessage).
import createCorvaneCore, { type CorvaneCore } from 'corvane-core';
import wasmUrl from 'corvane-core/wasm?url';

let compiled: Promise<WebAssembly.Module> | undefined;

/** The compiled core, fetched and compiled on the first call only. */
export function compiledCore(): Promise<WebAssembly.Module> {
  compiled ??= (async () => {
    const response = await fetch(wasmUrl);
    if (!response.ok) throw new Error(`${wasmUrl}: ${response.status}`);
    return WebAssembly.compile(await response.arrayBuffer());
  })();
  return compiled;
}

/** A running instance of the core from a compiled module. */
export function instantiateCore(module: WebAssembly.Module): Promise<CorvaneCore> {
  return createCorvaneCore({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
  });
}

let mainInstance: Promise<CorvaneCore> | undefined;

/** The page's own instance of the core, for the calls that answer within a frame. */
export function loadCore(): Promise<CorvaneCore> {
  mainInstance ??= compiledCore().then(instantiateCore);
  return mainInstance;
}
