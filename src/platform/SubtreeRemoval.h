// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace tallyvane {

// How a removal ended: complete, stopped on request, or at the first item that could not go.
struct RemovalOutcome {
    int error = 0;          // errno of the failure
    std::string failedPath; // the item that stopped it (bytes)
    bool stopped = false;
    bool complete() const { return error == 0 && !stopped; }
};

// Deletes a file or a folder with everything below it for good, the way a scan found it and no
// other way. The way down from the scanned folder is opened one folder at a time, relative to
// the one above and never through a link: a folder swapped for a link since the scan stops the
// removal before anything is touched, and a link inside goes without what it points to. Nothing
// on another mount is entered, bind mounts of the same file system included. The first item
// that cannot be removed stops it, and says which and why.
//
// remove() works on the calling thread; stop() and removedCount() may be called from any other
// thread meanwhile. A stop takes effect between two items.
class SubtreeRemoval {
public:
    // scanRoot: the folder the scan started from, opened as the scan opened it; path: the item
    // to remove, below it (both absolute, without a trailing separator).
    RemovalOutcome remove(const std::string& scanRoot, const std::string& path);
    void stop() noexcept { m_stop.store(true, std::memory_order_relaxed); }
    // Files and folders removed so far.
    std::uint64_t removedCount() const noexcept { return m_removed.load(std::memory_order_relaxed); }

private:
    RemovalOutcome removeFolder(int parent, const std::string& name, const std::string& path);

    std::atomic_bool m_stop{false};
    std::atomic<std::uint64_t> m_removed{0};
};

} // namespace tallyvane
