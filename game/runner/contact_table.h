#pragma once
// The runner's contact table: the tags a runner's trigger volume reacts to, each with its handlers
// for first touch, continued touch and separation, found by the tag of the volume touched (a tag
// has one row, so no order between rows matters). The element that owns a tag registers its row
// from its own unit, so a new element adds a registration and never edits the runner. A tag
// without a row, or a phase without a handler, does nothing.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"
#include "engine/physics.h"

namespace game {

class Character;
class GameManager;

// One contact as a handler sees it.
struct Contact {
    engine::Collider* other;  // the tagged volume touched
    Character* runner;        // the runner whose volume touched it
    Character* front;         // the front runner of the stack: actions go to it unless they name every runner
    GameManager* gm;          // null outside a game
    const std::string& tag;
    engine::Collider* volume;  // the runner's own volume that touched it

    // The first T on the touched volume or its parents, or null.
    template <class T>
    T* InParents() const {
        return other->GetComponentInParent<T>();
    }
    // Every runner of the stack, front first.
    std::vector<Character*> EveryRunner() const;
    // A one-shot sound through the sound manager; nothing for a missing clip.
    static void Sound(const engine::AudioClipPtr& clip, float volume);
};

using ContactHandler = void (*)(const Contact&);

struct ContactHandlers {
    ContactHandler enter = nullptr;  // first touch
    ContactHandler stay = nullptr;   // every physics step of continued touch
    ContactHandler exit = nullptr;   // separation
};

class ContactTable {
public:
    struct Row {
        std::string tag;
        ContactHandlers handlers;
    };

    // The game's table (filled by RegisterGameBehaviours).
    static ContactTable& Get();

    // Sets a tag's handlers, replacing what was registered for it; a new tag's row comes after the
    // others.
    void Register(std::string_view tag, ContactHandlers handlers);
    void Clear();
    // The handlers of a tag, or null when it has no row.
    const ContactHandlers* Find(const std::string& tag) const;
    const std::vector<Row>& Rows() const { return m_rows; }

private:
    std::vector<Row> m_rows;
    std::unordered_map<std::string, size_t> m_index;
};

}  // namespace game
