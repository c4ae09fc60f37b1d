#pragma once
// The runner's body models, one per life stage, made of simple shapes: baby, kid, teen, young
// adult, adult, senior and the sperm of the cohort that starts there. Each model carries its own
// animation controller (the states and parameters the runner drives) and a pose component that
// moves its limbs from the controller's state, so a running, waiting or falling figure reads as
// such without skinned meshes.
#include <string>

#include "engine/animator.h"
#include "engine/graphics.h"
#include "engine/object.h"
#include "game/runner/runner_settings.h"

namespace game {

// Limb angles and body placement of one moment of one state.
struct FigurePoseValues {
    float bodyPitch = 0, bodyLift = 0, bodyRoll = 0;
    float armL = 0, armR = 0, armSpreadL = 0, armSpreadR = 0;
    float legL = 0, legR = 0;
    float headPitch = 0;
    float tail = 0;  // the sperm's tail wave
};

// The pose of a state at a normalised time (unknown states stand still).
FigurePoseValues PoseFor(const std::string& state, float normalizedTime);

class FigurePose : public engine::ComponentT<FigurePose> {
public:
    engine::Ptr<engine::Transform> body;
    engine::Ptr<engine::Transform> head;
    engine::Ptr<engine::Transform> armL;
    engine::Ptr<engine::Transform> armR;
    engine::Ptr<engine::Transform> legL;
    engine::Ptr<engine::Transform> legR;
    engine::Ptr<engine::Transform> tail;
    float bodyHeight = 0;  // local height of the body pivot at rest
    float stoop = 0;       // a senior's forward bend, degrees

    void LateUpdate() override;
    void Apply(const FigurePoseValues& p);
};

// The animation controller every stage model gets: states "Idle", "Run", "Wait", "Crawl",
// "Walk", "Jump", "Fall", "Fly", "RunJump", "Die", "Die2", "Die3", "DieGrave", "Sit", "Hack1",
// driven by the bools "Run", "Wait", "Crawl", "Walk", "Fall", "Die", "Die2", "Die3" and the
// triggers "Sit" and "Hack1".
void SetUpRunnerController(engine::Animator& anim);

// Builds the model of a stage under `parent` (inactive unless it is the baby), with the stage's
// phone prop under the right hand (hidden); returns the model and sets *phone.
engine::GameObject* BuildStageModel(engine::GameObject& parent, int stageIndex, const RunnerLook& look,
                                    engine::GameObject** phone);

// Scene-building helpers shared by the figure and the runner template: an empty child at a local
// position, and a child drawing `mesh` with `mat` at a local position and scale.
engine::GameObject* FigureNode(engine::GameObject& parent, const std::string& name, glm::vec3 pos = glm::vec3(0.f));
engine::GameObject* FigureShape(engine::GameObject& parent, const std::string& name, const engine::MeshPtr& mesh,
                                glm::vec3 pos, glm::vec3 scale, const engine::MaterialPtr& mat);

// Freezes a figure knocked over by an animation event: its animator stops after `time` seconds
// (chosen at random at start).
class RagDoll : public engine::ComponentT<RagDoll> {
public:
    float time = 0;
    float counter = 0;

    void Start() override;
    void Update() override;
};

}  // namespace game
