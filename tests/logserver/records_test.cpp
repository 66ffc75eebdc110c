// The record check: what the client writes is taken, and every way a request can differ
// from it is refused with a reason.
#include <gtest/gtest.h>

#include "apps/logserver/records.h"

using namespace logserver;

namespace {

// Holds the six device keys in the order the format wants, app_type last, which is why a case
// below can cut the string at "&app_type" to lose exactly the last key. It must also stay in the
// client's own spelling: the first test expects recordUrl to give back this text byte for byte, so
// 1080.0 or a space left unencoded here would break it.
const std::string kDevice =
    "virtual_device_id=dev-1&system_type=1&frame_width=1080&frame_height=1920&idfa=ad%20id&app_type=22";
const std::string kGameTime = "virtual_device_id=dev-1&app_type=22&open_time=1767225600&update_time=1767225660&version=1.0.0";
// Must stay a complete, valid ad query, since two refusal cases append "&x=1" and "&" to it and
// expect the complaint to be about the tail.
const std::string kAd = "app_type=22&virtual_device_id=dev-1&version=1.0.0&ad_type=2";
const std::string kDie =
    "virtual_device_id=dev-1&app_type=22&die_score=1230&open_time=1767225600&version=1.0.0&round_time=95";

// Each query is parsed, written as a URL and parsed again. The values are compared instead of the
// text because an accepted spelling need not be the one written back: frame_height=1e%2B04 decodes
// to 1e+04, the number 10000.
TEST(LogserverRecords, WhatTheClientWritesIsTakenAndWrittenBackTheSame) {
    const struct {
        RecordKind kind;
        std::string query;
    } cases[] = {
        {RecordKind::Device, kDevice},
        {RecordKind::Device, "virtual_device_id=d&system_type=1&frame_width=720.5&frame_height=1e%2B04&idfa=&app_type=22"},
        {RecordKind::GameTime, kGameTime},
        {RecordKind::AdShow, kAd},
        {RecordKind::AdClick, "app_type=22&virtual_device_id=dev-1&version=&ad_type=1"},
        {RecordKind::Die, kDie},
        {RecordKind::Die, "virtual_device_id=%E6%B5%8B%E8%AF%95&app_type=22&die_score=0&open_time=0&version=1&round_time=0"},
    };
    for (const auto& c : cases) {
        Record r;
        std::string reason;
        ASSERT_TRUE(parseRecord(c.kind, c.query, r, reason)) << c.query << ": " << reason;
        // One value per field of the format, in field order; the fixed indexes used further down
        // depend on this.
        EXPECT_EQ(r.values.size(), formatOf(c.kind).fields.size());
        // Back in the client's own form (its encoding keeps only A-Z a-z 0-9 - . _ ~).
        const std::string url = recordUrl(r);
        Record again;
        // recordUrl gives path and query together, while parseRecord takes the query alone, so
        // everything up to and including the '?' is cut off.
        ASSERT_TRUE(parseRecord(c.kind, url.substr(url.find('?') + 1), again, reason)) << url << ": " << reason;
        EXPECT_EQ(again.values, r.values) << url;
    }
    Record r;
    std::string reason;
    ASSERT_TRUE(parseRecord(RecordKind::Device, kDevice, r, reason));
    // Index 4 is idfa, the fifth key of kDevice, and index 2 is frame_width. std::get throws when
    // the variant holds another type, so these lines check the stored type as well as the value.
    EXPECT_EQ(std::get<std::string>(r.values[4]), "ad id");
    EXPECT_EQ(std::get<double>(r.values[2]), 1080.0);
    EXPECT_EQ(recordUrl(r), "/Device.php?" + kDevice);
}

// Apart from the fault it is named after, a case's query should be valid, or parseRecord may
// report something else first. Similar faults are told apart by reason: a score of 2147483648 fits
// 64 bits but is one past the 32-bit maximum, so it is "out of range", while 99999999999999999999
// does not fit 64 bits at all and is "not a decimal integer".
TEST(LogserverRecords, MalformedRequestsAreRefusedWithAReason) {
    // One byte past the limit. The case using it expects the text "129 bytes", which ties it to a
    // limit of 128; changing kMaxTextBytes means changing that text too.
    const std::string longText(kMaxTextBytes + 1, 'x');
    const struct {
        const char* what;
        RecordKind kind;
        std::string query;
        // A part of the reason, not the whole of it, so the wording around it may change without
        // touching the table.
        const char* reasonHas;
    } cases[] = {
        {"empty query", RecordKind::Device, "", "missing key 'virtual_device_id'"},
        {"missing last key", RecordKind::Device, kDevice.substr(0, kDevice.find("&app_type")), "missing key 'app_type'"},
        {"missing middle key", RecordKind::AdShow, "app_type=22&version=1&ad_type=2", "missing key 'virtual_device_id'"},
        {"keys out of order", RecordKind::GameTime,
         "virtual_device_id=d&open_time=1&app_type=22&update_time=1&version=1", "key 'open_time' out of order"},
        {"key twice", RecordKind::AdShow, "app_type=22&app_type=22&version=1&ad_type=2", "key 'app_type' given twice"},
        {"unknown key", RecordKind::AdClick, "app_type=22&device=d&version=1&ad_type=1", "unknown key 'device'"},
        {"key in another case", RecordKind::AdClick, "App_Type=22&virtual_device_id=d&version=1&ad_type=1", "unknown key"},
        {"extra key at the end", RecordKind::AdShow, kAd + "&x=1", "unexpected 'x'"},
        {"trailing ampersand", RecordKind::AdShow, kAd + "&", "unexpected ''"},
        {"key without '='", RecordKind::AdShow, "app_type=22&virtual_device_id=d&version&ad_type=2", "has no value"},
        {"non-numeric integer", RecordKind::Die,
         "virtual_device_id=d&app_type=22&die_score=12a&open_time=1&version=1&round_time=1", "not a decimal integer"},
        {"integer with a plus", RecordKind::Die,
         "virtual_device_id=d&app_type=22&die_score=%2B5&open_time=1&version=1&round_time=1", "not a decimal integer"},
        {"empty integer", RecordKind::AdShow, "app_type=&virtual_device_id=d&version=1&ad_type=2", "not a decimal integer"},
        {"integer past 64 bits", RecordKind::Die,
         "virtual_device_id=d&app_type=22&die_score=99999999999999999999&open_time=1&version=1&round_time=1",
         "not a decimal integer"},
        {"score past 32 bits", RecordKind::Die,
         "virtual_device_id=d&app_type=22&die_score=2147483648&open_time=1&version=1&round_time=1", "out of range"},
        {"negative score", RecordKind::Die,
         "virtual_device_id=d&app_type=22&die_score=-1&open_time=1&version=1&round_time=1", "out of range"},
        {"ad kind 3", RecordKind::AdShow, "app_type=22&virtual_device_id=d&version=1&ad_type=3", "out of range"},
        {"frame size as a word", RecordKind::Device,
         "virtual_device_id=d&system_type=1&frame_width=inf&frame_height=1&idfa=&app_type=22", "not a number"},
        {"frame size negative", RecordKind::Device,
         "virtual_device_id=d&system_type=1&frame_width=-5&frame_height=1&idfa=&app_type=22", "out of range"},
        {"overlong text", RecordKind::AdShow, "app_type=22&virtual_device_id=" + longText + "&version=1&ad_type=2",
         "129 bytes"},
        {"empty device id", RecordKind::AdShow, "app_type=22&virtual_device_id=&version=1&ad_type=2", "0 bytes"},
        {"bad percent-encoding", RecordKind::AdShow, "app_type=22&virtual_device_id=a%zz&version=1&ad_type=2",
         "bad percent-encoding in 'virtual_device_id'"},
        {"cut percent-encoding", RecordKind::AdShow, "app_type=22&virtual_device_id=a%4&version=1&ad_type=2",
         "bad percent-encoding"},
        {"control character", RecordKind::AdShow, "app_type=22&virtual_device_id=a%0Ab&version=1&ad_type=2",
         "not printable UTF-8"},
        {"broken UTF-8", RecordKind::AdShow, "app_type=22&virtual_device_id=a%C3&version=1&ad_type=2",
         "not printable UTF-8"},
        {"overlong UTF-8 slash", RecordKind::AdShow, "app_type=22&virtual_device_id=%C0%AF&version=1&ad_type=2",
         "not printable UTF-8"},
        {"unencoded '='", RecordKind::AdShow, "app_type=22&virtual_device_id=a=b&version=1&ad_type=2", "unencoded '='"},
    };
    for (const auto& c : cases) {
        Record r;
        std::string reason;
        EXPECT_FALSE(parseRecord(c.kind, c.query, r, reason)) << c.what;
        EXPECT_NE(reason.find(c.reasonHas), std::string::npos) << c.what << ": " << reason;
        // A reason has to stay on one line whatever the request held. The control character case
        // matters most here: its %0A decodes to a newline, which would show up if the decoded
        // value were copied into the reason.
        EXPECT_EQ(reason.find('\n'), std::string::npos) << c.what;
    }
}

// Goes both ways: the path of each kind leads back to that kind, so two kinds sharing a path would
// fail for one of them, and near misses lead to none. "/DeviceXphp" would be taken if the dot in
// "/Device.php" matched any character, and "/device.php" if case were ignored.
TEST(LogserverRecords, PathsAreMatchedExactly) {
    RecordKind k;
    for (RecordKind kind : kAllKinds) {
        ASSERT_TRUE(kindAtPath(formatOf(kind).path, k));
        EXPECT_EQ(k, kind);
    }
    for (const char* path : {"/device.php", "/Device.php/", "/DeviceXphp", "/AdShow.php", "/app/AdShow", "", "/"})
        EXPECT_FALSE(kindAtPath(path, k)) << path;
}

// A plus sign stays a plus, unlike in form encoding, where it means a space. Hex digits count in
// either case: %41%6a is 0x41 and 0x6A, giving "Aj". An escape cut short by the end of the input,
// as in "50%", is refused.
TEST(LogserverRecords, PercentDecoding) {
    const struct {
        const char* in;
        bool ok;
        const char* out;
    } cases[] = {
        {"a%20b", true, "a b"}, {"%41%6a", true, "Aj"}, {"a+b", true, "a+b"}, {"", true, ""},
        {"%", false, ""},       {"%4", false, ""},      {"%g0", false, ""},   {"50%", false, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(percentDecode(c.in, out), c.ok) << c.in;
        // For a refused input the "" in the table is a placeholder; what percentDecode leaves in
        // out is not checked then.
        if (c.ok) {
            EXPECT_EQ(out, c.out) << c.in;
        }
    }
}

}  // namespace
