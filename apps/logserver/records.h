// The five usage records the game's logging client sends: their paths, their keys in order,
// what each value may be, and the check that turns a request into a record or a reason.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace logserver {

enum class FieldType { Text, Integer, Number };

struct FieldFormat {
    const char* key;
    FieldType type;
    // Integer and Number: the closed range allowed. Text: the byte length range after decoding.
    double min;
    double max;
};

struct RecordFormat {
    const char* path;   // as the client requests it, e.g. "/Device.php"
    const char* table;  // where the store keeps it
    std::vector<FieldFormat> fields;
};

enum class RecordKind { Device, GameTime, AdShow, AdClick, Die };
inline constexpr RecordKind kAllKinds[] = {RecordKind::Device, RecordKind::GameTime, RecordKind::AdShow,
                                           RecordKind::AdClick, RecordKind::Die};

const RecordFormat& formatOf(RecordKind kind);
// The kind served at this path, or false.
bool kindAtPath(std::string_view path, RecordKind& kind);

using Value = std::variant<std::string, int64_t, double>;

struct Record {
    RecordKind kind;
    std::vector<Value> values;  // one per field of the format, in its order
};

// Texts longer than this (after decoding) are refused; the client's host texts stay below 100.
inline constexpr size_t kMaxTextBytes = 128;

// Checks the raw query (the part after '?', still percent-encoded) against the format of the
// kind: every key present once, in order, nothing else, each value of its type and range.
// On failure returns false and sets a one-line reason.
bool parseRecord(RecordKind kind, std::string_view rawQuery, Record& out, std::string& reason);

// The same check for any list of fields (a query or a form body): every key present once, in
// order, nothing else, each value of its type and range; the values in the fields' order.
bool parseFields(std::span<const FieldFormat> fields, std::string_view raw, std::vector<Value>& values, std::string& reason);

// Percent-decoding of one query value; false for a '%' without two hex digits after it.
// '+' stays '+': the client encodes spaces as %20.
bool percentDecode(std::string_view in, std::string& out);

// The record written back in the client's form (path and query), texts encoded again.
std::string recordUrl(const Record& record);

}  // namespace logserver
