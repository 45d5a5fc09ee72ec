#include "report_heading.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <memory>

namespace balohraf {

namespace {

// The kept lines, by the dialog's fields; the date has none.
constexpr const char* kKeys[] = {"heading/school", "heading/class", "heading/subject", nullptr,
                                 "heading/teacher"};

QString* LineOf(ReportHeading& heading, int line) {
    QString* lines[] = {&heading.school, &heading.group, &heading.subject, &heading.date,
                        &heading.teacher};
    return lines[line];
}

// ~/.config/balohraf/balohraf.conf
std::unique_ptr<QSettings> KeptSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("balohraf"), QStringLiteral("balohraf"));
}

} // namespace

QString HeadingDate(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

ReportHeading RememberedHeading(const QDate& today) {
    const auto settings = KeptSettings();
    ReportHeading heading;
    for (int line = 0; line < 5; ++line)
        if (kKeys[line]) *LineOf(heading, line) = settings->value(kKeys[line]).toString();
    heading.date = HeadingDate(today);
    return heading;
}

void RememberHeading(const ReportHeading& heading) {
    const auto settings = KeptSettings();
    ReportHeading given = heading;
    bool anyGiven = false, anyKept = false;
    for (int line = 0; line < 5; ++line) {
        if (!kKeys[line]) continue;
        anyGiven = anyGiven || !LineOf(given, line)->trimmed().isEmpty();
        anyKept = anyKept || settings->contains(kKeys[line]);
    }
    if (!anyGiven && !anyKept) return;
    for (int line = 0; line < 5; ++line) {
        if (!kKeys[line]) continue;
        const QString value = LineOf(given, line)->trimmed();
        if (value.isEmpty()) {
            settings->remove(kKeys[line]);
        } else {
            settings->setValue(kKeys[line], value);
        }
    }
    // A heading that could not be kept costs the teacher some typing next time, not the
    // report: its failure is not reported.
    settings->sync();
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
