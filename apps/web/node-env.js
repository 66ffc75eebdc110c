// The node runner and bot see the real process environment (TESSARY_LOG_SERVER, ...), as the
// native programs do; emscripten otherwise gives them a made-up one. (ENV exists only in
// programs that read the environment.)
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof ENV === 'undefined') return;
  for (var name in process.env) ENV[name] = process.env[name];
});
