// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/EntrySort.h"
#include "analysis/EntryTree.h"
#include "analysis/NcduImport.h"

#include <QObject>

#include <optional>

namespace tallyvane {

// The analysed tree as the window holds it, with what is known about where it came from, and
// the one place it changes. Every change is announced before and after it happens, on the
// thread that owns the document: a view lets go of entry ids (or stops reading on another
// thread) when told the tree is about to change, and shows the tree again when told it did.
// Views read the tree and never change it.
//
// The tree object itself stays the same for the document's life, so a reference to it stays
// valid: a new tree takes the place of the old one's contents.
class EntryDocument final : public QObject {
    Q_OBJECT

public:
    explicit EntryDocument(QObject* parent = nullptr);
    ~EntryDocument() override;

    const EntryTree& tree() const { return m_tree; }
    // The entry at the top of the tree, NoEntry while it is empty.
    EntryId root() const { return m_tree.FirstEntry(); }

    // Whether the entries come from an ncdu export read in place of a scan: they name files on
    // the machine that made it, not necessarily on this one.
    bool isImported() const { return m_importedScan.has_value(); }
    const std::optional<ImportedScan>& importedScan() const { return m_importedScan; }

    // The order of every folder's children: by size, largest first, until changed.
    SortKey sortKey() const { return m_sortKey; }
    SortDirection sortDirection() const { return m_sortDirection; }

    // Empties the tree and frees what it held.
    void clear();
    // Takes tree's contents as the document's, sorted in the given order, and what is known of
    // its source; tree is left with the previous contents. When the order differs from the
    // document's, the tree is sorted again first.
    void replaceTree(EntryTree& tree, SortKey sortedBy, SortDirection sortedDirection,
                     std::optional<ImportedScan> importedScan);
    // Puts every folder's children in this order.
    void sort(SortKey key, SortDirection direction);

    // Takes entry and its subtree out of the tree, as when its files are gone from the disk;
    // every ancestor's size drops and the siblings along the way take their order again.
    void removeEntry(EntryId entry);
    // Replaces folder's subtree with what a new scan of it found: scanned holds that scan, its
    // one top-level entry the folder, sorted in the document's order.
    void replaceSubtree(EntryId folder, const EntryTree& scanned);

signals:
    void treeAboutToBeReplaced();
    void treeReplaced();
    void treeAboutToBeSorted();
    void treeSorted();
    // Before the entry leaves the tree, and after, with the parent it left.
    void entryAboutToBeRemoved(tallyvane::EntryId entry);
    void entryRemoved(tallyvane::EntryId parent);
    // Before and after the folder's children are replaced; the old ones' ids leave the tree.
    void subtreeAboutToBeReplaced(tallyvane::EntryId folder);
    void subtreeReplaced(tallyvane::EntryId folder);

private:
    EntryTree m_tree;
    std::optional<ImportedScan> m_importedScan;
    SortKey m_sortKey = SortKey::Size;
    SortDirection m_sortDirection = SortDirection::Descending;
};

} // namespace tallyvane
