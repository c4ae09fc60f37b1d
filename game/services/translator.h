#pragma once
// Translates the text label on its own object from a localisation key, when the label starts or
// whenever it is enabled, for labels whose words never change.
#include <string>

#include "engine/object.h"

namespace game {

class Translator : public engine::ComponentT<Translator> {
public:
    std::string key;
    bool atStart = true;
    bool atEnable = false;

    void Start() override;
    void OnEnable() override;

    // Writes the translation of `key` into the label (a 2D text or a 3D text label).
    void Translate();
};

}  // namespace game
