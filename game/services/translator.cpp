/*
 * Looks up the key's translation and writes it to the object's label, trying a 2D text before a 3D
 * one; an empty key leaves the label untouched.
 */
#include "game/services/translator.h"

#include "engine/graphics.h"
#include "engine/ui.h"
#include "game/services/localization.h"

namespace game {

void Translator::Start() {
    if (atStart) Translate();
}

void Translator::OnEnable() {
    if (atEnable) Translate();
}

void Translator::Translate() {
    if (key.empty()) return;
    std::string text = Localization::instance().GetTranslation(key);
    if (auto* label = GetComponent<engine::Text>()) label->text = text;
    else if (auto* label3d = GetComponent<engine::TextLabel>()) label3d->text = text;
}

}  // namespace game
