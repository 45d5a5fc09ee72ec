// A freshly built main window per test, shown and active on the offscreen platform, with every
// error box recorded instead of shown.
#pragma once

#include "Unit1.h"
#include "error_report.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i) *os << ", ";
        PrintTo(l[i], os);
    }
    *os << '}';
}

namespace balohraf::testing {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetErrorBoxHook([this](const QString& caption, const QString& text) {
            captions.append(caption);
            boxes.append(text);
        });
        form = std::make_unique<TForm1>();
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void TearDown() override {
        form.reset();
        SetErrorBoxHook({});
    }

    QLineEdit* Edit(int n) const { return form->Edit(n); }
    QPushButton* Button(int n) const { return form->Button(n); }
    template <class T> T* Control(const QString& name) const { return form->findChild<T*>(name); }

    std::unique_ptr<TForm1> form;
    QStringList boxes;    // texts of the error boxes, in order
    QStringList captions; // their captions
};

} // namespace balohraf::testing
