// Opening addresses on a Linux desktop: the desktop's own handler (xdg-open) is started with
// the address as its one argument, never through a shell.
#pragma once

#include <string>

#include "engine/services.h"

namespace engine {

class XdgOpenUrlOpener : public UrlOpener {
public:
    // `program` is looked up on PATH; tests point it elsewhere.
    explicit XdgOpenUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    // Only web and store addresses are handed on; anything else is refused with a log line,
    // so no address can become an option of the handler or open a local file.
    bool openUrl(const std::string& url) override;

    static bool isOpenableAddress(const std::string& url);

private:
    std::string program_;
};

}  // namespace engine
