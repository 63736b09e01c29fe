// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TrashCan.h"

#include "platform/FileNames.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallyvane {
namespace {

constexpr std::string_view InfoSuffix = ".trashinfo";

std::string parentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

// The device of path, or of the nearest folder above it that exists (the home trash may not be
// made yet).
dev_t deviceOfNearest(std::string path)
{
    struct stat facts {};
    while (::stat(path.c_str(), &facts) != 0 && path != "/")
        path = parentOf(path);
    return facts.st_dev;
}

// The top of the file system holding folder: the highest folder above it on the same device.
std::string topOf(std::string folder, dev_t device)
{
    while (folder != "/") {
        const std::string parent = parentOf(folder);
        struct stat facts {};
        if (::stat(parent.c_str(), &facts) != 0 || facts.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

std::string joined(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// A folder of ours made (readable by its owner only) or found: a real folder, no link.
int ensureOwnFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    struct stat facts {};
    if (::lstat(path.c_str(), &facts) != 0)
        return errno;
    if (!S_ISDIR(facts.st_mode) || facts.st_uid != ::getuid())
        return EPERM;
    return 0;
}

int ensureTrashFolders(const std::string& trash)
{
    for (const std::string& folder : {trash, joined(trash, "files"), joined(trash, "info")}) {
        if (const int error = ensureOwnFolder(folder))
            return error;
    }
    return 0;
}

std::string deletionDate(std::time_t now)
{
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The name in the trash for the attempt-th try: the item's own name first, then with a number;
// short enough that its info file's name is a valid one.
std::string trashName(std::string_view name, int attempt)
{
    const std::string number = attempt == 1 ? std::string() : "." + std::to_string(attempt);
    const std::size_t room = NAME_MAX - InfoSuffix.size() - number.size();
    return std::string(name.substr(0, room)) + number;
}

} // namespace

std::string TrashInfoPath(const std::string& path)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += Hex[byte >> 4];
            encoded += Hex[byte & 0xF];
        }
    }
    return encoded;
}

TrashCan::TrashCan(std::string homeTrash, std::time_t (*now)(std::time_t*))
    : m_homeTrash(std::move(homeTrash)), m_now(now)
{
}

TrashCan::Place TrashCan::placeFor(const std::string& path, dev_t device) const
{
    if (deviceOfNearest(m_homeTrash) == device) {
        if (!MakeFolders(m_homeTrash))
            return {{}, {}, errno ? errno : EACCES};
        return {m_homeTrash, {}, ensureTrashFolders(m_homeTrash)};
    }
    const std::string top = topOf(parentOf(path), device);
    const std::string uid = std::to_string(::getuid());
    // The administrator's shared trash, if it is one the specification lets users trust.
    const std::string shared = joined(top, ".Trash");
    struct stat facts {};
    if (::lstat(shared.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode) && (facts.st_mode & S_ISVTX)) {
        const std::string own = joined(shared, uid);
        if (ensureTrashFolders(own) == 0)
            return {own, top, 0};
    }
    const std::string own = joined(top, ".Trash-" + uid);
    return {own, top, ensureTrashFolders(own)};
}

TrashOutcome TrashCan::moveToTrash(const std::string& path) const
{
    TrashOutcome outcome;
    outcome.item.originalPath = path;
    struct stat facts {};
    if (::lstat(path.c_str(), &facts) != 0) {
        outcome.error = errno;
        return outcome;
    }
    const Place place = placeFor(path, facts.st_dev);
    if (place.error) {
        outcome.error = place.error;
        return outcome;
    }

    std::string recorded = path;
    if (!place.top.empty())
        recorded = place.top == "/" ? path.substr(1) : path.substr(place.top.size() + 1);
    const std::string info = "[Trash Info]\nPath=" + TrashInfoPath(recorded)
        + "\nDeletionDate=" + deletionDate(m_now(nullptr)) + "\n";

    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    for (int attempt = 1;; ++attempt) {
        const std::string inTrash = trashName(name, attempt);
        const std::string infoPath = joined(joined(place.trash, "info"), inTrash + std::string(InfoSuffix));
        const std::string trashedPath = joined(joined(place.trash, "files"), inTrash);
        // The info file, made exclusively, reserves the name (the specification's own lock).
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            outcome.error = errno;
            return outcome;
        }
        struct stat taken {};
        if (::lstat(trashedPath.c_str(), &taken) == 0) {
            ::close(fd);
            ::unlink(infoPath.c_str());
            continue;
        }
        const bool written = writeAll(fd, info);
        const int writeError = errno;
        if (::close(fd) != 0 || !written) {
            outcome.error = written ? errno : writeError;
            ::unlink(infoPath.c_str());
            return outcome;
        }
        if (::rename(path.c_str(), trashedPath.c_str()) != 0) {
            outcome.error = errno;
            ::unlink(infoPath.c_str());
            return outcome;
        }
        outcome.item.trashedPath = trashedPath;
        outcome.item.infoPath = infoPath;
        return outcome;
    }
}

TrashOutcome TrashCan::restore(const TrashedItem& item) const
{
    TrashOutcome outcome{item, 0};
    int result = ::renameat2(AT_FDCWD, item.trashedPath.c_str(), AT_FDCWD, item.originalPath.c_str(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
        // A file system without the exclusive rename: look first, then rename.
        struct stat taken {};
        if (::lstat(item.originalPath.c_str(), &taken) == 0) {
            outcome.error = EEXIST;
            return outcome;
        }
        result = ::rename(item.trashedPath.c_str(), item.originalPath.c_str());
    }
    if (result != 0) {
        outcome.error = errno;
        return outcome;
    }
    ::unlink(item.infoPath.c_str());
    return outcome;
}

} // namespace tallyvane
