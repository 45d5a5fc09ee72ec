// The application title from the program's file name, and the decimal separator from the
// user's locale.
#include "Unit1.h"
#include "application.h"
#include "number_text.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

#include <gtest/gtest.h>

namespace balohraf::testing {
namespace {

TEST(ApplicationTitle, FollowsTheFileNameRule) {
    const struct {
        const char* file;
        const char* title;
    } cases[] = {
        {"GRADES.EXE", "Grades"},
        {"Grade.Stats.exe", "Grade"},
        {"CALC", "Calc"},                   // no extension
        {"mark.exe", "mark"},               // a lower-case first letter stays
        {"/usr/bin/balohraf", "balohraf"},  // the directory goes
        {"/opt/v1.2/BALOHRAF", "Balohraf"}, // a dot in the directory does not cut
        {"./ReSuLt", "Result"},
        {"/home/x/БАЛОГРАФ.bin", "Балограф"},
        {"C:\\APPS\\GRADES.EXE", "C:\\apps\\grades"}, // "\" separates nothing here
        {"/usr/bin/.hidden", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeriveApplicationTitle(QString::fromUtf8(c.file)), QString::fromUtf8(c.title))
            << c.file;
}

TEST(ApplicationTitle, IsTheTitleOfThisProgramAndItsName) {
    EXPECT_EQ(ApplicationTitle(), "balohraf_window_tests");
    EXPECT_EQ(QCoreApplication::applicationName(), ApplicationTitle());
}

// One environment variable for the length of a test.
class EnvironmentVariable {
public:
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
    EnvironmentVariable(const char* name, const char* value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name)) {
        qputenv(name_, value);
    }
    ~EnvironmentVariable() {
        if (had_) {
            qputenv(name_, saved_);
        } else {
            qunsetenv(name_);
        }
    }
    void Set(const char* value) const { qputenv(name_, value); }

private:
    const char* name_;
    bool had_;
    QByteArray saved_;
};

// The application's default locale for the length of a test, put back however it ends.
class DefaultLocale {
public:
    DefaultLocale() = default;
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;
    ~DefaultLocale() { QLocale::setDefault(saved_); }

private:
    const QLocale saved_;
};

TEST(DecimalSeparator, IsReadAgainFromTheUsersLocaleWhenTheLocaleChanges) {
    // Qt's own locale data: nothing here needs the system to have uk_UA installed.
    const DefaultLocale keep;
    const EnvironmentVariable all("LC_ALL", "uk_UA.UTF-8");
    // A default locale set by something else is replaced by the user's own on the change.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TForm1 form;
    EXPECT_EQ(form.Numbers().Separator(), U'.');

    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(QLocale().name(), "uk_UA");
    EXPECT_EQ(form.Numbers().Separator(), U',');
    EXPECT_EQ(form.Numbers().WriteGeneral(2.5), u"2,5");

    all.Set("C.UTF-8");
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(form.Numbers().Separator(), U'.');
}

} // namespace
} // namespace balohraf::testing
