// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SubtreeRemoval.h"

#include "support/FileText.h"
#include "support/FixtureTree.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallyvane {
namespace {

using test::FixtureTree;

bool exists(const std::string& path)
{
    struct stat facts {};
    return ::lstat(path.c_str(), &facts) == 0;
}

TEST(SubtreeRemoval, AFolderGoesWithEveryHostileNameBelowItAndAFileAlone)
{
    FixtureTree tree;
    tree.makeFolder("top");
    tree.makeFolder("top/-dash");
    tree.makeFile("top/-dash/new\nline", 5);
    tree.makeFile("top/bad\xff\xfe", 5);
    tree.makeFile("top/quote\"'s", 5);
    tree.makeFolder("top/empty");
    tree.makeFile("kept", 1);
    tree.makeFile("single", 1);

    SubtreeRemoval removal;
    EXPECT_TRUE(removal.remove(tree.path(), tree.pathOf("top")).complete());
    EXPECT_EQ(removal.removedCount(), 6u);
    EXPECT_FALSE(exists(tree.pathOf("top")));
    EXPECT_TRUE(exists(tree.pathOf("kept")));

    SubtreeRemoval file;
    EXPECT_TRUE(file.remove(tree.path(), tree.pathOf("single")).complete());
    EXPECT_FALSE(exists(tree.pathOf("single")));
}

TEST(SubtreeRemoval, ALinkGoesAndWhatItPointsToStays)
{
    FixtureTree outside;
    outside.makeFolder("precious");
    outside.makeFile("precious/data", 10);
    FixtureTree tree;
    tree.makeFolder("top");
    tree.makeSymlink("top/to-folder", outside.pathOf("precious"));
    tree.makeSymlink("alone", outside.pathOf("precious"));

    SubtreeRemoval removal;
    EXPECT_TRUE(removal.remove(tree.path(), tree.pathOf("alone")).complete());
    EXPECT_TRUE(removal.remove(tree.path(), tree.pathOf("top")).complete());
    EXPECT_FALSE(exists(tree.pathOf("alone")));
    EXPECT_FALSE(exists(tree.pathOf("top")));
    EXPECT_TRUE(exists(outside.pathOf("precious/data")));
}

// Between the scan and the delete, a folder on the way is swapped for a link to a folder
// outside that holds an item of the same name: nothing outside is touched.
TEST(SubtreeRemoval, AFolderSwappedForALinkSinceTheScanStopsItBeforeAnythingGoes)
{
    FixtureTree outside;
    outside.makeFolder("victim");
    outside.makeFile("victim/file", 10);
    FixtureTree tree;
    tree.makeFolder("a");
    tree.makeFolder("a/victim");
    ASSERT_EQ(::rename(tree.pathOf("a").c_str(), tree.pathOf("a-moved").c_str()), 0);
    tree.makeSymlink("a", outside.path());

    SubtreeRemoval removal;
    const RemovalOutcome outcome = removal.remove(tree.path(), tree.pathOf("a/victim"));
    EXPECT_EQ(outcome.error, ENOTDIR);
    EXPECT_EQ(outcome.failedPath, tree.pathOf("a"));
    EXPECT_EQ(removal.removedCount(), 0u);
    EXPECT_TRUE(exists(outside.pathOf("victim/file")));
}

TEST(SubtreeRemoval, AReadOnlyFolderStopsItAndSaysWhere)
{
    FixtureTree tree;
    tree.makeFolder("top");
    tree.makeFolder("top/locked");
    tree.makeFile("top/locked/stays", 1);
    ASSERT_EQ(::chmod(tree.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(tree.pathOf("top").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(tree.pathOf("top/locked").c_str(), 0555), 0);
    ASSERT_EQ(::chown(tree.pathOf("top").c_str(), 65534, 65534), 0);

    const int status = test::RunUnprivileged([&] {
        SubtreeRemoval removal;
        const RemovalOutcome outcome = removal.remove(tree.path(), tree.pathOf("top"));
        return outcome.error == EACCES && outcome.failedPath == tree.pathOf("top/locked/stays");
    });
    ::chmod(tree.pathOf("top/locked").c_str(), 0755);
    ASSERT_NE(status, 2) << "could not give up root's privileges";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(tree.pathOf("top/locked/stays")));
}

TEST(SubtreeRemoval, AMountInsideIsNotEnteredBindMountsOfTheSameFileSystemIncluded)
{
    FixtureTree outside;
    outside.makeFile("keep", 10);
    FixtureTree tree;
    tree.makeFolder("top");
    tree.makeFolder("top/mnt");
    if (::mount(outside.path().c_str(), tree.pathOf("top/mnt").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "bind mounts are not permitted here (needs root)";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{tree.pathOf("top/mnt")};

    SubtreeRemoval removal;
    const RemovalOutcome outcome = removal.remove(tree.path(), tree.pathOf("top"));
    EXPECT_EQ(outcome.error, EXDEV);
    EXPECT_EQ(outcome.failedPath, tree.pathOf("top/mnt"));
    EXPECT_TRUE(exists(outside.pathOf("keep")));
}

TEST(SubtreeRemoval, AChainDeeperThanTheOpenFoldersKeptGoesWhole)
{
    FixtureTree tree;
    tree.makeFolder("top");
    tree.makeChain("top", "d", 600, "bottom", 3);
    SubtreeRemoval removal;
    const RemovalOutcome outcome = removal.remove(tree.path(), tree.pathOf("top"));
    EXPECT_TRUE(outcome.complete()) << outcome.failedPath << ": " << outcome.error;
    EXPECT_EQ(removal.removedCount(), 602u);
    EXPECT_FALSE(exists(tree.pathOf("top")));
}

TEST(SubtreeRemoval, AStopTakesEffectBetweenItemsAndAPathOutsideTheScanIsRefused)
{
    FixtureTree tree;
    tree.makeFolder("top");
    tree.makeFile("top/a", 1);
    SubtreeRemoval removal;
    removal.stop();
    EXPECT_TRUE(removal.remove(tree.path(), tree.pathOf("top")).stopped);
    EXPECT_TRUE(exists(tree.pathOf("top/a")));

    SubtreeRemoval outside;
    EXPECT_EQ(outside.remove(tree.pathOf("top"), tree.pathOf("top")).error, EINVAL) << "the scanned folder itself";
    EXPECT_EQ(outside.remove(tree.pathOf("top"), tree.path() + "/topx/a").error, EINVAL);
}

} // namespace
} // namespace tallyvane
