#include "application.h"

#include "Unit1.h"
#include "application_title.h"
#include "error_report.h"
#include "number_text.h"
#include "qt_text.h"
#include "window_version.h"

#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

// The resources of a static library are only linked in when something names them.
static void InitialiseResources() {
    Q_INIT_RESOURCE(balohraf);
}

namespace balohraf {

namespace {

QString& StoredTitle() {
    static QString title;
    return title;
}

} // namespace

QString DeriveApplicationTitle(QStringView programFile) {
    return FromUtf16(ApplicationTitle(Utf16View(programFile), [](std::u16string_view rest) {
        return std::u16string(Utf16View(FromUtf16(rest).toLower()));
    }));
}

const QString& ApplicationTitle() {
    QString& title = StoredTitle();
    if (title.isNull() && QCoreApplication::instance())
        title = DeriveApplicationTitle(QCoreApplication::applicationFilePath());
    return title;
}

void RegisterFontSubstitutes() {
    // Debian's Noto Sans stops at Bold; asked for the Black weight it gives its heaviest face.
    QFont::insertSubstitutions(QStringLiteral("Arial Black"),
                               {QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitution(QStringLiteral("Monotype Corsiva"), QStringLiteral("Z003"));
    // A narrow face keeps "100.00" inside a 33-pixel share field, as the original face did;
    // the step buttons share it, one face less to load at start-up.
    for (const QString& family : {QStringLiteral("MS Sans Serif"), QStringLiteral("Autumn")})
        QFont::insertSubstitutions(
            family, {QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("Liberation Sans")});
}

QString InstalledFace(const QString& designFace) {
    // Qt finds a substitute too, but only after a fontconfig search for the missing face that
    // costs a good part of the start-up; looking the names up here once is cheap.
    static QHash<QString, QString> resolved;
    if (const auto it = resolved.constFind(designFace); it != resolved.cend()) return *it;
    static const QStringList installed = [] {
        QStringList names = QFontDatabase::families();
        for (QString& name : names) {
            // "Z003 [urw]": a family several foundries provide carries its foundry.
            if (const qsizetype bracket = name.indexOf(QLatin1String(" [")); bracket > 0)
                name.truncate(bracket);
        }
        return names;
    }();
    QString face = designFace;
    for (const QString& candidate : QStringList{designFace} + QFont::substitutes(designFace)) {
        const auto at =
            std::find_if(installed.cbegin(), installed.cend(), [&](const QString& name) {
                return name.compare(candidate, Qt::CaseInsensitive) == 0;
            });
        if (at != installed.cend()) {
            face = *at;
            break;
        }
    }
    resolved.insert(designFace, face);
    return face;
}

NumberText LocaleNumberText(const QLocale& locale) {
    return NumberText::FromLocaleSetting(Utf16View(locale.decimalPoint()));
}

QLocale CurrentUserLocale() {
#ifdef Q_OS_UNIX
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) return QLocale(name);
    }
    return QLocale::c();
#else
    return QLocale::system();
#endif
}

namespace {

// The command line Qt sees: the program's name alone. Qt keeps a reference to the count and
// the array for the application's whole life.
char* qtArguments[2];

int& ProgramNameOnly(int argc, char** argv) {
    static int count;
    count = argc > 0 ? 1 : 0;
    qtArguments[0] = argc > 0 ? argv[0] : nullptr;
    return count;
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(ProgramNameOnly(argc, argv), qtArguments) {}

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

void LoadQtTranslation() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Ukrainian, QLocale::Ukraine), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator; // without Debian's translations Qt's texts stay in English
    }
}

void InitialiseApplication() {
    StoredTitle() = DeriveApplicationTitle(QCoreApplication::applicationFilePath());
    // The application name becomes the window class the desktop matches its entry by. No
    // display name: Qt would append it to the window caption.
    QCoreApplication::setApplicationName(StoredTitle());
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
