#pragma once
// A designer's `m_speedBoost` and `upgradesTimeLevel`; "m_SpeedBoost" is the data key. designer settings.
#include <string>
#include <vector>

namespace game {

struct Color {
    static const Color kWhite, kClear;
    float r = 0;
};

namespace save_keys {
inline constexpr const char* kLevel = "Level";
}

class Demo {
public:
    float m_speedBoost = 0;
    int upgradesTimeLevel = 0;
    float soundCashPickup = 0;
    int Count() const { return m_items; }
    void Move(float delay, int index);

private:
    int m_items = 0;
    std::vector<int> m_list;
};

struct Slot {
    int count = 0;
    int index = 0;
};

}  // namespace game
