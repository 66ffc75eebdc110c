// The names the game goes by wherever the engine needs one. The engine knows none of them:
// each app hands them over (data folder, settings file, HTTP client, windows, fonts).
#pragma once

#include <string>

#include "engine/settings_store.h"

namespace GameIdentity {

// The data folder's name and the settings file's first line ("# tessary settings 1").
inline constexpr const char* kAppName = "tessary";
// Names the whole data folder when set.
inline constexpr const char* kDataDirVariable = "TESSARY_DATA_DIR";
// Sent with every HTTP request.
inline constexpr const char* kUserAgent = "Tessary";
// The hidden window that carries an offscreen GL context.
inline constexpr const char* kOffscreenWindowTitle = "tessary-offscreen";
// In the browser the settings file lives in localStorage under this key.
inline constexpr const char* kWebSettingsKey = "tessary.settings";
// Labels that name no font, or one that is missing, use this one.
inline constexpr const char* kDefaultFont = "res/fonts/DejaVuSans.ttf";

// The data folder: cliDir when given, else $TESSARY_DATA_DIR, else the per-user data home's
// "tessary" folder.
inline std::string dataDir(const std::string& cliDir) {
    return engine::resolveDataDir(cliDir, {kAppName, kDataDirVariable});
}

}  // namespace GameIdentity
