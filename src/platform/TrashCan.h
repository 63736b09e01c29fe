// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

namespace tallyvane {

// Where a trashed item went, and what it takes to put it back.
struct TrashedItem {
    std::string originalPath; // bytes, absolute
    std::string trashedPath;  // the item in the trash's files folder
    std::string infoPath;     // its .trashinfo file
};

// The outcome of moving to or restoring from the trash: error 0, or the errno that stopped it.
struct TrashOutcome {
    TrashedItem item;
    int error = 0;
    bool ok() const { return error == 0; }
};

// The desktop's trash as the freedesktop Trash specification 1.0 lays it out. An item goes to
// the trash of its own file system, by a rename and never by a copy: the home trash for the
// file system that holds it, else $topdir/.Trash/$uid where the administrator made
// $topdir/.Trash (a folder, no link, with the sticky bit), else $topdir/.Trash-$uid. Each item
// gets info/NAME.trashinfo with its original path, percent-encoded from its bytes, and the time
// it was deleted.
//
// Paths are the file system's bytes throughout: a name that is not valid UTF-8 goes to the
// trash and comes back unchanged, which Qt's file names cannot promise.
class TrashCan {
public:
    // homeTrash: $XDG_DATA_HOME/Trash. now: the clock that dates the items, for tests.
    explicit TrashCan(std::string homeTrash, std::time_t (*now)(std::time_t*) = std::time);

    // Moves the file or folder at path (absolute, no trailing separator) to the trash.
    TrashOutcome moveToTrash(const std::string& path) const;
    // Puts a trashed item back where it was, unless something has taken its place since
    // (EEXIST) or its folder is gone (ENOENT); then it stays in the trash.
    TrashOutcome restore(const TrashedItem& item) const;

private:
    // The trash folder (holding files/ and info/) for items on the device of path's parent,
    // made when missing, with the top of that file system; empty with error set when none can be.
    struct Place {
        std::string trash;
        std::string top;  // the folder Path= is relative to; empty: Path= is absolute
        int error = 0;
    };
    Place placeFor(const std::string& path, dev_t device) const;

    std::string m_homeTrash;
    std::time_t (*m_now)(std::time_t*);
};

// Path bytes as a .trashinfo's Path= holds them: every byte but the unreserved characters of
// RFC 3986 and "/" percent-encoded.
std::string TrashInfoPath(const std::string& path);

} // namespace tallyvane
