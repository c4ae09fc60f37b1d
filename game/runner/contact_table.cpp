/*
 * Stores the rows in a vector and keeps a map from tag to row position, so finding a tag needs no
 * scan. Registering adds to both together and clearing empties both, which keeps the stored
 * positions valid.
 */
#include "game/runner/contact_table.h"

#include "game/core/game_manager.h"
#include "game/core/character.h"

namespace game {

std::vector<Character*> Contact::EveryRunner() const {
    std::vector<Character*> out;
    if (gm)
        for (Character* c : gm->runnerStack)
            if (c) out.push_back(c);
    return out;
}

void Contact::Sound(const engine::AudioClipPtr& clip, float volume) { Character::PlayOneShot(clip, volume); }

ContactTable& ContactTable::Get() {
    static ContactTable table;
    return table;
}

void ContactTable::Clear() {
    m_rows.clear();
    m_index.clear();
}

void ContactTable::Register(std::string_view tag, ContactHandlers handlers) {
    auto it = m_index.find(std::string(tag));
    if (it == m_index.end()) {
        // The size is read before the push, so it is the position the new row is about to take.
        it = m_index.emplace(std::string(tag), m_rows.size()).first;
        m_rows.push_back({std::string(tag), {}});
    }
    m_rows[it->second].handlers = handlers;
}

const ContactHandlers* ContactTable::Find(const std::string& tag) const {
    auto it = m_index.find(tag);
    // This points into the vector, so registering a new tag afterwards may move the row and leave
    // the pointer stale.
    return it == m_index.end() ? nullptr : &m_rows[it->second].handlers;
}

}  // namespace game
