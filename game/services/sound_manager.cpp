/*
 * Starts clips on audio sources behind one saved mute flag. Awake loads the flag and finds or adds
 * the manager's own source, which the play calls without a source argument use. Each play path
 * tests the flag first, so a muted request leaves the source's clip and settings as they were.
 */
#include "game/services/sound_manager.h"

#include "engine/scene.h"
#include "engine/store.h"

namespace game {

void SoundManager::Awake() {
    SingletonMB::Awake();
    m_SoundOff = engine::SaveStore::Load(kSaveKey, false);
    m_AudioSource = GetComponent<engine::AudioSource>();
    if (!m_AudioSource) {
        m_AudioSource = gameObject()->AddComponent<engine::AudioSource>();
        m_AudioSource->playOnAwake = false;
    }
}

void SoundManager::PlaySound(const engine::AudioClipPtr& clip, bool loop, float volume, float pitch) {
    PlaySoundWithAudioSource(m_AudioSource, clip, loop, volume, pitch);
}

void SoundManager::PlaySoundOneShot(const engine::AudioClipPtr& clip, bool loop, float volume, float pitch) {
    if (m_SoundOff || !m_AudioSource) return;
    m_AudioSource->clip = clip;
    m_AudioSource->loop = loop;
    m_AudioSource->pitch = pitch;
    m_AudioSource->PlayOneShot(clip, volume);
}

void SoundManager::PlaySoundWithAudioSource(engine::AudioSource* source, const engine::AudioClipPtr& clip, bool loop,
                                            float volume, float pitch) {
    if (m_SoundOff || !source) return;
    source->clip = clip;
    source->loop = loop;
    source->pitch = pitch;
    source->volume = volume;
    source->Play();
}

// The stored value is the opposite of the switch: `_Selected` true saves false. False is also the
// default Awake loads with, so sound starts on when nothing has been saved.
void SoundManager::OnSoundChanged(bool _Selected) {
    m_SoundOff = !_Selected;
    engine::SaveStore::Save(kSaveKey, m_SoundOff);
    // Off means silent now: a loop or a long effect already sounding stops with the switch.
    if (m_SoundOff)
        if (engine::Scene* scene = engine::Scene::Active())
            for (engine::AudioSource* source : scene->FindObjectsOfType<engine::AudioSource>(true)) source->Stop();
}

}  // namespace game
