#pragma once

#include <string>

#include "app/frontend/ScreenshotWriter.h"

namespace epoch::test {

// Compares a rendered picture with a golden PNG. Software renderers round a
// little differently from one processor to another, so a pixel counts as
// different only when a channel is off by more than `tolerance`, and the picture
// matches while at most `maxDifferentFraction` of its pixels differ.
//
// With EPOCH_UPDATE_GOLDENS=1 in the environment the picture becomes the new
// golden. On a mismatch the picture and a difference map are written next to the
// test's build for a look.
class GoldenImage {
public:
    struct Result {
        bool matches = false;
        double differentFraction = 1;
        std::string message;
    };

    static Result Check(const ScreenshotWriter::Picture& picture, const std::string& name, int tolerance = 16,
                        double maxDifferentFraction = 0.005);
    static bool Load(const std::string& path, ScreenshotWriter::Picture& out);
};

}  // namespace epoch::test
