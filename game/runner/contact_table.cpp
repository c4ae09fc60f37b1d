/*
 * Keeps contact handlers in a vector of rows, with a hash index from each tag to its row number,
 * so lookup by tag is quick while a walk over the rows keeps the listed order. The constructor
 * lays down a row with empty handlers for each listed tag. The first call to Get then lets
 * RegisterGameContacts fill those rows in place, so the order of registration does not change
 * their order.
 */
#include "game/runner/contact_table.h"

#include "game/core/game_manager.h"
#include "game/runner/character.h"
#include "game/services/sound_manager.h"

namespace game {

namespace {

// Every tag the runner reacts to, in the order it tests them. Each row's handlers come from the
// element that owns the tag.
constexpr std::string_view kContactTags[] = {
    "Obstacle",     "ObstaclePortal", "ObstacleTransparent",  "LaneBarrier", "InstantDeath", "Car",
    "RoadEnd",      "Pill",           "Cash",                 "HealPool",    "DeathPool",    "HealPoolRun",
    "DeathPoolRun", "Checkpoint",     "x1",                   "x2",          "x3",           "x4",
    "x5",           "x6",             "CashGrab",             "Finish",      "FinishLine",   "Wheel",
    "LoveOfLife",   "Player",         "ATM",                  "ItemDispenser", "ATMDestroy", "ItemDispenserDestroy",
    "EndSection",   "BridgeButton",   "BridgeEnter",          "BridgeExit",  "Pothole",      "JumpEnter",
    "JumpExit",
};

}  // namespace

std::vector<Character*> Contact::EveryRunner() const {
    std::vector<Character*> out;
    // Null entries are left out, so handlers may use each returned pointer without a check.
    if (gm)
        for (Character* c : gm->runnerStack)
            if (c) out.push_back(c);
    return out;
}

void Contact::Sound(const engine::AudioClipPtr& clip, float volume) {
    if (!clip) return;
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySoundOneShot(clip, false, volume, 1.f);
}

ContactTable::ContactTable() {
    for (std::string_view tag : kContactTags) {
        // The size is read before the push, which makes it the number of the row about to be
        // added.
        m_index.emplace(std::string(tag), m_rows.size());
        m_rows.push_back({std::string(tag), {}});
    }
}

ContactTable& ContactTable::Get() {
    // Built once, on first use. Code running under RegisterGameContacts must use the table it is
    // given, as calling Get there would re-enter this initialisation.
    static ContactTable table = [] {
        ContactTable t;
        RegisterGameContacts(t);
        return t;
    }();
    return table;
}

void ContactTable::Register(std::string_view tag, ContactHandlers handlers) {
    auto it = m_index.find(std::string(tag));
    if (it == m_index.end()) {
        it = m_index.emplace(std::string(tag), m_rows.size()).first;
        m_rows.push_back({std::string(tag), {}});
    }
    // Replaces all three phases together: registering just an enter handler clears an earlier stay
    // or exit.
    m_rows[it->second].handlers = handlers;
}

// The pointer leads into m_rows, so a later Register that adds a row can invalidate it.
const ContactHandlers* ContactTable::Find(const std::string& tag) const {
    auto it = m_index.find(tag);
    return it == m_index.end() ? nullptr : &m_rows[it->second].handlers;
}

}  // namespace game
