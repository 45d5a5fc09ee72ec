// The real program on a private X server: starts Xvfb, runs balohraf on it, finds its window,
// reads the screen and drives it with real input events.
#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <chrono>
#include <optional>

namespace balohraf::testing {

// One Xvfb server for the life of the object, on a display number it picks itself.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return connection_ != nullptr; }
    const QString& display() const { return display_; }
    xcb_connection_t* connection() const { return connection_; }

private:
    pid_t pid_ = -1;
    QString display_;
    xcb_connection_t* connection_ = nullptr;
};

// The program under test and its window on that server.
class ProgramWindow {
public:
    ProgramWindow(XServer& server, const QString& program);
    ~ProgramWindow();

    // Waits until the window is mapped and its first paint (the yellow client area) is on
    // the screen.
    bool WaitUntilShown(std::chrono::milliseconds timeout);

    // The whole screen, and one pixel of it at a point given in the window's client
    // coordinates.
    QImage Screenshot() const;
    QColor ClientPixel(const QImage& screen, QPoint client) const;
    QImage ClientArea(const QImage& screen, QRect client) const;

    // Waits until the window carries an icon for the desktop (_NET_WM_ICON).
    bool WaitForIcon(std::chrono::milliseconds timeout);

    // Gives the window the input focus, as a window manager would when the user picks it;
    // Xvfb runs none, and without the focus Qt sees the window inactive.
    void Activate();

    // Real input through the XTEST extension (xdotool).
    bool Type(const QString& text);
    bool Key(const QString& keys);
    bool Click(QPoint client);

    // Asks the window to close as a window manager would (WM_DELETE_WINDOW), then waits for
    // the program to end; returns its exit status, or nothing if it did not end normally.
    std::optional<int> CloseAndWait(std::chrono::milliseconds timeout);

private:
    bool Xdotool(const QStringList& arguments);

    XServer& server_;
    QProcess process_;
    xcb_window_t window_ = 0;
    QPoint origin_; // the client area's top-left corner on the screen
};

} // namespace balohraf::testing
