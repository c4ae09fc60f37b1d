/*
 * Plays clips on the manager's own source or on one a caller hands in, and drops each request
 * while the saved switch is off. Awake loads the switch and makes sure a source exists, so it has
 * to run before the manager's own source can sound. An accepted request raises onEventSound after
 * its play call.
 */
#include "game/services/sound_manager.h"

#include "engine/scene.h"
#include "engine/store.h"

namespace game {

void SoundManager::Awake() {
    SingletonMB::Awake();
    m_soundOff = engine::SaveStore::Load(kSaveKey, false);
    m_audioSource = GetComponent<engine::AudioSource>();
    if (!m_audioSource) {
        // A source added here must not start by itself; one already on the object keeps its own
        // settings.
        m_audioSource = gameObject()->AddComponent<engine::AudioSource>();
        m_audioSource->playOnAwake = false;
    }
}

void SoundManager::PlaySound(const engine::AudioClipPtr& clip, bool loop, float volume, float pitch) {
    PlaySoundWithAudioSource(m_audioSource, clip, loop, volume, pitch);
}

void SoundManager::PlaySoundOneShot(const engine::AudioClipPtr& clip, bool loop, float volume, float pitch) {
    if (m_soundOff || !m_audioSource) return;
    m_audioSource->clip = clip;
    m_audioSource->loop = loop;
    m_audioSource->pitch = pitch;
    m_audioSource->PlayOneShot(clip, volume);
    onEventSound.Invoke();
}

void SoundManager::PlaySoundWithAudioSource(engine::AudioSource* source, const engine::AudioClipPtr& clip, bool loop,
                                            float volume, float pitch) {
    if (m_soundOff || !source) return;
    source->clip = clip;
    source->loop = loop;
    source->pitch = pitch;
    source->volume = volume;
    source->Play();
    onEventSound.Invoke();
}

void SoundManager::OnSoundChanged(bool selected) {
    m_soundOff = !selected;
    // The saved value is the inverse of the switch, so the load default of false leaves sound on
    // for a first run.
    engine::SaveStore::Save(kSaveKey, m_soundOff);
    // Off means silent now: a loop or a long effect already sounding stops with the switch.
    if (m_soundOff)
        if (engine::Scene* scene = engine::Scene::Active())
            for (engine::AudioSource* source : scene->FindObjectsOfType<engine::AudioSource>(true)) source->Stop();
}

}  // namespace game
