// Plist reading: the value kinds of a dictionary, nested containers, and files that are not
// property lists at all.
#include <gtest/gtest.h>

#include "engine/scene/PropertyList.h"
#include "ParticleTestSupport.h"

using namespace engine;

// Checks the plist reader on text held in memory, with no files and no GL. readDictionary fills a
// list of entries in document order, each with its key, kind, raw text and converted value, while
// read returns the same content as one nested Value. On bad input readDictionary returns false,
// explains itself in the error string and leaves the list empty. The tests match fragments of that
// string, so its wording is part of what they fix.
TEST(PropertyList, ReadsEveryValueKindInOrder) {
    const std::string text = particle_test::plist(
        "  <key> speed </key><real>\n  1e-05 </real>\n"
        "  <key>count</key><integer>-3</integer>\n"
        "  <key>name</key><string>Flower</string>\n"
        "  <key>on</key><true/>\n"
        "  <key>off</key><false/>\n"
        "  <key>extra</key><dict><key>a</key><array><integer>1</integer><string>x</string></array></dict>\n"
        "  <key>blob</key><data>AAEC</data>\n");
    std::vector<PropertyList::Entry> entries;
    std::string error;
    ASSERT_TRUE(PropertyList::readDictionary(text, entries, error)) << error;
    // Has to stop the test on a mismatch, since the lines below index up to entries[6].
    ASSERT_EQ(entries.size(), 7u);
    // The key was written with blanks around it, so keys are trimmed as well as numbers.
    EXPECT_EQ(entries[0].key, "speed");
    EXPECT_EQ(entries[0].kind, PropertyList::Kind::Real);
    EXPECT_EQ(entries[0].text, "1e-05") << "whitespace around numbers is trimmed";
    EXPECT_DOUBLE_EQ(entries[0].value.asDouble(), 1e-05);
    // The integer element keeps its own value type and is not widened to a real, and the minus
    // sign survives.
    EXPECT_EQ(entries[1].value.getType(), Value::Type::Integer);
    EXPECT_EQ(entries[1].value.asInt(), -3);
    EXPECT_EQ(entries[2].value.asString(), "Flower");
    EXPECT_TRUE(entries[3].value.asBool());
    EXPECT_FALSE(entries[4].value.asBool());
    EXPECT_EQ(entries[5].kind, PropertyList::Kind::Dict);
    // Goes through both nested levels: the dict entry holds a map, whose "a" holds an array of
    // mixed kinds.
    const ValueVector& inner = entries[5].value.asValueMap().at("a").asValueVector();
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner[1].asString(), "x");
    EXPECT_EQ(entries[6].kind, PropertyList::Kind::Data);

    Value whole = PropertyList::read(text, error);
    EXPECT_EQ(whole.asValueMap().at("name").asString(), "Flower");
}

TEST(PropertyList, RefusesWhatIsNotAPropertyList) {
    struct Case { std::string text; const char* reason; const char* why; };
    // Some rows are well-formed XML and break only the plist rules, such as a wrong root, a
    // missing or second dict, or keys and values that don't pair up. The others fail before any
    // structure is looked at.
    const Case cases[] = {
        {"bplist00\x01\x02", "binary plist not supported", "binary form"},
        {"this is not xml", "not well-formed XML", "plain text"},
        {"<plist><dict><key>a</key><real>1</real></plist>", "not well-formed XML", "unclosed dict"},
        {"<root><dict/></root>", "not <plist>", "wrong root element"},
        {"<plist version=\"1.0\"></plist>", "no <dict>", "no dictionary"},
        {"<plist><dict/><dict/></plist>", "exactly one <dict>", "two dictionaries"},
        {"<plist><dict><real>1</real></dict></plist>", "without a key", "a value without a key"},
        {"<plist><dict><key>a</key></dict></plist>", "has no value", "a key without a value"},
        {"<plist><dict><key>a</key><key>b</key><real>1</real></dict></plist>", "'a' has no value",
         "two keys in a row"},
        {"", "not well-formed XML", "empty file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Made anew for each row, so neither an entry nor an error text from the row before can
        // satisfy the checks.
        std::vector<PropertyList::Entry> entries;
        std::string error;
        EXPECT_FALSE(PropertyList::readDictionary(c.text, entries, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Nothing half-read may remain: in the row with two keys, the pair for 'b' is complete,
        // yet the list must still be empty.
        EXPECT_TRUE(entries.empty());
    }
}

TEST(PropertyList, NeverFetchesTheDtd) {
    // An external entity must neither be fetched nor expanded: pugixml does not process DTDs.
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
        "<plist><dict><key>name</key><string>&x;</string></dict></plist>";
    std::vector<PropertyList::Entry> entries;
    std::string error;
    // Either outcome is accepted: the reader may refuse the text or keep the entity unexpanded. If
    // it accepts, the string must not contain "root:", which is how an account line in that file
    // normally begins.
    if (PropertyList::readDictionary(text, entries, error)) {
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text.find("root:"), std::string::npos);
    }
}
