// The desktop game ended from outside (a closed terminal, a kill, a lost display) saves first.
#pragma once

#include <functional>

namespace exit_signals {

// SIGHUP and SIGTERM no longer end the process at once: they are noted, and the main loop,
// seeing pending(), quits through its saving path. Install after the window exists (SDL
// puts a handler of its own on SIGTERM when it starts; SIGINT stays SDL's, a window close).
void installSignalHandlers();
// The signal that asked to quit, or 0.
int pending();
// After the save, says so in one line and ends the process as that signal always has: a
// hangup by the signal itself (a parent sees "killed by SIGHUP"), SIGTERM as a clean quit
// with `status`, as when SDL turned it into a window close.
[[noreturn]] void endBy(int signal, int status);

// A broken connection to the X server (the server killed, a remote display gone) ends the
// process inside Xlib; `save` runs first, then the process exits with status 1. Does nothing
// when the window does not run on X. nullptr takes the saving step away again.
void onLostDisplay(std::function<void()> save);

}  // namespace exit_signals
