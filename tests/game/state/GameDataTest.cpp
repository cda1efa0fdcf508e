/*
 * Covers the item catalogue and the JSON reader under it. The catalogue tests write an
 * "items.json", have GameData read it again with recreate(), and then look at the slots, the
 * selection and the log. The converter test parses short texts with jansson and compares the
 * resulting engine values. The last test reads whole files through the search paths.
 */
#include <gtest/gtest.h>

#include <jansson.h>

#include "game/state/GameData.h"
#include "game/state/JsonValueFile.h"
#include "game/title/HomeScene.h"
#include "support/GameTestHarness.h"

using engine::Value;
using engine::ValueMap;

namespace {

class GameDataTest : public GameTestHarness {
protected:
    void SetUp() override {
        GameTestHarness::SetUp();
        useOnlyTestAssets();   // no built "items.json" behind the test's own
    }
    GameData* catalogueFrom(const char* itemsJson) {
        // A null text writes nothing, and a file from an earlier call would stay, so a caller that
        // wants none must remove it first.
        if (itemsJson) writeAsset("items.json", itemsJson);
        GameData* data = GameData::getInstance();
        data->recreate();
        return data;
    }
};

TEST_F(GameDataTest, TheFirstItemSeedsEverySlotUntilTheFirstReset) {
    GameData* data = catalogueFrom(R"([{"id": 3}, {"id": 4, "icon": "D_Meat0.png"}])");
    EXPECT_EQ(data->getCatalogue().size(), 2u);
    for (int slot = 0; slot < GameData::kSlotCount; ++slot) {
        // Each slot holds the first element alone; the second, with its icon, is never used as a
        // seed.
        EXPECT_EQ(data->getSlotRecord(slot), (ValueMap{{"id", Value(3)}})) << "slot " << slot;
        EXPECT_EQ(data->getSlotStyle(slot), 2);
    }
    EXPECT_EQ(data->getCurrentSlot(), 1);
    EXPECT_EQ(data->getChosenId(), 2);
    EXPECT_EQ(data->getKind(), 0);

    data->reset();
    for (int slot = 0; slot < GameData::kSlotCount; ++slot) EXPECT_TRUE(data->getSlotRecord(slot).empty());
    // reset() moves the kind from 0 to 1, while after reset2() it is 0.
    EXPECT_EQ(data->getKind(), 1);
    EXPECT_EQ(data->getCatalogue().size(), 2u) << "the catalogue itself stays";
}

TEST_F(GameDataTest, Reset2EmptiesTheRecordsButKeepsTheSelection) {
    GameData* data = catalogueFrom(R"([{"id": 3}])");
    data->setCurrentSlot(5);
    data->setChosenId(11);
    // The record is changed through the returned reference, so reset2() has something to empty.
    data->getMixRecord()["egg"] = true;
    data->reset2();
    EXPECT_EQ(data->getCurrentSlot(), 5);
    EXPECT_EQ(data->getChosenId(), 11);
    EXPECT_EQ(data->getKind(), 0);
    EXPECT_TRUE(data->getMixRecord().empty());
    for (int slot = 0; slot < GameData::kSlotCount; ++slot) EXPECT_TRUE(data->getSlotRecord(slot).empty());
}

TEST_F(GameDataTest, UnusableFilesLeaveAnEmptyCatalogueAndOneLogLine) {
    struct Case { const char* contents; const char* why; };
    // Whatever is wrong with the file, the outcome is the same: empty slots, a log line and
    // working resets. An empty array is valid JSON but gives nothing to copy into the slots
    // either.
    const Case cases[] = {
        {nullptr, "no items.json at all"},
        {"", "an empty file"},
        {"[{\"id\": 1},", "cut off"},
        {"{\"id\": 1}", "an object, not an array"},
        {"[]", "an array with nothing to copy"},
        {"[3, {\"id\": 1}]", "the first element is not an object"},
        {"[\"\\u0000\"]", "a NUL character in a string"},
        {"\xEF\xBB\xBF[{\"id\": 1}]", "a byte-order mark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Keeps the rows independent, so that the row without a file works wherever it stands in
        // the table. A failed removal does not matter.
        std::remove((assetDir() + "items.json").c_str());
        GameData* data = catalogueFrom(c.contents);
        for (int slot = 0; slot < GameData::kSlotCount; ++slot) EXPECT_TRUE(data->getSlotRecord(slot).empty());
        EXPECT_TRUE(logContains("holds no item to start from"));
        data->reset();   // the home scene's reset works on an empty catalogue too
        data->reset2();
    }
}

TEST_F(GameDataTest, ACatalogueLargerThanTheGamesIsRefusedUnread) {
    // Ten million items would be some 150 MB; one item past the limit already tells.
    std::string items = "[{\"id\": 1}";
    while (items.size() <= kMaxJsonFileBytes) items += ", {\"id\": 1}";
    // The text is valid JSON and at most 12 bytes over the limit, since each step adds 11 and the
    // bracket one more. Only its size can be the reason for the refusal.
    GameData* data = catalogueFrom((items + "]").c_str());
    EXPECT_TRUE(data->getCatalogue().empty());
    EXPECT_TRUE(logContains("items.json' is larger than 1 MiB; not read"));
    EXPECT_TRUE(logContains("holds no item to start from")) << "and the game plays on with an empty catalogue";
}

TEST_F(GameDataTest, TheGamePlaysOnWithAMalformedCatalogue) {
    writeAsset("items.json", "[{oops");
    // Starting the host again undoes the test-only assets chosen in SetUp(); the whole game needs
    // the built ones.
    startHost();   // the built assets again, with the test's broken catalogue first
    EXPECT_TRUE(GameData::getInstance()->getCatalogue().empty());
    launchGame();
    EXPECT_EQ(sceneName(), "HomeScene");
    EXPECT_TRUE(logContains("JSON: cannot read 'items.json'"));
}

// Needs no harness, since the conversion works on a parsed node alone.
TEST(JsonValueFile, JsonBecomesTheEnginesValues) {
    struct Case { const char* json; Value expected; const char* why; };
    // Integers keep their low 32 bits: 4294967298 is 2^32 + 2 and becomes 2. The lowest value is
    // written as -2147483647 - 1 because 2147483648 does not fit an int.
    const Case cases[] = {
        {R"("pizza")", Value("pizza"), "string"},
        {"42", Value(42), "integer"},
        {"4294967298", Value(2), "only the low 32 bits of a large integer"},
        {"-1", Value(-1), "negative integer"},
        {"2147483648", Value(-2147483647 - 1), "2^31 wraps to the lowest 32-bit value"},
        {"1.5", Value(1.5), "real becomes a double"},
        {"true", Value(true), "true"},
        {"false", Value(false), "false"},
        {"null", Value(), "null is none"},
        {R"([1, "a", [true]])", Value(engine::ValueVector{Value(1), Value("a"), Value(engine::ValueVector{Value(true)})}),
         "nested arrays keep their order"},
        {R"({"a": 1, "a": 2, "b": {"c": null}})", Value(ValueMap{{"a", Value(2)}, {"b", Value(ValueMap{{"c", Value()}})}}),
         "a later duplicate key wins; nested objects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        json_error_t error;
        // Without JSON_DECODE_ANY jansson accepts only an array or an object at the top level, and
        // the bare strings and numbers would not parse.
        json_t* json = json_loads(c.json, JSON_DECODE_ANY, &error);
        ASSERT_NE(json, nullptr) << error.text;
        // The node must not be touched after this call.
        Value converted = convertFrom(json);   // releases the node
        EXPECT_EQ(converted, c.expected);
        // The type is compared as well, so that equal-looking values of different types do not
        // pass.
        EXPECT_EQ(converted.getType(), c.expected.getType());
    }
    EXPECT_TRUE(convertFrom_(nullptr).isNull());
    EXPECT_TRUE(convertFrom(nullptr).isNull());
}

TEST_F(GameDataTest, ValueFilesAreFoundThroughTheSearchPaths) {
    // Spaces around the array and the two-byte UTF-8 letter must both come through the reader.
    writeAsset("odd.json", "  [ {\"name\": \"caf\xC3\xA9\", \"n\": 7.25} ]  \n");
    engine::ValueVector items = getValueVectorFromJson("odd.json");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].asValueMap().at("name").asString(), "caf\xC3\xA9");
    EXPECT_DOUBLE_EQ(items[0].asValueMap().at("n").asDouble(), 7.25);
    // A missing file gives a null value or an empty list, so callers need no separate check for
    // its existence.
    EXPECT_TRUE(getValueFromFile("missing.json").isNull());
    EXPECT_TRUE(getValueVectorFromJson("missing.json").empty());
}

}  // namespace
