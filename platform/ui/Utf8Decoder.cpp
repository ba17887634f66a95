/*
 * Decodes one code point per call from an offset that moves forward by the whole sequence on
 * success and by a single byte on malformed input, so a loop over Next comes to an end and
 * decoding picks up again right after the bad byte.
 */
#include "platform/ui/Utf8Decoder.h"

namespace epoch {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

bool Utf8Decoder::Next(char32_t& codePoint) {
    if (offset >= text.size()) return false;
    const auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80) {
        codePoint = lead;
        ++offset;
        return true;
    }

    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;  // the smallest value this length may encode (no overlong forms)
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    }
    // Length 0 covers stray continuation bytes and the leads C0, C1 and F5 to FF. The size check
    // keeps the loop below from reading past the end of the text.
    if (length == 0 || offset + length > text.size()) {
        codePoint = Replacement;
        ++offset;
        return true;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[offset + i]);
        if (!IsContinuation(byte)) {
            codePoint = Replacement;
            ++offset;
            return true;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    // The lead byte alone does not settle the range: E0 80 80 decodes to 0, below 0x800, and F4 90
    // 80 80 to 0x110000.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        codePoint = Replacement;
        ++offset;
        return true;
    }
    codePoint = value;
    offset += length;
    return true;
}

std::size_t Utf8Decoder::CountCodePoints(std::string_view utf8) {
    Utf8Decoder decoder(utf8);
    std::size_t count = 0;
    char32_t ignored = 0;
    while (decoder.Next(ignored)) ++count;
    return count;
}

}  // namespace epoch
