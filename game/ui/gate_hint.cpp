/*
 * Shows a two-line hint once per save, as the front runner nears the first gate row of an early
 * level. Update runs a small state machine: while hidden it measures each new level once and
 * watches the runner's distance, and while shown it drives the fade until the time is up or play
 * stops. Visibility is only the canvas group's alpha, so the object stays active and Update keeps
 * running.
 */
#include "game/ui/gate_hint.h"

#include <algorithm>

#include "engine/scene.h"
#include "engine/store.h"
#include "game/core/game_manager.h"
#include "game/core/level_definer.h"
#include "game/core/level_path.h"
#include "game/core/saved_state.h"
#include "game/core/character.h"
#include "game/services/localization.h"
#include "game/track/obstacle.h"
#include "game/track/obstacle_row.h"
#include "game/ui/main_canvas_view.h"

namespace game {

using engine::Anchors;

// Takes the smallest distance along the main path among the level's obstacle rows. The id is
// stored before the early return, so a level that yields no row is not measured again every frame;
// m_firstRow then stays at -1 and Update shows nothing.
void GateHint::MeasureLevel(uint64_t levelId) {
    m_levelId = levelId;
    m_firstRow = -1;
    m_due = !engine::SaveStore::Load<bool>(save_keys::kGateHintShown, false);
    GameManager* gm = GameManager::Instance();
    const LevelDefiner* level = gm ? gm->spawnedLevel.Get() : nullptr;
    if (!m_due || !level || level->path.empty() || !level->path.front()) return;
    const LevelPath* main = level->path.front();
    for (const ObstacleRow* row : level->GetComponentsInChildren<ObstacleRow>()) {
        const float at = main->ClosestDistance(row->transform()->position());
        // A negative m_firstRow means no row has been taken yet, so the first one is accepted
        // whatever its distance.
        if (m_firstRow < 0 || at < m_firstRow) m_firstRow = at;
    }
}

void GateHint::Update() {
    const float now = engine::Time::unscaledTime();
    GameManager* gm = GameManager::Instance();
    const bool playing = gm && gm->gameStarted;
    if (showing()) {
        const float left = m_shownAt + settings.seconds - now;
        if (left <= 0.f || !playing) {
            Hide();
            return;
        }
        // The smaller of the two ramps wins. With kFade at 0.25, alpha is 0.4 both 0.1 s after the
        // start and 0.1 s before the end, and the clamp holds it at 1 between the fades.
        m_group->alpha = std::clamp(std::min((now - m_shownAt) / kFade, left / kFade), 0.f, 1.f);
        return;
    }
    if (!playing || gm->currentLevel > settings.lastLevel || !gm->spawnedLevel || gm->runnerStack.empty()) return;
    if (gm->spawnedLevel->InstanceId() != m_levelId) MeasureLevel(gm->spawnedLevel->InstanceId());
    const Character* front = gm->runnerStack.front();
    if (!m_due || m_firstRow < 0 || !front || front->isDead) return;
    // Only on the main path, where the row was measured.
    if (front->myPath != gm->spawnedLevel->path.front()) return;
    const float distance = front->distanceTravelled;
    // With a row at 60 and 26 metres ahead, the hint can start from 34 to 60. A runner already
    // past the row does not trigger it.
    if (distance < m_firstRow - settings.metresAhead || distance > m_firstRow) return;
    Show();
}

void GateHint::Show() {
    m_due = false;
    // Saved as the hint appears, not when it ends, so one cut short by the end of play does not
    // return.
    engine::SaveStore::Save<bool>(save_keys::kGateHintShown, true);
    Localization& tr = Localization::instance();
    m_coinsText->text = tr.GetTranslation(kKeyCoins);
    // The ageing line depends on the gate variant in force at this moment, so the text is chosen
    // at each showing and not in Build.
    m_ageingText->text = tr.GetTranslation(Obstacle::CurrentVariant() == GateVariant::ClockWall ? kKeyAgeing : kKeyAgeingClimb);
    m_shownAt = engine::Time::unscaledTime();
    m_group->alpha = 0.f;
}

void GateHint::Hide() {
    m_shownAt = -1;
    m_group->alpha = 0.f;
}

GateHint* GateHint::Build(engine::Transform* hudRoot, const GateHintSettings& settings) {
    using namespace ui_style;
    // Low over the road, under the compliment line (the HUD's message row starts 230 up): the rows
    // ahead come into view in the middle of the screen.
    engine::Image* plate = Plate(hudRoot, "GateHint", Anchors::Bottom(), {0, 36}, {900, 186}, kPanel, "rounded");
    engine::CanvasGroup* group = HiddenGroup(plate->gameObject());
    engine::Transform* t = plate->transform();
    auto line = [t](const char* name, float y, const char* icon, glm::vec4 tint) {
        Plate(t, std::string(name) + "Icon", Anchors::Left(), {40, y}, {64, 64}, tint, icon);
        engine::Text* text = Label(t, std::string(name) + "Text", Anchors::Left(), {130, y}, {740, 80}, "", 36, kWhite,
                                   engine::TextAnchor::MiddleLeft);
        // Longer translations shrink from 36 down to 22 to fit the fixed box.
        text->autoSize = true;
        text->autoSizeMin = 22;
        text->autoSizeMax = 36;
        return text;
    };
    engine::Text* coins = line("Coins", 40, "icon_coin", kWhite);
    engine::Text* ageing = line("Ageing", -40, "icon_clock", kGold);
    auto* hint = plate->gameObject()->AddComponent<GateHint>();
    hint->settings = settings;
    hint->m_group = group;
    hint->m_coinsText = coins;
    hint->m_ageingText = ageing;
    return hint;
}

}  // namespace game
