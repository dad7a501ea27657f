#include "fileAccess.h"

#include <cerrno>
#include <chrono>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {

namespace {

[[noreturn]] void fail(const char *text) { throw TRunError(text); }

// The runtime's text for a failed open of an existing or missing file.
[[noreturn]] void openFailed(int err, bool creating)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        fail(creating ? kPathNotFound : kFileNotFound);
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        fail(kInvalidName);
    case EMFILE:
    case ENFILE:
        fail(kTooManyFiles);
    case ENOSPC:
    case EDQUOT:
        fail(kDiskFull);
    default:
        fail(kAccessDenied);
    }
}

[[noreturn]] void writeFailed(int err) { fail(err == ENOSPC || err == EDQUOT ? kDiskFull : kWriteError); }

// Closes the descriptor when it goes out of scope, unless released.
class TFd {
public:
    explicit TFd(int fd) : m_fd(fd) {}
    ~TFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Follows a chain of symbolic links at `path` to the name it finally stands
// for (which need not exist yet). A loop is left to the open that follows.
std::string resolveLinks(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size())
            return path;
        target.resize(static_cast<std::size_t>(n));
        path = target.starts_with('/') ? target : folderOf(path) + "/" + target;
    }
    return path;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes, int &err)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (n == 0) {
            err = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A name for the new file beside the target that no file has yet: a dot file,
// so folder listings do not show it for the moment it exists.
std::string freshName(const std::string &folder, unsigned attempt)
{
    static std::uint64_t state = 0;
    if (state == 0)
        state = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (std::uint64_t(::getpid()) << 32) ^ 0x9E3779B97F4A7C15ull;
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = folder + "/.areolith-";
    std::uint64_t v = state + attempt;
    for (int i = 0; i < 10; ++i, v /= 36)
        name += digits[v % 36];
    return name + ".tmp";
}

} // namespace

std::vector<std::uint8_t> readFileStart(const std::string &path, std::size_t size)
{
    // Without blocking: opening a pipe would otherwise wait for a writer.
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        openFailed(errno, false);
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0)
        fail(kReadError);
    if (!S_ISREG(st.st_mode))
        fail(kAccessDenied);

    std::vector<std::uint8_t> bytes(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(kReadError);
        }
        if (n == 0)
            fail(kReadBeyondEnd);
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

void replaceFile(const std::string &path, std::span<const std::uint8_t> bytes)
{
    if (path.empty() || path.back() == '/')
        fail(kInvalidName);
    const std::string target = resolveLinks(path);
    struct stat old{};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    // A file its owner made read-only stays protected, as writing into it
    // would be refused.
    if (replacing && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0))
        fail(kAccessDenied);

    const std::string folder = folderOf(target);
    std::string temp;
    int fdNumber = -1;
    for (unsigned attempt = 0; fdNumber < 0; ++attempt) {
        temp = freshName(folder, attempt);
        fdNumber = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fdNumber < 0 && (errno != EEXIST || attempt >= 100))
            openFailed(errno, true);
    }
    TFd fd(fdNumber);

    int err = 0;
    bool ok = writeAll(fd.get(), bytes, err);
    if (ok && replacing) {
        // Best effort: a replaced file keeps its permissions and, where the
        // rights allow it, its owner; neither is a reason to fail the save.
        const bool owned = ::fchown(fd.get(), old.st_uid, old.st_gid) == 0;
        const bool moded = ::fchmod(fd.get(), old.st_mode & 0777) == 0;
        static_cast<void>(owned && moded); // glibc may mark both warn_unused_result
    }
    // A file system that cannot sync says EINVAL; the bytes are then as
    // safe as it can make them.
    if (ok && ::fsync(fd.get()) != 0 && errno != EINVAL) {
        ok = false;
        err = errno;
    }
    if (ok && ::close(fd.release()) != 0 && errno != EINTR) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        writeFailed(err);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        if (err == ENOSPC || err == EDQUOT)
            fail(kDiskFull);
        fail(err == EIO ? kWriteError : kAccessDenied);
    }
    // The rename itself reaches the disk with the folder.
    TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        (void)::fsync(dir.get());
}

} // namespace fileio
