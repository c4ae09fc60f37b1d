#pragma once
// A small known scene for checking the renderer by eye and by test: sky, ground, coloured boxes and
// primitives, a camera-facing label, a water strip, particles and a UI canvas with a button,
// text, a radial timer and a progress bar. Its colours are exact so a test can look for them.
#include <memory>

#include <glm/glm.hpp>

namespace engine {
class Scene;
class Camera;
class GameObject;
class TextLabel;
class Button;
class Text;
}  // namespace engine

namespace render {

struct DemoScene {
    static constexpr glm::vec4 kSky{0.42f, 0.70f, 0.96f, 1.f};
    static constexpr glm::vec4 kRedBox{0.92f, 0.18f, 0.16f, 1.f};
    static constexpr glm::vec4 kLabelColor{1.f, 0.86f, 0.f, 1.f};

    engine::Camera* camera = nullptr;
    engine::GameObject* redBox = nullptr;  // the box in the middle of the view
    engine::TextLabel* label = nullptr;    // "AGE 25" above the red box
    engine::Button* button = nullptr;      // "PLAY" at the bottom
    engine::Text* buttonText = nullptr;
    std::shared_ptr<int> clicks = std::make_shared<int>(0);  // taps on the button so far
};

// Builds the demo into `scene` (which should be the active scene).
DemoScene BuildDemoScene(engine::Scene& scene);

}  // namespace render
