// How this program writes a file: complete or not at all, and never anything but a file.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace balohraf {

// What a destination that is refused for its type is.
enum class NotAFile { No, CharacterDevice, BlockDevice, Fifo, Socket, Other };

// A file could not be written. what() is "cannot write 'path': reason".
class OutputFileError : public std::runtime_error {
public:
    OutputFileError(const std::string& path, int error);        // the system's errno
    OutputFileError(const std::string& path, NotAFile refused); // a device, FIFO, socket
    const std::string& Path() const { return path_; }           // as the caller named it
    const std::string& Reason() const { return reason_; }       // in English, or the locale's
    // What the reason says, for a program that words it itself: an errno, or 0 and the
    // type of file refused.
    int Error() const { return error_; }
    NotAFile Refused() const { return refused_; }

private:
    OutputFileError(const std::string& path, std::string reason, int error, NotAFile refused);

    std::string path_;
    std::string reason_;
    int error_;
    NotAFile refused_;
};

// One file being written. The content goes to a temporary file beside the destination, named
// ".NAME.balohraf-XXXXXX.part", and replaces the destination in one rename once Commit() has
// made it durable; until then the destination stays as it was, and a failure, a destructor
// or SIGINT, SIGTERM, SIGHUP or SIGXFSZ removes the temporary file.
//
// What the destination may be:
//  - absent: a new file with the mode the user's umask gives;
//  - a regular file the user may write: replaced; the new file keeps its permission bits,
//    and its owner and group where the user may set them. Other hard links to it keep the
//    earlier content, as after any editor's safe save. One the user may not write is
//    refused ("Permission denied");
//  - a symbolic link: followed, link by link, and the file it leads to is written (beside
//    it); the link stays. A link to a missing file creates that file;
//  - a directory, device, FIFO or socket: refused before anything is written.
//
// Every call throws OutputFileError naming the path as given, with the system's reason.
class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // For writers that take a file by name (a library that opens it itself): whatever they
    // write there is what Commit() puts in place.
    const std::string& TemporaryPath() const { return temporary_; }
    // The file that is replaced: the path with its symbolic links followed.
    const std::string& Target() const { return target_; }
    // The folder of Target(), where the temporary file is: a writer's own scratch files
    // belong there too, on the same file system rather than in a /tmp that may be full.
    std::string Folder() const;
    int Descriptor() const { return fd_; }

    // Appends `data` to the temporary file.
    void Write(std::string_view data);
    // Flushes the temporary file to the disk and renames it over the destination.
    void Commit();
    // Fails as the system's error `error` (an errno) would: removes the temporary file and
    // throws.
    [[noreturn]] void Fail(int error);

private:
    void Discard() noexcept;

    std::string path_;
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

// The destination of `path` with its symbolic links followed, as OutputFile writes it.
std::string FollowLinks(const std::string& path);

// Whether `a` and `b` (their links followed) name the same file: one device and inode. False
// when either does not exist or cannot be examined.
bool SameFile(const std::string& a, const std::string& b);

} // namespace balohraf
