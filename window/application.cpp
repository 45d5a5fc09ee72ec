#include "application.h"

#include "Unit1.h"
#include "application_title.h"
#include "error_report.h"
#include "fonts.h"
#include "qt_text.h"
#include "resources.h"
#include "user_locale.h"
#include "window_version.h"

#include <QEvent>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string_view>

namespace balohraf {

QString DeriveApplicationTitle(QStringView programFile) {
    return FromUtf16(ApplicationTitle(Utf16View(programFile), [](std::u16string_view rest) {
        return std::u16string(Utf16View(FromUtf16(rest).toLower()));
    }));
}

QString ApplicationTitle() {
    // Qt keeps the program file's path; the title is cheap to derive from it again.
    if (!QCoreApplication::instance()) return QString();
    return DeriveApplicationTitle(QCoreApplication::applicationFilePath());
}

TApplication::TApplication(int& argc, char** argv)
    : QtCommandLine(argc, argv), QApplication(count_, arguments_) {}

Prompts* ProgramPrompts() {
    auto* application = dynamic_cast<TApplication*>(QCoreApplication::instance());
    return application ? &application->UserPrompts() : nullptr;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // Handlers catch at their own boundary; this only keeps a stray error from ending the
    // program, as the event loop's last resort.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

bool TApplication::event(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) QLocale::setDefault(CurrentUserLocale());
    return QApplication::event(event);
}

void InitialiseApplication() {
    // The application name becomes the window class the desktop matches its entry by. No
    // display name: Qt would append it to the window caption.
    QCoreApplication::setApplicationName(ApplicationTitle());
    QGuiApplication::setDesktopFileName(QStringLiteral("ua.balohraf.Balohraf"));

    // Fusion draws every colour from the palette, and its own palette keeps the designed
    // colours readable under any desktop theme (a dark one included).
    QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());

    RegisterFontSubstitutes();
    LoadQtTranslation();
}

QIcon ApplicationIcon() {
    InitialiseResources();
    return QIcon(QStringLiteral(":/icons/balohraf.svg"));
}

namespace {

// Runs a task once, right after the first paint of the program's first window is done.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QObject* parent, std::function<void()> task)
        : QObject(parent), task_(std::move(task)) {
        // The window itself gets no paint event when its children cover it, so every object is
        // watched until the first paint.
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                RunGuarded(task_);
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> task_;
};

} // namespace

void ShowMainWindow(TForm1& form) {
    // Drawing the SVG icon in all the sizes the window system takes would delay the first
    // paint by a few per cent; it follows right after.
    new AfterFirstPaint(&form, [] { QApplication::setWindowIcon(ApplicationIcon()); });
    // X11 and Wayland hand a program no request to start maximised or minimised.
    form.show();
}

std::optional<int> AnswerInformationRequest(int argc, char** argv) {
    if (argc != 2) return std::nullopt;
    const std::string_view request = argv[1];
    if (request == "--version") {
        std::printf("balohraf %s\n", kProgramVersion);
    } else if (request == "--help") {
        std::printf("%s", kProgramHelp);
    } else {
        return std::nullopt;
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
}

int RunApplication(int& argc, char** argv, const std::function<void(TForm1&)>& onCreated) {
    // Answered before Qt is started, so that they need no display.
    if (const std::optional<int> status = AnswerInformationRequest(argc, argv)) return *status;
    TApplication app(argc, argv);
    InitialiseApplication();
    std::unique_ptr<TForm1> form;
    try {
        form = std::make_unique<TForm1>();
    } catch (...) {
        ReportCurrentException();
        return 1;
    }
    if (onCreated) onCreated(*form);
    ShowMainWindow(*form);
    return TApplication::exec();
}

} // namespace balohraf
