// The program as a whole: Qt's own texts in Japanese, and an orderly end when the
// system asks the running program to stop.
#include <csignal>

#include <QtTest>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "app/application.h"
#include "app/ryxMain.h"
#include "guitest.h"
#include "platform/paths.h"
#include "platform/widgets.h"
#include "testfiles.h"

using namespace guitest;

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void qtTextsAreJapanese();
    void contextMenuPasteKeepsTheLimit();
    void endsInOrderOnSignal_data();
    void endsInOrderOnSignal();
    void ignoredSignalStaysIgnored();
};

void TestSession::qtTextsAreJapanese()
{
    QMessageBox box(QMessageBox::Question, "RYX", "?", QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QString("はい(&Y)"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QString("いいえ(&N)"));

    QTemporaryDir dir;
    platform::setProgramDirOverride(dir.path());
    TRYX w;
    QFileDialog *open = w.openDialog();
    QCOMPARE(open->findChild<QLabel *>("fileNameLabel")->text(), QString("ファイル名(&N):"));
    QCOMPARE(open->findChild<QLabel *>("fileTypeLabel")->text(), QString("ファイルの種類:"));
    platform::setProgramDirOverride({});
}

void TestSession::contextMenuPasteKeepsTheLimit()
{
    platform::Edit edit;
    edit.setInputLimit(2);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QGuiApplication::clipboard()->setText("12345");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&edit, &event);
    QMenu *menu = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
            menu = m;
    QVERIFY(menu);
    QAction *paste = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().startsWith("貼り付け"))
            paste = a;
    QVERIFY2(paste, "the edit menu is in Japanese and has its paste item");
    paste->trigger();
    menu->close();
    QCOMPARE(edit.text(), QString("12"));
}

void TestSession::endsInOrderOnSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("writable");
    QTest::newRow("SIGTERM") << int(SIGTERM) << true;
    QTest::newRow("SIGINT") << int(SIGINT) << true;
    QTest::newRow("SIGHUP") << int(SIGHUP) << true;
    // Nobody is there to answer a question: the program ends without one.
    QTest::newRow("SIGTERM, settings not writable") << int(SIGTERM) << false;
}

void TestSession::endsInOrderOnSignal()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, writable);
    QTemporaryDir dir;
    const QString program = dir.filePath("ryx");
    QVERIFY(QFile::copy(RYX_EXECUTABLE, program));
    // What this session changes: the object of a file given on the command line.
    QVERIFY(testfiles::writeBytes(dir.filePath("m42.ini"), "[RA]\r\nHour=05\r\nMin1=35\r\n[Dec]\r\nMark=0\r\nDeg=05\r\n"
                                                           "[Data]\r\nMemo=M42\r\n"));
    if (!writable)
        QVERIFY(QDir(dir.path()).mkdir("ryx.ini")); // a folder where the file should be

    QProcess ryx;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    ryx.setProcessEnvironment(env);
    ryx.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    ryx.start(program, {dir.filePath("m42.ini")});
    QVERIFY(ryx.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(catches(ryx.processId(), signalNumber), 20000);
    QCOMPARE(::kill(static_cast<pid_t>(ryx.processId()), signalNumber), 0);
    QVERIFY(ryx.waitForFinished(20000));
    QCOMPARE(ryx.exitStatus(), QProcess::NormalExit);
    QCOMPARE(ryx.exitCode(), 0);
    if (writable) {
        const QByteArray ini = testfiles::readBytes(dir.filePath("ryx.ini"));
        QVERIFY2(ini.contains("[RA]\r\nHour=05\r\nMin1=35\r\n") && ini.contains("Memo=M42\r\n")
                     && ini.contains("Recent0=" + QFile::encodeName(dir.filePath("m42.ini"))),
                 ini.constData());
    }
}

namespace {
// True when the process ignores the signal.
bool ignores(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    return false;
}
} // namespace

void TestSession::ignoredSignalStaysIgnored()
{
    // Started with nohup, the program lives on when the terminal closes.
    const QString nohup = QStandardPaths::findExecutable("nohup");
    if (nohup.isEmpty())
        QSKIP("no nohup here");
    QTemporaryDir dir;
    const QString program = dir.filePath("ryx");
    QVERIFY(QFile::copy(RYX_EXECUTABLE, program));
    QProcess ryx;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    ryx.setProcessEnvironment(env);
    ryx.setWorkingDirectory(dir.path());
    ryx.start(nohup, {program});
    QVERIFY(ryx.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(catches(ryx.processId(), SIGTERM), 20000);
    QVERIFY(ignores(ryx.processId(), SIGHUP));
    QCOMPARE(::kill(static_cast<pid_t>(ryx.processId()), SIGHUP), 0);
    QVERIFY(!ryx.waitForFinished(500));
    QCOMPARE(::kill(static_cast<pid_t>(ryx.processId()), SIGTERM), 0);
    QVERIFY(ryx.waitForFinished(20000));
    QCOMPARE(ryx.exitStatus(), QProcess::NormalExit);
    QCOMPARE(ryx.exitCode(), 0);
}

int main(int argc, char **argv)
{
    RyxApplication app(argc, argv);
    TestSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_session.moc"
