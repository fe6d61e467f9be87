#pragma once
// A way for any thread to wake an object on the thread it lives on: one byte into a
// pipe that the event loop watches. Posted events would do the same, but the hand-over
// then happens inside Qt's own locks, which a thread checker cannot see in a Qt built
// without it; a pipe it sees.
#include <QObject>

class QSocketNotifier;

namespace platform {

class Waker : public QObject {
    Q_OBJECT
public:
    explicit Waker(QObject *parent = nullptr);
    ~Waker() override;

    // From any thread; never blocks (a full pipe is already a wake-up).
    void wake() const;

signals:
    // On the waker's thread, once for any number of wake() calls before it.
    void woken();

private:
    int read_ = -1;
    int write_ = -1;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace platform
