/*
 * Turns a button contact into a built bridge, makes the runner fall where no plank lies beneath
 * it, and tells the bot where to steer. ActivateBridge picks a layout and starts Build, which
 * shows its planks one after another. The enter and exit contacts set a flag on the runners, which
 * LookDown reads at the end of the frame. The bot is offered the button until activation and is
 * then held to the planks that PlankUnder finds.
 */
#include "game/track/bridge.h"

#include <algorithm>
#include <cmath>

#include "engine/physics.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "game/core/game_manager.h"
#include "game/runner/autoplay.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/runner/runner_settings.h"
#include "game/services/vibration_manager.h"
#include "game/track/track_fx.h"

namespace game {

void Bridge::Start() {
    if (!m_cashTemplate) m_cashTemplate = engine::Templates::Get("Cash");
}

void Bridge::ActivateBridge() {
    // Without layouts the bridge stays unactivated, so activated() remains false.
    if (m_bridgeSections.empty()) return;
    engine::GameObject* layout = m_bridgeSections[size_t(engine::Random::Range(0, int(m_bridgeSections.size())))];
    // activated() turns true here, before any plank is in place, so the bot gives up the button at
    // once.
    ++m_activations;
    if (layout) layout->SetActive(true);
    if (GameManager* gm = GameManager::Instance()) track_fx::PlaySoundOneShot(gm->soundButtonPhysical, 0.75f);
    VibrationManager::Vibrate(HapticTypes::MediumImpact);
    if (m_button) {
        engine::Transform* button = m_button->transform();
        // The callbacks hold a raw transform, so the tween is linked to the button's alive flag.
        engine::DoTo([button] { return button->localPosition().y; }, [button](float y) { button->SetLocalPositionY(y); }, -0.49f, 0.2f)
            .SetTarget(button)
            .SetLink(button->gameObject()->AliveFlag());
    }
    if (layout) StartCoroutine(Build(layout));
}

engine::Routine Bridge::Build(engine::GameObject* layout) {
    // Refs, because the routine waits between planks and any of them may be destroyed in the
    // meantime.
    std::vector<engine::Ref<engine::GameObject>> planks;
    for (engine::BoxCollider* box : layout->GetComponentsInChildren<engine::BoxCollider>(true))
        planks.emplace_back(box->gameObject());
    for (const engine::Ref<engine::GameObject>& ref : planks) {
        engine::GameObject* plank = ref.Get();
        if (!plank) continue;
        plank->SetActive(true);
        // Draws 0 to 9, of which 5 to 9 pass, so about half the planks carry cash.
        if (engine::Random::Range(0, 10) > 4 && m_cashTemplate) {
            engine::Transform* t = plank->transform();
            engine::GameObject* cash = engine::Instantiate(m_cashTemplate, t->position(), t->rotation());
            // As a child of the plank the cash drops along with it, resting half a unit above the
            // plank's origin.
            cash->transform()->SetParent(t, true);
            cash->transform()->SetLocalPosition({0.f, 0.5f, 0.f});
        }
        engine::Transform* t = plank->transform();
        engine::DoTo([t] { return t->localPosition().y; }, [t](float y) { t->SetLocalPositionY(y); }, -1.f, 0.2f)
            .SetEase(engine::Ease::Linear)
            .SetTarget(t)
            .SetLink(plank->AliveFlag());
        // A plank takes 0.2 seconds to drop and the next starts after 0.1, so neighbours overlap.
        // At a pitch of 1 the bridge grows by about 10 units a second.
        co_await engine::WaitForSeconds(0.1);
        if (GameManager* gm = GameManager::Instance()) track_fx::PlaySoundOneShot(gm->soundStep, 0.5f);
    }
}

bool Bridge::PlankUnder(glm::vec3 world, glm::vec3* plankMiddle) const {
    if (m_plankPitch <= 0.f) return false;
    const glm::vec3 local = transform()->InverseTransformPoint(world);
    // Rounding down keeps points before the gap out: z = -0.3 at a pitch of 1 gives row -1, where
    // a bare cast would give row 0.
    const int row = int(std::floor(local.z / m_plankPitch));
    bool found = false;
    float best = 0.f;
    for (engine::GameObject* layout : m_bridgeSections) {
        // The row serves as the child index, so a layout's children must be its planks in order
        // along the gap.
        if (!layout || !layout->activeSelf() || row < 0 || size_t(row) >= layout->transform()->childCount()) continue;
        engine::GameObject* plank = layout->transform()->GetChild(size_t(row))->gameObject();
        // Planks that Build has not reached yet are hidden and do not count.
        if (!plank->activeSelf()) continue;
        const glm::vec3 middle = plank->transform()->position();
        // Measured in the bridge's own space, so sideways stays sideways on a turned bridge.
        const float off = std::fabs(transform()->InverseTransformPoint(middle).x - local.x);
        if (found && off >= best) continue;
        found = true;
        best = off;
        if (plankMiddle) *plankMiddle = middle;
    }
    return found;
}

// ---- the runner on a bridge, and the bot's view ----

namespace {

// The look down on a bridge comes after the escalators' and before the jump sections' in a frame.
constexpr int kGroundCheckOrder = 20;
// The bot weighs a bridge's button after other offers at the same distance but a red zone's lane.
constexpr int kOfferPriority = 110;
constexpr float kPlankLead = 0.7f;  // how far ahead on a bridge the bot looks for its plank

void SetOnBridge(const Contact& c, bool on) {
    // Every runner gets the flag, though LookDown acts on the front one alone.
    for (Character* r : c.EveryRunner()) r->State<BridgeWalk>().isOnBridge = on;
}

// With no plank under the front runner, it falls.
void LookDown(Character& runner) {
    const BridgeWalk* walk = runner.FindState<BridgeWalk>();
    if (runner.isDead || !runner.frontRunner || !runner.rotateY || !walk || !walk->isOnBridge) return;
    // Starts half a unit up, so that the sphere of radius 0.25 begins clear above the plank.
    const glm::vec3 raised = runner.rotateY->position() + glm::vec3(0.f, 0.5f, 0.f);
    engine::RaycastHit hit;
    // Only the plank layer can hold the runner up; the sphere's width forgives a small overstep at
    // a plank's edge.
    if (!engine::Physics::SphereCast(raised, 0.25f, glm::vec3(0.f, -1.f, 0.f), &hit, 10.f, 1u << Bridge::kPlankLayer)) runner.DieFall(false);
}

}  // namespace

void RegisterBridgeBehaviours(Behaviours& b) {
    b.contacts.Register(Bridge::kButtonTag, {.enter = [](const Contact& c) {
        if (auto* bridge = c.InParents<Bridge>()) bridge->ActivateBridge();
    }});
    b.contacts.Register(Bridge::kEnterTag, {.enter = [](const Contact& c) { SetOnBridge(c, true); }});
    b.contacts.Register(Bridge::kExitTag, {.enter = [](const Contact& c) { SetOnBridge(c, false); }});
    b.runner.Add(RunnerPoint::FrameEnd, kGroundCheckOrder, LookDown);

    TrackSight sight = TrackSight::Of<Bridge>("Bridge");
    sight.bin = [](engine::Scene& scene, TrackBins& bins) {
        for (Bridge* bridge : scene.FindObjectsOfType<Bridge>(true)) {
            if (bridge->m_button) bins.Add(*bridge, bridge->m_button->transform()->position());
            // Covers the whole length as well as the button, so the bridge stays in the bot's
            // sight while it is being crossed.
            bins.Stretch(*bridge, *bridge->transform(), 0.f, bridge->m_length);
        }
    };
    // The button, while the bridge has not been built.
    sight.priority = kOfferPriority;
    sight.offer = [](const BotView& v, engine::Component& c, const auto& consider) {
        const auto& bridge = static_cast<const Bridge&>(c);
        if (bridge.activated() || !bridge.m_button) return;
        const glm::vec3 rel = v.Relative(bridge.m_button->transform()->position());
        consider(rel, rel.x);
    };
    // On a built bridge (or about to be) the runner keeps to the plank ahead.
    sight.force = [](const BotView& v, engine::Component& c, AutoplayAim* aim) {
        const auto& bridge = static_cast<const Bridge&>(c);
        const Character& r = v.runner;
        if (!r.rotateY || !bridge.activated()) return false;
        const float start = v.Relative(bridge.transform()->position()).z;
        const float end = v.Relative(bridge.transform()->TransformPoint({0.f, 0.f, bridge.m_length})).z;
        const BridgeWalk* walk = r.FindState<BridgeWalk>();
        // Before the enter contact the bot already lines up once the gap is within 2.5 units, and
        // it stops when the far end is behind.
        if (!(walk && walk->isOnBridge) && (start > 2.5f || end < 0.f)) return false;
        glm::vec3 plank;
        // Looks at least 0.4 past the near edge: with the gap 2 ahead the lead is 2.4, and once on
        // the bridge it is 0.7.
        const glm::vec3 lead = r.rotateY->position() + r.transform()->forward() * std::max(kPlankLead, start + 0.4f);
        // With no plank shown at that point yet, the bot is left to its other aims.
        if (!bridge.PlankUnder(lead, &plank)) return false;
        aim->x = v.Relative(plank).x;
        aim->ahead = std::max(0.f, start);
        return true;
    };
    b.sights.Register(std::move(sight));
}

}  // namespace game
