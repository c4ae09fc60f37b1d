#include "game/level_end/end_platform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/mathf.h"
#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/tween_shortcuts.h"
#include "engine/maths.h"
#include "game/core/game_manager.h"
#include "game/level_end/level_end_templates.h"
#include "game/level_end/wheel_of_fortune.h"
#include "game/config/ab_testing_manager.h"
#include "game/level_end/grave_platform.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/runner/runner_settings.h"
#include "game/services/sound_manager.h"

namespace game {

namespace {

void Show(engine::GameObject* g) {
    if (g) g->SetActive(true);
}

// Appending (rather than "x" + text) also keeps gcc 12's false -Wrestrict alarm away.
std::string Multiplier(const char* prefix, float value) {
    std::string out = prefix;
    out += engine::FormatF1(value);
    return out;
}

}  // namespace

// A float base of 1.3 is really about 1.29999995, so three tenths more, times ten, falls just
// short of 16. Rounding makes it 16 and the division gives 1.6.
float EndMultiplier(float base, int tenths) {
    // Ties away from zero, as the labels' one-decimal format rounds.
    return float(std::round((double(base) + 0.1 * double(tenths)) * 10.0) / 10.0);
}

// ---- EndPlatform ----

void EndPlatform::Awake() {
    // Each pickup is drawn on its own, so a platform may show none of them or all of them.
    for (engine::GameObject* c : cash)
        if (c) c->SetActive(engine::Random::Range(0, kCashOdds) == 0);
}

void EndPlatform::ActivateWheelOfFortune(bool active) {
    if (wof) wof->SetActive(active);
}

void EndPlatform::SetStairStepIndex(int stepIndex) {
    if (stepIndex == m_currentStairStepIndex) return;
    m_currentStairStepIndex = stepIndex;
    StepReached();
}

void EndPlatform::StepReached() {
    if (m_stepsMiscellaneous.empty()) return;
    m_currentStairStepIndex = std::clamp(m_currentStairStepIndex, 0, int(m_stepsMiscellaneous.size()) - 1);
    const StepMiscellaneous& step = m_stepsMiscellaneous[size_t(m_currentStairStepIndex)];
    // Turned about the flap's own hinge from wherever it is, so a flap the designer tilted keeps its tilt.
    const glm::quat turn = engine::maths::AngleAxis(glm::radians(kFlapTurn), glm::vec3(1.f, 0.f, 0.f));
    for (engine::GameObject* flap : {step.leftObject, step.rightObject}) {
        if (!flap) continue;
        engine::Transform* t = flap->transform();
        engine::DoLocalRotateQuaternion(t, t->localRotation() * turn, kFlapTime).SetEase(engine::Ease::OutBounce);
    }
    Show(step.leftConfetti);
    Show(step.rightConfetti);
}

void EndPlatform::OpenHeavenGates() {
    if (engine::GameObject* left = m_heavenGates.leftObject)
        engine::DoLocalRotate(left->transform(), {0.f, -kDoorAngle, 0.f}, kDoorTime, engine::RotateMode::Fast)
            .SetEase(engine::Ease::OutBounce);
    if (engine::GameObject* right = m_heavenGates.rightObject)
        engine::DoLocalRotate(right->transform(), {0.f, kDoorAngle, 0.f}, kDoorTime, engine::RotateMode::Fast)
            .SetEase(engine::Ease::OutBounce);
    Show(m_heavenGates.leftConfetti);
    Show(m_heavenGates.rightConfetti);
}

// With 7 steps and base 1.0, index 5 gives "x 1.5", and the top index 6 gives 6 - 1 + 5 = 10
// tenths, "x2.0". That is the ten tenths CashGrab pays, so the two must change together.
std::string EndPlatform::StepLabel(int index, int stepCount, float multiplierBase) {
    if (index < stepCount - 1) return Multiplier("x ", EndMultiplier(multiplierBase, index));
    return Multiplier("x", EndMultiplier(multiplierBase, index - 1 + 5));
}

float EndPlatform::CurrentMultiplierBase() {
    // The same source the runner's end steps read, so the labels always show what a step pays.
    GameManager* gm = GameManager::Instance();
    if (const RunnerUpgradesPort* upgrades = FindPort<RunnerUpgradesPort>(); upgrades && gm)
        return upgrades->MultiplierBase(gm->upgradesMultiplierLevel);
    return RunnerSettings::Get().multiplierBase;
}

void EndPlatform::RefreshStepsLabels() {
    const float base = CurrentMultiplierBase();
    const int count = int(m_stepsMiscellaneous.size());
    for (int i = 0; i < count; ++i)
        for (engine::TextLabel* label : m_stepsMiscellaneous[size_t(i)].labels)
            if (label) label->text = StepLabel(i, count, base);
}

// ---- EndSection ----

void EndSection::SetMultiplier(float multiplier) {
    m_multiplierValue = multiplier;
    if (m_label) m_label->text = Multiplier("x", multiplier);
}

void EndSection::SetMaterial(const engine::MaterialPtr& mat) {
    if (m_meshRenderer) m_meshRenderer->SetSharedMaterial(mat);
}

void EndSection::ActivateConfetti() {
    Show(m_confetti1);
    Show(m_confetti2);
    if (m_boxCollider) m_boxCollider->SetEnabled(false);
    GameManager* gm = GameManager::Instance();
    if (SoundManager* sound = SoundManager::Instance(); sound && gm)
        sound->PlaySoundOneShot(gm->soundConfettiFlag, false, kConfettiVolume, 1.f);
}

// ---- the runner's contact ----

namespace {

// Tells the stairs layout from the others; an endPlatform1 that exists but is inactive does not
// count.
bool StairsPlatform(const GameManager& gm) {
    return gm.spawnedLevel && gm.spawnedLevel->endPlatform1 && gm.spawnedLevel->endPlatform1->activeSelf();
}

// The foot of the steps: every runner walks (or climbs the stairs platform) on the end clock.
void FirstEndStep(const Contact& c) {
    GameManager* gm = c.gm;
    if (!gm) return;
    Character* first = c.front;
    const bool stairs = StairsPlatform(*gm);
    for (Character* r : c.EveryRunner()) {
        r->State<EndRun>().inEnd = true;
        EndRun::StartInEndTick(*r);
        r->SetAnimState(stairs ? AnimState::Climb : AnimState::Walk);
        r->speedForward = stairs ? 1.55f : first->speedEnd;
    }
    if (stairs) first->State<EndRun>().endStairs = true;
    gm->currentMultiplier = EndPlatform::CurrentMultiplier(0);
    gm->SetEndStepIndex(0);
    gm->SetProgressBarVisibilty(false);
}

// "x2".."x6": each step overwrites the multiplier.
void EndStep(const Contact& c) {
    if (!c.gm) return;
    // Reads a single digit, so it fits only tags of the form x2 to x9. "x4" gives 4, which means
    // step index 3 and three tenths: 1.3 at base 1.0.
    const int step = c.tag[1] - '0';
    c.gm->currentMultiplier = EndPlatform::CurrentMultiplier(step - 1);
    c.gm->SetEndStepIndex(step - 1);
}

void CashGrab(const Contact& c) {
    GameManager* gm = c.gm;
    if (!gm) return;
    gm->currentMultiplier = EndPlatform::CurrentMultiplier(10);
    if (StairsPlatform(*gm)) gm->OpenHeavenGates();
    else gm->SetEndStepIndex(6);
    const float speed = c.front->speedOg;
    for (Character* r : c.EveryRunner()) {
        EndRun::StopInEndTick(*r);
        r->SetAnimState(AnimState::Run);
        r->locked = false;
        r->speedForward = speed;
    }
}

void Finish(const Contact& c) {
    // The runners stop even without a manager; only the camera and the level's completion depend
    // on it.
    for (Character* r : c.EveryRunner()) r->StopRunning(true);
    if (c.gm) {
        c.gm->SwitchToSitCam();
        c.gm->OnLevelComplete(3.5f);
    }
}

void TouchEndSection(const Contact& c) {
    auto* section = c.InParents<EndSection>();
    GameManager* gm = c.gm;
    if (!section || !gm) return;
    if (section->isFirst)
        for (Character* r : c.EveryRunner()) {
            r->State<EndRun>().inEnd = true;
            EndRun::StartInEndTick(*r);
        }
    gm->currentMultiplier = section->m_multiplierValue;
    section->ActivateConfetti();
}

// Old age at the end: a lone runner completes the level (or lies down in its grave); a senior
// front runner with runners behind it dies and the next one climbs on.
bool OldAgeAtTheEnd(Character& r) {
    EndRun* run = r.FindState<EndRun>();
    if (!run || !run->inEnd) return false;
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->gameStarted || !r.frontRunner) return true;
    const bool grave = ABTestingManager::currentConfig.endConfig.useGraveEndPlatform;
    if (gm->runnerStack.size() < 2) {
        if (grave) {
            StartDieGrave(r);
        } else {
            gm->OnLevelComplete(0.5f);
            r.StopRunning(false);
        }
    } else if (r.characterStackIndex != kStageSenior) {
        // A leader whose blend was still running when the end clock carried it past the death age
        // would otherwise never become the senior that dies here, and the run would not end.
        r.BlendToSeniorFirst();
    } else {
        if (grave) {
            StartDieGrave(r);
        } else {
            if (Character* behind = gm->runnerStack[1]) behind->State<EndRun>().endStairs = true;
            run->endStairs = false;
            r.Die();
        }
    }
    return true;
}

// In the end the stack climbs at the staircase's pace; the first runner rises with it.
void EndStairSpeed(Character& r) {
    const EndRun* run = r.FindState<EndRun>();
    GameManager* gm = GameManager::Instance();
    if (!run || !run->inEnd || !gm) return;
    for (Character* c : gm->runnerStack)
        if (c && c->activeAnim) c->activeAnim->SetFloat("StairSpeed", 1.25f);
}

void EndStairsClimb(Character& r) {
    const EndRun* run = r.FindState<EndRun>();
    if (r.isDead || !run || !run->endStairs || !r.frontRunner || !r.rotateY) return;
    r.rotateY->SetLocalPositionY(engine::mathf::Clamp(r.rotateY->localPosition().y + 0.035f, 0.f, 11.3f));
}

// The staircase's pace comes after the climbs in a runner's frame; its rise before the stairs' in
// a physics step.
constexpr int kPaceOrder = 40, kClimbOrder = 20;

}  // namespace

void EndRun::StartInEndTick(Character& runner) {
    runner.CancelInvoke("TickInEndAge");
    const bool grave = ABTestingManager::currentConfig.endConfig.useGraveEndPlatform;
    runner.InvokeRepeating("TickInEndAge", 0.f, grave ? 0.03f : 0.03625f, [self = &runner] { self->ageMonths += 4; });
}

void EndRun::StopInEndTick(Character& runner) { runner.CancelInvoke("TickInEndAge"); }

void RegisterLevelEndBehaviours(Behaviours& b) {
    b.contacts.Register("x1", {.enter = FirstEndStep});
    for (const char* tag : {"x2", "x3", "x4", "x5", "x6"}) b.contacts.Register(tag, {.enter = EndStep});
    b.contacts.Register("CashGrab", {.enter = CashGrab});
    b.contacts.Register("Finish", {.enter = Finish});
    b.contacts.Register("FinishLine", {.enter = [](const Contact& c) {
        if (c.gm)
            if (UiManagerPort* ui = c.gm->uiManager.Get()) ui->SetFeverBarVisibility(false);
    }});
    b.contacts.Register(EndSection::kTag, {.enter = TouchEndSection});
    WheelOfFortune::RegisterBehaviours(b);

    b.runner.OnPastDeathAge(OldAgeAtTheEnd);
    // On the end's clock passing the death age ends the level well: nothing to warn of.
    b.runner.AgeHarmless([](const Character& r) {
        const EndRun* run = r.FindState<EndRun>();
        return run && run->inEnd;
    });
    b.runner.Add(RunnerPoint::Frame, kPaceOrder, EndStairSpeed);
    b.runner.Add(RunnerPoint::Step, kClimbOrder, EndStairsClimb);
    b.runner.Add(RunnerPoint::Stop, 0, [](Character& r) {
        if (EndRun* run = r.FindState<EndRun>()) run->endStairs = false;
    });
    // In the end a dead runner stays where it fell; there, or on the staircase, it dies standing.
    b.runner.HoldsBody([](const Character& r) {
        const EndRun* run = r.FindState<EndRun>();
        return run && run->inEnd;
    });
    b.runner.Raised([](const Character& r) {
        const EndRun* run = r.FindState<EndRun>();
        return run && (run->inEnd || run->endStairs);
    });
}

}  // namespace game
