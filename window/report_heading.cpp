#include "report_heading.h"

#include "output_file.h"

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

// The kept lines, by the dialog's fields; the date has none.
constexpr const char* kKeys[] = {"heading/school", "heading/class", "heading/subject", nullptr,
                                 "heading/teacher"};

// What the program keeps is four short lines, a few hundred bytes. A file far larger is not
// one it wrote (a corrupted disk, a file planted or edited by hand): QSettings would read it
// whole, at several times its size in memory, for a heading of millions of characters. A line
// longer than any heading can show is cut (KeptHeadingLineLength), when read and when kept, so
// that what the program writes it always reads back: four such lines, even written as
// escapes, are far below the file's limit.
constexpr qint64 kLargestKeptFile = 64 * 1024;

QString* LineOf(ReportHeading& heading, int line) {
    QString* lines[] = {&heading.school, &heading.group, &heading.subject, &heading.date,
                        &heading.teacher};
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
        for (int line = 0; line < 5; ++line)
            if (kKeys[line]) *LineOf(heading, line) = Cut(settings.value(kKeys[line]).toString());
    }
    heading.date = HeadingDate(today);
    return heading;
}

void RememberHeading(const ReportHeading& heading) {
    ReportHeading given = heading;
    bool anyGiven = false;
    for (int line = 0; line < 5; ++line)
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
    for (int line = 0; line < 5; ++line)
        if (kKeys[line]) anyKept = anyKept || settings.contains(kKeys[line]);
    if (!anyGiven && !anyKept) return;
    for (int line = 0; line < 5; ++line) {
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

ReportHeadingDialog::ReportHeadingDialog(const ReportHeading& initial, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Заголовок звіту"));
    setObjectName(QStringLiteral("ReportHeadingDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("Рядки заголовка звіту; кожен можна залишити "
                                           "порожнім. Програма запам'ятає їх, крім дати, до "
                                           "наступного звіту."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* form = new QFormLayout;
    const char* labels[] = {"&Школа:", "&Клас:", "&Предмет:", "&Дата:", "&Учитель:"};
    const char* spoken[] = {"Школа", "Клас", "Предмет", "Дата", "Учитель"};
    ReportHeading start = initial;
    for (int line = 0; line < 5; ++line) {
        auto* field = new QLineEdit(*LineOf(start, line), this);
        field->setAccessibleName(QString::fromUtf8(spoken[line]));
        field->setMinimumWidth(300);
        fields_[line] = field;
        auto* label = new QLabel(QString::fromUtf8(labels[line]), this);
        label->setBuddy(field);
        form->addRow(label, field);
    }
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

ReportHeading ReportHeadingDialog::Heading() const {
    ReportHeading heading;
    for (int line = 0; line < 5; ++line)
        *LineOf(heading, line) = fields_[line]->text().trimmed();
    return heading;
}

std::optional<ReportHeading> AskReportHeading(QWidget* parent) {
    ReportHeadingDialog dialog(RememberedHeading(QDate::currentDate()), parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const ReportHeading heading = dialog.Heading();
    RememberHeading(heading);
    return heading;
}

} // namespace balohraf
