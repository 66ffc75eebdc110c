// Marks loaded Mesa drivers never-unload in sanitizer builds.
#include "engine/backends/keep_drivers_loaded.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace engine {

void keepGlDriversLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium"))) {
                // A no-load open only takes a reference and sets the flag; it is never closed.
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
#endif
}

}  // namespace engine
