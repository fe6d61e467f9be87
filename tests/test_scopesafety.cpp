// What the telescope's windows refuse to send and ask about, against the fake mount of
// fakeindi.h on 127.0.0.1: the mount's own site asked about before it is overwritten,
// on connecting and when the point changes; a goto judged at both sites, by the true
// sidereal time whatever the typed LST(0), low objects and the limit asked about; a
// sync's question in degrees, in red past any alignment error; a goto that stops short
// or is given up told as such; what a hostile server does shown; an IPv6 address and
// settings out of range told in the connection dialog; why a connection failed kept in
// the dialog and the telescope window until the next attempt; the list of mounts asked
// of a server that says nothing, the dialog open all the while.
#include <QtTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/ryxMain.h"
#include "core/observation.h"
#include "dialogs/ryxConnect.h"
#include "dialogs/ryxScope.h"
#include "fakeindi.h"
#include "guitest.h"
#include "platform/paths.h"
#include "platform/widgets.h"
#include "telescope/mount.h"
#include "testfiles.h"

using namespace fakeindi;
using namespace guitest;
using telescope::MountState;

namespace {

bool isRed(const QWidget *w)
{
    const QColor c = w->palette().color(w->foregroundRole()).toHsv();
    return (c.hsvHue() <= 10 || c.hsvHue() >= 350) && c.hsvSaturationF() > 0.5;
}

// A message box as the user met it: its text, the red line under it, the button
// that was the default.
struct Box {
    QString text;
    QString alarm;
    bool alarmRed = false;
    QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
};

// Answers the next message box with `button`, recording it in `box`; other modal
// windows (the connection dialog) are left to whoever waits for them.
void answer(QMessageBox::StandardButton button, Box *box = nullptr)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto *b = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!b || !b->isVisible()) {
            if (++*tries > 1000) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (box) {
            box->text = b->text();
            box->alarm = b->informativeText();
            if (auto *l = b->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
                box->alarmRed = isRed(l);
            box->byDefault = b->defaultButton() ? b->standardButton(b->defaultButton()) : QMessageBox::NoButton;
        }
        // A box without that button is not the one expected: closed, the test fails on.
        if (QAbstractButton *clicked = b->button(button))
            clicked->click();
        else
            b->reject();
    });
    timer->start(10);
}

} // namespace

class TestScopeSafety : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void siteAskedOnConnecting_data();
    void siteAskedOnConnecting();
    void siteAskedWhenThePointChanges();
    void judgedByTheTrueSiderealTime();
    void gotoAsksFirst_data();
    void gotoAsksFirst();
    void syncQuestion_data();
    void syncQuestion();
    void gotoEnds_data();
    void gotoEnds();
    void hostileServerShown_data();
    void hostileServerShown();
    void connectionDialogTells();
    void actionAtTheLimitChosen();
    void failedConnectionSaysWhy_data();
    void failedConnectionSaysWhy();
    void devicesOfASilentServer();

private:
    // The main window over settings of its own, its telescope window open, connected
    // to the server through the dialog (answering nothing else).
    void start(const QByteArray &settings);
    void connect();
    QStringList sentSince(int from) const { return m_server->sentSince(from); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeServer> m_server;
};

void TestScopeSafety::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    platform::setProgramDirOverride(m_dir->path());
    m_server = std::make_unique<FakeServer>();
    m_server->site = observerSite();
    m_server->goTo = Goto::Arrive;
}

void TestScopeSafety::cleanup()
{
    delete RYX;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_server.reset();
}

void TestScopeSafety::start(const QByteArray &settings)
{
    QVERIFY(testfiles::writeBytes(m_dir->filePath("ryx.ini"), settings));
    new TRYX(QStringList());
    QVERIFY(RYX);
    RYX->OpenScopeWindow();
    QVERIFY(RYX->scopeWindow());
}

void TestScopeSafety::connect()
{
    whenModal([this](QWidget *d) {
        auto *c = qobject_cast<TFrmConnect *>(d);
        if (!c)
            return;
        c->E_Host->setText("127.0.0.1");
        c->E_Port->setText(QString::number(m_server->port()));
        c->B_Connect->click();
        QVERIFY(QTest::qWaitFor([c] { return !c->isVisible(); }, 20000));
    });
    RYX->M_Connect->trigger();
    QVERIFY(RYX->mount().isConnected());
    QTRY_VERIFY(RYX->mount().pierSide() != core::PierSide::Unknown);
    // What goes to the mount on connecting has gone.
    QTRY_VERIFY(m_server->sentStarting("TIME_UTC"));
    QTest::qWait(300);
}

void TestScopeSafety::siteAskedOnConnecting_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::newRow("いいえ keeps the mount's") << QMessageBox::No;
    QTest::newRow("はい sends the point") << QMessageBox::Yes;
}

// A mount that keeps another site than the observation point is asked about, both
// named, いいえ the default; the time goes either way.
void TestScopeSafety::siteAskedOnConnecting()
{
    QFETCH(QMessageBox::StandardButton, button);
    m_server->site = farSite();
    start(observer());
    Box asked;
    answer(button, &asked);
    connect();
    QTRY_VERIFY(!asked.text.isEmpty());
    QCOMPARE(asked.text, QStringLiteral("望遠鏡の地点と観測地点が違います。望遠鏡に観測地点を送りますか？\n\n"
                                        "望遠鏡の地点: %1\n観測地点: %2")
                             .arg(farText(), observerText()));
    QCOMPARE(asked.byDefault, QMessageBox::No);
    QTRY_VERIFY(m_server->sentStarting("TIME_UTC"));
    if (button == QMessageBox::No) {
        QTest::qWait(200);
        QVERIFY(!m_server->sentStarting("GEOGRAPHIC_COORD"));
        QTRY_VERIFY(RYX->scopeWindow()->L_ScopeSite->isVisible());
        QVERIFY(RYX->scopeWindow()->L_ScopeSite->text().contains("観測地点と違います"));
    } else {
        QTRY_VERIFY(m_server->sentStarting("GEOGRAPHIC_COORD LAT=35.67999"));
        QTRY_VERIFY(!RYX->scopeWindow()->L_ScopeSite->isVisible());
    }
}

// Moving the observation point while connected asks whether the mount is to have it;
// kept, a goto is judged at both places, and refused naming both.
void TestScopeSafety::siteAskedWhenThePointChanges()
{
    // On the observer's meridian, 44° up; below the horizon at the far site.
    start(observerAt(0.0, -10.0));
    connect();
    QVERIFY(!RYX->scopeWindow()->L_ScopeSite->isVisible());
    Box asked;
    answer(QMessageBox::No, &asked);
    RYX->SetObservationPoint(farLongitude(), -30.25);
    QTRY_VERIFY(!asked.text.isEmpty());
    QVERIFY2(asked.text.startsWith("望遠鏡の地点と観測地点が違います。望遠鏡に観測地点を送りますか？"), qPrintable(asked.text));
    QTRY_VERIFY(RYX->scopeWindow()->L_ScopeSite->isVisible());
    // Back where the mount is: nothing to ask.
    RYX->SetObservationPoint(observerLongitude(), observerLatitude);
    QTRY_VERIFY(!RYX->scopeWindow()->L_ScopeSite->isVisible());
    // Far away again, the mount's site kept: the object is up at the mount's site only.
    answer(QMessageBox::No);
    RYX->SetObservationPoint(farLongitude(), -30.25);
    QTRY_VERIFY(RYX->scopeWindow()->L_ScopeSite->isVisible());
    const int before = m_server->sent().size();
    Box refused;
    answer(QMessageBox::Ok, &refused);
    RYX->scopeWindow()->B_Goto->click();
    QVERIFY2(refused.text.startsWith(QStringLiteral("天体は観測地点で地平線の下にあります（観測地点 %1 で").arg(farText()))
                 && refused.text.contains(QStringLiteral("望遠鏡の地点 %1 で高度 +44.").arg(observerText())),
             qPrintable(refused.text));
    QTest::qWait(200);
    QCOMPARE(sentSince(before), QStringList());
}

// The horizon is judged by the sidereal time of the instant: with a typed LST(0) half
// a day off, an object up by the rows but down in the sky is refused, and one up in
// the sky is asked about with the same red warning the list shows.
void TestScopeSafety::judgedByTheTrueSiderealTime()
{
    // Overhead by the typed row, 18.6° below the horizon in the sky.
    start(withTypedLst0(observerAt(12.0, 35.68), 12.0));
    QTRY_VERIFY(RYX->scopeWindow()->L_Lst0Warning->isVisible());
    QVERIFY(isRed(RYX->scopeWindow()->L_Lst0Warning));
    const std::optional<core::Lst0Check> check = core::checkLst0(RYX->model().inputAt(platform::localNow()));
    QVERIFY(check && check->off());
    QCOMPARE(RYX->scopeWindow()->L_Lst0Warning->text(), QString::fromStdString(core::lst0Warning(*check)));
    connect();
    const int before = m_server->sent().size();
    Box refused;
    answer(QMessageBox::Ok, &refused);
    RYX->scopeWindow()->B_Goto->click();
    QVERIFY2(refused.text.startsWith("天体は地平線の下にあります（高度 −18."), qPrintable(refused.text));
    QTest::qWait(200);
    QCOMPARE(sentSince(before), QStringList());
}

void TestScopeSafety::gotoAsksFirst_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("asked"); // empty: it goes without a question
    QTest::newRow("a typed LST(0) off its day")
        << withTypedLst0(observerAt(-2.0, 35.68), 0.5) << "違います（この日の値 ";
    QTest::newRow("just risen") << observerAt(equatorHourAngle(0.5, true), 0.0)
                                << "天体の高度が 1° より低くなります（最も低いところで +0.5°）。";
    QTest::newRow("east of the meridian, the limit near")
        << observerAt(-0.4, 35.68) << "この天体は 0h23m で時角の限界に達します。\n導入しますか？";
    QTest::newRow("west of the meridian, no limit") << observerAt(0.4, 35.68) << "";
}

// What is asked before a goto: いいえ sends nothing, はい the goto.
void TestScopeSafety::gotoAsksFirst()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, asked);
    start(settings);
    connect();
    for (const QMessageBox::StandardButton button : {QMessageBox::No, QMessageBox::Yes}) {
        const int before = m_server->sent().size();
        Box box;
        if (!asked.isEmpty())
            answer(button, &box);
        RYX->scopeWindow()->B_Goto->click();
        if (!asked.isEmpty()) {
            QVERIFY2(box.text.contains(asked) && box.text.endsWith("導入しますか？"), qPrintable(box.text));
            QCOMPARE(box.byDefault, QMessageBox::No);
        }
        const bool sends = asked.isEmpty() || button == QMessageBox::Yes;
        QTRY_COMPARE(RYX->mount().state() == MountState::Slewing || m_server->sentSince(before).size() > 0, sends);
        if (!sends) {
            QTest::qWait(200);
            QCOMPARE(sentSince(before), QStringList());
            continue;
        }
        QTRY_COMPARE(RYX->scopeWindow()->L_ScopeMessage->text(), QString("導入しました。"));
        break;
    }
}

void TestScopeSafety::syncQuestion_data()
{
    QTest::addColumn<double>("offDeg"); // where the mount points, north of the object
    QTest::addColumn<bool>("alarm");
    QTest::newRow("an alignment error") << 2.0 << false;
    QTest::newRow("another star") << 35.0 << true;
}

// The sync's question shows the separation in degrees; past 5° it says in red that
// this is no alignment error, いいえ the default.
void TestScopeSafety::syncQuestion()
{
    QFETCH(double, offDeg);
    QFETCH(bool, alarm);
    m_server->mountAt = std::make_pair(observerLst(), 20.0 + offDeg);
    start(observerAt(0.0, 20.0));
    connect();
    const int before = m_server->sent().size();
    Box box;
    answer(QMessageBox::No, &box);
    RYX->scopeWindow()->B_Sync->click();
    QVERIFY2(box.text.startsWith("望遠鏡の位置を天体の位置に合わせます。この差が消えます:\n")
                 && box.text.contains(QStringLiteral("（%1.").arg(static_cast<int>(offDeg))) && box.text.endsWith("°）\n同期しますか？"),
             qPrintable(box.text));
    QCOMPARE(box.byDefault, QMessageBox::No);
    QCOMPARE(!box.alarm.isEmpty(), alarm);
    if (alarm) {
        QVERIFY2(box.alarm.contains("° を超えていて、どの据え付けの誤差よりも大きな差です"), qPrintable(box.alarm));
        QVERIFY(box.alarmRed);
    }
    QTest::qWait(200);
    QCOMPARE(sentSince(before), QStringList());
}

void TestScopeSafety::gotoEnds_data()
{
    QTest::addColumn<Goto>("goTo");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("aborted");
    QTest::newRow("arrived") << Goto::Arrive << "導入しました。" << false;
    QTest::newRow("stopped a degree short") << Goto::StopShort << "望遠鏡が目標の手前で止まりました" << false;
    QTest::newRow("never started") << Goto::Nothing << "望遠鏡が導入を始めません。望遠鏡に停止を送りました" << true;
}

// How a goto ended is told in the telescope window, in red unless it arrived; one
// given up on is stopped.
void TestScopeSafety::gotoEnds()
{
    QFETCH(Goto, goTo);
    QFETCH(QString, said);
    QFETCH(bool, aborted);
    m_server->goTo = goTo;
    start(observerAt(-2.0, 35.68));
    connect();
    RYX->mount().setTimeouts(10'000, 1'000);
    RYX->scopeWindow()->B_Goto->click();
    QTRY_COMPARE_WITH_TIMEOUT(RYX->scopeWindow()->L_ScopeMessage->text(), said, 5000);
    QCOMPARE(isRed(RYX->scopeWindow()->L_ScopeMessage), goTo != Goto::Arrive);
    QTRY_COMPARE(m_server->sentStarting("TELESCOPE_ABORT_MOTION"), aborted);
}

void TestScopeSafety::hostileServerShown_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("lost");
    QTest::newRow("nesting 300,000 deep") << QByteArray("<a>").repeated(300'000)
                                          << "から 16 段より深く入れ子になった XML が届いたので、切断しました" << true;
    QTest::newRow("a place as text") << numbers("EQUATORIAL_EOD_COORD", "Ok", {{"RA", "abc"}, {"DEC", "-5"}})
                                     << "望遠鏡「Telescope Simulator」から読めない値が届きました（EQUATORIAL_EOD_COORD RA=abc）。無視しました"
                                     << false;
}

// The window shows what a hostile server did, and the place it can no longer trust
// greyed, the program running on.
void TestScopeSafety::hostileServerShown()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    QFETCH(bool, lost);
    start(observer());
    connect();
    QTRY_VERIFY(RYX->scopeWindow()->L_ScopeRA->isEnabled());
    m_server->send(bytes);
    QTRY_VERIFY2_WITH_TIMEOUT(RYX->scopeWindow()->L_ScopeMessage->text().contains(said), qPrintable(RYX->scopeWindow()->L_ScopeMessage->text()),
                              10000);
    QTRY_VERIFY(!RYX->scopeWindow()->L_ScopeRA->isEnabled());
    QCOMPARE(RYX->scopeWindow()->L_ScopeState->text(), lost ? QStringLiteral("切断") : QStringLiteral("停止"));
    QCOMPARE(isRed(RYX->scopeWindow()->L_ScopeMessage), lost);
}

// The connection dialog refuses an IPv6 address, and tells the [Telescope] entries
// out of range, which ryx.ini keeps as they are.
void TestScopeSafety::connectionDialogTells()
{
    const QByteArray bad = "[Telescope]\r\nPort=70000\r\nSendSite=2\r\nHaLimit=1e9\r\n";
    start(observer() + bad);
    QString told, refused;
    bool connecting = true;
    whenModal([&](QWidget *d) {
        auto *c = qobject_cast<TFrmConnect *>(d);
        if (!c)
            return;
        told = c->L_ConnectState->text();
        QCOMPARE(c->E_Port->text(), QString("7624"));
        c->E_Host->setText("::1");
        c->B_Connect->click();
        refused = c->L_ConnectState->text();
        connecting = RYX->mount().state() != MountState::Disconnected;
        c->B_Cancel->click();
    });
    RYX->M_Connect->trigger();
    for (const char *entry : {"Port=70000 は範囲外（1～65535）なので、7624 を使います", "SendSite=2 は範囲外（0 か 1）なので、1 を使います",
                              "HaLimit=1e9 は範囲外（-60～240 の整数）なので、0 を使います"})
        QVERIFY2(told.contains(QStringLiteral("ryx.ini の [Telescope] ") + entry), qPrintable(told));
    QVERIFY2(refused.startsWith("IPv6 のアドレスには接続できません: \"::1\""), qPrintable(refused));
    QVERIFY(!connecting);
    QVERIFY(RYX->close());
    QVERIFY2(testfiles::readBytes(m_dir->filePath("ryx.ini")).contains(bad), testfiles::readBytes(m_dir->filePath("ryx.ini")).constData());
}

// 限界で beside the limit: its three choices, the one of ryx.ini shown, the limit's tip
// saying what the choice does, and the choice in force at OK and kept in ryx.ini. One
// out of its range is told, and kept as it was.
void TestScopeSafety::actionAtTheLimitChosen()
{
    start(observer() + "[Telescope]\r\nAtLimit=3\r\n");
    QStringList items;
    QString told, warnTip, flipTip, stopTip;
    int shown = -1;
    whenModal([&](QWidget *d) {
        auto *c = qobject_cast<TFrmConnect *>(d);
        if (!c)
            return;
        told = c->L_ConnectState->text();
        for (int i = 0; i < c->C_AtLimit->count(); ++i)
            items << c->C_AtLimit->itemText(i);
        shown = c->C_AtLimit->currentIndex();
        warnTip = c->E_HaLimit->toolTip();
        c->C_AtLimit->setCurrentIndex(2);
        stopTip = c->E_HaLimit->toolTip();
        c->C_AtLimit->setCurrentIndex(1);
        flipTip = c->E_HaLimit->toolTip();
        c->B_OK->click();
    });
    RYX->M_Connect->trigger();
    QCOMPARE(items, (QStringList{"知らせる", "子午線反転", "追尾を止める"}));
    QCOMPARE(shown, 0);
    QVERIFY2(told.contains("ryx.ini の [Telescope] AtLimit=3 は範囲外（0、1、2 のどれか）なので、0 を使います"), qPrintable(told));
    QVERIFY2(warnTip.contains("警告") && !warnTip.contains("止"), qPrintable(warnTip));
    QVERIFY2(flipTip.contains("子午線反転"), qPrintable(flipTip));
    QVERIFY2(stopTip.contains("追尾を止め"), qPrintable(stopTip));
    QCOMPARE(RYX->model().atLimit(), core::LimitAction::Flip);
    QVERIFY(RYX->close());
    QVERIFY2(testfiles::readBytes(m_dir->filePath("ryx.ini")).contains("[Telescope]\r\nAtLimit=1\r\n"),
             testfiles::readBytes(m_dir->filePath("ryx.ini")).constData());
}

void TestScopeSafety::failedConnectionSaysWhy_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("why"); // %1: the port
    QTest::newRow("nothing listens") << false << "" << "サーバー 127.0.0.1:%1 に接続できません";
    QTest::newRow("a device the server lacks")
        << true << "Dome" << "サーバーに望遠鏡「Dome」がありません（あるもの: Telescope Simulator）";
}

// A connection that fails says why, in the dialog under its state and in red on the
// telescope window's message line, and keeps saying it until the next attempt.
void TestScopeSafety::failedConnectionSaysWhy()
{
    QFETCH(bool, listening);
    QFETCH(QString, device);
    QFETCH(QString, why);
    start(observer());
    int port = m_server->port();
    if (!listening) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    why = why.contains("%1") ? why.arg(port) : why;
    QString failed, afterAWhile, again, windowAgain;
    whenModal([&](QWidget *d) {
        auto *c = qobject_cast<TFrmConnect *>(d);
        if (!c)
            return;
        c->E_Host->setText("127.0.0.1");
        c->E_Port->setText(QString::number(port));
        c->C_Device->setCurrentText(device);
        c->B_Connect->click();
        QVERIFY(QTest::qWaitFor([c] { return !c->L_ConnectState->text().startsWith("接続中"); }, 20000));
        failed = c->L_ConnectState->text();
        QVERIFY(isRed(c->L_ConnectState));
        QTest::qWait(500);
        afterAWhile = c->L_ConnectState->text();
        QCOMPARE(RYX->scopeWindow()->L_ScopeMessage->text(), why);
        QVERIFY(isRed(RYX->scopeWindow()->L_ScopeMessage));
        // The next attempt starts afresh.
        c->B_Connect->click();
        again = c->L_ConnectState->text();
        windowAgain = RYX->scopeWindow()->L_ScopeMessage->text();
        c->B_Cancel->click();
    });
    RYX->M_Connect->trigger();
    QCOMPARE(failed, QStringLiteral("未接続\n") + why);
    QCOMPARE(afterAWhile, failed);
    QCOMPARE(again, QStringLiteral("接続中"));
    QCOMPARE(windowAgain, QString());
}

// The list of mounts is asked of the server when the dialog opens: while a server
// that took the connection says nothing, the list says it is asking, the dialog open
// and in use meanwhile, and then that the server does not answer.
void TestScopeSafety::devicesOfASilentServer()
{
    m_server->silent = true;
    start(observer() + QStringLiteral("[Telescope]\r\nHost=127.0.0.1\r\nPort=%1\r\n").arg(m_server->port()).toUtf8());
    QStringList asking, answered;
    QString typed;
    whenModal([&](QWidget *d) {
        auto *c = qobject_cast<TFrmConnect *>(d);
        if (!c)
            return;
        const auto items = [c] {
            QStringList all;
            for (int i = 0; i < c->C_Device->count(); ++i)
                all << c->C_Device->itemText(i);
            return all;
        };
        asking = items();
        QTest::keyClicks(c->C_Device, "Dome");
        typed = c->C_Device->currentText();
        QVERIFY(QTest::qWaitFor([&] { return items() != asking; }, 15000));
        answered = items();
        c->B_Cancel->click();
    });
    RYX->M_Connect->trigger();
    const QString server = QStringLiteral("127.0.0.1:%1").arg(m_server->port());
    QCOMPARE(asking, QStringList{QStringLiteral("（サーバー %1 に問い合わせ中…）").arg(server)});
    QCOMPARE(typed, QStringLiteral("Dome"));
    QCOMPARE(answered, QStringList{QStringLiteral("（サーバー %1 が応答しません）").arg(server)});
    // Asking is all it did: nothing went to the server but the request for its
    // descriptions.
    QCOMPARE(m_server->sent(), QStringList());
    QVERIFY(m_server->received.contains("<getProperties"));
}

QTEST_MAIN(TestScopeSafety)
#include "test_scopesafety.moc"
