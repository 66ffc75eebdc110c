// Quit requests by signal, noted for the main loop, and an X I/O error handler that saves.
#include "exit_signals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace exit_signals {
namespace {

volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void noteSignal(int signal) {
    // The first one counts; a second Ctrl-C while saving changes nothing.
    if (pendingSignal == 0) pendingSignal = signal;
}

std::function<void()>& lostDisplaySave() {
    static std::function<void()> save;
    return save;
}

// Xlib calls this when the connection breaks; it must not return to Xlib.
struct DisplayStruct;
using IoErrorHandler = int (*)(DisplayStruct*);

extern "C" int onIoError(DisplayStruct*) {
    std::fprintf(stderr, "tessary: the connection to the display was lost; saving the game before exit\n");
    if (auto& save = lostDisplaySave()) save();
    std::fflush(stderr);
    // Nothing else may run: exit handlers could talk to the dead display and never return.
    _exit(1);
}

}  // namespace

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGHUP, SIGTERM}) sigaction(signal, &action, nullptr);
}

int pending() { return pendingSignal; }

void endBy(int signal, int status) {
    std::fprintf(stderr, "tessary: %s: the game was saved\n", strsignal(signal));
    std::fflush(stderr);
    if (signal != SIGHUP) std::exit(status);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    _exit(128 + signal);
}

void onLostDisplay(std::function<void()> save) {
    lostDisplaySave() = std::move(save);
    static bool installed = false;
    if (installed) return;
    // SDL loads Xlib itself when it runs on X; without it loaded there is no X display.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    using SetHandler = IoErrorHandler (*)(IoErrorHandler);
    auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (set) {
        set(onIoError);
        installed = true;
    }
    dlclose(xlib);  // only drops the reference NOLOAD took; SDL keeps the library loaded
}

}  // namespace exit_signals
