#include "app/state_dump.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/log.h"
#include "engine/store.h"

namespace fs = std::filesystem;

TEST(StateDump, RowsAFileEditedByHandCanHoldArePrintedEscaped) {
    engine::Log::SetEcho(false);
    std::string pattern = (fs::temp_directory_path() / "agesprint-dump-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    ASSERT_TRUE(engine::Storage::Get().Open(dir));
    engine::SaveStore::Save("Coins", 12);
    engine::Storage::Get().Close();
    {
        sqlite3* db = nullptr;
        sqlite3_open((dir / "save.db").c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO save VALUES(NULL, 'int', 3);"
                               "INSERT INTO save VALUES(CAST(x'4cff' AS TEXT), CAST(x'fe' AS TEXT), CAST(x'41c3' AS TEXT));"
                               "INSERT INTO save VALUES('Blob', 'string', x'00ff');"
                               "INSERT INTO save VALUES('Names', 'string[]', CAST(x'5b2241ff225d' AS TEXT));"
                               "INSERT INTO prefs VALUES('NoType', NULL, NULL);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_TRUE(engine::Storage::Get().Open(dir));
    nlohmann::json s = app::DumpState();
    std::string text;
    ASSERT_NO_THROW(text = s.dump(2)) << "every string in the dump is valid UTF-8";
    EXPECT_EQ(s["saved"]["(null)"], 3);
    EXPECT_EQ(s["saved"].value("L\\xff", ""), "A\\xc3");
    EXPECT_EQ(s["saved"].value("Blob", ""), "x'00FF'");
    EXPECT_EQ(s["saved"]["Coins"], 12);
    EXPECT_TRUE(s["saved"]["Names"].is_string() || s["saved"]["Names"].is_array());
    EXPECT_TRUE(s["prefs"]["NoType"].is_null());
    engine::Storage::Get().Close();
    fs::remove_all(dir);
}
