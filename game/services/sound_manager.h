#pragma once
// Every game sound goes through here, behind the one saved on/off switch of the settings panel.
// While sound is off the play requests do nothing at all; nothing is queued for later.
#include "engine/audio.h"
#include "engine/event.h"
#include "engine/singleton.h"

namespace game {

class SoundManager : public engine::SingletonMB<SoundManager> {
public:
    static constexpr const char* kSaveKey = "SoundOff";

    bool m_soundOff = false;
    engine::Ptr<engine::AudioSource> m_audioSource;  // on the manager's own object

    bool SoundOff() const { return m_soundOff; }
    // Raised as an event sound starts (the music dips under it).
    static inline engine::Event<> onEventSound;

    void Awake() override;

    // Restarts the manager's source with this clip (stops what it was playing).
    void PlaySound(const engine::AudioClipPtr& clip, bool loop, float volume, float pitch);
    // Overlapping play on the manager's source; the source's volume stays as it is.
    void PlaySoundOneShot(const engine::AudioClipPtr& clip, bool loop, float volume, float pitch);
    // PlaySound on an element's own source, for sounds that must stop with that element.
    void PlaySoundWithAudioSource(engine::AudioSource* source, const engine::AudioClipPtr& clip, bool loop,
                                  float volume, float pitch);
    // `selected` is true when the switch shows sound on.
    void OnSoundChanged(bool selected);
};

}  // namespace game
