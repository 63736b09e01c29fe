// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/EntryDocument.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tallyvane {

// What the pop-up menu's clean-up items may do with an entry of the document.
struct CleanupTargets {
    std::string path;   // the file, or the folder without a trailing separator
    std::string folder; // where a terminal opens: the folder, or a file's folder
    // What a refresh scans again: the folder itself, or a file's folder.
    EntryId refreshFolder = NoEntry;
    // The files are on this machine: false for an imported scan, which greys every item.
    bool onThisMachine = false;
    // May go to the trash or be deleted: on this machine, and not the scanned folder itself.
    bool removable = false;
};

CleanupTargets CleanupTargetsOf(const EntryDocument& document, EntryId entry);

// The files and folders in entry's subtree, entry included, and its size.
struct SubtreeTotals {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::int64_t bytes = 0;
};
SubtreeTotals TotalsOf(const EntryTree& tree, EntryId entry);

// The entry at path (bytes, absolute, without a trailing separator) below the top-level entry,
// or NoEntry when the tree holds none there.
EntryId FindEntryByPath(const EntryTree& tree, std::string_view path);

} // namespace tallyvane
