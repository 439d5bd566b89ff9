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
