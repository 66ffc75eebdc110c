// Saved-board key naming and the day number stored at first launch.
#include "Classes/rules/settings_keys.h"

namespace rules {

std::string savedataKey(int row, int col) {
    return std::string(keys::savedataPrefix) + std::to_string(row) + std::to_string(col);
}

int firstOpenDayNumber(int yearSince1900, int dayOfYear) { return yearSince1900 * 365 + dayOfYear; }

int firstOpenDayNumber(const std::tm& localTime) { return firstOpenDayNumber(localTime.tm_year, localTime.tm_yday); }

}  // namespace rules
