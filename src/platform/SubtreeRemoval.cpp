// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SubtreeRemoval.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <vector>

namespace tallyvane {
namespace {

// Open folders kept on the way down; deeper ones close and open again by ".." on the way up.
constexpr std::size_t OpenFolderLimit = 128;

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Identity {
    std::uint64_t mount = 0;
    dev_t device = 0;
    ino_t inode = 0;
    bool folder = false;
    bool operator==(const Identity&) const = default;
};

// What name in folder is, without following a link; the mount's id where the kernel tells it,
// which tells a bind mount apart from the folder around it when the device cannot.
int identify(int folder, const char* name, int flags, Identity& identity)
{
    struct statx facts {};
    if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_MNT_ID, &facts) != 0)
        return errno;
    identity.mount = (facts.stx_mask & STATX_MNT_ID) ? facts.stx_mnt_id : 0;
    identity.device = makedev(facts.stx_dev_major, facts.stx_dev_minor);
    identity.inode = facts.stx_ino;
    identity.folder = S_ISDIR(facts.stx_mode);
    return 0;
}

bool sameMount(const Identity& a, const Identity& b)
{
    return a.device == b.device && a.mount == b.mount;
}

int listNames(int folder, std::vector<std::string>& names)
{
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return errno;
    DIR* stream = ::fdopendir(copy);
    if (!stream) {
        const int error = errno;
        ::close(copy);
        return error;
    }
    errno = 0;
    while (const dirent* item = ::readdir(stream)) {
        const std::string_view name = item->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(stream);
    return error;
}

std::string joined(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

} // namespace

RemovalOutcome SubtreeRemoval::remove(const std::string& scanRoot, const std::string& path)
{
    const auto failed = [](int error, std::string at) { return RemovalOutcome{error, std::move(at), false}; };
    const std::string prefix = scanRoot == "/" ? scanRoot : scanRoot + '/';
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return failed(EINVAL, path);

    // The scanned folder is opened as the scan opened it; below it no link is followed.
    FileDescriptor folder(::open(scanRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return failed(errno, scanRoot);
    std::string reached = scanRoot;
    std::string_view rest = std::string_view(path).substr(prefix.size());
    for (std::size_t slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
        const std::string name(rest.substr(0, slash));
        reached = joined(reached, name);
        FileDescriptor below(::openat(folder.get(), name.c_str(), FolderFlags));
        if (!below.valid())
            return failed(errno == ELOOP ? ENOTDIR : errno, reached);
        folder = std::move(below);
        rest.remove_prefix(slash + 1);
    }

    const std::string name(rest);
    Identity item;
    if (const int error = identify(folder.get(), name.c_str(), 0, item))
        return failed(error, path);
    if (!item.folder) {
        if (m_stop.load(std::memory_order_relaxed))
            return {0, {}, true};
        if (::unlinkat(folder.get(), name.c_str(), 0) != 0)
            return failed(errno, path);
        m_removed.fetch_add(1, std::memory_order_relaxed);
        return {};
    }
    return removeFolder(folder.get(), name, path);
}

RemovalOutcome SubtreeRemoval::removeFolder(int parent, const std::string& name, const std::string& path)
{
    struct Frame {
        FileDescriptor fd;
        Identity identity;
        std::string name; // in the folder above
        std::vector<std::string> names;
        std::size_t next = 0;
    };
    std::vector<Frame> frames;
    // The path of the item name in the deepest folder, for the message.
    const auto pathOf = [&frames, &path](std::string_view item) {
        std::string at = path;
        for (std::size_t i = 1; i < frames.size(); ++i)
            at = joined(at, frames[i].name);
        return item.empty() ? at : joined(at, item);
    };
    const auto failed = [](int error, std::string at) { return RemovalOutcome{error, std::move(at), false}; };

    Identity top;
    if (const int error = identify(parent, name.c_str(), 0, top))
        return failed(error, path);
    const auto enter = [&](int folder, const std::string& child, const Identity& expected) -> int {
        Frame frame{FileDescriptor(::openat(folder, child.c_str(), FolderFlags)), {}, child, {}, 0};
        if (!frame.fd.valid())
            return errno == ELOOP ? ENOTDIR : errno;
        // What was opened must be what was looked at: not swapped in between.
        if (const int error = identify(frame.fd.get(), "", AT_EMPTY_PATH, frame.identity))
            return error;
        if (!(frame.identity == expected))
            return ENOTDIR;
        if (const int error = listNames(frame.fd.get(), frame.names))
            return error;
        frames.push_back(std::move(frame));
        if (frames.size() > OpenFolderLimit)
            frames[frames.size() - 1 - OpenFolderLimit].fd.reset();
        return 0;
    };
    if (const int error = enter(parent, name, top))
        return failed(error, path);

    while (!frames.empty()) {
        if (m_stop.load(std::memory_order_relaxed))
            return {0, {}, true};
        Frame& frame = frames.back();
        if (frame.next < frame.names.size()) {
            const std::string& child = frame.names[frame.next++];
            Identity identity;
            if (const int error = identify(frame.fd.get(), child.c_str(), 0, identity)) {
                if (error == ENOENT)
                    continue; // gone meanwhile: nothing left to do
                return failed(error, pathOf(child));
            }
            if (!identity.folder) {
                if (::unlinkat(frame.fd.get(), child.c_str(), 0) != 0 && errno != ENOENT)
                    return failed(errno, pathOf(child));
                m_removed.fetch_add(1, std::memory_order_relaxed);
            } else if (!sameMount(identity, top)) {
                return failed(EXDEV, pathOf(child));
            } else if (const int error = enter(frame.fd.get(), child, identity)) {
                return failed(error, pathOf(child));
            }
            continue;
        }

        // The folder is empty: it goes from the folder above, opened again if it was closed.
        Frame done = std::move(frames.back());
        frames.pop_back();
        const int above = frames.empty() ? parent : frames.back().fd.get();
        if (!frames.empty() && above < 0) {
            Frame& outer = frames.back();
            outer.fd.reset(::openat(done.fd.get(), "..", FolderFlags));
            Identity reopened;
            if (!outer.fd.valid() || identify(outer.fd.get(), "", AT_EMPTY_PATH, reopened) != 0
                || !(reopened == outer.identity)) {
                frames.push_back(std::move(done));
                return failed(ENOTDIR, pathOf({}));
            }
        }
        done.fd.reset();
        const int into = frames.empty() ? parent : frames.back().fd.get();
        if (::unlinkat(into, done.name.c_str(), AT_REMOVEDIR) != 0) {
            const int error = errno;
            frames.push_back(std::move(done));
            return failed(error, pathOf({}));
        }
        m_removed.fetch_add(1, std::memory_order_relaxed);
    }
    return {};
}

} // namespace tallyvane
