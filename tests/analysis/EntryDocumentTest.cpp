// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/CleanupTargets.h"
#include "analysis/EntryDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallyvane {
namespace {

using Attribute::Directory;

// /data (sorted by size, largest first)
//   big/    video 700
//   mid/    a 200, b 100
//   small   50
class EntryDocumentTest : public testing::Test {
protected:
    EntryDocumentTest()
    {
        EntryTree scanned;
        const EntryId root = scanned.addEntry(NoEntry, Directory, 1050, "/data");
        const EntryId big = scanned.addEntry(root, Directory, 700, "big");
        scanned.addEntry(big, 0, 700, "video");
        const EntryId mid = scanned.addEntry(root, Directory, 300, "mid");
        scanned.addEntry(mid, 0, 200, "a");
        scanned.addEntry(mid, 0, 100, "b");
        scanned.addEntry(root, 0, 50, "small");
        document.replaceTree(scanned, SortKey::Size, SortDirection::Descending, std::nullopt);

        QObject::connect(&document, &EntryDocument::entryAboutToBeRemoved, [this](EntryId e) {
            heard.push_back("removing " + std::string(tree().name(e)) + " " + sizes());
        });
        QObject::connect(&document, &EntryDocument::entryRemoved, [this](EntryId parent) {
            heard.push_back("removed from " + std::string(tree().name(parent)) + " " + sizes());
        });
        QObject::connect(&document, &EntryDocument::subtreeAboutToBeReplaced, [this](EntryId e) {
            heard.push_back("replacing " + std::string(tree().name(e)) + " " + sizes());
        });
        QObject::connect(&document, &EntryDocument::subtreeReplaced, [this](EntryId e) {
            heard.push_back("replaced " + std::string(tree().name(e)) + " " + sizes());
        });
    }

    const EntryTree& tree() const { return document.tree(); }
    EntryId named(EntryId parent, std::string_view name) const
    {
        for (EntryId e = tree().FirstChildEntry(parent); e != NoEntry; e = tree().NextSiblingEntry(e))
            if (tree().name(e) == name)
                return e;
        return NoEntry;
    }
    // The top-level folder's children in order, with their sizes.
    std::string sizes() const
    {
        std::string text;
        for (EntryId e = tree().FirstChildEntry(document.root()); e != NoEntry; e = tree().NextSiblingEntry(e))
            text += std::string(tree().name(e)) + "=" + std::to_string(tree().size(e)) + " ";
        return text;
    }

    EntryDocument document;
    std::vector<std::string> heard;
};

TEST_F(EntryDocumentTest, RemovalIsAnnouncedAroundItAndTheSiblingsTakeTheirOrderAgain)
{
    const EntryId big = named(document.root(), "big");
    document.removeEntry(named(big, "video"));
    EXPECT_EQ(heard, (std::vector<std::string>{"removing video big=700 mid=300 small=50 ",
                                               "removed from big mid=300 small=50 big=0 "}));
    EXPECT_EQ(tree().size(document.root()), 350);
    EXPECT_EQ(tree().EntryCount(), 6u);
}

TEST_F(EntryDocumentTest, ReplacedSubtreeTakesTheNewScanAndItsPlaceBySize)
{
    EntryTree rescanned;
    const EntryId top = rescanned.addEntry(NoEntry, Directory, 900, "/data/mid");
    rescanned.addEntry(top, 0, 800, "grown");
    rescanned.addEntry(top, 0, 100, "b");

    const EntryId mid = named(document.root(), "mid");
    document.replaceSubtree(mid, rescanned);
    EXPECT_EQ(heard, (std::vector<std::string>{"replacing mid big=700 mid=300 small=50 ",
                                               "replaced mid mid=900 big=700 small=50 "}));
    EXPECT_EQ(tree().size(document.root()), 1650);
    EXPECT_NE(named(mid, "grown"), NoEntry);
    EXPECT_EQ(named(mid, "a"), NoEntry);
}

TEST_F(EntryDocumentTest, CleanupTargetsSpareTheScannedFolderAndAnImportedScan)
{
    const EntryId root = document.root();
    const EntryId mid = named(root, "mid");
    const EntryId a = named(mid, "a");

    const CleanupTargets file = CleanupTargetsOf(document, a);
    EXPECT_EQ(file.path, "/data/mid/a");
    EXPECT_EQ(file.folder, "/data/mid");
    EXPECT_EQ(file.refreshFolder, mid);
    EXPECT_TRUE(file.removable);

    const CleanupTargets top = CleanupTargetsOf(document, root);
    EXPECT_EQ(top.path, "/data");
    EXPECT_EQ(top.refreshFolder, root);
    EXPECT_TRUE(top.onThisMachine);
    EXPECT_FALSE(top.removable) << "the scanned folder itself";

    document.removeEntry(a);
    EXPECT_FALSE(CleanupTargetsOf(document, a).onThisMachine) << "an entry no longer in the tree";

    EntryTree imported;
    const EntryId importedRoot = imported.addEntry(NoEntry, Directory, 1, "/elsewhere");
    imported.addEntry(importedRoot, 0, 1, "f");
    document.replaceTree(imported, SortKey::Size, SortDirection::Descending, ImportedScan{});
    const CleanupTargets remote = CleanupTargetsOf(document, tree().FirstChildEntry(document.root()));
    EXPECT_FALSE(remote.onThisMachine);
    EXPECT_FALSE(remote.removable);
}

TEST_F(EntryDocumentTest, TotalsCountTheSubtreeAndPathsFindTheirEntries)
{
    const EntryId root = document.root();
    const SubtreeTotals all = TotalsOf(tree(), root);
    EXPECT_EQ(all.files, 4u);
    EXPECT_EQ(all.folders, 3u);
    EXPECT_EQ(all.bytes, 1050);
    const SubtreeTotals one = TotalsOf(tree(), named(root, "small"));
    EXPECT_EQ(one.files, 1u);
    EXPECT_EQ(one.folders, 0u);

    const EntryId mid = named(root, "mid");
    const struct {
        std::string_view path;
        EntryId expected;
    } cases[] = {
        {"/data", root}, {"/data/mid", mid}, {"/data/mid/b", named(mid, "b")}, {"/data/mid/c", NoEntry},
        {"/datamid", NoEntry}, {"/other/mid", NoEntry}, {"/data/small/x", NoEntry},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindEntryByPath(tree(), c.path), c.expected) << c.path;

    EntryTree atTop;
    const EntryId slash = atTop.addEntry(NoEntry, Directory, 0, "/");
    const EntryId etc = atTop.addEntry(slash, Directory, 0, "etc");
    EXPECT_EQ(FindEntryByPath(atTop, "/"), slash);
    EXPECT_EQ(FindEntryByPath(atTop, "/etc"), etc);
}

} // namespace
} // namespace tallyvane
