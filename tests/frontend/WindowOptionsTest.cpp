// The command-line options of the window and the screenshot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace epoch {
namespace {

TEST(WindowOptions, SizeAndScreenshotAreReadAndDefaultToAPortraitWindow) {
    CommandLine line;
    ASSERT_TRUE(line.Parse({}));
    EXPECT_EQ(line.Options().windowWidth, 540);
    EXPECT_EQ(line.Options().windowHeight, 960);
    EXPECT_TRUE(line.Options().screenshotFile.empty());

    // The same object parses a second time, so values from the new arguments must replace the
    // defaults left by the empty parse.
    ASSERT_TRUE(line.Parse({"--size", "270x480", "--screenshot", "out/shot.png", "--frames", "5"}));
    EXPECT_EQ(line.Options().windowWidth, 270);
    EXPECT_EQ(line.Options().windowHeight, 480);
    EXPECT_EQ(line.Options().screenshotFile, "out/shot.png");
    EXPECT_EQ(line.Options().frames, 5);
}

TEST(WindowOptions, BadValuesAreRefusedInOneLine) {
    // Covers a missing height, text, a zero, a minus sign, a third number and options with no
    // value. "10x960" is refused although both numbers are positive, so the width has a lower
    // bound above 10.
    const std::vector<std::vector<std::string>> bad = {
        {"--size", "540"},   {"--size", "axb"},      {"--size", "10x960"},
        {"--size", "540x0"}, {"--size", "-540x960"}, {"--size", "540x960x2"},
        {"--size"},          {"--screenshot", ""},   {"--screenshot"},
    };
    for (const auto& arguments : bad) {
        // A new object for each case, so an error left by an earlier one cannot satisfy the checks
        // below.
        CommandLine line;
        EXPECT_FALSE(line.Parse(arguments))
            << arguments[0] << (arguments.size() > 1 ? " " + arguments[1] : "");
        EXPECT_EQ(line.Error().find('\n'), std::string::npos);
        EXPECT_NE(line.Error().find(arguments[0]), std::string::npos) << line.Error();
    }
}

}  // namespace
}  // namespace epoch
