// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/CleanupTargets.h"

#include "analysis/EntryTargets.h"
#include "platform/PathSeparator.h"

namespace tallyvane {

CleanupTargets CleanupTargetsOf(const EntryDocument& document, EntryId entry)
{
    const EntryTree& tree = document.tree();
    if (entry == NoEntry || !tree.contains(entry))
        return {};
    const EntryTargets targets = TargetsOf(tree, entry);
    CleanupTargets cleanup;
    cleanup.path = targets.openPath;
    cleanup.folder = targets.explorerFolder;
    cleanup.refreshFolder = tree.isFolder(entry) ? entry : tree.ParentEntry(entry);
    cleanup.onThisMachine = !document.isImported();
    cleanup.removable = cleanup.onThisMachine && entry != document.root();
    return cleanup;
}

SubtreeTotals TotalsOf(const EntryTree& tree, EntryId entry)
{
    SubtreeTotals totals;
    if (entry == NoEntry)
        return totals;
    totals.bytes = tree.size(entry);
    for (EntryId e = entry; e != NoEntry; e = tree.NextEntryWithin(e, entry))
        ++(tree.isFolder(e) ? totals.folders : totals.files);
    return totals;
}

EntryId FindEntryByPath(const EntryTree& tree, std::string_view path)
{
    const EntryId root = tree.FirstEntry();
    if (root == NoEntry)
        return NoEntry;
    std::string_view top = tree.name(root);
    if (top.size() > 1 && top.back() == PathSeparator)
        top.remove_suffix(1);
    if (path == top)
        return root;
    const std::size_t prefix = top == "/" ? 1 : top.size() + 1;
    if (path.size() <= prefix || path.substr(0, prefix - 1) != top.substr(0, prefix - 1)
        || path[prefix - 1] != PathSeparator)
        return NoEntry;
    std::string_view rest = path.substr(prefix);
    EntryId folder = root;
    while (!rest.empty()) {
        const std::size_t slash = rest.find(PathSeparator);
        const std::string_view name = rest.substr(0, slash);
        EntryId found = NoEntry;
        for (EntryId e = tree.FirstChildEntry(folder); e != NoEntry; e = tree.NextSiblingEntry(e)) {
            if (tree.name(e) == name) {
                found = e;
                break;
            }
        }
        if (found == NoEntry)
            return NoEntry;
        folder = found;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return folder;
}

} // namespace tallyvane
