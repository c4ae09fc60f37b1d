#pragma once
// --watch: the running game follows a designer's edits. Between frames it looks at the stamps of
// the layout file of the level being played and of the settings files a level is built from
// (a few times a second, so no notification service is needed); once a changed file has stood
// still for a moment it is held to the check levelcheck runs (game/assembly/layout_check.h) and the
// settings to their readers. A good layout is built again, a run under way going on from its last
// checkpoint (else from the start); good settings bring the whole game scene back from its files,
// the level from the start. A file that does not pass keeps the last good level running, and its
// problems are printed and shown over the game until the files pass again. Half-written, deleted
// and renamed files are only files that do not pass yet.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object.h"

namespace engine {
class Scene;
class Text;
}  // namespace engine

namespace app {

// What tells a file's versions apart: a save rewrites it, a rename-save replaces it, a delete
// removes it.
struct FileStamp {
    bool exists = false;
    int64_t modified = 0;  // nanoseconds
    uintmax_t size = 0;
    uintmax_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::filesystem::path& file);

class LevelWatch {
public:
    using Clock = std::chrono::steady_clock;
    // How often the stamps are looked at, and how long a change must stand before it is read.
    static constexpr auto kPollEvery = std::chrono::milliseconds(100);
    static constexpr auto kSettle = std::chrono::milliseconds(150);

    explicit LevelWatch(std::filesystem::path dataDir);
    ~LevelWatch();

    // Between frames.
    void Poll(engine::Scene& scene, Clock::time_point now = Clock::now());

    // For the state dump: the layout watched, builds and scene loads made, the built level's
    // elements by template, and the problems shown.
    nlohmann::json ToJson() const;
    std::vector<std::string> Problems() const;

    // The watch of this program, if any (the state dump reads it).
    static const LevelWatch* Current();

private:
    struct File {
        std::string shown;  // "settings/track.json", "levels/LevelsRedZone/Level3.json"
        std::filesystem::path path;
        FileStamp stamp;
        bool changed = false;
        std::vector<std::string> problems;
    };
    void FollowLevel();
    void Evaluate(engine::Scene& scene);
    void CheckLayout();
    void Report();
    void ShowOverlay(const std::vector<std::string>& problems);

    std::filesystem::path m_data;
    std::vector<File> m_settings;
    File m_layout;
    std::string m_layoutName;
    Clock::time_point m_lastPoll{}, m_changedAt{};
    bool m_pending = false;
    bool m_settingsToApply = false;    // good settings read, not yet built into the game
    std::vector<std::string> m_shown;  // what the terminal and the overlay last told
    int m_rebuilds = 0, m_sceneLoads = 0;
    engine::Ref<engine::GameObject> m_overlay;
    engine::Ref<engine::Text> m_overlayText;
};

}  // namespace app
