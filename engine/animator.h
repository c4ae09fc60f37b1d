#pragma once
// Animation controller stand-in: a small state machine with parameters, states of a fixed length,
// transitions with conditions and cross-fades. It keeps time and state only; the renderer poses
// figures from the current state, the blend and its normalised time.
//
// Normalised time is state time / length and keeps growing past 1 (1.25 = a quarter into the
// second pass), for looping and non-looping states alike; a non-looping state simply holds its last
// pose. Play and CrossFade take effect at once. Transitions are evaluated once a frame, after the
// frame hooks and routines (the late step), so the parameter changes of one frame act together and
// fire at most one transition per layer. Parameters need no declaration: setting one creates it
// with the setter's type; reading an unknown one gives false / 0.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    bool IsName(const std::string& n) const { return name == n; }
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

enum class AnimatorChange { Play, CrossFade, Transition };

struct AnimatorHistoryEntry {
    int layer;
    std::string from;
    std::string to;
    AnimatorChange kind;
    double time;  // seconds of animator time when it happened
};

class Animator : public ComponentT<Animator> {
public:
    static constexpr int kMaxLayers = 4;
    static constexpr size_t kHistoryLength = 64;

    float speed = 1;

    // Controller set-up. The first state added to a layer is where that layer starts.
    void AddState(const std::string& name, float lengthSeconds, bool loop, int layer = 0);
    // `from` may be "*" for any state. Transitions live on the layer of `to`. With exit time the
    // transition waits until the source reaches `exitTime` (normalised) and its conditions hold;
    // without, conditions alone fire it. Triggers named in the conditions are consumed on firing.
    void AddTransition(const std::string& from, const std::string& to, std::vector<AnimatorCondition> conditions,
                       float durationSeconds, bool hasExitTime, float exitTime = 1.f);
    bool HasState(const std::string& name, int layer = 0) const;

    // Parameters.
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;

    // Blend from the current state into `state`. CrossFade's duration is a fraction of the
    // current state's length, as in the engine the game was written against; CrossFadeInFixedTime's
    // is seconds. The offset places the new state: normalised for CrossFade, seconds for the other.
    void CrossFade(const std::string& state, float normalizedDuration, int layer = 0, float normalizedTimeOffset = 0);
    void CrossFadeInFixedTime(const std::string& state, float seconds, int layer = 0, float fixedTimeOffset = 0);
    // Switches at once. Without a time, a state that is already playing keeps going and any other
    // starts from 0.
    void Play(const std::string& state, int layer = 0, std::optional<float> normalizedTime = std::nullopt);

    AnimatorStateInfo GetCurrentState(int layer = 0) const;  // the source while blending
    AnimatorStateInfo GetNextState(int layer = 0) const;     // the destination while blending, else empty
    bool IsInTransition(int layer = 0) const;
    float TransitionProgress(int layer = 0) const;  // 0..1 of the running blend, 0 when none
    int layerCount() const;

    // Recent state changes, oldest first (for tests and the QA state dump).
    const std::deque<AnimatorHistoryEntry>& history() const { return m_history; }

    void LateUpdate() override;
    // Advance by an explicit time (what the late step does with the frame's scaled time × speed).
    void Advance(float seconds);

private:
    struct State {
        std::string name;
        float length;
        bool loop;
    };
    struct Transition {
        std::string from;
        std::string to;
        std::vector<AnimatorCondition> conditions;
        float duration;
        bool hasExitTime;
        float exitTime;
    };
    struct Layer {
        std::vector<State> states;
        std::vector<Transition> transitions;
        int current = -1;
        float time = 0;
        int next = -1;
        float nextTime = 0;
        float blendElapsed = 0;
        float blendDuration = 0;
    };
    enum class ParamType { Bool, Trigger, Int, Float };
    struct Param {
        ParamType type;
        float value;
    };

    Layer* GetLayer(int layer, const char* what);
    const Layer* FindLayer(int layer) const;
    int FindState(const Layer& l, const std::string& name) const;
    int ResolveState(int layer, const std::string& name);
    void StartBlend(int layer, int state, float duration, float startTime, AnimatorChange kind);
    bool ConditionsHold(const Transition& t) const;
    void Record(int layer, const std::string& from, const std::string& to, AnimatorChange kind);
    void Evaluate(int layerIndex, Layer& l);
    static AnimatorStateInfo Info(const Layer& l, int state, float time);
    void WarnOnce(const std::string& text);

    std::vector<Layer> m_layers;
    std::map<std::string, Param> m_params;
    std::deque<AnimatorHistoryEntry> m_history;
    std::vector<std::string> m_warned;
    double m_clock = 0;
};

}  // namespace engine
