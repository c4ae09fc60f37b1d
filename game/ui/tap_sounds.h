#pragma once
// Every tap on a button or switch is heard: a tap whose own handler played nothing by the end of
// its frame gets the screens' button sound. Taps that play their own sound keep only theirs.
#include "engine/audio.h"
#include "engine/object.h"

namespace game {

class TapSounds : public engine::ComponentT<TapSounds> {
public:
    float m_volume = 0.7f;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    int m_listener = 0;
    bool m_pending = false;
    const engine::AudioPlay* m_lastPlayAtTap = nullptr;
};

}  // namespace game
