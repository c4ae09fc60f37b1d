// Character: lifecycle, the order of a frame and of a physics step, ageing, life stages with their
// model blends, and the label above the head.
#include "game/core/character.h"

#include <cmath>

#include "engine/input.h"
#include "engine/mathf.h"
#include "engine/numbers.h"
#include "engine/physics.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/maths.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/game_manager.h"
#include "game/core/level_path.h"
#include "game/runner/runner_hooks.h"
#include "game/runner/runner_settings.h"
#include "game/services/localization.h"

namespace game {

namespace {

bool SpermCohort() { return ABTestingManager::currentConfig.rvsConfig.useRvIncrementalUpgrades; }
bool YearsLabelCohort() { return ABTestingManager::currentConfig.labelConfig.useYearsLabel; }

glm::vec4 StageColor(engine::Color32 c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

engine::Animator* AnimatorOf(engine::GameObject* model) {
    return model ? model->GetComponentInChildren<engine::Animator>(true) : nullptr;
}

// The blend shrinks and grows the model's first child, so the stage scaling of the model itself
// (kid and teen grow with age) never fights it.
engine::Transform* BlendPivot(engine::GameObject* model) {
    if (!model || model->transform()->childCount() == 0) return nullptr;
    return model->transform()->GetChild(0);
}

// Holds a Ref rather than a pointer because the model may be destroyed before the next frame
// comes.
engine::Routine ReEnableNextFrame(engine::Ref<engine::Animator> anim) {
    co_await engine::NextFrame();
    if (engine::Animator* a = anim.Get()) a->SetEnabled(true);
}

}  // namespace

// ---- stage table ----

int LifeStageIndex(int ageMonths, int maxAge, bool spermStage) {
    if (spermStage) {
        if (ageMonths >= 0 && ageMonths <= 75) return kStageSperm;
        if (ageMonths >= 76 && ageMonths <= 150) return kStageBaby;
    } else if (ageMonths >= 0 && ageMonths <= 150) {
        return kStageBaby;
    }
    if (ageMonths >= 151 && ageMonths <= 300) return kStageKid;
    if (ageMonths >= 301 && ageMonths <= 450) return kStageTeen;
    if (ageMonths >= 451 && ageMonths <= 600) return kStageYoungAdult;
    if (ageMonths >= 601 && ageMonths <= 750) return kStageAdult;
    if (ageMonths >= 751 && ageMonths <= maxAge) return kStageSenior;
    if (ageMonths > 750 && ageMonths > maxAge) return kPastDeathAge;
    return kNoStage;
}

const char* LifeStageName(int stageIndex) {
    switch (stageIndex) {
        case kStageBaby: return "Baby";
        case kStageKid: return "Kid";
        case kStageTeen: return "Teen";
        case kStageYoungAdult: return "YoungAdult";
        case kStageAdult: return "Adult";
        case kStageSenior: return "Senior";
        case kStageSperm: return "Sperm";
        // Past the death age is not dead: on the end platform a lone runner this old completes the level.
        case kPastDeathAge: return "PastDeathAge";
        default: return "None";
    }
}

const char* LifeStageKey(int stageIndex) {
    switch (stageIndex) {
        case kStageBaby: return "Generic.Baby";
        case kStageKid: return "Generic.Kid";
        case kStageTeen: return "Generic.Teen";
        case kStageYoungAdult: return "Generic.YoungAdult";
        case kStageAdult: return "Generic.Adult";
        case kStageSenior: return "Generic.Senior";
        case kStageSperm: return "Generic.Sperm";
        default: return "";
    }
}

// The height the label eases towards above each model; baby, sperm and the indices without a model
// share the default.
float LifeStageLabelY(int stageIndex) {
    switch (stageIndex) {
        case kStageKid: return 2.3f;
        case kStageTeen: return 3.2f;
        case kStageYoungAdult: return 3.3f;
        case kStageAdult: return 3.2f;
        case kStageSenior: return 3.1f;
        default: return 1.75f;
    }
}

int LifeStageColorSlot(int stageIndex) {
    switch (stageIndex) {
        case kStageKid: return 2;
        case kStageTeen: return 3;
        case kStageYoungAdult: return 4;
        case kStageAdult: return 5;
        case kStageSenior: return 6;
        default: return 1;
    }
}

// Maps the internal age to the number shown, one line per stage: 151 to 300 gives 2 to 12, 301 to
// 450 gives 13 to 19, 451 to 600 gives 20 to 39, 601 to 750 gives 41 to 60, and 751 starts at 61.
// Up to 150 the result counts months, above that years, and UpdateLabel picks its wording at the
// same boundary.
float YearsLabelRaw(float a, bool spermStage) {
    if (a > 150.f) {
        if (a <= 300.f) return 0.06711409f * a - 8.134228f;
        if (a <= 450.f) return 0.04026846f * a + 0.8791946f;
        if (a <= 600.f) return 0.1275168f * a - 37.51007f;
        if (a <= 750.f) return 0.1275168f * a - 35.63758f;
        return 0.1275168f * a - 34.7651f;
    }
    // This curve is negative before birth: -9 at age 0, 0 at 75 and 24 at 150, where it meets the
    // straight line used without the sperm stage.
    if (spermStage) return (0.02f * a - 9.f) + 0.001333333f * a * a;
    return 0.16f * a;
}

int RoundLabelValue(float raw) { return engine::RoundToInt(raw); }

int YearsLabelNumber(int ageMonths, bool spermStage) { return RoundLabelValue(YearsLabelRaw(float(ageMonths), spermStage)); }

float SlideFactorForWidth(int screenWidthPixels) {
    // Makes a drag over the same share of the screen move the runner equally far: 1080 pixels
    // gives about 0.0074 units per pixel. From 1231 pixels up the lower limit of 0.0065 takes
    // over, so wider screens slide further for the same share.
    return engine::mathf::Clamp(8.f / float(screenWidthPixels), 0.0065f, 1.f);
}

// One counter serves the whole process; each call hands out the next index and none is given back.
size_t Character::NextStateSlot() {
    static size_t next = 0;
    return next++;
}

// ---- lifecycle ----

void Character::Awake() {
    locked = true;
    m_camera.Get();
}

void Character::Start() {
    slideFactor = SlideFactorForWidth(engine::Screen::width());
    // The edges are saved before the start hooks run, so a hook that narrows the road leaves the
    // originals to return to.
    edgeValueMinOg = edgeValueMin;
    edgeValueMaxOg = edgeValueMax;
    InitialStage();
    locked = true;
    // Kinematic bodies are not pushed by forces or collisions, which leaves the runner's movement
    // to the code.
    for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>(true)) body->isKinematic = true;
    RunnerHooks::Get().Run(RunnerPoint::Start, *this);
}

void Character::InitialStage() {
    // Set before the early return below, so a runner that starts without a stage still has an
    // active model and animator.
    activeCharacter = characterStack[0];
    activeAnim = AnimatorOf(activeCharacter);
    if (YearsLabelCohort() && labelText) {
        labelText->lowerCase = true;
        // The limit can only shrink the template's font, not enlarge it.
        labelText->fontSize = std::min(labelText->fontSize, RunnerSettings::Get().labelMaxFontSizeYears);
    }
    const int stage = LifeStageIndex(ageMonths, m_maxAge, SpermCohort());
    if (stage < 0) return;  // past the death age (or below every range): the template's model stays
    if (stage != kStageBaby) {
        // Swaps the models at once, without a blend or its sound, and sets the index that later
        // blends start from.
        if (characterStack[0]) characterStack[0]->SetActive(false);
        if (characterStack[size_t(stage)]) characterStack[size_t(stage)]->SetActive(true);
        characterStackIndex = stage;
    }
    SetLabelText(Localization::instance().GetTranslation(LifeStageKey(stage)));
    labelYPos = LifeStageLabelY(stage);
    if (labelFill) labelFill->material()->SetColor(StageColor(AgeColor(LifeStageColorSlot(stage))));
    activeCharacter = characterStack[size_t(characterStackIndex)];
    activeAnim = AnimatorOf(activeCharacter);
}

void Character::Update() {
    const RunnerHooks& hooks = RunnerHooks::Get();
    hooks.Run(RunnerPoint::FrameStart, *this);
    // Runs before the label height is eased because it may set a new target height. It can also
    // end in the runner's death, which is why the years label checks isDead afterwards.
    StageCheck();
    LifeBarAndLabelHeight();
    if (frontRunner) Steering();
    PhoneProp();
    hooks.Run(RunnerPoint::Frame, *this);
    if (YearsLabelCohort() && !isDead) UpdateLabel();
    hooks.Run(RunnerPoint::FrameEnd, *this);
}

void Character::FixedUpdate() {
    // The front runner waits for startedRunning, while the others follow from the first step. The
    // step hooks come after the movement and so see the new position.
    if (frontRunner) {
        if (startedRunning) MoveAlongPath();
    } else {
        Follow();
    }
    RunnerHooks::Get().Run(RunnerPoint::Step, *this);
}

void Character::LateUpdate() {
    // Convert has already applied a step of zero, so a blend begun in this frame's Update gets its
    // first real step here.
    AdvanceBlend(engine::Time::deltaTime());
    // The label looks along the camera's forward with the camera's up: it always faces the screen.
    if (labelObject)
        if (engine::Camera* cam = engine::Camera::main()) labelObject->transform()->SetRotation(cam->transform()->rotation());
}

// ---- ageing ----

void Character::AgeingTick() {
    GameManager* gm = GameManager::Instance();
    // The age is tested before the addition, so a tick can carry it past the maximum by up to one
    // increment; that overshoot is what lets old age set in. After that the ticks add nothing.
    if (ageMonths <= m_maxAge && gm && gm->gameStarted && !ageingPaused) ageMonths += kConstantAgeingMonths;
}

void Character::WOFTweenAge(int ageTo, float time) {
    // The callbacks hold a Ref, so a tween that outlives the runner reads 0 and writes nothing.
    // The age passes through the values in between, and StageCheck may start blends along the way.
    engine::Ref<Character> self(this);
    engine::DoTo([self] { return self ? self->ageMonths : 0; }, [self](int v) { if (self) self->ageMonths = v; }, ageTo, time)
        .SetEase(engine::Ease::Linear)
        .SetLink(AliveFlag());
}

int Character::StageIndex() const { return LifeStageIndex(ageMonths, m_maxAge, SpermCohort()); }

// Decides which morph sound Convert plays. Baby is handled first because sperm has the higher
// index although it comes earlier in life; from any other stage, turning into a baby is growing
// younger.
bool Character::BlendIsAgeing(int target) const {
    if (target == kStageBaby) return SpermCohort() && characterStackIndex == kStageSperm;
    if (target == kStageSperm) return false;
    // A plain index comparison: sperm (6) straight to kid counts as growing younger.
    return characterStackIndex < target;
}

void Character::StageCheck() {
    const int target = StageIndex();
    // Negative results, for no stage or past the death age, start no blend here.
    if (target >= 0 && target != characterStackIndex && !m_inProgress) {
        // The flag and the target index must be set before Convert: with a blend time of zero,
        // Convert finishes at once and OnFinished reads the index and clears the flag. Setting the
        // flag afterwards would leave it stuck and block further blends.
        m_inProgress = true;
        stackToIndex = target;
        Convert(characterStack[size_t(characterStackIndex)], characterStack[size_t(target)], m_substituteTexture,
                m_substituteNormalMap, BlendIsAgeing(target));
        SetLabelText(Localization::instance().GetTranslation(LifeStageKey(target)));
        if (labelFill) labelFill->material()->SetColor(StageColor(AgeColor(LifeStageColorSlot(target))));
        labelYPos = LifeStageLabelY(target);
    }
    // A blend cannot be interrupted: a stage the age crosses into meanwhile gets its own blend
    // (and its own sound) once this one ends.
    // Kids and teens keep growing within their stage.
    const float ease = engine::mathf::Clamp(6.f * engine::Time::deltaTime(), 0.f, 1.f);
    auto grow = [&](engine::GameObject* model, float scale) {
        if (!model) return;
        engine::Transform* t = model->transform();
        t->SetLocalScale(t->localScale() + (glm::vec3(scale) - t->localScale()) * ease);
    };
    // The target scale runs from 1.85 at age 151 to 2.5 at 300 for kids, and from 1.4 at 301 to
    // 1.65 at 450 for teens.
    if (ageMonths >= 151 && ageMonths <= 300) grow(characterStack[kStageKid], 0.004362416f * float(ageMonths) + 1.191275f);
    else if (ageMonths >= 301 && ageMonths <= 450) grow(characterStack[kStageTeen], 0.001677852f * float(ageMonths) + 0.8949664f);
    // Repeats each frame while the runner is past the death age, first to get the senior blend
    // going and later to notice that it has finished.
    if (target == kPastDeathAge && !isDead) OldAgeDecision();
}

// Old age comes through the senior body: blend there first, die once it has finished. Where
// something holds the runner (the level's end), it decides instead.
void Character::OldAgeDecision() {
    if (RunnerHooks::Get().PastDeathAge(*this)) return;
    // The index becomes senior only in OnFinished, so death waits for the end of the blend rather
    // than its start.
    if (characterStackIndex == kStageSenior) Die();
    else BlendToSeniorFirst();
}

void Character::BlendToSeniorFirst() {
    // A blend already under way is left to finish; a later frame then starts the one to senior.
    if (m_inProgress) return;
    m_inProgress = true;
    stackToIndex = kStageSenior;
    Convert(characterStack[size_t(characterStackIndex)], characterStack[kStageSenior], m_substituteTexture, m_substituteNormalMap,
            BlendIsAgeing(kStageSenior));
    SetLabelText(Localization::instance().GetTranslation(LifeStageKey(kStageSenior)));
    if (labelFill) labelFill->material()->SetColor(StageColor(AgeColor(6)));
    labelYPos = LifeStageLabelY(kStageSenior);
}

void Character::LifeBarAndLabelHeight() {
    if (activeAnim) activeAnim->SetFloat("Age", float(ageMonths));
    if (labelFill) {
        engine::Transform* t = labelFill->transform();
        glm::vec3 s = t->localScale();
        // The bar shrinks from 0.5 at age 0 to nothing at the maximum: with a maximum of 900, age
        // 450 gives 0.25. The clamp keeps it from turning negative past the maximum.
        s.x = engine::mathf::Clamp(0.5f * (1.f - float(ageMonths) / float(m_maxAge)), 0.f, 0.5f);
        t->SetLocalScale(s);
    }
    if (labelObject) {
        engine::Transform* t = labelObject->transform();
        glm::vec3 p = t->localPosition();
        // Moves a fraction of the remaining distance each frame, so a stage change slides the
        // label to its new height instead of jumping.
        p.y += (labelYPos - p.y) * engine::mathf::Clamp(5.f * engine::Time::deltaTime(), 0.f, 1.f);
        t->SetLocalPosition(p);
    }
}

// ---- model blends ----

void Character::Convert(engine::GameObject* from, engine::GameObject* to, const std::string& texture,
                        const std::string& normalMap, bool ageing) {
    // Read from the outgoing model before activeAnim is replaced. SetActive hands it to Play, so
    // the new model picks up the cycle at the same point and the stride does not restart.
    currentAnimationTime = activeAnim ? activeAnim->GetCurrentState(0).normalizedTime : 0.f;
    // Both models are active during the blend; the outgoing one is switched off in OnFinished.
    SetActive(to, true);
    activeCharacter = to;
    activeAnim = AnimatorOf(to);
    m_blend.from = engine::Ref<engine::GameObject>(from);
    m_blend.to = engine::Ref<engine::GameObject>(to);
    m_blend.duration = m_blendTime;
    m_blend.elapsed = 0.f;
    m_blend.noiseScale = useMatHandler ? m_noiseScaleMax : 0.f;
    m_blend.noiseFreq = m_blendNoiseFreq;
    m_blend.running = true;
    m_blend.texture = useMatHandler ? texture : std::string();
    m_blend.normalMap = useMatHandler ? normalMap : std::string();
    // Applies the starting scales at once, 1 for the outgoing model and 0 for the incoming one.
    AdvanceBlend(0.f);
    GameManager* gm = GameManager::Instance();
    // Blends before the game has started make no sound.
    if (gm && gm->gameStarted) PlayOneShot(ageing ? gm->soundMorphOlder : gm->soundMorphYounger, 0.4f);
}

void Character::AdvanceBlend(float dt) {
    if (!m_blend.running) return;
    m_blend.elapsed += dt;
    // A blend without a duration counts as complete on its first step.
    const float t = m_blend.duration > 0 ? engine::mathf::Clamp01(m_blend.elapsed / m_blend.duration) : 1.f;
    const float wobble = m_blend.noiseScale * engine::maths::Sin(m_blend.elapsed * m_blend.noiseFreq * 2.f * engine::mathf::kPi);
    // The two scales mirror each other and share the wobble: a quarter of the way through they are
    // 0.75 and 0.25, plus the same offset. The lower limit of zero keeps the wobble from turning a
    // small model inside out.
    if (engine::Transform* p = BlendPivot(m_blend.from.Get())) p->SetLocalScale(glm::vec3(std::max(0.f, 1.f - t + wobble)));
    if (engine::Transform* p = BlendPivot(m_blend.to.Get())) p->SetLocalScale(glm::vec3(std::max(0.f, t + wobble)));
    if (t < 1.f) return;
    m_blend.running = false;
    // The outgoing pivot has shrunk to about nothing and must be restored, or the model would be
    // invisible the next time it is shown without a blend. Resetting the incoming one removes the
    // last of the wobble.
    if (engine::Transform* p = BlendPivot(m_blend.from.Get())) p->SetLocalScale(glm::vec3(1.f));
    if (engine::Transform* p = BlendPivot(m_blend.to.Get())) p->SetLocalScale(glm::vec3(1.f));
    OnFinished();
}

void Character::OnFinished() {
    m_inProgress = false;
    // Until the next line the index still names the outgoing model; swapping the two lines would
    // hide the new one.
    SetActive(characterStack[size_t(characterStackIndex)], false);
    characterStackIndex = stackToIndex;
}

void Character::SetActive(engine::GameObject* model, bool isActive) {
    if (!model) return;
    model->SetActive(isActive);
    if (!isActive) return;
    engine::Animator* anim = AnimatorOf(model);
    if (!anim) return;
    // Clears what was playing before the flags for the current state are set, so the model does
    // not keep flags from the last time it was shown.
    StopAllAnimations(anim);
    anim->SetEnabled(false);
    const char* state = "Idle";
    // Most moving states set Run as well as their own flag, whereas Fly and RunJump rely on Play
    // alone.
    switch (currentAnimation) {
        case AnimState::Idle: state = "Idle"; break;
        case AnimState::Run: anim->SetBool("Run", true); state = "Run"; break;
        case AnimState::Wait: anim->SetBool("Run", true); anim->SetBool("Wait", true); state = "Wait"; break;
        case AnimState::Climb: anim->SetBool("Run", true); anim->SetBool("Crawl", true); state = "Crawl"; break;
        case AnimState::Walk: anim->SetBool("Run", true); anim->SetBool("Walk", true); state = "Walk"; break;
        case AnimState::Jump: anim->SetBool("Run", true); state = "Jump"; break;
        case AnimState::Fall: anim->SetBool("Run", true); anim->SetBool("Fall", true); state = "Fall"; break;
        case AnimState::Fly: state = "Fly"; break;
        case AnimState::RunJump: state = "RunJump"; break;
    }
    anim->Play(state, 0, currentAnimationTime);
    // The animator was disabled above and stays so until this coroutine enables it on the next
    // frame.
    StartCoroutine(ReEnableNextFrame(engine::Ref<engine::Animator>(anim)));
}

// ---- label ----

engine::Color32 Character::AgeColor(int slot) const {
    switch (slot) {
        case 2: return age2;
        case 3: return age3;
        case 4: return age4;
        case 5: return age5;
        case 6: return age6;
        default: return age1;
    }
}

void Character::SetLabelText(const std::string& text) {
    // In the years cohort UpdateLabel owns the text and rewrites it each frame while the runner
    // lives, so the stage code can call this without checking the cohort.
    if (YearsLabelCohort() || !labelText) return;
    labelText->text = text;
}

void Character::UpdateLabel() {
    const bool sperm = SpermCohort();
    // Stored even when there is no label to write to. Age 150 shows 24 with the months wording,
    // and 151 shows 2 with the years wording.
    yearsLabelValue = YearsLabelNumber(ageMonths, sperm);
    const char* key = float(ageMonths) > 150.f ? "Generic.YearsOld" : "Generic.MonthsOld";
    if (labelText) labelText->text = std::to_string(yearsLabelValue) + " " + Localization::instance().GetTranslation(key);
}

void Character::ShowLabel(bool show) {
    if (labelObject) labelObject->SetActive(show);
}

}  // namespace game
