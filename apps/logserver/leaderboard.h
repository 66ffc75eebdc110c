// The best verified scores, as a page a phone can read and as text, each with a link that
// plays its game back in the viewer.
#pragma once

#include <string>
#include <vector>

#include "apps/logserver/store.h"

namespace logserver {

// How many scores the leaderboard shows.
inline constexpr int kLeaderboardSize = 100;

// The viewer's address for a replay: the game's web address with #replay=CODE.
std::string watchUrl(const std::string& webUrl, const std::string& replay);

// Whether an address may stand in the page's links: http or https, no spaces or quotes.
bool isWebAddress(const std::string& url);

std::string leaderboardHtml(const std::vector<StoredScore>& scores, const std::string& webUrl);
// One line a score: rank, score, day, name, watch address, separated by tabs.
std::string leaderboardText(const std::vector<StoredScore>& scores, const std::string& webUrl);

}  // namespace logserver
