/*
 * Plans where the front runner should head and turns that into touches fed to the engine's input.
 * Each frame Update lifts a pending tap, lets go when the bot may not act, taps the play button or
 * steers. Steering asks PlanAutoplayAim for a sideways target, passes it through the selected
 * skill if there is one, and moves the finger by the error left. The aim is built in layers:
 * nearest offer, forced choice, hazards, then blocked stretches, each able to overrule the one
 * before. The finger's position and holding flag carry over between frames, and a drag depends on
 * a press having come a frame earlier.
 */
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
#include "game/core/character.h"
#include "game/runner/track_ahead.h"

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
    TrackAhead& index = TrackAhead::For(*scene);
    const TrackInSight& sight = index.Band(toRunner, kBehind, s.lookAhead, r.myPath);
    const BotView view{r, s, toRunner, sight, index, skill};
    const TrackSights& sights = TrackSights::Get();
    const std::vector<TrackSight>& kinds = sights.Rows();

    // The nearest offer ahead.
    const std::function<void(glm::vec3, float)> consider = [&](glm::vec3 rel, float x) {
        // The strict comparison leaves a tie with the element weighed first, so the offer order
        // settles which kind wins at equal distance. Offers at 8 and then 5 units end with the one
        // at 5.
        if (!Ahead(rel.z, s.lookAhead) || rel.z >= aim.ahead) return;
        aim.ahead = rel.z;
        aim.x = x;
    };
    for (int k : sights.OfferOrder())
        for (engine::Component* c : sight.kinds[size_t(k)]) kinds[size_t(k)].offer(view, *c, consider);
    // Where the road leaves no choice, the aim is replaced.
    [&] {
        // The lambda exists so that the first row that forces an aim can leave both loops with one
        // return.
        for (int k : sights.Forcing())
            for (engine::Component* c : sight.kinds[size_t(k)])
                if (kinds[size_t(k)].force(view, *c, &aim)) return;
    }();

    // Away from hazards between here and the aim (one that sweeps counts where it is now).
    const float lo = r.edgeValueMin, hi = r.edgeValueMax;
    float x = std::clamp(aim.x, lo, hi);
    // Stepping off one hazard can land on another, hence the repeated passes; three is the cap
    // when two hazards keep pushing the aim back and forth.
    for (int pass = 0; pass < 3; ++pass) {
        bool moved = false;
        for (int k : sights.Hazards()) {
            for (engine::Component* c : sight.kinds[size_t(k)]) {
                const std::optional<glm::vec3> at = kinds[size_t(k)].hazard(*c);
                if (!at) continue;
                const glm::vec3 rel = view.Relative(*at);
                // Hazards more than a unit past the deciding element wait for a later plan. With
                // no offer in sight aim.ahead is still 1e30, so this lets through the whole
                // look-ahead.
                if (!Ahead(rel.z, s.lookAhead) || rel.z > aim.ahead + 1.f) continue;
                if (std::fabs(x - rel.x) >= s.hazardMargin) continue;
                // The extra 0.05 puts the new place clear of the margin, so the next pass does not
                // trip over the same hazard. With a margin of 1, a hazard at 0.2 and x at 0, the
                // candidates are -0.85 and 1.25; the left one is nearer and wins if the road
                // reaches that far.
                const float left = rel.x - s.hazardMargin - 0.05f, right = rel.x + s.hazardMargin + 0.05f;
                const bool leftFits = left >= lo, rightFits = right <= hi;
                x = (leftFits && (!rightFits || std::fabs(left - x) <= std::fabs(right - x))) ? left : (rightFits ? right : x);
                moved = true;
            }
        }
        if (!moved) break;
    }
    aim.x = autoplay_hazards::Dodge(view, std::clamp(x, lo, hi), lo, hi);
    return aim;
}

// A bot disabled in mid-drag would otherwise leave its finger pressed.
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
    // Zero means no tap is planned yet. A menu first seen at 10.0 is tapped from 10.6, and the
    // next try comes no sooner than a second after that, whether or not a button was found.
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
    // Without a configured value this inverts the runner's slide factor: at 1080 pixels wide the
    // factor is 8/1080, so one unit takes 135 pixels and an error of 0.5 asks for 67.5, before the
    // step limit.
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

// Does nothing when no finger is down, so callers can use it on each idle frame without feeding
// repeated lifts.
void AutoplayBot::Release() {
    if (!m_holding) return;
    m_holding = false;
    engine::Input::FeedPointer(kFinger, false, m_finger);
}

}  // namespace game
