#include "game/level_end/grave_platform.h"

#include "engine/numbers.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/core/game_manager.h"
#include "game/runner/character.h"
#include "game/services/sound_manager.h"

namespace game {

namespace {

void SetActive(engine::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

void Play(const engine::AudioClipPtr& clip, float volume) {
    if (SoundManager* sound = SoundManager::Instance(); sound && clip) sound->PlaySoundOneShot(clip, false, volume, 1.f);
}

engine::Tween FadeLabel(engine::TextLabel* label, float alpha, float time) {
    return engine::DOTo([label] { return label->color.w; }, [label](float a) { label->color.w = a; }, alpha, time)
        .SetEase(engine::Ease::Linear)
        .SetTarget(label)
        .SetLink(label->AliveFlag());
}

}  // namespace

// ---- the grave ----

void Grave::Awake() { engine::DOScale(transform(), 1.f, kGrowTime).SetEase(engine::Ease::OutBounce); }

void Grave::SetTombstoneYears(int yearFrom, int yearTo) {
    if (m_TombstoneYearFrom) m_TombstoneYearFrom->text = std::to_string(yearFrom);
    if (m_TombstoneYearTo) m_TombstoneYearTo->text = std::to_string(yearTo);
}

void Grave::GraveSequence() {
    StartCoroutine(SoundRoutine());
    engine::Transform* lid = m_CoffinLid->transform();
    engine::Transform* coffin = m_CoffinObject->transform();
    engine::Ref<Grave> self(this);
    engine::Sequence burial = engine::NewSequence();
    burial.AppendInterval(0.1f)
        .AppendCallback([self] {
            if (Grave* g = self.Get()) {
                SetActive(g->m_CoffinLid, true);
                SetActive(g->m_LidDustParticles, true);
            }
        })
        .Append(engine::DOLocalMoveY(lid, 0.375f, 1.f).SetEase(engine::Ease::OutBounce))
        .AppendCallback([self] {
            if (auto* cam = FindPort<RunnerCameraPort>()) cam->SwitchToTombstoneCam();
            if (Grave* g = self.Get()) {
                SetActive(g->m_GraveDustParticles, true);
                SetActive(g->m_TombstoneObject, true);
            }
        })
        .Append(engine::DOLocalMoveX(coffin, -0.02f, 0.05f));
    // Everything of the burial proper at once; the longest part (3.5 s) ends the dust.
    if (m_TombstoneYearFrom) burial.Append(FadeLabel(m_TombstoneYearFrom, 0.55f, 3.5f));
    else burial.AppendInterval(3.5f);
    if (m_TombstoneYearTo) burial.Join(FadeLabel(m_TombstoneYearTo, 0.55f, 3.5f));
    burial.Join(engine::DOLocalMoveY(m_TombstoneObject->transform(), 0.03f, 0.75f).SetEase(engine::Ease::OutBounce))
        .Join(engine::DOLocalMoveY(m_Grass->transform(), -0.06f, 3.5f).SetEase(engine::Ease::Linear))
        .Join(engine::DOLocalMoveY(coffin, -0.5f, 2.f).SetEase(engine::Ease::Linear))
        .Join(engine::DOLocalMoveX(coffin, 0.02f, 0.05f).SetLoops(40, engine::LoopType::Yoyo))
        .AppendCallback([self] {
            if (Grave* g = self.Get()) SetActive(g->m_GraveDustParticles, false);
        })
        .SetLink(AliveFlag());
}

engine::Routine Grave::SoundRoutine() {
    GameManager* gm = GameManager::Instance();
    if (!gm) co_return;
    engine::Ref<GameManager> manager(gm);
    co_await engine::WaitForSeconds(0.35);
    if (!manager) co_return;
    Play(manager->sound_coffinlid, 0.75f);
    Play(manager->sound_funeral, 0.75f);
    co_await engine::WaitForSeconds(0.5);
    if (!manager) co_return;
    Play(manager->sound_coffindirt, 0.5f);
    co_await engine::WaitForSeconds(0.25);
    if (!manager) co_return;
    Play(manager->sound_tombstone, 0.75f);
}

// ---- the platform ----

void EndPlatformAlt::Awake() {
    m_EndSections.clear();
    if (m_EndSectionTemplate && m_MultipliersObject) {
        const glm::quat turn = m_EndSectionTemplate->transform()->localRotation();
        for (int i = 0; i < m_MultipliersCount; ++i) {
            engine::GameObject* g = engine::Instantiate(m_EndSectionTemplate, m_MultipliersObject->transform());
            g->name = "EndSection" + std::to_string(i);
            g->transform()->SetLocalPosition({0.f, 0.f, m_MultipliersPosStart + m_MultipliersPosIncrement * float(i)});
            g->transform()->SetLocalRotation(turn);
            EndSection* section = g->GetComponent<EndSection>();
            if (!section) continue;
            if (i == 0) {
                // A thin slab: the end clock starts as the runner steps onto the row, not before.
                section->isFirst = true;
                if (engine::BoxCollider* box = section->m_BoxCollider) {
                    glm::vec3 size = box->size;
                    size.y = kFirstSectionHeight;
                    box->size = size;
                }
            }
            m_EndSections.push_back(section);
        }
    }
    if (!m_CashLines.empty()) SetActive(m_CashLines[size_t(engine::Random::Range(0, int(m_CashLines.size())))], true);
    if (m_Arrows) {
        engine::Transform* arrows = m_Arrows->transform();
        engine::DOLocalMoveZ(arrows, kArrowsDepth, kArrowsTime)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetDecorative(arrows);
    }
    RefreshMultiplierSections();
}

void EndPlatformAlt::RefreshMultiplierSections() {
    const float base = EndPlatform::CurrentMultiplierBase();
    for (size_t i = 0; i < m_EndSections.size(); ++i) {
        EndSection* section = m_EndSections[i];
        if (!section) continue;
        section->SetMultiplier(EndMultiplier(base, int(i)));
        if (!m_MultiplierMats.empty()) section->SetMaterial(m_MultiplierMats[i % m_MultiplierMats.size()]);
    }
}

void EndPlatformAlt::ActivateWheelOfFortune(bool _Active) { SetActive(m_WOF, _Active); }

int EndPlatformAlt::TombstoneAge(int yearsLabelValue, int ageMonths) {
    // Up to 150 months the label counts months: in years, rounded halves to even.
    if (ageMonths <= 150) return engine::RoundToInt(double(yearsLabelValue) / 12.0);
    return yearsLabelValue;
}

void EndPlatformAlt::WriteTombstoneYears(Character& runner, int currentYear, int deathAgeLevel) {
    const int age = TombstoneAge(runner.yearsLabelValue, runner.ageMonths);
    runner.yearFrom = currentYear - age;
    runner.yearTo = currentYear - age + deathAgeLevel + kTombstoneLifespan;
}

void EndPlatformAlt::SwitchToFlyCam() {
    m_GateEntered = true;
    const int year = engine::DeviceClock::CurrentYear();
    if (auto* cam = FindPort<RunnerCameraPort>()) cam->SwitchToFlyCam();
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    for (Character* c : gm->runnerStack) {
        if (!c) continue;
        c->SetAnimState(AnimState::Fly);
        c->SetSpeedStreaksROT(80.f);
        WriteTombstoneYears(*c, year, gm->Upgrades_DeathAgeLevel);
    }
    if (HudPort* hud = gm->m_InGameView.Get()) hud->SetProgressBarVisibilty(false);
    Play(gm->sound_flygate, 1.f);
}

void EndPlatformAlt::SwitchOffCash() {
    for (engine::GameObject* line : m_CashLines) SetActive(line, false);
}

void EndPlatformAlt::SwitchOffMultipliers() { SetActive(m_MultipliersObject, false); }

void EndPlatformAlt::EnterPortal() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->spawnedLevel) SetActive(gm->spawnedLevel->environmentObject, false);
}

Grave* EndPlatformAlt::PlaceGrave(glm::vec3 worldPosition) {
    if (!m_GraveTemplate) return nullptr;
    engine::Transform* t = m_GraveTemplate->transform();
    engine::GameObject* g = engine::Instantiate(m_GraveTemplate, worldPosition, t->rotation(), transform());
    g->transform()->SetLocalEulerAngles(t->localEulerAngles());
    return g->GetComponent<Grave>();
}

}  // namespace game
