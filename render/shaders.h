#pragma once
// GLSL ES 3.00 sources of the renderer's programs.
#include <string>

namespace render::shaders {

// Scene meshes, instanced: per-vertex position, normal, uv, colour; per-instance model matrix and
// colour. One source, compiled per material kind and quality into small programs by the switches
// below (MeshProgramSource): a fragment runs only what its material and the quality level ask for,
// which on a phone's GPU is most of a frame's cost.
//   LIT        lit by the sun and the sky (else unlit)
//   WATER      two scrolling layers of the ripple texture (one when lit per vertex)
//   TEXTURED   the material's texture
//   FOG        1 linear, 2 exponential, 3 exponential squared
//   PER_PIXEL  lighting per pixel and water's glint (else lighting per vertex); fog is per pixel
//              always, as the ground and the clouds are a few large triangles
//   SHADOW_MAP the sun's shadow map
inline const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uTexST;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogParams;
out vec2 vUV;
out vec4 vColor;
#if PER_PIXEL
out vec3 vWorldPos;
out vec3 vNormal;
#elif LIT
out vec3 vLight;
#endif
#if FOG && !PER_PIXEL
out vec3 vEye;
#endif
#if SHADOW_MAP
out vec4 vShadowPos;
#endif

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 wp = model * vec4(aPos, 1.0);
    // The model's cofactor matrix turns normals as its inverse transpose does, up to a scale
    // that normalising removes; the determinant's sign keeps mirrored objects' normals outward.
    vec3 m0 = model[0].xyz, m1 = model[1].xyz, m2 = model[2].xyz;
    vec3 n = mat3(cross(m1, m2), cross(m2, m0), cross(m0, m1)) * aNormal;
    n *= sign(dot(m0, cross(m1, m2)));
    vUV = aUV * uTexST.zw + uTexST.xy;
    vColor = aColor * iColor;
#if PER_PIXEL
    vWorldPos = wp.xyz;
    vNormal = n;
#elif LIT
    n = normalize(n);
    float ndl = max(dot(n, -uLightDir), 0.0);
    vLight = uAmbient * (0.75 + 0.25 * n.y) + uLightColor * (0.6 * ndl);
#endif
#if FOG && !PER_PIXEL
    vEye = wp.xyz - uCameraPos;
#endif
#if SHADOW_MAP
    vShadowPos = uLightViewProj * wp;
#endif
    gl_Position = uViewProj * wp;
}
)";

inline const char* kMeshFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec2 vUV;
in vec4 vColor;
#if PER_PIXEL
in vec3 vWorldPos;
in vec3 vNormal;
#elif LIT
in vec3 vLight;
#endif
#if FOG && !PER_PIXEL
in vec3 vEye;
#endif
#if SHADOW_MAP
in vec4 vShadowPos;
#endif
uniform sampler2D uTexture;
uniform float uJustTexture;
uniform vec3 uLightDir;       // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec4 uFogColor;
uniform vec3 uFogParams;      // density, start, end
uniform float uTime;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowTexel;
out vec4 fragColor;

#if SHADOW_MAP
// Four filtered taps half a texel apart: each one blends its 2x2 texels, so the edge is as soft as
// nine plain taps would make it.
float Shadow(vec3 n) {
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0004 + 0.0008 * (1.0 - abs(dot(n, uLightDir)));
    float h = 0.5 * uShadowTexel;
    float s = texture(uShadowMap, vec3(p.xy + vec2(-h, -h), p.z - bias)) + texture(uShadowMap, vec3(p.xy + vec2(h, -h), p.z - bias)) +
              texture(uShadowMap, vec3(p.xy + vec2(-h, h), p.z - bias)) + texture(uShadowMap, vec3(p.xy + vec2(h, h), p.z - bias));
    return mix(1.0 - uShadowStrength, 1.0, s * 0.25);
}
#endif

void main() {
    vec4 base = vColor;
#if WATER
    // Scrolling ripples; "just texture" ignores the tint.
    vec4 t = texture(uTexture, vUV * 0.5 + vec2(uTime * 0.020, uTime * 0.013));
#if PER_PIXEL
    t = (t + texture(uTexture, vUV * 0.8 - vec2(uTime * 0.017, -uTime * 0.011))) * 0.5;
#endif
    float lum = dot(t.rgb, vec3(0.3, 0.5, 0.2));
    vec3 tinted = base.rgb * (0.65 + 0.7 * lum);
    base.rgb = mix(tinted, t.rgb, clamp(uJustTexture, 0.0, 1.0));
#elif TEXTURED
    base *= texture(uTexture, vUV);
#endif
    vec3 color = base.rgb;
#if LIT && PER_PIXEL
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uLightDir), 0.0);
    // Sky-to-ground ambient keeps faces turned away from the sun readable; the sun at
    // intensity 1 adds 60% of the surface colour, so lit tops stay just short of white.
    vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
#if SHADOW_MAP
    float shadow = Shadow(n);
#else
    float shadow = 1.0;
#endif
    color = base.rgb * (ambient + uLightColor * (0.6 * ndl * shadow));
#if WATER
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 hv = normalize(v - uLightDir);
    color += uLightColor * pow(max(dot(n, hv), 0.0), 60.0) * 0.5;
#endif
#elif LIT
    color = base.rgb * vLight;
#endif
#if FOG
#if PER_PIXEL
    float d = length(vWorldPos - uCameraPos);
#else
    float d = length(vEye);
#endif
    float f = 1.0;
    if (FOG == 1) f = clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
    else if (FOG == 2) f = exp(-uFogParams.x * d);
    else { float x = uFogParams.x * d; f = exp(-x * x); }
    color = mix(uFogColor.rgb, color, f);
#endif
    fragColor = vec4(color, base.a);
}
)";

// The switches above as the lines that open a program's source.
struct MeshVariant {
    bool lit = true, water = false, textured = false, perPixel = true, shadowMap = false;
    int fog = 0;
};
inline std::string MeshProgramHeader(const MeshVariant& v) {
    auto line = [](const char* name, int value) { return std::string("#define ") + name + " " + std::to_string(value) + "\n"; };
    return std::string("#version 300 es\n") + line("LIT", v.lit) + line("WATER", v.water) + line("TEXTURED", v.textured) +
           line("FOG", v.fog) + line("PER_PIXEL", v.perPixel) + line("SHADOW_MAP", v.shadowMap);
}

// Depth only, for the sun's shadow map.
inline const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
}
)";

// GL ES needs a fragment stage to link a program. The colour goes nowhere, since the shadow
// framebuffer has no colour buffer; depth is written by the rasteriser.
inline const char* kShadowFragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Everything flat: UI sprites and text, 3D labels and particles. Mode 0 samples the sprite sheet,
// mode 1 the glyph distance field with an optional outline.
inline const char* kOverlayVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec2 aParams;   // mode, outline width in distance units
uniform mat4 uMatrix;
out vec2 vUV;
out vec4 vColor;
out vec4 vOutline;
out vec2 vParams;
void main() {
    vUV = aUV;
    vColor = aColor;
    vOutline = aOutline;
    vParams = aParams;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

// A glyph's edge lies where the distance is 0.5, and higher values are inside. Taking w from
// fwidth keeps the soft edge about equally wide on screen at different text sizes; its floor stops
// smoothstep from getting two equal limits, which is undefined. An outline moves the outer edge
// outwards: with width 0.2 it lies at 0.3, so for w = 0.02 a sample of 0.4 has fill 0 and outer 1
// and shows the pure outline colour. The final discard keeps almost clear fragments from writing
// colour or depth.
inline const char* kOverlayFragment = R"(#version 300 es
precision highp float;
in vec2 vUV;
in vec4 vColor;
in vec4 vOutline;
in vec2 vParams;
uniform sampler2D uSprites;
uniform sampler2D uGlyphs;
out vec4 fragColor;
void main() {
    if (vParams.x < 0.5) {
        fragColor = texture(uSprites, vUV) * vColor;
    } else {
        float d = texture(uGlyphs, vUV).r;
        float w = max(fwidth(d) * 0.75, 1e-4);
        float fill = smoothstep(0.5 - w, 0.5 + w, d);
        vec4 c = vColor;
        if (vParams.y > 0.0) {
            float edge = 0.5 - vParams.y;
            float outer = smoothstep(edge - w, edge + w, d);
            c.rgb = mix(vOutline.rgb, vColor.rgb, fill);
            c.a = mix(vOutline.a * outer, vColor.a, fill);
        } else {
            c.a *= fill;
        }
        fragColor = c;
    }
    if (fragColor.a < 0.003) discard;
}
)";

}  // namespace render::shaders
