#include "apps/logserver/leaderboard.h"

#include "apps/logserver/report.h"

namespace logserver {

namespace {
// A name may be empty: the list still needs something to read.
std::string shownName(const std::string& name) { return name.empty() ? "(no name)" : name; }
}  // namespace

std::string watchUrl(const std::string& webUrl, const std::string& replay) {
    const size_t hash = webUrl.find('#');
    return (hash == std::string::npos ? webUrl : webUrl.substr(0, hash)) + "#replay=" + replay;
}

bool isWebAddress(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    const size_t host = url.find("://") + 3;
    if (!scheme || host >= url.size()) return false;
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\')
            return false;
    return true;
}

std::string leaderboardHtml(const std::vector<StoredScore>& scores, const std::string& webUrl) {
    std::string h =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>Tessary leaderboard</title>"
        "<style>body{font-family:DejaVu Sans,Verdana,sans-serif;margin:16px;color:#222;background:#fafafa;max-width:720px}"
        "h1{font-size:22px}p{font-size:15px}table{border-collapse:collapse;width:100%}"
        "td,th{border-bottom:1px solid #ddd;padding:8px 6px;font-size:16px;text-align:left}"
        "td.n{text-align:right;white-space:nowrap}td.name{overflow-wrap:anywhere}"
        "a{display:inline-block;padding:6px 10px;border:1px solid #36c;border-radius:6px;color:#36c;text-decoration:none}"
        "</style></head><body>\n<h1>Tessary leaderboard</h1>\n"
        "<p>Every score here was re-played move by move on the game's rules before it was listed.</p>\n";
    if (scores.empty()) return h + "<p>No verified scores yet.</p>\n</body></html>\n";
    h += "<table><tr><th>#</th><th>Score</th><th>Name</th><th>Day</th><th></th></tr>\n";
    int rank = 0;
    for (const StoredScore& s : scores) {
        h += "<tr><td class=\"n\">" + std::to_string(++rank) + "</td><td class=\"n\">" + std::to_string(s.score) +
             "</td><td class=\"name\">" + escapeHtml(shownName(s.name)) + "</td><td class=\"n\">" + dayText(s.receivedAt / 86400) +
             "</td><td><a href=\"" + escapeHtml(watchUrl(webUrl, s.replay)) + "\">watch</a></td></tr>\n";
    }
    return h + "</table>\n</body></html>\n";
}

std::string leaderboardText(const std::vector<StoredScore>& scores, const std::string& webUrl) {
    std::string out;
    int rank = 0;
    for (const StoredScore& s : scores)
        out += std::to_string(++rank) + "\t" + std::to_string(s.score) + "\t" + dayText(s.receivedAt / 86400) + "\t" + shownName(s.name) + "\t" +
               watchUrl(webUrl, s.replay) + "\n";
    return out;
}

}  // namespace logserver
