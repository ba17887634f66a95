#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace epoch {
namespace {

TEST(CommandLineTest, ParsesEveryOption) {
    CommandLine cl;
    ASSERT_TRUE(cl.Parse({"--headless", "--data-dir", "/tmp/x", "--frames", "120", "--seed", "42"}));
    EXPECT_TRUE(cl.Options().headless);
    EXPECT_EQ(cl.Options().dataDir, "/tmp/x");
    EXPECT_EQ(cl.Options().frames, 120);
    EXPECT_EQ(cl.Options().seed, 42u);
    ASSERT_TRUE(cl.Parse({"--trace", "haptics,gates"}));
    EXPECT_TRUE(cl.Options().Traces("gates"));
    EXPECT_FALSE(cl.Options().Traces("panels"));
    ASSERT_TRUE(cl.Parse({"--trace", "shots"}));
    EXPECT_TRUE(cl.Options().Traces("shots"));
    ASSERT_TRUE(cl.Parse({"--trace", "progress"}));
    EXPECT_TRUE(cl.Options().Traces("progress"));
    ASSERT_TRUE(cl.Parse({"--record", "run.json", "--replay", "old.json"}));
    EXPECT_EQ(cl.Options().recordFile, "run.json");
    EXPECT_EQ(cl.Options().replayFile, "old.json");
    ASSERT_TRUE(cl.Parse({}));
    EXPECT_FALSE(cl.Options().frames.has_value()) << "a second parse starts from the defaults";
}

TEST(CommandLineTest, BadArgumentsGiveOneClearLine) {
    struct Case {
        std::vector<std::string> args;
        std::string fragment;
    };
    const Case cases[] = {
        {{"--frames"}, "needs a value"},
        {{"--frames", "ten"}, "whole number of frames"},
        {{"--frames", "-3"}, "whole number of frames"},
        {{"--seed", "1.5"}, "--seed takes a whole number"},
        {{"--fly"}, "unknown argument \"--fly\""},
        {{"--data-dir", ""}, "needs a folder"},
        {{"--replay", ""}, "--replay needs a file name"},
        {{"--trace", "gates,walls"},
         "--trace takes panels, haptics, gates, shots, targets and/or progress (got \"walls\")"},
    };
    for (const Case& c : cases) {
        CommandLine cl;
        EXPECT_FALSE(cl.Parse(c.args));
        EXPECT_NE(cl.Error().find(c.fragment), std::string::npos) << cl.Error();
        EXPECT_EQ(cl.Error().find('\n'), std::string::npos);
    }
}

TEST(CommandLineTest, TraceTakesACommaSeparatedListOfWhatToPrint) {
    CommandLine cl;
    ASSERT_TRUE(cl.Parse({"--trace", "targets,haptics"}));
    EXPECT_TRUE(cl.Options().Traces("targets"));
    EXPECT_TRUE(cl.Options().Traces("haptics"));
    EXPECT_FALSE(cl.Options().Traces("panels"));
    EXPECT_FALSE(cl.Parse({"--trace", "targets,hits"}));
    EXPECT_NE(cl.Error().find("--trace takes "), std::string::npos) << cl.Error();
    EXPECT_NE(cl.Error().find("progress (got \"hits\")"), std::string::npos) << cl.Error();
}

TEST(CommandLineTest, DefaultDataDirFollowsXdgThenHome) {
    EXPECT_EQ(CommandLine::DefaultDataDir("/xdg", "/home/u"), "/xdg/epoch-runner");
    EXPECT_EQ(CommandLine::DefaultDataDir("", "/home/u"), "/home/u/.local/share/epoch-runner");
    EXPECT_EQ(CommandLine::DefaultDataDir(nullptr, "/home/u"), "/home/u/.local/share/epoch-runner");
    EXPECT_FALSE(CommandLine::DisplayAvailable(nullptr, ""));
    EXPECT_TRUE(CommandLine::DisplayAvailable(":0", nullptr));
}

}  // namespace
}  // namespace epoch
