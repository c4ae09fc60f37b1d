#pragma once
// Whether the autoplay bot steers the front runner: set by the program's --autoplay flag and by QA
// scripts ({"autoplay": true}); the runner's bot reads it every frame.
namespace game {

struct Autoplay {
    static inline bool enabled = false;
};

}  // namespace game
