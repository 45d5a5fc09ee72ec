// The real program on a private X server: starts Xvfb (and a window manager, if asked), runs
// balohraf on it, finds its window, reads the screen and drives it with real input events.
#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <chrono>
#include <optional>

namespace balohraf::testing {

// One Xvfb server for the life of the object, on a display number it picks itself, with one
// screen of the given size ("1280x1024x24"). The pointer starts in the screen's top-left
// corner, where it hovers over no control of a window at its designed place.
class XServer {
public:
    explicit XServer(const char* screen = "1280x1024x24");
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

// openbox on that server, for the life of the object, with a configuration of its own: nothing
// of the user's is read.
class WindowManager {
public:
    explicit WindowManager(XServer& server);
    ~WindowManager();

    // Waits until it manages the windows mapped from then on.
    bool WaitUntilManaging(std::chrono::milliseconds timeout);

private:
    QTemporaryDir home_;
    QProcess process_;
};

// The program under test and its window on that server.
class ProgramWindow {
public:
    // The program with these arguments, and these variables added to the environment.
    ProgramWindow(XServer& server, const QString& program, const QStringList& arguments = {},
                  const QProcessEnvironment& environment = {});
    ~ProgramWindow();

    // Waits until the window is mapped and its first paint (the yellow client area) is on
    // the screen.
    bool WaitUntilShown(std::chrono::milliseconds timeout);

    // The whole screen, and one pixel of it at a point given in the window's client
    // coordinates.
    QImage Screenshot() const;
    QColor ClientPixel(const QImage& screen, QPoint client) const;
    QImage ClientArea(const QImage& screen, QRect client) const;

    // On the screen: the client area, and the outer rectangle, the frame a window manager
    // draws around it included.
    QRect ClientGeometry() const;
    QRect OuterGeometry() const;

    // Waits until the window carries an icon for the desktop (_NET_WM_ICON).
    bool WaitForIcon(std::chrono::milliseconds timeout);

    // Gives the window the input focus, as a window manager would when the user picks it;
    // without the focus Qt sees the window inactive.
    void Activate();

    // Waits until a window of that title (one of the program's dialogs) is shown, then gives
    // it the input focus as a window manager would.
    bool WaitForDialog(const QString& title, std::chrono::milliseconds timeout);
    // Waits until no window of that title is shown.
    bool WaitUntilClosed(const QString& title, std::chrono::milliseconds timeout);

    // Real input through the XTEST extension (xdotool).
    bool Type(const QString& text);
    bool Key(const QString& keys);
    bool Click(QPoint client);
    bool RightClick(QPoint client);

    // Asks the window to close as a window manager would (WM_DELETE_WINDOW), then waits for
    // the program to end; returns its exit status, or nothing if it did not end normally.
    std::optional<int> CloseAndWait(std::chrono::milliseconds timeout);

private:
    bool Xdotool(const QStringList& arguments);

    XServer& server_;
    QProcess process_;
    xcb_window_t window_ = 0;
};

} // namespace balohraf::testing
