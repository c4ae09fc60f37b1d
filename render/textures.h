#pragma once
// Pictures made by code: tiling surface textures for materials and the sprite sheet of the UI.
// Both are plain RGBA8 images here; the renderer uploads them.
//
// Surface textures (Material::SetTexture): "checker", "stripes", "grid", "noise", "dots", "water",
// "bricks", "windows", "road", "wood". They are near-white patterns that the material colour tints
// (water is blue: with "_JustTexture" 1 it is drawn as it is).
//
// Sprites (Image::sprite): "white", "rounded" (sliced: corners keep their radius at any size),
// "rounded_small", "pill", "circle", "ring", "soft" (radial glow), "gradient" (opaque at the bottom,
// clear at the top), "triangle", "diamond", "arrow", "check", "cross", "icon_coin", "icon_star",
// "icon_heart", "icon_lock", "icon_play", "icon_video", "icon_gear", "icon_sound", "icon_mute",
// "icon_vibrate", "icon_clock", "icon_gift", "icon_skull", "icon_cookie", "icon_hand", "icon_up",
// "icon_shirt", "icon_trophy", "icon_close", "icon_baby", "icon_wheel", "icon_pills".
// Unknown names draw as "white".
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace render {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows bottom first, 4 bytes per texel
};

// An empty image for an unknown name.
RgbaImage MakeSurfaceTexture(const std::string& name);

struct Sprite {
    glm::vec2 uvMin{0.f}, uvMax{0.f};
    // Sliced sprites: the border in texels of the cell, drawn at `borderUnits` canvas units.
    bool sliced = false;
    float borderTexels = 0;
    float borderUnits = 0;
};

class SpriteSheet {
public:
    static constexpr int kCell = 128;
    static constexpr int kColumns = 8;
    static constexpr int kSize = kCell * kColumns;

    SpriteSheet();
    // The named sprite, or "white" for an unknown name (logged once per name).
    const Sprite& Find(const std::string& name) const;
    bool Has(const std::string& name) const { return m_sprites.count(name) != 0; }
    const RgbaImage& image() const { return m_image; }
    std::vector<std::string> Names() const;

private:
    std::unordered_map<std::string, Sprite> m_sprites;
    RgbaImage m_image;
};

}  // namespace render
