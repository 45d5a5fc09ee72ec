#include "output_file.h"

#include "temporary_cleanup.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace balohraf {

namespace {

constexpr int kMaxLinks = 40; // as the kernel follows at most
constexpr std::string_view kTemporaryTag = ".balohraf-XXXXXX.part";
constexpr std::size_t kMaxNameBytes = 255;

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

NotAFile KindOf(mode_t mode) {
    if (S_ISCHR(mode)) return NotAFile::CharacterDevice;
    if (S_ISBLK(mode)) return NotAFile::BlockDevice;
    if (S_ISFIFO(mode)) return NotAFile::Fifo;
    if (S_ISSOCK(mode)) return NotAFile::Socket;
    return NotAFile::Other;
}

std::string Refusal(NotAFile kind) {
    switch (kind) {
    case NotAFile::CharacterDevice:
        return "it is a character device, not a regular file";
    case NotAFile::BlockDevice:
        return "it is a block device, not a regular file";
    case NotAFile::Fifo:
        return "it is a named pipe (FIFO), not a regular file";
    case NotAFile::Socket:
        return "it is a socket, not a regular file";
    case NotAFile::No:
    case NotAFile::Other:
        break;
    }
    return "it is not a regular file";
}

mode_t NewFileMode() {
    // Only umask(2) tells the mask, and only by setting it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

OutputFileError::OutputFileError(const std::string& path, std::string reason, int error,
                                 NotAFile refused)
    : std::runtime_error("cannot write " + Quoted(path) + ": " + reason), path_(path),
      reason_(std::move(reason)), error_(error), refused_(refused) {}

OutputFileError::OutputFileError(const std::string& path, int error)
    : OutputFileError(path, std::strerror(error), error, NotAFile::No) {}

OutputFileError::OutputFileError(const std::string& path, NotAFile refused)
    : OutputFileError(path, Refusal(refused), 0, refused) {}

std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat status;
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(current, error).string();
        if (error) return current; // gone meanwhile: the write finds out why
        current = target.starts_with('/') ? target : DirectoryOf(current) + "/" + target;
    }
    throw OutputFileError(path, ELOOP);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

OutputFile::OutputFile(const std::string& path) : path_(path), target_(FollowLinks(path)) {
    struct stat existing;
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) throw OutputFileError(path_, EISDIR);
    if (exists && !S_ISREG(existing.st_mode))
        throw OutputFileError(path_, KindOf(existing.st_mode));
    // A file its owner made read-only is not replaced behind their back (cp and editors
    // refuse it too), though the folder would allow the rename.
    if (exists && ::access(target_.c_str(), W_OK) != 0) throw OutputFileError(path_, errno);

    std::string name = NameOf(target_);
    if (name.size() + 1 + kTemporaryTag.size() > kMaxNameBytes)
        name.resize(kMaxNameBytes - 1 - kTemporaryTag.size()); // still recognisable
    temporary_ = DirectoryOf(target_) + "/." + name + std::string(kTemporaryTag);
    constexpr int kSuffix = 5; // ".part"
    fd_ = ::mkostemps(temporary_.data(), kSuffix, O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        throw OutputFileError(path_, error);
    }
    TemporaryCleanup::Add(temporary_);

    if (exists) {
        // The owner first: changing it may clear the set-id bits that fchmod then restores.
        // Only root may give a file away; a member of the group may still keep the group.
        if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0 &&
            ::fchown(fd_, static_cast<uid_t>(-1), existing.st_gid) != 0) {
            // The user's own group then, as for any file the user makes.
        }
        if (::fchmod(fd_, existing.st_mode & 07777) != 0) Fail(errno);
    } else if (::fchmod(fd_, NewFileMode()) != 0) {
        Fail(errno); // mkstemp's 0600 is not what a new file of the user's gets
    }
}

std::string OutputFile::Folder() const {
    return DirectoryOf(target_);
}

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        TemporaryCleanup::Remove(temporary_);
        temporary_.clear();
    }
}

void OutputFile::Write(std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd_, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
}

void OutputFile::Commit() {
    // A file renamed into place before its data reach the disk can be empty after a crash.
    if (::fsync(fd_) != 0) Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Fail(errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
    TemporaryCleanup::Remove(temporary_);
    temporary_.clear();
    // The rename itself reaches the disk with the directory; a failure here leaves the new
    // file in place all the same.
    const int directory = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        (void)::fsync(directory);
        ::close(directory);
    }
}

void OutputFile::Fail(int error) {
    Discard();
    throw OutputFileError(path_, error);
}

} // namespace balohraf
