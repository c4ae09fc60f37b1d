/*
 * Checks loading of JSON and text from a data folder, and the wording of the errors when a file or
 * field is wrong. Each fixture test writes its files to a temporary folder that Resources is
 * pointed at, then loads them by name. A parsed file is cached, so a rewrite needs ClearCache
 * before it shows. Most fault tests compare the message itself, because it has to lead a data
 * author to the file, line, column and field.
 */
#include "engine/resources.h"

#include <fstream>
#include <random>

#include <gtest/gtest.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Runs f and hands back the message of its DataError. If nothing is thrown, the fixed text makes
// the comparison in the caller fail visibly; an exception of another type passes through and fails
// the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DataError& e) {
        return e.what();
    }
    return "(no DataError)";
}

class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest() {
        // The random number keeps test processes running at the same time out of each other's
        // files.
        m_dir = fs::temp_directory_path() / ("agesprint_resources_" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
        Resources::SetDataDir(m_dir);
    }
    ~ResourcesTest() override {
        // The data folder is a static setting, so it is put back before the temporary one is
        // deleted.
        Resources::SetDataDir("data");
        std::error_code ec;
        // The form with an error code doesn't throw on a file system error, which matters because
        // an exception leaving a destructor ends the program.
        fs::remove_all(m_dir, ec);
    }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((m_dir / rel).parent_path());
        // Binary mode keeps line ends as given on every platform. The temporary stream closes at
        // the end of the statement, so the text is on disk before the test loads it.
        std::ofstream(m_dir / rel, std::ios::binary) << text;
    }
    fs::path m_dir;
};

}  // namespace

TEST_F(ResourcesTest, LoadsByNameFromFoldersAndCaches) {
    Write("LevelsRedZone/Level1.json", R"({"startAge": 12})");
    EXPECT_TRUE(Resources::Exists("LevelsRedZone/Level1"));
    EXPECT_FALSE(Resources::Exists("LevelsRedZone/Level2"));
    EXPECT_EQ(Resources::LoadJson("LevelsRedZone/Level1")["startAge"], 12);

    // Parsed once: an edit on disk shows only after the cache is cleared.
    Write("LevelsRedZone/Level1.json", R"({"startAge": 30})");
    EXPECT_EQ(Resources::LoadJson("LevelsRedZone/Level1")["startAge"], 12);
    Resources::ClearCache();
    EXPECT_EQ(Resources::LoadJson("LevelsRedZone/Level1")["startAge"], 30);

    // rfind with position 0 tests for a prefix; the rest of the message is left open.
    EXPECT_EQ(ErrorOf([] { Resources::LoadJson("LevelsRedZone/Level9"); }).rfind("LevelsRedZone/Level9.json: ", 0), 0u);
}

TEST_F(ResourcesTest, ListsJsonNamesSortedAndReadsText) {
    Write("locale/ES.json", "{}");
    Write("locale/EN.json", "{}");
    Write("locale/notes.txt", "about the tables");
    Write("locale/sub/FR.json", "{}");
    // ES was written first, so the order comes from sorting. The text file and the subfolder's
    // table are left out, and names lose their extension.
    EXPECT_EQ(Resources::List("locale"), (std::vector<std::string>{"EN", "ES"}));
    // A folder that doesn't exist gives an empty list, while a name that leaves the data folder
    // throws.
    EXPECT_TRUE(Resources::List("missing").empty());
    EXPECT_EQ(Resources::ReadText("locale/notes.txt"), "about the tables");
}

TEST_F(ResourcesTest, NamesCannotLeaveTheDataFolder) {
    Write("inside.json", "{}");
    // Names are judged by their spelling: "./inside" would lead to the file just written and is
    // refused all the same. Backslashes and drive letters are refused on every platform, so a name
    // works everywhere or nowhere.
    for (const char* bad : {"../secret", "a/../../b", "/etc/passwd", "a\\b", "C:/x", "", "a//b", "./inside", "a/"}) {
        std::string e = ErrorOf([&] { Resources::LoadJson(bad); });
        // The word is checked because a missing file raises a DataError too, and that would hide a
        // name that got past the check.
        EXPECT_NE(e.find("refused"), std::string::npos) << bad << ": " << e;
        EXPECT_THROW(Resources::Exists(bad), DataError) << bad;
        EXPECT_THROW(Resources::ReadText(bad), DataError) << bad;
    }
    EXPECT_THROW(Resources::List("../"), DataError);
    EXPECT_NO_THROW(Resources::LoadJson("inside"));
}

TEST_F(ResourcesTest, BadJsonNamesFileLineAndColumn) {
    Write("levels/Broken.json", "{\n  \"a\": 1,\n  \"b\": ,\n}\n");
    std::string e = ErrorOf([] { Resources::LoadJson("levels/Broken"); });
    // On the third line the value should start at the comma: two spaces, the quoted name in
    // columns 3 to 5, a colon, a space, then column 8.
    EXPECT_EQ(e.rfind("levels/Broken.json:3:8: ", 0), 0u) << e;
    // The JSON library starts its own messages with this tag, which would mean nothing to a data
    // author.
    EXPECT_EQ(e.find("json.exception"), std::string::npos) << e;

    Write("levels/Empty.json", "");
    EXPECT_EQ(ErrorOf([] { Resources::LoadJson("levels/Empty"); }).rfind("levels/Empty.json:1:1: ", 0), 0u);
}

TEST_F(ResourcesTest, ReaderNamesFilePathAndFieldOfEveryFault) {
    // The columns expected below include the indentation inside this raw string. "elements" starts
    // after 8 spaces, which puts its bracket in column 21, so reindenting or rewrapping the text
    // changes the expected messages.
    Write("levels/L1.json", R"({
        "name": "Park", "startAge": 12, "speed": 4.5, "loop": true,
        "elements": [{"amount": 1}, {"amount": 2}, {"amount": 3}, {"amount": "many"}],
        "at": [1, 2, 3], "tint": [255, 128, 0], "sky": "#336699",
        "big": 3000000000, "half": 1.5, "whole": 2.0, "ints": [1, 2, "x"]
    })");
    JsonReader r = Resources::Open("levels/L1");
    EXPECT_EQ(r.Get<std::string>("name"), "Park");
    EXPECT_EQ(r.Get<int>("startAge"), 12);
    EXPECT_EQ(r.Get<float>("speed"), 4.5f);
    EXPECT_EQ(r.Get<bool>("loop"), true);
    // A number written as 2.0 is whole and reads as an int; 1.5 is refused further down.
    EXPECT_EQ(r.Get<int>("whole"), 2);
    // The default stands in for an absent field only. A field that is there with the wrong type
    // still fails, as the case reading "name" with default 3 shows.
    EXPECT_EQ(r.Get<int>("missing", 7), 7);
    EXPECT_EQ(r.Get<glm::vec3>("at"), glm::vec3(1, 2, 3));
    // Without a fourth number or a last pair of hex digits, alpha is 255.
    EXPECT_EQ(r.Get<Color32>("tint"), (Color32{255, 128, 0, 255}));
    EXPECT_EQ(r.Get<Color32>("sky"), (Color32{0x33, 0x66, 0x99, 255}));
    EXPECT_FLOAT_EQ(r.Get<Color>("tint").g, 128 / 255.0f);
    EXPECT_EQ(r.Child("elements").Items().size(), 4u);
    EXPECT_EQ(r.Child("elements").Index(1).Get<int>("amount"), 2);

    struct Case {
        std::function<void()> read;
        std::string message;
    };
    // A fault is placed at the value that caused it. When there is no such value, the position is
    // that of the container: 1:1 for a missing field, the array's bracket for an index past its
    // end.
    for (const Case& c : std::vector<Case>{
             {[&] { r.Child("elements").Index(3).Get<int>("amount"); },
              "levels/L1.json:3:78: elements[3].amount: expected an integer, got a string"},
             {[&] { r.Get<float>("name"); }, "levels/L1.json:2:17: name: expected a number, got a string"},
             {[&] { r.Get<int>("nope"); }, "levels/L1.json:1:1: nope: missing field"},
             {[&] { r.Get<int>("half"); }, "levels/L1.json:5:36: half: expected an integer, got 1.5"},
             {[&] { r.Get<int>("big"); }, "levels/L1.json:5:16: big: expected an integer, got 3000000000 (out of range)"},
             {[&] { r.Get<int>("name", 3); }, "levels/L1.json:2:17: name: expected an integer, got a string"},
             {[&] { r.Get<glm::vec2>("at"); }, "levels/L1.json:4:15: at: expected an array of 2 numbers, got an array of 3"},
             {[&] { r.Get<std::vector<int>>("ints"); }, "levels/L1.json:5:70: ints[2]: expected an integer, got a string"},
             {[&] { r.Get<std::vector<int>>("name"); }, "levels/L1.json:2:17: name: expected an array of integers, got a string"},
             {[&] { r.Child("elements").Index(9); }, "levels/L1.json:3:21: elements: index 9 is past the end of 4 elements"},
             {[&] { r.Child("name").Child("x"); }, "levels/L1.json:2:17: name: expected an object with a field \"x\", got a string"},
             {[&] { r.Get<Color32>("name"); }, "levels/L1.json:2:17: name: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"Park\""},
             {[&] { r.Child("name").Fail("no such template"); }, "levels/L1.json:2:17: name: no such template"},
         }) {
        EXPECT_EQ(ErrorOf(c.read), c.message);
    }
}

TEST_F(ResourcesTest, RejectUnknownCatchesTypos) {
    nlohmann::json j = {{"amount", 1}, {"ammount", 2}};
    JsonReader r(j, "levels/L2.json", "elements[0]");
    EXPECT_EQ(ErrorOf([&] { r.RejectUnknown({"amount", "offset"}); }),
              "levels/L2.json: elements[0].ammount: unknown field (expected one of: amount, offset)");
    EXPECT_NO_THROW(r.RejectUnknown({"amount", "ammount"}));
    // Keys come back sorted, not in the order they were given: "amm" goes before "amo".
    EXPECT_EQ(r.Keys(), (std::vector<std::string>{"ammount", "amount"}));
}
