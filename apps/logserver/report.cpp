// The report's figures and its two forms. The figures come from the daily totals the store
// keeps as records arrive, so a large store sends back per-day and per-score counts and
// never reads its records.
#include "apps/logserver/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

namespace logserver {

namespace {

// Turns the store's grouped counts into one filled report, then renders that report as plain text
// or as an HTML page. buildReport runs the queries in turn through small helpers and stops at the
// first that fails; summarize derives the score figures from the score counts by way of
// percentile. The two renderers read only the finished report and never touch the store, so
// buildReport has to succeed first. Days travel as whole numbers since 1970-01-01 UTC and become
// dates only when printed. The HTML form also spreads the per-day lists over a common run of days
// and passes them to barChart as series.
constexpr int64_t kDay = 86400;

// Runs a query with one bound parameter and keeps the first two columns of its rows, in the order
// the SQL gives them. `out` is replaced only after the query succeeds, so on failure it keeps its
// old content. Callers that need sorted pairs must ask for that in the SQL.
bool pairs(Store& store, const std::string& sql, int64_t param, std::vector<std::pair<int64_t, int64_t>>& out,
           std::string& error) {
    IntRows rows;
    if (!store.queryInts(sql, {param}, rows, error)) return false;
    out.clear();
    for (const auto& r : rows)
        if (r.size() >= 2) out.emplace_back(r[0], r[1]);
    return true;
}

// For queries that yield one figure. A result without rows or columns counts as 0, not as a
// failure; false means the query itself failed.
bool single(Store& store, const std::string& sql, int64_t param, int64_t& out, std::string& error) {
    IntRows rows;
    if (!store.queryInts(sql, {param}, rows, error)) return false;
    out = rows.empty() || rows[0].empty() ? 0 : rows[0][0];
    return true;
}

bool adsByDay(Store& store, int64_t sinceDay, std::vector<AdDay>& out, std::string& error) {
    IntRows rows;
    if (!store.queryInts("SELECT day, ad_type, SUM(shows), SUM(clicks) FROM ad_days WHERE day >= ? GROUP BY day, ad_type "
                         "ORDER BY day, ad_type",
                         {sinceDay},
                         rows, error))
        return false;
    std::map<int64_t, AdDay> days;
    for (const auto& r : rows) {
        if (r.size() < 4) continue;
        AdDay& d = days[r[0]];
        d.day = r[0];
        const size_t kind = r[1] == 1 || r[1] == 2 ? static_cast<size_t>(r[1]) : 0;
        d.shows[kind] += r[2];
        d.clicks[kind] += r[3];
    }
    out.clear();
    for (const auto& [day, d] : days)
        if (d.shows[0] + d.shows[1] + d.shows[2] + d.clicks[0] + d.clicks[1] + d.clicks[2] > 0) out.push_back(d);
    return true;
}

// The largest unit present picks the form, and the smaller units are padded to two digits: 3725
// gives "1 h 02 min 05 s", 65 gives "1 min 05 s" and 42 gives "42 s".
std::string duration(int64_t seconds) {
    char buf[64];
    if (seconds >= 3600)
        std::snprintf(buf, sizeof buf, "%lld h %02lld min %02lld s", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else if (seconds >= 60)
        std::snprintf(buf, sizeof buf, "%lld min %02lld s", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    else
        std::snprintf(buf, sizeof buf, "%lld s", static_cast<long long>(seconds));
    return buf;
}

std::string periodText(const Report& r) {
    if (r.days <= 0) return "all records";
    return "the last " + std::to_string(r.days) + (r.days == 1 ? " day" : " days") + " (from " + dayText(r.firstDay) + ")";
}


// A round step (1, 2 or 5 times a power of ten) at least `raw`.
int64_t niceStep(double raw) {
    // Steps are used as divisors and as loop increments, so the result must never be 0. This also
    // keeps zero and negative input away from the logarithm.
    if (raw <= 1) return 1;
    // The power of ten at or below `raw`, which the multipliers then scale: 4.6 has power 1 and
    // gives 5, 23 has power 10 and gives 50, and 70 gives 100.
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return static_cast<int64_t>(m * power);
    // Reached only if rounding in the logarithm or the power leaves even ten times the power below
    // `raw`.
    return static_cast<int64_t>(10 * power);
}

// One colour of bars. Entry i of `values` belongs to label i of the chart, and a list shorter than
// the labels counts as zeros at the end. The colour goes into the SVG as it stands, and the name
// is shown only when the chart has several series.
struct Series {
    std::string name;
    std::string color;
    std::vector<int64_t> values;
};

// Bars over labelled slots, stacked when there are several series; hover titles carry the
// exact numbers.
// The chart scales to the page's width (viewBox, no fixed size), so on a phone it shrinks
// with its text instead of running off the screen.
std::string barChart(const std::string& title, const std::string& xName, const std::string& yName,
                     const std::vector<std::string>& labels, const std::vector<Series>& series) {
    const int width = 560, height = 280, left = 64, right = 12, top = 52, bottom = 54;
    const int plotW = width - left - right, plotH = height - top - bottom;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "\" preserveAspectRatio=\"xMinYMin meet\" role=\"img\" aria-label=\"" +
                      escapeHtml(title) + "\">";
    // The y axis says what it counts.
    svg += "<text transform=\"translate(18 " + std::to_string(top + plotH / 2) +
           ") rotate(-90)\" text-anchor=\"middle\" class=\"a\">" + escapeHtml(yName) + "</text>";
    svg += "<text x=\"8\" y=\"20\" class=\"t\">" + escapeHtml(title) + "</text>";
    int64_t top_value = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
        int64_t sum = 0;
        for (const auto& s : series) sum += i < s.values.size() ? s.values[i] : 0;
        top_value = std::max(top_value, sum);
    }
    if (labels.empty() || top_value == 0) {
        svg += "<text x=\"" + std::to_string(left + plotW / 2) + "\" y=\"" + std::to_string(top + plotH / 2) +
               "\" text-anchor=\"middle\" class=\"n\">no records yet</text></svg>";
        return svg;
    }
    const int64_t step = niceStep(static_cast<double>(top_value) / 5.0);
    const int64_t axisMax = (top_value + step - 1) / step * step;
    auto y = [&](double v) { return top + plotH - v / static_cast<double>(axisMax) * plotH; };
    char buf[256];
    for (int64_t v = 0; v <= axisMax; v += step) {
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%d\" x2=\"%d\" y1=\"%.1f\" y2=\"%.1f\" class=\"g\"/><text x=\"%d\" y=\"%.1f\" "
                      "text-anchor=\"end\" class=\"a\">%lld</text>",
                      left, left + plotW, y(static_cast<double>(v)), y(static_cast<double>(v)), left - 6,
                      y(static_cast<double>(v)) + 4, static_cast<long long>(v));
        svg += buf;
    }
    const double slot = static_cast<double>(plotW) / static_cast<double>(labels.size());
    const double bar = std::max(1.0, slot * 0.8);
    // About seven labels along the bottom, whatever the number of bars.
    const size_t every = std::max<size_t>(1, (labels.size() + 6) / 7);
    for (size_t i = 0; i < labels.size(); ++i) {
        const double x = left + slot * static_cast<double>(i) + (slot - bar) / 2;
        double base = 0;
        for (const auto& s : series) {
            const int64_t v = i < s.values.size() ? s.values[i] : 0;
            if (v <= 0) continue;
            std::snprintf(buf, sizeof buf,
                          "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"><title>", x,
                          y(base + static_cast<double>(v)), bar, y(base) - y(base + static_cast<double>(v)),
                          s.color.c_str());
            svg += buf;
            svg += escapeHtml(labels[i] + ": " + std::to_string(v) + (series.size() > 1 ? " " + s.name : "")) +
                   "</title></rect>";
            base += static_cast<double>(v);
        }
        if (i % every == 0) {
            std::snprintf(buf, sizeof buf, "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\" class=\"a\">",
                          left + slot * (static_cast<double>(i) + 0.5), top + plotH + 16);
            svg += buf + escapeHtml(labels[i]) + "</text>";
        }
    }
    std::snprintf(buf, sizeof buf, "<line x1=\"%d\" x2=\"%d\" y1=\"%d\" y2=\"%d\" class=\"x\"/>", left, left + plotW,
                  top + plotH, top + plotH);
    svg += buf;
    svg += "<text x=\"" + std::to_string(left + plotW / 2) + "\" y=\"" + std::to_string(height - 10) +
           "\" text-anchor=\"middle\" class=\"a\">" + escapeHtml(xName) + "</text>";
    if (series.size() > 1) {  // the legend, on a line of its own under the title
        int lx = left;
        for (const auto& s : series) {
            std::snprintf(buf, sizeof buf, "<rect x=\"%d\" y=\"28\" width=\"12\" height=\"12\" fill=\"%s\"/>", lx,
                          s.color.c_str());
            svg += buf;
            svg += "<text x=\"" + std::to_string(lx + 18) + "\" y=\"39\" class=\"a\">" + escapeHtml(s.name) + "</text>";
            lx += 170;
        }
    }
    return svg + "</svg>";
}

// The charts and the per-day table cover at most this many days, the latest ones: a clock
// that jumped years ahead must not make a page of millions of empty days.
constexpr int64_t kMaxChartDays = 3660;

// Every day from the first to the last present, so quiet days show as gaps, not as nothing.
std::vector<int64_t> daySpan(int64_t first, int64_t last) {
    std::vector<int64_t> out;
    if (last < first) return out;
    for (int64_t d = std::max(first, last - kMaxChartDays + 1); d <= last; ++d) out.push_back(d);
    return out;
}

}  // namespace

// Works one character at a time, so the '&' of an entity it has just written is not escaped again.
// The quote is included because barChart also puts the result inside a double-quoted attribute;
// text placed in single quotes would need more.
std::string escapeHtml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Walks the pairs while adding up their counts, without expanding them, so the cost depends on the
// distinct values and not on the games. The pairs must be in ascending order of value. With (0,3),
// (5,1), (9,6) the total is 10; p50 has rank 5, and the running sums 3, 4, 10 first reach it at 9.
int64_t percentile(const std::vector<std::pair<int64_t, int64_t>>& counts, double p) {
    int64_t total = 0;
    for (const auto& c : counts) total += c.second;
    // No weight gives 0. Past this point the list cannot be empty, which the last return relies
    // on.
    if (total == 0) return 0;
    const auto rank = static_cast<int64_t>(std::ceil(p / 100.0 * static_cast<double>(total)));
    int64_t seen = 0;
    for (const auto& c : counts) {
        seen += c.second;
        // The floor of 1 makes p = 0 return the first value that has any count, instead of
        // matching before any weight is seen.
        if (seen >= std::max<int64_t>(rank, 1)) return c.first;
    }
    return counts.back().first;
}

// Expects the (score, games) pairs sorted by score, because percentile does. The sum is kept as a
// double, so large scores times large counts do not overflow an integer.
ScoreSummary summarize(const std::vector<std::pair<int64_t, int64_t>>& counts) {
    ScoreSummary s;
    double sum = 0;
    for (const auto& c : counts) {
        s.games += c.second;
        sum += static_cast<double>(c.first) * static_cast<double>(c.second);
        s.max = std::max(s.max, c.first);
    }
    // Without games there is nothing to divide by; the mean and the percentiles keep their initial
    // zeros.
    if (s.games == 0) return s;
    s.mean = sum / static_cast<double>(s.games);
    s.p10 = percentile(counts, 10);
    s.p25 = percentile(counts, 25);
    s.median = percentile(counts, 50);
    s.p75 = percentile(counts, 75);
    s.p90 = percentile(counts, 90);
    return s;
}

int64_t histogramBinWidth(int64_t maxScore, int maxBins) {
    if (maxScore <= 0 || maxBins <= 0) return 1;
    // Scores start at 0, so there are maxScore + 1 values to cover. For a top score of 99 and 25
    // bins the raw width is 4, rounded up to 5, which gives 20 bins; rounding up can only lower
    // the number of bins.
    return niceStep(static_cast<double>(maxScore + 1) / static_cast<double>(maxBins));
}

std::string dayText(int64_t day) {
    // The day number times 86400 is that day's midnight in UTC. gmtime_r keeps it in UTC, whatever
    // the machine's time zone, and writes to a local struct instead of shared storage.
    const time_t t = static_cast<time_t>(day * kDay);
    tm parts{};
    gmtime_r(&t, &parts);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return buf;
}

bool buildReport(Store& store, int days, int64_t now, Report& out, std::string& error) {
    out = Report{};
    out.days = days > 0 ? days : 0;
    int64_t since = 0;
    if (out.days > 0) {
        out.firstDay = now / kDay - (out.days - 1);
        since = std::max<int64_t>(0, out.firstDay * kDay);
    }
    const int64_t sinceDay = since / kDay;
    // Everything from the daily totals (see schema.cpp): a device or a launch counts in the
    // period when it was last seen on or after its first day.
    if (!single(store, "SELECT COUNT(*) FROM device_days WHERE last_day >= ?", sinceDay, out.devices, error)) return false;
    // A device is new on the day of its first Device record ever, also when the period starts later.
    if (!pairs(store,
               "SELECT first_day, COUNT(*) FROM device_days WHERE first_day >= ? GROUP BY first_day ORDER BY first_day",
               sinceDay, out.newDevicesPerDay, error))
        return false;
    if (!single(store, "SELECT COUNT(*) FROM launches WHERE last_day >= ?", sinceDay, out.sessions, error)) return false;
    if (!single(store, "SELECT COALESCE(SUM(seconds), 0) FROM game_days WHERE day >= ?", sinceDay, out.playSeconds, error))
        return false;
    if (!pairs(store,
               "SELECT die_score, SUM(games) FROM game_days WHERE day >= ? GROUP BY die_score ORDER BY die_score",
               sinceDay, out.scoreCounts, error))
        return false;
    out.scores = summarize(out.scoreCounts);
    if (!pairs(store, "SELECT day, SUM(games) FROM game_days WHERE day >= ? GROUP BY day ORDER BY day", sinceDay,
               out.gamesPerDay, error))
        return false;
    if (!adsByDay(store, sinceDay, out.ads, error)) return false;
    return true;
}

std::string reportText(const Report& r) {
    std::string s = "Usage report: " + periodText(r) + "\n\n";
    char buf[256];
    s += "Devices: " + std::to_string(r.devices) + "\n";
    s += "New devices per day:\n";
    if (r.newDevicesPerDay.empty()) s += "  none\n";
    for (const auto& [day, n] : r.newDevicesPerDay) {
        std::snprintf(buf, sizeof buf, "  %s  %6lld\n", dayText(day).c_str(), static_cast<long long>(n));
        s += buf;
    }
    s += "\nSessions (app launches): " + std::to_string(r.sessions) + "\n";
    s += "Play time in finished games: " + duration(r.playSeconds);
    // The guard keeps the division away from zero games. The mean is cut to whole seconds: 100 s
    // over 3 games prints as 33 s.
    if (r.scores.games > 0) s += " (mean " + duration(r.playSeconds / r.scores.games) + " a game)";
    s += "\n\nFinished games: " + std::to_string(r.scores.games) + "\n";
    if (r.scores.games > 0) {
        std::snprintf(buf, sizeof buf, "  score mean %.1f  p10 %lld  p25 %lld  median %lld  p75 %lld  p90 %lld  max %lld\n",
                      r.scores.mean, static_cast<long long>(r.scores.p10), static_cast<long long>(r.scores.p25),
                      static_cast<long long>(r.scores.median), static_cast<long long>(r.scores.p75),
                      static_cast<long long>(r.scores.p90), static_cast<long long>(r.scores.max));
        s += buf;
    }
    s += "Finished games per day:\n";
    if (r.gamesPerDay.empty()) s += "  none\n";
    for (const auto& [day, n] : r.gamesPerDay) {
        std::snprintf(buf, sizeof buf, "  %s  %6lld\n", dayText(day).c_str(), static_cast<long long>(n));
        s += buf;
    }
    s += "\nAds per day:\n";
    if (r.ads.empty()) {
        s += "  none\n";
    } else {
        s += "  day         shown: interstitial  rewarded   clicked: interstitial  rewarded\n";
        // Only kinds 1 and 2 are printed. A day whose ads were all of other kinds still gets its
        // line, with zeros.
        for (const AdDay& d : r.ads) {
            std::snprintf(buf, sizeof buf, "  %s  %20lld  %8lld  %22lld  %8lld\n", dayText(d.day).c_str(),
                          static_cast<long long>(d.shows[1]), static_cast<long long>(d.shows[2]),
                          static_cast<long long>(d.clicks[1]), static_cast<long long>(d.clicks[2]));
            s += buf;
        }
    }
    return s;
}

std::string reportHtml(const Report& r) {
    std::string h =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>Tessary usage report</title>"
        "<style>body{font-family:DejaVu Sans,Verdana,sans-serif;margin:24px;color:#222;background:#fafafa;max-width:1600px}"
        "@media (max-width:600px){body{margin:8px}td,th{padding:2px 5px}}"
        ".wide{overflow-x:auto}.pair{display:flex;flex-wrap:wrap;gap:0 16px}.pair svg{flex:1 1 380px;min-width:0}"
        "h1{font-size:22px}h2{font-size:17px;margin-top:28px}table{border-collapse:collapse;margin:8px 0}"
        "td,th{border:1px solid #ccc;padding:3px 10px;text-align:right;font-size:14px}td:first-child{white-space:nowrap}th{background:#eee}"
        "td:first-child,th:first-child{text-align:left}.figs td{text-align:left}"
        "svg{background:#fff;border:1px solid #ddd;margin:6px 0;display:block;width:100%;max-width:560px;height:auto}"
        "svg .t{font-size:18px;font-weight:bold}svg .a{font-size:15px;fill:#444}svg .n{font-size:16px;fill:#888}"
        "svg .g{stroke:#e4e4e4}svg .x{stroke:#444}</style></head><body>\n";
    h += "<h1>Tessary usage report</h1><p>" + escapeHtml(periodText(r)) + "</p>\n";
    char buf[256];
    h += "<table class=\"figs\">";
    h += "<tr><td>Devices</td><td>" + std::to_string(r.devices) + "</td></tr>";
    h += "<tr><td>Sessions (app launches)</td><td>" + std::to_string(r.sessions) + "</td></tr>";
    h += "<tr><td>Play time in finished games</td><td>" + escapeHtml(duration(r.playSeconds)) + "</td></tr>";
    h += "<tr><td>Finished games</td><td>" + std::to_string(r.scores.games) + "</td></tr>";
    if (r.scores.games > 0) {
        std::snprintf(buf, sizeof buf, "<tr><td>Score mean</td><td>%.1f</td></tr>", r.scores.mean);
        h += buf;
        std::snprintf(buf, sizeof buf, "<tr><td>Score p10, p25, median, p75, p90</td><td>%lld, %lld, %lld, %lld, %lld</td></tr>",
                      static_cast<long long>(r.scores.p10), static_cast<long long>(r.scores.p25),
                      static_cast<long long>(r.scores.median), static_cast<long long>(r.scores.p75),
                      static_cast<long long>(r.scores.p90));
        h += buf;
        h += "<tr><td>Score max</td><td>" + std::to_string(r.scores.max) + "</td></tr>";
    }
    h += "</table>\n";

    // Score histogram.
    {
        const int64_t width = histogramBinWidth(r.scores.max, 25);
        std::vector<std::string> labels;
        Series games{"games", "#3b7dd8", {}};
        if (r.scores.games > 0) {
            const int64_t bins = r.scores.max / width + 1;
            games.values.assign(static_cast<size_t>(bins), 0);
            for (const auto& [score, n] : r.scoreCounts) games.values[static_cast<size_t>(score / width)] += n;
            for (int64_t b = 0; b < bins; ++b) labels.push_back(std::to_string(b * width));
        }
        h += "<h2>Scores of finished games</h2>\n" +
             barChart("Games by final score (bins of " + std::to_string(width) + ")", "score from", "games", labels, {games}) + "\n";
    }
    // Games and ad shows per day.
    int64_t first = INT64_MAX, last = INT64_MIN;
    for (const auto& [d, n] : r.gamesPerDay) first = std::min(first, d), last = std::max(last, d);
    for (const AdDay& d : r.ads) first = std::min(first, d.day), last = std::max(last, d.day);
    for (const auto& [d, n] : r.newDevicesPerDay) first = std::min(first, d), last = std::max(last, d);
    const std::vector<int64_t> span = daySpan(first, last);
    // Index of a day in the span, or -1 for a day before it.
    const auto slot = [&span](int64_t d) -> int64_t {
        return span.empty() || d < span.front() || d > span.back() ? -1 : d - span.front();
    };
    if (!span.empty() && span.front() > first)
        h += "<p>Days before " + dayText(span.front()) + " (from " + dayText(first) +
             ") are not charted; <code>tessary-logserver report</code> lists every day.</p>\n";
    std::vector<std::string> labels;
    for (int64_t d : span) labels.push_back(dayText(d).substr(5));
    {
        Series games{"games", "#2e9d5b", std::vector<int64_t>(span.size(), 0)};
        for (const auto& [d, n] : r.gamesPerDay)
            if (slot(d) >= 0) games.values[static_cast<size_t>(slot(d))] = n;
        h += "<h2>Finished games per day</h2>\n" + barChart("Finished games per day (UTC)", "day", "games", labels, {games}) + "\n";
    }
    {
        // Shows and clicks side by side, on charts of the same days.
        Series inter{"interstitial", "#d8843b", std::vector<int64_t>(span.size(), 0)};
        Series rewarded{"rewarded video", "#8a4fc7", std::vector<int64_t>(span.size(), 0)};
        Series interClicks = inter, rewardedClicks = rewarded;
        for (const AdDay& d : r.ads) {
            if (slot(d.day) < 0) continue;
            const auto i = static_cast<size_t>(slot(d.day));
            inter.values[i] = d.shows[1];
            rewarded.values[i] = d.shows[2];
            interClicks.values[i] = d.clicks[1];
            rewardedClicks.values[i] = d.clicks[2];
        }
        h += "<h2>Ads per day</h2>\n<div class=\"pair\">" +
             barChart("Ads shown per day (UTC), by kind", "day", "ads shown", labels, {inter, rewarded}) +
             barChart("Ads clicked per day (UTC), by kind", "day", "ads clicked", labels, {interClicks, rewardedClicks}) +
             "</div>\n";
    }
    // The same numbers as tables.
    h += "<h2>Per day</h2>\n<div class=\"wide\"><table><tr><th>day</th><th>new devices</th><th>finished games</th>"
         "<th>interstitials shown</th><th>rewarded shown</th><th>interstitials clicked</th><th>rewarded clicked</th></tr>";
    for (int64_t d : span) {
        int64_t newDevices = 0, games = 0;
        AdDay ad;
        for (const auto& [day, n] : r.newDevicesPerDay)
            if (day == d) newDevices = n;
        for (const auto& [day, n] : r.gamesPerDay)
            if (day == d) games = n;
        for (const AdDay& a : r.ads)
            if (a.day == d) ad = a;
        std::snprintf(buf, sizeof buf,
                      "<tr><td>%s</td><td>%lld</td><td>%lld</td><td>%lld</td><td>%lld</td><td>%lld</td><td>%lld</td></tr>",
                      dayText(d).c_str(), static_cast<long long>(newDevices), static_cast<long long>(games),
                      static_cast<long long>(ad.shows[1]), static_cast<long long>(ad.shows[2]),
                      static_cast<long long>(ad.clicks[1]), static_cast<long long>(ad.clicks[2]));
        h += buf;
    }
    h += "</table></div>\n</body></html>\n";
    return h;
}

}  // namespace logserver
