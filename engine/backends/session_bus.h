// The desktop session's message bus, as the game's libraries see it. With no session bus
// advertised, libdbus starts one itself (it runs dbus-launch) the first time SDL asks for
// it, for uses the game can do without (screen saver, input methods): about 10 ms of the
// launch, and a daemon left behind that a game has no business starting.
#pragma once

#include <vector>

namespace engine::session_bus {

// Where no session bus is advertised, says there is none, so nothing tries to start one.
// Call first thing in main, before any thread starts: it changes the environment.
void startNone();

// The environment for programs the game starts (the desktop's URL handler): as the game
// was started, without what startNone added, so they find or start their bus as usual.
// Points into the process's environment; null-terminated.
std::vector<char*> childEnvironment();

// The value startNone gives: an address libdbus refuses at once.
inline constexpr const char* kNoBus = "disabled:";

}  // namespace engine::session_bus
