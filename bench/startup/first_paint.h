// Shared by the two programs the start-up benchmark compares: once the first paint of the
// program's window is done, print the monotonic clock in nanoseconds and end the event loop.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <ctime>

class QuitAfterFirstPaint : public QObject {
public:
    // Watches every object: the top-level widget itself is not painted when its children
    // cover it.
    explicit QuitAfterFirstPaint(QWidget* window) : QObject(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // The children paint in the same pass, which ends with the flush to the screen;
            // a posted event of high priority is the first thing handled after it.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return QObject::eventFilter(watched, event);
    }

protected:
    void customEvent(QEvent*) override {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QCoreApplication::quit();
    }

private:
    bool painted_ = false;
};
