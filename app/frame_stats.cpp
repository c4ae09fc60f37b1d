#include "app/frame_stats.h"

#include <cerrno>
#include <cstring>

#include "engine/platform.h"
#include "engine/scene.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_phase.h"

namespace app {

bool LevelInPlay() {
    const game::FSMManager* fsm = game::FSMManager::Instance();
    return fsm && fsm->currentPhase == game::GamePhase::GAME && engine::Time::timeScale() != 0 &&
           !engine::Application::isPaused();
}

bool FrameStats::Open(const std::string& path, std::string* error) {
    Close();
    m_file = std::fopen(path.c_str(), "w");
    if (!m_file) {
        if (error) *error = "--frame-stats " + path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    std::fputs("frame,ms,costMs,quality,phase,inPlay\n", m_file);
    std::fflush(m_file);
    return true;
}

void FrameStats::Add(long frame, double ms, double costMs) {
    if (!m_file) return;
    const game::FSMManager* fsm = game::FSMManager::Instance();
    const std::string phase = fsm ? game::GamePhaseName(fsm->currentPhase) : "";
    char cost[32] = "";
    if (costMs >= 0) std::snprintf(cost, sizeof cost, "%.3f", costMs);
    std::fprintf(m_file, "%ld,%.3f,%s,%d,%s,%d\n", frame, ms, cost, engine::QualitySettings::level(), phase.c_str(),
                 LevelInPlay() ? 1 : 0);
    // Each line reaches the file at once: a page reads it while the game runs, and a run that is
    // stopped keeps every frame so far.
    std::fflush(m_file);
}

void FrameStats::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

}  // namespace app
