// Writes a board into a settings store as the saved game a start resumes: widths, each cell's
// look and the preview row. Apart from ReplaySession.cpp because saved_look.h and replay.h
// both name a BlockLook of their own.
#pragma once

#include "Classes/rules/grid.h"

namespace engine {
class SettingsStore;
}

// `looks` holds, for each cell, its block's look in the preview-cell encoding (0 if empty).
void writeSavedBoard(engine::SettingsStore& store, const rules::Grid& widths, const rules::Grid& looks, const rules::RowPattern& preview);
