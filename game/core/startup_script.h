#pragma once
// Lives in the startup scene, the first scene the engine opens, and loads the game scene by name:
// in the background with a progress bar, or in one step after a short pause.
#include <memory>
#include <string>

#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace game {

class StartupScript : public engine::ComponentT<StartupScript> {
public:
    std::string levelName;
    bool loadAsync = false;
    engine::Ptr<engine::GameObject> progressBar;  // inactive until a background load starts
    engine::Ptr<engine::Image> progressFill;  // fill amount 0..1 shows the load progress

    void Start() override;

    // The background load in progress, for QA and tests.
    const std::shared_ptr<engine::Scene::AsyncLoad>& asyncLoad() const { return m_load; }

private:
    engine::Routine LoadAsyncRoutine();
    engine::Routine LoadRoutine();
    std::shared_ptr<engine::Scene::AsyncLoad> m_load;
};

}  // namespace game
