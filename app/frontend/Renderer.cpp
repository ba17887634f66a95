/*
 * Draws a whole frame with OpenGL ES: cameras that fill render textures, then cameras on the
 * screen, then the vignette, the interface and the screen bursts. For each camera the batcher
 * turns the render world into instanced and merged draws, and the painters fill a quad batch that
 * is drawn over the meshes. The stages share OpenGL state such as depth mask, culling, blending
 * and scissor, so each sets what it needs, and some restore what the next relies on. While a
 * render texture is being filled, drawingInto names it, so that nothing samples the picture it is
 * writing. Construction, drawing and destruction all need the context to be current.
 */
#include "app/frontend/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/frontend/RendererShaders.h"
#include "platform/anim/AnimatorCulling.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraSystem.h"
#include "platform/camera/PostProcessVolume.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/FontFamily.h"
#include "platform/ui/UiSystem.h"

namespace epoch {

namespace {

// Uploads the atlas with its whole mipmap chain, each level the 2x2 box average of
// the one above with the corner disc redrawn at its size. glGenerateMipmap would
// box-filter on the device, but a software renderer compiles a blit shader for it:
// most of a screenshot's start.
void UploadWithMipmaps(int width, int height, const std::vector<std::uint8_t>& rgba) {
    // Works on the texture bound by the caller. The loop goes on down to 1 x 1, since a mipmapping
    // filter needs the full chain for the texture to be complete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const std::uint8_t* above = rgba.data();
    std::vector<std::uint8_t> levels[2];
    for (int mip = 1; width > 1 || height > 1; ++mip) {
        const int w = std::max(1, width / 2);
        const int h = std::max(1, height / 2);
        // Two buffers take turns, so a level is never written over the one it is averaged from:
        // level 1 goes to levels[1] and reads the atlas, level 2 goes to levels[0] and reads
        // levels[1].
        std::vector<std::uint8_t>& level = levels[mip % 2];
        level.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        // A side of one texel keeps it (a 1xN level halves one way only).
        const std::size_t stepX = width > 1 ? 4 : 0;
        // A step of 0 makes both samples of a pair the same texel, so the average below stays
        // right without reading past the end.
        const std::size_t stepY = height > 1 ? static_cast<std::size_t>(width) * 4 : 0;
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* top =
                above + static_cast<std::size_t>(2 * y) * static_cast<std::size_t>(width) * 4;
            const std::uint8_t* bottom = top + stepY;
            std::uint8_t* out = &level[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4];
            // Adding 2 before dividing by 4 rounds to the nearest value: samples 2, 2, 3, 3 add up
            // to 10 and give 3, where plain division would give 2.
            for (int x = 0; x < w; ++x, top += 2 * stepX, bottom += 2 * stepX, out += 4)
                for (int c = 0; c < 4; ++c)
                    out[c] = static_cast<std::uint8_t>(
                        (top[c] + top[stepX + c] + bottom[c] + bottom[stepX + c] + 2) / 4);
        }
        // This comes before the level becomes `above`, so the next level is averaged from the
        // redrawn disc.
        GlyphAtlas::RedrawDisc(mip, level.data(), w, h);
        glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        above = level.data();
        width = w;
        height = h;
    }
}

constexpr GLsizei kInstanceStride = sizeof(MeshBatcher::Instance);
// Caches drop what is gone about once a second.
constexpr std::uint64_t kSweepInterval = 60;

// Clip space of a pixel rectangle with the origin at the bottom left.
void PixelMatrix(int width, int height, float out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = 0;
    // Column-major, with the translation in elements 12 and 13. At a width of 800, x = 0 maps to
    // -1, x = 600 to 600 * 0.0025 - 1 = 0.5 and x = 800 to 1.
    out[0] = 2.0f / static_cast<float>(width);
    out[5] = 2.0f / static_cast<float>(height);
    out[10] = -1;
    out[12] = -1;
    out[13] = -1;
    out[15] = 1;
}

// Mat4 is indexed by column, then row, which gives the column-major order that the uniform calls
// expect without a transpose.
void ToFloats(const Mat4& m, float out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[c * 4 + r] = m.m[c][r];
}

// The bold face's bytes, or none when the family draws bold with its regular face.
const std::vector<unsigned char>& BoldFontData(const FontFamily& family) {
    // The function returns a reference, so the empty result has to outlive the call.
    static const std::vector<unsigned char> none;
    return family.HasBold() ? family.Bold().FontData() : none;
}

bool DrawsToTexture(const Camera& camera) {
    return camera.TargetTexture() != nullptr;
}

}  // namespace

Renderer::Renderer(Engine& owningEngine) : Renderer(owningEngine, Settings{}) {}

// Members are initialised in the order the class declares them, whatever the order here. The text
// is built on the atlas and both painters on the text, so their declarations have to keep that
// order.
Renderer::Renderer(Engine& owningEngine, const Settings& rendererSettings)
    : engine(owningEngine),
      settings(rendererSettings),
      atlas(owningEngine.GetLog(), FontFamily::Of(owningEngine).Regular().FontData(),
            BoldFontData(FontFamily::Of(owningEngine))),
      text(FontFamily::Of(owningEngine), atlas),
      interfacePainter(text),
      effectPainter(text),
      targets(owningEngine.GetLog()),
      worldQuadShading(owningEngine.GetLog(), "quad", shaders::kQuadVertex, shaders::kQuadFragment),
      screenQuadShading(owningEngine.GetLog(), "screen quad", shaders::kScreenQuadVertex,
                        shaders::kScreenQuadFragment) {
    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadWithMipmaps(GlyphAtlas::kWidth, GlyphAtlas::kHeight, atlas.Pixels());
    // This filter picks a single mipmap level and interpolates within it, so it relies on the
    // complete chain uploaded above.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenBuffers(1, &instanceBuffer);
    SetupQuadArray();
    SetupMergedArray();
    // Has no attributes at all; DrawVignette() binds it for a draw that reads no vertex buffer.
    glGenVertexArrays(1, &emptyArray);

    // Only the two programs that plain meshes need are made up front. The one for pictures waits
    // until DrawMeshes() meets a textured mesh.
    CreateMeshShading(flatMeshes, "mesh", shaders::kMeshFragment, false);
    CreateMeshShading(opaqueScreenMeshes, "opaque mesh", shaders::kOpaqueMeshFragment, false);
    // Past the fog's end nothing shows, so the animators' culling pass need not pose beyond it.
    const float fogSpan = settings.fogEnd - settings.fogStart;
    // The extra unit is the same margin DrawCamera() gives the batcher, so both stop at one
    // distance: a fog from 40 to 120 gives 121. Fog without a positive span passes 0.
    AnimatorCulling::Of(engine).SetDrawDistance(fogSpan > 0 ? settings.fogEnd + 1 : 0.0f);
}

Renderer::QuadShading::QuadShading(Log& log, const char* name, const char* vertexSource,
                                   const char* fragmentSource)
    : program(log, name, vertexSource, fragmentSource), matrix(program.Uniform("uMatrix")) {
    // A program keeps its uniform values, so the texture unit is set once here and DrawQuads()
    // sets only the matrix.
    if (!program.Valid()) return;
    glUseProgram(program.Id());
    glUniform1i(program.Uniform("uTexture"), 0);
    glUseProgram(0);
}

// Deletes the objects this class generated itself. The members' destructors run after this body,
// and the target cache deletes its framebuffers there, so the context must still be current then.
Renderer::~Renderer() {
    if (atlasTexture) glDeleteTextures(1, &atlasTexture);
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (quadArray) glDeleteVertexArrays(1, &quadArray);
    if (quadVertexBuffer) glDeleteBuffers(1, &quadVertexBuffer);
    if (quadIndexBuffer) glDeleteBuffers(1, &quadIndexBuffer);
    if (emptyArray) glDeleteVertexArrays(1, &emptyArray);
    if (mergedArray) glDeleteVertexArrays(1, &mergedArray);
    if (mergedVertexBuffer) glDeleteBuffers(1, &mergedVertexBuffer);
    if (mergedIndexBuffer) glDeleteBuffers(1, &mergedIndexBuffer);
}

// The vignette and picture programs are left out on purpose: they are made on demand, and drawing
// carries on without them if they fail.
bool Renderer::Ready() const {
    return flatMeshes.Valid() && opaqueScreenMeshes.Valid() && worldQuadShading.program.Valid() &&
           screenQuadShading.program.Valid();
}

// Light, ambient colours and fog range are read from the settings once and stay in the program.
// What changes with the camera or the draw is set in DrawMeshes().
void Renderer::CreateMeshShading(MeshShading& shading, const char* name, const char* fragmentSource,
                                 bool textured) {
    shading.program =
        std::make_unique<ShaderProgram>(engine.GetLog(), name, shaders::kMeshVertex, fragmentSource);
    const ShaderProgram& program = *shading.program;
    shading.viewProjection = program.Uniform("uViewProjection");
    shading.cameraPosition = program.Uniform("uCameraPosition");
    shading.doubleSided = program.Uniform("uDoubleSided");
    shading.fogColor = program.Uniform("uFogColor");
    // The failed program object is kept, so a non-null program means "tried", not "usable";
    // callers check Valid() for that.
    if (!program.Valid()) return;
    glUseProgram(program.Id());
    glUniform1i(program.Uniform("uTexture"), 0);
    glUniform1i(program.Uniform("uTextured"), textured ? 1 : 0);
    const Vec3 light = settings.lightDirection.Normalized();
    glUniform3f(program.Uniform("uLightDirection"), light.x, light.y, light.z);
    glUniform3f(program.Uniform("uLightColor"), settings.lightColor.r, settings.lightColor.g,
                settings.lightColor.b);
    glUniform3f(program.Uniform("uSkyAmbient"), settings.skyAmbient.r, settings.skyAmbient.g,
                settings.skyAmbient.b);
    glUniform3f(program.Uniform("uGroundAmbient"), settings.groundAmbient.r, settings.groundAmbient.g,
                settings.groundAmbient.b);
    // The fog goes over as its start and the inverse of its span: 50 to 250 gives 50 and 0.005. A
    // span of zero or less gives 0 instead of a division by zero.
    const float span = settings.fogEnd - settings.fogStart;
    glUniform2f(program.Uniform("uFog"), settings.fogStart, span > 0 ? 1.0f / span : 0.0f);
}

// Describes QuadBatch::Vertex, 24 bytes each: position at 0, texture coordinates at 12, colour at
// 20. The colour bytes are normalised, so 255 arrives as 1.0. Any change to that struct has to be
// repeated here.
void Renderer::SetupQuadArray() {
    glGenVertexArrays(1, &quadArray);
    glGenBuffers(1, &quadVertexBuffer);
    glGenBuffers(1, &quadIndexBuffer);
    glBindVertexArray(quadArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    constexpr GLsizei stride = sizeof(QuadBatch::Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(5 * sizeof(float)));
    // The index buffer binding belongs to the vertex array, so it is made while the array is bound
    // and must not be undone before the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer);
    glBindVertexArray(0);
}

void Renderer::RenderFrame(int width, int height) {
    // Reset ahead of the size check, so a frame without an area reports zeros and not the last
    // frame's counts.
    stats = FrameStats{};
    if (width <= 0 || height <= 0) return;
    ++frames;

    // Cameras in drawing order: pictures first (the screen may show them), then the
    // screen, each group by ascending depth. Insertion sort: few cameras, no allocation.
    cameras.clear();
    if (CameraSystem* system = engine.Services().Get<CameraSystem>())
        for (Camera* camera : system->Cameras())
            if (camera) cameras.push_back(camera);
    // A camera with a texture at depth 5 still goes before a screen camera at depth -1; depth
    // decides only within a group.
    auto before = [](const Camera* a, const Camera* b) {
        if (DrawsToTexture(*a) != DrawsToTexture(*b)) return DrawsToTexture(*a);
        return a->depth < b->depth;
    };
    // The comparison is strict, so cameras of equal depth keep the order in which the camera
    // system lists them.
    for (std::size_t i = 1; i < cameras.size(); ++i)
        for (std::size_t j = i; j > 0 && before(cameras[j], cameras[j - 1]); --j)
            std::swap(cameras[j - 1], cameras[j]);

    // Clears obey the scissor and the write masks. State left over from earlier drawing would
    // otherwise keep them from reaching the whole target.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bool screenCleared = false;
    for (Camera* camera : cameras) {
        if (!Ready()) break;
        const std::shared_ptr<RenderTexture>& texture = camera->TargetTexture();
        if (texture) {
            const RenderTargetCache::Target* target = targets.Acquire(texture);
            // A camera whose texture has no usable framebuffer is skipped for this frame; the
            // others still draw.
            if (!target) continue;
            // DrawMeshes() may call Acquire() for a picture on a mesh, and an added entry can move
            // the vector that `target` points into.
            const RenderTargetCache::Target drawn = *target;  // the cache may grow while drawing
            glBindFramebuffer(GL_FRAMEBUFFER, drawn.DrawFramebuffer());
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, drawn.width, drawn.height);
            // Has to be back at nullptr before a screen camera draws: besides guarding against
            // sampling the target, a non-null value makes DrawMeshes() choose another program for
            // opaque meshes.
            drawingInto = texture.get();
            DrawCamera(*camera, drawn.width, drawn.height);
            drawingInto = nullptr;
            // Must follow the camera's last draw and come before any later camera samples the
            // picture.
            targets.Resolve(drawn);
            continue;
        }
        BindScreen(width, height);
        // The first screen camera may clear only depth or nothing, which would leave undefined or
        // old pixels behind it. The screen is cleared to black once for it, and later cameras then
        // draw on top of what is there.
        if (!screenCleared && camera->clear != CameraClear::SolidColor) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        screenCleared = true;
        DrawCamera(*camera, width, height);
    }
    // The last camera may have drawn into a texture, and without cameras nothing is bound yet. The
    // clear below covers a frame in which no screen camera drew, also when the programs failed.
    BindScreen(width, height);
    if (!screenCleared) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (!Ready()) return;

    // Drawn ahead of the interface, so the vignette tints the world and leaves the interface
    // alone.
    DrawVignette();

    screenQuads.Clear();
    if (UiSystem* ui = engine.Services().Get<UiSystem>())
        interfacePainter.PaintScreen(*ui, screenQuads, this);
    if (RenderWorld* world = engine.Services().Get<RenderWorld>())
        effectPainter.PaintScreenBursts(*world, screenQuads);
    if (!screenQuads.Empty()) {
        float matrix[16];
        PixelMatrix(width, height, matrix);
        // Without a depth test the order of adding decides: the bursts are added after the
        // interface and so cover it.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        DrawQuads(screenQuads, matrix, screenQuadShading);
    }
    stats.quads += static_cast<int>(screenQuads.QuadCount());

    // Waits for the end of the drawing, because sweeping the targets frees framebuffers and moves
    // entries that the draws above refer to.
    if (frames % kSweepInterval == 0) {
        meshes.Sweep();
        batcher.Sweep();
        targets.Sweep();
    }
    // BindScreen() may have left the scissor on, which would clip whatever is drawn after this
    // frame.
    glDisable(GL_SCISSOR_TEST);
}

// The viewport places the drawing but does not limit a clear; only the scissor does. With an
// origin of 200 and a width of 800, both cover columns 200 to 999.
void Renderer::BindScreen(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(screenOriginX, 0, width, height);
    // Clears keep to the game's column too.
    if (screenOriginX > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(screenOriginX, 0, width, height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void Renderer::DrawCamera(Camera& camera, int width, int height) {
    ++stats.cameras;
    const Color& sky = camera.clearColor;
    switch (camera.clear) {
        case CameraClear::SolidColor:
            glClearColor(sky.r, sky.g, sky.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        // Keeps the colours already there, so this camera's picture lies over the earlier ones
        // whatever their depth. It relies on depth writes being on, as the end of this method
        // leaves them.
        case CameraClear::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Nothing:
            break;
    }

    const Transform& transform = camera.GetTransform();
    const Mat4 view = camera.ViewMatrix();
    const Mat4 viewProjection =
        camera.ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height)) * view;
    float matrix[16];
    ToFloats(viewProjection, matrix);
    const Vec3 position = transform.Position();
    const Quat rotation = transform.Rotation();

    RenderWorld* world = engine.Services().Get<RenderWorld>();
    if (world) {
        const Mat4 projection =
            camera.ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height));
        // Past the fog's end a mesh is the fog's colour, which is the sky's when the
        // camera clears to a colour: such meshes need not be drawn (a unit of margin
        // for the rounding of the fog's factor).
        const bool fogIsSky = camera.clear == CameraClear::SolidColor && settings.fogEnd > settings.fogStart;
        // Half the height times m[1][1] is a size in pixels: under a perspective projection,
        // something one unit high at distance one covers that many. A height of 1080 and an
        // m[1][1] of 2 give 1080.
        batcher.Build(*world, {viewProjection, position, rotation * Vec3::Forward(), camera.cullingMask,
                               0.5f * static_cast<float>(height) * projection.m[1][1],
                               fogIsSky ? settings.fogEnd + 1 : 0.0f});
        const std::vector<MeshBatcher::Instance>& instances = batcher.Instances();
        const std::vector<MeshBatcher::MergedVertex>& merged = batcher.MergedVertices();
        stats.instances += static_cast<int>(instances.size());
        stats.merged += static_cast<int>(batcher.MergedCount());
        if (!instances.empty() || !merged.empty()) {
            // A fresh store each time lets the driver keep drawing from the last one.
            if (!instances.empty())
                StreamInto(GL_ARRAY_BUFFER, instanceBuffer, instanceCapacity, instances.data(),
                           instances.size() * sizeof(MeshBatcher::Instance));
            if (!merged.empty()) {
                // Bound before the uploads because StreamInto() binds the index buffer, and that
                // binding is stored in the current vertex array. Without this it would change some
                // other array's indices.
                glBindVertexArray(mergedArray);
                StreamInto(GL_ARRAY_BUFFER, mergedVertexBuffer, mergedVertexCapacity, merged.data(),
                           merged.size() * sizeof(MeshBatcher::MergedVertex));
                StreamInto(GL_ELEMENT_ARRAY_BUFFER, mergedIndexBuffer, mergedIndexCapacity,
                           batcher.MergedIndices().data(),
                           batcher.MergedIndices().size() * sizeof(std::uint32_t));
                glBindVertexArray(0);
            }

            // Fog blends towards the camera's own background if it clears to a colour, and
            // otherwise towards a fixed pale blue.
            const MeshView meshView{matrix, position,
                                    camera.clear == CameraClear::SolidColor ? sky : Color{0.6f, 0.7f, 0.8f}};
            glActiveTexture(GL_TEXTURE0);

            // Opaque meshes go first and write depth. Transparent ones are tested against that
            // depth but do not write it, so they vanish behind solid meshes without cutting holes
            // in each other.
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            DrawMeshes(batcher.OpaqueDraws(), false, meshView);
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 *
            // 0.5 = 0.75. With the colour factors it would stay at 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            DrawMeshes(batcher.TransparentDraws(), true, meshView);
            glBindVertexArray(0);
        }
    }

    // The batch is refilled for each camera, since the culling mask and the directions the sprites
    // face are the camera's.
    worldQuads.Clear();
    if (UiSystem* ui = engine.Services().Get<UiSystem>())
        interfacePainter.PaintWorld(*ui, worldQuads, camera.cullingMask, this);
    if (world) {
        const EffectPainter::View spriteView{position, rotation * Vec3::Right(), rotation * Vec3::Up(),
                                             camera.cullingMask};
        effectPainter.PaintWorld(*world, spriteView, engine.GetTime().GameTime(), worldQuads);
    }
    stats.quads += static_cast<int>(worldQuads.QuadCount());
    if (!worldQuads.Empty()) {
        // Meshes can hide these quads, but the quads write no depth, so among themselves they
        // blend in the order they were added. Culling is off because a quad may be seen from
        // behind.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        DrawQuads(worldQuads, matrix, worldQuadShading);
    }
    // A depth clear does nothing while depth writes are off, and both the transparent pass and the
    // quads turn them off. The next camera's clear needs them back on.
    glDepthMask(GL_TRUE);
}

void Renderer::DrawMeshes(const std::vector<MeshBatcher::Draw>& draws, bool transparent,
                          const MeshView& view) {
    // Each morphed draw takes the next slot, and counting starts again at 0 with the next call.
    std::size_t morphSlot = 0;
    bool cullingOn = false;
    bool doubleSidedOn = false;
    const MeshShading* shading = nullptr;
    // Brings OpenGL in line with cullingOn, which starts as false; from here on culling is touched
    // only when it changes.
    glDisable(GL_CULL_FACE);
    for (const MeshBatcher::Draw& draw : draws) {
        const GpuMeshCache::GpuMesh* mesh = nullptr;
        if (!draw.merged) {
            mesh = draw.morphed ? meshes.Morphed(*draw.renderer, morphSlot++)
                                : meshes.Get(*draw.renderer, draw.detail);
            if (!mesh) continue;
        } else if (draw.indexCount == 0) {
            // `mesh` stays null for a merged draw. That is fine only because such a draw leaves
            // through DrawMerged() before the mesh is used.
            continue;
        }
        // A transparent shape shows its far side through its near one.
        const bool cull = !draw.doubleSided && !transparent;
        if (cull != cullingOn) {
            if (cull)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            cullingOn = cull;
        }
        const bool doubleSided = !cull;
        GLuint texture = 0;
        // A mesh that shows the picture being drawn would read the texture it writes, which OpenGL
        // leaves undefined. It gets no texture and shows its own colours. Acquire() may build a
        // target here, in the middle of a pass, and puts the framebuffer binding back.
        if (draw.texture && draw.texture != drawingInto)
            if (const RenderTargetCache::Target* target =
                    targets.Acquire(draw.renderer->DrawnMaterial()->renderTexture))
                texture = target->colorTexture;
        // Tests for the object and not its validity, so a program that failed is not compiled
        // again for every draw. A new, valid one is left as the current program, but the switch
        // below still happens, because `shading` cannot point to it yet.
        if (texture != 0 && !pictureMeshes.program)
            CreateMeshShading(pictureMeshes, "mesh picture", shaders::kMeshPictureFragment, true);
        // Without a picture program (it failed, logged) the mesh shows its colours.
        const bool textured = texture != 0 && pictureMeshes.Valid();
        // A picture decides first. Without one, an opaque mesh on the screen takes the opaque
        // program, while a transparent mesh, or any mesh going into a render texture, takes the
        // flat one.
        const MeshShading* wanted = textured                                 ? &pictureMeshes
                                    : !transparent && drawingInto == nullptr ? &opaqueScreenMeshes
                                                                             : &flatMeshes;
        if (wanted != shading) {
            // The camera's uniforms on every switch: a few calls, and switches are rare.
            shading = wanted;
            // Uniforms belong to a program, so the new one still holds what an earlier camera or
            // draw left in it. The sidedness is therefore sent as well, and doubleSidedOn always
            // describes the current program.
            glUseProgram(shading->program->Id());
            glUniformMatrix4fv(shading->viewProjection, 1, GL_FALSE, view.viewProjection);
            glUniform3f(shading->cameraPosition, view.position.x, view.position.y, view.position.z);
            glUniform3f(shading->fogColor, view.fog.r, view.fog.g, view.fog.b);
            glUniform1i(shading->doubleSided, doubleSided ? 1 : 0);
            doubleSidedOn = doubleSided;
        } else if (doubleSided != doubleSidedOn) {
            glUniform1i(shading->doubleSided, doubleSided ? 1 : 0);
            doubleSidedOn = doubleSided;
        }
        // Has to come after Acquire(), since building a target leaves texture 0 bound.
        if (textured) glBindTexture(GL_TEXTURE_2D, texture);
        if (draw.merged) {
            DrawMerged(draw);
            continue;
        }
        glBindVertexArray(mesh->vertexArray);
        // OpenGL ES 3.0 has no draw call that starts at a given instance, so the attributes are
        // pointed at the draw's first instance instead.
        PointInstanceAttributes(draw.firstInstance);
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(draw.instanceCount));
        CountDraw();
    }
    // Leaves culling off whatever the last draw used, so the next stage starts from a known state.
    glDisable(GL_CULL_FACE);
}

void Renderer::DrawMerged(const MeshBatcher::Draw& draw) {
    glBindVertexArray(mergedArray);
    // The vertices are in the world already: the instance attributes, which the merged
    // array leaves off, read as constants, an identity placement and a white tint.
    // (Constant attribute values are the context's, not the array's: set at each draw.)
    glVertexAttrib4f(3, 1, 0, 0, 0);
    glVertexAttrib4f(4, 0, 1, 0, 0);
    glVertexAttrib4f(5, 0, 0, 1, 0);
    glVertexAttrib4f(6, 0, 0, 0, 1);
    glVertexAttrib3f(7, 1, 0, 0);
    glVertexAttrib3f(8, 0, 1, 0);
    glVertexAttrib3f(9, 0, 0, 1);
    glVertexAttrib4f(10, 1, 1, 1, 1);
    // The offset is in bytes: a first index of 300 starts at 1200. No base vertex is added, so the
    // indices must count from the start of the whole merged vertex buffer.
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(draw.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<std::size_t>(draw.firstIndex) * sizeof(std::uint32_t)));
    CountDraw();
}

// The capacity grows to twice the need and never shrinks: from 1000, an upload of 1200 bytes makes
// it 2400, and a later one of 2000 still fits. It has to be stored per buffer, because the write
// below relies on the store being that large.
void Renderer::StreamInto(GLenum target, GLuint buffer, GLsizeiptr& capacity, const void* data,
                          std::size_t size) {
    const auto bytes = static_cast<GLsizeiptr>(size);
    glBindBuffer(target, buffer);
    if (bytes > capacity) capacity = bytes * 2;
    glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
    glBufferSubData(target, 0, bytes, data);
}

void Renderer::SetupMergedArray() {
    glGenVertexArrays(1, &mergedArray);
    glGenBuffers(1, &mergedVertexBuffer);
    glGenBuffers(1, &mergedIndexBuffer);
    glBindVertexArray(mergedArray);
    glBindBuffer(GL_ARRAY_BUFFER, mergedVertexBuffer);
    constexpr GLsizei stride = sizeof(MeshBatcher::MergedVertex);
    // Each pointer remembers the vertex buffer bound at this moment. StreamInto() later refills
    // that same buffer object, so the pointers stay good when its store is replaced.
    auto point = [](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    point(0, 3, offsetof(MeshBatcher::MergedVertex, position));
    point(1, 3, offsetof(MeshBatcher::MergedVertex, normal));
    point(2, 2, offsetof(MeshBatcher::MergedVertex, uv));
    point(12, 4, offsetof(MeshBatcher::MergedVertex, color));
    // Location 11 advances per vertex here but per instance in PointInstanceAttributes(). The two
    // do not clash, since each vertex array keeps its own settings.
    point(11, 3, offsetof(MeshBatcher::MergedVertex, emission));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedIndexBuffer);
    glBindVertexArray(0);
}

// Writes into the vertex array that is bound, so the mesh's array has to be bound first. The
// divisor of 1 moves these attributes on once per instance and not once per vertex.
void Renderer::PointInstanceAttributes(std::uint32_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const std::size_t base = static_cast<std::size_t>(firstInstance) * sizeof(MeshBatcher::Instance);
    auto point = [&](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, kInstanceStride,
                              reinterpret_cast<const void*>(base + offset));
        glVertexAttribDivisor(location, 1);
    };
    // Reads an Instance as a plain run of floats: 0 to 15 fill locations 3 to 6, 16 to 24 fill 7
    // to 9, 25 to 28 fill 10 and 29 to 31 fill 11. Location 8, for example, starts at float 19,
    // byte 76. Reordering the struct's fields breaks this without a compile error.
    for (GLuint column = 0; column < 4; ++column) point(3 + column, 4, column * 4 * sizeof(float));
    for (GLuint column = 0; column < 3; ++column) point(7 + column, 3, (16 + column * 3) * sizeof(float));
    point(10, 4, 25 * sizeof(float));
    point(11, 3, 29 * sizeof(float));
}

// Sets blending itself but leaves depth test and culling to the caller, as world and screen quads
// need different ones. Callers skip empty batches.
void Renderer::DrawQuads(const QuadBatch& batch, const float* matrix, const QuadShading& shading) {
    const auto vertexBytes = static_cast<GLsizeiptr>(batch.Vertices().size() * sizeof(QuadBatch::Vertex));
    const auto indexBytes = static_cast<GLsizeiptr>(batch.Indices().size() * sizeof(std::uint32_t));
    // Comes before the index upload, which goes to the index buffer of the bound vertex array.
    glBindVertexArray(quadArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    if (vertexBytes > quadVertexCapacity) quadVertexCapacity = vertexBytes * 2;
    glBufferData(GL_ARRAY_BUFFER, quadVertexCapacity, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, batch.Vertices().data());
    if (indexBytes > quadIndexCapacity) quadIndexCapacity = indexBytes * 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, quadIndexCapacity, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, batch.Indices().data());

    glUseProgram(shading.program.Id());
    glUniformMatrix4fv(shading.matrix, 1, GL_FALSE, matrix);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    // Runs are drawn in the order they were gathered. Sorting them by texture would save draw
    // calls but change which quad covers which.
    for (const QuadBatch::Run& run : batch.Runs()) {
        // 0 stands for the atlas here, while TextureOf() and TextureNamed() return 0 for "no
        // picture". Whoever adds quads must check for that, or the quad shows part of the atlas.
        glBindTexture(GL_TEXTURE_2D, run.texture == QuadBatch::kAtlas ? atlasTexture : run.texture);
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<std::size_t>(run.firstIndex) * sizeof(std::uint32_t)));
        CountDraw();
    }
    glBindVertexArray(0);
}

void Renderer::DrawVignette() {
    const RenderWorld* world = engine.Services().Get<RenderWorld>();
    const PostProcessVolume* volume = world ? world->ActiveVolume() : nullptr;
    if (!volume) return;
    const Vignette& vignette = volume->vignette;
    const float intensity = vignette.EffectiveIntensity();
    if (intensity <= 0) return;
    // Compiled the first time a volume asks for a vignette. A failed program is kept too, so the
    // check below just skips the effect on later frames.
    if (!vignetteProgram) {
        vignetteProgram = std::make_unique<ShaderProgram>(
            engine.GetLog(), "vignette", shaders::kVignetteVertex, shaders::kVignetteFragment);
        vignetteColor = vignetteProgram->Uniform("uColor");
        vignetteCenter = vignetteProgram->Uniform("uCenter");
        vignetteIntensity = vignetteProgram->Uniform("uIntensity");
        vignetteSmoothness = vignetteProgram->Uniform("uSmoothness");
    }
    if (!vignetteProgram->Valid()) return;
    glUseProgram(vignetteProgram->Id());
    glUniform4f(vignetteColor, vignette.color.r, vignette.color.g, vignette.color.b, vignette.color.a);
    glUniform2f(vignetteCenter, vignette.center.x, vignette.center.y);
    glUniform1f(vignetteIntensity, intensity);
    glUniform1f(vignetteSmoothness, vignette.smoothness);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(emptyArray);
    // No attributes are supplied, so the vertex shader has only gl_VertexID to place the three
    // corners.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    CountDraw();
    glBindVertexArray(0);
}

// Only looks up and never builds: a texture that no camera has filled and no mesh has shown yet
// gives 0, as does the one being drawn.
std::uint32_t Renderer::TextureOf(const RenderTexture& texture) {
    if (&texture == drawingInto) return 0;
    const RenderTargetCache::Target* target = targets.Find(&texture);
    return target ? target->colorTexture : 0;
}

std::uint32_t Renderer::TextureNamed(std::string_view name) {
    const RenderTargetCache::Target* target = targets.FindNamed(name);
    if (!target) return 0;
    // Never sample the picture being drawn.
    const RenderTargetCache::Target* drawing = drawingInto ? targets.Find(drawingInto) : nullptr;
    // Comparing addresses works because both lookups read the same entries with nothing added in
    // between. On the screen `drawing` is null and cannot equal a target that was found.
    return target == drawing ? 0 : target->colorTexture;
}

}  // namespace epoch
