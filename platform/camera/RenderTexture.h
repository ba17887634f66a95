#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace epoch {

// Colour formats a render texture can have (what the front-end allocates).
enum class RenderTextureFormat : std::uint8_t { Rgba8, Rgb565, Rgba16F, R8 };

// Depth and stencil attachment of a render texture.
enum class DepthStencilFormat : std::uint8_t { None, Depth16, Depth24, Depth24Stencil8, Depth32F };

// An off-screen image a camera renders into, as state for the front-end: the
// settings to allocate with and whether the image should exist on the graphics
// device. Create() and Release() only flip that state; the front-end allocates or
// frees its GPU object when it sees Generation() change or IsCreated() go false.
//
// Textures are shared by the camera that renders into them and the materials and
// interface images that show them, so they live in std::shared_ptr and cannot be
// copied (a copy would be a second GPU object); CopySettings() and FromTemplate()
// take the settings of an authored template instead.
class RenderTexture {
public:
    // The largest side we ask a device for: phones and tablets with GLES 3 offer it,
    // and no screen we target is larger.
    static constexpr int kMaxSize = 4096;

    RenderTexture() = default;
    RenderTexture(int width, int height, DepthStencilFormat depthStencil = DepthStencilFormat::Depth16,
                  RenderTextureFormat format = RenderTextureFormat::Rgba8);
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    // A new, not yet created texture with the template's settings.
    static std::shared_ptr<RenderTexture> FromTemplate(const RenderTexture& source);

    // Takes name, size, formats and sample count from another texture; not its
    // created state or counters. Changing a setting of a created texture releases it
    // (the device image no longer matches); Create() it again.
    void CopySettings(const RenderTexture& source);

    const std::string& Name() const { return name; }
    void SetName(std::string newName) { name = std::move(newName); }
    int Width() const { return width; }
    int Height() const { return height; }
    void SetSize(int newWidth, int newHeight);
    RenderTextureFormat Format() const { return format; }
    void SetFormat(RenderTextureFormat newFormat);
    DepthStencilFormat DepthStencil() const { return depthStencil; }
    void SetDepthStencil(DepthStencilFormat newFormat);
    int DepthBits() const;
    int StencilBits() const { return depthStencil == DepthStencilFormat::Depth24Stencil8 ? 8 : 0; }
    // Multisample count: 1, 2, 4 or 8.
    int Samples() const { return samples; }
    void SetSamples(int count);

    // Asks for the device image. False (and nothing created) when the size is not
    // within 1..kMaxSize; creating a created texture does nothing and is true.
    bool Create();
    // Gives the device image up; releasing a texture that is not created does nothing.
    void Release();
    bool IsCreated() const { return created; }

    // Counts every Create() that made an image; the front-end rebuilds on a change.
    std::uint32_t Generation() const { return generation; }
    // Counts every Release() that gave an image up.
    int ReleaseCount() const { return releaseCount; }

private:
    void SettingsChanged() { Release(); }

    std::string name;
    int width = 256;
    int height = 256;
    RenderTextureFormat format = RenderTextureFormat::Rgba8;
    DepthStencilFormat depthStencil = DepthStencilFormat::Depth16;
    int samples = 1;
    bool created = false;
    std::uint32_t generation = 0;
    int releaseCount = 0;
};

}  // namespace epoch
