#include "report_heading.h"

#include "output_file.h"
#include "qt_text.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace balohraf {

namespace {

// The kept lines, by the dialog's fields; the date and the pupils in the class have none.
constexpr const char* kKeys[ReportHeadingDialog::kLineCount] = {
    "heading/school", "heading/class", "heading/subject", nullptr, "heading/teacher", nullptr};

// What the program keeps is four short lines, a few hundred bytes. A file far larger is not
// one it wrote (a corrupted disk, a file planted or edited by hand): QSettings would read it
// whole, at several times its size in memory, for a heading of millions of characters. A line
// longer than any heading can show is cut (KeptHeadingLineLength), when read and when kept, so
// that what the program writes it always reads back: four such lines, even written as
// escapes, are far below the file's limit.
constexpr qint64 kLargestKeptFile = 64 * 1024;

QString* LineOf(ReportHeading& heading, int line) {
    QString* lines[] = {&heading.school, &heading.group,   &heading.subject,
                        &heading.date,   &heading.teacher, &heading.pupilsInClass};
    return lines[line];
}

// The report model's cut, which the page keeps its lines by as well.
QString Cut(QString line) {
    line.truncate(qsizetype(KeptHeadingLineLength(std::u16string_view(
        reinterpret_cast<const char16_t*>(line.utf16()), std::size_t(line.size())))));
    return line;
}

// ~/.config/balohraf/balohraf.conf, where QSettings keeps the program's settings, found
// without QSettings, which reads the file (and its fallbacks) as soon as it is made. It is
// opened by this name as the INI file NativeFormat keeps, and nothing else is read with it.
QString KeptFile() {
    return QFileInfo(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                     QStringLiteral("/balohraf/balohraf.conf"))
        .absoluteFilePath();
}

enum class Kept { Usable, Oversized, NotAFile };

Kept KeptState(const QString& file) {
    const QFileInfo info(file);              // its links followed
    if (!info.exists()) return Kept::Usable; // as if empty
    // A FIFO would be waited on for ever, a device read without end.
    if (!info.isFile()) return Kept::NotAFile;
    return info.size() > kLargestKeptFile ? Kept::Oversized : Kept::Usable;
}

} // namespace

QString HeadingDate(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

ReportHeading RememberedHeading(const QDate& today) {
    ReportHeading heading;
    const QString file = KeptFile();
    if (KeptState(file) == Kept::Usable) {
        const QSettings settings(file, QSettings::IniFormat);
        for (int line = 0; line < ReportHeadingDialog::kLineCount; ++line)
            if (kKeys[line]) *LineOf(heading, line) = Cut(settings.value(kKeys[line]).toString());
    }
    heading.date = HeadingDate(today);
    return heading;
}

void RememberHeading(const ReportHeading& heading) {
    ReportHeading given = heading;
    bool anyGiven = false;
    for (int line = 0; line < ReportHeadingDialog::kLineCount; ++line)
        if (kKeys[line]) anyGiven = anyGiven || !LineOf(given, line)->trimmed().isEmpty();
    const QString file = KeptFile();
    switch (KeptState(file)) {
    case Kept::Usable:
        break;
    case Kept::NotAFile:
        return; // not ours to replace
    case Kept::Oversized:
        // Nothing of it was read, so nothing is kept; a heading given replaces it as the teacher
        // expects, first by an empty file, without reading it, then as any kept file. Should
        // the program stop between the two, the heading is forgotten, as the file's was.
        if (!anyGiven) return;
        try {
            OutputFile emptied(QFile::encodeName(file).toStdString());
            emptied.Commit();
        } catch (const OutputFileError&) {
            return; // as any failure to keep the heading, below
        }
        break;
    }
    QSettings settings(file, QSettings::IniFormat);
    bool anyKept = false;
    for (int line = 0; line < ReportHeadingDialog::kLineCount; ++line)
        if (kKeys[line]) anyKept = anyKept || settings.contains(kKeys[line]);
    if (!anyGiven && !anyKept) return;
    for (int line = 0; line < ReportHeadingDialog::kLineCount; ++line) {
        if (!kKeys[line]) continue;
        const QString value = Cut(LineOf(given, line)->trimmed());
        if (value.isEmpty()) {
            settings.remove(kKeys[line]);
        } else {
            settings.setValue(kKeys[line], value);
        }
    }
    // A heading that could not be kept costs the teacher some typing next time, not the
    // report: its failure is not reported.
    settings.sync();
}

ReportHeadingDialog::ReportHeadingDialog(const ReportHeading& initial, QWidget* parent,
                                         const ReportFigures* figures)
    : QDialog(parent), figures_(figures) {
    setWindowTitle(QStringLiteral("Заголовок звіту"));
    setObjectName(QStringLiteral("ReportHeadingDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("Рядки заголовка звіту; кожен можна залишити "
                                           "порожнім. Програма запам'ятає їх, крім дати й "
                                           "кількості учнів у класі, до наступного звіту."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* form = new QFormLayout;
    const QString pupils = FromUtf8(kPupilsInClassCaption);
    // «Учнів у класі» takes the "ч": "У" is the teacher's.
    const QString labels[] = {
        QStringLiteral("&Школа:"),   QStringLiteral("&Клас:"),
        QStringLiteral("&Предмет:"), QStringLiteral("&Дата:"),
        QStringLiteral("&Учитель:"), pupils.left(1) + u'&' + pupils.mid(1) + u':'};
    const QString spoken[] = {QStringLiteral("Школа"),   QStringLiteral("Клас"),
                              QStringLiteral("Предмет"), QStringLiteral("Дата"),
                              QStringLiteral("Учитель"), pupils};
    ReportHeading start = initial;
    for (int line = 0; line < kLineCount; ++line) {
        auto* field = new QLineEdit(*LineOf(start, line), this);
        field->setAccessibleName(spoken[line]);
        field->setMinimumWidth(300);
        fields_[line] = field;
        auto* label = new QLabel(labels[line], this);
        label->setBuddy(field);
        form->addRow(label, field);
    }
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("PupilsInClassProblem"));
    problem_->setWordWrap(true);
    problem_->setTextFormat(Qt::PlainText);
    problem_->setAccessibleName(pupils);
    problem_->setBuddy(fields_[PupilsInClass]);
    problem_->hide();
    form->addRow(QString(), problem_);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The program's own words, not the translation's.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(QStringLiteral("Гаразд"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Скасувати"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    fields_[School]->setFocus();
}

void ReportHeadingDialog::accept() {
    const QString problem = figures_ ? FromUtf8(balohraf::PupilsInClassProblem(
                                           fields_[PupilsInClass]->text().toStdString(), *figures_))
                                     : QString();
    QLineEdit* line = fields_[PupilsInClass];
    problem_->setText(problem);
    problem_->setVisible(!problem.isEmpty());
    // Told with the line itself too, which a screen reader reads when the focus comes back.
    line->setAccessibleDescription(problem);
    if (!problem.isEmpty()) {
        line->setFocus(Qt::OtherFocusReason);
        line->selectAll();
        return;
    }
    QDialog::accept();
}

ReportHeading ReportHeadingDialog::Heading() const {
    ReportHeading heading;
    for (int line = 0; line < kLineCount; ++line)
        *LineOf(heading, line) = fields_[line]->text().trimmed();
    return heading;
}

std::optional<ReportHeading> AskReportHeading(QWidget* parent, const ReportFigures* figures,
                                              const QString& pupilsInClass) {
    ReportHeading start = RememberedHeading(QDate::currentDate());
    start.pupilsInClass = pupilsInClass;
    ReportHeadingDialog dialog(start, parent, figures);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const ReportHeading heading = dialog.Heading();
    RememberHeading(heading);
    return heading;
}

} // namespace balohraf
