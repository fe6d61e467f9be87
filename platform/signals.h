#pragma once
// The signals that ask a program to end (SIGTERM from kill or a shutdown, SIGINT
// from Ctrl+C, SIGHUP from a closed terminal), delivered as a Qt signal on the GUI
// thread, so the program can end in order and keep what the user changed.
#include <QObject>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Catches the three signals while the object lives, except one the program was
    // started to ignore (nohup), which stays ignored; afterwards each does what it did
    // before.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
