// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ChildProcess.h"

#include "support/FileText.h"
#include "support/FixtureTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace tallyvane {
namespace {

using test::FixtureTree;

TEST(ChildProcess, ArgumentsAndTheFolderReachTheCommandAsTheirBytesWithoutAShell)
{
    FixtureTree tree;
    tree.makeFolder("bad\xff name");
    const std::atomic_bool stop{false};
    const CommandOutcome printed =
        RunCommand({"printf", "[%s]", "a b", "-x", "$HOME;`id`", "new\nline", "\xff"}, tree.pathOf("bad\xff name"), stop);
    EXPECT_EQ(printed.startError, 0);
    EXPECT_EQ(printed.exitStatus, 0);
    EXPECT_EQ(printed.output, "[a b][-x][$HOME;`id`][new\nline][\xff]");

    const CommandOutcome where = RunCommand({"pwd", "-P"}, tree.pathOf("bad\xff name"), stop);
    EXPECT_EQ(where.output, tree.pathOf("bad\xff name") + "\n");
}

TEST(ChildProcess, ExitStatusSignalErrorsAndAMissingProgramAreTold)
{
    FixtureTree tree;
    const std::atomic_bool stop{false};
    const CommandOutcome failed = RunCommand({"sh", "-c", "echo out; echo err >&2; exit 3"}, tree.path(), stop);
    EXPECT_EQ(failed.exitStatus, 3);
    EXPECT_EQ(failed.output, "out\nerr\n");

    const CommandOutcome killed = RunCommand({"sh", "-c", "kill -KILL $$"}, tree.path(), stop);
    EXPECT_EQ(killed.signal, SIGKILL);

    EXPECT_EQ(RunCommand({"tallyvane-no-such-program"}, tree.path(), stop).startError, ENOENT);
    EXPECT_NE(RunCommand({"true"}, tree.pathOf("gone"), stop).startError, 0) << "a folder that is not there";
}

TEST(ChildProcess, AStopEndsTheCommandAndHugeOutputIsCut)
{
    FixtureTree tree;
    const std::atomic_bool stop{true};
    const CommandOutcome stopped = RunCommand({"sleep", "600"}, tree.path(), stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.signal, SIGTERM);

    const std::atomic_bool go{false};
    const CommandOutcome flood = RunCommand({"head", "-c", "3000000", "/dev/zero"}, tree.path(), go);
    EXPECT_TRUE(flood.outputCut);
    EXPECT_EQ(flood.output.size(), OutputLimit);
    EXPECT_EQ(flood.exitStatus, 0);
}

TEST(ChildProcess, ADetachedCommandStartsInItsFolder)
{
    FixtureTree tree;
    tree.makeFolder("here");
    ASSERT_EQ(StartDetached({"sh", "-c", "pwd -P > where.tmp && mv where.tmp where"}, tree.pathOf("here")), 0);
    // A hang guard, not a measure: the command runs on its own.
    struct stat facts {};
    for (int wait = 0; wait < 6000 && ::stat(tree.pathOf("here/where").c_str(), &facts) != 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test::ReadFileText(tree.pathOf("here/where")), tree.pathOf("here") + "\n");
    EXPECT_EQ(StartDetached({"tallyvane-no-such-program"}, tree.path()), ENOENT);
}

} // namespace
} // namespace tallyvane
