#pragma once
// Whether the autoplay bot steers the front runner: set by the program's --autoplay flag and by QA
// scripts ({"autoplay": true}); the runner's bot reads it every frame.
namespace game {

struct Autoplay {
    static inline bool enabled = false;
    // The bot also spends its coins between levels (--autoplay-buys): a random character in the
    // shop while it can pay for one, else the cheapest upgrade it can pay for, on every third
    // level or while it holds twice a character's price.
    static inline bool buys = false;
};

}  // namespace game
