// The desktop game ended from outside (a closed terminal, a kill, a lost display) saves first.
#pragma once

#include <functional>

namespace exit_signals {

// SIGHUP, SIGTERM and SIGINT no longer end the process at once: they are noted, and the
// main loop, seeing pending(), quits through its saving path. Install after the window
// exists (SDL puts handlers of its own on SIGINT and SIGTERM when it starts).
void installSignalHandlers();
// The signal that asked to quit, or 0.
int pending();
// After the save: ends the process by that signal, as it would have ended without us (a
// parent sees "killed by SIGHUP").
[[noreturn]] void endBy(int signal);

// A broken connection to the X server (the server killed, a remote display gone) ends the
// process inside Xlib; `save` runs first, then the process exits with status 1. Does nothing
// when the window does not run on X. nullptr takes the saving step away again.
void onLostDisplay(std::function<void()> save);

}  // namespace exit_signals
