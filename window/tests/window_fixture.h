// A freshly built main window per test, shown and active on the offscreen platform, with every
// error and information box recorded instead of shown.
#pragma once

#include "Unit1.h"
#include "application.h"
#include "error_report.h"
#include "number_text.h"
#include "test_tables.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i) *os << ", ";
        PrintTo(l[i], os);
    }
    *os << '}';
}

namespace balohraf::testing {

// The shared tables' texts as the window's tests compare them.
template <class Texts> QStringList QStrings(const Texts& texts) {
    QStringList list;
    for (const std::string& text : texts)
        list.push_back(QString::fromStdString(text));
    return list;
}

// The worked example: its counts for grades 1 ... 12 as typed, and its texts of Edit13 ...
// Edit37 with this decimal separator.
inline QStringList ExampleCounts() {
    return QStrings(test_tables::Example().countTexts);
}
inline QStringList ExampleFieldTexts(std::string_view separator = ".") {
    return QStrings(test_tables::Example().FieldTexts(separator));
}
inline QString ExampleText(std::string_view key, std::string_view separator = ".") {
    return QString::fromStdString(test_tables::Example().Text(key, separator));
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramPrompts()->errorBox = [this](const QString& caption, const QString& text) {
            captions.append(caption);
            boxes.append(text);
        };
        ProgramPrompts()->informationBox = [this](const QString& caption, const QString& text) {
            captions.append(caption);
            notes.append(text);
        };
        form = std::make_unique<TForm1>();
        UseSeparator(U'.');
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void TearDown() override {
        form.reset();
        *ProgramPrompts() = {};
    }

    QLineEdit* Edit(int n) const { return form->Edit(n); }
    QString Text(int n) const { return Edit(n)->text(); }
    QStringList Texts(int from, int to) const {
        QStringList texts;
        for (int n = from; n <= to; ++n)
            texts << Text(n);
        return texts;
    }
    bool IsRed(int n) const { return TForm1::FieldColor(Edit(n)) == QColor(255, 0, 0); }
    bool IsBlack(int n) const { return TForm1::FieldColor(Edit(n)) == QColor(0, 0, 0); }
    bool ComputeEnabled() const { return Button(1)->isEnabled(); }

    // As a user does it: Tab from wherever the focus is until it reaches the field, which then
    // has its whole text selected, and type over it.
    void TabInto(int n) {
        for (int presses = 0; presses < 63 && QApplication::focusWidget() != Edit(n); ++presses)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), Edit(n));
    }
    void TypeInto(int n, const QString& text) {
        TabInto(n);
        QTest::keyClicks(Edit(n), text);
    }
    // Selects the field's whole text with the keyboard and pastes over it.
    void PasteInto(int n, const QString& text) {
        QApplication::clipboard()->setText(text);
        Edit(n)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(Edit(n), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Edit(n), Qt::Key_V, Qt::ControlModifier);
    }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Sets a field's text for a test's starting state without running its change handler.
    void Prepare(int n, const QString& text) { form->LoadText(n, text); }
    QPushButton* Button(int n) const { return form->Button(n); }
    // The program reads the separator from the user's locale; these tests type and expect "."
    // in any locale, unless one sets another separator of its own.
    void UseSeparator(char32_t separator) { form->SetNumbers(NumberText(separator)); }
    template <class T> T* Control(const QString& name) const { return form->findChild<T*>(name); }

    std::unique_ptr<TForm1> form;
    QStringList boxes;    // texts of the error boxes, in order
    QStringList notes;    // texts of the information boxes, in order
    QStringList captions; // the captions of both
};

} // namespace balohraf::testing
