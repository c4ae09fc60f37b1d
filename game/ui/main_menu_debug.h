#pragma once
// The development panel's small controls (a cycling drop-down, a stepping number field, a swatch
// colour picker) and what the panel asks of the game manager's development switches. The panel is
// for testing and recording advertising footage; players never see it (debug builds only).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/ui.h"
#include "game/core/flow_ports.h"

namespace game {

// A drop-down reduced to what a thumb needs on a test device: a tap moves to the next option.
class UiDropdown : public engine::ComponentT<UiDropdown> {
public:
    std::vector<std::string> options;
    engine::Ptr<engine::Text> captionText;
    engine::Event<int> onValueChanged;

    int value() const { return m_value; }
    void SetValue(int v);  // notifies when the value changes
    void SetValueWithoutNotify(int v);
    void Next() { SetValue(options.empty() ? 0 : (m_value + 1) % int(options.size())); }

private:
    void Show();
    int m_value = 0;
};

// A number field edited with − and + buttons; every step ends the edit with the new text.
class UiInputField : public engine::ComponentT<UiInputField> {
public:
    std::string text;
    float step = 0.5f;
    engine::Ptr<engine::Text> textComponent;
    engine::Event<const std::string&> onEndEdit;

    void SetTextWithoutNotify(const std::string& t);
    void Step(int direction);
};

// A colour picker of swatches: a tap on one sets the colour; the preview shows the colour in force.
class UiColorPicker : public engine::ComponentT<UiColorPicker> {
public:
    engine::Color color = engine::Color::kWhite;
    engine::Ptr<engine::Image> preview;

    void SetColor(const engine::Color& c);
};

namespace dev_panel {

// A labelled row of the panel, 100 units high, at `y` from the top of `parent`.
engine::Transform* Row(engine::Transform* parent, const std::string& name, float y, const std::string& label);
engine::Toggle* RowToggle(engine::Transform* row, const std::string& name, bool isOn);
engine::Button* RowButton(engine::Transform* row, const std::string& name, const std::string& label, float x = 0,
                          float width = 360);
UiDropdown* RowDropdown(engine::Transform* row, const std::string& name, std::vector<std::string> options);
UiInputField* RowField(engine::Transform* row, const std::string& name, float step);
UiColorPicker* ColorPicker(engine::Transform* parent, const std::string& name, glm::vec2 pos);

}  // namespace dev_panel

}  // namespace game
