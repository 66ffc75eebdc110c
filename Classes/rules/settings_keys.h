// Names of every stored setting, the saved-board key naming and the first-open day number.
#pragma once

#include <array>
#include <ctime>
#include <string>

namespace rules {

namespace keys {
inline constexpr const char* hasOpen = "hasOpen";
inline constexpr const char* itemReturn = "item_return";
inline constexpr const char* itemTip = "item_tip";
inline constexpr const char* isMuteMusic = "isMute_music";
inline constexpr const char* isMuteEffect = "isMute_effect";
inline constexpr const char* highScore = "highScore";
inline constexpr const char* savedScore = "savedScore";
inline constexpr const char* savedataPrefix = "savedata";  // + row + column, see savedataKey
inline constexpr const char* tutorialFinished = "tutorialFinished";
inline constexpr const char* firstOpenDay = "firstOpenDay";
inline constexpr const char* hasShowedRewarded = "hasShowedRewarded";
inline constexpr const char* roundCount = "roundCount";
inline constexpr const char* gameoverCount = "gameoverCount";
inline constexpr const char* highScoreCount = "highScoreCount";
inline constexpr const char* subVersion = "subVersion";
// A text: the replay code of the saved unfinished game (empty: none), written with it.
inline constexpr const char* savedReplay = "savedReplay";
}  // namespace keys

enum class SettingKind { Integer, Flag };

// Every single-name key with the kind it is stored as; a missing key reads 0 / false.
// The 80 saved-board keys are not listed: they are formed by savedataKey.
struct SettingKey {
    const char* name;
    SettingKind kind;
};
inline constexpr std::array<SettingKey, 14> kSettingKeys{{
    {keys::hasOpen, SettingKind::Flag},
    {keys::itemReturn, SettingKind::Integer},
    {keys::itemTip, SettingKind::Integer},
    {keys::isMuteMusic, SettingKind::Flag},
    {keys::isMuteEffect, SettingKind::Flag},
    {keys::highScore, SettingKind::Integer},
    {keys::savedScore, SettingKind::Integer},
    {keys::tutorialFinished, SettingKind::Flag},
    {keys::firstOpenDay, SettingKind::Integer},
    {keys::hasShowedRewarded, SettingKind::Flag},
    {keys::roundCount, SettingKind::Integer},
    {keys::gameoverCount, SettingKind::Integer},
    {keys::highScoreCount, SettingKind::Integer},
    {keys::subVersion, SettingKind::Integer},
}};

// "savedata" + row + column in decimal without leading zeros: (0,0) → "savedata00", (9,7) → "savedata97".
std::string savedataKey(int row, int col);

// (year - 1900) * 365 + day of the year counted from 0. Leap days are deliberately not
// counted, so 31 December of a leap year and 1 January after it share a number.
int firstOpenDayNumber(int yearSince1900, int dayOfYear);
// The same from a local calendar time (tm_year, tm_yday).
int firstOpenDayNumber(const std::tm& localTime);

}  // namespace rules
