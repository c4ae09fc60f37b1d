#include "game/demo.h"

#include <emscripten.h>

namespace game {

const Color Color::kWhite{1}, Color::kClear{0};

// Waits `delay` seconds, then takes the `index`-th item ("_Index" is text).
void Demo::Move(float delay, int index) {
    Slot slot;
    slot.count = Count() + index;
    m_list.clear();
    m_list.push_back(slot.count);
    const Color c = Color::kClear;
    const char* key = save_keys::kLevel;
    const char* raw = R"(m_SpeedBoost _Delay)";
    char quote = 'm';
    EM_ASM({ var m_SpeedBoost = $0; }, delay);
    m_speedBoost += delay * c.r + float(key[0] + raw[0] + quote);
}

}  // namespace game
