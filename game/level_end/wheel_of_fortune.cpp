/*
 * Runs the wheel from the runner's contact to the reported outcome. The contact row halts the
 * runners and turns the camera; a tap then enters StartSpin, which draws an entry by weight and
 * hands it to SpinRoutine for the clip, sounds and message. CompleteSpin either offers one respin
 * or goes on to Finish, which raises the shared event. m_state decides which taps count, and
 * m_hasAlreadySpun picks the weight list and closes the offer after the first spin.
 */
#include "game/level_end/wheel_of_fortune.h"

#include "engine/random.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "game/level_end/end_platform.h"
#include "game/runner/behaviours.h"
#include "game/services/localization.h"
#include "game/services/sound_manager.h"

namespace game {

// ---- the draw ----

int WheelOfFortunePickRateData::TotalWeight() const {
    int total = 0;
    for (const WheelOfFortunePickChance& c : m_wheelOfFortunePickRates) total += std::max(0, c.pickChance);
    return total;
}

const WheelOfFortuneAnimationData& WheelOfFortunePickRateData::EntryAt(int r) const {
    // Takes each weight off r until r falls inside one; a negative weight counts as 0, as in
    // TotalWeight. With weights 9, 15, 9 and r = 10, the first entry leaves 1, which is below 15,
    // so the second is drawn.
    for (const WheelOfFortunePickChance& c : m_wheelOfFortunePickRates) {
        const int w = std::max(0, c.pickChance);
        if (r < w) return c.animationData;
        r -= w;
    }
    return m_wheelOfFortunePickRates.back().animationData;
}

const WheelOfFortuneAnimationData& WheelOfFortunePickRateData::GetAnimationDataByPickRate() const {
    return EntryAt(engine::Random::Range(0, TotalWeight()));
}

// ---- the wheel ----

void WheelOfFortune::Awake() {
    m_soundManager = SoundManager::Instance();
    if (!m_animation) m_animation = GetComponentInChildren<engine::ClipPlayer>(true);
    if (m_animation) m_animation->onClipEvent.AddListener(this, &WheelOfFortune::OnClipEvent);
    if (WheelOfFortuneScreen* view = m_wheelOfFortuneView.Get()) {
        m_spinListener = view->SpinClicked().AddListener(this, &WheelOfFortune::StartSpin);
        m_noThanksListener = view->NoThanksClicked().AddListener(this, &WheelOfFortune::OnNoThanksClicked);
    }
}

void WheelOfFortune::OnDestroy() {
    // The event is static and outlives the wheel, so this drops every subscriber; whoever listens
    // for a later wheel must subscribe again.
    eventOnWheelOfFortuneFinished.RemoveAllListeners();
    if (WheelOfFortuneScreen* view = m_wheelOfFortuneView.Get()) {
        view->SpinClicked().RemoveListener(m_spinListener);
        view->NoThanksClicked().RemoveListener(m_noThanksListener);
    }
}

void WheelOfFortune::StartSpin() {
    // A tap racing the automatic spin, or a stray respin after the end, spins nothing.
    if (m_state != State::Waiting && m_state != State::RespinOffered) return;
    // Both lists are checked before the state changes, so a refused spin leaves the wheel as it
    // was and the draw never meets an empty list.
    if (m_pickRateData.TotalWeight() <= 0 || m_respinPickRateData.TotalWeight() <= 0) return;
    m_state = State::Spinning;
    ++m_spins;
    for (engine::GameObject* g : {m_wofCashParticles.Get(), m_wofHealthParticles.Get()})
        if (g) g->SetActive(false);
    for (engine::GameObject* g : {m_fountain1.Get(), m_fountain2.Get()})
        if (g) g->SetActive(true);
    // Kept in a member because OnNoThanksClicked reports it after the routine has ended.
    m_currentAnimationData =
        (m_hasAlreadySpun ? m_respinPickRateData : m_pickRateData).GetAnimationDataByPickRate();
    StartCoroutine(SpinRoutine(m_currentAnimationData));
}

// The data is taken by value, so the coroutine keeps its own copy across the waits.
engine::Routine WheelOfFortune::SpinRoutine(WheelOfFortuneAnimationData data) {
    if (engine::ClipPlayer* clips = m_animation) {
        clips->SetSpeed(data.m_animationName, data.m_animationSpeed);
        clips->Play(data.m_animationName);
    }
    co_await engine::WaitForSeconds(kSpinNoiseDelay);
    PlayOneShot(m_wheelSpin);
    // The result shows 0.25 + 2.75 = 3 seconds after the clip starts, counted by these waits and
    // not by the clip's length or speed.
    co_await engine::WaitForSeconds(kResultDelay);
    PlayOneShot(m_wheelEnd);
    bool known = true;
    switch (data.index) {
        case kCash:
            if (m_wofCashParticles) m_wofCashParticles->SetActive(true);
            ShowResult(wheelCashMsgs, kCashColor);
            break;
        case kAgeing: ShowResult(wheelAgeMsgs, kAgeColor); break;
        case kSmallHeal:
        case kBigHeal:
            if (m_wofHealthParticles) m_wofHealthParticles->SetActive(true);
            ShowResult(data.index == kSmallHeal ? wheelSmallHealMsgs : wheelBigHealMsgs, kHealColor);
            break;
        default: known = false; break;
    }
    // An unknown outcome skips the message and this wait but still reaches CompleteSpin, so the
    // wheel leaves Spinning.
    if (known) co_await engine::WaitForSeconds(kMessageTime);
    for (engine::GameObject* g : {m_fountain1.Get(), m_fountain2.Get()})
        if (g) g->SetActive(false);
    CompleteSpin(data.index);
    // Set after CompleteSpin, which reads the flag to tell the first spin from the respin; set
    // sooner, no respin would be offered.
    m_hasAlreadySpun = true;
}

void WheelOfFortune::CompleteSpin(int index) {
    // A big heal is as good as it gets; anything else on the first spin may be spun again.
    if (index != kBigHeal && !m_hasAlreadySpun) {
        m_state = State::RespinOffered;
        if (m_inGameView.Get())
            if (WheelOfFortuneScreen* view = m_wheelOfFortuneView.Get()) view->ShowRespinButton();
        return;
    }
    Finish(index);
}

void WheelOfFortune::OnNoThanksClicked() {
    if (m_state != State::RespinOffered) return;
    Finish(m_currentAnimationData.index);
}

void WheelOfFortune::Finish(int index) {
    m_state = State::Finished;
    eventOnWheelOfFortuneFinished.Invoke(index);
}

void WheelOfFortune::ShowResult(const std::vector<std::string>& messages, engine::Color32 color) {
    HudPort* hud = m_inGameView.Get();
    if (!hud || messages.empty()) return;
    const std::string& key = messages[size_t(engine::Random::Range(0, int(messages.size())))];
    hud->ShowMessage(Localization::instance().GetTranslation(key), kMessageTime, engine::Pack(color), kMessageFontSize);
}

void WheelOfFortune::PlayOneShot(const engine::AudioClipPtr& clip) {
    if (SoundManager* sound = m_soundManager.Get(); sound && clip) sound->PlaySoundOneShot(clip, false, 1.f, 1.f);
}

void WheelOfFortune::OnClipEvent(const std::string& name) {
    if (name != "Peg" || !m_pointer) return;
    // The flap kicks up as a peg passes and drops back before the next one.
    engine::Transform* pointer = m_pointer;
    // A flick still easing back is ended first, or it would go on turning the pointer against the
    // new one.
    engine::TweenManager::Get().KillByTarget(pointer);
    pointer->SetLocalEulerAngles({0.f, 0.f, 24.f});
    engine::DoLocalRotate(pointer, glm::vec3(0.f), 0.12f).SetEase(engine::Ease::OutQuad);
}

// ---- the runner's contact ----

namespace {

// Every runner stops in front of the wheel; the camera turns to it and the wheel screen opens.
void StopAtTheWheel(const Contact& c) {
    c.other->SetEnabled(false);
    for (Character* r : c.EveryRunner()) {
        r->SetAnimState(AnimState::Idle);
        r->ageingPaused = true;
    }
    // The speed tweens end before the speed is zeroed, since one still running could write its own
    // value over it.
    engine::TweenManager::Get().KillById(Character::kSpeedTweenId);
    engine::TweenManager::Get().KillById(Character::kOutsideSpeedTweenId);
    c.front->speedForward = 0;
    c.front->locked = true;
    c.front->State<EndRun>().inEnd = true;
    if (c.gm) c.gm->MoveToWheelCam();
}

}  // namespace

void WheelOfFortune::RegisterBehaviours(Behaviours& b) { b.contacts.Register("Wheel", {.enter = StopAtTheWheel}); }

}  // namespace game
