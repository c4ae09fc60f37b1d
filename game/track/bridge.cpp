#include "game/track/bridge.h"

#include <cmath>

#include "engine/physics.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "game/core/game_manager.h"
#include "game/runner/character.h"
#include "game/runner/contact_table.h"
#include "game/services/vibration_manager.h"
#include "game/track/track_fx.h"

namespace game {

void Bridge::Start() {
    if (!m_cashTemplate) m_cashTemplate = engine::Templates::Get("Cash");
}

void Bridge::ActivateBridge() {
    if (m_bridgeSections.empty()) return;
    engine::GameObject* layout = m_bridgeSections[size_t(engine::Random::Range(0, int(m_bridgeSections.size())))];
    ++m_activations;
    if (layout) layout->SetActive(true);
    if (GameManager* gm = GameManager::Instance()) track_fx::PlaySoundOneShot(gm->soundButtonPhysical, 0.75f);
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
    if (m_button) {
        engine::Transform* button = m_button->transform();
        engine::DoTo([button] { return button->localPosition().y; }, [button](float y) { button->SetLocalPositionY(y); }, -0.49f, 0.2f)
            .SetTarget(button)
            .SetLink(button->gameObject()->AliveFlag());
    }
    if (layout) StartCoroutine(Build(layout));
}

engine::Routine Bridge::Build(engine::GameObject* layout) {
    std::vector<engine::Ref<engine::GameObject>> planks;
    for (engine::BoxCollider* box : layout->GetComponentsInChildren<engine::BoxCollider>(true))
        planks.emplace_back(box->gameObject());
    for (const engine::Ref<engine::GameObject>& ref : planks) {
        engine::GameObject* plank = ref.Get();
        if (!plank) continue;
        plank->SetActive(true);
        if (engine::Random::Range(0, 10) > 4 && m_cashTemplate) {
            engine::Transform* t = plank->transform();
            engine::GameObject* cash = engine::Instantiate(m_cashTemplate, t->position(), t->rotation());
            cash->transform()->SetParent(t, true);
            cash->transform()->SetLocalPosition({0.f, 0.5f, 0.f});
        }
        engine::Transform* t = plank->transform();
        engine::DoTo([t] { return t->localPosition().y; }, [t](float y) { t->SetLocalPositionY(y); }, -1.f, 0.2f)
            .SetEase(engine::Ease::Linear)
            .SetTarget(t)
            .SetLink(plank->AliveFlag());
        co_await engine::WaitForSeconds(0.1);
        if (GameManager* gm = GameManager::Instance()) track_fx::PlaySoundOneShot(gm->soundStep, 0.5f);
    }
}

bool Bridge::PlankUnder(glm::vec3 world, glm::vec3* plankMiddle) const {
    if (m_plankPitch <= 0.f) return false;
    const glm::vec3 local = transform()->InverseTransformPoint(world);
    const int row = int(std::floor(local.z / m_plankPitch));
    bool found = false;
    float best = 0.f;
    for (engine::GameObject* layout : m_bridgeSections) {
        if (!layout || !layout->activeSelf() || row < 0 || size_t(row) >= layout->transform()->childCount()) continue;
        engine::GameObject* plank = layout->transform()->GetChild(size_t(row))->gameObject();
        if (!plank->activeSelf()) continue;
        const glm::vec3 middle = plank->transform()->position();
        const float off = std::fabs(transform()->InverseTransformPoint(middle).x - local.x);
        if (found && off >= best) continue;
        found = true;
        best = off;
        if (plankMiddle) *plankMiddle = middle;
    }
    return found;
}

// ---- the runner's contacts ----

void RegisterBridgeContacts(ContactTable& table) {
    table.Register(Bridge::kButtonTag, {.enter = [](const Contact& c) {
        if (auto* bridge = c.InParents<Bridge>()) bridge->ActivateBridge();
    }});
    table.Register(Bridge::kEnterTag, {.enter = [](const Contact& c) {
        for (Character* r : c.EveryRunner()) r->SetBridge(true);
    }});
    table.Register(Bridge::kExitTag, {.enter = [](const Contact& c) {
        for (Character* r : c.EveryRunner()) r->SetBridge(false);
    }});
}

}  // namespace game
