#include "app/state_dump.h"

#include <algorithm>
#include <fstream>
#include <map>

#include <sqlite3.h>

#include "engine/log.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/runner/character.h"
#include "game/services/local_brinekit.h"

namespace app {

using nlohmann::json;

namespace {

// Every key of one store table with its value in its stored type.
json ReadTable(const char* table) {
    json out = json::object();
    engine::Storage& storage = engine::Storage::Get();
    if (!storage.IsOpen()) return out;
    sqlite3* db = storage.Db();
    std::string sql = std::string("SELECT key, type, value FROM ") + table + " ORDER BY key";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const unsigned char* typeText = sqlite3_column_text(stmt, 1);
        std::string type = typeText ? reinterpret_cast<const char*>(typeText) : "";
        int storage_class = sqlite3_column_type(stmt, 2);
        if (type == "bool") {
            out[key] = sqlite3_column_int64(stmt, 2) != 0;
        } else if (storage_class == SQLITE_INTEGER) {
            out[key] = sqlite3_column_int64(stmt, 2);
        } else if (storage_class == SQLITE_FLOAT) {
            out[key] = sqlite3_column_double(stmt, 2);
        } else if (storage_class == SQLITE_TEXT) {
            std::string text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            json parsed = json::parse(text, nullptr, false);
            out[key] = (type.size() > 2 && type.substr(type.size() - 2) == "[]" && !parsed.is_discarded()) ? parsed : json(text);
        } else {
            out[key] = nullptr;
        }
    }
    sqlite3_finalize(stmt);
    return out;
}

json Vec3(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }

}  // namespace

json DumpState() {
    json s = json::object();
    game::FSMManager* fsm = game::FSMManager::Instance();
    s["phase"] = fsm ? game::GamePhaseName(fsm->CurrentPhase) : "";
    game::GameManager* gm = game::GameManager::Instance();
    if (gm) {
        s["currentLevel"] = gm->currentLevel;
        s["currentLevelActual"] = gm->currentLevelActual;
        s["totalCoins"] = gm->totalCoins;
        s["currentCoins"] = gm->currentCoins;
        s["currentMultiplier"] = gm->currentMultiplier;
        s["upgrades"] = {{"TIME", gm->Upgrades_TimeLevel},
                         {"MULTIPLIER", gm->Upgrades_MultiplierLevel},
                         {"STAIRS", gm->Upgrades_StairsLevel},
                         {"DEATHAGE", gm->Upgrades_DeathAgeLevel}};
        s["selectedCharacter"] = gm->m_SelectedCharacterID;
        s["revive"] = {{"distance", gm->m_ReviveDistance},
                       {"age", gm->m_ReviveAge},
                       {"coins", gm->m_ReviveCoins},
                       {"path", gm->m_RevivePathCheckpoint}};
        json runners = json::array();
        for (game::Character* c : gm->runnerStack) {
            if (!c || !c->IsAlive()) continue;
            runners.push_back({{"ageMonths", c->ageMonths},
                               {"stage", game::LifeStageName(c->StageIndex())},
                               {"distanceTravelled", c->distanceTravelled},
                               {"isDead", c->isDead},
                               {"xPos", c->xPos},
                               {"position", Vec3(c->transform()->position())}});
        }
        s["runners"] = runners;
    } else {
        s["currentLevel"] = nullptr;
        s["runners"] = json::array();
    }

    std::vector<std::string> buttons;
    if (engine::Scene* scene = engine::Scene::Active())
        for (engine::Button* b : scene->FindObjectsOfType<engine::Button>())
            if (b->IsInteractable() && engine::CanvasGroup::EffectiveFor(b->gameObject()).alpha > 0.f)
                buttons.push_back(b->gameObject()->name);
    std::sort(buttons.begin(), buttons.end());
    s["buttons"] = buttons;

    s["saved"] = ReadTable("save");
    s["prefs"] = ReadTable("prefs");

    json events = json::object();
    if (game::LocalBrinekit* local = game::LocalBrinekit::Current()) {
        std::map<std::string, int> counts;
        for (const game::AnalyticsEvent& e : local->events()) counts[e.name] += 1;
        for (const auto& [name, n] : counts) events[name] = n;
    }
    s["events"] = events;
    return s;
}

bool WriteStateDump(const std::string& file) {
    std::ofstream out(file);
    if (!out) {
        engine::Log::Error("Cannot write the state dump " + file);
        return false;
    }
    out << DumpState().dump(2) << "\n";
    return bool(out);
}

}  // namespace app
