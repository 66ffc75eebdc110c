// The usage report: figures computed by the store's SQL, printed as text or as one HTML page
// with SVG charts that need no script.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "apps/logserver/store.h"

namespace logserver {

struct AdDay {
    int64_t day = 0;              // days since 1970-01-01 (UTC)
    int64_t shows[3] = {0, 0, 0};  // by ad_type; 0 holds kinds other than 1 and 2 (none today)
    int64_t clicks[3] = {0, 0, 0};
};

struct ScoreSummary {
    int64_t games = 0;
    double mean = 0;
    int64_t p10 = 0, p25 = 0, median = 0, p75 = 0, p90 = 0, max = 0;
};

struct Report {
    int days = 0;          // 0: everything stored
    int64_t firstDay = 0;  // the first day counted, when days > 0
    int64_t devices = 0;   // distinct devices with a Device record in the period
    std::vector<std::pair<int64_t, int64_t>> newDevicesPerDay;  // (day, devices first seen that day)
    int64_t sessions = 0;        // distinct (device, open_time) among the Game time records
    int64_t playSeconds = 0;     // the round_time of every finished game
    ScoreSummary scores;
    std::vector<std::pair<int64_t, int64_t>> scoreCounts;  // (score, games), by score
    std::vector<std::pair<int64_t, int64_t>> gamesPerDay;
    std::vector<AdDay> ads;
};

// Nearest-rank percentile of (value, count) pairs sorted by value: the least value with at
// least p% of the weight at or below it.
int64_t percentile(const std::vector<std::pair<int64_t, int64_t>>& counts, double p);
ScoreSummary summarize(const std::vector<std::pair<int64_t, int64_t>>& counts);

// days: the last `days` UTC days up to the one holding `now` (0: all).
bool buildReport(Store& store, int days, int64_t now, Report& out, std::string& error);
std::string dayText(int64_t day);  // "2026-01-01"
// Text made safe for HTML, in text and in double-quoted attributes.
std::string escapeHtml(const std::string& s);
std::string reportText(const Report& report);
std::string reportHtml(const Report& report);

// Bins for a histogram of scores: a round width giving at most maxBins bins from 0.
int64_t histogramBinWidth(int64_t maxScore, int maxBins);

}  // namespace logserver
