#pragma once

#include <cstddef>
#include <string_view>

namespace epoch {

// Walks the code points of UTF-8 text ("HİT", "2000 AC"). Malformed bytes
// (stray continuation bytes, cut-off sequences, overlong forms, surrogates,
// values past U+10FFFF) each read as one U+FFFD, so measuring never stops early.
class Utf8Decoder {
public:
    static constexpr char32_t Replacement = 0xFFFD;

    explicit Utf8Decoder(std::string_view utf8) : text(utf8) {}

    // The next code point; false at the end of the text.
    bool Next(char32_t& codePoint);

    static std::size_t CountCodePoints(std::string_view utf8);

private:
    std::string_view text;
    std::size_t offset = 0;
};

}  // namespace epoch
