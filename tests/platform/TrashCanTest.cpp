// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TrashCan.h"

#include "support/FileText.h"
#include "support/FixtureTree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallyvane {
namespace {

using test::FixtureTree;

// 2026-12-01 14:30:05 UTC.
std::time_t fixedClock(std::time_t*)
{
    return 1796135405;
}

std::string contentOf(const std::string& path)
{
    return test::ReadFileText(path);
}

bool exists(const std::string& path)
{
    struct stat facts {};
    return ::lstat(path.c_str(), &facts) == 0;
}

class TrashCanTest : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        ASSERT_TRUE(dataHome.isValid());
    }

    // What trash-list, a trash reader of its own, finds in the home trash and the trashes of
    // the mounted file systems: "DATE TIME PATH" lines.
    QString trashList() const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("trash-list"), {});
        if (!process.waitForFinished(60000))
            return QStringLiteral("(trash-list did not finish)");
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    static bool haveTrashList() { return !QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty(); }

    QTemporaryDir dataHome;
    std::string homeTrash = dataHome.path().toStdString() + "/Trash";
    TrashCan trash{homeTrash, fixedClock};
    FixtureTree tree;
};

TEST(TrashInfoPath, KeepsUnreservedBytesAndSlashesAndEncodesTheRest)
{
    EXPECT_EQ(TrashInfoPath("/home/ann/a-b_c.d~e"), "/home/ann/a-b_c.d~e");
    EXPECT_EQ(TrashInfoPath("/x/new\nline"), "/x/new%0Aline");
    EXPECT_EQ(TrashInfoPath("/x/50% \"off\""), "/x/50%25%20%22off%22");
    EXPECT_EQ(TrashInfoPath("/x/\xff\xfe"), "/x/%FF%FE");
    EXPECT_EQ(TrashInfoPath("/x/\xe4\xb8\xad"), "/x/%E4%B8%AD");
}

TEST_F(TrashCanTest, HostileNamesGoToTheHomeTrashWithTheirBytesAndComeBack)
{
    const std::string names[] = {"plain.txt", "new\nline", "quote\"'s", "-leading dash", "bad\xff\xfe", "50%off"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = tree.pathOf(name);
        test::WriteFileText(path, "content of " + name);

        const TrashOutcome trashed = trash.moveToTrash(path);
        ASSERT_TRUE(trashed.ok()) << std::strerror(trashed.error);
        EXPECT_FALSE(exists(path));
        EXPECT_EQ(trashed.item.trashedPath, homeTrash + "/files/" + name);
        EXPECT_EQ(trashed.item.infoPath, homeTrash + "/info/" + name + ".trashinfo");
        EXPECT_EQ(contentOf(trashed.item.trashedPath), "content of " + name);
        EXPECT_EQ(contentOf(trashed.item.infoPath),
                  "[Trash Info]\nPath=" + TrashInfoPath(path) + "\nDeletionDate=2026-12-01T14:30:05\n");

        ASSERT_TRUE(trash.restore(trashed.item).ok());
        EXPECT_EQ(contentOf(path), "content of " + name);
        EXPECT_FALSE(exists(trashed.item.trashedPath));
        EXPECT_FALSE(exists(trashed.item.infoPath));
    }
}

// Why the program keeps a trash of its own rather than QFile::moveToTrash: a file name is a
// QString there, and a name that is not UTF-8 has no QString that names it.
TEST_F(TrashCanTest, QtsTrashCannotNameAFileWhoseNameIsNotUtf8)
{
    ::setenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit().constData(), 1);
    test::WriteFileText(tree.pathOf("good"), "x");
    QFile good(QFile::decodeName(tree.pathOf("good").c_str()));
    EXPECT_TRUE(good.moveToTrash()) << "Qt's trash works for a UTF-8 name here";

    const std::string path = tree.pathOf("bad\xff");
    test::WriteFileText(path, "x");
    QFile file(QFile::decodeName(path.c_str()));
    EXPECT_FALSE(file.moveToTrash());
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(exists(path));
    EXPECT_TRUE(trash.moveToTrash(path).ok());
}

TEST_F(TrashCanTest, AFolderGoesWholeAndASecondItemOfTheSameNameGetsANumber)
{
    tree.makeFolder("one");
    tree.makeFolder("one/docs");
    tree.makeFile("one/docs/a", 10);
    tree.makeFolder("two");
    tree.makeFolder("two/docs");

    const TrashOutcome first = trash.moveToTrash(tree.pathOf("one/docs"));
    const TrashOutcome second = trash.moveToTrash(tree.pathOf("two/docs"));
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first.item.trashedPath, homeTrash + "/files/docs");
    EXPECT_EQ(second.item.trashedPath, homeTrash + "/files/docs.2");
    EXPECT_TRUE(exists(first.item.trashedPath + "/a"));
    struct stat facts {};
    ASSERT_EQ(::stat(homeTrash.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0700u) << "the trash is its owner's alone";

    if (!haveTrashList())
        GTEST_SKIP() << "trash-list (trash-cli) is not installed: scripts/setup.sh installs it";
    const QString listed = trashList();
    EXPECT_TRUE(listed.contains(QString::fromStdString("2026-12-01 14:30:05 " + tree.pathOf("one/docs")))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QString::fromStdString(tree.pathOf("two/docs")))) << listed.toStdString();
}

TEST_F(TrashCanTest, RestoreLeavesTheItemInTheTrashWhenItsPlaceIsTaken)
{
    const std::string path = tree.pathOf("report");
    test::WriteFileText(path, "old");
    const TrashOutcome trashed = trash.moveToTrash(path);
    ASSERT_TRUE(trashed.ok());
    test::WriteFileText(path, "new");

    EXPECT_EQ(trash.restore(trashed.item).error, EEXIST);
    EXPECT_EQ(contentOf(path), "new") << "what took the place stays";
    EXPECT_EQ(contentOf(trashed.item.trashedPath), "old");
    EXPECT_TRUE(exists(trashed.item.infoPath));

    ::unlink(path.c_str());
    tree.makeFolder("gone");
    test::WriteFileText(tree.pathOf("gone/f"), "f");
    const TrashOutcome inGone = trash.moveToTrash(tree.pathOf("gone/f"));
    ASSERT_TRUE(inGone.ok());
    ::rmdir(tree.pathOf("gone").c_str());
    EXPECT_EQ(trash.restore(inGone.item).error, ENOENT) << "its folder is gone";
}

// On another file system the item goes to that file system's own trash, never copied: the
// administrator's .Trash/$uid when .Trash is a sticky folder and no link, else .Trash-$uid;
// Path= is then relative to the file system's top.
TEST_F(TrashCanTest, OnAnotherFileSystemTheItemGoesToThatFileSystemsTrash)
{
    tree.makeFolder("mnt");
    const std::string top = tree.pathOf("mnt");
    if (::mount("tallyvane-test", top.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here (needs root)";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{top};
    const std::string uid = std::to_string(::getuid());

    ASSERT_EQ(::mkdir((top + "/sub").c_str(), 0755), 0);
    test::WriteFileText(top + "/sub/a b", "a");
    const TrashOutcome own = trash.moveToTrash(top + "/sub/a b");
    ASSERT_TRUE(own.ok()) << std::strerror(own.error);
    EXPECT_EQ(own.item.trashedPath, top + "/.Trash-" + uid + "/files/a b");
    EXPECT_EQ(contentOf(own.item.infoPath), "[Trash Info]\nPath=sub/a%20b\nDeletionDate=2026-12-01T14:30:05\n");

    // A .Trash that is a link is not trusted.
    ASSERT_EQ(::symlink("/tmp", (top + "/.Trash").c_str()), 0);
    test::WriteFileText(top + "/linked", "l");
    const TrashOutcome besideLink = trash.moveToTrash(top + "/linked");
    ASSERT_TRUE(besideLink.ok());
    EXPECT_EQ(besideLink.item.trashedPath, top + "/.Trash-" + uid + "/files/linked");
    ::unlink((top + "/.Trash").c_str());

    ASSERT_EQ(::mkdir((top + "/.Trash").c_str(), 01777), 0);
    ASSERT_EQ(::chmod((top + "/.Trash").c_str(), 01777), 0);
    test::WriteFileText(top + "/shared", "s");
    const TrashOutcome shared = trash.moveToTrash(top + "/shared");
    ASSERT_TRUE(shared.ok());
    EXPECT_EQ(shared.item.trashedPath, top + "/.Trash/" + uid + "/files/shared");

    ASSERT_TRUE(trash.restore(own.item).ok());
    EXPECT_EQ(contentOf(top + "/sub/a b"), "a");

    if (!haveTrashList())
        GTEST_SKIP() << "trash-list (trash-cli) is not installed: scripts/setup.sh installs it";
    const QString listed = trashList();
    EXPECT_TRUE(listed.contains(QString::fromStdString(top + "/shared"))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QString::fromStdString(top + "/linked"))) << listed.toStdString();
}

} // namespace
} // namespace tallyvane
