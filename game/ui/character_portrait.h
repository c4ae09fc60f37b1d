#pragma once
// A character's picture for the screens (the shop's buttons, the gradual unlock): the figure drawn
// from flat shapes in its look's colours, with its hair, headwear and extra, so it reads as the same
// character as the runner. As a silhouette every shape takes one dark colour. `fillAmount` shows
// the picture from its bottom edge up to that fraction of its height (1: all of it).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/ui.h"
#include "game/runner/runner_settings.h"

namespace game {

class CharacterPortrait : public engine::ComponentT<CharacterPortrait> {
public:
    bool silhouette = false;
    glm::vec4 silhouetteColor{0.11f, 0.09f, 0.2f, 1.f};

    // Redraws the picture for `look` at the current fill.
    void SetLook(const RunnerLook& look);
    float fillAmount() const { return m_fill; }
    void SetFill(float amount);

    // A square picture (its shapes follow the rectangle) under `parent`.
    static CharacterPortrait* Build(engine::Transform* parent, const std::string& name, engine::Anchors anchors, glm::vec2 pos,
                                    float size, bool silhouette = false);

private:
    struct Part {
        engine::Ptr<engine::Image> image;
        float bottom = 0, top = 1;  // in portrait heights
    };
    void AddPart(const std::string& name, glm::vec2 min, glm::vec2 max, glm::vec4 color, const std::string& sprite);

    std::vector<Part> m_parts;
    float m_fill = 1;
};

// The look of the character with this id: the game manager's template of that id, by its name;
// null when there is no such character.
const RunnerLook* LookOfCharacter(int id);
// How many characters the game has (the game manager's templates).
int CharacterCount();

}  // namespace game
