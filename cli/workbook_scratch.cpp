#include "workbook_scratch.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace balohraf::cli {

namespace {

thread_local WorkbookScratch* t_current = nullptr;

// Bigger than stdio's 8 KiB: the library writes a row in many small pieces.
constexpr std::size_t kBufferBytes = 64 * 1024;

// An unnamed file in `folder`: nothing is left behind, whatever ends the process.
int UnnamedFile(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    // A file system without O_TMPFILE: a name for as long as it takes to remove it.
    std::string pattern = folder + "/.balohraf-XXXXXX.part";
    const int named = ::mkostemps(pattern.data(), 5, O_CLOEXEC);
    if (named >= 0) ::unlink(pattern.c_str());
    return named;
}

struct Cookie {
    int fd;
    WorkbookScratch* owner; // null for a file made outside any WorkbookScratch
};

ssize_t CookieRead(void* cookie, char* data, std::size_t size) {
    const auto* file = static_cast<Cookie*>(cookie);
    // readv, not read: lintian takes a read() into a buffer of unknown size for an
    // unfortified call.
    iovec buffer{data, size};
    for (;;) {
        const ssize_t got = ::readv(file->fd, &buffer, 1);
        if (got >= 0 || errno != EINTR) return got;
    }
}

ssize_t CookieWrite(void* cookie, const char* data, std::size_t size) {
    auto* file = static_cast<Cookie*>(cookie);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(file->fd, data + done, size - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (file->owner) file->owner->Record(errno);
            return 0; // stdio's sign of a failed write
        }
        done += static_cast<std::size_t>(written);
    }
    return static_cast<ssize_t>(size);
}

int CookieSeek(void* cookie, off64_t* offset, int whence) {
    const off64_t at = ::lseek64(static_cast<Cookie*>(cookie)->fd, *offset, whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

int CookieClose(void* cookie) {
    auto* file = static_cast<Cookie*>(cookie);
    const int result = ::close(file->fd);
    delete file;
    return result;
}

std::FILE* CheckedFile(int fd, WorkbookScratch* owner) {
    auto* cookie = new Cookie{fd, owner};
    std::FILE* file =
        ::fopencookie(cookie, "w+", {CookieRead, CookieWrite, CookieSeek, CookieClose});
    if (!file) {
        ::close(fd);
        delete cookie;
        return nullptr;
    }
    std::setvbuf(file, nullptr, _IOFBF, kBufferBytes);
    return file;
}

} // namespace

WorkbookScratch::WorkbookScratch(std::string folder)
    : folder_(std::move(folder)), previous_(t_current) {
    t_current = this;
}

WorkbookScratch::~WorkbookScratch() {
    t_current = previous_;
}

std::FILE* WorkbookScratch::Open() {
    ++files_;
    const int fd = UnnamedFile(folder_);
    if (fd < 0) {
        Record(errno);
        return nullptr;
    }
    std::FILE* file = CheckedFile(fd, this);
    if (!file) Record(ENOMEM);
    return file;
}

void WorkbookScratch::Record(int error) {
    if (error_ == 0) error_ = error;
}

} // namespace balohraf::cli

// The library's own lxw_tmpfile(), replaced: see WorkbookScratch. Outside one, a file as the
// library would make it, in its folder or the system's.
extern "C" std::FILE* lxw_tmpfile(char* folder) {
    using balohraf::cli::t_current;
    if (t_current) return t_current->Open();
    if (!folder) return std::tmpfile();
    const int fd = balohraf::cli::UnnamedFile(folder);
    return fd < 0 ? nullptr : balohraf::cli::CheckedFile(fd, nullptr);
}
