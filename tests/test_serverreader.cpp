// What a server sends, as RYX reads it before libindi does: whole elements handed on,
// the limits of nesting, size and BLOBs, device messages taken out, numbers that are
// none replaced, malformed parts dropped and the stream read on. Each case is read
// whole and a byte at a time, with the same outcome.
#include <QtTest>

#include "telescope/serverreader.h"

using telescope::ReaderOutput;
using telescope::ServerReader;
using telescope::StreamLimit;

Q_DECLARE_METATYPE(telescope::StreamLimit)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

const std::string good = R"(<setNumberVector device="Mount" name="EQUATORIAL_EOD_COORD" state="Ok">)"
                         R"(<oneNumber name="RA">5.5</oneNumber><oneNumber name="DEC">-5</oneNumber></setNumberVector>)";

std::string nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}

std::string number(const std::string &ra)
{
    return R"(<setNumberVector device="Mount" name="EQUATORIAL_EOD_COORD" state="Ok"><oneNumber name="RA">)" + ra
           + R"(</oneNumber><oneNumber name="DEC">-5</oneNumber></setNumberVector>)";
}

struct Read {
    ReaderOutput out;
    StreamLimit limit = StreamLimit::None;
};

Read readAll(const std::string &bytes, bool byteByByte)
{
    ServerReader reader;
    Read r;
    if (byteByByte)
        for (const char c : bytes)
            reader.read(std::string_view(&c, 1), r.out);
    else
        reader.read(bytes, r.out);
    r.limit = reader.limit();
    return r;
}

} // namespace

class TestServerReader : public QObject {
    Q_OBJECT
private slots:
    void numbers_data();
    void numbers();
    void stream_data();
    void stream();
    void messagesTakenOut();
    void unreadableNumbers();
    void endlessElement();
};

void TestServerReader::numbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<double>>("value");
    const std::optional<double> none;
    QTest::newRow("decimal") << QByteArray("5.5") << std::optional<double>(5.5);
    QTest::newRow("white space around") << QByteArray("\n   -12.25  \n") << std::optional<double>(-12.25);
    QTest::newRow("exponent") << QByteArray("1.5e-05") << std::optional<double>(1.5e-05);
    QTest::newRow("leading point") << QByteArray("+.5") << std::optional<double>(0.5);
    QTest::newRow("hours and minutes") << QByteArray("5:30") << std::optional<double>(5.5);
    QTest::newRow("sexagesimal, negative") << QByteArray("-5:30:36") << std::optional<double>(-5.51);
    QTest::newRow("seconds with a fraction") << QByteArray("0:0:36.0") << std::optional<double>(0.01);
    QTest::newRow("letters") << QByteArray("abc") << none;
    QTest::newRow("empty") << QByteArray("") << none;
    QTest::newRow("blank") << QByteArray("  \n ") << none;
    QTest::newRow("two numbers") << QByteArray("1 2") << none;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << none;
    QTest::newRow("not a number") << QByteArray("nan") << none;
    QTest::newRow("infinity") << QByteArray("inf") << none;
    QTest::newRow("overflowing") << QByteArray("1e999") << none;
    QTest::newRow("an entity") << QByteArray("&lol9;") << none;
    QTest::newRow("a colon too many") << QByteArray("1:2:3:4") << none;
    QTest::newRow("nothing after the colon") << QByteArray("12:") << none;
    QTest::newRow("a point alone") << QByteArray(".") << none;
    QTest::newRow("a unit after") << QByteArray("5.5h") << none;
}

// A number is a plain decimal or a sexagesimal one with colons, finite: nothing else
// is read as one.
void TestServerReader::numbers()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<double>, value);
    const std::optional<double> read = telescope::readIndiNumber(text.toStdString());
    QCOMPARE(read.has_value(), value.has_value());
    if (value)
        QVERIFY2(std::fabs(*read - *value) < 1e-12, qPrintable(QString::number(*read, 'g', 17)));
}

void TestServerReader::stream_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("forward");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<StreamLimit>("limit");
    const QByteArray g = QByteArray::fromStdString(good);
    QTest::newRow("a whole element") << g << g + "\n" << false << StreamLimit::None;
    QTest::newRow("two, with white space between") << "  " + g + "\n\n" + g << g + "\n" + g + "\n" << false
                                                   << StreamLimit::None;
    QTest::newRow("an element not yet ended waits") << g.left(g.size() - 3) << QByteArray() << false << StreamLimit::None;
    QTest::newRow("an empty element") << QByteArray("<delProperty device=\"Mount\"/>")
                                      << QByteArray("<delProperty device=\"Mount\"/>\n") << false << StreamLimit::None;
    QTest::newRow("16 deep") << QByteArray::fromStdString(nested(16)) << QByteArray::fromStdString(nested(16)) + "\n"
                             << false << StreamLimit::None;
    QTest::newRow("17 deep") << g + QByteArray::fromStdString(nested(17)) + g << g + "\n" << false
                             << StreamLimit::Nesting;
    QTest::newRow("300,000 deep") << QByteArray::fromStdString(std::string(300'000 * 3, 'x')).replace("xxx", "<a>")
                                  << QByteArray() << false << StreamLimit::Nesting;
    QTest::newRow("a BLOB") << g + "<setBLOBVector device=\"CCD\" name=\"CCD1\"><oneBLOB name=\"CCD1\" size=\"3\">AAAA"
                            << g + "\n" << false << StreamLimit::Blob;
    QTest::newRow("a BLOB's definition is no BLOB")
        << QByteArray("<defBLOBVector device=\"CCD\" name=\"CCD1\"><defBLOB name=\"CCD1\"/></defBLOBVector>")
        << QByteArray("<defBLOBVector device=\"CCD\" name=\"CCD1\"><defBLOB name=\"CCD1\"/></defBLOBVector>\n") << false
        << StreamLimit::None;
    QTest::newRow("malformed among good") << g + "<setNumberVector device=\"Mount\"><oneNumber name=\"RA\">6<oneNumber>"
                                                 "</setNumberVector>\n<<<>>>&&\n" + g
                                          << g + "\n" + g + "\n" << true << StreamLimit::None;
    QTest::newRow("an end tag that does not match") << "<a><b></a></b>" + g << g + "\n" << true << StreamLimit::None;
    QTest::newRow("text between elements") << "garbage" + g << g + "\n" << true << StreamLimit::None;
    QTest::newRow("an entity XML does not know") << "<a x=\"&lol9;\"/>" + g << g + "\n" << true << StreamLimit::None;
    QTest::newRow("entities XML knows") << QByteArray("<a x=\"&amp;&lt;&#65;&#x42;\">&gt;</a>")
                                        << QByteArray("<a x=\"&amp;&lt;&#65;&#x42;\">&gt;</a>\n") << false
                                        << StreamLimit::None;
    QTest::newRow("an escape character") << "<a x=\"\x1b[31m\"/>" + g << g + "\n" << true << StreamLimit::None;
    QTest::newRow("an escape character by reference") << "<a>&#27;[31m</a>" + g << g + "\n" << true
                                                      << StreamLimit::None;
    QTest::newRow("a quote within the other quotes") << QByteArray("<a x='\"' y=\"'\"/>")
                                                     << QByteArray("<a x='\"' y=\"'\"/>\n") << false << StreamLimit::None;
    QTest::newRow("'<' in an attribute") << "<a x=\"<b>\"/>" + g << g + "\n" << true << StreamLimit::None;
    QTest::newRow("a declaration") << "<?xml version=\"1.0\"?>" + g << g + "\n" << true << StreamLimit::None;
}

// Only whole, well-formed elements within the limits reach libindi; past a limit
// nothing more does.
void TestServerReader::stream()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, forward);
    QFETCH(bool, dropped);
    QFETCH(StreamLimit, limit);
    for (const bool byteByByte : {false, true}) {
        const Read r = readAll(bytes.toStdString(), byteByByte);
        QCOMPARE(QByteArray::fromStdString(r.out.forward), forward);
        QCOMPARE(r.out.dropped, dropped);
        QCOMPARE(r.limit, limit);
        QVERIFY(r.out.messages.empty());
    }
}

// libindi would keep every message it is given: the reader hands them over itself and
// takes them out of what libindi sees, the message attribute of a property too.
void TestServerReader::messagesTakenOut()
{
    const std::string bytes = R"(<message device="Mount" timestamp="2026-12-16T16:35:41" message="Slewing &amp; tracking"/>)"
                              R"(<setNumberVector device="Mount" name="EQUATORIAL_EOD_COORD" state="Busy" )"
                              R"(message='Goto &#8594; M42' timeout="60"><oneNumber name="RA">6</oneNumber>)"
                              R"(</setNumberVector><message message="from the server"/>)";
    for (const bool byteByByte : {false, true}) {
        const Read r = readAll(bytes, byteByByte);
        QCOMPARE(r.out.forward, std::string(R"(<setNumberVector device="Mount" name="EQUATORIAL_EOD_COORD" state="Busy" )"
                                            R"(timeout="60"><oneNumber name="RA">6</oneNumber></setNumberVector>)"
                                            "\n"));
        QCOMPARE(r.out.messages.size(), std::size_t{3});
        QCOMPARE(r.out.messages[0].device, std::string("Mount"));
        QCOMPARE(r.out.messages[0].timestamp, std::string("2026-12-16T16:35:41"));
        QCOMPARE(r.out.messages[0].text, std::string("Slewing & tracking"));
        QCOMPARE(r.out.messages[1].text, std::string("Goto → M42"));
        QCOMPARE(r.out.messages[2].device, std::string());
        QCOMPARE(r.out.messages[2].text, std::string("from the server"));
        QVERIFY(!r.out.dropped);
    }
    // A message as long as an element may be is kept to its first thousand bytes.
    const Read longOne = readAll("<message message=\"" + std::string(500'000, 'x') + "\"/>", false);
    QCOMPARE(longOne.out.messages.size(), std::size_t{1});
    QCOMPARE(longOne.out.messages[0].text, std::string(1000, 'x') + "…");
}

// A number that is none reaches libindi as "nan", and is told with where it was.
void TestServerReader::unreadableNumbers()
{
    for (const char *text : {"abc", "", "1 2", "0x10", "&lol9;"}) {
        const Read r = readAll(number(text), false);
        QCOMPARE(r.out.forward, number("nan") + "\n");
        QCOMPARE(r.out.unreadable.size(), std::size_t{1});
        QCOMPARE(r.out.unreadable[0].device, std::string("Mount"));
        QCOMPARE(r.out.unreadable[0].property, std::string("EQUATORIAL_EOD_COORD"));
        QCOMPARE(r.out.unreadable[0].element, std::string("RA"));
        QCOMPARE(r.out.unreadable[0].text, std::string(text));
    }
    // libindi reads decimals alone: a sexagesimal number reaches it as one.
    const Read sexagesimal = readAll(number(" 05:30:36 "), false);
    QCOMPARE(sexagesimal.out.forward, number("5.5099999999999998") + "\n");
    QVERIFY(sexagesimal.out.unreadable.empty());
    // A number element holds its text, nothing else.
    const Read inner = readAll(number("<b/>5") + good, false);
    QCOMPARE(inner.out.forward, good + "\n");
    QVERIFY(inner.out.dropped);
}

// An attribute, a text or an element without end: read no further than 1 MiB.
void TestServerReader::endlessElement()
{
    ServerReader reader;
    ReaderOutput out;
    reader.read(good, out);
    reader.read("<setTextVector device=\"Mount\" name=\"X\" message=\"", out);
    const std::string chunk(64 * 1024, 'y');
    int chunks = 0;
    while (reader.limit() == StreamLimit::None && chunks < 100) {
        reader.read(chunk, out);
        ++chunks;
    }
    QCOMPARE(reader.limit(), StreamLimit::ElementSize);
    QCOMPARE(chunks, 16);
    QCOMPARE(out.forward, good + "\n");
    reader.read(good, out);
    QCOMPARE(out.forward, good + "\n");
}

QTEST_GUILESS_MAIN(TestServerReader)
#include "test_serverreader.moc"
