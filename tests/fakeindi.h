#pragma once
// A small INDI server of the test's own on 127.0.0.1, replaying what Debian's telescope
// simulator sent (data/indi), for the faults a real one rarely shows: messages split
// at every byte, a mount that stalls, never moves, stops short or ignores the site it
// is sent, and whatever bytes a test has it send. It records what the client sent.
#include <cmath>
#include <functional>
#include <optional>

#include <sys/resource.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include "core/bodies.h"
#include "core/sidereal.h"

namespace fakeindi {

inline const QString device = QStringLiteral("Telescope Simulator");

inline QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(RYX_TEST_DATA "/indi/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A new value of one number property of the mount, as a driver sends it.
inline QByteArray numbers(const QString &property, const QString &state,
                          const QList<std::pair<QString, QString>> &values)
{
    QByteArray x = QStringLiteral("<setNumberVector device=\"%1\" name=\"%2\" state=\"%3\">\n")
                       .arg(device, property, state)
                       .toUtf8();
    for (const auto &[name, value] : values)
        x += QStringLiteral("  <oneNumber name=\"%1\">%2</oneNumber>\n").arg(name, value).toUtf8();
    return x + "</setNumberVector>\n";
}

inline QByteArray place(const QString &state, double ra, double dec)
{
    return numbers("EQUATORIAL_EOD_COORD", state,
                   {{"RA", QString::number(ra, 'g', 17)}, {"DEC", QString::number(dec, 'g', 17)}});
}

// A new value of one switch property of the mount: each element named on or off.
inline QByteArray switches(const QString &property, const QList<std::pair<QString, bool>> &elements)
{
    QByteArray x = QStringLiteral("<setSwitchVector device=\"%1\" name=\"%2\" state=\"Ok\">").arg(device, property).toUtf8();
    for (const auto &[name, on] : elements)
        x += QStringLiteral("<oneSwitch name=\"%1\">%2</oneSwitch>").arg(name, on ? "On" : "Off").toUtf8();
    return x + "</setSwitchVector>\n";
}

// One message the client sent: "PROPERTY ELEMENT=value ...".
inline QStringList sentMessages(const QByteArray &received)
{
    QStringList all;
    QXmlStreamReader xml("<stream>" + received + "</stream>");
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name().startsWith(QLatin1String("new"))) {
            current = xml.attributes().value("name").toString();
        } else if (xml.isStartElement() && xml.name().startsWith(QLatin1String("one"))) {
            const QString element = xml.attributes().value("name").toString();
            current += " " + element + "=" + xml.readElementText().trimmed();
        } else if (xml.isEndElement() && xml.name().startsWith(QLatin1String("new"))) {
            all << current;
        }
    }
    return all;
}

// What a goto does on the fake mount.
enum class Goto {
    Nothing,   // no answer at all: it never starts
    Arrive,    // on its way and at the target at once (each new place comes back as the mount's)
    StopShort, // on its way, then stopped a degree short of the target
    StayBusy,  // on its way, for ever
};

// The server: answers getProperties with the unconnected driver and a CONNECT with the
// connected mount, as the simulator does, unless told to stay silent; answers an
// abort as a real mount does.
class FakeServer : public QObject {
public:
    FakeServer()
    {
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // Each connection meets the driver anew, as one program run after another.
            received.clear();
            defined = connectedMount = false;
            looked = 0;
            QTcpSocket *socket = server.nextPendingConnection();
            client = socket;
            client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // An earlier connection (the connection dialog asking for the list of
                // mounts) is not the one the test watches.
                if (socket != client) {
                    socket->readAll();
                    return;
                }
                received += socket->readAll();
                react();
            });
        });
    }
    int port() const { return server.serverPort(); }

    void send(const QByteArray &bytes)
    {
        if (!client)
            return;
        if (!splitBytes) {
            client->write(bytes);
        } else {
            // One byte a write, without delay: the client reads them one at a time.
            for (char c : bytes) {
                client->write(&c, 1);
                client->flush();
            }
        }
        client->flush();
    }
    // `chunks` chunks made by `chunk` (called with the number of the chunk), written as
    // the client takes them, so that the test itself holds little of them; false when
    // the client went away or stopped taking them first.
    bool sendStream(int chunks, const std::function<QByteArray(int)> &chunk)
    {
        for (int i = 0; i < chunks; ++i) {
            if (!client || client->state() != QAbstractSocket::ConnectedState)
                return false;
            client->write(chunk(i));
            // The client lives in this thread too: it takes what comes while this waits.
            if (!QTest::qWaitFor([this] { return !client || client->bytesToWrite() < (1 << 20); }, 30000) || !client)
                return false;
        }
        return true;
    }
    void close()
    {
        if (client)
            client->abort();
    }
    QStringList sent() const { return sentMessages(received); }
    // What was sent since `from` messages.
    QStringList sentSince(int from) const { return sent().mid(from); }
    bool sentStarting(const QString &start) const
    {
        for (const QString &s : sent())
            if (s.startsWith(start))
                return true;
        return false;
    }

    bool silent = false;
    bool splitBytes = false;
    Goto goTo = Goto::Nothing;
    // The site the mount keeps (latitude, longitude east 0..360), in place of the
    // recording's 0, 0; a site it is sent it takes, unless it ignores it.
    std::optional<std::pair<double, double>> site;
    bool ignoresSite = false;
    // Where the mount points on connecting (right ascension hours, declination), in
    // place of the recording's 5.5 h, -5°.
    std::optional<std::pair<double, double>> mountAt;
    // A mount that never answers an abort.
    bool answersAbort = true;
    // Called once the mount is connected and described, with its server.
    std::function<void(FakeServer &)> afterConnect;
    // What the connected mount sends, changed.
    std::function<QByteArray(QByteArray)> editConnected;
    // After connecting, the stream stalls: the mount answers nothing more.
    bool stalled = false;
    QByteArray received;
    QPointer<QTcpSocket> client;

private:
    void react()
    {
        if (silent)
            return;
        // An eager server: it answers as soon as the request begins, so that the
        // client's next message may come while its first is still being written.
        if (!defined && received.contains("<getProperties")) {
            defined = true;
            send(fixture("unconnected.xml"));
        }
        if (stalled && connectedMount)
            return;
        const QStringList all = sent();
        if (!connectedMount && all.contains("CONNECTION CONNECT=On")) {
            connectedMount = true;
            QByteArray mount = fixture("connected.xml");
            const auto value = [&mount](const char *name, double v) {
                const QRegularExpression element(QStringLiteral("(<defNumber name=\"%1\"[^>]*>)[^<]*<").arg(name));
                mount = QString::fromUtf8(mount).replace(element, QStringLiteral("\\1%1<").arg(v, 0, 'g', 17)).toUtf8();
            };
            if (site) {
                value("LAT", site->first);
                value("LONG", site->second);
            }
            if (mountAt) {
                value("RA", mountAt->first);
                value("DEC", mountAt->second);
            }
            send(editConnected ? editConnected(mount) : mount);
            if (afterConnect)
                QTimer::singleShot(0, this, [this] { afterConnect(*this); });
        }
        static const QRegularExpression coords(R"(^EQUATORIAL_EOD_COORD RA=(\S+) DEC=(\S+)$)");
        static const QRegularExpression siteSent(R"(^GEOGRAPHIC_COORD LAT=(\S+) LONG=(\S+) ELEV=(\S+)$)");
        for (; looked < all.size(); ++looked) {
            const QString &m = all[looked];
            if (m == "TELESCOPE_ABORT_MOTION ABORT=On" && answersAbort)
                send("<setSwitchVector device=\"" + device.toUtf8()
                     + "\" name=\"TELESCOPE_ABORT_MOTION\" state=\"Ok\"><oneSwitch name=\"ABORT\">Off</oneSwitch>"
                       "</setSwitchVector>\n");
            if (const QRegularExpressionMatch s = siteSent.match(m); s.hasMatch() && !ignoresSite)
                send(numbers("GEOGRAPHIC_COORD", "Ok",
                             {{"LAT", s.captured(1)}, {"LONG", s.captured(2)}, {"ELEV", s.captured(3)}}));
            const QRegularExpressionMatch c = coords.match(m);
            if (!c.hasMatch())
                continue;
            const double ra = c.captured(1).toDouble(), dec = c.captured(2).toDouble();
            switch (goTo) {
            case Goto::Nothing:
                break;
            case Goto::Arrive:
                send(place("Busy", ra, dec));
                send(place("Ok", ra, dec));
                break;
            case Goto::StopShort:
                send(place("Busy", ra, dec > 0 ? dec - 10.0 : dec + 10.0));
                send(place("Ok", ra, dec > 0 ? dec - 1.0 : dec + 1.0));
                break;
            case Goto::StayBusy:
                send(place("Busy", ra, dec > 0 ? dec - 10.0 : dec + 10.0));
                break;
            }
        }
    }
    qsizetype looked = 0;

    QTcpServer server;
    bool defined = false;
    bool connectedMount = false;
};

// ---- an observer where it is night, with the fake mount beside

// The observer's latitude; its longitude is the one where the Sun is at its lower
// culmination when the test starts, so that an object near the meridian is far from
// the Sun whatever the date and time the test runs at (rounded to 0.01°).
inline constexpr double observerLatitude = 35.68;
inline double observerLongitude()
{
    static const double longitude = [] {
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        const double sunHours = core::bodyPlace(core::Body::Sun, now, 0.0, observerLatitude).ra * 12.0 / M_PI;
        const double lst = sunHours + 12.0;
        const double l = std::remainder((lst - core::apparentSiderealTime(now) * 24.0) * 15.0, 360.0);
        return std::round(l * 100.0) / 100.0;
    }();
    return longitude;
}
// "経度 139.7700°、緯度 35.6800°", as the program names a place.
inline QString observerText()
{
    return QStringLiteral("経度 %1°、緯度 %2°").arg(observerLongitude(), 0, 'f', 4).arg(observerLatitude, 0, 'f', 4);
}

// The observer's settings, the sidereal time from the date.
inline QByteArray observer()
{
    return QStringLiteral("[Point]\r\nLongitude=%1\r\nLatitude=%2\r\n[Option]\r\nLst0FromDate=1\r\n")
        .arg(observerLongitude(), 0, 'f', 2)
        .arg(observerLatitude)
        .toUtf8();
}

// The observer's site as a mount keeps it (latitude, longitude east 0..360); and one
// 150° east and in the south, where what is near the observer's meridian is below
// the horizon.
inline std::pair<double, double> observerSite()
{
    return {observerLatitude, std::fmod(observerLongitude() + 360.0, 360.0)};
}
inline double farLongitude()
{
    return std::remainder(observerLongitude() + 150.0, 360.0);
}
inline std::pair<double, double> farSite()
{
    return {-30.25, std::fmod(farLongitude() + 360.0, 360.0)};
}
inline QString farText()
{
    return QStringLiteral("経度 %1°、緯度 -30.2500°").arg(farLongitude(), 0, 'f', 4);
}

// The true local sidereal time at the observer now, hours.
inline double observerLst()
{
    return std::fmod(core::apparentSiderealTime(QDateTime::currentMSecsSinceEpoch()) * 24.0 + observerLongitude() / 15.0
                         + 48.0,
                     24.0);
}

// The hour angle (hours, east negative) at which an object on the equator stands at
// this altitude at the observer, rising or setting.
inline double equatorHourAngle(double altitudeDeg, bool rising)
{
    const double h =
        std::acos(std::sin(altitudeDeg * M_PI / 180.0) / std::cos(observerLatitude * M_PI / 180.0)) * 12.0 / M_PI;
    return rising ? -h : h;
}

// Typed rows of the date, the right ascension with seconds: "[RA] ... [Dec] ...".
inline QByteArray rowsOf(double raHours, double decDeg)
{
    const int seconds = static_cast<int>(std::lround(std::fmod(raHours + 48.0, 24.0) * 3600.0)) % 86400;
    const int arcmin = static_cast<int>(std::lround(std::fabs(decDeg) * 60.0));
    return QStringLiteral("[RA]\r\nHour=%1\r\nMin1=%2\r\nMin2=%3\r\nSec=1\r\n[Dec]\r\nMark=%4\r\nDeg=%5\r\nMin=%6\r\n")
        .arg(seconds / 3600, 2, 10, QChar('0'))
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'))
        .arg(decDeg < 0 ? 0 : 1)
        .arg(arcmin / 60, 2, 10, QChar('0'))
        .arg(arcmin % 60, 2, 10, QChar('0'))
        .toUtf8();
}

// The LST(0) row typed this many hours off the true value of its day (today's 0h UT,
// the date the clock shows).
inline QByteArray lst0Off(double hoursOff)
{
    const QDate today = QDate::currentDate();
    const double hours =
        std::fmod(core::apparentSiderealTimeAt0hUT(today.year(), today.month(), today.day()) * 24.0 + hoursOff + 48.0, 24.0);
    const int hundredths = static_cast<int>(std::lround(hours * 6000.0)) % (24 * 6000);
    return QStringLiteral("[LST(0)]\r\nHour=%1\r\nMin1=%2\r\nMin2=%3\r\n")
        .arg(hundredths / 6000, 2, 10, QChar('0'))
        .arg(hundredths / 100 % 60, 2, 10, QChar('0'))
        .arg(hundredths % 100, 2, 10, QChar('0'))
        .toUtf8();
}

// The observer's settings with typed rows of the date for an object at this hour
// angle now (hours, east negative) and declination.
inline QByteArray observerAt(double haHours, double decDeg)
{
    return observer() + rowsOf(observerLst() - haHours, decDeg);
}

// The same settings with the LST(0) typed, this many hours off its day.
inline QByteArray withTypedLst0(QByteArray settings, double hoursOff)
{
    return settings.replace("Lst0FromDate=1\r\n", "Lst0FromDate=0\r\n") + lst0Off(hoursOff);
}

// The highest resident memory, megabytes: of this process, and of the children it has
// waited for.
inline double peakRssMb()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}
inline double childrenPeakRssMb()
{
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_maxrss / 1024.0;
}

} // namespace fakeindi
