/*
 * Starts Xvfb, openbox and the program as child processes and observes them through one xcb
 * connection, while keys and clicks go out through separate xdotool runs. XServer owns that
 * connection and ProgramWindow borrows it by reference, so the server object has to outlive the
 * window object. X requests are answered synchronously, and conditions on the screen are awaited
 * by asking again after a short sleep until a deadline. WaitUntilShown has to succeed first: it
 * stores the window id that the geometry, pixel, focus, click and close methods work on. Keys go
 * to whatever holds the input focus, so Activate or WaitForDialog comes before typing.
 */
#include "x_session.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace balohraf::testing {

namespace {

using namespace std::chrono_literals;

// xcb allocates replies with malloc and leaves them to the caller, hence free as the deleter. A
// failed request gives a null reply, so callers test the pointer before reading it.
template <class T> using XReply = std::unique_ptr<T, decltype(&std::free)>;

// The 0 (only_if_exists) makes the server create an atom it does not know yet, so XCB_ATOM_NONE
// comes back only when the request itself fails.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    XReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The length 256 counts 32-bit units, so up to 1024 bytes of the title are read.
QString WindowName(xcb_connection_t* c, xcb_window_t w) {
    const xcb_atom_t netWmName = Atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
    XReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, netWmName, utf8, 0, 256), nullptr),
        &std::free);
    // A property that is missing or of another type than UTF8_STRING arrives as a reply with no
    // value, and the window then counts as nameless.
    if (!reply || xcb_get_property_value_length(reply.get()) <= 0) return QString();
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

// Viewable means that the window and all its ancestors are mapped; a mapped window inside an
// unmapped one does not count.
bool IsViewable(xcb_connection_t* c, xcb_window_t w) {
    XReply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t Root(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The first viewable window by that name, anywhere in the tree under w: a window manager puts
// the program's top-level windows into frames of its own.
xcb_window_t FindWindow(xcb_connection_t* c, xcb_window_t w, const QString& name) {
    XReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr),
                                        &std::free);
    // A window can disappear between being listed and being queried; its subtree then simply holds
    // no match.
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        // Nothing below an unviewable window can be viewable, so its whole subtree is skipped.
        if (!IsViewable(c, children[i])) continue;
        if (WindowName(c, children[i]) == name) return children[i];
        if (const xcb_window_t found = FindWindow(c, children[i], name)) return found;
    }
    return 0;
}

// A window's own rectangle on the screen, its border included.
QRect Geometry(xcb_connection_t* c, xcb_window_t w) {
    XReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
    // Translating the window's own (0, 0) to the root gives its absolute place however deeply a
    // window manager has nested it; the x and y of the geometry reply are relative to the parent
    // only.
    XReply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, Root(c), 0, 0), nullptr),
        &std::free);
    if (!geometry || !at) return QRect();
    // The translated point lies inside the border. With a border of 1, a 300 x 200 window whose
    // inside starts at (100, 50) gives (99, 49), 302 x 202.
    const int border = geometry->border_width;
    return QRect(at->dst_x - border, at->dst_y - border, geometry->width + 2 * border,
                 geometry->height + 2 * border);
}

} // namespace

// On failure the constructor returns early with connection_ still null, which running() reports;
// callers check that before using the connection.
XServer::XServer(const char* screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        // The server writes the display number it chose to the pipe once it accepts clients.
        close(fds[0]);
        // The pipe's write end stays open across exec, so the server can be told its number as
        // text.
        const std::string fd = std::to_string(fds[1]);
        execl(BALOHRAF_XVFB, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
              "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only if exec fails. _exit ends the child without running the exit handlers or
        // flushing the stdio buffers it shares with the test process.
        _exit(127);
    }
    // With the parent's copy of the write end closed, a server that dies early ends the pipe, and
    // the read below returns 0 instead of waiting out the poll.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Reads one byte at a time up to the newline; the 15 s limit applies to each wait for a byte.
    // "5" and a newline become display ":5".
    while (poll(&p, 1, 15000) > 0) {
        char ch;
        if (read(fds[0], &ch, 1) != 1 || ch == '\n') break;
        number += ch;
    }
    close(fds[0]);
    if (number.empty()) return;
    display_ = QString(":%1").arg(QString::fromStdString(number));
    connection_ = xcb_connect(display_.toLatin1().constData(), nullptr);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for, and the object still has to be released.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    xcb_warp_pointer(connection_, XCB_NONE, Root(connection_), 0, 0, 0, 0, 0, 0);
    // The server handles one connection's requests in order, so this reply shows that the pointer
    // has been moved before any program starts.
    XReply<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr),
        &std::free);
}

XServer::~XServer() {
    if (connection_) xcb_disconnect(connection_);
    // pid_ is -1 when no server was forked, and kill(-1) would signal every process the user may
    // signal. waitpid then reaps the child.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

WindowManager::WindowManager(XServer& server) {
    // Its whole configuration, in a home of its own: with the user's, a test would depend on it.
    QFile rc(home_.filePath("rc.xml"));
    if (!home_.isValid() || !rc.open(QIODevice::WriteOnly)) return;
    rc.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout><keepBorder>yes</keepBorder></theme>
  <desktops><number>1</number></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
</openbox_config>
)");
    // Closing writes the buffered text out, so openbox finds the complete file when it starts.
    rc.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", server.display());
    environment.insert("HOME", home_.path());
    for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        environment.insert(xdg, home_.path());
    process_.setProcessEnvironment(environment);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    // It runs the start-up command once it has taken over the screen and is about to handle
    // the map requests of new windows.
    process_.start(BALOHRAF_OPENBOX, {"--config-file", rc.fileName(), "--sm-disable", "--startup",
                                      "touch '" + home_.filePath("started") + "'"});
}

// The process has to end before home_ is destroyed, since its configuration and home folder are in
// there; kill follows if terminate has no effect within 5 s.
WindowManager::~WindowManager() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// The start-up command's "started" file is the signal. If the constructor gave up before starting
// openbox, waitForStarted fails and the result is false.
bool WindowManager::WaitUntilManaging(std::chrono::milliseconds timeout) {
    if (!process_.waitForStarted(5000)) return false;
    // Its check window on the root comes well before it manages new windows.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout.count() && process_.state() == QProcess::Running) {
        if (QFile::exists(home_.filePath("started"))) return true;
        QThread::msleep(20);
    }
    return false;
}

ProgramWindow::ProgramWindow(XServer& server, const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment)
    : server_(server) {
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert("DISPLAY", server.display());
    all.insert("QT_QPA_PLATFORM", "xcb");
    all.insert("LSAN_OPTIONS", "suppressions=" BALOHRAF_LSAN_SUPPRESSIONS);
    // Inserted last, so a variable from the caller replaces one of the same name set above.
    all.insert(environment);
    process_.setProcessEnvironment(all);
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(program, arguments);
}

// Covers a test that stops before CloseAndWait: the program does not outlive its object.
ProgramWindow::~ProgramWindow() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool ProgramWindow::WaitUntilShown(std::chrono::milliseconds timeout) {
    if (!process_.waitForStarted(5000)) return false;
    QElapsedTimer clock;
    clock.start();
    xcb_connection_t* c = server_.connection();
    while (clock.elapsed() < timeout.count() && process_.state() == QProcess::Running) {
        // The id is looked up once and kept, since the window may be mapped well before it is
        // painted.
        if (!window_) window_ = FindWindow(c, Root(c), QStringLiteral("Балограф"));
        // A failed screenshot or a point off the screen gives an invalid colour, which is not
        // yellow, so the loop just tries again.
        if (window_ && ClientPixel(Screenshot(), QPoint(4, 4)) == QColor(255, 255, 0)) return true;
        QThread::msleep(50);
    }
    return false;
}

QImage ProgramWindow::Screenshot() const {
    xcb_connection_t* c = server_.connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    XReply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr),
        &std::free);
    if (!image || image->depth != 24) return QImage();
    // Depth 24 comes as 32-bit little-endian pixels, the layout of QImage::Format_RGB32.
    const QImage view(xcb_get_image_data(image.get()), screen->width_in_pixels,
                      screen->height_in_pixels, QImage::Format_RGB32);
    // The view only points into the reply's memory, which is freed on return; the deep copy is
    // what outlives it.
    return view.copy();
}

// The window's place is asked for now, not when the image was taken, so the window must not move
// in between. With the client area at (390, 126), client point (4, 4) is screen pixel (394, 130).
QColor ProgramWindow::ClientPixel(const QImage& screen, QPoint client) const {
    const QPoint at = ClientGeometry().topLeft() + client;
    if (!screen.valid(at)) return QColor();
    return QColor(screen.pixel(at));
}

// The result keeps the size asked for; a part lying beyond the screen comes out black.
QImage ProgramWindow::ClientArea(const QImage& screen, QRect client) const {
    return screen.copy(client.translated(ClientGeometry().topLeft()));
}

QRect ProgramWindow::ClientGeometry() const {
    return Geometry(server_.connection(), window_);
}

QRect ProgramWindow::OuterGeometry() const {
    // The window's ancestor just below the root: a window manager's frame, or the window.
    xcb_connection_t* c = server_.connection();
    xcb_window_t outer = window_;
    for (;;) {
        XReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, outer), nullptr), &std::free);
        // Without a window manager the parent is the root at once, and the window itself is
        // measured. A failed query stops the climb at the last window reached.
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) break;
        outer = tree->parent;
    }
    return Geometry(c, outer);
}

void ProgramWindow::Activate() {
    xcb_connection_t* c = server_.connection();
    // The server refuses focus for a window that is not viewable, so this belongs after
    // WaitUntilShown. Should the window go away, the focus reverts to whatever window is under the
    // pointer.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    // The focus change reaches the program before any key sent after this round trip.
    XReply<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
}

// The dialog's id is not kept: window_ still names the main window, so client coordinates go on
// referring to that one, and Activate is needed to type there after the dialog closes.
bool ProgramWindow::WaitForDialog(const QString& title, std::chrono::milliseconds timeout) {
    xcb_connection_t* c = server_.connection();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout.count() && process_.state() == QProcess::Running) {
        if (const xcb_window_t dialog = FindWindow(c, Root(c), title)) {
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, dialog, XCB_CURRENT_TIME);
            XReply<xcb_get_input_focus_reply_t> done(
                xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

// A title that has not appeared yet also counts as closed, so wait for the dialog before calling
// this.
bool ProgramWindow::WaitUntilClosed(const QString& title, std::chrono::milliseconds timeout) {
    xcb_connection_t* c = server_.connection();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout.count()) {
        if (!FindWindow(c, Root(c), title)) return true;
        QThread::msleep(50);
    }
    return false;
}

bool ProgramWindow::WaitForIcon(std::chrono::milliseconds timeout) {
    xcb_connection_t* c = server_.connection();
    const xcb_atom_t icon = Atom(c, "_NET_WM_ICON");
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout.count()) {
        // Four 32-bit values are enough to tell: 12 bytes are a width, a height and one pixel, the
        // smallest icon possible, while a larger icon fills all 16 bytes.
        XReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                c, xcb_get_property(c, 0, window_, icon, XCB_ATOM_CARDINAL, 0, 4), nullptr),
            &std::free);
        // Each image is its width, its height and then width x height pixels.
        if (reply && xcb_get_property_value_length(reply.get()) >= 12) return true;
        QThread::msleep(50);
    }
    return false;
}

bool ProgramWindow::Xdotool(const QStringList& arguments) {
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", server_.display());
    xdotool.setProcessEnvironment(environment);
    xdotool.start(BALOHRAF_XDOTOOL, arguments);
    // True means that xdotool ran and sent the events, not that the program has handled them;
    // callers wait for the visible effect themselves.
    return xdotool.waitForFinished(20000) && xdotool.exitStatus() == QProcess::NormalExit &&
           xdotool.exitCode() == 0;
}

bool ProgramWindow::Type(const QString& text) {
    return Xdotool({"type", "--delay", "20", text});
}

bool ProgramWindow::Key(const QString& keys) {
    return Xdotool({"key", "--delay", "20", keys});
}

// With the client area at (390, 126), client point (156, 92) is clicked at (546, 218) on the
// screen. The pointer stays there afterwards.
bool ProgramWindow::Click(QPoint client) {
    const QPoint at = ClientGeometry().topLeft() + client;
    return Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

bool ProgramWindow::RightClick(QPoint client) {
    const QPoint at = ClientGeometry().topLeft() + client;
    return Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"});
}

std::optional<int> ProgramWindow::CloseAndWait(std::chrono::milliseconds timeout) {
    xcb_connection_t* c = server_.connection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    // The protocol atom and the time travel as 32-bit values, so the format has to be 32 for the
    // server to pass them on correctly.
    message.format = 32;
    message.window = window_;
    message.type = Atom(c, "WM_PROTOCOLS");
    message.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    // Nothing after this reads from the connection, so without the flush the message could stay in
    // xcb's buffer while the wait below runs out.
    xcb_flush(c);
    if (!process_.waitForFinished(int(timeout.count()))) return std::nullopt;
    // After a crash the exit code has no meaning, so it is not returned.
    if (process_.exitStatus() != QProcess::NormalExit) return std::nullopt;
    return process_.exitCode();
}

} // namespace balohraf::testing
