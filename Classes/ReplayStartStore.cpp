#include "Classes/ReplayStartStore.h"

#include "Classes/rules/saved_look.h"
#include "Classes/rules/settings_keys.h"
#include "engine/settings_store.h"

void writeSavedBoard(engine::SettingsStore& store, const rules::Grid& widths, const rules::Grid& looks, const rules::RowPattern& preview) {
    engine::SettingsStore::Batch batch(store);
    for (int r = 0; r < rules::kRows; ++r)
        for (int c = 0; c < rules::kCols; ++c) {
            store.setInt(rules::savedataKey(r, c), widths[static_cast<size_t>(r)][static_cast<size_t>(c)]);
            store.setInt(rules::savedlookKey(r, c), looks[static_cast<size_t>(r)][static_cast<size_t>(c)]);
        }
    for (int c = 0; c < rules::kCols; ++c) store.setInt(rules::savedpreviewKey(c), preview[static_cast<size_t>(c)]);
}
