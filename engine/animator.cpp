/*
 * Runs a state machine per layer on plain clocks; during a blend the source (`current`) and the
 * destination (`next`) advance side by side. CrossFade and fired transitions go through
 * StartBlend, while Play switches directly, and both routes record history. Each late step,
 * Advance moves the clocks, closes a blend that has run its length, then lets Evaluate start at
 * most one transition per layer. Layers run in index order and share one parameter map, so a
 * trigger consumed by layer 0 is already clear when layer 1 is evaluated. States are held by index
 * and need to exist before a transition can lead to them.
 */
#include "engine/animator.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene.h"

namespace engine {

// Creates layers on demand: asking for layer 2 on an empty animator also makes 0 and 1, which stay
// without a state until one is added. Growing the vector can move the layers, so do not keep a
// returned pointer across another call.
Animator::Layer* Animator::GetLayer(int layer, const char* what) {
    if (layer < 0 || layer >= kMaxLayers) {
        WarnOnce(std::string(what) + ": layer " + std::to_string(layer) + " does not exist");
        return nullptr;
    }
    if (layer >= static_cast<int>(m_layers.size())) m_layers.resize(static_cast<size_t>(layer) + 1);
    return &m_layers[static_cast<size_t>(layer)];
}

// The lookup for reading: it never creates a layer, so a query about a missing one returns nullptr
// and changes nothing.
const Animator::Layer* Animator::FindLayer(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(m_layers.size())) return nullptr;
    return &m_layers[static_cast<size_t>(layer)];
}

// Indices stay valid because states are appended or replaced in place, never removed. AddState
// keeps names unique within a layer.
int Animator::FindState(const Layer& l, const std::string& name) const {
    for (size_t i = 0; i < l.states.size(); ++i)
        if (l.states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Repeats are recognised by the whole text, so a bad name requested every frame is logged once per
// animator, while the same name on another layer is logged separately.
void Animator::WarnOnce(const std::string& text) {
    if (std::find(m_warned.begin(), m_warned.end(), text) != m_warned.end()) return;
    m_warned.push_back(text);
    std::string owner = gameObject() ? gameObject()->name : std::string("?");
    Log::Warning("Animator on '" + owner + "': " + text);
}

void Animator::AddState(const std::string& name, float lengthSeconds, bool loop, int layer) {
    Layer* l = GetLayer(layer, "AddState");
    if (!l) return;
    State s{name, std::max(0.f, lengthSeconds), loop};
    // Redefining a state keeps its index, so transitions, a running blend and the layer's clock
    // carry on with the new length and loop flag.
    if (int i = FindState(*l, name); i >= 0)
        l->states[static_cast<size_t>(i)] = s;
    else
        l->states.push_back(s);
    if (l->current < 0) {
        l->current = 0;
        l->time = 0;
    }
}

void Animator::AddTransition(const std::string& from, const std::string& to, std::vector<AnimatorCondition> conditions,
                             float durationSeconds, bool hasExitTime, float exitTime) {
    // The lowest layer that has a state named `to` takes the transition, even if higher layers
    // have one too. `from` is not checked here; it is compared by name when transitions are
    // evaluated.
    for (auto& l : m_layers) {
        if (FindState(l, to) < 0) continue;
        l.transitions.push_back({from, to, std::move(conditions), std::max(0.f, durationSeconds), hasExitTime, exitTime});
        return;
    }
    WarnOnce("AddTransition: unknown state '" + to + "'");
}

bool Animator::HasState(const std::string& name, int layer) const {
    const Layer* l = FindLayer(layer);
    return l && FindState(*l, name) >= 0;
}

// ---- parameters ----

void Animator::SetBool(const std::string& name, bool value) { m_params[name] = {ParamType::Bool, value ? 1.f : 0.f}; }
// Reads the stored number whatever setter wrote it, so an integer 3 counts as true. IsTriggerSet,
// in contrast, also requires the trigger type.
bool Animator::GetBool(const std::string& name) const {
    auto it = m_params.find(name);
    return it != m_params.end() && it->second.value != 0;
}
// Stays set across frames until a transition that names it fires or ResetTrigger clears it.
void Animator::SetTrigger(const std::string& name) { m_params[name] = {ParamType::Trigger, 1.f}; }
void Animator::ResetTrigger(const std::string& name) { m_params[name] = {ParamType::Trigger, 0.f}; }
bool Animator::IsTriggerSet(const std::string& name) const {
    auto it = m_params.find(name);
    return it != m_params.end() && it->second.type == ParamType::Trigger && it->second.value != 0;
}
// All parameter types share one float slot, which holds whole numbers exactly up to 16,777,216.
void Animator::SetInteger(const std::string& name, int value) { m_params[name] = {ParamType::Int, static_cast<float>(value)}; }
int Animator::GetInteger(const std::string& name) const {
    auto it = m_params.find(name);
    return it == m_params.end() ? 0 : static_cast<int>(it->second.value);
}
void Animator::SetFloat(const std::string& name, float value) { m_params[name] = {ParamType::Float, value}; }
float Animator::GetFloat(const std::string& name) const {
    auto it = m_params.find(name);
    return it == m_params.end() ? 0.f : it->second.value;
}

// ---- playing ----

int Animator::ResolveState(int layer, const std::string& name) {
    // A missing layer and a missing state both end as -1 with a warning. Any other result proves
    // the layer exists, which lets callers index m_layers directly.
    const Layer* l = FindLayer(layer);
    int i = l ? FindState(*l, name) : -1;
    if (i < 0) WarnOnce("unknown state '" + name + "' on layer " + std::to_string(layer));
    return i;
}

void Animator::Record(int layer, const std::string& from, const std::string& to, AnimatorChange kind) {
    // Dropping the oldest entry before adding keeps the history at 64 entries or fewer.
    if (m_history.size() >= kHistoryLength) m_history.pop_front();
    m_history.push_back({layer, from, to, kind, m_clock});
}

// Expects a valid layer and state index, as ResolveState or Evaluate provides.
void Animator::StartBlend(int layer, int state, float duration, float startTime, AnimatorChange kind) {
    Layer& l = m_layers[static_cast<size_t>(layer)];
    // A blend interrupted by a new one starts from the state the old one was heading to.
    if (l.next >= 0) {
        // If A is blending to B when C is requested, B becomes the source at the time it had
        // reached and A is dropped. The name recorded below is therefore B.
        l.current = l.next;
        l.time = l.nextTime;
        l.next = -1;
    }
    std::string from = l.current >= 0 ? l.states[static_cast<size_t>(l.current)].name : std::string();
    Record(layer, from, l.states[static_cast<size_t>(state)].name, kind);
    // With no duration the switch is immediate and `next` stays -1, so the layer does not count as
    // blending.
    if (duration <= 0) {
        l.current = state;
        l.time = startTime;
        return;
    }
    l.next = state;
    l.nextTime = startTime;
    l.blendElapsed = 0;
    l.blendDuration = duration;
}

void Animator::CrossFade(const std::string& state, float normalizedDuration, int layer, float normalizedTimeOffset) {
    int s = ResolveState(layer, state);
    if (s < 0) return;
    Layer& l = m_layers[static_cast<size_t>(layer)];
    // Picks the same source StartBlend will use, so the fraction refers to the right length. With
    // a 2 s source and a 1.2 s target, a duration of 0.25 blends for 0.5 s and an offset of 0.5
    // starts the target at 0.6 s.
    int source = l.next >= 0 ? l.next : l.current;
    float sourceLength = source >= 0 ? l.states[static_cast<size_t>(source)].length : 0.f;
    float targetLength = l.states[static_cast<size_t>(s)].length;
    StartBlend(layer, s, normalizedDuration * sourceLength, normalizedTimeOffset * targetLength, AnimatorChange::CrossFade);
}

void Animator::CrossFadeInFixedTime(const std::string& state, float seconds, int layer, float fixedTimeOffset) {
    int s = ResolveState(layer, state);
    if (s < 0) return;
    StartBlend(layer, s, seconds, fixedTimeOffset, AnimatorChange::CrossFade);
}

void Animator::Play(const std::string& state, int layer, std::optional<float> normalizedTime) {
    int s = ResolveState(layer, state);
    if (s < 0) return;
    Layer& l = m_layers[static_cast<size_t>(layer)];
    float length = l.states[static_cast<size_t>(s)].length;
    // Skipped without a history entry. During a blend, or with an explicit time, the call goes
    // through even for the current state: the blend is dropped and the clock is set anew.
    if (l.next < 0 && l.current == s && !normalizedTime) return;
    std::string from = l.current >= 0 ? l.states[static_cast<size_t>(l.current)].name : std::string();
    Record(layer, from, state, AnimatorChange::Play);
    l.next = -1;
    l.current = s;
    l.time = normalizedTime ? *normalizedTime * length : 0.f;
}

// ---- state queries ----

AnimatorStateInfo Animator::Info(const Layer& l, int state, float time) {
    if (state < 0) return {};
    const State& s = l.states[static_cast<size_t>(state)];
    // A state without length reads as fully played, which avoids dividing by zero and lets exit
    // times up to 1 pass.
    float n = s.length > 0 ? time / s.length : 1.f;
    return {s.name, n, s.length, s.loop};
}

AnimatorStateInfo Animator::GetCurrentState(int layer) const {
    const Layer* l = FindLayer(layer);
    return l ? Info(*l, l->current, l->time) : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::GetNextState(int layer) const {
    const Layer* l = FindLayer(layer);
    return l ? Info(*l, l->next, l->nextTime) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    const Layer* l = FindLayer(layer);
    return l && l->next >= 0;
}

float Animator::TransitionProgress(int layer) const {
    const Layer* l = FindLayer(layer);
    if (!l || l->next < 0 || l->blendDuration <= 0) return 0.f;
    return std::clamp(l->blendElapsed / l->blendDuration, 0.f, 1.f);
}

int Animator::layerCount() const { return static_cast<int>(m_layers.size()); }

// ---- stepping ----

bool Animator::ConditionsHold(const Transition& t) const {
    // All conditions must hold, so an empty list holds at once. A parameter that was never set
    // counts as 0: IfNot passes and so does Less than 1, while If fails.
    for (const auto& c : t.conditions) {
        auto it = m_params.find(c.parameter);
        float v = it == m_params.end() ? 0.f : it->second.value;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v != 0; break;
            case AnimatorConditionMode::IfNot: ok = v == 0; break;
            case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
            case AnimatorConditionMode::Less: ok = v < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
            case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Evaluate(int layerIndex, Layer& l) {
    // A blending layer starts no transition. Triggers set meanwhile are kept and can fire once the
    // blend has ended.
    if (l.current < 0 || l.next >= 0) return;
    const State& cur = l.states[static_cast<size_t>(l.current)];
    float normalized = cur.length > 0 ? l.time / cur.length : 1.f;
    // Transitions from any state are checked before the current state's own.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Transition& t : l.transitions) {
            bool any = t.from == "*";
            // The first pass takes only "*" transitions and the second only named ones. Within a
            // pass, the order in which they were added decides.
            if ((pass == 0) != any) continue;
            if (!any && t.from != cur.name) continue;
            // An any-state transition never restarts the state already playing.
            if (any && t.to == cur.name) continue;
            // The small tolerance absorbs rounding in the summed time. Normalised time keeps
            // growing, so an exit time of 0.9 is still met at 1.4; it is a minimum, not a moment
            // in each loop.
            if (t.hasExitTime && normalized + 1e-6f < t.exitTime) continue;
            if (!ConditionsHold(t)) continue;
            // Triggers are cleared only after every check has passed, so a refused transition
            // leaves them set. Bools and numbers keep their values.
            for (const auto& c : t.conditions) {
                auto it = m_params.find(c.parameter);
                if (it != m_params.end() && it->second.type == ParamType::Trigger) it->second.value = 0;
            }
            // The lookup cannot fail: AddTransition found `to` on this layer. Returning right
            // after keeps an instant transition from chaining into another in the same step.
            StartBlend(layerIndex, FindState(l, t.to), t.duration, 0.f, AnimatorChange::Transition);
            return;
        }
    }
}

void Animator::Advance(float seconds) {
    m_clock += seconds;
    for (size_t i = 0; i < m_layers.size(); ++i) {
        Layer& l = m_layers[i];
        if (l.current < 0) continue;
        l.time += seconds;
        if (l.next >= 0) {
            l.nextTime += seconds;
            l.blendElapsed += seconds;
            // A 0.1 s blend at 60 steps a second ends on the sixth step; the tolerance keeps
            // rounding from delaying it to a seventh. The destination keeps the time it gathered
            // while blending instead of restarting.
            if (l.blendElapsed + 1e-6f >= l.blendDuration) {
                l.current = l.next;
                l.time = l.nextTime;
                l.next = -1;
            }
        }
        // Runs after the blend check, so a layer whose blend has just ended can start its next
        // transition in the same step.
        Evaluate(static_cast<int>(i), l);
    }
}

// A speed of 0 freezes the clocks, but transitions are still evaluated and can fire on their
// conditions.
void Animator::LateUpdate() { Advance(Time::deltaTime() * speed); }

}  // namespace engine
