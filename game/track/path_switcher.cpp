/*
 * Moves the runner stack from one level path to another when a started, living runner touches a
 * switcher's volume. The contact row hands the touch to RunnerEntered, which uses up the volume,
 * shuts the other side of a fork and then either switches at once or goes through an advert.
 * SwitchLogic does the move by rewriting the leader's path, distance and sideways offset, and
 * ChangeSpeed sets the pace afterwards. The touch position is taken once and passed along, so time
 * spent in an advert does not alter the entry point. The last part tells the bot which forks and
 * side tracks are still open.
 */
#include "game/track/path_switcher.h"

#include "engine/scene.h"
#include "engine/tween.h"
#include "game/config/remote_config_loader.h"
#include "game/core/game_manager.h"
#include "game/core/level_definer.h"
#include "game/core/level_path.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/track/side_track.h"
#include "game/services/analytics_wrapper.h"
#include "game/services/brinekit.h"
#include "game/track/side_track.h"

namespace game {

namespace {

// Gives an empty list when there is no game manager, so loops over it simply do nothing. The list
// is a copy taken at the call; code that runs later has to ask again.
std::vector<Character*> Runners() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->LiveRunners() : std::vector<Character*>{};
}

// The whole stack halts while an advert plays.
void StopEveryRunner() {
    for (Character* c : Runners()) c->speedForward = 0;
}

}  // namespace

void PathSwitcher::RunnerEntered(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag(kRunnerTag)) return;
    // A baby still waiting by the road is a "Player" volume too; it never takes a switch.
    const Character* runner = other->gameObject()->GetComponentInParent<Character>();
    // A "Player" volume with no Character above it passes this test and still switches.
    if (runner && (!runner->startedRunning || runner->isDead)) return;
    engine::BoxCollider* box = volume();
    // Contacts of one physics step are all delivered: the other switcher of a fork, touched in
    // the same step, finds itself disabled here.
    if (!box || !box->enabled()) return;
    // Disabled before anything else happens, so a further touch returns at the test above until
    // Arm enables the volume again.
    box->SetEnabled(false);
    // The splitter shuts both sides, this one included. A switcher that is not part of a fork
    // finds no splitter and has only its own volume to disable.
    if (PathSplitter* splitter = GetComponentInParent<PathSplitter>()) splitter->DeactivateSwitchers();
    const glm::vec3 entered = other->transform()->position();
    if (!m_showFs) {
        SwitchLogic(entered);
        return;
    }
    AdvertSwitch(entered);
}

// An interstitial is tried first and a rewarded video second, each only if the remote config
// allows it. Both stop the runners and freeze time before showing, and both callbacks must undo
// the two.
void PathSwitcher::AdvertSwitch(glm::vec3 entered) {
    // The speed tweens go first: one still running could write a new speed over the zero set by
    // StopEveryRunner.
    engine::TweenManager::Get().KillById(Character::kSpeedTweenId);
    engine::TweenManager::Get().KillById(Character::kOutsideSpeedTweenId);
    const PitStopConfig& pitStop = RemoteConfigLoader::pitStopConfig;
    // The callbacks run after the advert, when the switcher may be gone, so they hold a Ref and
    // test it instead of using this.
    engine::Ref<PathSwitcher> self(this);
    if (Brinekit::IsInterstitialAvailable() && pitStop.useFs) {
        StopEveryRunner();
        engine::Time::SetTimeScale(0.f);
        Brinekit::ShowInterstitial(
            [self, entered] {
                // Time is restored before the test for a missing switcher; the other way round, a
                // destroyed switcher would leave the game frozen.
                engine::Time::SetTimeScale(1.f);
                PathSwitcher* s = self.Get();
                if (!s) return;
                AnalyticsWrapper::SendLoveOfYourLife(s->m_trackSwitcher && s->m_trackSwitcher->m_isLoveOfLife);
                s->SwitchLogic(entered);
                // The delay counts scaled time, so it can only run out because the time scale is
                // back at 1.
                s->ChangeSpeed(0.1f);
            },
            true, m_monetTag);
    } else if (Brinekit::IsRewardedVideoAvailable() && pitStop.useRv) {
        StopEveryRunner();
        engine::Time::SetTimeScale(0.f);
        Brinekit::ShowRewardedVideo(
            [self, entered](bool earned) {
                engine::Time::SetTimeScale(1.f);
                PathSwitcher* s = self.Get();
                if (!s) return;
                // Without the reward the path stays as it was, but the speed change below still
                // runs, since the runners were brought to a halt for the video.
                if (earned) s->SwitchLogic(entered);
                s->ChangeSpeed(0.1f);
            },
            m_monetTag);
    }
    // Neither advert can be shown: the runners keep their path and speed.
}

// A switch to the main path outranks a custom path, and a custom path outranks the index.
LevelPath* PathSwitcher::TargetPath() const {
    if (!m_switchToMainPath && m_customPath) return m_customPath;
    // The level this switcher belongs to; the game's level when it stands on its own (tests).
    const LevelDefiner* level = GetComponentInParent<LevelDefiner>();
    if (!level)
        if (GameManager* gm = GameManager::Instance()) level = gm->spawnedLevel;
    if (!level) return nullptr;
    const int index = m_switchToMainPath ? 0 : m_pathIndex;
    // With three paths in the list, indices 0 to 2 are good; 3 or -1 gives null, and SwitchLogic
    // then moves nobody.
    if (index < 0 || size_t(index) >= level->path.size()) return nullptr;
    return level->path[size_t(index)];
}

void PathSwitcher::Arm() {
    if (engine::BoxCollider* box = volume()) box->SetEnabled(true);
}

// The leader's volume rides with its body, so the new path's closest point is found from where the
// body is; the sideways offset is then measured from that point, and the body does not jump.
void PathSwitcher::SwitchLogic(glm::vec3 entered) {
    GameManager* gm = GameManager::Instance();
    LevelPath* target = TargetPath();
    const std::vector<Character*> stack = Runners();
    // With no target or no live runner nobody is moved, yet the callback below is still invoked.
    if (target && !stack.empty()) {
        Character* leader = stack.front();
        leader->myPath = target;
        // Must be set before the offset is worked out, because the path's point and rotation are
        // both looked up at this distance.
        leader->distanceTravelled = target->ClosestDistance(entered);
        if (engine::Transform* body = leader->rotateY) {
            const float d = leader->distanceTravelled;
            const glm::vec3 right = target->RotationAtDistance(d, leader->end) * glm::vec3(1.f, 0.f, 0.f);
            // The dot product keeps only the sideways part of the gap: a body 1.5 to the right of
            // the path's point gets 1.5, one as far to the left gets -1.5.
            leader->xPos = glm::dot(body->position() - target->PointAtDistance(d, leader->end), right);
            body->SetLocalPositionX(leader->xPos);
        }
        // Followers get the new path but no distance or offset here; index 0 is the leader,
        // already handled.
        for (size_t i = 1; i < stack.size(); ++i) {
            stack[i]->myPath = target;
            if (m_switchToMainPath) stack[i]->speedForward = stack[i]->speedOg;
        }
        // A custom path has no index to store, so the revive path then keeps its earlier value.
        if (gm) {
            if (m_switchToMainPath) gm->m_revivePath = 0;
            else if (!m_customPath) gm->m_revivePath = m_pathIndex;
        }
        if (m_lockOnSwitch) {
            leader->LockAndCenter();
            for (Character* c : stack) {
                c->edgeValueMin = c->edgeValueMinOg;
                c->edgeValueMax = c->edgeValueMaxOg;
            }
        } else {
            leader->locked = false;
        }
    }
    m_callback.Invoke();
    // After an advert the callback calls ChangeSpeed itself, with a delay, so it is left out here.
    if (!m_showFs) ChangeSpeed(0.f);
}

void PathSwitcher::ChangeSpeed(float delay) {
    // The settings are copied into the lambda, while the runners are looked up when it runs, so a
    // delayed change reaches those alive at that moment.
    auto change = [changeSpeed = m_changeSpeed, newSpeed = m_newSpeed] {
        for (Character* c : Runners()) {
            if (changeSpeed) c->TweenSpeed(newSpeed, 1.f);
            else c->speedForward = c->speedOg;
        }
    };
    if (delay <= 0.f) {
        change();
        return;
    }
    engine::DelayedCall(delay, change).SetLink(AliveFlag());
}

// ---- splitter ----

namespace {
// A missing object and an object without a switcher both give null, so callers need just one test.
PathSwitcher* SwitcherOn(engine::GameObject* g) { return g ? g->GetComponent<PathSwitcher>() : nullptr; }
}  // namespace

PathSwitcher* PathSplitter::Left() const { return SwitcherOn(m_pathSwitcherL); }
PathSwitcher* PathSplitter::Right() const { return SwitcherOn(m_pathSwitcherR); }

void PathSplitter::DeactivateSwitchers() {
    for (PathSwitcher* s : {Left(), Right()})
        if (s)
            if (engine::BoxCollider* box = s->volume()) box->SetEnabled(false);
}

// ---- the runner's contact, and the bot's view ----

void RegisterSwitchBehaviours(Behaviours& b) {
    b.contacts.Register(PathSwitcher::kTag, {.enter = [](const Contact& c) {
        if (c.runner->isDead) return;
        if (auto* s = c.other->GetComponent<PathSwitcher>()) s->RunnerEntered(c.volume);
    }});

    // The branch whose road ahead is worth more (the left one when they are even).
    TrackSight fork = TrackSight::Of<PathSplitter>("Fork");
    fork.priority = 50;
    fork.offer = [](const BotView& v, engine::Component& c, const auto& consider) {
        const auto& splitter = static_cast<const PathSplitter&>(c);
        const PathSwitcher *left = splitter.Left(), *right = splitter.Right();
        // The left volume speaks for both sides, because taking either branch disables the pair.
        if (!left || !right || !left->volume() || !left->volume()->enabled()) return;
        const PathSwitcher* pick = v.index.BranchValue(right) > v.index.BranchValue(left) ? right : left;
        const glm::vec3 rel = v.Relative(pick->transform()->position());
        consider(rel, rel.x);
    };
    fork.roads = [](engine::Component& c) {
        std::vector<BranchRoad> roads;
        const auto& splitter = static_cast<const PathSplitter&>(c);
        for (const PathSwitcher* branch : {splitter.Left(), splitter.Right()})
            if (branch) roads.push_back({branch, branch->TargetPath(), branch->transform()->position()});
        return roads;
    };
    b.sights.Register(std::move(fork));

    // The partner's side track while its way in is offered.
    TrackSight side = TrackSight::Of<SideTrackRewardSwitcher>("SideTrack");
    // Binned by where its way in stands, not by its own position; a side track without a switcher
    // is left out.
    side.bin = [](engine::Scene& scene, TrackBins& bins) {
        for (SideTrackRewardSwitcher* s : scene.FindObjectsOfType<SideTrackRewardSwitcher>(true))
            if (s->m_pathSwitcher) bins.Add(*s, s->m_pathSwitcher->transform()->position());
    };
    side.priority = 60;
    side.offer = [](const BotView& v, engine::Component& c, const auto& consider) {
        const PathSwitcher* entry = static_cast<const SideTrackRewardSwitcher&>(c).m_pathSwitcher;
        // Entering disables this volume, so the offer ends once the side track has been taken.
        if (!entry || !entry->gameObject()->activeInHierarchy() || !entry->volume() || !entry->volume()->enabled()) return;
        const glm::vec3 rel = v.Relative(entry->transform()->position());
        consider(rel, rel.x);
    };
    b.sights.Register(std::move(side));
}

}  // namespace game
