#pragma once
// Debian's INDI server with its telescope simulator, for the tests of a real mount:
// started with a home of its own (the driver keeps its settings there), inside the
// test's own network namespace (netns.sh: the server binds every address), waited for
// until it answers getProperties, and stopped by its process id. It ends with the
// test, even one that crashes.
#include <csignal>

#include <sys/prctl.h>

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace indisim {

constexpr int port = 7624;

class Simulator {
public:
    // Empty when it could not be started, with why.
    QString start()
    {
        const QString indiserver = QStandardPaths::findExecutable("indiserver");
        if (indiserver.isEmpty() || QStandardPaths::findExecutable("indi_simulator_telescope").isEmpty())
            return QStringLiteral("Debian's indi-bin is not installed (./ryx.sh test installs it)");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home_.path());
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.setStandardOutputFile(QProcess::nullDevice());
        server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        server_.start(indiserver, {"-p", QString::number(port), "indi_simulator_telescope"});
        if (!server_.waitForStarted())
            return server_.errorString();
        return answers() ? QString() : QStringLiteral("the INDI server does not answer");
    }

    void kill(int signal)
    {
        if (server_.state() != QProcess::NotRunning)
            ::kill(static_cast<pid_t>(server_.processId()), signal);
    }

    void stop()
    {
        kill(SIGTERM);
        server_.waitForFinished(10000);
    }

    ~Simulator() { stop(); }

private:
    // Ready once it answers getProperties with a definition.
    bool answers()
    {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            if (s.waitForConnected(500)) {
                s.write("<getProperties version=\"1.7\"/>\n");
                QByteArray got;
                while (s.waitForReadyRead(1000) && !got.contains("<def"))
                    got += s.readAll();
                if (got.contains("<def"))
                    return true;
            }
            QTest::qWait(100);
        }
        return false;
    }

    QTemporaryDir home_;
    QProcess server_;
};

} // namespace indisim
