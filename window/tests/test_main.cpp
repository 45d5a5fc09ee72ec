// The window tests share one application object, set up as the program sets up its own.
#include "application.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    // The offscreen platform's own screen, 800 x 800, cannot hold the window at its designed
    // place, so it would be moved; these tests give it a screen that can.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" BALOHRAF_OFFSCREEN_SCREEN);
    // What the tests keep, the report heading's lines, goes to a folder of their own, never to
    // the user's settings: the program finds it as the standard paths do, QSettings by its
    // own path.
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settings.path());
    balohraf::TApplication app(argc, argv);
    balohraf::InitialiseApplication();
    return RUN_ALL_TESTS();
}
