// Text helpers for request addresses: percent-encoding of query values and the scheme check.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Every byte but the unreserved characters of URIs (A-Z a-z 0-9 - . _ ~) becomes %XX with
// upper-case hex, so a host text with spaces, '&', '=' or UTF-8 cannot break the query.
std::string percentEncode(std::string_view text);

// True for "http://..." and "https://..." (scheme in any case) with something after it.
bool isHttpUrl(std::string_view url);

// The address up to its query or fragment, for log lines: queries carry device ids.
std::string_view urlWithoutQuery(std::string_view url);

}  // namespace engine
