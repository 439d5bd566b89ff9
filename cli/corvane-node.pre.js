// corvane.js under node behaves as the native tool: it sees the process's environment (the
// per-user folders, NO_COLOR), not emscripten's made-up one, and its standard streams count
// as terminals only when they are.
Module['preRun'] = (Module['preRun'] || []).concat([function() {
  ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_'].forEach(function(name) { ENV[name] = undefined; });
  Object.assign(ENV, process.env);
}]);
Module['onRuntimeInitialized'] = function() {
  var tty = require('tty');
  for (var fd = 0; fd < 3; ++fd)
    FS.streams[fd].tty = tty.isatty(fd);
};

// File names are bytes, as they are to the native tool: a name that is not UTF-8 (a Shift_JIS
// one, say) reaches the file system unchanged. Between the program and node a name travels as a
// string in which each byte that is not part of valid UTF-8 stands as the lone surrogate
// U+DC80..U+DCFF (a string read from valid UTF-8 never holds one), and it becomes bytes again
// just before node's file functions.
var corvaneNames = (function() {
  var utf8 = new TextDecoder('utf-8', { fatal: true });
  var fromBytes = function(bytes) {
    try {
      return utf8.decode(bytes);
    } catch (e) {
    }
    var name = '';
    for (var i = 0; i < bytes.length;) {
      var taken = 0;
      for (var k = 1; k <= 4 && i + k <= bytes.length && !taken; ++k) {
        try {
          name += utf8.decode(bytes.subarray(i, i + k));
          taken = k;
        } catch (e) {
        }
      }
      if (!taken) {
        name += String.fromCharCode(0xDC00 + bytes[i]);
        taken = 1;
      }
      i += taken;
    }
    return name;
  };
  var isEscape = function(name, i) {
    var c = name.charCodeAt(i);
    return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && name.charCodeAt(i - 1) >= 0xD800 && name.charCodeAt(i - 1) <= 0xDBFF);
  };
  var hasEscape = function(name) {
    for (var i = 0; i < name.length; ++i) {
      if (isEscape(name, i))
        return true;
    }
    return false;
  };
  var toBytes = function(name) {
    var parts = [];
    var start = 0;
    for (var i = 0; i < name.length; ++i) {
      if (!isEscape(name, i))
        continue;
      parts.push(Buffer.from(name.substring(start, i), 'utf8'), Buffer.from([name.charCodeAt(i) - 0xDC00]));
      start = i + 1;
    }
    parts.push(Buffer.from(name.substring(start), 'utf8'));
    return Buffer.concat(parts);
  };
  // A name for node: bytes when it holds raw bytes, the string itself otherwise.
  var forNode = function(name) { return typeof name == 'string' && hasEscape(name) ? toBytes(name) : name; };
  // The arguments as the process got them: node decodes its own copy as UTF-8 and replaces
  // what is not, so they are read from /proc (the last ones there are the program's); when that
  // cannot be read or does not match, node's copy is used.
  var rawArguments = function() {
    var given = process.argv.slice(2);
    try {
      var all = require('fs').readFileSync('/proc/self/cmdline');
      var words = [];
      for (var start = 0; start < all.length;) {
        var end = all.indexOf(0, start);
        if (end < 0)
          end = all.length;
        words.push(all.subarray(start, end));
        start = end + 1;
      }
      var raw = words.slice(words.length - given.length);
      if (raw.length != given.length || raw.some(function(word, i) { return word.toString('utf8') !== given[i]; }))
        return given;
      return raw.map(fromBytes);
    } catch (e) {
      return given;
    }
  };
  return { fromBytes: fromBytes, hasEscape: hasEscape, toBytes: toBytes, forNode: forNode, rawArguments: rawArguments };
})();
if (typeof process == 'object' && process.argv)
  Module['arguments'] = corvaneNames.rawArguments();

Module['preRun'].push(function() {
  // Arguments with raw bytes are handed to main as those bytes.
  var allocate = allocateUTF8OnStack;
  allocateUTF8OnStack = function(text) {
    if (!corvaneNames.hasEscape(text))
      return allocate(text);
    var bytes = corvaneNames.toBytes(text);
    var at = stackAlloc(bytes.length + 1);
    HEAPU8.set(bytes, at);
    HEAPU8[at + bytes.length] = 0;
    return at;
  };
  // Names the program hands to the system calls.
  SYSCALLS.getStr = function(at) {
    var end = at;
    while (HEAPU8[end])
      ++end;
    return corvaneNames.fromBytes(HEAPU8.subarray(at, end));
  };
  // Node's file functions get the names as bytes, and give names back in the same form.
  if (typeof requireNodeFS == 'function')
    requireNodeFS();
  var nodeFs = fs;
  var wrapped = Object.create(nodeFs);
  var wrap = function(name, names) {
    wrapped[name] = function() {
      var args = Array.prototype.slice.call(arguments);
      for (var i = 0; i < names && i < args.length; ++i)
        args[i] = corvaneNames.forNode(args[i]);
      return nodeFs[name].apply(nodeFs, args);
    };
  };
  ['openSync', 'lstatSync', 'statSync', 'mkdirSync', 'rmdirSync', 'unlinkSync', 'chmodSync', 'chownSync',
   'truncateSync', 'utimesSync', 'writeFileSync', 'readFileSync', 'accessSync', 'existsSync']
      .forEach(function(name) { wrap(name, 1); });
  ['renameSync', 'symlinkSync', 'linkSync'].forEach(function(name) { wrap(name, 2); });
  wrapped.readdirSync = function(path) {
    return nodeFs.readdirSync(corvaneNames.forNode(path), { encoding: 'buffer' }).map(corvaneNames.fromBytes);
  };
  wrapped.readlinkSync = function(path) {
    return corvaneNames.fromBytes(nodeFs.readlinkSync(corvaneNames.forNode(path), { encoding: 'buffer' }));
  };
  fs = wrapped;
  // The native tool opens a file that must be regular without waiting for a writer on a FIFO
  // (O_NONBLOCK); emscripten drops that flag before node opens the file, so it is put back.
  var flagsForNode = NODEFS.flagsForNode;
  NODEFS.flagsForNode = function(flags) {
    var forNode = flagsForNode(flags);
    return flags & 2048 /* O_NONBLOCK */ ? forNode | nodeFs.constants.O_NONBLOCK : forNode;
  };
});
