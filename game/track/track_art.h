#pragma once
// Building blocks for the track elements' procedural art: child objects, boxes and other unit
// primitives sized by their transform (so they batch), shared materials, burst effects and labels.
#include <string>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/graphics.h"
#include "engine/particles.h"
#include "engine/physics.h"

namespace game::track_art {

engine::GameObject* Child(engine::GameObject& parent, const std::string& name, glm::vec3 pos = glm::vec3(0.f));

// One material per name for the whole process: every copy of an element shares it until code
// asks a renderer for its own (MeshRenderer::material()).
engine::MaterialPtr Shared(const std::string& name, glm::vec4 color, engine::ShaderKind shader = engine::ShaderKind::Lit);
glm::vec4 Rgb(int r, int g, int b, int a = 255);

// Where a part of a combined mesh sits: position, scale, Euler angles (applied z, x, then y).
glm::mat4 At(glm::vec3 pos, glm::vec3 scale, glm::vec3 eulerDegrees = glm::vec3(0.f));

engine::MeshRenderer* Box(engine::GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec3 size,
                          const engine::MaterialPtr& material);
engine::MeshRenderer* Sphere(engine::GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec3 size,
                             const engine::MaterialPtr& material);
// Cylinder of diameter size.x/size.z and height size.y (the unit cylinder is 2 high).
engine::MeshRenderer* Cylinder(engine::GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec3 size,
                               const engine::MaterialPtr& material);

// An inactive one-shot burst that plays when shown.
engine::ParticleEffect* Burst(engine::GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec4 color,
                              int count, float speed, float size);
// A one-shot puff of `count` particles falling a little as they fade, played where it is made (an
// effect template that removes itself) or when shown.
engine::ParticleEffect* Puff(engine::GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec4 color, int count,
                             float speed, float size);
// Makes `g` a tagged trigger volume of this size and centre (in its own space).
engine::BoxCollider* TriggerVolume(engine::GameObject& g, const char* tag, glm::vec3 size, glm::vec3 center);
// A floating number or caption.
engine::TextLabel* Label(engine::GameObject& parent, const std::string& name, glm::vec3 pos, float fontSize,
                         glm::vec4 color, const std::string& text = "");

}  // namespace game::track_art
