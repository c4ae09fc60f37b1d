/*
 * Holds each program as a vertex and a fragment string whose in and out names must agree. The
 * attribute locations are a contract with the vertex arrays: the mesh and shadow programs use the
 * same numbers for position and model matrix, so one mesh array serves both, while the overlay
 * program gives locations 1 to 4 other meanings and needs its own layout. The shadow program
 * writes depth with the same light matrix that the mesh program later uses to look it up. Every
 * string begins with #version right after the bracket, because GLSL ES accepts that directive only
 * at the very start.
 */
#pragma once
// GLSL ES 3.00 sources of the renderer's three programs.
namespace render::shaders {

// Scene meshes, instanced: per-vertex position, normal, uv, colour; per-instance model matrix and
// colour. One program covers lit, unlit and water materials through uMode.
inline const char* kMeshVertex = R"(#version 300 es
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
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vShadowPos;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 wp = model * vec4(aPos, 1.0);
    vWorldPos = wp.xyz;
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vUV = aUV * uTexST.zw + uTexST.xy;
    vColor = aColor * iColor;
    vShadowPos = uLightViewProj * wp;
    gl_Position = uViewProj * wp;
}
)";

// Shadow() averages nine comparisons around the point: with strength 0.6 and 3 of 9 lit, mix(0.4,
// 1, 1/3) gives 0.6. Points outside the map's sides or beyond its far end count as lit. The bias
// grows from 0.0004 facing the sun to 0.0012 edge-on. Shadow dims the diffuse sun term, not the
// ambient. For linear fog, f is the share of surface colour kept: start 10, end 50 and distance 20
// give 30 / 40 = 0.75. The 1e-4 floor avoids dividing by zero when start equals end. Fog leaves
// alpha unchanged.
inline const char* kMeshFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vShadowPos;
uniform int uMode;            // 0 lit, 1 unlit, 2 water
uniform bool uHasTexture;
uniform sampler2D uTexture;
uniform float uJustTexture;
uniform vec3 uLightDir;       // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform int uFogMode;         // 0 none, 1 linear, 2 exp, 3 exp2
uniform vec4 uFogColor;
uniform vec3 uFogParams;      // density, start, end
uniform float uTime;
uniform bool uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowTexel;
out vec4 fragColor;

float Shadow(vec3 n) {
    if (!uShadows) return 1.0;
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0004 + 0.0008 * (1.0 - abs(dot(n, uLightDir)));
    float s = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            s += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
    return mix(1.0 - uShadowStrength, 1.0, s / 9.0);
}

void main() {
    vec4 base = vColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    if (uMode == 2) {
        // Two scrolling layers of the ripple texture; "just texture" ignores the tint.
        vec4 t1 = texture(uTexture, vUV * 0.5 + vec2(uTime * 0.020, uTime * 0.013));
        vec4 t2 = texture(uTexture, vUV * 0.8 - vec2(uTime * 0.017, -uTime * 0.011));
        vec4 t = (t1 + t2) * 0.5;
        float lum = dot(t.rgb, vec3(0.3, 0.5, 0.2));
        vec3 tinted = base.rgb * (0.65 + 0.7 * lum);
        base.rgb = mix(tinted, t.rgb, clamp(uJustTexture, 0.0, 1.0));
    } else if (uHasTexture) {
        base *= texture(uTexture, vUV);
    }
    vec3 color = base.rgb;
    if (uMode != 1) {
        float ndl = max(dot(n, -uLightDir), 0.0);
        // Sky-to-ground ambient keeps faces turned away from the sun readable; the sun at
        // intensity 1 adds 60% of the surface colour, so lit tops stay just short of white.
        vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
        color = base.rgb * (ambient + uLightColor * (0.6 * ndl * Shadow(n)));
        if (uMode == 2) {
            vec3 v = normalize(uCameraPos - vWorldPos);
            vec3 h = normalize(v - uLightDir);
            color += uLightColor * pow(max(dot(n, h), 0.0), 60.0) * 0.5;
        }
    }
    if (uFogMode != 0) {
        float d = length(vWorldPos - uCameraPos);
        float f = 1.0;
        if (uFogMode == 1) f = clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
        else if (uFogMode == 2) f = exp(-uFogParams.x * d);
        else { float x = uFogParams.x * d; f = exp(-x * x); }
        color = mix(uFogColor.rgb, color, f);
    }
    fragColor = vec4(color, base.a);
}
)";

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
