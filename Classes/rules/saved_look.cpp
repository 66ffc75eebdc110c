// Saved look keys and the checks a stored look or preview row passes before it is used.
#include "Classes/rules/saved_look.h"

#include "Classes/rules/preview_cell.h"
#include "Classes/rules/row_pattern.h"

namespace rules {
namespace {
// A cell value the writer could have made: empty, or width 1..4, colour 1..5, mark 0/100.
bool isPreviewCell(int v) {
    if (v == 0) return true;
    if (v < 0 || v >= 200) return false;
    const int width = previewWidth(v);
    const int colour = previewColor(v);
    return width >= 1 && width <= 4 && colour >= 1 && colour <= 5;
}
}  // namespace

std::string savedlookKey(int row, int col) { return "savedlook" + std::to_string(row) + std::to_string(col); }

std::string savedpreviewKey(int col) { return "savedpreview" + std::to_string(col); }

std::optional<SavedBlockLook> lookFor(int stored, int width) {
    if (stored == 0 || !isPreviewCell(stored) || previewWidth(stored) != width) return std::nullopt;
    return SavedBlockLook{previewColor(stored), previewIsBreak(stored)};
}

bool isStorablePreviewRow(const RowPattern& preview) {
    bool anyBlock = false;
    for (int v : preview) {
        if (!isPreviewCell(v)) return false;
        anyBlock = anyBlock || v != 0;
    }
    return anyBlock && isWellFormedRow(previewWidthRow(preview));
}

}  // namespace rules
