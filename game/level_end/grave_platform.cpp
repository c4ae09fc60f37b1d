/*
 * Runs the grave ending: a row of multiplier tiles, a flying gate, and a burial when the last
 * runner dies of old age. The platform lays its tiles on Awake, and their values become the
 * level's multiplier as the runner touches them. At the gate each runner in the stack gets its
 * tombstone years stored on itself. Death then runs as a coroutine that either hands the lead to
 * the next runner or places a grave, copies the stored years onto it, lays the body in and starts
 * the burial once the body has arrived.
 */
#include "game/level_end/grave_platform.h"

#include "engine/numbers.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "game/services/sound_manager.h"

namespace game {

namespace {

// Accepts null, so optional scene objects can be passed without a check at the call.
void SetActive(engine::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

void Play(const engine::AudioClipPtr& clip, float volume) {
    if (SoundManager* sound = SoundManager::Instance(); sound && clip) sound->PlaySoundOneShot(clip, false, volume, 1.f);
}

// Fades only the alpha (color.w). The lambdas hold a bare pointer, so the link to the label's
// alive flag is what keeps the tween from writing to a destroyed label.
engine::Tween FadeLabel(engine::TextLabel* label, float alpha, float time) {
    return engine::DoTo([label] { return label->color.w; }, [label](float a) { label->color.w = a; }, alpha, time)
        .SetEase(engine::Ease::Linear)
        .SetTarget(label)
        .SetLink(label->AliveFlag());
}

}  // namespace

// ---- the grave ----

void Grave::Awake() { engine::DoScale(transform(), 1.f, kGrowTime).SetEase(engine::Ease::OutBounce); }

void Grave::SetTombstoneYears(int yearFrom, int yearTo) {
    if (m_tombstoneYearFrom) m_tombstoneYearFrom->text = std::to_string(yearFrom);
    if (m_tombstoneYearTo) m_tombstoneYearTo->text = std::to_string(yearTo);
}

// Lid, coffin, tombstone and grass must be assigned; the year labels and dust objects may be
// absent. From the start the sequence takes 0.1 + 1 + 0.05 + 3.5 = 4.65 s.
void Grave::GraveSequence() {
    StartCoroutine(SoundRoutine());
    engine::Transform* lid = m_coffinLid->transform();
    engine::Transform* coffin = m_coffinObject->transform();
    // The callbacks fire seconds later, so they look the grave up through this reference instead
    // of capturing the bare pointer.
    engine::Ref<Grave> self(this);
    engine::Sequence burial = engine::NewSequence();
    burial.AppendInterval(0.1f)
        .AppendCallback([self] {
            if (Grave* g = self.Get()) {
                SetActive(g->m_coffinLid, true);
                SetActive(g->m_lidDustParticles, true);
            }
        })
        .Append(engine::DoLocalMoveY(lid, 0.375f, 1.f).SetEase(engine::Ease::OutBounce))
        .AppendCallback([self] {
            if (auto* cam = FindPort<RunnerCameraPort>()) cam->SwitchToTombstoneCam();
            if (Grave* g = self.Get()) {
                SetActive(g->m_graveDustParticles, true);
                SetActive(g->m_tombstoneObject, true);
            }
        })
        .Append(engine::DoLocalMoveX(coffin, -0.02f, 0.05f));
    // Everything of the burial proper at once; the longest part (3.5 s) ends the dust.
    if (m_tombstoneYearFrom) burial.Append(FadeLabel(m_tombstoneYearFrom, 0.55f, 3.5f));
    else burial.AppendInterval(3.5f);
    if (m_tombstoneYearTo) burial.Join(FadeLabel(m_tombstoneYearTo, 0.55f, 3.5f));
    // The shake and the sinking end together: 40 swings of 0.05 s make the same 2 s. The swings
    // run from the -0.02 set just before to 0.02, so the coffin rocks evenly about its centre.
    burial.Join(engine::DoLocalMoveY(m_tombstoneObject->transform(), 0.03f, 0.75f).SetEase(engine::Ease::OutBounce))
        .Join(engine::DoLocalMoveY(m_grass->transform(), -0.06f, 3.5f).SetEase(engine::Ease::Linear))
        .Join(engine::DoLocalMoveY(coffin, -0.5f, 2.f).SetEase(engine::Ease::Linear))
        .Join(engine::DoLocalMoveX(coffin, 0.02f, 0.05f).SetLoops(40, engine::LoopType::Yoyo))
        .AppendCallback([self] {
            if (Grave* g = self.Get()) SetActive(g->m_graveDustParticles, false);
        })
        .SetLink(AliveFlag());
}

// Runs beside the burial sequence on its own waits, so the two timings must be changed together.
// The sounds fall at 0.35, 0.85 and 1.1 s; the last matches the tombstone's appearance after 0.1 +
// 1 s. The manager is checked again after each wait because it may be gone by then.
engine::Routine Grave::SoundRoutine() {
    GameManager* gm = GameManager::Instance();
    if (!gm) co_return;
    engine::Ref<GameManager> manager(gm);
    co_await engine::WaitForSeconds(0.35);
    if (!manager) co_return;
    Play(manager->soundCoffinLid, 0.75f);
    Play(manager->soundFuneral, 0.75f);
    co_await engine::WaitForSeconds(0.5);
    if (!manager) co_return;
    Play(manager->soundCoffinDirt, 0.5f);
    co_await engine::WaitForSeconds(0.25);
    if (!manager) co_return;
    Play(manager->soundTombstone, 0.75f);
}

// ---- the platform ----

void EndPlatformAlt::Awake() {
    m_endSections.clear();
    if (m_endSectionTemplate && m_multipliersObject) {
        const glm::quat turn = m_endSectionTemplate->transform()->localRotation();
        for (int i = 0; i < m_multipliersCount; ++i) {
            engine::GameObject* g = engine::Instantiate(m_endSectionTemplate, m_multipliersObject->transform());
            g->name = "EndSection" + std::to_string(i);
            g->transform()->SetLocalPosition({0.f, 0.f, m_multipliersPosStart + m_multipliersPosIncrement * float(i)});
            g->transform()->SetLocalRotation(turn);
            EndSection* section = g->GetComponent<EndSection>();
            if (!section) continue;
            if (i == 0) {
                // A thin slab: the end clock starts as the runner steps onto the row, not before.
                section->isFirst = true;
                if (engine::BoxCollider* box = section->m_boxCollider) {
                    glm::vec3 size = box->size;
                    size.y = kFirstSectionHeight;
                    box->size = size;
                }
            }
            m_endSections.push_back(section);
        }
    }
    // Turns one random line on and leaves the others as they were set up, so they need to start
    // inactive for a single line to show.
    if (!m_cashLines.empty()) SetActive(m_cashLines[size_t(engine::Random::Range(0, int(m_cashLines.size())))], true);
    if (m_arrows) {
        engine::Transform* arrows = m_arrows->transform();
        engine::DoLocalMoveZ(arrows, kArrowsDepth, kArrowsTime)
            .SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetDecorative(arrows);
    }
    RefreshMultiplierSections();
}

// Tile i pays i tenths over the base: with base 1.3, tile 0 shows x1.3 and tile 3 shows x1.6.
// Materials repeat in order, so with three of them tile 4 takes material 1. Nothing accumulates,
// so it can be called again whenever the base changes.
void EndPlatformAlt::RefreshMultiplierSections() {
    const float base = EndPlatform::CurrentMultiplierBase();
    for (size_t i = 0; i < m_endSections.size(); ++i) {
        EndSection* section = m_endSections[i];
        if (!section) continue;
        section->SetMultiplier(EndMultiplier(base, int(i)));
        if (!m_multiplierMats.empty()) section->SetMaterial(m_multiplierMats[i % m_multiplierMats.size()]);
    }
}

void EndPlatformAlt::ActivateWheelOfFortune(bool active) { SetActive(m_wof, active); }

// The months decide the unit, the label supplies the number: a label of 30 at 30 months gives 2.5,
// rounded to 2, and 42 gives 3.5, rounded to 4. Past 150 months the label is already in years.
int EndPlatformAlt::TombstoneAge(int yearsLabelValue, int ageMonths) {
    // Up to 150 months the label counts months: in years, rounded halves to even.
    if (ageMonths <= 150) return engine::RoundToInt(double(yearsLabelValue) / 12.0);
    return yearsLabelValue;
}

// The span between the two years depends on the upgrade level, not on the age reached. Age 40 in
// the year 2000 at level 3 gives 1960 to 1963 + kTombstoneLifespan.
EndPlatformAlt::Years EndPlatformAlt::TombstoneYears(int yearsLabelValue, int ageMonths, int currentYear, int deathAgeLevel) {
    const int age = TombstoneAge(yearsLabelValue, ageMonths);
    return {currentYear - age, currentYear - age + deathAgeLevel + kTombstoneLifespan};
}

// Fixes the years at the moment of the call; months the end clock adds afterwards do not alter
// them.
void EndPlatformAlt::WriteTombstoneYears(Character& runner, int currentYear, int deathAgeLevel) {
    const Years years = TombstoneYears(runner.yearsLabelValue, runner.ageMonths, currentYear, deathAgeLevel);
    Tombstone& kept = runner.State<Tombstone>();
    kept.yearFrom = years.from;
    kept.yearTo = years.to;
}

void EndPlatformAlt::SwitchToFlyCam() {
    m_gateEntered = true;
    const int year = engine::DeviceClock::CurrentYear();
    if (auto* cam = FindPort<RunnerCameraPort>()) cam->SwitchToFlyCam();
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // Every runner gets its own years, since whichever is left last is the one buried.
    for (Character* c : gm->runnerStack) {
        if (!c) continue;
        c->SetAnimState(AnimState::Fly);
        c->SetSpeedStreaksROT(80.f);
        WriteTombstoneYears(*c, year, gm->upgradesDeathAgeLevel);
    }
    if (HudPort* hud = gm->m_inGameView.Get()) hud->SetProgressBarVisibilty(false);
    Play(gm->soundFlyGate, 1.f);
}

void EndPlatformAlt::SwitchOffCash() {
    for (engine::GameObject* line : m_cashLines) SetActive(line, false);
}

void EndPlatformAlt::SwitchOffMultipliers() { SetActive(m_multipliersObject, false); }

void EndPlatformAlt::EnterPortal() {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->spawnedLevel) SetActive(gm->spawnedLevel->environmentObject, false);
}

Grave* EndPlatformAlt::PlaceGrave(glm::vec3 worldPosition) {
    if (!m_graveTemplate) return nullptr;
    engine::Transform* t = m_graveTemplate->transform();
    engine::GameObject* g = engine::Instantiate(m_graveTemplate, worldPosition, t->rotation(), transform());
    // The clone was created with the template's world rotation; this gives it the template's local
    // angles, so the grave turns with the platform.
    g->transform()->SetLocalEulerAngles(t->localEulerAngles());
    return g->GetComponent<Grave>();
}

// ---- the grave death ----

namespace {

engine::Routine DieGraveRoutine(Character& r) {
    if (r.isDead) co_return;
    r.BeginDeath(DeathKind::LaidToRest);
    Character::PlayOneShot(r.deathsound, 0.65f);
    if (r.activeAnim) r.activeAnim->CrossFadeInFixedTime("Die", 0.2f);
    GameManager* gm = GameManager::Instance();
    // With others behind, the lead passes on and no grave is placed; only a lone runner goes on to
    // the burial.
    if (gm && gm->runnerStack.size() >= 2) {
        r.PassLeadOrFail(0.f, r.ageMonths, "", false);
        engine::DelayedCall(0.1f, [] { if (auto* cam = FindPort<RunnerCameraPort>()) cam->SwitchToFlyCam(); }, true);
        co_return;
    }
    r.SetSpeedStreaksROT(5.f);
    // The grave rises one step ahead, on the path, from under the floor.
    engine::Ref<Grave> grave;
    // Stays null when the level has no grave platform. The burial is then skipped, but the camera
    // switch and the level's completion still happen.
    EndPlatformAlt* platform = gm && gm->spawnedLevel && gm->spawnedLevel->endPlatformAlt
                                   ? gm->spawnedLevel->endPlatformAlt->GetComponent<EndPlatformAlt>()
                                   : nullptr;
    if (platform) {
        platform->SwitchOffCash();
        const glm::vec3 p = r.transform()->position(), ahead = r.transform()->forward();
        // One unit along the runner's heading at a fixed height: from z 50 facing +z, the grave
        // stands at z 51.
        grave = platform->PlaceGrave({p.x + ahead.x, EndPlatformAlt::kGraveHeight, p.z + ahead.z});
        // Only the flying gate writes the years; a runner buried before it still gets both.
        if (r.State<Tombstone>().yearTo == 0)
            EndPlatformAlt::WriteTombstoneYears(r, engine::DeviceClock::CurrentYear(), gm->upgradesDeathAgeLevel);
        const Tombstone& years = r.State<Tombstone>();
        if (Grave* g = grave.Get()) g->SetTombstoneYears(years.yearFrom, years.yearTo);
    }
    if (auto* cam = FindPort<RunnerCameraPort>()) cam->SwitchToGraveCam();
    co_await engine::WaitForSeconds(0.5);
    // Slides the runner to the middle of the path, in line for the coffin. The wait below lasts
    // the same 0.25 s, so the lying-down animation starts once it is centred.
    engine::DoTo([self = &r] { return self->xPos; }, [self = &r](float v) { self->xPos = v; }, 0.f, 0.25f).SetEase(engine::Ease::Linear).SetLink(r.AliveFlag());
    co_await engine::WaitForSeconds(0.25);
    if (r.activeAnim) r.activeAnim->CrossFadeInFixedTime("DieGrave", 0.1f);
    if (Grave* g = grave.Get(); g && g->m_bodyLocation && r.rotateY) {
        // The body is laid into the coffin and the burial starts once it lies there.
        engine::Transform* body = r.rotateY;
        // Reparenting keeps the body where it stands in the world, so the move to local zero is a
        // visible slide into the coffin and not a jump.
        body->SetParent(g->m_bodyLocation, true);
        engine::DoLocalMove(body, glm::vec3(0.f), 1.5f).SetEase(engine::Ease::Linear).OnComplete([grave] {
            if (Grave* laid = grave.Get()) laid->GraveSequence();
        });
        engine::DoLocalRotate(body, glm::vec3(0.f), 0.5f).SetEase(engine::Ease::Linear);
    }
    // Called as the body starts to move, not after the burial: 1.5 s of laying in and 4.65 s of
    // burial still follow.
    if (gm) gm->OnLevelComplete(7.f);
}

}  // namespace

// Returns at once while the death plays on; the end's old-age check calls it for a lone runner or
// for a senior leader with others behind.
void StartDieGrave(Character& runner) { runner.StartCoroutine(DieGraveRoutine(runner)); }

}  // namespace game
