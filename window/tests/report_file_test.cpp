// Where the report's PDF goes: what is not a file is refused with a reason in Ukrainian and
// left as it was, a link is followed, an existing file keeps its mode and owner, and a failed
// write leaves an earlier report byte for byte with nothing beside it.
#include "in_child.h"
#include "report_fixture.h"

#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace balohraf::testing {
namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool IsPdf(const QString& path) {
    const QByteArray bytes = Bytes(path);
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

// The entry itself, a link not followed.
struct stat Status(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(Native(path).constData(), &status), 0) << path.toStdString();
    return status;
}

mode_t Umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

class ReportFileTest : public ReportTest {
protected:
    QString Path(const QString& name) const { return files.filePath(name); }

    // Every entry of the folder, the hidden ones too: a temporary file left behind shows here.
    QStringList Entries() const {
        return QDir(files.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }

    static void Put(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The box a failed save to `path` shows.
    static QString Failure(const QString& path, const QString& reason) {
        return "Не вдалося зберегти звіт у файл «" + path + "»: " + reason + ".";
    }

    void Save(const QString& path) {
        boxes.clear();
        pdfPath = path;
        Press(ReportCommand::SavePdf);
    }
};

TEST_F(ReportFileTest, WhatIsNotAFileIsRefusedWithItsReasonAndLeftAsItIs) {
    EnterCounts(ExampleCounts());
    ASSERT_EQ(::mkfifo(Native(Path("канал.pdf")).constData(), 0644), 0);
    ASSERT_TRUE(QDir(files.path()).mkdir("тека.pdf"));
    ASSERT_TRUE(QFile::link("канал.pdf", Path("до каналу.pdf")));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = Native(Path("сокет.pdf"));
    ASSERT_LT(std::size_t(socketPath.size()), sizeof(address.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    const QStringList before = Entries();
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"канал.pdf", "це не файл, а іменований канал"},
        {"до каналу.pdf", "це не файл, а іменований канал"}, // the link followed
        {"сокет.pdf", "це не файл, а сокет"},
        {"тека.pdf", "це не файл, а тека"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(c.name);
        const mode_t type = Status(path).st_mode & S_IFMT;
        Save(path);
        EXPECT_EQ(boxes, QStringList{Failure(path, c.reason)});
        EXPECT_EQ(Status(path).st_mode & S_IFMT, type);
        EXPECT_EQ(Entries(), before);
    }
    ::close(listener);

    // The window goes on: the next save, to a file, is written.
    Save(Path("звіт.pdf"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(IsPdf(Path("звіт.pdf")));
}

TEST_F(ReportFileTest, ADeviceIsRefusedAndLeftAsItIs) {
    // A device of our own in the scratch folder, the one /dev/null is, never a real one.
    const QString path = Path("пристрій.pdf");
    if (::mknod(Native(path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "only root may make a device node";
    EnterCounts(ExampleCounts());
    Save(path);
    EXPECT_EQ(boxes, QStringList{Failure(path, "це не файл, а пристрій")});
    const struct stat status = Status(path);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(status.st_rdev, makedev(1, 3));
    EXPECT_EQ(Entries(), QStringList{"пристрій.pdf"});
}

TEST_F(ReportFileTest, ALinkIsFollowedAndAnExistingFileKeepsItsMode) {
    EnterCounts(ExampleCounts());
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        std::function<void()> make;
        const char* written; // the file the report lands in
        QStringList entries; // the folder afterwards
        mode_t mode;         // of the file written
    } cases[] = {
        {"до звіту.pdf",
         [this] {
             Put(Path("звіт.pdf"), "earlier");
             ::chmod(Native(Path("звіт.pdf")).constData(), 0640);
             ASSERT_TRUE(QFile::link("звіт.pdf", Path("до звіту.pdf")));
         },
         "звіт.pdf",
         {"до звіту.pdf", "звіт.pdf"},
         0640},
        {"до нового.pdf",
         [this] { ASSERT_TRUE(QFile::link("новий.pdf", Path("до нового.pdf"))); },
         "новий.pdf",
         {"до нового.pdf", "новий.pdf"},
         mode_t(0666 & ~Umask())},
        {"мій.pdf",
         [this] {
             Put(Path("мій.pdf"), "earlier");
             ::chmod(Native(Path("мій.pdf")).constData(), 0600);
         },
         "мій.pdf",
         {"мій.pdf"},
         0600},
        // Root may write any file, and keeps it read-only; anyone else is refused below.
        {"лише читати.pdf",
         [this] {
             Put(Path("лише читати.pdf"), "earlier");
             ::chmod(Native(Path("лише читати.pdf")).constData(), 0444);
         },
         root ? "лише читати.pdf" : nullptr,
         {"лише читати.pdf"},
         0444},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& entry : Entries())
            ASSERT_TRUE(QFile::remove(Path(entry)));
        c.make();
        const QString link = QFileInfo(Path(c.name)).symLinkTarget();
        Save(Path(c.name));
        if (c.written) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
            EXPECT_TRUE(IsPdf(Path(c.written)));
            EXPECT_EQ(Status(Path(c.written)).st_mode & 07777, c.mode);
        } else {
            EXPECT_EQ(boxes, QStringList{Failure(Path(c.name), qt_error_string(EACCES))});
            EXPECT_EQ(Bytes(Path(c.name)), "earlier");
        }
        EXPECT_EQ(QFileInfo(Path(c.name)).symLinkTarget(), link); // a link stays one
        EXPECT_EQ(Entries(), c.entries);
    }
}

TEST_F(ReportFileTest, AnotherUsersFileKeepsItsOwnerWhenRootSavesIt) {
    const QString path = Path("звіт.pdf");
    Put(path, "earlier");
    if (::geteuid() != 0 || ::chown(Native(path).constData(), 4321, 4322) != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    EnterCounts(ExampleCounts());
    Save(path);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(IsPdf(path));
    EXPECT_EQ(Status(path).st_uid, 4321u);
    EXPECT_EQ(Status(path).st_gid, 4322u);
}

TEST_F(ReportFileTest, AFullDiskLeavesTheEarlierReportByteForByteAndNothingBeside) {
    EnterCounts(ExampleCounts());
    const QString path = Path("звіт.pdf");
    Save(path);
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    const QByteArray earlier = Bytes(path);
    // Another report in its place, and its size.
    const GradeReport report(form->ReadCounts(), form->Numbers());
    const ReportHeading other{"Гімназія № 1", "5-Б", "Фізика", "13.03.2026", ""};
    WriteReportPdf(Path("інший.pdf"), report, other);
    const rlim_t size = rlim_t(Bytes(Path("інший.pdf")).size());
    ASSERT_TRUE(QFile::remove(Path("інший.pdf")));
    // A file size limit fails a write as a full disk does, and needs no privileges; the
    // report is well beyond the small one.
    constexpr rlim_t kLimit = 4096;
    ASSERT_GT(size, 2 * kLimit);
    const QString expected = Failure(path, qt_error_string(EFBIG));

    // With the limit's signal ignored the write fails and says why, whether it fails early or
    // at the last bytes; at its default the signal ends the program in the middle of the write.
    const struct {
        rlim_t limit;
        bool ignored;
    } cases[] = {
        {kLimit, true},
        {size - 100, true},
        {kLimit, false},
    };
    for (const auto& [limit, ignored] : cases) {
        SCOPED_TRACE(::testing::Message() << limit << (ignored ? " ignored" : " at its default"));
        Put(path, earlier);
        const int status = InChild([&] {
            std::signal(SIGXFSZ, ignored ? SIG_IGN : SIG_DFL);
            const rlimit fileSize{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
            try {
                WriteReportPdf(path, report, other);
            } catch (const std::runtime_error& failure) {
                std::_Exit(ErrorBoxText(QString::fromStdString(failure.what()).toStdU16String()) ==
                                   expected
                               ? 3
                               : 4);
            }
            std::_Exit(5); // written regardless
        });
        if (ignored) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 3) << "3: the reason, 4: another, 5: no failure";
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        }
        EXPECT_TRUE(Bytes(path) == earlier);
        EXPECT_EQ(Entries(), QStringList{"звіт.pdf"});
    }
}

} // namespace
} // namespace balohraf::testing
