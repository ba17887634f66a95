/*
 * Keeps one set of OpenGL objects per render texture, matched by the texture's address and a weak
 * reference that shows whether the texture still lives. Acquire() is the only way in: it compares
 * generations, and on a difference frees the old objects and has Build() make new ones. Find() and
 * FindNamed() only look at what Acquire() has made. After drawing into a target, Resolve() must
 * run before its colour texture is sampled, and Sweep() drops entries between frames. All but the
 * plain lookups need the OpenGL context to be current.
 */
#include "app/frontend/RenderTargetCache.h"

#include <string>

namespace epoch {

namespace {

struct ColorFormat {
    GLenum internal;
    GLenum format;
    GLenum type;
};

// The internal format is a sized one because Build() uses it twice, for the colour texture and for
// the multisampled renderbuffer. No pixels are uploaded, but OpenGL ES still rejects a format and
// type that do not fit the internal format.
ColorFormat ColorFormatOf(RenderTextureFormat format) {
    switch (format) {
        case RenderTextureFormat::Rgba8:
            return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case RenderTextureFormat::Rgb565:
            return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        case RenderTextureFormat::Rgba16F:
            return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
        case RenderTextureFormat::R8:
            return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

GLenum DepthFormatOf(DepthStencilFormat format) {
    switch (format) {
        case DepthStencilFormat::None:
            return GL_NONE;
        case DepthStencilFormat::Depth16:
            return GL_DEPTH_COMPONENT16;
        case DepthStencilFormat::Depth24:
            return GL_DEPTH_COMPONENT24;
        case DepthStencilFormat::Depth24Stencil8:
            return GL_DEPTH24_STENCIL8;
        case DepthStencilFormat::Depth32F:
            return GL_DEPTH_COMPONENT32F;
    }
    return GL_DEPTH_COMPONENT16;
}

// A packed depth and stencil buffer has to go on the combined attachment point, or its stencil
// half would not be attached.
GLenum DepthAttachmentOf(DepthStencilFormat format) {
    return format == DepthStencilFormat::Depth24Stencil8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

}  // namespace

RenderTargetCache::~RenderTargetCache() {
    for (Entry& entry : entries) Free(entry.target);
}

// The result points into the entries vector, so a later Acquire() that adds an entry, or a
// Sweep(), can leave it dangling. Copy the target if it must last longer than that.
const RenderTargetCache::Target* RenderTargetCache::Acquire(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture || !texture->IsCreated()) return nullptr;
    Entry* entry = nullptr;
    // A new texture can be allocated at the address of a destroyed one. The expired check keeps it
    // from inheriting the old entry, which stays unmatched until Sweep() removes it.
    for (Entry& e : entries)
        if (e.key == texture.get() && !e.owner.expired()) entry = &e;
    // An unchanged generation with no framebuffer marks a build that failed before, so the answer
    // is nullptr without another try.
    if (entry && entry->target.generation == texture->Generation())
        return entry->target.framebuffer ? &entry->target : nullptr;
    if (!entry) {
        entries.push_back({texture.get(), texture, {}});
        entry = &entries.back();
    }
    Free(entry->target);
    if (!Build(*texture, entry->target)) {
        entry->target = Target{};
        // Remember the generation so that a failing texture is not rebuilt every frame.
        entry->target.generation = texture->Generation();
        return nullptr;
    }
    entry->target.generation = texture->Generation();
    return &entry->target;
}

const RenderTargetCache::Target* RenderTargetCache::Find(const RenderTexture* texture) const {
    for (const Entry& e : entries)
        if (e.key == texture && !e.owner.expired() && e.target.framebuffer) return &e.target;
    return nullptr;
}

// If two live textures share a name, the first entry with a framebuffer wins. Sweep() can reorder
// the entries, so names should be unique.
const RenderTargetCache::Target* RenderTargetCache::FindNamed(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (const Entry& e : entries) {
        const std::shared_ptr<RenderTexture> texture = e.owner.lock();
        if (texture && texture->Name() == name && e.target.framebuffer) return &e.target;
    }
    return nullptr;
}

void RenderTargetCache::Resolve(const Target& target) const {
    if (!target.multisampleFramebuffer) return;
    // A multisample resolve needs equal rectangles and matching colour formats on both sides.
    // Build() ensures both by giving the two buffers the same size and internal format. The read
    // and draw bindings stay changed, so the caller binds its next framebuffer itself.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.multisampleFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
    glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, target.width, target.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void RenderTargetCache::Sweep() {
    for (std::size_t i = 0; i < entries.size();) {
        const std::shared_ptr<RenderTexture> texture = entries[i].owner.lock();
        if (!texture || !texture->IsCreated()) {
            Free(entries[i].target);
            // The last entry fills the gap and i stays put, so the moved entry is checked next.
            // With entries A, B, C and A gone, C lands at 0 and is looked at before B.
            entries[i] = std::move(entries.back());
            entries.pop_back();
        } else {
            ++i;
        }
    }
}

bool RenderTargetCache::Build(const RenderTexture& texture, Target& out) {
    ++builds;
    // A picture may be made in the middle of drawing another: leave the binding as it was.
    GLint previous = 0;
    // The guard restores the binding on every return path. DrawMeshes() depends on it, as it can
    // reach Build() through Acquire() between two draws.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    struct Restore {
        GLint framebuffer;
        ~Restore() { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer)); }
    } restore{previous};
    out.width = texture.Width();
    out.height = texture.Height();
    out.samples = texture.Samples();
    ColorFormat color = ColorFormatOf(texture.Format());
    const GLenum depth = DepthFormatOf(texture.DepthStencil());
    const GLenum depthAttachment = DepthAttachmentOf(texture.DepthStencil());

    // The second attempt happens only for half-float colour, with the 8-bit format in its place.
    // Any other failure leaves the loop after the first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        glGenTextures(1, &out.colorTexture);
        glBindTexture(GL_TEXTURE_2D, out.colorTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(color.internal), out.width, out.height, 0,
                     color.format, color.type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The texture binding is not restored but left at 0, so a caller has to bind its own
        // texture after Acquire().
        glBindTexture(GL_TEXTURE_2D, 0);

        glGenFramebuffers(1, &out.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out.colorTexture, 0);
        if (out.samples > 1) {
            // The camera draws into multisampled buffers; the resolve copies colour over.
            glGenFramebuffers(1, &out.multisampleFramebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, out.multisampleFramebuffer);
            glGenRenderbuffers(1, &out.multisampleColor);
            glBindRenderbuffer(GL_RENDERBUFFER, out.multisampleColor);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, out.samples, color.internal, out.width,
                                             out.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      out.multisampleColor);
        }
        // Depth goes on whichever framebuffer is bound last, the multisampled one if there is one.
        // The single-sample framebuffer then holds colour alone, which is all the resolve writes.
        if (depth != GL_NONE) {
            glGenRenderbuffers(1, &out.depthBuffer);
            glBindRenderbuffer(GL_RENDERBUFFER, out.depthBuffer);
            if (out.samples > 1)
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, out.samples, depth, out.width, out.height);
            else
                glRenderbufferStorage(GL_RENDERBUFFER, depth, out.width, out.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, out.depthBuffer);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // The check above saw only the multisampled framebuffer, and the resolve needs the other
        // one complete as well.
        if (complete && out.multisampleFramebuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, out.framebuffer);
            complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        if (complete) return true;
        Free(out);
        // Free() has reset the whole target, sizes included, and the second attempt reads them
        // from it.
        out.width = texture.Width();
        out.height = texture.Height();
        out.samples = texture.Samples();
        if (attempt == 0 && color.internal == GL_RGBA16F) {
            if (!reportedHalfFloat) {
                reportedHalfFloat = true;
                log.Error(
                    "Renderer: half-float colour cannot be drawn into on this device; render texture '" +
                    texture.Name() + "' uses 8-bit colour");
            }
            color = ColorFormatOf(RenderTextureFormat::Rgba8);
            continue;
        }
        break;
    }
    log.Error("Renderer: cannot make a framebuffer for render texture '" + texture.Name() + "' (" +
              std::to_string(texture.Width()) + " x " + std::to_string(texture.Height()) + ")");
    return false;
}

void RenderTargetCache::Free(Target& target) {
    if (target.framebuffer) glDeleteFramebuffers(1, &target.framebuffer);
    if (target.multisampleFramebuffer) glDeleteFramebuffers(1, &target.multisampleFramebuffer);
    if (target.colorTexture) glDeleteTextures(1, &target.colorTexture);
    if (target.depthBuffer) glDeleteRenderbuffers(1, &target.depthBuffer);
    if (target.multisampleColor) glDeleteRenderbuffers(1, &target.multisampleColor);
    // The generation outlives the reset, so freeing alone does not alter which version of the
    // texture the entry stands for. Acquire() sets it anew after each build.
    const std::uint32_t generation = target.generation;
    target = Target{};
    target.generation = generation;
}

}  // namespace epoch
