// A save folder holding arbitrary bytes as save.db and its -wal: read as a read-only folder reads
// it (immutable), opened by the store, read through the game's ranges and the QA journal, written,
// dumped and closed. Input: four bytes of little-endian length of the database part, the
// database, then the WAL (absent when empty).
#include <fstream>
#include <limits>

#include "app/save_journal.h"
#include "app/state_dump.h"
#include "engine/store.h"
#include "engine/store_file.h"
#include "game/core/saved_state.h"
#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const fs::path dir = fuzz::Scratch() / "save";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    size_t dbSize = size;
    if (size >= 4) {
        dbSize = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
        data += 4;
        size -= 4;
        dbSize = std::min(dbSize, size);
    }
    std::ofstream(dir / "save.db", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(dbSize));
    if (size > dbSize)
        std::ofstream(dir / "save.db-wal", std::ios::binary)
            .write(reinterpret_cast<const char*>(data + dbSize), std::streamsize(size - dbSize));

    engine::store_file::Outcome immutable;
    if (sqlite3* db = engine::store_file::OpenImmutable(dir / "save.db", immutable)) sqlite3_close(db);

    engine::Storage& storage = engine::Storage::Get();
    storage.Open(dir);
    for (const char* key : {game::save_keys::kLevel, game::save_keys::kCoins, game::save_keys::kPendingReward,
                            game::save_keys::kUpgradeTimeLevel, game::save_keys::kSelectedCharacterId}) {
        const int v = game::LoadSavedInt(key, 1, 1, game::save_ranges::kMaxLevel);
        if (v < 1 || v > game::save_ranges::kMaxLevel) std::abort();  // held within its range
    }
    (void)app::SaveProgressLine();
    engine::SaveStore::Load<int>("Level", 1);
    engine::SaveStore::Load<std::vector<float>>("Floats", {});
    engine::SaveStore::Load<std::string>("Name", "");
    engine::Prefs::GetInt("Quillon.GameOps.QualityTuner.QualityLevel", 2);
    engine::SaveStore::Save<int>("Coins", 5);
    engine::SaveStore::Save<int>("Level", 2);
    engine::SaveStore::DeleteKey("Gender");
    if (engine::SaveStore::Load<int>("Coins", 0) != 5) std::abort();  // what was saved reads back
    (void)app::DumpState().dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    const bool written = !storage.InMemory() && !storage.Pending();
    storage.Close();
    // A save the file took is there at the next start.
    storage.Open(dir);
    if (written && engine::SaveStore::Load<int>("Coins", 0) != 5) std::abort();
    storage.Close();
    return 0;
}
