// Where the game's content (res/) is read from when a program is started anywhere.
#pragma once

#include <string>

namespace tools {

// The working folder when it holds res/ (returned as ""), else the checkout this was built
// from when that holds it, else "" again, so that the error names the path the game asked for.
std::string contentRoot();

}  // namespace tools
