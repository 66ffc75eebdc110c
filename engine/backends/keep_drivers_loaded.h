// Under LeakSanitizer, keeps the GL driver mapped after SDL unloads it at exit.
#pragma once

namespace engine {

// Mesa's driver keeps allocations in its own globals; once SDL has unloaded it at exit
// those look leaked, with stacks no suppression can name. Marking the loaded drivers
// never-unload keeps them visible. Does nothing outside sanitizer builds.
void keepGlDriversLoaded();

}  // namespace engine
