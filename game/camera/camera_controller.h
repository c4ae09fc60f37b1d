#pragma once
// A stand-alone camera rig that glides between view points (a wide and a close one), after all
// other per-frame work so it sees where its targets ended up. Nothing in the game drives it; it is
// there for controls and capture set-ups that want a simple zoom.
#include <vector>

#include "engine/object.h"

namespace game {

class CameraController : public engine::ComponentT<CameraController> {
public:
    std::vector<engine::Ptr<engine::Transform>> view;  // view points; 0 is the wide one, 1 the close one
    float transitionSpeed = 2.f;           // fraction of the gap closed per second
    engine::Ptr<engine::Transform> currentView;

    void Start() override;
    void LateUpdate() override;

    void ZoomIn();
    void ZoomOut();
};

}  // namespace game
