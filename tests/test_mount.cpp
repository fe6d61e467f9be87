// The mount against a small INDI server of the test's own on 127.0.0.1 (fakeindi.h),
// and the faults a real server rarely shows: messages split at every byte, properties
// deleted, malformed XML, numbers out of range, silence, a server that goes away, and
// the hostile ones: nesting without end, an element without end, a flood of messages,
// a number as text. And what the mount is sent, from the program and the command line.
#include <cmath>
#include <csignal>
#include <limits>
#include <optional>

#include <QtTest>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "core/sidereal.h"
#include "fakeindi.h"
#include "telescope/indilink.h"
#include "telescope/mount.h"
#include "telescope/serverrelay.h"
#include "testfiles.h"

using namespace fakeindi;
using telescope::LinkPhase;
using telescope::Mount;
using telescope::MountState;

namespace {

// A mount connected to the server, its signals recorded.
struct Connected {
    explicit Connected(FakeServer &server, telescope::SiteSending sending = telescope::SiteSending::Never)
    {
        mount.setSiteSending(sending);
        mount.setObservationPoint(-70.0, -30.25, -4.0);
        QSignalSpy ready(&mount, &Mount::connected);
        QSignalSpy failed(&mount, &Mount::connectFailed);
        mount.connectTo("127.0.0.1", server.port());
        QVERIFY2(ready.wait(20000), qPrintable(QString("%1; %2; sent: %3")
                                                   .arg(failed.isEmpty() ? "no failure" : failed.first().first().toString())
                                                   .arg(telescope::stateName(mount.state()))
                                                   .arg(server.sent().join(" | ") + " / heard "
                                                        + QString::fromUtf8(server.received).simplified().left(300)
                                                        + QString(" / unread %1").arg(server.client ? server.client->bytesAvailable() : -1))));
        // The mount is ready with its coordinates; the rest of its properties follow
        // them, the side of the pier last.
        QTRY_VERIFY(mount.pierSide() != core::PierSide::Unknown);
        // What the client wrote comes whole, one message after another (the last one
        // may still be on its way).
        const auto wellFormed = [&server] {
            QXmlStreamReader xml("<stream>" + server.received + "</stream>");
            while (!xml.atEnd())
                xml.readNext();
            return !xml.hasError();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(wellFormed(), server.received.constData(), 5000);
    }
    Mount mount;
    QSignalSpy messages{&mount, &Mount::message};
    QSignalSpy lost{&mount, &Mount::connectionLost};
    QSignalSpy siteQuestions{&mount, &Mount::siteDiffers};
};

// A port on 127.0.0.1 where nothing listens.
int closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// Memory a hostile server may make the program take, at most: the release build's;
// the sanitizers keep freed memory for a while on purpose.
constexpr double maxPeakRssMb = 100.0;
#ifdef RYX_SANITIZED
constexpr bool measuresMemory = false;
#else
constexpr bool measuresMemory = true;
#endif

// Bytes a hostile server sends: "<a>" nested 300,000 deep; an attribute that never ends;
// a BLOB of 1.2 GB (RYX asks for none); two million device messages.
QByteArray nestedWithoutEnd()
{
    return QByteArray("<a>").repeated(300'000);
}
bool sendEndlessAttribute(FakeServer &server)
{
    server.send("<setTextVector device=\"" + device.toUtf8() + "\" name=\"X\" label=\"");
    return server.sendStream(256, [](int) { return QByteArray(64 * 1024, 'x'); });
}
bool sendBlob(FakeServer &server)
{
    server.send("<setBLOBVector device=\"" + device.toUtf8() + "\" name=\"CCD1\" state=\"Ok\"><oneBLOB name=\"CCD1\" "
                "size=\"1200000000\" format=\".fits\">");
    return server.sendStream(1'200'000'000 >> 20, [](int) { return QByteArray(1 << 20, 'A'); });
}
QByteArray messages(int from, int count)
{
    QByteArray x;
    for (int i = from; i < from + count; ++i)
        x += "<message device=\"" + device.toUtf8() + "\" timestamp=\"2026-12-16T16:35:41\" message=\"flood "
             + QByteArray::number(i) + "\"/>\n";
    return x;
}
constexpr int floodMessages = 2'000'000;
bool sendFlood(FakeServer &server)
{
    constexpr int perChunk = 10'000;
    return server.sendStream(floodMessages / perChunk, [](int i) { return messages(i * perChunk, perChunk); });
}

} // namespace

Q_DECLARE_METATYPE(std::function<bool(Mount &)>)
Q_DECLARE_METATYPE(telescope::MountFacts)
Q_DECLARE_METATYPE(telescope::MountCommand)
Q_DECLARE_METATYPE(fakeindi::Goto)
Q_DECLARE_METATYPE(std::function<void(FakeServer &)>)
using Settings = std::function<QByteArray()>;
Q_DECLARE_METATYPE(Settings)

class TestMount : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void stateShown_data();
    void stateShown();
    void staleSendDropped();
    void commandOutcomes_data();
    void commandOutcomes();
    void connectsAndReads_data();
    void connectsAndReads();
    void badServer_data();
    void badServer();
    void lostMidSlew();
    void placeInSexagesimal();
    void hostileServer_data();
    void hostileServer();
    void cannotConnect_data();
    void cannotConnect();
    void gotoSends_data();
    void gotoSends();
    void limitDuringASlew();
    void gotoRefusesValuesOutOfRange_data();
    void gotoRefusesValuesOutOfRange();
    void commandsSend_data();
    void commandsSend();
    void siteAndTime_data();
    void siteAndTime();
    void siteAsked_data();
    void siteAsked();
    void givenUp_data();
    void givenUp();
    void commandLine_data();
    void commandLine();
    void commandLineTexts();
    void statusWithoutConnection_data();
    void statusWithoutConnection();
    void refusedGotoSendsNothing();
    void commandLineStops_data();
    void commandLineStops() { commandLineAgainstTheMount(); }
    void commandLineGotoChecks_data();
    void commandLineGotoChecks() { commandLineAgainstTheMount(); }
    void commandLineSites_data();
    void commandLineSites() { commandLineAgainstTheMount(); }
    void commandLineSyncAndTime_data();
    void commandLineSyncAndTime() { commandLineAgainstTheMount(); }
    void commandLineHostile_data();
    void commandLineHostile();
    void interruptedGoto_data();
    void interruptedGoto();
    void ipv6Refused();
    void relayTakesItsOwnClientOnly();
    void settingsOutOfRangeSaidOnce();
    void watchFlips_data();
    void watchFlips();
    void watchEnds_data();
    void watchEnds();

private:
    void commandLineAgainstTheMount();
};

void TestMount::initTestCase()
{
    qRegisterMetaType<MountState>();
}

void TestMount::stateShown_data()
{
    QTest::addColumn<LinkPhase>("phase");
    QTest::addColumn<telescope::MountFacts>("facts");
    QTest::addColumn<MountState>("state");
    using Facts = telescope::MountFacts;
    const Facts tracking{.tracking = true};
    const Facts slewing{.moving = true, .coordinatesBusy = true, .tracking = true};
    // Before the mount is ready, and once it is lost, what it last said does not count.
    QTest::newRow("no connection") << LinkPhase::Idle << tracking << MountState::Disconnected;
    QTest::newRow("reaching the server") << LinkPhase::Connecting << slewing << MountState::Connecting;
    QTest::newRow("waiting for the mount") << LinkPhase::Waiting << tracking << MountState::Connecting;
    QTest::newRow("lost while slewing") << LinkPhase::Lost << slewing << MountState::Lost;
    // A move of any kind comes first: the mount is not to be taken as still.
    QTest::newRow("RYX's goto") << LinkPhase::Ready << Facts{.moving = true, .tracking = false} << MountState::Slewing;
    QTest::newRow("another client's goto") << LinkPhase::Ready << slewing << MountState::Slewing;
    QTest::newRow("another client's goto, tracking off")
        << LinkPhase::Ready << Facts{.coordinatesBusy = true, .tracking = false} << MountState::Slewing;
    QTest::newRow("parking") << LinkPhase::Ready << Facts{.parkBusy = true, .tracking = false} << MountState::Slewing;
    QTest::newRow("unparking") << LinkPhase::Ready << Facts{.parkBusy = true, .parked = true} << MountState::Slewing;
    QTest::newRow("parked, tracking said on") << LinkPhase::Ready << Facts{.parked = true, .tracking = true}
                                              << MountState::Parked;
    QTest::newRow("tracking") << LinkPhase::Ready << tracking << MountState::Tracking;
    QTest::newRow("tracking off") << LinkPhase::Ready << Facts{.tracking = false} << MountState::Stopped;
    QTest::newRow("tracking not said") << LinkPhase::Ready << Facts{} << MountState::Stopped;
}

// The state shown from the connection's phase and what the mount last said.
void TestMount::stateShown()
{
    QFETCH(LinkPhase, phase);
    QFETCH(telescope::MountFacts, facts);
    QFETCH(MountState, state);
    QCOMPARE(telescope::stateOf(phase, facts), state);
}

void TestMount::commandOutcomes_data()
{
    using telescope::MountCommand;
    QTest::addColumn<MountCommand>("command");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("notShown"); // a park given 300 s
    QTest::newRow("sync") << MountCommand::Sync << "同期しました" << "望遠鏡が同期を受け付けませんでした"
                          << "望遠鏡が同期した位置を示しません";
    QTest::newRow("park") << MountCommand::Park << "パークしました" << "望遠鏡がパークできませんでした"
                          << "パークが 300 秒で終わりません。望遠鏡は動いているかもしれません";
    QTest::newRow("unpark") << MountCommand::Unpark << "パーク解除しました" << "望遠鏡がパークを解除できませんでした"
                            << "望遠鏡がパーク解除を示しません";
    QTest::newRow("tracking on") << MountCommand::TrackOn << "追尾を入れました" << "望遠鏡が追尾を切り替えられませんでした"
                                 << "望遠鏡が追尾の切り替えを示しません";
    QTest::newRow("tracking off") << MountCommand::TrackOff << "追尾を切りました"
                                  << "望遠鏡が追尾を切り替えられませんでした" << "望遠鏡が追尾の切り替えを示しません";
    QTest::newRow("abort") << MountCommand::Abort << "停止しました" << "望遠鏡が停止できないと答えました"
                           << "望遠鏡に停止を送りましたが、返事がありません。止まったかどうかわかりません";
}

// What the mount tells of each command once it shows, refuses or does not show it.
void TestMount::commandOutcomes()
{
    QFETCH(telescope::MountCommand, command);
    QFETCH(QString, done);
    QFETCH(QString, refused);
    QFETCH(QString, notShown);
    QCOMPARE(telescope::words::commandDone(command), done);
    QCOMPARE(telescope::words::commandRefused(command), refused);
    QCOMPARE(telescope::words::commandNotShown(command, 300.0), notShown);
}

// A send for a connection that has been replaced does not reach the server of the
// one that replaced it; the new connection's own does.
void TestMount::staleSendDropped()
{
    FakeServer first, second;
    telescope::IndiLink link([] {});
    const auto finished = [&link](int connection) {
        return QTest::qWaitFor(
            [&] {
                for (const telescope::LinkEvent &e : link.takeEvents())
                    if (e.kind == telescope::LinkEvent::Kind::ConnectFinished && e.connection == connection)
                        return e.ok;
                return false;
            },
            10000);
    };
    const int old = link.connectToServer("127.0.0.1", first.port(), 3000);
    QVERIFY(finished(old));
    const int current = link.connectToServer("127.0.0.1", second.port(), 3000);
    QVERIFY(finished(current));
    link.sendSwitches(old, device.toStdString(), "TELESCOPE_TRACK_STATE", {{"TRACK_OFF", true}});
    link.sendSwitches(0, device.toStdString(), "TELESCOPE_TRACK_STATE", {{"TRACK_OFF", true}});
    link.sendSwitches(current, device.toStdString(), "TELESCOPE_TRACK_STATE", {{"TRACK_ON", true}});
    QTRY_VERIFY2(second.sent().contains("TELESCOPE_TRACK_STATE TRACK_ON=On"), qPrintable(second.sent().join(" | ")));
    for (const FakeServer *server : {&first, &second})
        QVERIFY2(!server->sent().contains("TELESCOPE_TRACK_STATE TRACK_OFF=On"), qPrintable(server->sent().join(" | ")));
}

void TestMount::connectsAndReads_data()
{
    QTest::addColumn<bool>("splitBytes");
    QTest::newRow("whole messages") << false;
    QTest::newRow("split at every byte") << true;
}

// The driver is connected to its mount by the program (the simulator starts
// unconnected), then read: the place, the side of the pier, tracking.
void TestMount::connectsAndReads()
{
    QFETCH(bool, splitBytes);
    FakeServer server;
    server.splitBytes = splitBytes;
    Connected c(server);
    Mount &m = c.mount;
    QCOMPARE(m.devices(), QStringList{device});
    QCOMPARE(m.device(), device);
    QCOMPARE(m.state(), MountState::Stopped);
    QCOMPARE(telescope::stateText(m.state()), QStringLiteral("停止"));
    QVERIFY(m.place());
    QCOMPARE(m.place()->raHours, 5.5);
    QCOMPARE(m.place()->decDeg, -5.0);
    QTRY_COMPARE(m.pierSide(), core::PierSide::East);
    QCOMPARE(telescope::pierText(m.pierSide()), QStringLiteral("東側"));
    QCOMPARE(m.tracking(), std::optional<bool>(false));
    QVERIFY(!m.parked());
    QVERIFY(m.offersLunarTracking());
    QCOMPARE(server.sent().count("CONNECTION CONNECT=On"), 1);
    // The hour angle from the sidereal time in force, and the offset of an object.
    QCOMPARE(*m.hourAngleHours(7.0), 1.5);
    QCOMPARE(m.offsetTo(5.5, -4.0)->decArcmin, 60.0);
    QVERIFY(c.messages.isEmpty());

    server.send("<setSwitchVector device=\"" + device.toUtf8()
                + "\" name=\"TELESCOPE_TRACK_STATE\" state=\"Ok\"><oneSwitch name=\"TRACK_ON\">On</oneSwitch>"
                  "<oneSwitch name=\"TRACK_OFF\">Off</oneSwitch></setSwitchVector>\n");
    QTRY_COMPARE(m.state(), MountState::Tracking);
    QCOMPARE(telescope::stateText(m.state()), QStringLiteral("追尾中"));
}

void TestMount::badServer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // a part of it; empty: none
    QTest::addColumn<MountState>("state");
    QTest::addColumn<bool>("old"); // the place shown is only the last good one until the next

    QTest::newRow("malformed XML") << QByteArray("<setNumberVector device=\"Telescope Simulator\" "
                                                 "name=\"EQUATORIAL_EOD_COORD\" state=\"Busy\"><oneNumber name=\"RA\">6"
                                                 "<oneNumber></setNumberVector>\n<<<>>>&&\n")
                                   << "サーバーから読めないデータが届きました" << MountState::Stopped << false;
    QTest::newRow("right ascension 25 h") << place("Ok", 25.0, 1.0) << "範囲外の値が届きました" << MountState::Stopped << true;
    QTest::newRow("declination not a number")
        << numbers("EQUATORIAL_EOD_COORD", "Ok", {{"RA", "7"}, {"DEC", "nan"}}) << "読めない値" << MountState::Stopped << true;
    for (const char *text : {"abc", "", "&lol9;", "1 2", "0x10"})
        QTest::addRow("right ascension \"%s\"", text)
            << numbers("EQUATORIAL_EOD_COORD", "Ok", {{"RA", text}, {"DEC", "-4"}})
            << QStringLiteral("望遠鏡「Telescope Simulator」から読めない値が届きました（EQUATORIAL_EOD_COORD RA=%1）。無視しました")
                   .arg(text)
            << MountState::Stopped << true;
    QTest::newRow("a site out of range")
        << numbers("GEOGRAPHIC_COORD", "Ok", {{"LAT", "95"}, {"LONG", "10"}, {"ELEV", "0"}}) << "範囲外の値"
        << MountState::Stopped << false;
    QTest::newRow("the pier side deleted")
        << QByteArray("<delProperty device=\"Telescope Simulator\" name=\"TELESCOPE_PIER_SIDE\"/>\n") << ""
        << MountState::Stopped << false;
    QTest::newRow("the coordinates deleted")
        << QByteArray("<delProperty device=\"Telescope Simulator\" name=\"EQUATORIAL_EOD_COORD\"/>\n") << ""
        << MountState::Lost << true;
    QTest::newRow("the device deleted") << QByteArray("<delProperty device=\"Telescope Simulator\"/>\n") << ""
                                        << MountState::Lost << true;
}

// A fault is reported and its values ignored; the mount goes on with what comes next.
// A mount that disappears is lost, shown, and not looked for again.
void TestMount::badServer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(MountState, state);
    QFETCH(bool, old);
    FakeServer server;
    Connected c(server);
    Mount &m = c.mount;
    const qint64 reported = m.place()->utcMs;
    QTest::qWait(5); // a later report would carry a later time
    server.send(bytes);
    if (state == MountState::Lost) {
        QVERIFY(c.lost.wait(5000));
        QCOMPARE(m.state(), MountState::Lost);
        QCOMPARE(c.lost.first().first().toString(), telescope::lostText());
        QVERIFY(m.placeIsOld());
        QCOMPARE(m.place()->raHours, 5.5); // the last place, shown as old
        QVERIFY(!m.gotoPlace(6.0, 0.0));
        return;
    }
    if (!message.isEmpty()) {
        QVERIFY(c.messages.wait(5000));
        QVERIFY2(c.messages.first().first().toString().contains(message),
                 qPrintable(c.messages.first().first().toString()));
    }
    QCOMPARE(m.place()->raHours, 5.5);
    QCOMPARE(m.place()->decDeg, -5.0);
    QCOMPARE(m.place()->utcMs, reported);
    QTRY_COMPARE(m.placeIsOld(), old);
    // A place that is only the last good one has arrived nowhere.
    if (old)
        QCOMPARE(m.offsetTo(5.5, -5.0)->separationArcmin, 0.0);
    if (m.site())
        QVERIFY(m.site()->latitude <= 90);
    server.send(place("Ok", 6.25, -4.5));
    QTRY_COMPARE(m.place()->raHours, 6.25);
    QCOMPARE(m.place()->decDeg, -4.5);
    QCOMPARE(m.state(), state);
    QVERIFY(!m.placeIsOld());
}

// A number with colons is a number: hours, minutes and seconds.
void TestMount::placeInSexagesimal()
{
    FakeServer server;
    Connected c(server);
    server.send(numbers("EQUATORIAL_EOD_COORD", "Ok", {{"RA", "5:45:00"}, {"DEC", "-4:30"}}));
    QTRY_COMPARE(c.mount.place()->raHours, 5.75);
    QCOMPARE(c.mount.place()->decDeg, -4.5);
    QVERIFY(!c.mount.placeIsOld());
    QVERIFY(c.messages.isEmpty());
}

// The server goes away mid-slew: 切断 at once, the goto ended, the place old.
void TestMount::lostMidSlew()
{
    FakeServer server;
    Connected c(server);
    Mount &m = c.mount;
    QSignalSpy finished(&m, &Mount::gotoFinished);
    QVERIFY(m.gotoPlace(8.0, 20.0));
    server.send(place("Busy", 6.0, 0.0));
    QTRY_VERIFY(m.place()->raHours == 6.0);
    QCOMPARE(m.state(), MountState::Slewing);
    server.close();
    QVERIFY(c.lost.wait(1000));
    QCOMPARE(m.state(), MountState::Lost);
    QVERIFY(telescope::stateIsAlarm(m.state()));
    QCOMPARE(telescope::stateText(m.state()), QStringLiteral("切断"));
    QCOMPARE(telescope::lostText(), QStringLiteral("望遠鏡との接続が切れました。望遠鏡は動いているかもしれません。"));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QVERIFY(m.placeIsOld());
    QVERIFY(m.place()->utcMs > 0);
    QVERIFY(!m.isConnected());
}

void TestMount::hostileServer_data()
{
    QTest::addColumn<std::function<void(FakeServer &)>>("attack");
    QTest::addColumn<QString>("said");    // a part of what the program says
    QTest::addColumn<bool>("disconnects"); // else it goes on with the server
    const QString server = QStringLiteral("サーバー 127.0.0.1:");
    QTest::newRow("nesting 300,000 deep") << std::function<void(FakeServer &)>([](FakeServer &s) { s.send(nestedWithoutEnd()); })
                                          << "から 16 段より深く入れ子になった XML が届いたので、切断しました" << true;
    QTest::newRow("an attribute without end")
        << std::function<void(FakeServer &)>([](FakeServer &s) { sendEndlessAttribute(s); })
        << "から 1 MiB を超える要素が届いたので、切断しました" << true;
    QTest::newRow("a BLOB of 1.2 GB") << std::function<void(FakeServer &)>([](FakeServer &s) { sendBlob(s); })
                                      << "から BLOB が届いたので、切断しました（RYX は BLOB を受け付けません）" << true;
    QTest::newRow("two million messages") << std::function<void(FakeServer &)>([](FakeServer &s) { sendFlood(s); })
                                          << "" << false;
    QTest::newRow("malformed XML among good")
        << std::function<void(FakeServer &)>([](FakeServer &s) {
               s.send(place("Ok", 6.0, -4.0) + "<setNumberVector device=\"Telescope Simulator\"><oneNumber>7<<</x>\n"
                      + place("Ok", 6.25, -4.5) + "\x1b[31m junk </setNumberVector>" + place("Ok", 6.25, -4.5));
           })
        << "サーバーから読めないデータが届きました（127.0.0.1:" << false;
}

// A server that sends what no mount would: the program stays up, its memory bounded,
// and says what happened; past a limit it drops the server, naming it and the limit.
void TestMount::hostileServer()
{
    QFETCH(std::function<void(FakeServer &)>, attack);
    QFETCH(QString, said);
    QFETCH(bool, disconnects);
    FakeServer server;
    Connected c(server);
    Mount &m = c.mount;
    attack(server);
    if (disconnects) {
        QTRY_VERIFY_WITH_TIMEOUT(!c.lost.isEmpty(), 20000);
        const QString text = c.lost.first().first().toString();
        QVERIFY2(text.startsWith(QStringLiteral("サーバー 127.0.0.1:%1 ").arg(server.port())) && text.contains(said)
                     && text.endsWith(telescope::lostText()),
                 qPrintable(text));
        QCOMPARE(m.state(), MountState::Lost);
        QCOMPARE(m.whyLost(), text);
        QVERIFY(m.placeIsOld());
    } else {
        if (!said.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!c.messages.isEmpty(), 5000);
            QVERIFY2(c.messages.first().first().toString().contains(said),
                     qPrintable(c.messages.first().first().toString()));
        }
        // It goes on with what comes next.
        server.send(place("Ok", 6.5, -4.75));
        QTRY_COMPARE_WITH_TIMEOUT(m.place()->raHours, 6.5, 60000);
        QCOMPARE(m.state(), MountState::Stopped);
        QVERIFY(c.lost.isEmpty());
        // Said once, whatever the server goes on sending.
        QVERIFY(c.messages.size() <= 1);
    }
    if (QTest::currentDataTag() == QLatin1String("two million messages")) {
        // Of the mount's messages the last hundred are kept.
        QTRY_COMPARE_WITH_TIMEOUT(m.deviceLog().size(), telescope::deviceLogSize, 5000);
        QCOMPARE(m.deviceLog().last(), QStringLiteral("2026-12-16T16:35:41: flood %1").arg(floodMessages - 1));
    }
    if (measuresMemory)
        QVERIFY2(peakRssMb() < maxPeakRssMb, qPrintable(QString("%1 MB").arg(peakRssMb())));
}

void TestMount::cannotConnect_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("why"); // %1: the port
    QTest::newRow("nothing listens") << false << true << "" << "サーバー 127.0.0.1:%1 に接続できません";
    QTest::newRow("a server that never answers") << true << true << "" << "サーバー 127.0.0.1:%1 が応答しません";
    QTest::newRow("a device the server lacks")
        << true << false << "Dome" << "サーバーに望遠鏡「Dome」がありません（あるもの: Telescope Simulator）";
}

// Refused, met with silence or without the mount named, the attempt ends with its
// reason, which the mount keeps until the next attempt, and nothing left running; the
// mount is not connected.
void TestMount::cannotConnect()
{
    QFETCH(bool, listening);
    QFETCH(bool, silent);
    QFETCH(QString, device);
    QFETCH(QString, why);
    FakeServer server;
    server.silent = silent;
    const int port = listening ? server.port() : closedPort();
    Mount m;
    m.setTimeouts(1500, 1000);
    QSignalSpy failed(&m, &Mount::connectFailed);
    m.connectTo("127.0.0.1", port, device);
    QCOMPARE(m.state(), MountState::Connecting);
    QVERIFY(m.whyFailed().isEmpty());
    QVERIFY(failed.wait(10000));
    const QString expected = why.contains("%1") ? why.arg(port) : why;
    QCOMPARE(failed.first().first().toString(), expected);
    QCOMPARE(m.state(), MountState::Disconnected);
    QVERIFY(!m.isConnected());
    QVERIFY(!m.place());
    QCOMPARE(m.whyFailed(), expected);
    // The next attempt starts with no reason of the last.
    m.connectTo("127.0.0.1", port, device);
    QVERIFY(m.whyFailed().isEmpty());
    m.disconnectFrom();
}

void TestMount::gotoSends_data()
{
    QTest::addColumn<bool>("moon");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("a star") << false
                            << QStringList{"TELESCOPE_TRACK_STATE TRACK_ON=On", "ON_COORD_SET TRACK=On",
                                           "EQUATORIAL_EOD_COORD RA=6.5 DEC=-10.25"};
    QTest::newRow("the Moon") << true
                              << QStringList{"TELESCOPE_TRACK_MODE TRACK_LUNAR=On", "TELESCOPE_TRACK_STATE TRACK_ON=On",
                                             "ON_COORD_SET TRACK=On", "EQUATORIAL_EOD_COORD RA=6.5 DEC=-10.25"};
}

// Tracking on (lunar for the Moon), then the place; 導入中 until the mount has gone
// busy and come back at the target.
void TestMount::gotoSends()
{
    QFETCH(bool, moon);
    QFETCH(QStringList, sent);
    FakeServer server;
    Connected c(server);
    Mount &m = c.mount;
    const int before = server.sent().size();
    QSignalSpy finished(&m, &Mount::gotoFinished);
    QVERIFY(m.gotoPlace(6.5, -10.25, moon));
    QCOMPARE(m.state(), MountState::Slewing);
    QTRY_COMPARE(server.sentSince(before), sent);
    // A report sent before the mount read the command does not end the goto.
    server.send(place("Ok", 5.5, -5.0));
    server.send(place("Busy", 6.0, -8.0));
    QTRY_COMPARE(m.place()->raHours, 6.0);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(m.state(), MountState::Slewing);
    server.send(place("Ok", 6.5, -10.25));
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(m.offsetTo(6.5, -10.25)->separationArcmin, 0.0);
}

// During a goto the time to the limit is the target's, on the side the mount will take
// for it, whatever the place the mount passes; once the goto ends it is the mount's
// own again.
void TestMount::limitDuringASlew()
{
    FakeServer server;
    Connected c(server);
    Mount &m = c.mount;
    constexpr double lst = 10.0, rate = 1.00273781191135448;
    // The fake mount stands east of the pier: no limit of its own.
    QCOMPARE(m.pierSide(), core::PierSide::East);
    QCOMPARE(m.secondsToLimit(lst, 0, rate), std::nullopt);
    // Half an hour east of the meridian: the mount will stand west of the pier.
    QVERIFY(m.gotoPlace(10.5, 20.0));
    QCOMPARE(m.gotoTarget()->raHours, 10.5);
    server.send(place("Busy", 4.0, 0.0));
    QTRY_COMPARE(m.place()->raHours, 4.0);
    const std::optional<double> during = m.secondsToLimit(lst, 0, rate);
    QVERIFY(during);
    QVERIFY2(std::fabs(*during - 0.5 * 3600 / rate) < 1e-6, qPrintable(QString::number(*during)));
    QVERIFY(m.abort());
    QVERIFY(!m.gotoTarget());
    QCOMPARE(m.secondsToLimit(lst, 0, rate), std::nullopt);
}

void TestMount::gotoRefusesValuesOutOfRange_data()
{
    QTest::addColumn<double>("ra");
    QTest::addColumn<double>("dec");
    QTest::newRow("right ascension 25 h") << 25.0 << 0.0;
    QTest::newRow("declination 91") << 1.0 << 91.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
}

void TestMount::gotoRefusesValuesOutOfRange()
{
    QFETCH(double, ra);
    QFETCH(double, dec);
    FakeServer server;
    Connected c(server);
    const int before = server.sent().size();
    QVERIFY(!c.mount.gotoPlace(ra, dec));
    QVERIFY(!c.mount.sync(ra, dec));
    QVERIFY(!c.messages.isEmpty());
    QVERIFY(c.messages.first().first().toString().contains("範囲外"));
    QCOMPARE(c.mount.state(), MountState::Stopped);
    // Nothing reached the server: the next command is the first thing it hears.
    QVERIFY(c.mount.abort());
    QTRY_COMPARE(server.sentSince(before), QStringList{"TELESCOPE_ABORT_MOTION ABORT=On"});
}

void TestMount::commandsSend_data()
{
    QTest::addColumn<std::function<bool(Mount &)>>("command");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("sync, then back to tracking gotos")
        << std::function<bool(Mount &)>([](Mount &m) { return m.sync(5.25, -5.5); })
        << QStringList{"ON_COORD_SET SYNC=On", "EQUATORIAL_EOD_COORD RA=5.25 DEC=-5.5", "ON_COORD_SET TRACK=On"};
    QTest::newRow("abort") << std::function<bool(Mount &)>([](Mount &m) { return m.abort(); })
                           << QStringList{"TELESCOPE_ABORT_MOTION ABORT=On"};
    QTest::newRow("park") << std::function<bool(Mount &)>([](Mount &m) { return m.park(); })
                          << QStringList{"TELESCOPE_PARK PARK=On"};
    QTest::newRow("tracking off") << std::function<bool(Mount &)>([](Mount &m) { return m.setTracking(false); })
                                  << QStringList{"TELESCOPE_TRACK_STATE TRACK_OFF=On"};
}

void TestMount::commandsSend()
{
    QFETCH(std::function<bool(Mount &)>, command);
    QFETCH(QStringList, sent);
    FakeServer server;
    Connected c(server);
    const int before = server.sent().size();
    QVERIFY(command(c.mount));
    QTRY_COMPARE(server.sentSince(before), sent);
    QVERIFY(c.messages.isEmpty());
}

void TestMount::siteAndTime_data()
{
    QTest::addColumn<bool>("sendSite");
    QTest::newRow("sent") << true;
    QTest::newRow("not sent") << false;
}

// The observation point goes with its longitude counted east from 0 to 360, the
// mount's own elevation back unchanged, and the time in UTC with the clock's offset.
void TestMount::siteAndTime()
{
    QFETCH(bool, sendSite);
    FakeServer server;
    Connected c(server, sendSite ? telescope::SiteSending::Always : telescope::SiteSending::Never);
    const auto siteSent = [&server] {
        QStringList site;
        for (const QString &s : server.sent())
            if (s.startsWith("GEOGRAPHIC_COORD") || s.startsWith("TIME_UTC"))
                site << s;
        return site;
    };
    if (!sendSite) {
        // What the mount was sent on connecting has arrived before the abort sent now.
        const int before = server.sent().size();
        QVERIFY(c.mount.abort());
        QTRY_COMPARE(server.sent().size(), before + 1);
        QVERIFY(siteSent().isEmpty());
        return;
    }
    QTRY_COMPARE(siteSent().size(), 2);
    const QStringList site = siteSent();
    QCOMPARE(site[0], QStringLiteral("TIME_UTC UTC=%1 OFFSET=-4.00").arg(site[0].section("UTC=", 1).section(' ', 0, 0)));
    const QDateTime utc = QDateTime::fromString(site[0].section("UTC=", 1).section(' ', 0, 0), Qt::ISODate);
    QVERIFY(utc.isValid());
    QVERIFY(std::abs(utc.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    QCOMPARE(site[1], QStringLiteral("GEOGRAPHIC_COORD LAT=-30.25 LONG=290 ELEV=0"));
}

void TestMount::siteAsked_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<bool>("asked");
    QTest::newRow("the mount keeps a site of its own") << 35.68 << 139.77 << true;
    QTest::newRow("the mount keeps the point already") << -30.25 << 290.0 << false;
}

// A site the mount keeps is not overwritten unasked: the question goes to whoever
// shows the mount, and the site goes only when it says so; the time goes as before.
void TestMount::siteAsked()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(bool, asked);
    FakeServer server;
    server.site = std::make_pair(latitude, longitude);
    Connected c(server, telescope::SiteSending::Ask);
    Mount &m = c.mount;
    QTRY_VERIFY(server.sentStarting("TIME_UTC UTC="));
    QCOMPARE(c.siteQuestions.size(), asked ? 1 : 0);
    if (!asked) {
        QTRY_VERIFY(server.sentStarting("GEOGRAPHIC_COORD LAT=-30.25 LONG=290"));
        return;
    }
    const auto kept = qvariant_cast<telescope::MountSite>(c.siteQuestions.first().first());
    QCOMPARE(kept.latitude, 35.68);
    QCOMPARE(kept.longitude, 139.77);
    QTest::qWait(200);
    QVERIFY(!server.sentStarting("GEOGRAPHIC_COORD"));
    QVERIFY(m.sendSiteNow());
    QTRY_VERIFY(server.sentStarting("GEOGRAPHIC_COORD LAT=-30.25 LONG=290 ELEV=0"));
    QTRY_COMPARE(m.site()->latitude, -30.25);
    QCOMPARE(c.siteQuestions.size(), 1);
}

void TestMount::givenUp_data()
{
    QTest::addColumn<Goto>("goTo");
    QTest::addColumn<std::function<bool(Mount &)>>("giveUp"); // after the goto; false: the mount's own time
    QTest::addColumn<QString>("why");
    QTest::newRow("a goto that takes too long") << Goto::StayBusy << std::function<bool(Mount &)>()
                                                << "導入が 1.5 秒で終わりません。望遠鏡に停止を送りました";
    QTest::newRow("a goto the mount never starts") << Goto::Nothing << std::function<bool(Mount &)>()
                                                   << "望遠鏡が導入を始めません。望遠鏡に停止を送りました";
    QTest::newRow("disconnected on the way") << Goto::StayBusy << std::function<bool(Mount &)>([](Mount &m) {
        m.disconnectFrom();
        return true;
    }) << "切断しました。望遠鏡に停止を送りました";
}

// A goto RYX gives up on leaves no mount moving: the abort goes out, and is said.
void TestMount::givenUp()
{
    QFETCH(Goto, goTo);
    QFETCH(std::function<bool(Mount &)>, giveUp);
    QFETCH(QString, why);
    FakeServer server;
    server.goTo = goTo;
    Connected c(server);
    Mount &m = c.mount;
    m.setTimeouts(10'000, 1'000, 1'500);
    QSignalSpy finished(&m, &Mount::gotoFinished);
    QVERIFY(m.gotoPlace(8.0, 20.0));
    if (goTo == Goto::StayBusy)
        QTRY_COMPARE(m.place()->raHours, 8.0);
    if (giveUp)
        QVERIFY(giveUp(m));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(finished.first().at(1).toString(), why);
    QTRY_VERIFY(server.sentStarting("TELESCOPE_ABORT_MOTION ABORT=On"));
}

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out, err;
};

// The program in a folder of its own with these settings (none when null), run
// against the server; exitCode -1 when it could not start, crashed or hung.
// `env`: NAME=value pairs added to the program's environment; `during`, when given, is
// called as it runs until it returns true.
Run runOn(int port, const QByteArray &settings, const QStringList &args, const QStringList &env = {},
          const std::function<bool(QProcess &)> &during = {})
{
    QTemporaryDir dir;
    Run r;
    if (!testfiles::placeProgram(RYX_EXECUTABLE, dir.filePath("ryx"))
        || (!settings.isNull() && !testfiles::writeBytes(dir.filePath("ryx.ini"), settings)))
        return r;
    QProcess ryx;
    ryx.setWorkingDirectory(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &e : env)
        environment.insert(e.section('=', 0, 0), e.section('=', 1));
    ryx.setProcessEnvironment(environment);
    ryx.start(dir.filePath("ryx"), QStringList{"--scope", QStringLiteral("127.0.0.1:%1").arg(port)} + args);
    bool done = !during;
    if (!QTest::qWaitFor(
            [&] {
                done = done || during(ryx);
                return ryx.state() == QProcess::NotRunning;
            },
            60000)
        || ryx.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = ryx.exitCode();
    r.out = ryx.readAllStandardOutput();
    r.err = ryx.readAllStandardError();
    return r;
}

Run runAgainst(FakeServer &server, const QByteArray &settings, const QStringList &args, const QStringList &env = {},
               const std::function<bool(QProcess &)> &during = {})
{
    return runOn(server.port(), settings, args, env, during);
}

// An angle after a label in a text, in minutes of arc: "赤緯 +22.4′", or from a degree
// on "赤緯 +40°41′", with − or - for minus; and half its last digit, how far the text
// may be from the number it shows.
struct ShownArcmin {
    double arcmin = 0.0;
    double rounding = 0.0;
};
std::optional<ShownArcmin> arcminAfter(const QString &text, const QString &label)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(label) + R"(\s*([+\-−]?)([0-9.]+)(?:°([0-9]+))?′)").match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const double sign = m.captured(1).isEmpty() || m.captured(1) == "+" ? 1.0 : -1.0;
    if (!m.captured(3).isEmpty())
        return ShownArcmin{sign * (m.captured(2).toDouble() * 60.0 + m.captured(3).toDouble()), 0.5};
    return ShownArcmin{sign * m.captured(2).toDouble(), 0.05};
}

} // namespace

void TestMount::commandLine_data()
{
    QTest::addColumn<QStringList>("args"); // after --scope 127.0.0.1:PORT
    QTest::addColumn<int>("exitCode");
    QTest::newRow("status as JSON") << QStringList{"--status", "--json"} << 0;
    QTest::newRow("two commands") << QStringList{"--status", "--park"} << 2;
    QTest::newRow("no command") << QStringList{} << 2;
    QTest::newRow("an object for abort") << QStringList{"--abort", "--object", "M42"} << 2;
    QTest::newRow("json with goto") << QStringList{"--goto", "--json"} << 2;
    QTest::newRow("a flip without watching") << QStringList{"--status", "--flip"} << 2;
    QTest::newRow("a stop at the limit with goto") << QStringList{"--goto", "--stop-at-limit"} << 2;
    QTest::newRow("both actions at the limit") << QStringList{"--watch", "--flip", "--stop-at-limit"} << 2;
    QTest::newRow("watching with force") << QStringList{"--watch", "--force"} << 2;
    QTest::newRow("watching with the site sent") << QStringList{"--watch", "--send-site"} << 2;
    QTest::newRow("an unknown device") << QStringList{"--status", "--device", "Dome"} << 3;
}

// The command line against the same server: the status keys, and the exit codes of
// usage errors and a mount that is not there.
void TestMount::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    FakeServer server;
    // The server answers in this process's event loop, which runs while it waits.
    const Run r = runAgainst(server, QByteArray(), args);
    QVERIFY2(r.exitCode == exitCode, r.err.constData());
    if (exitCode != 0)
        return;
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    const QStringList keys{"connected",  "device",      "state",          "ra_hours",          "dec_deg", "place_old",
                           "ha_hours",   "pier_side",   "tracking",       "parked",            "target",
                           "offset_ha_s", "offset_dec_arcmin", "separation_arcmin", "limit_in_s",
                           "at_limit",   "flip_in_s",   "expected_pier_side"};
    QStringList got = o.keys();
    QStringList expected = keys;
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
    QCOMPARE(o["connected"].toBool(), true);
    QCOMPARE(o["device"].toString(), device);
    QCOMPARE(o["state"].toString(), QStringLiteral("stopped"));
    QCOMPARE(o["ra_hours"].toDouble(), 5.5);
    QCOMPARE(o["dec_deg"].toDouble(), -5.0);
    QCOMPARE(o["pier_side"].toString(), QStringLiteral("east"));
    QCOMPARE(o["tracking"].toBool(true), false);
    QCOMPARE(o["parked"].toBool(true), false);
    QVERIFY(o["limit_in_s"].isNull()); // east of the pier: no limit
    // What ryx.ini has RYX do there: warn, so no flip is due.
    QCOMPARE(o["at_limit"].toString(), QStringLiteral("warn"));
    QVERIFY(o["flip_in_s"].isNull());
    QVERIFY(o["expected_pier_side"].isString());
    QVERIFY(o["separation_arcmin"].isDouble());
    // A look at the status leaves the mount's site and time alone.
    for (const QString &s : server.sent())
        QVERIFY2(!s.startsWith("GEOGRAPHIC_COORD") && !s.startsWith("TIME_UTC"), qPrintable(s));
}


// The command line's texts say what its numbers say: the hour angle of --status as
// its JSON gives it, and the offset a --sync erased as --status showed it before.
void TestMount::commandLineTexts()
{
    FakeServer server;
    server.goTo = Goto::Arrive;
    server.site = observerSite();
    // An object overhead: a sync needs it above the horizon, and it is far from where
    // the mount points (so --force).
    const QByteArray overhead = observerAt(0.0, 35.68);
    const Run json = runAgainst(server, overhead, {"--status", "--json"});
    QVERIFY2(json.exitCode == 0, json.err.constData());
    const QJsonObject o = QJsonDocument::fromJson(json.out).object();
    const Run text = runAgainst(server, overhead, {"--status"});
    QVERIFY2(text.exitCode == 0, text.err.constData());
    const QRegularExpressionMatch ha =
        QRegularExpression(R"(時角: (\d\d)h (\d\d)m (\d\d)s)").match(QString::fromUtf8(text.out));
    QVERIFY2(ha.hasMatch(), text.out.constData());
    const double shown = ha.captured(1).toInt() + ha.captured(2).toInt() / 60.0 + ha.captured(3).toInt() / 3600.0;
    // The two runs are a few seconds apart, and the hour angle moves with them.
    const double apart = std::remainder(shown - o["ha_hours"].toDouble(), 24.0) * 3600.0;
    QVERIFY2(std::abs(apart) < 15.0, qPrintable(QString("%1 against %2 h").arg(QString::fromUtf8(text.out)).arg(o["ha_hours"].toDouble())));

    const Run sync = runAgainst(server, overhead, {"--sync", "--force"});
    QVERIFY2(sync.exitCode == 0, sync.err.constData());
    const QString said = QString::fromUtf8(sync.out);
    const std::optional<ShownArcmin> dec = arcminAfter(said, "赤緯");
    const std::optional<ShownArcmin> separation = arcminAfter(said, "離角");
    QVERIFY2(dec && separation, qPrintable(said));
    // The runs are apart by some seconds, besides what the texts round off.
    QVERIFY2(std::abs(dec->arcmin - o["offset_dec_arcmin"].toDouble()) < 0.15 + dec->rounding, qPrintable(said));
    QVERIFY2(std::abs(separation->arcmin - o["separation_arcmin"].toDouble()) < 0.45 + separation->rounding,
             qPrintable(said));
}

void TestMount::statusWithoutConnection_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("why"); // on standard error; %1: the port
    QTest::newRow("nothing listens") << false << "サーバー 127.0.0.1:%1 に接続できません";
    QTest::newRow("a device the server lacks")
        << true << "サーバーに望遠鏡「Dome」がありません（あるもの: Telescope Simulator）";
}

// With no connection the status says why, and what it cannot know (tracking, parked)
// is null, never false.
void TestMount::statusWithoutConnection()
{
    QFETCH(bool, listening);
    QFETCH(QString, why);
    FakeServer server;
    const int port = listening ? server.port() : closedPort();
    const Run r = runOn(port, observer(), {"--status", "--json", "--device", "Dome"});
    QVERIFY2(r.exitCode == 3, r.err.constData());
    QVERIFY2(QString::fromUtf8(r.err).contains(why.contains("%1") ? why.arg(port) : why), r.err.constData());
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(o["connected"].toBool(true), false);
    for (const char *unknown : {"parked", "tracking", "ra_hours", "pier_side"})
        QVERIFY2(o[unknown].isNull(), qPrintable(QString("%1 in %2").arg(unknown, QString::fromUtf8(r.out))));
}

// A goto below the horizon is refused with nothing sent: not the place, nor the site
// and time that a goto sends otherwise.
void TestMount::refusedGotoSendsNothing()
{
    FakeServer server;
    const Run r = runAgainst(server, observer() + "[Dec]\r\nMark=0\r\nDeg=80\r\n", {"--goto"});
    QVERIFY2(r.exitCode == 1, r.err.constData());
    QVERIFY2(QString::fromUtf8(r.err).contains("地平線"), r.err.constData());
    for (const QString &s : server.sent())
        QVERIFY2(!s.startsWith("GEOGRAPHIC_COORD") && !s.startsWith("TIME_UTC") && !s.startsWith("EQUATORIAL")
                     && !s.startsWith("ON_COORD_SET"),
                 qPrintable(s));
}

namespace {

using Setup = std::function<void(FakeServer &)>;

// The mounts and settings of the command line's tables.
Setup arrives()
{
    return [](FakeServer &s) { s.goTo = Goto::Arrive; };
}
// A mount that keeps a site of its own, far from the observer.
Setup farAway()
{
    return [](FakeServer &s) {
        s.goTo = Goto::Arrive;
        s.site = farSite();
    };
}
Settings at(double haHours, double decDeg, const QByteArray &more = {})
{
    return [=] { return observerAt(haHours, decDeg) + more; };
}
Settings rising(double altitudeDeg)
{
    return [=] { return observerAt(equatorHourAngle(altitudeDeg, true), 0.0); };
}
Settings setting(double altitudeDeg)
{
    return [=] { return observerAt(equatorHourAngle(altitudeDeg, false), 0.0); };
}
Settings plain()
{
    return [] { return observer(); };
}
Settings up()
{
    return at(-2.0, 35.68);
}
// On the observer's meridian, 44° up there, and below the horizon at the far site.
Settings upHereOnly()
{
    return at(0.0, -10.0);
}
const QStringList none;
const QStringList coords{"EQUATORIAL_EOD_COORD"};

// The columns of the command line's tables against the fake mount.
void commandLineColumns()
{
    QTest::addColumn<Setup>("setup"); // the mount keeps the observer's site unless this says otherwise
    // Made when the row runs: the objects are placed by the time then.
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QStringList>("args"); // after --scope 127.0.0.1:PORT
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");  // on standard output or error
    QTest::addColumn<QString>("quiet"); // nowhere
    QTest::addColumn<QStringList>("sent");    // messages among those the mount got, by their start
    QTest::addColumn<QStringList>("notSent"); // none of the mount's messages starts so
}

} // namespace

void TestMount::commandLineStops_data()
{
    commandLineColumns();

    QTest::newRow("an unknown mount, named with those there are")
        << Setup() << plain() << QStringList{"--status", "--device", "Dome"} << none << 3
        << "サーバーに望遠鏡「Dome」がありません（あるもの: Telescope Simulator）" << "" << none << none;
    QTest::newRow("an abort, answered") << Setup() << plain() << QStringList{"--abort"} << none << 0 << "停止しました"
                                        << "" << QStringList{"TELESCOPE_ABORT_MOTION ABORT=On"} << none;
    QTest::newRow("an abort before the mount has its place")
        << Setup([](FakeServer &s) {
               s.editConnected = [](QByteArray x) {
                   const qsizetype from = x.indexOf("<defNumberVector device=\"Telescope Simulator\" name=\"EQUATORIAL_EOD_COORD\"");
                   return x.remove(from, x.indexOf("</defNumberVector>", from) + 18 - from);
               };
           })
        << plain() << QStringList{"--abort"} << none << 0 << "停止しました" << ""
        << QStringList{"TELESCOPE_ABORT_MOTION ABORT=On"} << none;
    QTest::newRow("an abort into a stalled stream")
        << Setup([](FakeServer &s) { s.stalled = true; }) << plain() << QStringList{"--abort"} << none << 1
        << "望遠鏡に停止を送りましたが、5 秒待っても返事がありません" << "停止しました" << QStringList{"TELESCOPE_ABORT_MOTION ABORT=On"}
        << none;
    QTest::newRow("a goto the mount never starts is stopped")
        << Setup() << up() << QStringList{"--goto"} << none << 1 << "望遠鏡が導入を始めません。望遠鏡に停止を送りました"
        << "" << QStringList{"EQUATORIAL_EOD_COORD", "TELESCOPE_ABORT_MOTION ABORT=On"} << none;
    QTest::newRow("a goto that stops short")
        << Setup([](FakeServer &s) { s.goTo = Goto::StopShort; }) << up() << QStringList{"--goto"} << none << 1
        << "望遠鏡が目標の手前で止まりました" << "導入しました" << coords << none;
}

void TestMount::commandLineGotoChecks_data()
{
    commandLineColumns();

    QTest::newRow("a goto that arrives") << arrives() << up() << QStringList{"--goto"} << none << 0 << "導入しました"
                                         << "限界" << coords << none;
    QTest::newRow("east of the meridian the limit is near")
        << arrives() << at(-0.4, 35.68) << QStringList{"--goto"} << none << 0 << "注意: この天体は 0h23m で時角の限界に達します"
        << "" << coords << none;
    QTest::newRow("west of the meridian there is no limit")
        << arrives() << at(0.4, 35.68) << QStringList{"--goto"} << none << 0 << "導入しました" << "限界" << coords << none;
    QTest::newRow("just risen: low, refused")
        << arrives() << rising(0.5) << QStringList{"--goto"} << none << 1
        << "天体の高度が 1° より低くなります（最も低いところで +0.5°）。導入しません（--force で導入します）" << "" << none << coords;
    QTest::newRow("just risen, with --force") << arrives() << rising(0.5)
                                              << QStringList{"--goto", "--force"} << none << 0 << "導入しました" << ""
                                              << coords << none;
    QTest::newRow("setting within five minutes, --force or not")
        << arrives() << setting(0.4) << QStringList{"--goto", "--force"} << none << 1
        << "天体はまもなく地平線の下に沈みます（高度 +0.4° → 5 分後 −" << "" << none << coords;
}

void TestMount::commandLineSites_data()
{
    commandLineColumns();

    QTest::newRow("another site at the mount: kept, said, and judged at both")
        << farAway() << upHereOnly() << QStringList{"--goto"} << none << 1
        << QStringLiteral("天体は望遠鏡の地点で地平線の下にあります（観測地点 %1 で高度 +44.").arg(observerText()) << ""
        << QStringList{"TIME_UTC"} << QStringList{"GEOGRAPHIC_COORD", "EQUATORIAL_EOD_COORD"};
    QTest::newRow("another site at the mount, said on the way")
        << farAway() << up() << QStringList{"--status"} << none << 0 << "" << "望遠鏡の地点" << none
        << QStringList{"GEOGRAPHIC_COORD", "TIME_UTC"};
    QTest::newRow("--send-site sends the point") << farAway() << upHereOnly() << QStringList{"--goto", "--send-site"} << none
                                                 << 0 << "導入しました" << "望遠鏡の地点"
                                                 << QStringList{"GEOGRAPHIC_COORD LAT=35.67999", "TIME_UTC"}
                                                 << none;
    QTest::newRow("a mount that ignores the site it is sent")
        << Setup([](FakeServer &s) {
               farAway()(s);
               s.ignoresSite = true;
           })
        << upHereOnly() << QStringList{"--goto", "--send-site"} << none << 1 << "天体は望遠鏡の地点で地平線の下にあります" << ""
        << QStringList{"GEOGRAPHIC_COORD LAT=35.67999"} << coords;
    QTest::newRow("SendSite=0, another site at the mount")
        << farAway() << at(0.0, -10.0, "[Telescope]\r\nSendSite=0\r\n") << QStringList{"--goto"} << none << 1
        << "天体は望遠鏡の地点で地平線の下にあります" << "" << none << QStringList{"GEOGRAPHIC_COORD", "TIME_UTC", "EQUATORIAL"};
}

void TestMount::commandLineSyncAndTime_data()
{
    commandLineColumns();

    QTest::newRow("a sync 40° off is refused, naming its target")
        << arrives() << at(0.0, 35.68) << QStringList{"--sync"} << none << 1
        << "° を超えていて、どの据え付けの誤差よりも大きな差です。別の天体に向いていませんか？同期しません（--force で同期します）" << ""
        << none << QStringList{"ON_COORD_SET SYNC"};
    QTest::newRow("a sync 40° off with --force") << arrives() << at(0.0, 35.68) << QStringList{"--sync", "--force"}
                                                 << none << 0 << "同期しました。消えた差: " << ""
                                                 << QStringList{"ON_COORD_SET SYNC=On"} << none;
    QTest::newRow("a sync names its target in the JSON")
        << Setup([](FakeServer &s) {
               s.goTo = Goto::Arrive;
               s.mountAt = std::make_pair(observerLst(), 37.0);
           })
        << at(0.0, 35.68) << QStringList{"--sync", "--json"} << none << 0 << "\"target\":{\"dec_deg\":35.68" << ""
        << QStringList{"ON_COORD_SET SYNC=On"} << none;
    QTest::newRow("a sync below the horizon, --force or not")
        << arrives() << at(12.0, 0.0) << QStringList{"--sync", "--force"} << none << 1
        << "天体は地平線の下にあります（高度 −54.3°、太陽から" << "" << none << QStringList{"ON_COORD_SET SYNC"};
    QTest::newRow("a clock 25 hours from UTC sends no time")
        << arrives() << up() << QStringList{"--goto"} << QStringList{"TZ=UTC+25"} << 0
        << "時計の UTC からの差 -24.00 時間は ±14 時間を超えているので、望遠鏡に時刻を送りません" << "" << coords
        << QStringList{"TIME_UTC"};
}

// What the command line refuses to send, and what it does when the mount does not do
// what it is told, against the fake mount: each row's messages, exit status and what
// reached the mount.
void TestMount::commandLineAgainstTheMount()
{
    QFETCH(std::function<void(FakeServer &)>, setup);
    QFETCH(Settings, settings);
    QFETCH(QStringList, args);
    QFETCH(QStringList, env);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QFETCH(QString, quiet);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, notSent);
    FakeServer server;
    server.site = observerSite();
    if (setup)
        setup(server);
    const Run r = runAgainst(server, settings(), args, env);
    const QString said = QString::fromUtf8(r.out + r.err);
    QVERIFY2(r.exitCode == exitCode, qPrintable(QString("%1: %2").arg(r.exitCode).arg(said)));
    QVERIFY2(said.contains(says), qPrintable(said));
    if (!quiet.isEmpty())
        QVERIFY2(!said.contains(quiet), qPrintable(said));
    for (const QString &s : sent)
        QVERIFY2(server.sentStarting(s), qPrintable(s + " not in " + server.sent().join(" | ")));
    for (const QString &s : notSent)
        QVERIFY2(!server.sentStarting(s), qPrintable(s + " in " + server.sent().join(" | ")));
}

namespace {

// The connected mount's description with these bytes in it before its pier side, the
// last property --status waits for.
std::function<void(FakeServer &)> inserting(const QByteArray &bytes)
{
    return [bytes](FakeServer &s) {
        s.editConnected = [bytes](QByteArray x) {
            return x.insert(x.indexOf("<defSwitchVector device=\"Telescope Simulator\" name=\"TELESCOPE_PIER_SIDE\""), bytes);
        };
    };
}

} // namespace

void TestMount::commandLineHostile_data()
{
    using Setup = std::function<void(FakeServer &)>;
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("args"); // after --scope 127.0.0.1:PORT
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("says"); // each on standard output or error
    const QByteArray blob = "<setBLOBVector device=\"Telescope Simulator\" name=\"CCD1\" state=\"Ok\"><oneBLOB name=\"CCD1\" "
                            "size=\"1200000000\" format=\".fits\">";
    const QByteArray attribute = "<setTextVector device=\"Telescope Simulator\" name=\"X\" label=\"";
    const QStringList status{"--status", "--json"};
    QTest::newRow("nesting 300,000 deep") << inserting(nestedWithoutEnd()) << status << 3
                                          << QStringList{"から 16 段より深く入れ子になった XML が届いたので、切断しました"};
    QTest::newRow("an attribute without end") << inserting(attribute + QByteArray(2 << 20, 'x')) << status << 3
                                              << QStringList{"から 1 MiB を超える要素が届いたので、切断しました"};
    QTest::newRow("a BLOB") << inserting(blob + QByteArray(4 << 20, 'A')) << status << 3
                            << QStringList{"から BLOB が届いたので、切断しました（RYX は BLOB を受け付けません）"};
    for (const char *text : {"abc", "", "1 2", "0x10", "&lol9;"})
        QTest::addRow("a place that is no number: \"%s\"", text)
            << inserting(numbers("EQUATORIAL_EOD_COORD", "Ok", {{"RA", text}, {"DEC", "-5"}})) << status << 0
            << QStringList{QStringLiteral("読めない値が届きました（EQUATORIAL_EOD_COORD RA=%1）").arg(text),
                           "\"ra_hours\":5.5", "\"place_old\":true"};
    QTest::newRow("malformed XML among good")
        << inserting(place("Ok", 6.25, -4.5) + "<setNumberVector device=\"Telescope Simulator\"><oneNumber>7<<</x>\n"
                     "\x1b]0;title\x07\x1b[2J<message message=\"&#27;[31m\"/><message message=\"\x1b[31m\"/>"
                     + place("Ok", 6.25, -4.5) + "</setNumberVector>")
        << status << 0 << QStringList{"サーバーから読めないデータが届きました（127.0.0.1:", "\"ra_hours\":6.25"};
    QTest::newRow("a server that never answers") << Setup([](FakeServer &s) { s.silent = true; }) << status << 3
                                                 << QStringList{"が応答しません"};
    QTest::newRow("a flood of messages while an abort waits")
        << Setup([](FakeServer &s) {
               s.answersAbort = false;
               s.afterConnect = [](FakeServer &f) {
                   f.sendStream(20, [](int i) { return messages(i * 10'000, 10'000); });
               };
           })
        << QStringList{"--abort"} << 1 << QStringList{"flood ", "望遠鏡に停止を送りましたが、5 秒待っても返事がありません"};
}

// The command line against the hostile servers: it ends in order with what happened,
// its memory bounded, and never writes what the server sent as it came, a terminal's
// escape sequences among it.
void TestMount::commandLineHostile()
{
    QFETCH(std::function<void(FakeServer &)>, setup);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QStringList, says);
    FakeServer server;
    server.site = observerSite();
    setup(server);
    const Run r = runAgainst(server, observer(), args);
    const QString said = QString::fromUtf8(r.out + r.err);
    QVERIFY2(r.exitCode == exitCode, qPrintable(QString("%1: %2").arg(r.exitCode).arg(said.left(2000))));
    for (const QString &s : says)
        QVERIFY2(said.contains(s), qPrintable(s + " not in " + said.left(2000)));
    QVERIFY2(!r.err.contains('\x1b') && !r.err.contains('\x07') && !r.err.contains("<set") && !r.err.contains("<message"),
             r.err.left(2000).constData());
    // What was dropped is said once a connection.
    QVERIFY(said.count(QStringLiteral("読めないデータ")) <= 1);
    if (measuresMemory)
        QVERIFY2(childrenPeakRssMb() < maxPeakRssMb, qPrintable(QString("%1 MB").arg(childrenPeakRssMb())));
}

void TestMount::interruptedGoto_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("Ctrl+C") << SIGINT;
    QTest::newRow("kill") << SIGTERM;
}

// Ctrl+C or kill during a goto: the abort goes out first and is said, then the
// program ends with 128 + the signal.
void TestMount::interruptedGoto()
{
    QFETCH(int, signalNumber);
    FakeServer server;
    server.site = observerSite();
    server.goTo = Goto::StayBusy;
    const Run r = runAgainst(server, observerAt(-2.0, 35.68), {"--goto"}, {}, [&](QProcess &ryx) {
        if (!server.sentStarting("EQUATORIAL_EOD_COORD"))
            return false;
        ::kill(static_cast<pid_t>(ryx.processId()), signalNumber);
        return true;
    });
    QVERIFY2(r.exitCode == 128 + signalNumber, qPrintable(QString("%1: %2").arg(r.exitCode).arg(QString::fromUtf8(r.err))));
    QVERIFY2(QString::fromUtf8(r.err).contains("中断しました。望遠鏡に停止を送りました"), r.err.constData());
    const QStringList sent = server.sent();
    QVERIFY2(sent.indexOf(QRegularExpression("^TELESCOPE_ABORT_MOTION ABORT=On$"))
                 > sent.indexOf(QRegularExpression("^EQUATORIAL_EOD_COORD ")),
             qPrintable(sent.join(" | ")));
}

// libindi connects over IPv4 alone: an IPv6 address is refused, saying so, before
// anything is tried.
void TestMount::ipv6Refused()
{
    for (const QString &server : {QStringLiteral("[::1]:7624"), QStringLiteral("::1")}) {
        QProcess ryx;
        ryx.start(RYX_EXECUTABLE, {"--scope", server, "--status"});
        QVERIFY(ryx.waitForFinished(30000));
        QCOMPARE(ryx.exitCode(), 2);
        const QString err = QString::fromUtf8(ryx.readAllStandardError());
        QVERIFY2(err.contains("IPv6 のアドレスには接続できません: \"::1\"（IPv4 のアドレスかホスト名で）"), qPrintable(err));
    }
    // Brackets around anything else hold no server.
    QProcess bracketed;
    bracketed.start(RYX_EXECUTABLE, {"--scope", "[localhost]", "--status"});
    QVERIFY(bracketed.waitForFinished(30000));
    QCOMPARE(bracketed.exitCode(), 2);
    QVERIFY(QString::fromUtf8(bracketed.readAllStandardError()).contains("--scope のサーバーが正しくありません: \"[localhost]\""));
    Mount m;
    QSignalSpy failed(&m, &Mount::connectFailed);
    m.connectTo("::1", 7624);
    QVERIFY(failed.wait(1000));
    QVERIFY(failed.first().first().toString().startsWith("IPv6 のアドレスには接続できません"));
    QCOMPARE(m.state(), MountState::Disconnected);
}

// The relay between a server and libindi is for RYX's own client alone: another
// program's connection to it gets nothing and is closed, the listener is gone once the
// client is there, and what the server sends reaches the client.
void TestMount::relayTakesItsOwnClientOnly()
{
    FakeServer server;
    telescope::ServerRelay relay({});
    QVERIFY(relay.open("127.0.0.1", server.port(), 3000));
    relay.start();
    QProcess other;
    other.start("bash", {"-c", QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 && cat <&3").arg(relay.clientPort())});
    QVERIFY(other.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return other.state() == QProcess::NotRunning; }, 10000));
    QCOMPARE(other.readAllStandardOutput(), QByteArray());
    QTcpSocket own;
    own.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(relay.clientPort()));
    QVERIFY(own.waitForConnected(3000));
    own.write("<getProperties version=\"1.7\"/>\n");
    QByteArray got;
    QVERIFY(QTest::qWaitFor(
        [&] {
            got += own.readAll();
            return got.contains("<defSwitchVector device=\"Telescope Simulator\" name=\"CONNECTION\"");
        },
        5000));
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(relay.clientPort()));
    QVERIFY(!late.waitForConnected(1000));
}

// [Telescope] values out of range are said once each on standard error, their
// defaults used.
void TestMount::settingsOutOfRangeSaidOnce()
{
    FakeServer server;
    server.site = observerSite();
    const Run r = runAgainst(server, observer() + "[Telescope]\r\nPort=70000\r\nSendSite=2\r\nHaLimit=1e9\r\n",
                             {"--status", "--json"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QString err = QString::fromUtf8(r.err);
    for (const char *said : {"ryx: ryx.ini の [Telescope] Port=70000 は範囲外（1～65535）なので、7624 を使います\n",
                             "ryx: ryx.ini の [Telescope] SendSite=2 は範囲外（0 か 1）なので、1 を使います\n",
                             "ryx: ryx.ini の [Telescope] HaLimit=1e9 は範囲外（-60～240 の整数）なので、0 を使います\n"})
        QVERIFY2(err.count(QString::fromUtf8(said)) == 1, qPrintable(err));
}

namespace {

// The fake mount tracking a place from this side of the pier ("PIER_WEST", or "" for a
// mount that tells no side), once connected.
std::function<void(FakeServer &)> trackingFrom(double raHours, double decDeg, const QString &pier)
{
    return [=](FakeServer &s) {
        s.send(switches("TELESCOPE_TRACK_STATE", {{"TRACK_ON", true}, {"TRACK_OFF", false}}));
        s.send(switches("TELESCOPE_PIER_SIDE", {{"PIER_WEST", pier == "PIER_WEST"}, {"PIER_EAST", pier == "PIER_EAST"}}));
        s.send(place("Ok", raHours, decDeg));
    };
}

} // namespace

void TestMount::watchFlips_data()
{
    QTest::addColumn<QString>("pier");
    QTest::addColumn<int>("gotos");
    QTest::addColumn<bool>("trackingStopped");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("stoppedElsewhere"); // another program's --abort after the first try
    QTest::newRow("a mount that never changes its side")
        << "PIER_WEST" << 3 << true
        << "3 回試みても子午線反転できませんでした（ピアの側が変わりません）。追尾を止めました" << false;
    QTest::newRow("a mount that tells no side") << "" << 1 << false << "反転したかどうかは確かめられません" << false;
    QTest::newRow("stopped by another program") << "PIER_WEST" << 1 << false << "子午線反転を取り消しました" << true;
}

// ryx --scope … --watch --flip on a mount tracking an object three minutes past the
// meridian, the waits shortened to a try every 2 s: a mount that keeps its side is
// tried three times, then its tracking stops; one that tells no side is flipped once;
// a stop from another program calls the flip off.
void TestMount::watchFlips()
{
    QFETCH(QString, pier);
    QFETCH(int, gotos);
    QFETCH(bool, trackingStopped);
    QFETCH(QString, said);
    QFETCH(bool, stoppedElsewhere);
    FakeServer server;
    server.site = observerSite();
    server.goTo = Goto::Arrive;
    const double ra = std::fmod(observerLst() - 3.0 / 60.0 + 24.0, 24.0), dec = 20.0;
    const QByteArray settings = observer() + rowsOf(ra, dec);
    // The place of the rows, to the second they are typed to.
    const double rowsRa = std::fmod(std::round(ra * 3600.0) / 3600.0, 24.0);
    server.mountAt = std::pair(rowsRa, dec);
    server.afterConnect = trackingFrom(rowsRa, dec, pier);
    QList<qint64> sentAt;
    QElapsedTimer clock;
    clock.start();
    const auto count = [&server] {
        return int(server.sent().filter(QRegularExpression("^EQUATORIAL_EOD_COORD ")).size());
    };
    const Run r = runAgainst(server, settings, {"--watch", "--flip"}, {"RYX_TEST_FLIP_WAITS=1000,2000"}, [&](QProcess &ryx) {
        while (sentAt.size() < count()) {
            sentAt << clock.elapsed();
            // The abort's new value, as the server gives it to every client.
            if (stoppedElsewhere && sentAt.size() == 1)
                server.send(switches("TELESCOPE_ABORT_MOTION", {{"ABORT", false}}));
        }
        // Long enough for one try more than there should be.
        if (sentAt.isEmpty() || clock.elapsed() - sentAt.first() < 8000)
            return false;
        ::kill(static_cast<pid_t>(ryx.processId()), SIGTERM);
        return true;
    });
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QString out = QString::fromUtf8(r.out);
    QVERIFY2(sentAt.size() == gotos, qPrintable(QString("%1 gotos\n%2").arg(sentAt.size()).arg(out)));
    for (qsizetype i = 1; i < sentAt.size(); ++i)
        QVERIFY2(sentAt[i] - sentAt[i - 1] >= 1500, qPrintable(QString::number(sentAt[i] - sentAt[i - 1])));
    const QStringList sent = server.sent();
    const qsizetype off = sent.indexOf(QRegularExpression("^TELESCOPE_TRACK_STATE TRACK_OFF=On$"));
    QCOMPARE(off >= 0, trackingStopped);
    if (trackingStopped)
        QVERIFY(off > sent.lastIndexOf(QRegularExpression("^EQUATORIAL_EOD_COORD ")));
    QVERIFY2(out.contains("子午線反転します"), qPrintable(out));
    QVERIFY2(out.contains(said), qPrintable(out));
    // Nothing but the flip's gotos and the stop: no site, no time, no sync.
    for (const QString &m : sent)
        QVERIFY2(!m.startsWith("GEOGRAPHIC_COORD") && !m.startsWith("TIME_UTC") && !m.contains("SYNC"), qPrintable(m));
}

void TestMount::watchEnds_data()
{
    QTest::addColumn<int>("signalNumber"); // 0: the server goes away
    QTest::addColumn<int>("exitCode");
    QTest::newRow("the server killed") << 0 << 3;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 0;
    QTest::newRow("SIGINT") << int(SIGINT) << 0;
}

// --watch follows the mount until a signal ends it (0), or the connection is lost
// (3, at once); a line for the state when it starts, JSON with --json.
void TestMount::watchEnds()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    FakeServer server;
    server.site = observerSite();
    QElapsedTimer since;
    bool ended = false;
    const Run r = runAgainst(server, observerAt(-1.0, 20.0), {"--watch", "--json"}, {}, [&](QProcess &ryx) {
        if (!server.sentStarting("CONNECTION CONNECT=On"))
            return false;
        if (!since.isValid())
            since.start();
        // Connected a while: watching.
        if (since.elapsed() < 2000)
            return false;
        if (!ended) {
            ended = true;
            since.restart();
            if (signalNumber == 0)
                server.close();
            else
                ::kill(static_cast<pid_t>(ryx.processId()), signalNumber);
        }
        return true;
    });
    const qint64 tookMs = since.elapsed();
    QVERIFY2(r.exitCode == exitCode, qPrintable(QString("%1: %2").arg(r.exitCode).arg(QString::fromUtf8(r.err))));
    if (signalNumber == 0)
        QVERIFY2(tookMs < 1000, qPrintable(QString::number(tookMs)));
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QVERIFY(!lines.isEmpty());
    const QJsonObject first = QJsonDocument::fromJson(lines.first()).object();
    QCOMPARE(first["event"].toString(), QStringLiteral("state"));
    QCOMPARE(first["at_limit"].toString(), QStringLiteral("warn"));
    QCOMPARE(first["connected"].toBool(), true);
    QVERIFY(first.contains("time") && first.contains("limit_in_s") && first.contains("expected_pier_side"));
}

QTEST_GUILESS_MAIN(TestMount)
#include "test_mount.moc"
