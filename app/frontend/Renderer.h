#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/frontend/EffectPainter.h"
#include "app/frontend/GlyphAtlas.h"
#include "app/frontend/GpuMeshCache.h"
#include "app/frontend/InterfacePainter.h"
#include "app/frontend/MeshBatcher.h"
#include "app/frontend/QuadBatch.h"
#include "app/frontend/RenderTargetCache.h"
#include "app/frontend/ShaderProgram.h"
#include "app/frontend/TextMesher.h"
#include "app/frontend/TextureLookup.h"
#include "platform/math/Vec3.h"
#include "platform/render/Color.h"

namespace epoch {

class Camera;
class Engine;

// Draws one engine's renderer-facing state with OpenGL ES 3.0 (nothing beyond it,
// so WebGL 2 can run it too). Each frame:
//   1. cameras that draw into a render texture, into its framebuffer (made again
//      when the texture's generation changes), in depth order;
//   2. cameras that draw to the screen, in depth order: each clears as it asks,
//      then draws its opaque meshes (instanced per shape, small distinct meshes
//      merged into one draw, see MeshBatcher), its transparent meshes far to near,
//      then one batch of world sprites (world canvases, 3D labels, particles, trails);
//   3. the active post-processing volume's vignette, as one full-screen pass;
//   4. the screen canvases and screen bursts, as one batch on top.
// A level's frame is therefore a handful of draw calls; DrawCalls() counts them.
//
// Meshes are lit by one sun and a sky/ground ambient and fade into the camera's
// clear colour with distance. Construct and use it with the GL context current.
class Renderer final : private TextureLookup {
public:
    struct Settings {
        // Towards the sun: from above, behind the runner (over the camera's shoulder)
        // and to the left, so the faces the player sees are lit (docs/ART.md).
        Vec3 lightDirection = Vec3{-0.3f, 0.8f, -0.52f}.Normalized();
        // Soft light: sun plus sky make a surface facing up about its own colour, and
        // no face falls below about half of it, so silhouettes stay readable.
        Color lightColor{0.42f, 0.41f, 0.38f};
        Color skyAmbient{0.58f, 0.6f, 0.66f};
        Color groundAmbient{0.46f, 0.42f, 0.42f};
        // Distance fog into the camera's clear colour, world units.
        float fogStart = 90;
        float fogEnd = 320;
    };

    struct FrameStats {
        int drawCalls = 0;
        int cameras = 0;
        int instances = 0;
        // Renderers drawn in merged draws.
        int merged = 0;
        int quads = 0;
    };

    explicit Renderer(Engine& engine);
    Renderer(Engine& engine, const Settings& settings);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when a shader failed (logged); frames then draw nothing.
    bool Ready() const;

    // Draws the engine's current state into the default framebuffer of this size in pixels.
    void RenderFrame(int width, int height);
    // Draws the screen's picture `width` pixels wide from column `x` of the window's
    // framebuffer (a portrait game centred in a wide window); nothing outside it is touched.
    void SetScreenOrigin(int x) { screenOriginX = x > 0 ? x : 0; }

    const FrameStats& LastFrame() const { return stats; }
    int DrawCalls() const { return stats.drawCalls; }
    const RenderTargetCache& Targets() const { return targets; }

private:
    // The window's framebuffer, the viewport (and scissor) at the screen's origin.
    void BindScreen(int width, int height);
    void DrawCamera(Camera& camera, int width, int height);
    // A mesh program with its uniforms, looked up once.
    struct MeshShading {
        std::unique_ptr<ShaderProgram> program;
        GLint viewProjection = -1;
        GLint cameraPosition = -1;
        GLint doubleSided = -1;
        GLint fogColor = -1;
        bool Valid() const { return program && program->Valid(); }
    };
    // What a camera sets in whichever mesh program it draws with.
    struct MeshView {
        const float* viewProjection;
        Vec3 position;
        Color fog;
    };
    void CreateMeshShading(MeshShading& shading, const char* name, const char* fragmentSource, bool textured);
    void DrawMeshes(const std::vector<MeshBatcher::Draw>& draws, bool transparent, const MeshView& view);
    // One merged draw from the merged arrays (its program and culling already set).
    void DrawMerged(const MeshBatcher::Draw& draw);
    // Orphans `buffer`'s store (grown to twice what is asked when short) and writes `size` bytes.
    static void StreamInto(GLenum target, GLuint buffer, GLsizeiptr& capacity, const void* data,
                           std::size_t size);
    void SetupMergedArray();
    // A quad program with its uniforms, looked up once.
    struct QuadShading {
        QuadShading(Log& log, const char* name, const char* vertexSource, const char* fragmentSource);
        ShaderProgram program;
        GLint matrix = -1;
    };
    void DrawQuads(const QuadBatch& batch, const float* matrix, const QuadShading& shading);
    void DrawVignette();
    void PointInstanceAttributes(std::uint32_t firstInstance);
    void SetupQuadArray();
    void CountDraw() { ++stats.drawCalls; }

    std::uint32_t TextureOf(const RenderTexture& texture) override;
    std::uint32_t TextureNamed(std::string_view name) override;

    Engine& engine;
    Settings settings;
    GlyphAtlas atlas;
    TextMesher text;
    InterfacePainter interfacePainter;
    EffectPainter effectPainter;
    MeshBatcher batcher;
    GpuMeshCache meshes;
    RenderTargetCache targets;
    // Meshes in their colours, and meshes showing a camera's picture. The second is
    // compiled on the first frame that draws such a mesh: a software renderer
    // spends milliseconds on each program, and many frames have no picture on a mesh.
    MeshShading flatMeshes;
    MeshShading pictureMeshes;
    // Opaque meshes in their colours drawn to the screen, whose alpha nobody sees:
    // the colour without it (one value fewer a pixel).
    MeshShading opaqueScreenMeshes;
    // The world's quads (a trail's colour fades along it) and the screen's (each quad
    // of one colour, which is then not interpolated per pixel).
    QuadShading worldQuadShading;
    QuadShading screenQuadShading;
    // Compiled on the first frame that shows a vignette: a software renderer spends
    // milliseconds on each program, and most frames (and screenshots) have none.
    std::unique_ptr<ShaderProgram> vignetteProgram;

    GLuint atlasTexture = 0;
    GLuint instanceBuffer = 0;
    GLsizeiptr instanceCapacity = 0;
    GLuint quadArray = 0;
    GLuint quadVertexBuffer = 0;
    GLuint quadIndexBuffer = 0;
    GLsizeiptr quadVertexCapacity = 0;
    GLsizeiptr quadIndexCapacity = 0;
    GLuint emptyArray = 0;
    // The merged draws' vertices (in the world already) and indices, streamed per camera.
    GLuint mergedArray = 0;
    GLuint mergedVertexBuffer = 0;
    GLuint mergedIndexBuffer = 0;
    GLsizeiptr mergedVertexCapacity = 0;
    GLsizeiptr mergedIndexCapacity = 0;

    // Uniform locations, looked up once.
    int screenOriginX = 0;
    GLint vignetteColor = -1;
    GLint vignetteCenter = -1;
    GLint vignetteIntensity = -1;
    GLint vignetteSmoothness = -1;

    QuadBatch worldQuads;
    QuadBatch screenQuads;
    std::vector<Camera*> cameras;
    // The render texture being drawn into: never sampled while it is the target.
    const RenderTexture* drawingInto = nullptr;
    FrameStats stats;
    std::uint64_t frames = 0;
};

}  // namespace epoch
