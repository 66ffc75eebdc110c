#include "engine/backends/session_bus.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace engine::session_bus {
namespace {
constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";
bool addedByUs = false;
}  // namespace

void startNone() {
    const char* address = std::getenv(kVariable);
    if (address && *address) return;
    addedByUs = ::setenv(kVariable, kNoBus, 1) == 0;
}

std::vector<char*> childEnvironment() {
    const std::string ours = std::string(kVariable) + "=" + kNoBus;
    std::vector<char*> out;
    for (char** e = environ; e && *e; ++e)
        if (!(addedByUs && ours == *e)) out.push_back(*e);
    out.push_back(nullptr);
    return out;
}

}  // namespace engine::session_bus
