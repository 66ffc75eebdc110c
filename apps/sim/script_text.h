// The runner's text at its edges: script lines read one at a time with a length bound,
// decimal numbers, and bytes from a script made safe to echo in a message.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace script_text {

// A line longer than this is a bad line; nothing past the limit is read.
constexpr size_t kMaxLineLength = 64 * 1024;

enum class LineRead { Line, TooLong, End };
// Reads up to the next newline (not kept); a last line without one counts. TooLong comes as
// soon as the line passes kMaxLineLength, the stream left inside that line.
LineRead readLine(std::istream& in, std::string& line);

// A line's words, a '#' and what follows it left out.
std::vector<std::string> commandWords(std::string line);
// Whether any line of a whole script, up to an overlong one, is a `shot` command: only then
// must particles be simulated, as nothing else draws them.
bool takesShot(std::istream& script);

// Plain decimal: an optional minus sign, digits, at most one point with digits around it
// (no exponent, hex, "inf" or "nan"), within a million either way.
bool parseNumber(const std::string& s, double& out);
// A decimal whole number that fits an int.
bool parseInt(const std::string& s, int& out);

// Control bytes as \xNN and malformed UTF-8 as U+FFFD, so an echoed word cannot move the
// terminal's cursor or break a log reader.
std::string printable(const std::string& text);

}  // namespace script_text
