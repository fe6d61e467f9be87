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
    // Catches the three signals while the object lives; afterwards they have their
    // default effect again.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
