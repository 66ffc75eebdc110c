// The XML property-list reader: values as tools write them, errors with lines.
#include <gtest/gtest.h>

#include "engine/content/plist.h"

using namespace engine;

// Feeds XML text to parsePlist and checks either the value tree or the error text that comes back.
// A successful parse fills value, which is tested before it is dereferenced; a refused one leaves
// value empty and puts the line and the reason into error. One test reads a document with the
// usual elements, one goes through malformed inputs, and the last tries extreme nesting.
TEST(ContentPlist, ReadsTheValuesToolsWrite) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- written by a tool -->
<dict>
    <key>name</key><string>a &lt;b&gt; &amp; &#233;&#x20AC;</string>
    <key>count</key><integer>-12</integer>
    <key>ratio</key><real>0.25</real>
    <key>asText</key><string>7.5</string>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>blob</key><data>
        aGVs
        bG8=
    </data>
    <key>when</key><date>2020-01-01T00:00:00Z</date>
    <key>list</key><array><integer>1</integer><dict/><array/><string/></array>
    <key>raw</key><string><![CDATA[<not a tag>]]></string>
</dict>
</plist>
)";
    auto r = parsePlist(xml);
    ASSERT_TRUE(r.value) << r.error;
    const PlistValue& v = *r.value;
    // The numeric references become UTF-8: 233 is U+00E9, two bytes, and hex 20AC is U+20AC, three
    // bytes.
    EXPECT_EQ(v.find("name")->text, "a <b> & \xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(v.find("count")->asNumber(), -12);
    EXPECT_EQ(v.find("ratio")->asNumber(), 0.25);
    // A number stored as a string still reads as a number.
    EXPECT_EQ(v.find("asText")->asNumber(), 7.5);
    EXPECT_EQ(v.find("on")->asBool(), true);
    EXPECT_EQ(v.find("off")->asBool(), false);
    // The base64 is split over two indented lines, so whitespace inside it must be skipped: aGVs
    // gives "hel" and bG8= gives "lo".
    EXPECT_EQ(v.find("blob")->text, "hello");
    EXPECT_EQ(v.find("when")->asString(), "2020-01-01T00:00:00Z");
    const PlistValue* list = v.find("list");
    ASSERT_TRUE(list && list->isArray());
    // The self-closing dict, array and string count as items of their own, each empty.
    ASSERT_EQ(list->items.size(), 4u);
    EXPECT_TRUE(list->items[1].isDict());
    EXPECT_TRUE(list->items[2].isArray());
    EXPECT_EQ(list->items[3].asString(), "");
    EXPECT_EQ(v.find("raw")->text, "<not a tag>");
    // An absent key gives a null pointer, not an empty value, so callers have to check before they
    // use the result.
    EXPECT_EQ(v.find("missing"), nullptr);
}

TEST(ContentPlist, MalformedInputIsRefusedWithTheLine) {
    struct Case {
        const char* xml;
        const char* where;
        const char* what;
    } cases[] = {
        {"<plist><dict>\n<key>a</key>\n</dict></plist>", "line 3", "has no value"},
        {"<plist><dict><string>x</string></dict></plist>", "line 1", "expected <key>"},
        {"<plist>\n<integer>1.5</integer></plist>", "line 2", "bad <integer>"},
        {"<plist><real>abc</real></plist>", "line 1", "bad <real>"},
        {"<plist><data>!!!</data></plist>", "line 1", "bad base64"},
        {"<plist><blob/></plist>", "line 1", "unknown element"},
        {"<plist><dict>\n<key>a</key><string>open", "line 2", "end of file"},
        {"<plist><string>&bogus;</string></plist>", "line 1", "unknown entity"},
        {"<dict/>", "line 1", "expected <plist>"},
        {"<plist><dict/></plist>\n<dict/>", "line 2", "after </plist>"},
        {"<plist><array></dict></plist>", "line 1", "expected </array>"},
        {"", "line 1", "end of file"},
        {"\x89PNG\r\n\x1a\n", "line 1", "expected an element"},
    };
    for (auto& c : cases) {
        auto r = parsePlist(c.xml);
        EXPECT_FALSE(r.value) << c.xml;
        // Looks for parts of the message, so the wording around them may change without breaking
        // the test.
        EXPECT_NE(r.error.find(c.where), std::string::npos) << c.xml << " -> " << r.error;
        EXPECT_NE(r.error.find(c.what), std::string::npos) << c.xml << " -> " << r.error;
    }
}

TEST(ContentPlist, DeepNestingIsRefusedNotRecursedInto) {
    std::string xml = "<plist>";
    // The arrays are never closed, so a reader with no depth limit would either exhaust its stack
    // or complain about the end of the file. Requiring the nesting message proves that the limit
    // stopped it.
    for (int i = 0; i < 100000; ++i) xml += "<array>";
    auto r = parsePlist(xml);
    EXPECT_FALSE(r.value);
    EXPECT_NE(r.error.find("nesting deeper"), std::string::npos) << r.error;
}

