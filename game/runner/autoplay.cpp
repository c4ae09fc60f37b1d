#include "game/runner/autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/core/autoplay.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/runner/autoplay_hazards.h"
#include "game/runner/autoplay_skill.h"
#include "game/runner/character.h"
#include "game/runner/death_skull.h"
#include "game/runner/followers.h"
#include "game/runner/track_ahead.h"
#include "game/track/escalator.h"
#include "game/track/obstacle.h"
#include "game/track/obstacle_portal.h"
#include "game/track/obstacle_row.h"
#include "game/track/path_switcher.h"
#include "game/track/pickups.h"
#include "game/track/side_track.h"

namespace game {

namespace {

constexpr float kBehind = -0.2f;  // an element just passed still counts as ahead

bool Ahead(float z, float lookAhead) { return z > kBehind && z <= lookAhead; }

}  // namespace

AutoplayAim PlanAutoplayAim(const Character& r, const AutoplaySettings& s, AutoplaySkill* skill) {
    AutoplayAim aim;
    engine::Scene* scene = engine::Scene::Active();
    if (!scene) return aim;
    const glm::mat4 toRunner = r.transform()->worldToLocalMatrix();
    // Where a world point lies from the runner: x to the right of its path, z ahead of it.
    auto relative = [&toRunner](glm::vec3 world) { return glm::vec3(toRunner * glm::vec4(world, 1.f)); };
    TrackAhead& index = TrackAhead::For(*scene);
    const TrackInSight& sight = index.Band(toRunner, kBehind, s.lookAhead, r.myPath);
    auto consider = [&](glm::vec3 rel, float x) {
        if (!Ahead(rel.z, s.lookAhead) || rel.z >= aim.ahead) return;
        aim.ahead = rel.z;
        aim.x = x;
    };

    // A gate row: an open lane if there is one, else the gate with the lowest number.
    for (const ObstacleRow* row : sight.gateRows) {
        if (row->alreadyDeactivated || row->obstacles.empty()) continue;
        const glm::vec3 rel = relative(row->transform()->position());
        const Obstacle* best = nullptr;
        bool bestOpen = false;
        for (size_t i = 0; i < row->obstacles.size(); ++i) {
            const Obstacle* gate = row->obstacles[i];
            if (!gate) continue;
            const bool open = i < row->activeObstacles.size() && !row->activeObstacles[i];
            if (!best || (open && !bestOpen) || (open == bestOpen && gate->timeAmount < best->timeAmount)) {
                best = gate;
                bestOpen = open;
            }
        }
        if (best && skill) best = skill->ChooseGate(*row, best);
        if (best) consider(rel, relative(best->transform()->position()).x);
    }
    // A portal row: the side that makes the runners younger.
    for (const ObstaclePortalRow* row : sight.portalRows) {
        if (row->alreadyDeactivated) continue;
        const bool misread = skill && skill->MisreadsPortals(*row);
        for (const ObstaclePortal* portal : {row->m_obstaclePortalLeft, row->m_obstaclePortalRight})
            if (portal && (portal->m_ageAmount < 0) != misread) consider(relative(portal->transform()->position()), relative(portal->transform()->position()).x);
    }
    // Pills, hearts and cash.
    for (const HealthPickup* pill : sight.pills)
        if (!pill->pickedUp) consider(relative(pill->transform()->position()), relative(pill->transform()->position()).x);
    for (const Cash* cash : sight.cash)
        if (!cash->pickedUp) consider(relative(cash->transform()->position()), relative(cash->transform()->position()).x);

    // A fork: the branch whose road ahead is worth more (the left one when they are even).
    for (const PathSplitter* fork : sight.forks) {
        const PathSwitcher *left = fork->Left(), *right = fork->Right();
        if (!left || !right || !left->volume() || !left->volume()->enabled()) continue;
        const PathSwitcher* pick = index.BranchValue(right) > index.BranchValue(left) ? right : left;
        const glm::vec3 rel = relative(pick->transform()->position());
        consider(rel, rel.x);
    }
    // The partner's side track while it is offered, waiting babies, and the escalator that carries
    // (past one that runs against the runner).
    for (const SideTrackRewardSwitcher* side : sight.sideTracks) {
        const PathSwitcher* entry = side->m_pathSwitcher;
        if (!entry || !entry->gameObject()->activeInHierarchy() || !entry->volume() || !entry->volume()->enabled()) continue;
        const glm::vec3 rel = relative(entry->transform()->position());
        consider(rel, rel.x);
    }
    for (const BabySpawner* spawner : sight.babies)
        if (const Character* baby = spawner->WaitingBaby()) consider(relative(baby->transform()->position()), relative(baby->transform()->position()).x);
    for (const Escalator* escalator : sight.escalators) {
        if (escalator->m_deactivated) continue;
        const float x = escalator->m_reversed ? (escalator->m_edgeMinPass + escalator->m_edgeMaxPass) * 0.5f
                                              : (escalator->m_edgeMin + escalator->m_edgeMax) * 0.5f;
        consider(relative(escalator->transform()->position()), x);
    }
    // The road's machines, buttons and lanes, then where the road leaves no choice.
    const autoplay_hazards::View view{r, s, toRunner, sight};
    autoplay_hazards::Aims(view, consider);
    autoplay_hazards::Forced(view, &aim);

    // Away from skulls between here and the aim (a sweeping skull counts where it is now).
    const float lo = r.edgeValueMin, hi = r.edgeValueMax;
    float x = std::clamp(aim.x, lo, hi);
    for (int pass = 0; pass < 3; ++pass) {
        bool moved = false;
        for (const DeathSkull* skull : sight.skulls) {
            if (skull->pickedUp || !skull->skull) continue;
            const glm::vec3 rel = relative(skull->skull->transform()->position());
            if (!Ahead(rel.z, s.lookAhead) || rel.z > aim.ahead + 1.f) continue;
            if (std::fabs(x - rel.x) >= s.hazardMargin) continue;
            const float left = rel.x - s.hazardMargin - 0.05f, right = rel.x + s.hazardMargin + 0.05f;
            const bool leftFits = left >= lo, rightFits = right <= hi;
            x = (leftFits && (!rightFits || std::fabs(left - x) <= std::fabs(right - x))) ? left : (rightFits ? right : x);
            moved = true;
        }
        if (!moved) break;
    }
    aim.x = autoplay_hazards::Dodge(view, std::clamp(x, lo, hi), lo, hi);
    return aim;
}

void AutoplayBot::OnDisable() { Release(); }

bool AutoplayBot::Acting() const {
    GameManager* gm = GameManager::Instance();
    return Autoplay::enabled && runner && gm && !gm->runnerStack.empty() && gm->runnerStack.front() == runner && !runner->isDead;
}

void AutoplayBot::Update() {
    if (m_tapPending) {  // a tap lifts on the frame after it pressed
        m_tapPending = false;
        Release();
        return;
    }
    if (!Acting()) {
        Release();
        return;
    }
    GameManager* gm = GameManager::Instance();
    if (!runner->startedRunning) {
        if (!gm->gameStarted) PressPlay();
        return;
    }
    Steer();
}

void AutoplayBot::PressPlay() {
    // A bot that shops first leaves play to the menu, which taps it once the shopping is done.
    if (Autoplay::buys) return;
    FSMManager* fsm = FSMManager::Instance();
    GameManager* gm = GameManager::Instance();
    if (!fsm || fsm->currentPhase != GamePhase::MAIN_MENU || gm->IsBuildingLevel()) return;
    const float now = engine::Time::unscaledTime();
    if (m_nextPlayTap == 0) m_nextPlayTap = now + 0.6f;  // let the menu fade in first
    if (now < m_nextPlayTap) return;
    m_nextPlayTap = now + 1.f;
    engine::Scene* scene = engine::Scene::Active();
    for (engine::Button* b : scene->FindObjectsOfType<engine::Button>()) {
        if (b->gameObject()->name != "PlayButton" || !b->IsInteractable()) continue;
        if (engine::CanvasGroup::EffectiveFor(b->gameObject()).alpha <= 0.f) continue;
        engine::RectTransform* rect = b->GetComponent<engine::RectTransform>();
        if (!rect) continue;
        Press(rect->ScreenRect().center());
        m_tapPending = true;
        return;
    }
}

void AutoplayBot::Steer() {
    const AutoplaySettings& s = RunnerSettings::Get().autoplay;
    if (runner->timeTicking || runner->locked || !runner->rotateY) {
        Release();
        return;
    }
    AutoplaySkill* skill = AutoplaySkill::Selected();
    float target = PlanAutoplayAim(*runner, s, skill).x;
    if (skill) {
        const std::optional<float> steered = skill->Steer(target, runner->edgeValueMin, runner->edgeValueMax);
        if (!steered) {
            Release();
            return;
        }
        target = *steered;
    }
    const float error = target - runner->rotateY->localPosition().x;
    if (std::fabs(error) <= s.deadZone) {
        Release();
        return;
    }
    const float width = float(engine::Screen::width());
    const float perUnit = s.dragPixelsPerUnit > 0 ? s.dragPixelsPerUnit : 1.f / std::max(runner->slideFactor, 1e-4f);
    const float step = std::clamp(error * perUnit, -s.maxStepPixels, s.maxStepPixels);
    // A finger that would leave the screen lifts and grips again in the middle.
    if (m_holding && (m_finger.x + step < 0.f || m_finger.x + step > width)) {
        Release();
        return;
    }
    if (!m_holding) {
        Press({width * 0.5f, float(engine::Screen::height()) * 0.3f});
        return;  // the press is the touch's first frame; it moves from the next
    }
    m_finger.x += step;
    engine::Input::FeedPointer(kFinger, true, m_finger);
}

void AutoplayBot::Press(glm::vec2 at) {
    m_finger = at;
    m_holding = true;
    engine::Input::FeedPointer(kFinger, true, m_finger);
}

void AutoplayBot::Release() {
    if (!m_holding) return;
    m_holding = false;
    engine::Input::FeedPointer(kFinger, false, m_finger);
}

}  // namespace game
