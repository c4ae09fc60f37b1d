#pragma once
// The main menu's boy/girl switch, for games without the character shop. It keeps the saved
// character id as its value (1 boy, 0 girl) and tells the game manager, which swaps the runner.
#include <string>

#include <glm/glm.hpp>

#include "engine/ui.h"
#include "game/core/flow_ports.h"

namespace game {

class GenderButton : public engine::ComponentT<GenderButton> {
public:
    // What the button shows for one value: its face sprite and colour and the symbol on it.
    struct Look {
        std::string sprite = "circle";
        glm::vec4 color{1.f};
        std::string symbol;
    };

    // Raised with the new value on every press (the game manager subscribes SwitchGender).
    static inline engine::Event<int>& eventOnGenderChanged = GenderButtonEvents::onGenderChanged;

    Look m_maleSprite;
    Look m_femaleSprite;
    engine::Ptr<engine::Image> m_image;
    engine::Ptr<engine::Text> m_symbol;  // may be null
    int m_gender = 0;

    int Gender() const { return m_gender; }

    // Takes the saved character id.
    void Awake() override;

    void Refresh();
    void OnGenderButtonClicked();

    static GenderButton* Build(engine::Transform* parent, glm::vec2 pos, const Look& male, const Look& female);
};

}  // namespace game
