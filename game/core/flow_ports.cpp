/*
 * Keeps listeners under increasing ids and calls them with an int in the order they subscribed.
 */
#include "game/core/flow_ports.h"

#include <algorithm>

namespace game {

int IntEvent::Subscribe(Listener listener) {
    m_listeners.emplace_back(m_nextId, std::move(listener));
    return m_nextId++;
}

void IntEvent::Unsubscribe(int id) {
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(), [id](const auto& e) { return e.first == id; }),
                      m_listeners.end());
}

void IntEvent::Raise(int value) const {
    // Listeners may subscribe or unsubscribe while running; one removed mid-raise still gets this
    // value.
    auto copy = m_listeners;
    for (auto& [id, fn] : copy)
        if (fn) fn(value);
}

}  // namespace game
