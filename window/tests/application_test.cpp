// The application title from the program's file name, and the decimal separator from the
// user's locale.
#include "application.h"
#include "number_text.h"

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

TEST(DecimalSeparator, IsReadAgainWhenTheLocaleChanges) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(DecimalSeparator(), U',');
    EXPECT_EQ(FormatGeneral(2.5), u"2,5");

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_EQ(DecimalSeparator(), U'.');
    QLocale::setDefault(before);
    ReadDecimalSeparator();
}

} // namespace
} // namespace balohraf::testing
