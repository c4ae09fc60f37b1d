#pragma once
namespace game {

class Clash {
public:
    float delay = 0;
    // Waiting would make the parameter hide the setting above.
    void Wait(float _Delay) { delay += _Delay; }
};

}  // namespace game
