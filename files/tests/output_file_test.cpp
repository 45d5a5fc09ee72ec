/*
 * Drives OutputFile through real files: text goes into a temporary beside the destination, Commit
 * puts it in place, and an object destroyed before Commit leaves the destination as it was. The
 * fixture gives each test a fresh folder and deletes it afterwards, so no test sees another's
 * files. Several tests end with Others, which shows a temporary left behind. Cases that limit or
 * kill the process run in InChild and answer through the wait status, which the parent then checks
 * along with the files.
 */
#include "in_child.h"
#include "output_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace balohraf {
namespace {

namespace fs = std::filesystem;

// The process's umask for the length of a scope, put back however the scope ends.
class Umask {
public:
    // umask() has no read-only form: the call that sets the new mask is also the one that returns
    // the old, so both happen here.
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    // A copy would put the old mask back a second time, at the end of its own life.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
    ~Umask() { ::umask(saved_); }

private:
    mode_t saved_;
};

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "balohraf-output-XXXXXX").string();
        // mkdtemp writes the real name over the six X's, so it needs a writable buffer, and
        // `pattern` holds the folder's path only after this call. The failure is fatal, so no test
        // body runs without a folder.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    static void Put(const std::string& path, const std::string& text) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // text is in the file before the caller's next line.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        // A file that cannot be opened reads as an empty string, so comparing with a non-empty
        // text also proves that the file is there.
        text << file.rdbuf();
        return text.str();
    }
    // Whatever is in the folder besides `kept`: a leftover temporary file shows here.
    std::vector<std::string> Others(std::initializer_list<std::string> kept) const {
        // Only the folder's own entries are listed, not those of its subfolders, and in no fixed
        // order. A name in `kept` that is absent is no failure.
        std::vector<std::string> others;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (std::find(kept.begin(), kept.end(), name) == kept.end()) others.push_back(name);
        }
        return others;
    }

    static void WriteWhole(const std::string& path, const std::string& text) {
        OutputFile file(path);
        file.Write(text);
        file.Commit();
    }

    fs::path dir_;
};

TEST_F(OutputFileTest, NewAndExistingFilesAreReplacedWholeWithNothingLeftBeside) {
    const std::string path = Path("out.xlsx");
    WriteWhole(path, "first");
    EXPECT_EQ(Read(path), "first");
    // The path exists now, so this write replaces a file where the first one created it.
    WriteWhole(path, "second, longer");
    EXPECT_EQ(Read(path), "second, longer");
    EXPECT_TRUE(Others({"out.xlsx"}).empty());
}

TEST_F(OutputFileTest, UntilCommitTheDestinationIsAsItWasAndTheTemporaryIsRecognisable) {
    const std::string path = Path("out.xlsx");
    Put(path, "earlier");
    {
        OutputFile file(path);
        file.Write("half");
        // Read while the output is still open: "half" must not have reached the destination, not
        // even in part.
        EXPECT_EQ(Read(path), "earlier");
        const std::string name = fs::path(file.TemporaryPath()).filename().string();
        EXPECT_TRUE(name.starts_with(".out.xlsx.balohraf-")) << name;
        EXPECT_TRUE(name.ends_with(".part")) << name;
        // A temporary in the destination's own folder is on the same file system, which rename()
        // needs to move a file into place.
        EXPECT_EQ(fs::path(file.TemporaryPath()).parent_path(), dir_);
    } // abandoned
    EXPECT_EQ(Read(path), "earlier");
    EXPECT_TRUE(Others({"out.xlsx"}).empty());
}

TEST_F(OutputFileTest, AnExistingFileKeepsItsModeAndANewOneGetsTheUmasks) {
    const std::string kept = Path("kept.xlsx");
    Put(kept, "x");
    ::chmod(kept.c_str(), 0600);
    WriteWhole(kept, "y");
    struct stat status;
    ASSERT_EQ(::stat(kept.c_str(), &status), 0);
    // The mask 07777 drops the file type bits from st_mode and keeps the permissions. 0600 is not
    // what a common umask of 022 gives a new file (0644), so a mode that was not carried over
    // would show.
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    {
        // A new file's 0666 with the bits of 027 cleared is 0640. The whole write stays inside the
        // scope, so the mask holds at whatever step the mode is decided.
        const Umask mask(027);
        WriteWhole(Path("new.xlsx"), "z");
    }
    ASSERT_EQ(::stat(Path("new.xlsx").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(OutputFileTest, AnotherHardLinkKeepsTheEarlierContent) {
    const std::string path = Path("out.xlsx");
    Put(path, "earlier");
    // Both names now lead to one inode. Writing into that inode would change both, so "earlier"
    // under the link proves that the path was given a new file.
    ASSERT_EQ(::link(path.c_str(), Path("link.xlsx").c_str()), 0);
    WriteWhole(path, "new");
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Read(Path("link.xlsx")), "earlier");
}

TEST_F(OutputFileTest, SymbolicLinksAreFollowedAndStayLinks) {
    fs::create_directory(dir_ / "real");
    Put(Path("real/target.xlsx"), "earlier");
    // A relative target is resolved from the link's own folder, not from the working directory.
    // The chain is chain.xlsx, link.xlsx, real/target.xlsx.
    fs::create_symlink("real/target.xlsx", dir_ / "link.xlsx");
    fs::create_symlink("link.xlsx", dir_ / "chain.xlsx");
    fs::create_symlink("real/missing.xlsx", dir_ / "dangling.xlsx");

    WriteWhole(Path("chain.xlsx"), "through two links");
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.xlsx"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "chain.xlsx"));
    EXPECT_EQ(Read(Path("real/target.xlsx")), "through two links");

    WriteWhole(Path("dangling.xlsx"), "created");
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.xlsx"));
    EXPECT_EQ(Read(Path("real/missing.xlsx")), "created");
    EXPECT_TRUE(Others({"real", "link.xlsx", "chain.xlsx", "dangling.xlsx"}).empty());

    // A link to itself never resolves to a file, so the constructor has to give up with its own
    // error.
    fs::create_symlink("loop.xlsx", dir_ / "loop.xlsx");
    EXPECT_THROW(OutputFile(Path("loop.xlsx")), OutputFileError);
}

TEST_F(OutputFileTest, WhatIsNotARegularFileIsRefusedAndLeftAsItIs) {
    // Nobody reads this FIFO, so a plain blocking open for writing would hang the test: the
    // refusal has to come without one.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    fs::create_directory(dir_ / "folder");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("socket");
    // sun_path is a short fixed array. A size strictly below it leaves room for the final zero,
    // which the zeroed `address` already holds.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    fs::create_symlink("fifo", dir_ / "to-fifo");
    struct Case {
        std::string name;
        std::string reason;
        NotAFile refused;
        // The errno behind a system reason, or 0 where OutputFile itself refuses the kind of file.
        int error;
    };
    // The folder is the odd one out: its reason is the system's text with EISDIR, and Refused() is
    // No. The link to the FIFO is judged by its target, yet the error names the path that was
    // asked for.
    std::vector<Case> cases = {
        {"fifo", "it is a named pipe (FIFO), not a regular file", NotAFile::Fifo, 0},
        {"to-fifo", "it is a named pipe (FIFO), not a regular file", NotAFile::Fifo, 0},
        {"socket", "it is a socket, not a regular file", NotAFile::Socket, 0},
        {"folder", "Is a directory", NotAFile::No, EISDIR},
    };
    // A device of our own in the scratch folder, never a real one (only root may make it).
    if (::mknod(Path("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        cases.push_back({"device", "it is a character device, not a regular file",
                         NotAFile::CharacterDevice, 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // symlink_status does not follow links, so "to-fifo" counts as a link here, and replacing
        // it with a regular file would be noticed below.
        const auto before = fs::symlink_status(dir_ / c.name).type();
        try {
            OutputFile file(Path(c.name));
            // Not fatal, unlike FAIL: the type check below and the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const OutputFileError& error) {
            EXPECT_EQ(error.Reason(), c.reason);
            EXPECT_EQ(error.Refused(), c.refused);
            EXPECT_EQ(error.Error(), c.error);
            EXPECT_EQ(error.Path(), Path(c.name));
            EXPECT_EQ(std::string(error.what()),
                      "cannot write '" + Path(c.name) + "': " + c.reason);
        }
        EXPECT_EQ(fs::symlink_status(dir_ / c.name).type(), before);
    }
    ::close(listener);
    EXPECT_TRUE(Others({"fifo", "to-fifo", "socket", "folder", "device"}).empty());
}

TEST_F(OutputFileTest, AFileTheUserMayNotWriteIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const std::string path = Path("read-only.xlsx");
    // The folder stays writable, so a rename over this file would succeed despite its mode. The
    // refusal must therefore come from the file's own permissions.
    Put(path, "earlier");
    ::chmod(path.c_str(), 0444);
    try {
        OutputFile file(path);
        FAIL() << "accepted";
    } catch (const OutputFileError& error) {
        EXPECT_EQ(error.Reason(), "Permission denied");
    }
    EXPECT_EQ(Read(path), "earlier");
}

TEST_F(OutputFileTest, AMissingFolderIsTheSystemsReason) {
    try {
        OutputFile file(Path("no/such/out.xlsx"));
        FAIL() << "accepted";
    } catch (const OutputFileError& error) {
        EXPECT_EQ(error.Reason(), "No such file or directory");
    }
}

TEST_F(OutputFileTest, SameFileComparesWhatTheNamesLeadTo) {
    Put(Path("in.csv"), "x");
    fs::create_symlink("in.csv", dir_ / "alias.csv");
    ASSERT_EQ(::link(Path("in.csv").c_str(), Path("hard.csv").c_str()), 0);
    // Same content as in.csv but another inode: equal bytes do not make it the same file.
    Put(Path("other.csv"), "x");
    EXPECT_TRUE(SameFile(Path("in.csv"), Path("in.csv")));
    EXPECT_TRUE(SameFile(Path("in.csv"), Path("alias.csv")));
    EXPECT_TRUE(SameFile(Path("in.csv"), Path("hard.csv")));
    EXPECT_FALSE(SameFile(Path("in.csv"), Path("other.csv")));
    // A name that leads nowhere gives false, not an exception.
    EXPECT_FALSE(SameFile(Path("in.csv"), Path("absent.csv")));
}

TEST_F(OutputFileTest, AFullFileSystemIsReportedAndTheEarlierFileStays) {
    const std::string path = Path("out.xlsx");
    Put(path, "earlier");
    // A file size limit fails a write as a full disk does, and needs no privileges.
    const int status = InChild([&] {
        // By default SIGXFSZ would kill the child at the limit. Ignored, it lets the write fail
        // with EFBIG, whose text is "File too large".
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            OutputFile file(path);
            // 10000 bytes against a limit of 4096, so the text cannot fit whatever the size of the
            // single writes.
            file.Write(std::string(10000, 'x'));
            file.Commit();
        } catch (const OutputFileError& error) {
            // Exit code 3 means the expected reason, 4 another reason, 5 no error at all. _Exit
            // runs no destructors, but `file` was already destroyed on the way to this catch, so
            // its temporary has been dealt with.
            std::_Exit(error.Reason() == "File too large" ? 3 : 4);
        }
        std::_Exit(5);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(Read(path), "earlier");
    EXPECT_TRUE(Others({"out.xlsx"}).empty());
}

TEST_F(OutputFileTest, ASignalRemovesTheTemporaryFileAndStillEndsTheProcess) {
    const std::string path = Path("out.xlsx");
    Put(path, "earlier");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
        SCOPED_TRACE(signal);
        const int status = InChild([&] {
            // A child inherits ignored signals, SIGHUP under nohup for one, and an ignored signal
            // would not end it. The default is restored before OutputFile is constructed.
            std::signal(signal, SIG_DFL);
            OutputFile file(path);
            // `file` is still alive when the signal comes and its destructor never runs, so only
            // the signal handling can remove the temporary.
            file.Write("half");
            ::raise(signal);
            std::_Exit(1); // not reached
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(Read(path), "earlier");
        EXPECT_TRUE(Others({"out.xlsx"}).empty());
    }
}

TEST_F(OutputFileTest, AnIgnoredSignalStaysIgnored) {
    const int status = InChild([&] {
        // Set before OutputFile exists, so that it meets a signal already ignored.
        std::signal(SIGHUP, SIG_IGN);
        OutputFile file(Path("out.xlsx"));
        ::raise(SIGHUP);
        // Writing after the signal shows that the process lived on and that its temporary was not
        // removed.
        file.Write("whole");
        file.Commit();
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(Read(Path("out.xlsx")), "whole");
}

} // namespace
} // namespace balohraf
