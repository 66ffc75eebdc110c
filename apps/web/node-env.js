// The node runner and bot see the real process environment (TESSARY_LOG_SERVER, ...), as the
// native programs do; emscripten otherwise gives them a made-up one.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
