#pragma once

// The renderer's GLSL ES 3.00 programs: lit instanced meshes, textured coloured
// quads (in the world: labels, particles, sprites; on the screen: the interface)
// and the full-screen vignette.
// ES 3.00 only, so the same sources run under WebGL 2.
namespace epoch::shaders {

inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec3 iEmission;
layout(location = 12) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform bool uTextured;
uniform bool uDoubleSided;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec2 uFog;
uniform mediump vec3 uFogColor;
out vec4 vColor;
out vec3 vEmission;
out vec2 vUv;
out float vFog;
// Lit per vertex: the shapes are low-poly with flat faces where it matters, and a
// software renderer pays for every instruction per pixel.
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
    vec3 toCamera = uCameraPosition - world.xyz;
    vec3 rgb;
    vEmission = vec3(0.0);
    // The instance's colour tints the colours the mesh was painted with.
    vec4 base = iColor * aColor;
    if (uTextured) {
        // A camera's picture shows as it was drawn: it already has its own light.
        rgb = base.rgb;
        vEmission = iEmission;
    } else {
        vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
        if (uDoubleSided && dot(n, toCamera) < 0.0) n = -n;
        float diffuse = max(dot(n, uLightDirection), 0.0);
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        rgb = base.rgb * (ambient + uLightColor * diffuse) + iEmission;
    }
    vFog = clamp((length(toCamera) - uFog.x) * uFog.y, 0.0, 1.0);
    // Coloured meshes fade into the fog here, one value fewer to carry to every
    // pixel: where a face's colour is flat (lit per vertex, flat normals, as most
    // are) this is the colour the per-pixel fade gave, elsewhere within a rounding.
    // A camera's picture fades after its fetch, per pixel.
    vColor = vec4(uTextured ? rgb : mix(rgb, uFogColor, vFog), base.a);
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

// Two fragment programs for meshes: a software renderer runs both sides of a
// branch, even on a uniform, so one program with "if (uTextured)" paid for the
// picture's fetch on every mesh pixel. Meshes in their colours:
inline constexpr const char* kMeshFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Opaque meshes drawn to the screen: its alpha is never seen (the window shows and
// screenshots keep the colour), so only the colour's three values are carried to
// each pixel (the linker drops the fourth; a software renderer pays for every value
// it interpolates). Render textures keep the alpha (kMeshFragment).
inline constexpr const char* kOpaqueMeshFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, 1.0);
}
)";

// ...and meshes that show a camera's picture (the vertex program's uTextured set).
inline constexpr const char* kMeshPictureFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec3 vEmission;
in vec2 vUv;
in float vFog;
uniform sampler2D uTexture;
uniform mediump vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec3 rgb = texture(uTexture, vUv).rgb * vColor.rgb + vEmission;
    fragColor = vec4(mix(rgb, uFogColor, vFog), vColor.a);
}
)";

// Quads in the world (labels, particles, trails, world canvases): a trail's ribbon
// fades along, so the colour is interpolated.
inline constexpr const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// One fetch and a multiply a pixel: glyphs, sprites and the corners of rounded
// shapes take their coverage from the atlas, flat parts sample its solid texel.
// Per-pixel shape math here is what a software renderer pays for most.
inline constexpr const char* kQuadFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

// The screen's quads (the interface, screen bursts) are each of one colour, so the
// colour is not interpolated: the same picture, and the software renderer carries
// four values fewer to every pixel.
inline constexpr const char* kScreenQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
flat out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kScreenQuadFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
flat in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

inline constexpr const char* kVignetteVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    // One triangle that covers the screen.
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kVignetteFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform vec4 uColor;
uniform vec2 uCenter;
uniform float uIntensity;
uniform float uSmoothness;
out vec4 fragColor;
void main() {
    // 0 at the centre, 1 in the screen's corners (for a centred vignette).
    float distance = length((vUv - uCenter) * 2.0) * 0.70710678;
    float inner = 1.0 - uIntensity;
    float amount = smoothstep(inner, inner + max(uSmoothness, 0.01), distance);
    fragColor = vec4(uColor.rgb, uColor.a * amount);
}
)";

}  // namespace epoch::shaders
