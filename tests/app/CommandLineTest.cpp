/*
 * Exercises CommandLine through its public calls: a list of arguments goes into Parse, whose
 * result says whether it succeeded, and the test then reads Options() after a success or Error()
 * after a failure. The static helpers are called without parsing anything, and the CheckDataDir
 * test is the one that touches the disk. Messages are matched by fragment, so the words around a
 * fragment may change, but the bad-argument and data-folder messages must stay on one line.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    // An empty list is a valid command line. The first call set frames to 120, so finding it unset
    // here shows that Parse resets the options instead of merging into them.
    ASSERT_TRUE(cl.Parse({}));
    EXPECT_FALSE(cl.Options().frames.has_value()) << "a second parse starts from the defaults";
}

TEST(CommandLineTest, BalanceTakesTheContentTheLevelsAndTheOutputFolder) {
    CommandLine cl;
    ASSERT_TRUE(cl.Parse({"balance", "--content", "c", "--levels", "3", "--out", "figures"})) << cl.Error();
    EXPECT_TRUE(cl.Options().balance);
    EXPECT_EQ(cl.Options().contentDir, "c");
    EXPECT_EQ(cl.Options().levels, 3);
    EXPECT_EQ(cl.Options().balanceOut, "figures");
    // The usage text is checked along with the parsing, so a renamed or added balance option has
    // to be changed in HelpText as well.
    EXPECT_NE(CommandLine::HelpText().find("balance [--content DIR] [--levels N] [--out DIR]"),
              std::string::npos);
}

TEST(CommandLineTest, BadArgumentsGiveOneClearLine) {
    struct Case {
        std::vector<std::string> args;
        std::string fragment;
    };
    // A missing value and an empty one are separate cases: "--frames" has no argument after it,
    // while "--data-dir" is followed by one of zero length. Position counts too: balance is a
    // command when it comes first, but after --headless it is an unknown argument.
    const Case cases[] = {
        {{"--frames"}, "needs a value"},
        {{"--frames", "ten"}, "whole number of frames"},
        {{"--frames", "-3"}, "whole number of frames"},
        {{"--seed", "1.5"}, "--seed takes a whole number"},
        {{"--fly"}, "unknown argument \"--fly\""},
        {{"--data-dir", ""}, "needs a folder"},
        {{"--remote-config", ""}, "--remote-config needs a file"},
        {{"--script", ""}, "--script needs a file"},
        {{"--audio-out", ""}, "--audio-out needs a file name"},
        {{"--replay", ""}, "--replay needs a file name"},
        {{"balance", "--out", ""}, "--out needs a folder"},
        {{"--out", "figures"}, "--out belongs to the balance command"},
        {{"--headless", "balance"}, "unknown argument \"balance\""},
        {{"--trace", "gates,walls"},
         "--trace takes panels, haptics, gates, shots, targets, progress and/or contacts (got \"walls\")"},
    };
    for (const Case& c : cases) {
        // A new object for each case, so an error left by an earlier case cannot satisfy this one.
        CommandLine cl;
        EXPECT_FALSE(cl.Parse(c.args));
        EXPECT_NE(cl.Error().find(c.fragment), std::string::npos) << cl.Error();
        EXPECT_EQ(cl.Error().find('\n'), std::string::npos);
    }
}

TEST(CommandLineTest, DataFolderMustBeAWritableFolder) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("epoch-cl-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    // The temporary stream closes at the end of the statement, so the file is on disk before any
    // case looks at it.
    std::ofstream(root / "a-file") << "x";
    struct Case {
        std::string folder;
        bool usable;
        std::string fragment;
    };
    const Case cases[] = {
        {(root / "new" / "nested").string(), true, ""},
        {root.string(), true, ""},
        {(root / "a-file").string(), false, "is not a folder"},
        {(root / "a-file" / "below").string(), false, "cannot be created"},
        // Even root cannot write there.
        {"/proc", false, "is not writable"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(CommandLine::CheckDataDir(c.folder, problem), c.usable) << c.folder;
        // Usable cases have an empty fragment, which find matches at position 0; for them this
        // line checks nothing and the return value decides.
        EXPECT_NE(problem.find(c.fragment), std::string::npos) << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos);
    }
    // A usable answer for a folder that did not exist means that CheckDataDir created it, parents
    // included.
    EXPECT_TRUE(std::filesystem::is_directory(root / "new" / "nested"));
    // The two entries are "new" and "a-file"; a leftover probe file would make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 2)
        << "the write check leaves nothing";
    std::filesystem::remove_all(root);
}

TEST(CommandLineTest, TraceTakesACommaSeparatedListOfWhatToPrint) {
    CommandLine cl;
    ASSERT_TRUE(cl.Parse({"--trace", "targets,haptics"}));
    EXPECT_TRUE(cl.Options().Traces("targets"));
    EXPECT_TRUE(cl.Options().Traces("haptics"));
    EXPECT_FALSE(cl.Options().Traces("panels"));
    // One unknown name rejects the whole list, even though "targets" is valid by itself.
    EXPECT_FALSE(cl.Parse({"--trace", "targets,hits"}));
    EXPECT_NE(cl.Error().find("--trace takes "), std::string::npos) << cl.Error();
    EXPECT_NE(cl.Error().find("contacts (got \"hits\")"), std::string::npos) << cl.Error();
}

TEST(CommandLineTest, DefaultDataDirFollowsXdgThenHome) {
    EXPECT_EQ(CommandLine::DefaultDataDir("/xdg", "/home/u"), "/xdg/epoch-runner");
    EXPECT_EQ(CommandLine::DefaultDataDir("", "/home/u"), "/home/u/.local/share/epoch-runner");
    // A null variable and an empty one both count as unset and fall through to the home folder.
    EXPECT_EQ(CommandLine::DefaultDataDir(nullptr, "/home/u"), "/home/u/.local/share/epoch-runner");
    EXPECT_FALSE(CommandLine::DisplayAvailable(nullptr, ""));
    EXPECT_TRUE(CommandLine::DisplayAvailable(":0", nullptr));
}

}  // namespace
}  // namespace epoch
