#include "game/runner/age_label.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/mathf.h"
#include "engine/maths.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/text_layout.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "game/runner/runner_hooks.h"
#include "game/services/localization.h"
#include "game/services/sound_manager.h"

namespace game {

namespace {

constexpr float kGap = 6.f;         // pixels kept between the label and a number
constexpr float kFollowRate = 12.f; // how fast the label slides to its place
constexpr float kGainedHold = 1.2f; // the count stays this long after the wait
constexpr float kRateTime = 0.5f;   // smoothing of the ageing rate
constexpr float kPulse = 0.14f;     // the warning pulse's growth
// A frame that adds more than this is a jump (a portal, a prize), not the steady ageing whose rate
// foretells old age.
constexpr int kJumpMonths = 12;

// Moves [lo, hi] into [roomLo, roomHi]; a span wider than the room is centred on it.
float FitSpan(float lo, float hi, float roomLo, float roomHi) {
    if (hi - lo > roomHi - roomLo) return (roomLo + roomHi - lo - hi) * 0.5f;
    if (lo < roomLo) return roomLo - lo;
    if (hi > roomHi) return roomHi - hi;
    return 0.f;
}

bool Overlaps(const engine::UiRect& a, const engine::UiRect& b) {
    return a.min.x < b.max.x + kGap && b.min.x < a.max.x + kGap && a.min.y < b.max.y + kGap && b.min.y < a.max.y + kGap;
}

engine::UiRect Shifted(engine::UiRect r, glm::vec2 d) { return {r.min + d, r.max + d}; }

// A text of the label's face: its box in face units around its own position.
void AddText(const engine::TextLabel* t, glm::vec2* lo, glm::vec2* hi) {
    if (!t || !t->isActiveAndEnabled() || t->DisplayText().empty()) return;
    const engine::TextBlock block = engine::TextMeasure::Current().Measure(t->DisplayText(), engine::LabelStyle(*t));
    const glm::vec2 half = block.size * t->fontSize * glm::vec2(t->transform()->localScale()) * 0.5f;
    const glm::vec2 at(t->transform()->localPosition());
    *lo = glm::min(*lo, at - half);
    *hi = glm::max(*hi, at + half);
}

}  // namespace

engine::UiRect AgeLabel::Room() {
    const float w = float(engine::Screen::width()), h = float(engine::Screen::height());
    const float side = kSideMargin * std::min(w, h);
    return {{side, kBottomMargin * h}, {w - side, h * (1.f - kTopBand)}};
}

void AgeLabel::Update() {
    Character* c = runner;
    if (!c) return;
    CountWait();
    Warn();
}

// The months a gate's wait adds, counted from the moment the runner stopped at it.
void AgeLabel::CountWait() {
    Character* c = runner;
    const bool waiting = c->timeTicking && !c->isDead;
    if (waiting && !m_waiting) m_waitStartAge = c->ageMonths;
    m_waiting = waiting;
    if (waiting) {
        m_gained = std::max(0, c->ageMonths - m_waitStartAge);
        m_gainedHold = kGainedHold;
    } else if (m_gainedHold > 0.f) {
        m_gainedHold -= engine::Time::deltaTime();
        if (m_gainedHold <= 0.f) m_gained = 0;
    }
    if (engine::TextLabel* t = gained) {
        const std::string text = m_gained > 0 ? Localization::instance().GetTranslation(kGainedKey, std::to_string(m_gained)) : "";
        if (t->text != text) t->text = text;
        t->color.w = t->outlineColor.w = m_waiting ? 1.f : std::clamp(m_gainedHold / 0.4f, 0.f, 1.f);
    }
}

// Old age announces itself: at the rate the runner ages now it would die within a few seconds.
void AgeLabel::Warn() {
    Character* c = runner;
    const float dt = engine::Time::deltaTime();
    if (dt > 0.f) {
        const int step = c->ageMonths - m_lastAge;
        const float now = step > 0 && step <= kJumpMonths ? float(step) / dt : 0.f;
        m_rate += (now - m_rate) * engine::mathf::Clamp(dt / kRateTime, 0.f, 1.f);
    }
    m_lastAge = c->ageMonths;
    GameManager* gm = GameManager::Instance();
    const int left = c->m_maxAge - c->ageMonths;
    // On the staircase passing the death age ends the level well, and no warning is due.
    // Past the death age the runner still lives while its body turns senior: warned all the same.
    const bool due = gm && gm->gameStarted && c->frontRunner && !c->isDead && !c->ageingPaused &&
                     !RunnerHooks::Get().IsAgeHarmless(*c) &&
                     (left < 0 || (m_rate > 0.f && float(left) <= m_rate * kWarnSeconds));
    if (due && !m_warning) m_beatClock = 0.f;  // the first beat at once
    m_warning = due;
    float pulse = 1.f;
    bool lit = false;
    if (m_warning) {
        m_beatClock -= dt;
        if (m_beatClock <= 0.f) {
            m_beatClock += kBeat;
            if (SoundManager* sm = SoundManager::Instance(); sm && heartbeat) sm->PlaySoundOneShot(heartbeat, false, 1.f, 1.f);
        }
        // A beat swells the label at once and lets it go over the rest of the period.
        const float phase = 1.f - std::clamp(m_beatClock / kBeat, 0.f, 1.f);
        pulse = 1.f + kPulse * std::max(0.f, 1.f - phase * 3.f);
        lit = phase < 0.25f;
    }
    if (engine::Transform* p = panel) p->SetLocalScale(glm::vec3(pulse));
    if (engine::MeshRenderer* f = flash) f->SetEnabled(lit);
}

void AgeLabel::LateUpdate() {
    Character* c = runner;
    engine::Camera* cam = engine::Camera::main();
    if (!c || !panel || !cam) return;
    Place(*cam);
}

bool AgeLabel::BoxAtRest(const engine::Camera& cam, engine::UiRect* box, glm::vec2* unitPixels) const {
    const Character* c = runner;
    if (!c || !c->labelObject || !c->labelObject->activeInHierarchy()) return false;
    const engine::Transform* face = c->labelObject->transform();
    const glm::vec3 at = face->position();
    const glm::vec3 p0 = cam.WorldToScreenPoint(at);
    if (p0.z <= cam.nearClipPlane) return false;
    const glm::vec3 px = cam.WorldToScreenPoint(at + face->TransformDirection({1.f, 0.f, 0.f}) * face->lossyScale().x);
    const glm::vec3 py = cam.WorldToScreenPoint(at + face->TransformDirection({0.f, 1.f, 0.f}) * face->lossyScale().y);
    *unitPixels = {std::max(1e-3f, glm::length(glm::vec2(px - p0))), std::max(1e-3f, glm::length(glm::vec2(py - p0)))};
    // The plate, the label's text and the count above it, in face units, scaled with the pulse.
    glm::vec2 hi(kPlateWidth * 0.5f, kPlateHeight * 0.5f), lo = -hi;
    AddText(c->labelText, &lo, &hi);
    AddText(gained, &lo, &hi);
    const float scale = panel ? panel->localScale().x : 1.f;
    *box = {glm::vec2(p0) + lo * scale * *unitPixels, glm::vec2(p0) + hi * scale * *unitPixels};
    return true;
}

bool AgeLabel::ScreenBox(engine::UiRect* out) const {
    engine::Camera* cam = engine::Camera::main();
    engine::UiRect box;
    glm::vec2 unit;
    if (!cam || !BoxAtRest(*cam, &box, &unit)) return false;
    *out = Shifted(box, m_offset * unit);
    return true;
}

void AgeLabel::Place(const engine::Camera& cam) {
    Character* c = runner;
    engine::UiRect box;
    glm::vec2 unit;
    if (!BoxAtRest(cam, &box, &unit)) {
        m_offset = glm::vec2(0.f);
        m_side = 0.f;
        m_placed = false;
        return;
    }
    // The numbers near the runner: what the label keeps off, and, facing the camera, drawn over
    // the runner's body.
    std::vector<engine::UiRect> keep;
    if (c->frontRunner)
        if (engine::Scene* scene = gameObject()->scene()) {
            const glm::vec3 here = c->transform()->position();
            for (engine::TextLabel* l : engine::TextLabel::In(*scene).items) {
                if (!l || !l->keepClear) continue;
                const float dist = glm::distance(l->transform()->position(), here);
                if (l->faceCamera) l->depthTest = dist >= kOnTopDistance;
                engine::UiRect r;
                if (dist < kNearDistance && engine::WorldLabelDrawn(*l, cam) && engine::PlaceWorldLabel(*l, cam).ScreenRect(cam, &r))
                    keep.push_back(r);
            }
        }
    const engine::UiRect room = Room();
    glm::vec2 d(FitSpan(box.min.x, box.max.x, room.min.x, room.max.x), FitSpan(box.min.y, box.max.y, room.min.y, room.max.y));
    // Up or down past the numbers it would cover: the nearer way that stays in the room, keeping
    // to the way it went last when both do, so it does not flicker between the two.
    for (int pass = 0; pass < 8; ++pass) {
        const engine::UiRect b = Shifted(box, d);
        float lo = 1e30f, hi = -1e30f;
        for (const engine::UiRect& r : keep)
            if (Overlaps(b, r)) lo = std::min(lo, r.min.y), hi = std::max(hi, r.max.y);
        if (lo > hi) break;
        const float up = hi + kGap - b.min.y, down = lo - kGap - b.max.y;
        const bool upFits = b.max.y + up <= room.max.y, downFits = b.min.y + down >= room.min.y;
        bool goUp = std::abs(up) <= std::abs(down);
        if (upFits && downFits && m_side != 0.f) goUp = m_side > 0.f;
        else if (upFits != downFits) goUp = upFits;
        d.y += goUp ? up : down;
        m_side = goUp ? 1.f : -1.f;
    }
    if (keep.empty()) m_side = 0.f;
    const glm::vec2 target = d / unit;
    m_offset = m_placed ? m_offset + (target - m_offset) * engine::mathf::Clamp(kFollowRate * engine::Time::deltaTime(), 0.f, 1.f)
                        : target;
    // A slide that would pass over a number jumps instead.
    const engine::UiRect sliding = Shifted(box, m_offset * unit);
    if (std::any_of(keep.begin(), keep.end(), [&](const engine::UiRect& r) { return Overlaps(sliding, r); })) m_offset = target;
    // The slide never takes it out of the room, even while the text grows under way.
    const engine::UiRect now = Shifted(box, m_offset * unit);
    m_offset += glm::vec2(FitSpan(now.min.x, now.max.x, room.min.x, room.max.x), FitSpan(now.min.y, now.max.y, room.min.y, room.max.y)) / unit;
    m_placed = true;
    panel->SetLocalPosition({m_offset.x, m_offset.y, 0.f});
}

}  // namespace game
