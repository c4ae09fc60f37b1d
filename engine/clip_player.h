#pragma once
// Pre-made animations for props: a clip is a keyframed rotation of one transform with named events
// along it, and a ClipPlayer on the object plays one clip at a time on scaled time, at a speed kept
// per clip. Between two keys the angles move by the later key's easing, so a clip can spin several
// whole turns and slow down onto its last pose. A clip that ends holds its last pose and stops.
//
// Events fire once each as playback passes their time, in time order, however long the frame
// was; an event at 0 fires on the first frame of playback and one at the end on the last.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/tween.h"

namespace engine {

struct ClipKey {
    float time = 0;
    glm::vec3 localEulerAngles{0.f};
    Ease ease = Ease::Linear;  // how the angles reach this key from the one before
};

struct ClipEvent {
    float time = 0;
    std::string name;
};

struct AnimationClip {
    std::string name;
    std::vector<ClipKey> keys;      // ascending times
    std::vector<ClipEvent> events;  // any order; played in time order

    // The time of the last key or event.
    float length() const;
    // The angles at `time`: the first key's before it, the last key's after it.
    glm::vec3 Sample(float time) const;
};

class ClipPlayer : public ComponentT<ClipPlayer> {
public:
    std::vector<AnimationClip> clips;
    // What the clips turn; the player's own transform when unset.
    Ptr<Transform> target;
    // Raised with the event's name as playback passes it.
    Event<const std::string&> onClipEvent;

    // Adds a clip at speed 1, replacing one of the same name.
    void AddClip(AnimationClip clip);
    const AnimationClip* GetClip(const std::string& name) const;
    // The clip's playback speed (1 unless set); false for an unknown clip. Negative speeds count as 0.
    bool SetSpeed(const std::string& clip, float speed);
    float Speed(const std::string& clip) const;

    // Starts the clip from its beginning and shows its first pose at once; false for an unknown clip.
    bool Play(const std::string& name);
    // Stops where it is (the pose stays).
    void Stop();
    bool isPlaying() const { return m_playing >= 0; }
    // The clip playing or played last ("" before any), and the time reached in it.
    const std::string& currentClip() const;
    float time() const { return m_time; }

    void Update() override;

private:
    void Apply(const AnimationClip& clip, float time);
    void FireEvents(const AnimationClip& clip, float from, float to, bool includeEnd);

    std::vector<float> m_speeds;  // one per clip
    int m_playing = -1;
    int m_last = -1;
    float m_time = 0;
};

}  // namespace engine
