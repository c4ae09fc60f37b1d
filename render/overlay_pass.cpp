// Flat things: particles and 3D labels in the scene, then the UI canvases in screen pixels. All of
// it is quads in one vertex stream drawn by one program, a few draw calls per frame in total.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/animator.h"
#include "engine/particles.h"
#include "engine/scene.h"
#include "engine/text_layout.h"
#include "engine/ui.h"
#include "render/renderer_impl.h"

namespace render {

namespace {

// Clamping first keeps the byte cast in range: 1.2 would otherwise scale to 306 and wrap to 50.
// Rounding is to the nearest step, so 0.5 becomes 127.5 and then 128.
void PackColor(glm::vec4 c, uint8_t out[4]) {
    c = glm::clamp(c, 0.f, 1.f);
    for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(std::lround(c[k] * 255.f));
}

// Distance-field units of an outline `width` line units wide, kept inside the baked spread.
float OutlineUnits(float width) {
    // The width is first turned into atlas texels, then into a share of the 0..1 distance range,
    // where kPadding texels span 128 of 255 steps. An outline of a quarter of kPadding comes to 32
    // / 255, about 0.125; one of the full kPadding would be 0.502 and is cut to 0.45.
    float texels = width * FontAtlas::kBakePixels;
    return std::clamp(texels * (128.f / FontAtlas::kPadding) / 255.f, 0.f, 0.45f);
}

// A rectangle in an element's local units with the uvs of its min and max corners. It is filled by
// brace lists in Clip and BuildUi, so the field order matters.
struct LocalQuad {
    glm::vec2 min, max, uvMin, uvMax;
};

// Cuts a quad to the part inside [lo, hi] (local units), moving its uvs along.
bool Clip(LocalQuad& q, glm::vec2 lo, glm::vec2 hi) {
    glm::vec2 nmin = glm::max(q.min, lo), nmax = glm::min(q.max, hi);
    // Quads that merely touch the window count as empty. On false q is left as it was.
    if (nmin.x >= nmax.x || nmin.y >= nmax.y) return false;
    glm::vec2 size = q.max - q.min;
    glm::vec2 duv = q.uvMax - q.uvMin;
    // a and b are the cut corners as fractions of the old quad. A quad from 0 to 10 cut at 4 has b
    // = 0.4, so uvs of 0..1 become 0..0.4.
    glm::vec2 a = (nmin - q.min) / glm::max(size, glm::vec2(1e-6f)), b = (nmax - q.min) / glm::max(size, glm::vec2(1e-6f));
    glm::vec2 uv0 = q.uvMin + duv * a, uv1 = q.uvMin + duv * b;
    // Assigned last, since the uvs above are worked out from the uncut quad.
    q = {nmin, nmax, uv0, uv1};
    return true;
}

}  // namespace

// Appends exactly four vertices; quad counts and offsets elsewhere are overlay.size() / 4 and rely
// on that. The corners must run round the edge, because the index buffer splits a quad into 0,1,2
// and 0,2,3. Sprites are pushed with mode 0 and glyphs with mode 1.
void Renderer::Impl::PushQuad(const glm::vec3 p[4], const glm::vec2 uv[4], glm::vec4 color, float mode, glm::vec4 outline,
                              float outlineWidth) {
    OverlayVertex v{};
    PackColor(color, v.color);
    PackColor(outline, v.outline);
    v.mode = mode;
    v.outlineWidth = outlineWidth;
    for (int i = 0; i < 4; ++i) {
        v.pos = p[i];
        v.uv = uv[i];
        overlay.push_back(v);
    }
}

// Pushes one flat quad under each animated figure. BuildWorldOverlay calls this before the
// particles and counts both together, so blobs are drawn in the same depth-tested range.
void Renderer::Impl::AddBlobShadows(engine::Scene& scene, engine::Camera& cam) {
    constexpr float kLift = 0.03f;     // above the ground it lies on, clear of its depth
    constexpr float kFarthest = 60.f;  // beyond, a blob is a few pixels: not drawn
    const Sprite& soft = sprites.Find("soft");
    // Uv corners in the same round-the-edge order as the positions in q.
    const glm::vec2 uv[4] = {soft.uvMin, {soft.uvMax.x, soft.uvMin.y}, soft.uvMax, {soft.uvMin.x, soft.uvMax.y}};
    const glm::vec3 camPos = cam.transform()->position();
    const glm::vec4 shade(0.f, 0.f, 0.f, 0.85f * sun.strength);
    // A figure is what an animator moves: the runners, their partners and babies.
    for (engine::Animator* a : scene.FindObjectsOfType<engine::Animator>()) {
        if (!a->isActiveAndEnabled()) continue;
        // Starts out empty and grows by each shown, shadow-casting mesh; a figure with none stays
        // empty and is skipped by the IsEmpty test.
        engine::Aabb bounds;
        for (engine::MeshRenderer* mr : a->gameObject()->GetComponentsInChildren<engine::MeshRenderer>())
            if (mr->isActiveAndEnabled() && mr->mesh && mr->castShadows) bounds = engine::Aabb::Union(bounds, mr->worldBounds());
        if (bounds.IsEmpty() || !cam.ShouldDraw(a->gameObject()->layer, bounds)) continue;
        const glm::vec3 feet = a->transform()->position();
        if (glm::distance(feet, camPos) > kFarthest) continue;
        const glm::vec3 half = bounds.HalfExtents();
        // The radius follows the wider ground side with a margin, within limits: a half-width of
        // 0.3 gives 0.39, 0.1 gives 0.13 and is raised to 0.25, 2 gives 2.6 and is cut to 1.6.
        const float r = std::clamp(std::max(half.x, half.z) * 1.3f, 0.25f, 1.6f);
        // Centred on the meshes sideways, but the height comes from the figure's transform rather
        // than from the bottom of its bounds.
        const glm::vec3 c(bounds.Center().x, feet.y + kLift, bounds.Center().z);
        const glm::vec3 q[4] = {c + glm::vec3(-r, 0, -r), c + glm::vec3(r, 0, -r), c + glm::vec3(r, 0, r), c + glm::vec3(-r, 0, r)};
        PushQuad(q, uv, shade, 0);
    }
}

// Appends the scene's quads in the order blobs, particles, depth-tested labels, labels on top, and
// reports three counts with the blobs inside particleQuads. Render slices the buffer by these
// counts from quad 0, so the overlay must be empty on entry and the order here must match the
// draws there.
void Renderer::Impl::BuildWorldOverlay(engine::Scene& scene, engine::Camera& cam, size_t* depthQuads, size_t* topQuads,
                                       size_t* particleQuads) {
    const glm::vec3 camPos = cam.transform()->position();
    const glm::vec3 camFwd = cam.transform()->forward();
    // Particles are spanned by the camera's own right and up, so they face the screen whatever way
    // the effect is turned.
    const glm::vec3 right = cam.transform()->right(), up = cam.transform()->up();

    size_t start = overlay.size();
    // Below the top quality the figures stand on soft blobs instead of the sun's shadow map: the
    // shadow a player looks for is the runner's own.
    if (sun.blobs) AddBlobShadows(scene, cam);
    // Particles next: they sit in the scene under the labels.
    const Sprite& dot = sprites.Find("circle");
    glm::vec2 duv[4] = {dot.uvMin, {dot.uvMax.x, dot.uvMin.y}, dot.uvMax, {dot.uvMin.x, dot.uvMax.y}};
    for (engine::ParticleEffect* fx : engine::ParticleEffect::In(scene).items) {
        // Most effects are idle: their empty list is the cheapest thing to look at.
        if (!fx || fx->particles().empty() || !fx->isActiveAndEnabled()) continue;
        const glm::vec3 at = fx->transform()->position();
        // The whole effect is tested once, as a box of no size at its own position; its particles
        // are not tested against the sides of the view one by one.
        if (!cam.ShouldDraw(fx->gameObject()->layer, {at, at})) continue;
        for (const engine::Particle& p : fx->particles()) {
            if (p.color.w <= 0.003f || p.size <= 0) continue;
            glm::vec3 c = fx->WorldPosition(p);
            // Distance along the view direction, not straight-line distance; particles behind the
            // camera come out negative and are dropped here too.
            if (glm::dot(c - camPos, camFwd) < cam.nearClipPlane) continue;
            glm::vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            glm::vec3 q[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
            PushQuad(q, duv, p.color, 0);
            ++stats.particles;
        }
    }
    *particleQuads = (overlay.size() - start) / 4;

    // Labels: depth-tested ones, then those drawn on top of everything; one look at each label
    // sorts the shown ones into the two.
    shownLabels[0].clear();
    // List 0 holds the depth-tested labels, list 1 those drawn on top. Both are members, refilled
    // for each call.
    shownLabels[1].clear();
    for (engine::TextLabel* l : engine::TextLabel::In(scene).items) {
        if (!l || l->text.empty() || l->color.w <= 0.003f || l->fontSize <= 0 || !l->isActiveAndEnabled()) continue;
        engine::GameObject* g = l->gameObject();
        glm::vec3 anchor = g->transform()->position();
        if (!cam.ShouldDraw(g->layer, {anchor, anchor})) continue;
        float depth = glm::dot(anchor - camPos, camFwd);
        if (depth < cam.nearClipPlane || depth > cam.farClipPlane) continue;
        shownLabels[l->depthTest ? 0 : 1].push_back(l);
    }
    // Overlapping labels blend in the order of the process-wide list, as they always did.
    for (auto& shown : shownLabels)
        std::sort(shown.begin(), shown.end(), [](const engine::TextLabel* a, const engine::TextLabel* b) {
            return a->AllIndex() < b->AllIndex();
        });
    // Lays out and pushes one list, and returns how many quads it added. Labels whose layout has
    // no quads add nothing and are not counted in the stats.
    auto labels = [&](const std::vector<engine::TextLabel*>& shown) {
        size_t first = overlay.size();
        for (engine::TextLabel* l : shown) {
            TextLayoutOptions o;
            // The text is laid out at size 1; it gets its size in the world only through the axes
            // ax and ay that scale each glyph corner below.
            o.size = 1;
            o.bold = l->bold;
            o.hAlign = l->alignment == engine::TextAlignment::Left ? HAlign::Left
                       : l->alignment == engine::TextAlignment::Right ? HAlign::Right : HAlign::Center;
            // The scratch layout is overwritten for each label, so its quads are pushed before the
            // next one is laid out.
            LayoutText(font, l->DisplayText(), o, scratchLayout);
            if (scratchLayout.quads.empty()) continue;
            const engine::WorldLabelFrame frame = engine::FrameWorldLabel(*l, cam, scratchLayout.size);
            const glm::vec3 anchor = frame.anchor, ax = frame.ax, ay = frame.ay;
            const glm::vec2 origin = frame.origin;
            float outline = l->outlineWidth > 0 ? OutlineUnits(l->outlineWidth) : 0.f;
            for (const TextQuad& gq : scratchLayout.quads) {
                // Opposite corners of the glyph in the label's plane; the other two mix their x
                // and y.
                glm::vec2 a = origin + gq.min, b = origin + gq.max;
                glm::vec3 q[4] = {anchor + ax * a.x + ay * a.y, anchor + ax * b.x + ay * a.y, anchor + ax * b.x + ay * b.y,
                                  anchor + ax * a.x + ay * b.y};
                glm::vec2 uv[4] = {gq.uvMin, {gq.uvMax.x, gq.uvMin.y}, gq.uvMax, {gq.uvMin.x, gq.uvMax.y}};
                PushQuad(q, uv, l->color, 1, l->outlineColor, outline);
            }
            ++stats.labels;
        }
        return (overlay.size() - first) / 4;
    };
    *depthQuads = labels(shownLabels[0]);
    *topQuads = labels(shownLabels[1]);
}

// Turns each visible graphic into quads in screen pixels, in the order Ui::DrawOrder gives. Render
// draws them all in one call without a depth test, so that order alone decides what covers what.
void Renderer::Impl::BuildUi(engine::Scene& scene, int width, int height) {
    for (engine::Graphic* gr : engine::Ui::DrawOrder(scene)) {
        engine::UiLayoutResult layout;
        if (!engine::ComputeUiLayout(gr->gameObject(), &layout) || !layout.canvas) continue;
        float alpha = gr->EffectiveAlpha();
        if (alpha <= 0.002f) continue;
        // The graphic's own alpha is replaced by its effective one, not multiplied by it.
        glm::vec4 color(glm::vec3(gr->color), alpha);
        float s = layout.canvas->ScaleFactor();
        // Read from right to left: local units go to canvas units, then the canvas scale makes
        // them pixels. With a scale of 2, canvas point (10, 5) lands on pixel (20, 10).
        glm::mat3 m = glm::mat3(glm::vec3(s, 0, 0), glm::vec3(0, s, 0), glm::vec3(0, 0, 1)) * layout.localToCanvas;
        auto toPixel = [&](glm::vec2 p) { return glm::vec3(glm::vec2(m * glm::vec3(p, 1.f)), 0.f); };
        engine::UiRect r = layout.localRect;
        // Skipped only if both sides are zero or less; a rectangle flat in one direction goes on.
        if (r.width() <= 0 && r.height() <= 0) continue;

        if (auto* img = dynamic_cast<engine::Image*>(gr)) {
            const Sprite& sp = sprites.Find(img->sprite);
            if (img->preserveAspect) {
                // The sprite gets a centred square on the shorter side: a 100 by 40 rectangle
                // becomes 40 by 40.
                float side = std::min(r.width(), r.height());
                glm::vec2 c = r.center();
                r = {c - glm::vec2(side * 0.5f), c + glm::vec2(side * 0.5f)};
            }
            bool filled = img->type == engine::ImageType::Filled;
            float fill = std::clamp(img->fillAmount, 0.f, 1.f);
            if (filled && fill <= 0.f) continue;
            // A full radial fill needs no fan and takes the ordinary quad path below.
            if (filled && img->fillMethod == engine::FillMethod::Radial360 && fill < 1.f) {
                // A fan from the centre through the rectangle's corners inside the swept angle.
                glm::vec2 c = r.center(), h = r.size() * 0.5f;
                const float kPi = 3.14159265f;
                // Origins 0 to 3 start the sweep towards -y, +x, +y and -x.
                float startAngle[4] = {-kPi / 2, 0, kPi / 2, kPi};
                float a0 = startAngle[std::clamp(img->fillOrigin, 0, 3)];
                float dir = img->fillClockwise ? -1.f : 1.f;
                float sweep = fill * 2 * kPi;
                std::vector<float> steps = {0.f, sweep};
                for (glm::vec2 corner : {glm::vec2(h.x, h.y), glm::vec2(-h.x, h.y), glm::vec2(-h.x, -h.y), glm::vec2(h.x, -h.y)}) {
                    float ang = std::atan2(corner.y, corner.x);
                    // The corner's angle from the start, measured in the sweep's direction. Adding
                    // 4 pi keeps fmod's argument positive, as fmod keeps the sign of its input.
                    // For origin 2, clockwise, on a square, the (+x, +y) corner gives pi/4; a fill
                    // of 0.25 sweeps pi/2, so the steps are 0, pi/4, pi/2 and two slices are
                    // drawn.
                    float rel = std::fmod((ang - a0) * dir + 4 * kPi, 2 * kPi);
                    if (rel > 0 && rel < sweep) steps.push_back(rel);
                }
                std::sort(steps.begin(), steps.end());
                auto edge = [&](float rel) {
                    float ang = a0 + dir * rel;
                    glm::vec2 d(std::cos(ang), std::sin(ang));
                    // The ray leaves through whichever side it meets first. A ray parallel to a
                    // pair of sides never meets them, hence the huge distance in place of a
                    // division by nearly zero.
                    float t = std::min(std::abs(d.x) > 1e-6f ? h.x / std::abs(d.x) : 1e30f, std::abs(d.y) > 1e-6f ? h.y / std::abs(d.y) : 1e30f);
                    return c + d * t;
                };
                auto uvAt = [&](glm::vec2 p) { return sp.uvMin + (p - r.min) / glm::max(r.size(), glm::vec2(1e-6f)) * (sp.uvMax - sp.uvMin); };
                for (size_t i = 0; i + 1 < steps.size(); ++i) {
                    glm::vec2 p1 = edge(steps[i]), p2 = edge(steps[i + 1]);
                    // A slice is a triangle, so its last corner is repeated and the quad's second
                    // triangle has no area.
                    glm::vec3 q[4] = {toPixel(c), toPixel(p1), toPixel(p2), toPixel(p2)};
                    glm::vec2 uv[4] = {uvAt(c), uvAt(p1), uvAt(p2), uvAt(p2)};
                    PushQuad(q, uv, color, 0);
                }
                ++stats.uiElements;
                continue;
            }
            std::vector<LocalQuad> quads;
            if (sp.sliced && !(filled && img->fillMethod == engine::FillMethod::Radial360)) {
                // The border shrinks to half the shorter side so that opposite borders cannot
                // overlap: 12 units in a 30 by 16 rectangle become 8, and the middle row, now of
                // no height, is skipped below.
                float b = std::min({sp.borderUnits, r.width() * 0.5f, r.height() * 0.5f});
                float bu = sp.borderTexels / SpriteSheet::kSize;
                // Nine pieces from four cuts each way; xs pairs with us and ys with vs. Corners
                // keep the border's size while the pieces between them stretch.
                float xs[4] = {r.min.x, r.min.x + b, r.max.x - b, r.max.x};
                float ys[4] = {r.min.y, r.min.y + b, r.max.y - b, r.max.y};
                float us[4] = {sp.uvMin.x, sp.uvMin.x + bu, sp.uvMax.x - bu, sp.uvMax.x};
                float vs[4] = {sp.uvMin.y, sp.uvMin.y + bu, sp.uvMax.y - bu, sp.uvMax.y};
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 3; ++x)
                        if (xs[x + 1] > xs[x] && ys[y + 1] > ys[y])
                            quads.push_back({{xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}});
            } else {
                quads.push_back({r.min, r.max, sp.uvMin, sp.uvMax});
            }
            glm::vec2 lo = r.min, hi = r.max;
            if (filled && fill < 1.f) {
                // The fill narrows a window and the quads are cut to it, so the sprite is
                // uncovered rather than squeezed. Origin 1 keeps the max side, other values the
                // min side: 200 units wide at 0.25 with origin 1 leaves the last 50.
                if (img->fillMethod == engine::FillMethod::Horizontal) {
                    if (img->fillOrigin == 1) lo.x = r.max.x - r.width() * fill;
                    else hi.x = r.min.x + r.width() * fill;
                } else {
                    if (img->fillOrigin == 1) lo.y = r.max.y - r.height() * fill;
                    else hi.y = r.min.y + r.height() * fill;
                }
            }
            // Taken by value, since Clip changes the quad.
            for (LocalQuad q : quads) {
                if (!Clip(q, lo, hi)) continue;
                glm::vec3 p[4] = {toPixel(q.min), toPixel({q.max.x, q.min.y}), toPixel(q.max), toPixel({q.min.x, q.max.y})};
                glm::vec2 uv[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
                PushQuad(p, uv, color, 0);
            }
            ++stats.uiElements;
        } else if (auto* txt = dynamic_cast<engine::Text*>(gr)) {
            if (txt->DisplayText().empty()) continue;
            // Fitting leaves the drawn layout in the measure.
            const engine::UiTextFit fit = engine::FitUiText(*txt, r, measure);
            const TextLayout& laid = measure.last();
            // Glyph offsets start from the block's min x and max y.
            const glm::vec2 origin(fit.block.min.x, fit.block.max.y);
            for (const TextQuad& gq : laid.quads) {
                glm::vec2 a = origin + gq.min, b = origin + gq.max;
                glm::vec3 p[4] = {toPixel(a), toPixel({b.x, a.y}), toPixel(b), toPixel({a.x, b.y})};
                glm::vec2 uv[4] = {gq.uvMin, {gq.uvMax.x, gq.uvMin.y}, gq.uvMax, {gq.uvMin.x, gq.uvMax.y}};
                PushQuad(p, uv, color, 1);
            }
            ++stats.uiElements;
        }
    }
    (void)width;
    (void)height;
}

// Call after the frame's last PushQuad and before the first DrawOverlayRange.
void Renderer::Impl::UploadOverlay() {
    // Laying out this frame's text may have baked new glyphs, which have to be in the texture
    // before the quads that use them are drawn.
    UploadFontRows();
    size_t quads = overlay.size() / 4;
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    size_t bytes = overlay.size() * sizeof(OverlayVertex);
    // Grows at least twofold: with room for 1000 bytes, a need of 1100 makes it 2000. It does not
    // shrink again here.
    if (bytes > overlayVboBytes) overlayVboBytes = std::max(bytes, overlayVboBytes * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayVboBytes), nullptr, GL_STREAM_DRAW);  // orphan: no stall
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), overlay.data());
    // The indices depend only on a quad's place in the stream, so they are rebuilt only when there
    // are more quads than before.
    if (quads > overlayQuadCapacity) {
        size_t cap = std::max(quads, overlayQuadCapacity * 2);
        std::vector<uint32_t> idx(cap * 6);
        for (size_t q = 0; q < cap; ++q) {
            // Quad 2 starts at vertex 8 and gets 8, 9, 10, 8, 10, 11.
            uint32_t b = static_cast<uint32_t>(q * 4);
            uint32_t* d = &idx[q * 6];
            d[0] = b, d[1] = b + 1, d[2] = b + 2, d[3] = b, d[4] = b + 2, d[5] = b + 3;
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        overlayQuadCapacity = cap;
    }
    glBindVertexArray(0);
}

// Draws a run of consecutive quads from the uploaded stream, setting the state it needs itself.
// Depth writes and blending are put back afterwards; culling stays off and the depth test stays as
// chosen here.
void Renderer::Impl::DrawOverlayRange(size_t firstQuad, size_t quads, const glm::mat4& matrix, bool depthTest) {
    if (!quads) return;
    glUseProgram(overlayProgram);
    glUniformMatrix4fv(overlayMatrix, 1, GL_FALSE, glm::value_ptr(matrix));
    glUniform1i(overlaySprites, 0);
    glUniform1i(overlayGlyphs, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTexture);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    if (depthTest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    // These quads are blended, so they test depth but do not write it; otherwise a see-through
    // corner would hide what is drawn behind it later.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that drawing over an opaque target leaves it opaque: 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(overlayVao);
    // With an index buffer bound, the last argument is a byte offset: six indices of four bytes
    // per quad, so quad 10 starts at 240.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, reinterpret_cast<void*>(firstQuad * 6 * 4));
    glBindVertexArray(0);
    // Clearing depth obeys this mask, so leaving it off would spoil a later clear.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ++stats.drawCalls;
}

}  // namespace render
