// Where the game's content (res/) is read from when a program is started anywhere.
#pragma once

#include <filesystem>
#include <string>

namespace tools {

// What the choice looks at; contentRoot() fills it from the process.
struct ContentPlaces {
    std::string environment;              // $TESSARY_CONTENT_DIR ("" when unset or empty)
    std::filesystem::path executable;     // this program's own file
    std::string sourceDir, binaryDir;     // the checkout this was built from and its build folder
};

// The folder that holds res/, as a root for FileUtils ("" means the working folder):
// $TESSARY_CONTENT_DIR first of all, taken as given; else ../share/tessary beside the
// executable when that holds res/ (an installed game); else the working folder when it holds
// res/; else, for a program inside the build folder, the checkout it was built from; else ""
// again, so that the error names the path the game asked for. An installed game never reads
// the checkout, so a moved or deleted source tree cannot change what it shows.
std::string contentRoot(const ContentPlaces& places);
std::string contentRoot();

}  // namespace tools
