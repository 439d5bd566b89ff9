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

/** A worker takes the module the page compiled, so that workers it starts itself get it too. */
export function adoptCompiledCore(module: WebAssembly.Module): void {
  compiled ??= Promise.resolve(module);
}

/** Turns a string into its CP932 bytes (the bridge's encode): the core converts the texts it
 *  makes at run time through it. */
export type Cp932Encoder = (text: string) => Uint8Array;

/** A running instance of the core from a compiled module. */
export function instantiateCore(module: WebAssembly.Module, cp932Encode: Cp932Encoder): Promise<CorvaneCore> {
  return createCorvaneCore({
    cp932Encode,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
  });
}

let mainInstance: Promise<CorvaneCore> | undefined;

/** The page's own instance of the core, for the calls that answer within a frame. */
export function loadCore(cp932Encode: Cp932Encoder): Promise<CorvaneCore> {
  mainInstance ??= compiledCore().then((module) => instantiateCore(module, cp932Encode));
  return mainInstance;
}
