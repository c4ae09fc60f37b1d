/*
 * Gathers the running game's state into one JSON object and writes it to a file. DumpState asks
 * each manager for its current instance and leaves out or defaults what an absent one would
 * supply, so it also works before a level or menu exists. Store contents go through ReadTable and
 * KeptRows, which share ValueJson, and their raw bytes are made printable because the JSON library
 * by default throws when it dumps invalid UTF-8. AddViews and the level watch add their parts
 * last, to the object already filled.
 */
#include "app/state_dump.h"

#include "app/level_watch.h"
#include "app/qa_views.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "game/core/development_state.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/level_end/wheel_of_fortune.h"
#include "game/meta/chinese_cookie_manager.h"
#include "game/core/character.h"
#include "game/meta/survey_manager.h"
#include "game/core/flight_mode_controller.h"
#include "game/services/local_brinekit.h"
#include "game/services/vibration_manager.h"
#include "game/ui/main_menu.h"
#include "game/ui/save_notice.h"

namespace app {

using nlohmann::json;

namespace {

// Text as the dump can print it: valid UTF-8 passes, every other byte becomes \xNN.
std::string Printable(std::string_view bytes) {
    // Takes one whole sequence at a time. C3 A9 passes as two bytes, while C3 followed by "A"
    // comes out as \xc3 and then the "A".
    std::string out;
    size_t i = 0;
    // Tests the length before it reads, so a sequence cut off by the end of the text counts as
    // invalid and nothing past the end is touched.
    auto cont = [&](size_t k) { return i + k < bytes.size() && (uint8_t(bytes[i + k]) & 0xC0) == 0x80; };
    while (i < bytes.size()) {
        const auto c = uint8_t(bytes[i]);
        size_t len = 0;
        if (c < 0x80) len = 1;
        else if (c >= 0xC2 && c <= 0xDF && cont(1)) len = 2;
        else if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
            const auto c1 = uint8_t(bytes[i + 1]);
            if ((c != 0xE0 || c1 >= 0xA0) && (c != 0xED || c1 < 0xA0)) len = 3;  // no overlongs, no surrogates
        } else if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
            const auto c1 = uint8_t(bytes[i + 1]);
            // After F0 a second byte below 90 would be overlong; after F4 one of 90 or more would
            // lie beyond U+10FFFF, the last code point.
            if ((c != 0xF0 || c1 >= 0x90) && (c != 0xF4 || c1 < 0x90)) len = 4;
        }
        // Only one byte is escaped before the scan resumes, so a valid character right after a
        // broken sequence survives: E2 82 41 gives \xe2\x82A.
        if (len == 0) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            len = 1;
        } else {
            out.append(bytes.substr(i, len));
        }
        i += len;
    }
    return out;
}

// The value's kind picks the JSON form and the stored type name refines it: an integer typed
// "bool" prints as true or false, and a text is shown as an array only when its type ends in "[]".
// A row without a type is treated as having an empty one.
json ValueJson(const engine::StoredRow& row) {
    using Kind = engine::StoredValue::Kind;
    const std::string type = row.type ? Printable(*row.type) : "";
    const engine::StoredValue& v = row.value;
    switch (v.kind) {
        case Kind::Integer: return type == "bool" ? json(v.integer != 0) : json(v.integer);
        case Kind::Real: return v.real;
        case Kind::Text: {
            // With exceptions switched off, text that does not parse gives a discarded value and
            // falls through to the plain string below.
            json parsed = json::parse(v.bytes, nullptr, false);
            if (type.ends_with("[]") && !parsed.is_discarded()) {
                // Re-dumped with replacement so that an array holding bad UTF-8 still prints.
                return json::parse(parsed.dump(-1, ' ', false, json::error_handler_t::replace), nullptr, false);
            }
            return Printable(v.bytes);
        }
        case Kind::Blob: {
            // Bytes 0A FF print as x'0AFF', which keeps a blob apart from ordinary text.
            std::string hex = "x'";
            static const char* digits = "0123456789ABCDEF";
            for (char c : v.bytes) {
                // The cast matters where char is signed: a byte of 80 or more would otherwise give
                // a negative index.
                hex += digits[uint8_t(c) >> 4];
                hex += digits[uint8_t(c) & 15];
            }
            return hex + "'";
        }
        default: return nullptr;
    }
}

// Every key of one store table with its value in its stored type. A NULL key (a file edited by
// hand) is shown as "(null)".
json ReadTable(engine::StoreTable table) {
    // Rows become members of an object, so when two keys print alike the later row replaces the
    // earlier one; several NULL keys leave a single "(null)". A closed store gives an empty
    // object.
    json out = json::object();
    engine::Storage& storage = engine::Storage::Get();
    if (!storage.IsOpen()) return out;
    for (const engine::StoredRow& row : storage.Rows(table))
        out[row.key ? Printable(*row.key) : "(null)"] = ValueJson(row);
    return out;
}

// A list and not an object, so that rows sharing a table and key all stay visible. A NULL key or
// type stays null here.
json KeptRows() {
    json out = json::array();
    engine::Storage& storage = engine::Storage::Get();
    if (!storage.IsOpen()) return out;
    for (const engine::KeptRow& k : storage.Kept())
        out.push_back({{"table", Printable(k.table)},
                       {"key", k.row.key ? json(Printable(*k.row.key)) : json(nullptr)},
                       {"type", k.row.type ? json(Printable(*k.row.type)) : json(nullptr)},
                       {"value", ValueJson(k.row)},
                       {"at", Printable(k.at)}});
    return out;
}

json Vec3(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }

// The level's wheel of fortune, if its end platform has one.
json Wheel(game::GameManager& gm) {
    if (!gm.spawnedLevel) return nullptr;
    game::WheelOfFortune* wheel = nullptr;
    // The first platform that holds a wheel wins; the alternative one is searched only when the
    // first is absent or has none.
    for (engine::GameObject* platform : {gm.spawnedLevel->endPlatform1.Get(), gm.spawnedLevel->endPlatformAlt.Get()})
        if (platform && !wheel) wheel = platform->GetComponentInChildren<game::WheelOfFortune>(true);
    if (!wheel) return nullptr;
    using State = game::WheelOfFortune::State;
    const State st = wheel->state();
    // The last branch takes every state other than the three tested, so a new state would read
    // "finished" until it is given a name here.
    const char* state = st == State::Waiting ? "waiting" : st == State::Spinning ? "spinning" : st == State::RespinOffered ? "respinOffered" : "finished";
    return {{"state", state},
            {"spins", wheel->spins()},
            {"result", wheel->spins() > 0 ? json(wheel->m_currentAnimationData.index) : json(nullptr)},
            {"granted", gm.lastWheelPrize()}};
}

}  // namespace

// Without a game manager "currentLevel" is null and "runners" an empty list, while keys such as
// "totalCoins", "upgrades" and "reward" are missing altogether. A reader has to test for those
// before using them.
json DumpState() {
    json s = json::object();
    game::FSMManager* fsm = game::FSMManager::Instance();
    s["phase"] = fsm ? game::GamePhaseName(fsm->currentPhase) : "";
    game::GameManager* gm = game::GameManager::Instance();
    if (gm) {
        s["currentLevel"] = gm->currentLevel;
        s["currentLevelActual"] = gm->currentLevelActual;
        s["totalCoins"] = gm->totalCoins;
        s["currentCoins"] = gm->currentCoins;
        s["currentMultiplier"] = gm->currentMultiplier;
        s["upgrades"] = {{"TIME", gm->upgradesTimeLevel},
                         {"MULTIPLIER", gm->upgradesMultiplierLevel},
                         {"STAIRS", gm->upgradesStairsLevel},
                         {"DEATHAGE", gm->upgradesDeathAgeLevel}};
        s["selectedCharacter"] = gm->m_selectedCharacterId;
        s["revive"] = {{"distance", gm->m_reviveDistance},
                       {"age", gm->m_reviveAge},
                       {"coins", gm->m_reviveCoins},
                       {"path", gm->m_revivePathCheckpoint}};
        json runners = json::array();
        for (const auto& runner : gm->runnerStack) {
            game::Character* c = runner.Get();  // null once the runner is gone
            if (!c) continue;
            std::string look = c->gameObject()->name;
            // Cuts the name from the suffix to its end, so "Runner(Clone)" is reported as
            // "Runner".
            if (const size_t clone = look.find("(Clone)"); clone != std::string::npos) look.erase(clone);
            // The level path the runner follows (-1 for a side track's own path).
            int path = -1;
            if (gm->spawnedLevel)
                for (size_t i = 0; i < gm->spawnedLevel->path.size(); ++i)
                    if (gm->spawnedLevel->path[i] == c->myPath) path = int(i);
            json entry = {{"ageMonths", c->ageMonths},
                          {"path", path},
                          {"maxAge", c->m_maxAge},
                          {"character", look},
                          {"stage", game::LifeStageName(c->StageIndex())},
                          {"distanceTravelled", c->distanceTravelled},
                          {"isDead", c->isDead},
                          {"xPos", c->xPos},
                          {"position", Vec3(c->transform()->position())}};
            // update() overwrites equal keys, so a value RunnerView also supplies replaces the one
            // set above.
            entry.update(qa::RunnerView(*c));
            runners.push_back(std::move(entry));
        }
        s["runners"] = runners;
        // A level without a wheel has no "wheel" key at all, rather than a null one.
        if (json wheel = Wheel(*gm); !wheel.is_null()) s["wheel"] = wheel;
        s["development"] = game::DevelopmentState(*gm);
    } else {
        s["currentLevel"] = nullptr;
        s["runners"] = json::array();
    }

    // The buttons a tap would act on now; "controls" has them with toggles, labels and states.
    std::vector<std::string> buttons;
    // The cast drops toggles and other controls that are not buttons. Names are not made unique,
    // so two buttons with the same name give two entries.
    for (engine::Selectable* c : qa::TappableControls())
        if (dynamic_cast<engine::Button*>(c)) buttons.push_back(c->gameObject()->name);
    s["buttons"] = buttons;

    json device = {{"online", engine::Application::internetReachability() != engine::NetworkReachability::NotReachable},
                   {"qualityLevel", engine::QualitySettings::level()},
                   {"offlinePopUp", false}};
    if (game::FlightModeController* gate = game::FlightModeController::Instance()) {
        device["offlinePopUp"] = gate->IsPopUpShown();
        // How far the button now sits from its remembered place, along x only: 150 against a
        // remembered 120 gives 30. The key is missing when there is no button.
        if (engine::RectTransform* retry = gate->m_popupTryAgainButton) device["tryAgainOffset"] = retry->anchoredPosition.x -
                                                                                                  gate->m_popupTryAgainButtonAnchoredPos.x;
    }
    s["device"] = device;
    game::SurveyCanvas* survey = game::SurveyCanvas::Instance();
    // Each answer needs the canvas, its pop-up and that pop-up being visible; a missing canvas or
    // pop-up reads as false.
    s["survey"] = {{"invitation", survey && survey->m_askSurveyPopUp && survey->m_askSurveyPopUp->visible()},
                   {"reward", survey && survey->m_comeBackSurveyPopUp && survey->m_comeBackSurveyPopUp->visible()}};

    // What the fortune cookie's last screen gave (in force while the cookie is switched on).
    json boosts = json::array();
    if (game::ChineseCookieManager* cookies = game::ChineseCookieManager::Instance())
        for (const game::CookieBoost& b : cookies->m_activatedBoosts)
            boosts.push_back({{"type", game::CookieTypeName(b.cookieType)}, {"strength", b.strength}});
    s["cookieBoosts"] = boosts;
    // Sound and haptics as they reach the device: plays asked of the engine, voices sounding now,
    // haptic pulses played since start.
    s["audioPlays"] = engine::Audio::RecentPlays().size();
    s["audioVoices"] = engine::Audio::Simulated().ActiveVoices();
    s["hapticPulses"] = game::VibrationManager::pulseCount();

    s["saved"] = ReadTable(engine::StoreTable::Save);
    s["prefs"] = ReadTable(engine::StoreTable::Prefs);
    // Present only when the store has kept rows, so the key's presence alone tells that there are
    // some.
    if (json kept = KeptRows(); !kept.empty()) s["kept"] = std::move(kept);
    // Whether progress reaches the device, and the won level's reward the success screens still
    // owe (pending) or a start paid for a closed game (paidAtStart, until the menu told of it).
    json storage = {{"trouble", engine::StoreTroubleName(engine::Storage::Get().Trouble())}};
    // "notice" appears only while the menu and its notice exist; "trouble" is reported either way.
    if (game::MainMenuView* menu = game::MainMenuView::Instance(); menu && menu->m_saveNotice)
        storage["notice"] = menu->m_saveNotice->shownKey();
    s["storage"] = storage;
    if (gm)
        s["reward"] = {{"pending", gm->PendingReward()},
                       {"pendingLevel", gm->PendingRewardLevel()},
                       {"paidAtStart", gm->rewardPaidAtStart().coins}};

    json events = json::object();
    if (game::LocalBrinekit* local = game::LocalBrinekit::Current()) {
        std::map<std::string, int> counts;
        // A name seen for the first time starts from 0, so three "game_finish" events become
        // "game_finish": 3. Only the totals are kept, not the order or the parameters.
        for (const game::AnalyticsEvent& e : local->events()) counts[e.name] += 1;
        for (const auto& [name, n] : counts) events[name] = n;
    }
    s["events"] = events;
    qa::AddViews(s);
    if (const LevelWatch* watch = LevelWatch::Current()) s["watch"] = watch->ToJson();
    return s;
}

// Opens the file before it builds the dump, so a path that cannot be written costs no walk through
// the game. A file already there is overwritten.
bool WriteStateDump(const std::string& file) {
    std::ofstream out(file);
    if (!out) {
        engine::Log::Error("Cannot write the state dump " + file);
        return false;
    }
    // The replacing handler covers strings that did not pass through Printable, such as object
    // names: a bad byte becomes the replacement character where the default would throw and leave
    // the file without its dump.
    out << DumpState().dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return bool(out);
}

}  // namespace app
