#pragma once
// Helpers for driving the windows in tests: a program folder of its own, a pinned
// clock and zone, counted beeps, and modal boxes answered as a user would.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/shell.h"

namespace guitest {

// Milliseconds since the epoch of a wall-clock time at a fixed offset from UTC.
inline qint64 instant(int y, int mo, int d, int h, int mi, int s, int ms, int eastSeconds)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone(eastSeconds))
        .toMSecsSinceEpoch();
}

// Japan Standard Time through the short TZ form, the program's usual setting.
inline void useJapan()
{
    qputenv("TZ", "JST-9");
}

inline void setJapanClock(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    platform::setFakeClock(instant(y, mo, d, h, mi, s, ms, 9 * 3600));
}

// When a modal window appears, `act` runs on it (once); whatever `act` leaves open is
// closed. Polls, so it also works for boxes opened deep inside a handler.
inline void whenModal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
            // A failed check inside `act` leaves the window open: close it, so the
            // test fails at once instead of waiting for the watchdog.
            if (QApplication::activeModalWidget() == w && w->isVisible())
                w->close();
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Answers the next message box with the given button and records its text.
inline void answerBox(QMessageBox::StandardButton button, QString *text = nullptr, QString *title = nullptr)
{
    whenModal([=](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box)
            return;
        if (text)
            *text = box->text();
        if (title)
            *title = box->windowTitle();
        // A box without that button is not the one expected: closed, the test fails on.
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
    });
}

// True once the process catches the signal: from then on the program ends in order on
// it, so sending it tests the program's own handling rather than the moment of
// start-up.
inline bool catches(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    return false;
}

// A modeless window of the program's, open as `window()` gives it: it resizes; its
// menu item raises the one window again; closed, it goes, and the item opens it anew.
// Check QTest::currentTestFailed() after it.
template <class Window>
void checkModelessWindow(const Window &window, QAction *item)
{
    QVERIFY(!window()->isModal());
    const QSize before = window()->size();
    window()->resize(before + QSize(120, 80));
    QCOMPARE(window()->size(), before + QSize(120, 80));
    auto *first = window();
    item->trigger();
    QCOMPARE(window(), first);
    window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!window(), "a closed window stays");
    item->trigger();
    QVERIFY(window());
}

// Counts system beeps for the lifetime of the object.
struct BeepCounter {
    int count = 0;
    BeepCounter() { platform::setBeepHook([this] { ++count; }); }
    ~BeepCounter() { platform::setBeepHook({}); }
};

} // namespace guitest
