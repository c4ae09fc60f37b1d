/*
 * Saves RGBA8 pixels as a PNG through stb_image_write, whose implementation is compiled here.
 */
#include "render/screenshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace render {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // Extra bytes are accepted; only the first width * height * 4 are written.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    std::vector<uint8_t> opaque = rgba;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    return stbi_write_png(path.c_str(), width, height, 4, opaque.data(), width * 4) != 0;
}

}  // namespace render
