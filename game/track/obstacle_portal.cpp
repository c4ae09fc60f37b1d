/*
 * Runs a two-portal quiz from set-up to clean-up. When a row starts it draws a pair of item
 * indices and a side, then gives one portal its age amount negated and the other the same amount
 * unchanged. A contact with a portal starts a coroutine on the touching runner that ages the whole
 * stack, bursts that portal and, after a short wait, closes the row. The runner's timeTicking flag
 * guards this path from entry to the end of the coroutine. The bot reads the sign of the same age
 * amounts, so both it and the contact depend on the row having started first.
 */
#include "game/track/obstacle_portal.h"

#include <algorithm>
#include <cstdlib>

#include "engine/log.h"
#include "engine/random.h"
#include "game/core/game_manager.h"
#include "game/runner/autoplay_skill.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/services/vibration_manager.h"
#include "game/services/localization.h"
#include "game/track/obstacle.h"
#include "game/track/track_fx.h"
#include "game/track/track_templates.h"

namespace game {

engine::GameObject* ObstaclePortal::ShownItem() const {
    if (m_itemId < 0 || size_t(m_itemId) >= m_items.size()) return nullptr;
    return m_items[size_t(m_itemId)].m_item;
}

void ObstaclePortal::Setup(int itemId, bool isRight, bool showColors) {
    // With showColors off both frames get the same guess colour, so the frame does not give the
    // answer away.
    const engine::Color32 frame = !showColors ? m_guessColor : (isRight ? m_rightColor : m_wrongColor);
    if (m_frame)
        if (auto* r = m_frame->GetComponent<engine::MeshRenderer>()) r->material()->SetColor(ToVec4(frame));

    // at() throws on an index outside m_items, so each number in the row's pairs must be a valid
    // index in the portal that receives it.
    const PortalItem& item = m_items.at(size_t(itemId));
    track_fx::Show(item.m_item, true);
    if (m_headerText) m_headerText->text = Localization::instance().GetTranslation(item.m_itemText);
    // DestroyPortal and BecomeInactive find the item to hide through this id.
    m_itemId = itemId;
    m_isRight = isRight;

    if (!item.m_item) return;
    engine::Transform* t = item.m_item->transform();
    // The spin goes on the item's parent while the bob and pulse below go on the item itself, so
    // they don't drive the same transform. An item without a parent doesn't spin.
    if (!item.m_noRotation && t->parent()) track_fx::SpinForever(t->parent(), engine::Random::Range(1.5f, 2.5f));
    if (item.m_doBobbing) {
        track_fx::BobForever(t, 0.15f, 0.5f);
        // The pulse is relative to the item's own scale: an item at 2.0 pulses towards 2.15.
        track_fx::PulseForever(t, t->localScale().x * 1.075f, 0.4f);
    }
}

// Hides only the portal and its item; the header, frame and collider are dealt with by
// BecomeInactive when the row closes.
void ObstaclePortal::DestroyPortal() {
    if (m_isRight) {
        track_fx::Show(m_portalRightParticles, true);
        track_fx::PlaySoundOneShot(soundCorrect, 0.5f);
    } else {
        track_fx::Show(m_portalWrongParticles, true);
        track_fx::PlaySoundOneShot(soundWrong, 0.5f);
    }
    track_fx::Show(m_portal, false);
    track_fx::Show(ShownItem(), false);
    track_fx::PlaySoundOneShot(soundDestroy, 0.25f);
}

void ObstaclePortal::BecomeInactive() {
    // Both portals lose their collider here, including the one not taken.
    if (m_boxCollider) m_boxCollider->SetEnabled(false);
    if (m_headerText) m_headerText->SetEnabled(false);
    for (engine::GameObject* g : {m_frame.Get(), m_portal.Get()})
        if (g)
            if (auto* r = g->GetComponent<engine::MeshRenderer>()) track_fx::FadeAlpha(r->material(), 0.1f, 0.25f, this);
    track_fx::Show(m_header, false);
    track_fx::Show(ShownItem(), false);
}

int ObstaclePortalRow::DrawPair() {
    const int count = int(m_itemPairs.size());
    auto* gm = GameManager::Instance();
    if (!gm) return engine::Random::Range(0, count);
    // A level with more portal rows than pairs would draw forever; it repeats a pair instead.
    const auto& used = gm->m_portalPairIds;
    bool anyFree = false;
    // Pairs are compared by index alone. With three pairs and {0, 2} used, index 1 is free and the
    // loop below can end; with {0, 1, 2} used it has nothing left to find.
    for (int i = 0; i < count && !anyFree; ++i) anyFree = std::find(used.begin(), used.end(), i) == used.end();
    if (!anyFree) {
        engine::Log::Error("ObstaclePortalRow: every portal pair is already used in this level; one repeats");
        return engine::Random::Range(0, count);
    }
    for (;;) {
        const int index = engine::Random::Range(0, count);
        if (gm->CheckPortalPairID(index)) return index;
    }
}

void ObstaclePortalRow::Start() {
    // A row without pairs or lacking a portal is left as it is, with m_pairIndex still -1. The
    // check also keeps DrawPair from drawing out of an empty range.
    if (m_itemPairs.empty() || !m_obstaclePortalLeft || !m_obstaclePortalRight) return;
    m_pairIndex = DrawPair();
    const glm::ivec2 pair = m_itemPairs[size_t(m_pairIndex)];
    const bool rightOnRight = engine::Random::Range(0, 2) == 1;
    ObstaclePortal* right = rightOnRight ? m_obstaclePortalRight : m_obstaclePortalLeft;
    ObstaclePortal* wrong = rightOnRight ? m_obstaclePortalLeft : m_obstaclePortalRight;
    wrong->Setup(pair.y, false, showColors);
    // The sign carries the outcome: a row amount of 120 adds 120 months at the wrong portal and
    // takes 120 off at the right one.
    wrong->m_ageAmount = m_ageAmount;
    right->Setup(pair.x, true, showColors);
    right->m_ageAmount = -m_ageAmount;
}

void ObstaclePortalRow::DeactivateBarriers() {
    if (alreadyDeactivated) return;
    alreadyDeactivated = true;
    if (m_obstaclePortalLeft) m_obstaclePortalLeft->BecomeInactive();
    if (m_obstaclePortalRight) m_obstaclePortalRight->BecomeInactive();
}

// ---- the runner at a portal, and the bot's view ----

namespace {

// The bot weighs a portal row after a gate row at the same distance.
constexpr int kOfferPriority = 20;

engine::Routine PortalRoutine(Character& runner, ObstaclePortal* portal) {
    // The portal may be gone once the wait below is over, so it is looked up again through this
    // reference rather than the raw pointer.
    engine::Ref<ObstaclePortal> ref(portal);
    GameManager* gm = GameManager::Instance();
    if (gm)
        for (Character* c : gm->runnerStack)
            if (c) c->ageMonths = std::max(0, c->ageMonths + portal->m_ageAmount);  // never below 0, as pills and pools
    // The right portal's amount is negative, so abs turns -120 into a score of 120. The full
    // amount is paid even if the clamp at 0 took fewer months off a runner.
    if (portal->m_isRight && gm) gm->AddScore(std::abs(portal->m_ageAmount));
    VibrationManager::Vibrate(HapticTypes::HeavyImpact);
    portal->DestroyPortal();
    co_await engine::WaitForSeconds(0.05);
    if (ObstaclePortal* p = ref.Get())
        if (auto* row = p->GetComponentInParent<ObstaclePortalRow>()) row->DeactivateBarriers();
    // Released even if the portal has gone. Until this point the flag makes EnterPortal turn the
    // same runner away from the neighbouring portal.
    runner.timeTicking = false;
}

}  // namespace

void PortalPass::EnterPortal(Character& runner, ObstaclePortal* portal) {
    if (runner.timeTicking || !portal) return;
    // Set before the coroutine starts, so a second contact during the wait is refused.
    runner.timeTicking = true;
    runner.State<PortalPass>().currentObstaclePortal = portal;
    runner.StartCoroutine(PortalRoutine(runner, portal));
}

void RegisterPortalBehaviours(Behaviours& b) {
    b.contacts.Register(ObstaclePortal::kTag, {.enter = [](const Contact& c) {
        if (auto* portal = c.InParents<ObstaclePortal>()) PortalPass::EnterPortal(*c.front, portal);
    }});

    TrackSight sight = TrackSight::Of<ObstaclePortalRow>("PortalRow");
    // A row is binned at each of its portals.
    sight.bin = [](engine::Scene& scene, TrackBins& bins) {
        for (ObstaclePortalRow* row : scene.FindObjectsOfType<ObstaclePortalRow>(true))
            for (const ObstaclePortal* portal : {row->m_obstaclePortalLeft, row->m_obstaclePortalRight})
                if (portal) bins.Add(*row, portal->transform()->position());
    };
    sight.priority = kOfferPriority;
    sight.offer = [](const BotView& v, engine::Component& c, const auto& consider) {
        const auto& row = static_cast<const ObstaclePortalRow&>(c);
        if (row.alreadyDeactivated) return;
        // A judgement of 0 means the bot misreads this row; without a skill it reads every row
        // correctly.
        const bool misread = v.skill && v.skill->Judge(row.InstanceId(), 1) == 0;
        // The misread flips the test: normally the portal with -120 is offered, on a misread the
        // one with +120.
        for (const ObstaclePortal* portal : {row.m_obstaclePortalLeft, row.m_obstaclePortalRight})
            if (portal && (portal->m_ageAmount < 0) != misread)
                consider(v.Relative(portal->transform()->position()), v.Relative(portal->transform()->position()).x);
    };
    b.sights.Register(std::move(sight));
}

}  // namespace game
