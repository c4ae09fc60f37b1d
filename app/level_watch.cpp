/*
 * Notices edited data files by comparing file stamps and brings the running game in line with
 * them. Poll drives it: it picks the layout to follow, marks files whose stamp moved and, once the
 * changes have settled, hands over to Evaluate. Evaluate waits for a quiet moment, checks what
 * changed, and then either reloads the whole scene for settings or rebuilds just the level for a
 * layout. While any file has a problem nothing is rebuilt, and Report passes the list to the log
 * and the overlay. The changed flags and m_pending carry an edit from one Poll to the next.
 */
#include "app/level_watch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "game/core/game_manager.h"
#include "game/assembly/game_scene.h"
#include "game/core/game_settings.h"
#include "game/assembly/layout_check.h"
#include "game/core/level_format.h"
#include "game/level_end/grave_templates.h"
#include "game/level_end/level_end_templates.h"
#include "game/level_end/wheel_templates.h"
#include "game/runner/runner_settings.h"
#include "game/services/local_brinekit.h"
#include "game/track/hazard_settings.h"
#include "game/track/route_settings.h"
#include "game/track/track_settings.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The settings a level is built from: each read as its reader reads it (throwing with the file and
// field named), and the cached record dropped once it reads well.
struct WatchedSettings {
    const char* resource;
    void (*check)();
    // Null where there is no cached record to drop: settings/game is loaded afresh by
    // ReloadGameScene.
    void (*reload)();
};
template <class S>
void CheckRecord(const char* resource) {
    S::FromJson(engine::Resources::Open(resource));
}
// The order is shared with LevelWatch::m_settings: the constructor adds one File per entry, and
// Evaluate pairs the two by index.
const WatchedSettings kSettings[] = {
    {"settings/game", [] { game::GameSettings::FromJson(engine::Resources::Open("settings/game")); }, nullptr},
    {"settings/track", [] { CheckRecord<game::TrackSettings>("settings/track"); }, game::TrackSettings::Reload},
    {"settings/hazards", [] { CheckRecord<game::HazardSettings>("settings/hazards"); }, game::HazardSettings::Reload},
    {"settings/routes", [] { CheckRecord<game::RouteSettings>("settings/routes"); }, game::RouteSettings::Reload},
    {"settings/runner", [] { CheckRecord<game::RunnerSettings>("settings/runner"); }, game::RunnerSettings::Reload},
    {"settings/end_platform", [] { CheckRecord<game::EndPlatformSettings>("settings/end_platform"); },
     game::EndPlatformSettings::Reload},
    {"settings/grave_platform", [] { CheckRecord<game::GravePlatformSettings>("settings/grave_platform"); },
     game::GravePlatformSettings::Reload},
    {"settings/wheel", [] { CheckRecord<game::WheelSettings>("settings/wheel"); }, game::WheelSettings::Reload},
};

// The watch constructed last; its destructor clears this only if no later watch has taken the
// place.
const LevelWatch* g_current = nullptr;

constexpr size_t kOverlayProblems = 6;     // more are in the terminal
constexpr size_t kOverlayLineChars = 240;  // a problem longer than this is cut on screen
constexpr int kOverlayFont = 30;

// Strips repeated suffixes, so "Coin(Clone)(Clone)" gives "Coin". The strict size comparison
// leaves a name that is nothing but "(Clone)" as it is, so the result is empty only for an empty
// name.
std::string WithoutClone(std::string name) {
    static const std::string clone = "(Clone)";
    while (name.size() > clone.size() && name.compare(name.size() - clone.size(), clone.size(), clone) == 0)
        name.erase(name.size() - clone.size());
    return name;
}

// Nothing half done may be torn down under it: an advert (the game's clock stands still while one
// plays), a game that has not read its save yet. A build under way is simply replaced.
bool QuietMoment(const game::GameManager* gm) {
    if (!gm || !gm->HasLoadedProgress()) return false;
    if (const game::LocalBrinekit* services = game::LocalBrinekit::Current(); services && services->IsAdvertShowing())
        return false;
    return engine::Time::timeScale() > 0;
}

// Every template is built again from the settings just read; the game scene's objects, which
// point into the old templates, go with them.
void ReloadGameScene(engine::Scene& scene) {
    // Read once, before anything is cleared, so that the registration and the scene name below
    // come from the same copy.
    const game::GameSettings settings = game::GameSettings::Load();
    engine::TweenManager::Get().KillAll(false);
    game::LevelFormat::ClearCache();
    engine::Templates::ClearBuilt();
    game::GameScenes::Register(settings);
    scene.LoadSceneNow(settings.gameScene);
}

}  // namespace

// A failed stat gives the default stamp with exists false. Two looks at a missing file therefore
// compare equal, while its deletion and its return each count as one change.
FileStamp StampOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return {true, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, uintmax_t(st.st_size), uintmax_t(st.st_ino)};
}

// The stamps taken here are the baseline: settings files are not checked as they stand at the
// start, only after a later change.
LevelWatch::LevelWatch(fs::path dataDir) : m_data(std::move(dataDir)) {
    for (const WatchedSettings& s : kSettings) {
        File f;
        f.shown = std::string(s.resource) + ".json";
        f.path = m_data / f.shown;
        f.stamp = StampOf(f.path);
        m_settings.push_back(std::move(f));
    }
    g_current = this;
}

LevelWatch::~LevelWatch() {
    if (g_current == this) g_current = nullptr;
}

const LevelWatch* LevelWatch::Current() { return g_current; }

void LevelWatch::FollowLevel() {
    const game::GameManager* gm = game::GameManager::Instance();
    // An empty list would make the modulo below divide by zero, and a level below 1 would turn
    // into a huge unsigned index.
    if (!gm || gm->levelNamesRedZone.empty() || gm->currentLevelActual < 1) return;
    // Levels count from 1 and wrap around the list: with 10 names, level 10 reads index 9 and
    // level 11 reads index 0 again.
    const std::string& name = gm->levelNamesRedZone[size_t(gm->currentLevelActual - 1) % gm->levelNamesRedZone.size()];
    if (name == m_layoutName) return;
    // A new level to follow (the game went on, or started): what it is now is the baseline, and
    // a layout the game already refused is told of at once.
    m_layoutName = name;
    // Drops the previous layout's changed flag and problems as well; m_pending may stay set, which
    // Evaluate copes with.
    m_layout = {};
    m_layout.shown = "levels/" + game::LevelFormat::ResourceName(name) + ".json";
    m_layout.path = m_data / m_layout.shown;
    m_layout.stamp = StampOf(m_layout.path);
    CheckLayout();
    engine::Log::Info("watch: following " + m_layout.shown + " and the settings it is built with");
    Report();
}

void LevelWatch::Poll(engine::Scene& scene, Clock::time_point now) {
    if (now - m_lastPoll < kPollEvery) return;
    m_lastPoll = now;
    FollowLevel();
    // The new stamp is stored at once, so one edit is noticed once, and the changed flag keeps it
    // until Evaluate runs. The path is empty until a level is followed.
    auto look = [&](File& f) {
        if (f.path.empty()) return;
        const FileStamp stamp = StampOf(f.path);
        if (stamp == f.stamp) return;
        f.stamp = stamp;
        f.changed = true;
        m_pending = true;
        m_changedAt = now;
    };
    for (File& f : m_settings) look(f);
    look(m_layout);
    // All files share m_changedAt, so a further edit to any of them restarts the wait. With looks
    // every 100 ms, a change seen at 0 ms has not settled at 100 ms and is evaluated at 200 ms.
    if (m_pending && now - m_changedAt >= kSettle) Evaluate(scene);
}

void LevelWatch::CheckLayout() {
    if (m_layout.path.empty()) return;
    m_layout.problems.clear();
    for (const engine::DataProblem& p : game::CheckLayoutFile(m_layout.path, m_layout.shown))
        m_layout.problems.push_back(p.Text());
}

void LevelWatch::Evaluate(engine::Scene& scene) {
    game::GameManager* gm = game::GameManager::Instance();
    if (!QuietMoment(gm)) return;  // still pending: tried again at the next look
    m_pending = false;
    // Comes ahead of the checks and reloads so that they work from the files as they are now.
    engine::Resources::ClearCache();
    bool anyChange = m_layout.changed;
    for (size_t i = 0; i < m_settings.size(); ++i) {
        File& f = m_settings[i];
        if (!f.changed) continue;
        f.changed = false;
        anyChange = true;
        f.problems.clear();
        try {
            kSettings[i].check();
        } catch (const std::exception& e) { f.problems.push_back(e.what()); }
        // A file that fails never gets to its reload, so the record already in use is not dropped.
        if (!f.problems.empty()) continue;
        if (kSettings[i].reload) kSettings[i].reload();
        // Outlives this call. If track.json passes while the layout is refused, the flag stays
        // set, and the later edit that clears the last problem still brings the scene reload,
        // though track.json has not changed again.
        m_settingsToApply = true;
    }
    const bool layoutChanged = m_layout.changed;
    m_layout.changed = false;
    // Happens when the pending edit was to a layout that FollowLevel has since replaced with
    // another level's.
    if (!anyChange) return;
    // The layout's design rules read the settings too.
    CheckLayout();
    // Looks at the problems of every watched file, not just those changed now, so one bad file
    // holds back all the good ones.
    if (!Problems().empty()) {
        Report();
        return;
    }
    if (m_settingsToApply) {
        m_settingsToApply = false;
        ++m_sceneLoads;
        engine::Log::Info("watch: the settings changed: the game is built again from its files, " + m_layoutName +
                          " from the start");
        // Cleared by hand instead of through Report, which would add its "every file passes again"
        // line to the message above.
        m_shown.clear();
        ShowOverlay({});
        ReloadGameScene(scene);
        return;
    }
    if (!layoutChanged) return;
    ++m_rebuilds;
    const bool fromCheckpoint = gm->gameStarted && gm->CanRevive();
    const std::string from =
        fromCheckpoint ? "from the checkpoint at " + std::to_string(std::lround(gm->m_reviveDistance)) + " m" : "from the start";
    engine::Log::Info("watch: " + m_layoutName + " built again from " + m_layout.shown + ", " + from);
    // The parsed levels must go before the rebuild, or it could be made from the layout as it was
    // before the edit.
    game::LevelFormat::ClearCache();
    gm->RebuildAfterEdit();
    Report();
}

// Settings come first, in table order, then the layout. The fixed order lets Report compare whole
// lists to see whether anything is new.
std::vector<std::string> LevelWatch::Problems() const {
    std::vector<std::string> out;
    for (const File& f : m_settings) out.insert(out.end(), f.problems.begin(), f.problems.end());
    out.insert(out.end(), m_layout.problems.begin(), m_layout.problems.end());
    return out;
}

void LevelWatch::Report() {
    const std::vector<std::string> problems = Problems();
    // Silent when the list is the same as last time, including empty after empty, so saving a file
    // that still has the same problem prints nothing more.
    if (problems == m_shown) return;
    m_shown = problems;
    if (problems.empty()) {
        engine::Log::Info("watch: every file passes again");
    } else {
        std::string text = "watch: not built, the last good level keeps running:";
        for (const std::string& p : problems) text += "\n  " + p;
        engine::Log::Warning(text);
    }
    ShowOverlay(problems);
}

void LevelWatch::ShowOverlay(const std::vector<std::string>& problems) {
    if (problems.empty()) {
        // The overlay is hidden, not destroyed, and the next problem shows the same object again.
        if (engine::GameObject* o = m_overlay.Get()) o->SetActive(false);
        return;
    }
    if (!m_overlay) {
        // Over every screen, kept through scene loads, and never in the way of a tap.
        engine::Canvas* canvas = engine::Ui::MakeCanvas("WatchOverlay", 32000);
        // Report has already logged the problems and stored them in m_shown, so the overlay is not
        // tried again until the list differs.
        if (!canvas) return;
        canvas->gameObject()->dontDestroyOnLoad = true;
        engine::Image* panel = engine::Ui::MakeImage(canvas->transform(), "Panel", engine::Anchors::TopStretch(), {0.f, -24.f},
                                                     {-40.f, 200.f}, {0.42f, 0.04f, 0.06f, 0.9f});
        panel->raycastTarget = false;
        m_overlayText = engine::Ui::MakeText(panel->transform(), "Problems", engine::Anchors::Stretch(), {0.f, 0.f},
                                             {-44.f, -32.f}, "", kOverlayFont, glm::vec4(1.f), engine::TextAnchor::UpperLeft);
        m_overlay = canvas->gameObject();
    }
    std::string text = "Not built, the last good level keeps running:";
    int lines = 1;
    // A line holds about this many characters of the overlay's text across a portrait screen.
    const size_t perLine = size_t(1000 / (kOverlayFont * 0.55));
    for (size_t i = 0; i < problems.size() && i < kOverlayProblems; ++i) {
        std::string p = problems[i];
        // Keeps 237 characters and adds three dots, which makes exactly 240.
        if (p.size() > kOverlayLineChars) p = p.substr(0, kOverlayLineChars - 3) + "...";
        text += "\n" + p;
        // Rounds up: perLine is 60 at font size 30, so 60 characters count as one line, 61 as two
        // and a cut problem of 240 as four.
        lines += int((p.size() + perLine - 1) / perLine);
    }
    if (problems.size() > kOverlayProblems) {
        text += "\n... and " + std::to_string(problems.size() - kOverlayProblems) + " more in the terminal";
        ++lines;
    }
    if (engine::Text* t = m_overlayText.Get()) {
        t->text = text;
        // The text's parent is the panel, which grows with the estimated lines: the heading and
        // one short problem make 2 * 30 * 1.25 + 40 = 115.
        if (engine::RectTransform* panel = t->transform()->parent()->gameObject()->GetComponent<engine::RectTransform>())
            panel->sizeDelta.y = float(lines) * float(kOverlayFont) * 1.25f + 40.f;
    }
    m_overlay->SetActive(true);
}

nlohmann::json LevelWatch::ToJson() const {
    // Starts as an object so that the dump holds {} and not null when no level is built.
    nlohmann::json elements = nlohmann::json::object();
    if (const game::GameManager* gm = game::GameManager::Instance(); gm && gm->spawnedLevel) {
        // What the built level holds, as its layout placed it (track pieces live under the track).
        std::map<std::string, int> counts;
        // Both groups add to the same counts, so a name found in each gives one total. Only direct
        // children are counted, and a group that is not found is passed over.
        for (const char* group : {"Elements", "Track"})
            if (const engine::Transform* g = gm->spawnedLevel->transform()->Find(group))
                for (const engine::Transform* child : g->children()) ++counts[WithoutClone(child->gameObject()->name)];
        for (const auto& [name, n] : counts) elements[name] = n;
    }
    return {{"layout", m_layout.shown},
            {"rebuilds", m_rebuilds},
            {"sceneLoads", m_sceneLoads},
            {"elements", elements},
            {"problems", Problems()}};
}

}  // namespace app
