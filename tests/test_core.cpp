// The arithmetic and text rules of the program, checked against worked examples
// and, for altitude and azimuth, against the IAU's standard routines (ERFA).
#include <clocale>
#include <cmath>

#include <QtTest>

#include <erfa.h>

#include "core/altaz.h"
#include "core/crossing.h"
#include "core/entry.h"
#include "core/hourangle.h"
#include "core/numtext.h"
#include "core/point.h"
#include "core/pointing.h"
#include "core/timevalue.h"

using namespace core;

// Qt Test runs each private slot as a test, in the order of declaration. A slot whose name ends in
// _data is not a test of its own: it fills the table for the slot it is named after, which then
// runs once per row. Columns are fetched by name and type, so renaming a column, or changing its
// type, has to be done in the table and in its QFETCH together.
class TestCore : public QObject {
    Q_OBJECT
private slots:
    void numberText_data();
    void numberText();
    void numbersIgnoreTheLocale();
    void toIntDefault_data();
    void toIntDefault();
    void decimalText_data();
    void decimalText();
    void timeDisplay_data();
    void timeDisplay();
    void timeRow_data();
    void timeRow();
    void declination_data();
    void declination();
    void secondsUnit_data();
    void secondsUnit();
    void hourAngle_data();
    void hourAngle();
    void advance_data();
    void advance();
    void degreeTextCut_data();
    void degreeTextCut();
    void altitudeAzimuth_data();
    void altitudeAzimuth();
    void altAzNeverShowsNaN();
    void altAzAgreesWithErfa();
    void pointSplit_data();
    void pointSplit();
    void pointJoin_data();
    void pointJoin();
    void pointCheck();
    void zone_data();
    void zone();
    void keyFilter();
    void memoTrim_data();
    void memoTrim();
    void crossing_data();
    void crossing();
};

// Up to 15 significant digits, trailing zeros dropped. Fixed notation holds from 0.0001 up to 15
// digits before the point; beyond either end the text turns to an E form without padding or plus
// sign. Negative zero must lose its sign.
void TestCore::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("default longitude") << 135.15 << "135.15";
    QTest::newRow("negative") << -135.5 << "-135.5";
    QTest::newRow("whole") << 34.0 << "34";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("below one") << 0.25 << "0.25";
    QTest::newRow("smallest fixed") << 0.0001 << "0.0001";
    QTest::newRow("fixed small") << 0.0001234 << "0.0001234";
    QTest::newRow("scientific") << 0.00001234 << "1.234E-5";
    QTest::newRow("scientific one digit") << 3e-7 << "3E-7";
    // The sum is 0.30000000000000004 as a double; at 15 digits the tail rounds away and the zeros
    // left behind are dropped.
    QTest::newRow("rounded to 15 digits") << 0.1 + 0.2 << "0.3";
    QTest::newRow("15 digits before point") << 123456789012345.0 << "123456789012345";
    // One digit too many for the fixed form, so the mantissa is rounded to 15 digits: ...3456
    // becomes ...346.
    QTest::newRow("16 digits before point") << 1234567890123456.0 << "1.23456789012346E15";
    QTest::newRow("altitude") << 47.87712345678 << "47.87712345678";
    QTest::newRow("horizon noise") << 2.8996e-15 << "2.8996E-15";
}

void TestCore::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(generalNumberText(value)), text);
}

void TestCore::numbersIgnoreTheLocale()
{
    // Qt applications take the user's locale; a decimal comma there must not change
    // how the settings file's numbers are written or read.
    QTemporaryDir dir;
    // The locale is built in a temporary directory, so the test does not depend on what the
    // machine has installed. execute() gives a negative number when localedef cannot be started,
    // so a missing tool skips the test just as a failed build does.
    const int built = QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.filePath("de_DE.UTF-8")});
    if (built != 0)
        QSKIP("cannot build a German locale here");
    // The C library looks LOCPATH up when a locale is loaded, so it has to be set before
    // setlocale.
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        QSKIP("the German locale does not load");
    // Proves that the comma is really in force; without this the checks below could pass under a
    // locale that changes nothing.
    QCOMPARE(std::localeconv()->decimal_point[0], ',');
    // The results are gathered here and compared only once the C locale is back: a failing
    // QCOMPARE returns from the slot at once and would leave the decimal comma to the tests after
    // it.
    const std::string text = generalNumberText(135.15);
    const auto value = parseDecimal("34.26");
    const std::string small = generalNumberText(1.234e-5);
    const std::string offset = core::offsetText({-12.34, 5.0, 6.26});
    std::setlocale(LC_ALL, "C");
    qunsetenv("LOCPATH");
    QCOMPARE(QString::fromStdString(text), QString("135.15"));
    QCOMPARE(QString::fromStdString(small), QString("1.234E-5"));
    // The telescope's texts too: an offset, as the window and the command line show it.
    QCOMPARE(QString::fromStdString(offset), QString("時角 −12.3s  赤緯 +5.0′  離角 6.3′"));
    QVERIFY(value.has_value());
    QCOMPARE(*value, 34.26);
}

// The whole text must be a decimal integer within 32 bits, with leading blanks and one sign
// allowed; otherwise the default comes back. Trailing blanks, hexadecimal forms and full-width
// digits all count as unreadable.
void TestCore::toIntDefault_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("def");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << "05" << -1 << 5;
    QTest::newRow("leading blanks") << "  7" << -1 << 7;
    // The default is -10 here because the expected value is -1: with the usual default a failed
    // reading would look like a correct one.
    QTest::newRow("sign") << "-1" << -10 << -1;
    QTest::newRow("plus") << "+12" << -1 << 12;
    QTest::newRow("empty") << "" << -10 << -10;
    QTest::newRow("letters") << "ab" << -1 << -1;
    QTest::newRow("trailing blank") << "5 " << -1 << -1;
    QTest::newRow("lone sign") << "-" << -1 << -1;
    QTest::newRow("hex is no number") << "0x1" << -1 << -1;
    QTest::newRow("dollar hex is no number") << "$1" << -1 << -1;
    QTest::newRow("full-width digit") << "５" << -1 << -1;
    QTest::newRow("largest") << "2147483647" << -1 << 2147483647;
    // Written as a long long and cast, since 2147483648 without its sign does not fit an int and
    // the column takes exactly an int.
    QTest::newRow("smallest") << "-2147483648" << -1 << int(-2147483648LL);
    QTest::newRow("too large") << "2147483648" << -1 << -1;
    QTest::newRow("far too large") << "99999999999999999999" << 0 << 0;
}

void TestCore::toIntDefault()
{
    QFETCH(QString, text);
    QFETCH(int, def);
    QFETCH(int, value);
    QCOMPARE(toIntDef(text.toStdString(), def), value);
}

// The text must be wholly a finite decimal number with a point. Words such as nan and inf, and an
// exponent too large for a double, give no value rather than a special one. On invalid rows the
// value column is not looked at.
void TestCore::decimalText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "135.15" << true << 135.15;
    QTest::newRow("negative") << "-20.5" << true << -20.5;
    QTest::newRow("exponent") << "1.5E2" << true << 150.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("comma") << "135,15" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("overflow") << "1e999" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("trailing text") << "12abc" << false << 0.0;
}

void TestCore::decimalText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const auto v = parseDecimal(text.toStdString());
    QCOMPARE(v.has_value(), valid);
    if (valid)
        QCOMPARE(*v, value);
}

// Times are doubles counted in days. Whole days are dropped and a value below zero wraps to the
// end of the day before: -22.6 s is shown as 24 h less 22.6 s, 23:59:37.4, cut to 37. The clock
// form uses full-width colons.
void TestCore::timeDisplay_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("hms");
    QTest::addColumn<QString>("clock");
    const double ms = 1.0 / 86400000.0;
    QTest::newRow("zero") << 0.0 << "00h 00m 00s" << "00：00：00";
    QTest::newRow("one day and more") << 1.0 + timeValue(3, 43, 4, 280) << "03h 43m 04s" << "03：43：04";
    QTest::newRow("minus one ms") << -ms << "23h 59m 59s" << "23：59：59";
    QTest::newRow("22.6 s below zero") << -22.6 / 86400 << "23h 59m 37s" << "23：59：37";
    QTest::newRow("seconds cut, not rounded") << timeValue(12, 0, 59, 999) << "12h 00m 59s" << "12：00：59";
    // The order of two steps shows here: the value is first rounded to the millisecond, and only
    // then are the seconds cut. 59.999 s plus 0.6 ms rounds to 60.000 s and carries into the
    // minute, while 59.999 s alone stays at 59.
    QTest::newRow("rounded to the ms") << timeValue(12, 0, 59, 999) + 0.6 * ms << "12h 01m 00s" << "12：01：00";
    QTest::newRow("two days") << 2.0 + timeValue(23, 59, 59, 0) << "23h 59m 59s" << "23：59：59";
}

void TestCore::timeDisplay()
{
    QFETCH(double, value);
    QFETCH(QString, hms);
    QFETCH(QString, clock);
    QCOMPARE(QString::fromStdString(formatHms(value)), hms);
    QCOMPARE(QString::fromStdString(formatClock(value)), clock);
}

// The third field holds either seconds or a decimal part of a minute, as the flag says. As a
// decimal part, one character means tenths and two mean hundredths: "5" is 30 s, "05" is 3 s, and
// "99" is 59.4 s, cut to 59. A field that cannot be read or is out of range counts as 0 and is
// marked for clearing, without disturbing the other two.
void TestCore::timeRow_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QString>("third");
    QTest::addColumn<bool>("seconds");
    QTest::addColumn<QList<int>>("hms");
    QTest::addColumn<QString>("cleared"); // which of h, m, t are cleared

    QTest::newRow("tenths digit") << "06" << "40" << "5" << false << QList<int>{6, 40, 30} << "";
    QTest::newRow("hundredths 50") << "06" << "40" << "50" << false << QList<int>{6, 40, 30} << "";
    QTest::newRow("hundredths 05") << "06" << "40" << "05" << false << QList<int>{6, 40, 3} << "";
    QTest::newRow("hundredths 99") << "06" << "40" << "99" << false << QList<int>{6, 40, 59} << "";
    QTest::newRow("empty third stays empty") << "06" << "40" << "" << false << QList<int>{6, 40, 0} << "t";
    QTest::newRow("hour 24") << "24" << "00" << "00" << false << QList<int>{0, 0, 0} << "h";
    QTest::newRow("minute 60") << "01" << "60" << "00" << false << QList<int>{1, 0, 0} << "m";
    QTest::newRow("letters everywhere") << "ab" << "c" << "x" << false << QList<int>{0, 0, 0} << "hmt";
    // Two characters, so hundredths: -1 × 60 / 100 is -0.6, which truncates towards zero. The
    // result is in range, so the field is not cleared although a minus was typed.
    QTest::newRow("minus one truncates to 0 s") << "00" << "00" << "-1" << false << QList<int>{0, 0, 0} << "";
    QTest::newRow("one-char sign") << "00" << "00" << "-" << false << QList<int>{0, 0, 0} << "t";
    QTest::newRow("long text kept") << "123" << "00" << "00" << false << QList<int>{0, 0, 0} << "h";
    QTest::newRow("seconds 59") << "05" << "35" << "59" << true << QList<int>{5, 35, 59} << "";
    QTest::newRow("seconds 5, no tenths") << "05" << "35" << "5" << true << QList<int>{5, 35, 5} << "";
    QTest::newRow("seconds 60") << "05" << "35" << "60" << true << QList<int>{5, 35, 0} << "t";
    // 32-bit products wrap as two's complement: 2147483647 × 60 wraps to -60, which truncates to 0 s.
    QTest::newRow("wrapping product") << "00" << "00" << "2147483647" << false << QList<int>{0, 0, 0} << "";
}

void TestCore::timeRow()
{
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QString, third);
    QFETCH(bool, seconds);
    QFETCH(QList<int>, hms);
    QFETCH(QString, cleared);
    const auto r = readTimeRow({hour.toStdString(), minute.toStdString(), third.toStdString()}, seconds);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    QCOMPARE((QList<int>{r.hour, r.minute, r.second}), hms);
    // Each flag is compared both ways, so a field cleared without need fails the row as surely as
    // one wrongly left alone.
    QCOMPARE(r.clearHour, cleared.contains('h'));
    QCOMPARE(r.clearMinute, cleared.contains('m'));
    QCOMPARE(r.clearThird, cleared.contains('t'));
}

// Degrees run to 89 and minutes to 59; a field beyond that, or empty, counts as 0 and is marked
// for clearing. The sign comes from a separate flag and applies to degrees and minutes together,
// so 89° 59′ south is -(89 + 59/60).
void TestCore::declination_data()
{
    QTest::addColumn<QString>("deg");
    QTest::addColumn<QString>("min");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("cleared");
    QTest::newRow("89 59") << "89" << "59" << false << 89 + 59 / 60.0 << "";
    QTest::newRow("89 59 south") << "89" << "59" << true << -(89 + 59 / 60.0) << "";
    QTest::newRow("90 is out of range") << "90" << "00" << false << 0.0 << "d";
    QTest::newRow("minute 60") << "10" << "60" << false << 10.0 << "m";
    QTest::newRow("empty fields") << "" << "" << true << -0.0 << "dm";
}

void TestCore::declination()
{
    QFETCH(QString, deg);
    QFETCH(QString, min);
    QFETCH(bool, minus);
    QFETCH(double, value);
    QFETCH(QString, cleared);
    const auto r = readDecRow(deg.toStdString(), min.toStdString());
    QCOMPARE(r.clearDegrees, cleared.contains('d'));
    QCOMPARE(r.clearMinutes, cleared.contains('m'));
    // A tolerance rather than equality, because sixtieths of a degree have no exact binary form.
    // It also lets the -0.0 of the empty row equal plain zero.
    QVERIFY(std::fabs(declinationDegrees(r.degrees, r.minutes, minus) - value) < 1e-13);
}

// Both directions truncate, so a round trip can lose a unit: 99 hundredths are 59.4 s, cut to 59,
// and 59 s are 98.3 hundredths, cut to 98. A single digit is read as tenths when going to seconds,
// which is why the way back pads to two digits: 3 s must become "05", since "5" would mean 30 s.
void TestCore::secondsUnit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("toSeconds");
    QTest::addColumn<QString>("result");
    QTest::newRow("50 to 30 s") << "50" << true << "30";
    QTest::newRow("30 s back to 50") << "30" << false << "50";
    QTest::newRow("tenths 1 to 6 s") << "1" << true << "6";
    QTest::newRow("6 s to 10") << "6" << false << "10";
    QTest::newRow("3 s to 05") << "3" << false << "05";
    QTest::newRow("99 to 59 s") << "99" << true << "59";
    QTest::newRow("59 s to 98") << "59" << false << "98";
    QTest::newRow("tenths 5 to 30 s") << "5" << true << "30";
    // A bad field falls back to zero in the form of the target unit: "0" as seconds, "00" as
    // hundredths.
    QTest::newRow("unreadable to 0") << "ab" << true << "0";
    QTest::newRow("unreadable to 00") << "ab" << false << "00";
    QTest::newRow("out of range to 0") << "200" << true << "0";
    QTest::newRow("out of range to 00") << "60" << false << "00";
}

void TestCore::secondsUnit()
{
    QFETCH(QString, text);
    QFETCH(bool, toSeconds);
    QFETCH(QString, result);
    const std::string t = text.toStdString();
    QCOMPARE(QString::fromStdString(toSeconds ? hundredthsToSeconds(t) : secondsToHundredths(t)), result);
}

// The expected texts can be worked by hand. Evening in Japan: 6:40:30 plus 21 h of clock, plus 36
// s for the 0.15° east of the zone's 135°, plus 118 s of sidereal gain over the 12 h since 0 h UT,
// is 27:43:04, shown as 03h 43m 04s. Less the right ascension 5:35:18 that leaves 22:07:46; the
// third text is 12 h away from it.
void TestCore::hourAngle_data()
{
    QTest::addColumn<QStringList>("lst0");
    QTest::addColumn<QStringList>("ra");
    QTest::addColumn<double>("clock");
    QTest::addColumn<int>("zone");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("evening in Japan") << QStringList{"06", "40", "50"} << QStringList{"05", "35", "30"}
                                      << timeValue(21, 0, 0, 0) << -32400 << 135.15
                                      << QStringList{"03h 43m 04s", "22h 07m 46s", "10h 07m 46s"};
    // Here UT is still 15 h on the day before, so the gain is negative: 30 s of clock, 36 s for
    // the longitude and about -89 s of gain make -22.6 s, which has to wrap to 23:59:37.
    QTest::newRow("just after midnight") << QStringList{"00", "00", "00"} << QStringList{"23", "59", "99"}
                                         << timeValue(0, 0, 30, 0) << -32400 << 135.15
                                         << QStringList{"23h 59m 37s", "23h 59m 38s", "11h 59m 38s"};
    QTest::newRow("Greenwich noon") << QStringList{"01", "00", "00"} << QStringList{"00", "00", "00"}
                                    << 0.5 << 0 << 0.0
                                    << QStringList{"13h 01m 58s", "13h 01m 58s", "01h 01m 58s"};
}

void TestCore::hourAngle()
{
    QFETCH(QStringList, lst0);
    QFETCH(QStringList, ra);
    QFETCH(double, clock);
    QFETCH(int, zone);
    QFETCH(double, longitude);
    QFETCH(QStringList, texts);
    HourAngleInput in;
    in.lst0 = readTimeRow({lst0[0].toStdString(), lst0[1].toStdString(), lst0[2].toStdString()}, false);
    // Both rows go through the same reader with seconds off, so "30" in the right ascension is 30
    // hundredths of a minute, or 18 s.
    const TimeRowReading raRow = readTimeRow({ra[0].toStdString(), ra[1].toStdString(), ra[2].toStdString()}, false);
    in.raDays = timeValue(raRow.hour, raRow.minute, raRow.second, 0);
    in.clock = clock;
    in.zoneOffset = zone;
    in.longitude = longitude;
    const HourAngleResult r = calculateHourAngle(in);
    QCOMPARE((QStringList{QString::fromStdString(r.lstText), QString::fromStdString(r.haText),
                          QString::fromStdString(r.ha2Text)}),
             texts);
    // The expected value is the sidereal time less the right ascension, plus one whole day. The
    // casts repeat the order of rounding: each step is taken in extended precision and then
    // brought back to a double. altAz takes hour angles with the same added day.
    QCOMPARE(r.hourAngleValue, static_cast<double>(static_cast<long double>(
                                   static_cast<double>(static_cast<long double>(r.lstValue)
                                                       - timeValue(raRow.hour, raRow.minute, raRow.second, 0)))
                                   + 1.0L));
}

// One step adds 3 min 57 s and writes the result back as hundredths of a minute. 6:40 with "5" is
// 6:40:30, which becomes 6:44:27, and 27 s are 45 hundredths. The hour wraps at midnight.
void TestCore::advance_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // "01" is 0.6 s, cut to 0 on reading, so the step starts from 6:40:00 and ends at 57 s, or 95
    // hundredths, not 96.
    QTest::newRow("hundredth lost") << QStringList{"06", "40", "01"} << QStringList{"06", "43", "95"};
    QTest::newRow("past midnight") << QStringList{"23", "58", "50"} << QStringList{"00", "02", "45"};
    QTest::newRow("tenths digit") << QStringList{"06", "40", "5"} << QStringList{"06", "44", "45"};
    QTest::newRow("bad hour counts as 0") << QStringList{"25", "00", "00"} << QStringList{"00", "03", "95"};
}

void TestCore::advance()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    const auto row = readTimeRow({before[0].toStdString(), before[1].toStdString(), before[2].toStdString()}, false);
    const TimeRowText f = advanceLst0(row);
    QCOMPARE((QStringList{QString::fromStdString(f.hour), QString::fromStdString(f.minute),
                          QString::fromStdString(f.third)}),
             after);
}

// The number's text is cut to six characters, counting sign and point, so the decimals left depend
// on the size: 82.169 but 123.45 and -12.34. A value whose text would be in E form is shown as 0,
// since cutting it would keep the mantissa and lose the exponent.
void TestCore::degreeTextCut_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("cut not rounded") << 82.16935 << "82.169ﾟ";
    QTest::newRow("three whole digits") << 123.456789 << "123.45ﾟ";
    QTest::newRow("negative") << -12.3456 << "-12.34ﾟ";
    QTest::newRow("whole") << 45.0 << "45ﾟ";
    QTest::newRow("small fixed") << 0.0001234 << "0.0001ﾟ";
    QTest::newRow("scientific shows 0") << 0.00001234 << "0ﾟ";
    QTest::newRow("horizon noise") << 2.8996e-15 << "0ﾟ";
    QTest::newRow("negative noise") << -1.2e-14 << "0ﾟ";
}

void TestCore::degreeTextCut()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(degreeText(value)), text);
}

// Hour angles are in days, and whole days make no difference: 0.75, 1.75 and -0.25 are all 18 h.
// Azimuth counts from south through west, so 3 h and 21 h share an altitude and have azimuths that
// add up to 360°. In these rows Keep goes with azimuths from 0° to 90° and Hide with those beyond.
void TestCore::altitudeAzimuth_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("hourAngle");
    QTest::addColumn<double>("declination");
    QTest::addColumn<QString>("altitude");
    QTest::addColumn<QString>("azimuth");
    QTest::addColumn<int>("warning");
    const int keep = int(Warning::Keep), hide = int(Warning::Hide);
    QTest::newRow("3 h") << 34.26 << 1.125 << 20.0 << "47.877ﾟ" << "82.169ﾟ" << keep;
    QTest::newRow("6 h") << 34.26 << 1.25 << 20.0 << "11.101ﾟ" << "106.74ﾟ" << hide;
    QTest::newRow("15 h") << 34.26 << 1.625 << 20.0 << "-20.89ﾟ" << "225.33ﾟ" << hide;
    QTest::newRow("21 h") << 34.26 << 1.875 << 20.0 << "47.877ﾟ" << "277.83ﾟ" << hide;
    QTest::newRow("0.75") << 34.26 << 0.75 << 20.0 << "11.101ﾟ" << "253.25ﾟ" << hide;
    QTest::newRow("1.75") << 34.26 << 1.75 << 20.0 << "11.101ﾟ" << "253.25ﾟ" << hide;
    QTest::newRow("-0.25") << 34.26 << -0.25 << 20.0 << "11.101ﾟ" << "253.25ﾟ" << hide;
    // On the meridian the altitude is 90 - latitude + declination: 90 - 34.26 + 20 = 75.74, due
    // south.
    QTest::newRow("on the meridian") << 34.26 << 1.0 << 20.0 << "75.74ﾟ" << "0ﾟ" << keep;
    QTest::newRow("meridian before any calculation") << 34.26 << 0.0 << 0.0 << "55.74ﾟ" << "0ﾟ" << keep;
    QTest::newRow("on the horizon") << 0.0 << 1.25 << 0.0 << "0ﾟ" << "90ﾟ" << keep;
}

void TestCore::altitudeAzimuth()
{
    QFETCH(double, latitude);
    QFETCH(double, hourAngle);
    QFETCH(double, declination);
    QFETCH(QString, altitude);
    QFETCH(QString, azimuth);
    QFETCH(int, warning);
    const AltAzResult r = altAz(latitude, hourAngle, declination);
    QCOMPARE(QString::fromStdString(r.altitudeText), altitude);
    QCOMPARE(QString::fromStdString(r.azimuthText), azimuth);
    QCOMPARE(int(r.warning), warning);
}

void TestCore::altAzNeverShowsNaN()
{
    // The zenith and the poles put the arcsine and arccosine arguments at their
    // limits, where rounding can push them outside -1..1.
    for (double lat : {90.0, -90.0, 34.26, 0.0})
        for (double dec : {lat, 89.9999, -89.0, 0.0})
            for (double ha : {1.0, 1.5, 0.0, 1.25, 2.9999999})
            {
                // The first declination equals the latitude, and hour angles 1.0 and 0.0 are the
                // meridian, so those pairs put the object right at the zenith.
                const AltAzResult r = altAz(lat, ha, dec);
                const QString text = QString::fromStdString(r.altitudeText + r.azimuthText);
                QVERIFY2(!text.contains("NAN") && !text.contains("INF"),
                         qPrintable(QStringLiteral("lat %1 dec %2 ha %3: %4").arg(lat).arg(dec).arg(ha).arg(text)));
                // The numbers are checked apart from the texts, because a cut or replaced text
                // could hide a value that is not finite.
                QVERIFY(std::isfinite(r.altitude) && std::isfinite(r.azimuth));
            }
}

void TestCore::altAzAgreesWithErfa()
{
    // ERFA measures the azimuth from north through east; this program from south
    // towards west.
    int compared = 0;
    for (double lat = -80; lat <= 80; lat += 20)
        for (double dec = -80; dec <= 80; dec += 10)
            for (int hour = 0; hour < 24; ++hour) {
                // One day is added because altAz expects it, and a hundredth of a day (14.4
                // minutes) keeps hour 0 off the meridian, where the azimuth jumps between 0° and
                // 360°.
                const double ha = hour / 24.0 + 1.0 + 0.01;
                double az = 0, el = 0;
                // ERFA takes radians and an hour angle without the added day.
                eraHd2ae((ha - 1.0) * 2 * M_PI, dec * M_PI / 180, lat * M_PI / 180, &az, &el);
                const double elDeg = el * 180 / M_PI;
                if (elDeg > 85)
                    continue; // the azimuth is ill-defined near the zenith
                // Half a turn moves the zero from north to south: west is 270° for ERFA, and 270 +
                // 180 = 450 leaves 90.
                double azSouth = std::fmod(az * 180 / M_PI + 180.0, 360.0);
                const AltAzResult r = altAz(lat, ha, dec);
                double diff = std::fabs(r.azimuth - azSouth);
                // Takes the shorter way round the circle, so that 359.99999999° and 0.00000001°
                // count as close.
                diff = std::min(diff, 360 - diff);
                // The azimuth gets the looser limit because rounding errors in it grow as the
                // altitude nears the zenith, and because an arccosine loses digits near its
                // limits.
                QVERIFY2(std::fabs(r.altitude - elDeg) < 1e-9 && diff < 1e-7,
                         qPrintable(QStringLiteral("lat %1 dec %2 hour %3: alt %4 vs %5, az %6 vs %7")
                                        .arg(lat).arg(dec).arg(hour).arg(r.altitude).arg(elDeg)
                                        .arg(r.azimuth).arg(azSouth)));
                ++compared;
            }
    // The grid has 9 × 17 × 24 = 3672 points. This keeps the test from passing with hardly
    // anything compared, should the loops or the zenith cut be changed.
    QVERIFY(compared > 1000);
}

// The sign is split off, the whole degrees carry no padding and the hundredths have at least two
// digits. The hundredths are rounded, not cut, since a value such as 135.05 is not exact in
// binary.
void TestCore::pointSplit_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("hundredths");
    QTest::newRow("west") << -135.15 << true << "135" << "15";
    QTest::newRow("leading zero") << 135.05 << false << "135" << "05";
    QTest::newRow("zero") << 0.0 << false << "0" << "00";
    // 99.9 hundredths round to 100 and are not carried into the degrees. joinCoordinate accepts
    // that: 135 and 100 join to 136.
    QTest::newRow("rounds up to 100") << 135.999 << false << "135" << "100";
    QTest::newRow("latitude") << 34.26 << false << "34" << "26";
    QTest::newRow("south") << -33.9 << true << "33" << "90";
}

void TestCore::pointSplit()
{
    QFETCH(double, value);
    QFETCH(bool, negative);
    QFETCH(QString, whole);
    QFETCH(QString, hundredths);
    const PointFields f = splitCoordinate(value);
    QCOMPARE(f.negative, negative);
    QCOMPARE(QString::fromStdString(f.whole), whole);
    QCOMPARE(QString::fromStdString(f.hundredths), hundredths);
}

// The inverse of splitCoordinate. One digit in the fraction means tenths, two mean hundredths, and
// an empty fraction counts as 0.
void TestCore::pointJoin_data()
{
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<double>("value");
    QTest::newRow("west") << "135" << "15" << true << -135.15;
    QTest::newRow("hundredths") << "135" << "05" << false << 135.05;
    QTest::newRow("tenths") << "135" << "5" << false << 135.5;
    QTest::newRow("50") << "135" << "50" << false << 135.5;
    QTest::newRow("100 adds a degree") << "135" << "100" << false << 136.0;
    // An unreadable whole part gives the default the caller passed, here 999, which can be neither
    // a longitude nor a latitude.
    QTest::newRow("empty whole") << "" << "00" << false << 999.0;
    QTest::newRow("empty fraction") << "34" << "" << false << 34.0;
}

void TestCore::pointJoin()
{
    QFETCH(QString, whole);
    QFETCH(QString, fraction);
    QFETCH(bool, negative);
    QFETCH(double, value);
    const double v = joinCoordinate(whole.toStdString(), fraction.toStdString(), negative, 999);
    QVERIFY2(std::fabs(v - value) < 1e-12, qPrintable(QString::number(v, 'g', 17)));
    // The 15-digit texts must agree as well, so that 135.05 never turns up as 135.049999999999
    // where the number is shown.
    QCOMPARE(QString::fromStdString(generalNumberText(v)), QString::fromStdString(generalNumberText(value)));
}

// Each coordinate is judged on its own: one that is out of range is replaced by its default,
// 135.15 or 34.26, and adds one beep.
void TestCore::pointCheck()
{
    CheckedPoint p = checkPoint(200, 95);
    QCOMPARE(p.longitude, 135.15);
    QCOMPARE(p.latitude, 34.26);
    QCOMPARE(p.beeps, 2);
    // The limits themselves are valid, so both values stay and nothing beeps.
    p = checkPoint(-180, -90);
    QCOMPARE(p.longitude, -180.0);
    QCOMPARE(p.latitude, -90.0);
    QCOMPARE(p.beeps, 0);
    p = checkPoint(180.5, 90.01);
    QCOMPARE(p.beeps, 2);
    // Comparisons with NaN are false, so a check that only looks for too small or too large would
    // let it through. It has to count as out of range, while the good latitude adds no beep.
    p = checkPoint(std::nan(""), 10);
    QCOMPARE(p.longitude, 135.15);
    QCOMPARE(p.beeps, 1);
}

// Offsets are the seconds to add to local time to reach UTC, so the sign turns over in the text:
// -32400 s is 9 h east, "+09". Zero has a text of its own, and the colon is full-width.
void TestCore::zone_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");
    QTest::newRow("Japan") << -32400 << "+09：00";
    QTest::newRow("Pacific") << 28800 << "-08：00";
    QTest::newRow("India") << -19800 << "+05：30";
    QTest::newRow("Greenwich") << 0 << "GMT";
}

void TestCore::zone()
{
    QFETCH(int, offset);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(zoneText(offset)), text);
}

void TestCore::keyFilter()
{
    for (char32_t c = U'0'; c <= U'9'; ++c)
        QVERIFY(isEntryKeyAccepted(c));
    // Backspace, Enter, Escape, Ctrl+V and Delete arrive as control characters; refusing them
    // would leave the field without editing or pasting.
    for (char32_t c : {U'\b', U'\r', U'\x1b', U'\x16', U'\x7f'})
        QVERIFY(isEntryKeyAccepted(c));
    // Signs and the point are refused as keys, although toIntDef can read a sign. Full-width
    // digits are refused too, in line with toIntDef.
    for (char32_t c : {U'a', U' ', U'-', U'+', U'.', U'\xe9', U'５', U'ｱ'})
        QVERIFY(!isEntryKeyAccepted(c));
}

// Only the right end is trimmed, of blanks and control characters. The full-width space is three
// UTF-8 bytes of 0x80 and above; comparing them as signed chars with a blank would take them for
// control characters and eat into the text.
void TestCore::memoTrim_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("blanks around") << "  abc  " << "  abc";
    QTest::newRow("only blanks") << "   " << "";
    QTest::newRow("full-width space kept") << "アンドロメダ　" << "アンドロメダ　";
    QTest::newRow("control characters") << "M31\t\r\n" << "M31";
    QTest::newRow("empty") << "" << "";
}

void TestCore::memoTrim()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(QString::fromStdString(trimRightBlanks(text.toStdString())), trimmed);
}

// The one root finder of every crossing: to within a second on smooth functions and
// on jumps (a wall of the horizon), and on a jump as quickly as halving would, however
// lopsided the values either side of it.
void TestCore::crossing_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<qint64>("root");   // ms
    QTest::addColumn<qint64>("end");    // the bracket is [0, end]
    QTest::addColumn<qint64>("within"); // ms of the root
    QTest::addColumn<int>("most");      // evaluations at most
    constexpr qint64 day = 86'400'000;
    // On a straight line interpolation lands on the root almost at once, hence the small budget of
    // 4 evaluations.
    QTest::newRow("rising line") << 0 << qint64(3'456'789) << qint64(7'200'000) << qint64(1) << 4;
    QTest::newRow("setting line") << 1 << qint64(1'234'567) << qint64(3'600'000) << qint64(1) << 4;
    QTest::newRow("an altitude near the horizon") << 2 << qint64(0) << qint64(7'200'000) << qint64(1) << 8;
    QTest::newRow("a wall in two minutes") << 3 << qint64(77'777) << qint64(120'000) << qint64(1000) << 20;
    // Halving a day down to a second takes 17 steps (86400 is under 2^17), so 40 allows a little
    // over two evaluations for each. The values -100 and 0.001 are the hard case for plain
    // interpolation: its first guess would fall 864 ms from the end of the day, and it would go on
    // creeping from there.
    QTest::newRow("a wall, lopsided, in a day") << 4 << qint64(54'321'987) << day << qint64(1000) << 40;
    QTest::newRow("a wall, lopsided the other way") << 5 << qint64(1'234) << day << qint64(1000) << 40;
}

void TestCore::crossing()
{
    QFETCH(int, shape);
    QFETCH(qint64, root);
    QFETCH(qint64, end);
    QFETCH(qint64, within);
    QFETCH(int, most);
    // An altitude over a day, a degree of it crossed: its root by asin.
    const double period = 86'164'091.0;
    const double level = 0.3;
    // Replaces the 0 in the table, as the root depends on period and level: about 4'178'000 ms,
    // inside the bracket of 7'200'000. It has to be set before f is first called, since f reads
    // root by reference.
    if (shape == 2)
        root = std::llround(std::asin(level) / (2 * M_PI) * period);
    int evaluations = 0;
    // Counts its own calls, so that the cost of a search can be checked as well as its result. In
    // the wall shapes the root itself belongs to the positive side, so the jump lies between root
    // - 1 and root.
    auto f = [&](std::int64_t t) {
        ++evaluations;
        const double x = double(t - root);
        switch (shape) {
        case 0:
            return x / 1e6;
        case 1:
            return -x / 1e6;
        case 2:
            return std::sin(2 * M_PI * double(t) / period) - level;
        case 3:
            return x < 0 ? -1.0 : 1.0;
        case 4:
            return x < 0 ? -100.0 : 0.001;
        default:
            return x < 0 ? -0.001 : 100.0;
        }
    };
    // crossingBetween is handed the values at both ends, which must differ in sign as they do for
    // each shape here. The counter is cleared after these two calls so that the budget covers the
    // search alone.
    const double fa = f(0), fb = f(end);
    evaluations = 0;
    const std::int64_t found = crossingBetween(f, 0, fa, end, fb);
    QVERIFY2(std::llabs(found - root) <= within,
             qPrintable(QStringLiteral("%1 ms from the root").arg(found - root)));
    QVERIFY2(evaluations <= most, qPrintable(QStringLiteral("%1 evaluations").arg(evaluations)));
}

// The guiless main makes a QCoreApplication, so the tests run without a display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCore)
#include "test_core.moc"
