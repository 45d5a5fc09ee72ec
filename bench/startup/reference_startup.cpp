// The reference: a bare Qt program that shows as many plain widgets as balohraf's window
// (28 labels, 37 line edits, 26 push buttons), in the default style and font, and quits after
// its first paint.
#include "first_paint.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Reference"));
    window.move(390, 126);
    window.resize(704, 487);
    for (int i = 0; i < 28; ++i)
        (new QLabel(QStringLiteral("Label %1").arg(i + 1), &window))
            ->setGeometry(8 + (i % 7) * 96, 8 + (i / 7) * 24, 90, 18);
    for (int i = 0; i < 37; ++i)
        (new QLineEdit(QStringLiteral("0"), &window))
            ->setGeometry(8 + (i % 10) * 68, 112 + (i / 10) * 28, 60, 21);
    for (int i = 0; i < 26; ++i)
        (new QPushButton(QStringLiteral("+%1").arg(i + 1), &window))
            ->setGeometry(8 + (i % 10) * 68, 240 + (i / 10) * 32, 60, 25);
    new QuitAfterFirstPaint(&window);
    window.show();
    return app.exec();
}
