/*
 * Sets up a pair of quiz portals, reacts to the one chosen and retires both. At start the row
 * draws an item pair, tosses for the side of the right answer and hands each portal its item, its
 * role and a signed age change. Setup stores the item and the role, and DestroyPortal and
 * BecomeInactive later rely on them. The contact handler passes the portal that was entered to the
 * front runner, and the row's DeactivateBarriers shuts down both sides once.
 */
#include "game/track/obstacle_portal.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/random.h"
#include "game/core/game_manager.h"
#include "game/runner/character.h"
#include "game/runner/contact_table.h"
#include "game/services/localization.h"
#include "game/track/obstacle.h"
#include "game/track/track_fx.h"
#include "game/track/track_templates.h"

namespace game {

engine::GameObject* ObstaclePortal::ShownItem() const {
    // An index outside the list yields null, which callers pass straight on to track_fx::Show.
    if (m_ItemID < 0 || size_t(m_ItemID) >= m_Items.size()) return nullptr;
    return m_Items[size_t(m_ItemID)].m_Item;
}

void ObstaclePortal::Setup(int itemID, bool isRight, bool showColors) {
    // With showColors off, both portals get the same guess colour, so the frame doesn't give the
    // answer away.
    const engine::Color32 frame = !showColors ? m_GuessColor : (isRight ? m_RightColor : m_WrongColor);
    if (m_Frame)
        if (auto* r = m_Frame->GetComponent<engine::MeshRenderer>()) r->material()->SetColor(ToVec4(frame));

    // at() throws on an index outside m_Items, so each id in the row's pairs must exist in the
    // item list of the portal that receives it.
    const PortalItem& item = m_Items.at(size_t(itemID));
    track_fx::Show(item.m_Item, true);
    if (m_HeaderText) m_HeaderText->text = Localization::instance().GetTranslation(item.m_ItemText);
    m_ItemID = itemID;
    m_IsRight = isRight;

    // The id and role are stored before this exit, so a portal without an item object still knows
    // whether it is the right one.
    if (!item.m_Item) return;
    engine::Transform* t = item.m_Item->transform();
    // The spin goes on the parent while bobbing and pulsing act on the item itself, so the
    // movements don't fight over one transform. An item without a parent doesn't spin.
    if (!item.m_NoRotation && t->parent()) track_fx::SpinForever(t->parent(), engine::Random::Range(1.5f, 2.5f));
    if (item.m_DoBobbing) {
        track_fx::BobForever(t, 0.15f, 0.5f);
        // The pulse target is relative to the item's own size: a scale of 2 swells to 2.15.
        track_fx::PulseForever(t, t->localScale().x * 1.075f, 0.4f);
    }
}

void ObstaclePortal::DestroyPortal() {
    if (m_IsRight) {
        track_fx::Show(m_PortalRightParticles, true);
        track_fx::PlaySoundOneShot(sound_correct, 0.5f);
    } else {
        track_fx::Show(m_PortalWrongParticles, true);
        track_fx::PlaySoundOneShot(sound_wrong, 0.5f);
    }
    track_fx::Show(m_Portal, false);
    track_fx::Show(ShownItem(), false);
    track_fx::PlaySoundOneShot(sound_destroy, 0.25f);
}

// Closes the portal without sound or burst. The collider goes first so no new contact arrives
// during the fade; header and item vanish at once.
void ObstaclePortal::BecomeInactive() {
    if (m_BoxCollider) m_BoxCollider->SetEnabled(false);
    if (m_HeaderText) m_HeaderText->SetEnabled(false);
    for (engine::GameObject* g : {m_Frame.Get(), m_Portal.Get()})
        if (g)
            if (auto* r = g->GetComponent<engine::MeshRenderer>()) track_fx::FadeAlpha(r->material(), 0.1f, 0.25f, this);
    track_fx::Show(m_Header, false);
    track_fx::Show(ShownItem(), false);
}

// Needs at least one pair, which Start makes sure of. Without a game manager there is no record of
// used pairs, so any pair may come up.
int ObstaclePortalRow::DrawPair() {
    const int count = int(m_ItemPairs.size());
    auto* gm = GameManager::Instance();
    if (!gm) return engine::Random::Range(0, count);
    // A level with more portal rows than pairs would draw forever; it repeats a pair instead.
    const auto& used = gm->m_PortalPairIDs;
    bool anyFree = false;
    for (int i = 0; i < count && !anyFree; ++i) anyFree = std::find(used.begin(), used.end(), i) == used.end();
    if (!anyFree) {
        engine::Log::Error("ObstaclePortalRow: every portal pair is already used in this level; one repeats");
        return engine::Random::Range(0, count);
    }
    // Draws at random until the manager accepts a pair. The check above makes sure an unused index
    // exists, without which this loop might not end.
    for (;;) {
        const int index = engine::Random::Range(0, count);
        if (gm->CheckPortalPairID(index)) return index;
    }
}

void ObstaclePortalRow::Start() {
    if (m_ItemPairs.empty() || !m_ObstaclePortalLeft || !m_ObstaclePortalRight) return;
    m_PairIndex = DrawPair();
    const glm::ivec2 pair = m_ItemPairs[size_t(m_PairIndex)];
    const bool rightOnRight = engine::Random::Range(0, 2) == 1;
    ObstaclePortal* right = rightOnRight ? m_ObstaclePortalRight : m_ObstaclePortalLeft;
    ObstaclePortal* wrong = rightOnRight ? m_ObstaclePortalLeft : m_ObstaclePortalRight;
    // In a pair, x is the right item and y the wrong one. The signs carry the outcome: with
    // m_AgeAmount at 24, the wrong portal gets +24 and the right one -24.
    wrong->Setup(pair.y, false, showColors);
    wrong->m_AgeAmount = m_AgeAmount;
    right->Setup(pair.x, true, showColors);
    right->m_AgeAmount = -m_AgeAmount;
}

void ObstaclePortalRow::DeactivateBarriers() {
    // Several contacts can ask for this, and the flag keeps the fades from being started again.
    if (alreadyDeactivated) return;
    alreadyDeactivated = true;
    if (m_ObstaclePortalLeft) m_ObstaclePortalLeft->BecomeInactive();
    if (m_ObstaclePortalRight) m_ObstaclePortalRight->BecomeInactive();
}

void RegisterPortalContacts(ContactTable& table) {
    // Registers enter only, unlike the gates, so staying inside a portal doesn't trigger it again.
    table.Register(ObstaclePortal::kTag, {.enter = [](const Contact& c) {
        if (auto* portal = c.InParents<ObstaclePortal>()) c.front->EnterPortal(portal);
    }});
}

}  // namespace game
