/*
 * Keeps a render texture's settings and its wanted state in step, without touching a graphics
 * device. The setters and CopySettings() drop the created state when a value really changes, so a
 * created image keeps the settings it was made with; the caller then asks for Create() again.
 * Create() and Release() do nothing when the state already fits, so the two counters move just on
 * real transitions.
 */
#include "platform/camera/RenderTexture.h"

namespace epoch {

RenderTexture::RenderTexture(int newWidth, int newHeight, DepthStencilFormat newDepthStencil,
                             RenderTextureFormat newFormat)
    : width(newWidth), height(newHeight), format(newFormat), depthStencil(newDepthStencil) {}

std::shared_ptr<RenderTexture> RenderTexture::FromTemplate(const RenderTexture& source) {
    auto texture = std::make_shared<RenderTexture>();
    texture->CopySettings(source);
    return texture;
}

void RenderTexture::CopySettings(const RenderTexture& source) {
    if (&source == this) return;
    name = source.name;
    // Tested before the fields are overwritten, since afterwards nothing would differ. The name is
    // left out, so a rename keeps the image.
    if (width != source.width || height != source.height || format != source.format ||
        depthStencil != source.depthStencil || samples != source.samples)
        SettingsChanged();
    width = source.width;
    height = source.height;
    format = source.format;
    depthStencil = source.depthStencil;
    samples = source.samples;
}

void RenderTexture::SetSize(int newWidth, int newHeight) {
    if (newWidth == width && newHeight == height) return;
    SettingsChanged();
    width = newWidth;
    height = newHeight;
}

void RenderTexture::SetFormat(RenderTextureFormat newFormat) {
    if (newFormat == format) return;
    SettingsChanged();
    format = newFormat;
}

void RenderTexture::SetDepthStencil(DepthStencilFormat newFormat) {
    if (newFormat == depthStencil) return;
    SettingsChanged();
    depthStencil = newFormat;
}

int RenderTexture::DepthBits() const {
    switch (depthStencil) {
        case DepthStencilFormat::None:
            return 0;
        case DepthStencilFormat::Depth16:
            return 16;
        case DepthStencilFormat::Depth24:
        case DepthStencilFormat::Depth24Stencil8:
            return 24;
        case DepthStencilFormat::Depth32F:
            return 32;
    }
    return 0;
}

void RenderTexture::SetSamples(int count) {
    // Anything else is not a multisample count a device offers; round down to one that is.
    int valid = count >= 8 ? 8 : count >= 4 ? 4 : count >= 2 ? 2 : 1;
    // Compares the rounded count: asking for 6 on a texture at 4 gives 4 and keeps the image, and
    // 0 or less counts as 1.
    if (valid == samples) return;
    SettingsChanged();
    samples = valid;
}

bool RenderTexture::Create() {
    if (created) return true;
    // The setters accept sizes out of range, so the range is enforced here: 4096 passes, 4097 and
    // 0 do not.
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) return false;
    created = true;
    ++generation;
    return true;
}

void RenderTexture::Release() {
    if (!created) return;
    created = false;
    ++releaseCount;
}

}  // namespace epoch
