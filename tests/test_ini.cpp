// The INI layer: CP932 text, the reading and writing conventions, and how writes
// behave when the system refuses them or the writer dies midway.
#include "platform/cp932.h"
#include "platform/inifile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::IniFile;
using platform::IniWriteError;

using testfiles::readBytes;
using testfiles::writeBytes;

namespace {

// The tables spell CP932 bytes as hex so that the source needs no raw bytes. QByteArray::fromHex
// skips characters that are not hex digits instead of reporting them, so a mistyped digit shortens
// the expected bytes without any error here.
QByteArray fromHex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// A sparse file: costs no disk however large it claims to be.
bool makeSparse(const QString &path, const QByteArray &head, qint64 size)
{
    // The head has to be written first: truncate() then sets the length, and where that lies past
    // the end the gap reads as zero bytes while taking no blocks on file systems with sparse
    // files. The entries in the head stay at the front of the file.
    if (!writeBytes(path, head))
        return false;
    return ::truncate(QFile::encodeName(path).constData(), size) == 0;
}

// "[A]\r\nk=v\r\n" padded with a comment line to exactly `size` bytes.
QByteArray paddedIni(qint64 size)
{
    // The head is 11 bytes: 5 for the header line, 5 for the entry and 1 for the semicolon, so
    // size must be at least 11. For size 100 the comment gets 89 x's. The last line has no line
    // end, which keeps the length exact.
    QByteArray bytes("[A]\r\nk=v\r\n;");
    bytes.append(QByteArray(size - bytes.size(), 'x'));
    return bytes;
}

// A read that blocks (a FIFO opened for reading waits for a writer) must fail the
// test rather than hang it.
struct BlockGuard {
    // SIGALRM is not caught here, so after 20 seconds its default action ends the whole test
    // program and not just the current case. The destructor cancels the alarm, also when a failed
    // QVERIFY returns early, so later tests are not hit by it.
    BlockGuard() { ::alarm(20); }
    ~BlockGuard() { ::alarm(0); }
};

// The memo of the round-trip cases, with WAVE DASH as Linux input methods type it.
const QString kMemo = QStringLiteral("アンドロメダ銀河\u301CM31\uFF9F");
// Must stay in step with kMemo: six kana and two kanji of two bytes each, 8160 for the wave dash,
// 4d3331 for M31 and the single byte df for U+FF9F, 22 bytes in all. It covers one-byte and
// two-byte characters in one string.
const char *const kMemoCp932 = "834183938368838d8381835f8be289cd81604d3331df";

// A hand-written file: odd spacing, quotes, duplicates, comments, blank lines, mixed
// case, a section in LF lines and a last line without a line end.
const QByteArray kOddFile = QByteArray(
    "; leading comment\r\n"
    "orphan=before any section\r\n"
    "[Odd]\r\n"
    "  Spaced   =   value with blanks  \t\r\n"
    "Tabbed\t=\tx\r\n"
    "dq=\"  quoted  \"\r\n"
    "sq='single'\r\n"
    "mixed=\"not matched'\r\n"
    "lonely=\"\r\n"
    "KEY=first\r\n"
    "key=second\r\n"
    ";hidden=comment\r\n"
    "  ;indented=comment\r\n"
    "empty=\r\n"
    "blankonly=   \r\n"
    "eq=a=b\r\n"
    "noequals line\r\n"
    "=no key\r\n"
    "\r\n"
    "[odd]\r\n"
    "second=duplicate section\r\n"
    "[Other]\n"
    "jp=") + fromHex(kMemoCp932) + QByteArray("\n"
    "[Commented]\r\n"
    "; only=a comment\r\n"
    "\r\n"
    "[NoKeys]\r\n"
    "just text\r\n"
    "=\r\n"
    "[ Spaced Section ]\r\n"
    "last=no line end");

} // namespace

// Qt Test runs the private slots in the order declared and pairs a slot with the one of the same
// name ending in _data, whose rows it feeds in one by one through QFETCH. The class has no fields:
// file tests make their own QTemporaryDir, so no test depends on files another one left.
class TestIni : public QObject {
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void holdsExactly_data();
    void holdsExactly();
    void memoRoundTripsThroughFile();

    void readString_data();
    void readString();
    void lineEnds_data();
    void lineEnds();
    void sectionHasKeys_data();
    void sectionHasKeys();
    void valueCut_data();
    void valueCut();
    void readBool_data();
    void readBool();
    void readFloat_data();
    void readFloat();
    void numbersAndBooleansWritten();

    void write_data();
    void write();
    void writeCreatesFile();
    void writeSeesChangesMadeInBetween();
    void batchWritesAsSeparateWritesWould();
    void batchRetriedEntryByEntry_data();
    void batchRetriedEntryByEntry();

    void nonRegularReadsAsMissing_data();
    void nonRegularReadsAsMissing();
    void sizeCap_data();
    void sizeCap();
    void saveBeyondCapRefused_data();
    void saveBeyondCapRefused();
    void fileAtCapInBoundedMemory();
    void refusedTargetIsLeftAlone_data();
    void refusedTargetIsLeftAlone();
    void parentIsPlainFile();
    void mountedFailure_data();
    void mountedFailure();
    void readOnlyFolder();
    void killedWriterLeavesWholeFile();
};

// ---------------------------------------------------------------- CP932

void TestIni::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("Hour=12") << QByteArray("Hour=12");
    QTest::newRow("kana and kanji") << kMemo << fromHex(kMemoCp932);
    QTest::newRow("half-width katakana") << QStringLiteral("\uFF71\uFF9F") << fromHex("b1df");
    // This row and the next give the same two bytes from different characters. Encoding is
    // therefore many-to-one, and decoding has to settle on one of them; decode_data fixes which.
    QTest::newRow("wave dash") << QStringLiteral("\u301C") << fromHex("8160");
    QTest::newRow("full-width tilde") << QStringLiteral("\uFF5E") << fromHex("8160");
    QTest::newRow("minus sign") << QStringLiteral("\u2212") << fromHex("817c");
    QTest::newRow("double vertical line") << QStringLiteral("\u2016") << fromHex("8161");
    QTest::newRow("em dash") << QStringLiteral("\u2014") << fromHex("815c");
    QTest::newRow("cent") << QStringLiteral("\u00A2") << fromHex("8191");
    QTest::newRow("pound") << QStringLiteral("\u00A3") << fromHex("8192");
    QTest::newRow("not") << QStringLiteral("\u00AC") << fromHex("81ca");
    // An unmappable character costs one question mark (3f) and nothing else: a, ?, b and the two
    // bytes 8be2 remain. Encoding neither stops nor drops the text after it.
    QTest::newRow("unmappable keeps the rest") << QStringLiteral("a\u00E9b\u9280") << fromHex("613f628be2");
    // The emoji is two UTF-16 units in a QString, so an encoder going unit by unit would give two
    // question marks. The pair has to be taken together.
    QTest::newRow("emoji is one ?") << QStringLiteral("x\U0001F600y") << QByteArray("x?y");
    // Half a surrogate pair gives one question mark and must not swallow the z behind it. The next
    // row puts the stray half last, where looking ahead for its partner would run past the end of
    // the text.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("z") << QByteArray("?z");
    QTest::newRow("lone surrogate at end") << QStringLiteral("\u9280") + QChar(0xDC00) << fromHex("8be23f");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestIni::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Comparing as hex makes a failure readable, since the raw bytes are mostly not printable.
    QCOMPARE(platform::toCp932(text).toHex(), bytes.toHex());
}

void TestIni::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("ascii") << QByteArray("[RA]\r\n") << QStringLiteral("[RA]\r\n");
    QTest::newRow("kana and kanji") << fromHex(kMemoCp932) << kMemo;
    QTest::newRow("half-width katakana") << fromHex("df") << QStringLiteral("\uFF9F");
    // 8160 comes back as U+301C, not U+FF5E, although both encode to it. The choice keeps text
    // typed on Linux unchanged through a write and a read, as kMemo needs.
    QTest::newRow("0x8160 as typed on Linux") << fromHex("8160") << QStringLiteral("\u301C");
    QTest::newRow("0x817C") << fromHex("817c") << QStringLiteral("\u2212");
    QTest::newRow("0x8161") << fromHex("8161") << QStringLiteral("\u2016");
    QTest::newRow("0x815C") << fromHex("815c") << QStringLiteral("\u2014");
    QTest::newRow("0x8191 0x8192 0x81CA") << fromHex("8191819281ca") << QStringLiteral("\u00A2\u00A3\u00AC");
    // 80 and ff stand for no character and each turns into one U+FFFD, while the valid bytes
    // around them survive: A, bad, B, blank, bad, C.
    QTest::newRow("undefined single bytes") << fromHex("41804220ff43") << QStringLiteral("A") + bad + "B " + bad + "C";
    // 81 opens a double-byte character, but 0d cannot be its second half. If the decoder took both
    // bytes as a pair, the CR would vanish, so the lead byte alone becomes U+FFFD and the line end
    // stays.
    QTest::newRow("lead byte before line end") << fromHex("810d0a41") << bad + QStringLiteral("\r\nA");
    QTest::newRow("lead byte at end") << fromHex("4181") << QStringLiteral("A") + bad;
    // Here the second byte, 40, is a possible trail byte, so 85 and 40 are consumed together and
    // give one U+FFFD, not one U+FFFD and an @. Decoding goes on with 41.
    QTest::newRow("unassigned pair is one character") << fromHex("854041") << bad + QStringLiteral("A");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestIni::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(platform::fromCp932(bytes), text);
}

void TestIni::holdsExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("held");
    QTest::newRow("ascii") << QStringLiteral("/home/obs/m31.ini") << true;
    QTest::newRow("kana and kanji") << kMemo << true;
    QTest::newRow("wave dash as typed on Linux") << QStringLiteral("a\u301Cb") << true;
    // U+FF5E encodes without a question mark, yet 8160 decodes to U+301C. Checking for unmappable
    // characters is therefore not enough; the text has to come back the same.
    QTest::newRow("full-width tilde reads back as wave dash") << QStringLiteral("a\uFF5Eb") << false;
    QTest::newRow("accented letter") << QStringLiteral("jos\u00E9") << false;
    QTest::newRow("Hangul") << QStringLiteral("\uCC9C\uCCB4") << false;
    QTest::newRow("emoji") << QStringLiteral("x\U0001F52Dy") << false;
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << false;
    // A real question mark is held exactly, so the answer cannot be found by looking for ? in the
    // encoded bytes, where it would be confused with a replaced character.
    QTest::newRow("question mark itself") << QStringLiteral("?") << true;
    QTest::newRow("empty") << QString() << true;
}

void TestIni::holdsExactly()
{
    QFETCH(QString, text);
    QFETCH(bool, held);
    QCOMPARE(platform::cp932HoldsExactly(text), held);
}

void TestIni::memoRoundTripsThroughFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("memo.ini");
    IniFile(path).writeString("Data", "Memo", kMemo);
    // The bytes on disk are checked as well as the text read back, because an encoder and a
    // decoder that were wrong in matching ways would still pass the round trip.
    QCOMPARE(readBytes(path), QByteArray("[Data]\r\nMemo=") + fromHex(kMemoCp932) + "\r\n");
    QCOMPARE(IniFile(path).readString("Data", "Memo", "default"), kMemo);
}

// ---------------------------------------------------------------- reading

void TestIni::readString_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // This text occurs nowhere in kOddFile, so a row expecting it shows that no entry was found.
    // That is what separates a missing key from the rows for empty and blank values, which expect
    // an empty string.
    const QString def = QStringLiteral("<default>");
    QTest::newRow("blanks trimmed around key and value") << "Odd" << "Spaced" << "value with blanks";
    QTest::newRow("names ignore letter case") << "oDD" << "SPACED" << "value with blanks";
    QTest::newRow("tabs are blanks") << "Odd" << "tabbed" << "x";
    QTest::newRow("double quotes removed, inside kept") << "Odd" << "dq" << "  quoted  ";
    QTest::newRow("single quotes removed") << "Odd" << "sq" << "single";
    QTest::newRow("unmatched quotes kept") << "Odd" << "mixed" << "\"not matched'";
    // The value is a single quote character that is both first and last. Stripping a pair needs at
    // least two characters, so it stays.
    QTest::newRow("a lone quote is no pair") << "Odd" << "lonely" << "\"";
    QTest::newRow("first duplicate key counts") << "Odd" << "Key" << "first";
    QTest::newRow("comment never matches") << "Odd" << "hidden" << def;
    // Asks for the key as it would look if the comment line were split at its =. The semicolon has
    // to rule the line out before any key is compared.
    QTest::newRow("comment with its semicolon") << "Odd" << ";hidden" << def;
    QTest::newRow("indented comment") << "Odd" << ";indented" << def;
    QTest::newRow("empty value is no default") << "Odd" << "empty" << "";
    QTest::newRow("blank value") << "Odd" << "blankonly" << "";
    QTest::newRow("text after the first =") << "Odd" << "eq" << "a=b";
    QTest::newRow("line without =") << "Odd" << "noequals line" << def;
    // [odd] is the same name as [Odd] and comes later, so its entries are out of reach. Writing
    // follows the same rule; see the row on duplicate sections in write_data.
    QTest::newRow("only the first section of a name counts") << "Odd" << "second" << def;
    // An empty section name must not reach the lines above the first header, even though those
    // lines belong to no section.
    QTest::newRow("entry before any section") << "" << "orphan" << def;
    QTest::newRow("LF lines and CP932 text") << "Other" << "jp" << kMemo;
    QTest::newRow("blanks inside the header") << "Spaced Section" << "last" << "no line end";
    QTest::newRow("absent key") << "Odd" << "nothing" << def;
    QTest::newRow("absent section") << "Nothing" << "Spaced" << def;
}

void TestIni::readString()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("odd.ini");
    QVERIFY(writeBytes(path, kOddFile));
    QCOMPARE(IniFile(path).readString(section, key, "<default>"), expected);
    // Compares the whole file, so any tidying of spaces, quotes or line ends on the read path
    // would show here.
    QCOMPARE(readBytes(path), kOddFile); // reading changes nothing
}

// A lone CR ends a line as CR LF and LF do: Windows reads such files the same way.
void TestIni::lineEnds_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("CR LF") << QByteArray("[A]\r\nk=v\r\n[B]\r\nj=w\r\n");
    QTest::newRow("LF") << QByteArray("[A]\nk=v\n[B]\nj=w\n");
    QTest::newRow("CR only") << QByteArray("[A]\rk=v\r[B]\rj=w\r");
    QTest::newRow("CR only, last line without line end") << QByteArray("[A]\rk=v\r[B]\rj=w");
    QTest::newRow("mixed") << QByteArray("[A]\rk=v\n[B]\r\nj=w");
    // CR CR LF counts as one line end, so no blank line appears between entries. In the next row
    // the CRs have no LF behind them, so each one ends a line and the extra ones make blank lines.
    QTest::newRow("CRs before LF are one line end") << QByteArray("[A]\r\r\nk=v\r\r\n[B]\r\r\nj=w\r\r\n");
    QTest::newRow("runs of lone CRs are blank lines") << QByteArray("\r\r[A]\r\r\rk=v\r\r[B]\r\rj=w\r\r");
}

void TestIni::lineEnds()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("ends.ini");
    QVERIFY(writeBytes(path, content));
    const IniFile ini(path);
    QCOMPARE(ini.readString("A", "k", "d"), QStringLiteral("v"));
    QCOMPARE(ini.readString("B", "j", "d"), QStringLiteral("w"));
    // j stands under [B]. If a line end before that header were missed, the header would not be
    // seen and j might be credited to A, so the default here shows that the sections are kept
    // apart.
    QCOMPARE(ini.readString("A", "j", "d"), QStringLiteral("d"));
    QVERIFY(ini.sectionHasKeys("B"));
}

void TestIni::sectionHasKeys_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("expected");
    QTest::newRow("entries") << "Odd" << true;
    QTest::newRow("case") << "OTHER" << true;
    QTest::newRow("last section") << "spaced section" << true;
    // The comment line contains an =, so splitting alone would make it look like an entry. It must
    // not count.
    QTest::newRow("only a comment") << "Commented" << false;
    // The section holds one line without = and one line that is a bare = with an empty key.
    // Neither can be looked up, so the section counts as having no keys.
    QTest::newRow("only lines without a key") << "NoKeys" << false;
    QTest::newRow("absent") << "Nothing" << false;
}

void TestIni::sectionHasKeys()
{
    QFETCH(QString, section);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("odd.ini");
    QVERIFY(writeBytes(path, kOddFile));
    QCOMPARE(IniFile(path).sectionHasKeys(section), expected);
}

void TestIni::valueCut_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");
    // A value is read up to 2047 bytes, counted in CP932 bytes and not in characters. The three
    // lengths put a two-byte character just inside the limit (2045 + 2 = 2047) or across it (2046
    // + 2 = 2048).
    const QByteArray a2045(2045, 'a'), a2046(2046, 'a'), a2047(2047, 'a');
    const QByteArray gin = fromHex("8be2"); // 銀
    QTest::newRow("2047 bytes whole") << a2047 << a2047;
    QTest::newRow("2048 bytes cut") << a2047 + "b" << a2047;
    QTest::newRow("double-byte ending at 2047 kept") << a2045 + gin + "zz" << a2045 + gin;
    // Only the first half of the character would fit. Keeping it would leave a lone lead byte that
    // decodes to U+FFFD, so the result is one byte shorter than the limit allows.
    QTest::newRow("double-byte across 2047 dropped whole") << a2046 + gin << a2046;
    // In the file this value is 2049 bytes with its quotes. Cutting first would lose the closing
    // quote and leave the opening one unmatched, and so part of the value.
    QTest::newRow("quotes removed before the cut") << "\"" + a2047 + "\"" << a2047;
    // 1100 characters are 2200 bytes. 1023 of them take 2046 bytes and a 1024th would end at 2048,
    // so the cut falls one byte below the limit.
    QTest::newRow("all double-byte") << gin.repeated(1100) << gin.repeated(1023);
}

void TestIni::valueCut()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("long.ini");
    QVERIFY(writeBytes(path, "[S]\r\nk=" + value + "\r\n"));
    // The limit is in bytes, so the decoded text is encoded again before comparing. This is exact
    // because the rows use only ASCII and one kanji that both map back to the same bytes.
    QCOMPARE(platform::toCp932(IniFile(path).readString("S", "k", "")).toHex(), expected.toHex());
}

void TestIni::readBool_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected"); // 0 false, 1 true, -1 the caller's default
    QTest::newRow("1") << QByteArray("1") << 1;
    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("2 is true") << QByteArray("2") << 1;
    QTest::newRow("negative") << QByteArray("-1") << 1;
    QTest::newRow("plus zero") << QByteArray("+0") << 0;
    QTest::newRow("blanks trimmed") << QByteArray("  0 ") << 0;
    QTest::newRow("quoted") << QByteArray("\"0\"") << 0;
    QTest::newRow("0x0") << QByteArray("0x0") << 0;
    QTest::newRow("0x10") << QByteArray("0x10") << 1;
    QTest::newRow("0X1f") << QByteArray("0X1f") << 1;
    // Eleven digits are more than 32 bits need, but the value is zero. The range rule therefore
    // looks at the number and not at how many digits it has.
    QTest::newRow("0x00000000000") << QByteArray("0x00000000000") << 0;
    QTest::newRow("0xFFFFFFFF") << QByteArray("0xFFFFFFFF") << 1;
    // 0x100000000 is 2 to the power 32, one more than 0xFFFFFFFF in the row above. It gives the
    // default; if the upper bits were dropped it would read as zero and so as false.
    QTest::newRow("hex beyond 32 bits") << QByteArray("0x100000000") << -1;
    QTest::newRow("0x alone") << QByteArray("0x") << -1;
    QTest::newRow("bad hex digit") << QByteArray("0xg") << -1;
    QTest::newRow("hex with sign") << QByteArray("0x-1") << -1;
    QTest::newRow("leading zero decimal") << QByteArray("010") << 1;
    QTest::newRow("abc") << QByteArray("abc") << -1;
    QTest::newRow("empty") << QByteArray("") << -1;
    QTest::newRow("decimal point") << QByteArray("1.0") << -1;
    QTest::newRow("beyond 32 bits") << QByteArray("99999999999") << -1;
    QTest::newRow("true is no number") << QByteArray("true") << -1;
}

void TestIni::readBool()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("bool.ini");
    QVERIFY(writeBytes(path, "[S]\r\nb=" + value + "\r\n"));
    const IniFile ini(path);
    // Each value is read with both defaults. With one alone a row could pass by luck: abc with
    // default false gives false, just as 0 does, and only the second call, giving true, shows that
    // the default was used.
    QCOMPARE(ini.readBool("S", "b", false), expected == -1 ? false : expected == 1);
    QCOMPARE(ini.readBool("S", "b", true), expected == -1 ? true : expected == 1);
}

void TestIni::readFloat_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<double>("expected");
    // Has to equal the default passed in readFloat below, since the rows for bad values expect it
    // back. No row contains this number as a value.
    const double def = -999.5;
    QTest::newRow("decimal") << QByteArray("135.15") << 135.15;
    QTest::newRow("negative whole") << QByteArray("-3") << -3.0;
    QTest::newRow("exponent") << QByteArray("1.5E-5") << 1.5e-5;
    QTest::newRow("blanks trimmed") << QByteArray(" 34.26\t") << 34.26;
    QTest::newRow("comma is no number") << QByteArray("135,15") << def;
    QTest::newRow("hex is no number") << QByteArray("0x10") << def;
    QTest::newRow("text") << QByteArray("east") << def;
    QTest::newRow("empty") << QByteArray("") << def;
    // The text is a well-formed number but too large for a double, where it would become infinity.
    // It is treated like text that is no number, so callers get their default and not an infinite
    // value.
    QTest::newRow("infinity") << QByteArray("1e999") << def;
}

void TestIni::readFloat()
{
    QFETCH(QByteArray, value);
    QFETCH(double, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("float.ini");
    QVERIFY(writeBytes(path, "[S]\r\nf=" + value + "\r\n"));
    // QCOMPARE on doubles allows a tiny relative difference, so the rows need not match to the
    // last bit.
    QCOMPARE(IniFile(path).readFloat("S", "f", -999.5), expected);
}

void TestIni::numbersAndBooleansWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.ini");
    IniFile ini(path);
    ini.writeFloat("P", "a", 135.15);
    ini.writeFloat("P", "b", 135.0);
    // Small numbers go out in exponent form with a capital E and no padding zero, as -1.23E-6. The
    // file is read again below to show that readFloat accepts this form.
    ini.writeFloat("P", "c", -0.00000123);
    ini.writeBool("P", "t", true);
    ini.writeBool("P", "f", false);
    // A null QString still writes the line, as e= with nothing behind it. Reading treats that as
    // an empty value and not as a missing key.
    ini.writeString("P", "e", QString());
    QCOMPARE(readBytes(path), QByteArray("[P]\r\na=135.15\r\nb=135\r\nc=-1.23E-6\r\nt=1\r\nf=0\r\ne=\r\n"));
    const IniFile again(path);
    QCOMPARE(again.readFloat("P", "c", 0), -0.00000123);
    // The default passed is the opposite of what was stored, here and in the next line, so a
    // failed lookup cannot pass as a correct read.
    QCOMPARE(again.readBool("P", "t", false), true);
    QCOMPARE(again.readBool("P", "f", true), false);
}

// ---------------------------------------------------------------- writing

void TestIni::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Everything up to and including = is kept, with its blanks and letter case, although the
    // caller wrote the key in lower case. Everything behind it is replaced, so the blank before
    // old and the two after it are gone.
    QTest::newRow("replace keeps the line up to =")
        << QByteArray("[S]\r\n  Key = old  \r\nz=1\r\n") << "s" << "key" << "new"
        << QByteArray("[S]\r\n  Key =new\r\nz=1\r\n");
    QTest::newRow("replace the first duplicate only")
        << QByteArray("[A]\r\nk=1\r\nK=2\r\n") << "A" << "k" << "9" << QByteArray("[A]\r\nk=9\r\nK=2\r\n");
    QTest::newRow("replace keeps an LF line end and other lines' ends")
        << QByteArray("[A]\nx=1\n[B]\r\ny=2\r\n") << "A" << "x" << "3" << QByteArray("[A]\nx=3\n[B]\r\ny=2\r\n");
    QTest::newRow("replace the last line without line end")
        << QByteArray("[A]\r\nx=1") << "A" << "x" << "22" << QByteArray("[A]\r\nx=22");
    QTest::newRow("append before blank lines leading to the next section")
        << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n") << "A" << "z" << "3"
        << QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");
    // A new entry goes right after the section's last entry, not at the end of its lines. Comments
    // and blank lines in front of the next header stay attached to that header.
    QTest::newRow("append before a comment about the next section")
        << QByteArray("[A]\r\nx=1\r\n; about B\r\n[B]\r\n") << "A" << "z" << "3"
        << QByteArray("[A]\r\nx=1\r\nz=3\r\n; about B\r\n[B]\r\n");
    QTest::newRow("append under a bare header")
        << QByteArray("[A]\r\n\r\n[B]\r\n") << "A" << "k" << "v" << QByteArray("[A]\r\nk=v\r\n\r\n[B]\r\n");
    QTest::newRow("append after a last line without line end")
        << QByteArray("[A]\r\nx=1") << "A" << "y" << "2" << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
    QTest::newRow("append after a last line ending in CR only")
        << QByteArray("[A]\r\nx=1\r") << "A" << "y" << "2" << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
    QTest::newRow("new section after a last line ending in CR only")
        << QByteArray("[A]\r") << "B" << "y" << "2" << QByteArray("[A]\r\n[B]\r\ny=2\r\n");
    QTest::newRow("lone CR line ends become CR LF")
        << QByteArray("[A]\rx=1\r[B]\ry=2\r") << "A" << "z" << "3"
        << QByteArray("[A]\r\nx=1\r\nz=3\r\n[B]\r\ny=2\r\n");
    QTest::newRow("lone CR line ends, replace in the last line without line end")
        << QByteArray("[A]\rx=1\r[B]\ry=2") << "B" << "y" << "3" << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=3");
    // Compare the row above that keeps an LF file as it is: LF and CR LF may be mixed and are left
    // alone. A single lone CR anywhere changes that, and a write then turns every line end in the
    // file into CR LF, even in lines it did not touch.
    QTest::newRow("one lone CR makes every line end CR LF")
        << QByteArray("[A]\nx=1\r\n[B]\ry=2\n\n") << "A" << "x" << "5"
        << QByteArray("[A]\r\nx=5\r\n[B]\r\ny=2\r\n\r\n");
    QTest::newRow("new section at the end")
        << QByteArray("; c\r\n[A]\r\nx=1\r\n\r\n") << "B" << "y" << "2"
        << QByteArray("; c\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    QTest::newRow("new section after a last line without line end")
        << QByteArray("[A]\r\nx=1") << "B" << "y" << "2" << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    QTest::newRow("the first of duplicate sections is written")
        << QByteArray("[A]\r\n[B]\r\n[a]\r\nk=old\r\n") << "A" << "k" << "1"
        << QByteArray("[A]\r\nk=1\r\n[B]\r\n[a]\r\nk=old\r\n");
    QTest::newRow("entry before any section is not the section's")
        << QByteArray("k=1\r\n[A]\r\n") << "A" << "k" << "2" << QByteArray("k=1\r\n[A]\r\nk=2\r\n");
    // The commented line is not an entry, so the section counts as empty and the new line goes
    // directly under the header, above the comment.
    QTest::newRow("commented key is not replaced")
        << QByteArray("[A]\r\n;k=1\r\n") << "A" << "k" << "2" << QByteArray("[A]\r\nk=2\r\n;k=1\r\n");
    QTest::newRow("empty value") << QByteArray("[A]\r\nk=1\r\n") << "A" << "k" << "" << QByteArray("[A]\r\nk=\r\n");
    // Each CR and each LF in a value becomes one blank: CR LF gives two, the later LF gives one.
    // Written raw, the text would start a section [RA] with its own Hour entry.
    QTest::newRow("line breaks in a value cannot forge entries")
        << QByteArray() << "Data" << "Memo" << "a\r\n[RA]\nHour=5"
        << QByteArray("[Data]\r\nMemo=a  [RA] Hour=5\r\n");
    QTest::newRow("CP932 value") << QByteArray() << "Data" << "Memo" << kMemo
                                 << QByteArray("[Data]\r\nMemo=") + fromHex(kMemoCp932) + "\r\n";
}

void TestIni::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath("w.ini");
    QVERIFY(writeBytes(path, before));
    IniFile ini(path);
    ini.writeString(section, key, value);
    QCOMPARE(readBytes(path), after);
    // The two defaults differ on purpose: if the entry were missing for both objects, they would
    // return different texts and the check would fail. It compares the writing object's view with
    // a fresh read, not with value, since line breaks are changed on writing.
    QCOMPARE(IniFile(path).readString(section, key, "<default>"), ini.readString(section, key, "<other>"));
}

void TestIni::writeCreatesFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.ini");
    IniFile ini(path);
    QCOMPARE(ini.readString("A", "k", "d"), QStringLiteral("d"));
    ini.writeString("A", "k", "v");
    ini.writeString("B", "x", "1");
    // Goes back to a section that is no longer the last one. The line has to land in front of [B],
    // not at the end of the file.
    ini.writeString("A", "m", "w");
    QCOMPARE(readBytes(path), QByteArray("[A]\r\nk=v\r\nm=w\r\n[B]\r\nx=1\r\n"));
    QCOMPARE(ini.readString("A", "k", "d"), QStringLiteral("v"));
    // A new file gets the usual permissions, not those of a private temporary file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask 0777 strips the file type from st_mode. With a umask of 022 the expected mode is
    // 0644. QTemporaryFile and mkstemp create files as 0600, so a file put in place from one of
    // those needs its permissions set.
    QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
}

void TestIni::writeSeesChangesMadeInBetween()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.ini");
    QVERIFY(writeBytes(path, "[A]\r\nk=1\r\n"));
    IniFile ini(path);
    QCOMPARE(ini.readString("A", "k", ""), QStringLiteral("1"));
    // ini has already read the file, so whatever it remembers is now out of date. The write below
    // must start from what is on disk; starting from the remembered text would wipe out [Other].
    QVERIFY(writeBytes(path, "[A]\r\nk=1\r\n[Other]\r\nz=9\r\n"));
    ini.writeString("A", "k", "2");
    QCOMPARE(readBytes(path), QByteArray("[A]\r\nk=2\r\n[Other]\r\nz=9\r\n"));
    QCOMPARE(ini.readString("Other", "z", ""), QStringLiteral("9"));
}

// ---------------------------------------------------------------- files that are no INI files

void TestIni::nonRegularReadsAsMissing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("device") << "device";
    QTest::newRow("absent") << "absent";
    QTest::newRow("below a plain file") << "below file";
}

void TestIni::nonRegularReadsAsMissing()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString path = dir.filePath("x.ini");
    if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("x.ini"));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "device") {
        // /dev/zero delivers bytes without end, so reading until the end of the file would never
        // finish. It must be turned away by its type before any reading.
        path = "/dev/zero";
    } else if (kind == "below file") {
        QVERIFY(writeBytes(path, "[A]\r\nk=v\r\n"));
        // Looks for a file below x.ini, which is a plain file, so the system reports that a part
        // of the path is no folder. That has to count as absent, just like a file that does not
        // exist.
        path += "/y.ini";
    }
    BlockGuard guard;
    const IniFile ini(path);
    QCOMPARE(ini.readString("A", "k", "d"), QStringLiteral("d"));
    QVERIFY(!ini.sectionHasKeys("A"));
    // Starts out filled so that the last check means something: on failure the function has to
    // clear the caller's buffer and not merely leave it alone.
    QByteArray content("junk");
    const auto status = platform::readSmallRegularFile(path, platform::maxIniFileBytes, content);
    QVERIFY(status != platform::FileReadStatus::Ok);
    QVERIFY(content.isEmpty());
}

void TestIni::sizeCap_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    QTest::newRow("exactly at the cap") << platform::maxIniFileBytes << true;
    QTest::newRow("one byte over") << platform::maxIniFileBytes + 1 << false;
    QTest::newRow("sparse 1 GiB") << (qint64(1) << 30) << false;
    // Real settings and object files are under a kilobyte; a megabyte is plenty.
    QTest::newRow("one byte over a MiB") << (qint64(1) << 20) + 1 << false;
}

void TestIni::sizeCap()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.ini");
    // Sizes around the cap are written out in full; larger ones are sparse, so the 1 GiB row needs
    // no disk space. Both kinds begin with a readable k=v, so getting the default means the file
    // was refused for its size and not for its content.
    if (size <= platform::maxIniFileBytes + 1)
        QVERIFY(writeBytes(path, paddedIni(size)));
    else
        QVERIFY(makeSparse(path, "[A]\r\nk=v\r\n", size));
    QCOMPARE(IniFile(path).readString("A", "k", "d"), read ? QStringLiteral("v") : QStringLiteral("d"));
    QCOMPARE(IniFile(path).sectionHasKeys("A"), read);
}

// A save that would take the file past the cap is refused whole: a file this program
// wrote must stay one it can read.
void TestIni::saveBeyondCapRefused_data()
{
    QTest::addColumn<bool>("batch");
    QTest::newRow("single write") << false;
    QTest::newRow("batch") << true;
}

void TestIni::saveBeyondCapRefused()
{
    QFETCH(bool, batch);
    QTemporaryDir dir;
    const QString path = dir.filePath("full.ini");
    // Leaves 20 bytes of room. The first write takes 9 of them, as v grows to ten characters. The
    // second needs 14 for n=, ten digits and CR LF, but 11 are left.
    const QByteArray original = paddedIni(platform::maxIniFileBytes - 20);
    QVERIFY(writeBytes(path, original));
    IniFile ini(path);
    if (batch)
        ini.beginBatch();
    ini.writeString("A", "k", "0123456789"); // 9 bytes more: fits
    const QByteArray before = readBytes(path);
    try {
        ini.writeString("A", "n", "0123456789"); // 14 bytes more: past the cap
        if (batch)
            ini.commitBatch();
        QFAIL("the write was not refused");
    } catch (const IniWriteError &e) {
        QCOMPARE(e.path(), path);
        QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
    }
    // A refused batch writes none of its entries, not even those that would fit.
    QCOMPARE(readBytes(path), batch ? original : before);
    // Unlike in batchRetriedEntryByEntry, the entries are not tried one by one here. If they were,
    // k would fit and be saved alone; a batch too large for the cap leaves v in place.
    QCOMPARE(IniFile(path).readString("A", "k", "d"), batch ? QStringLiteral("v") : QStringLiteral("0123456789"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"full.ini"});
}

// Opening and saving a file at the cap costs memory in proportion to the file: one
// padded with empty lines once took hundreds of megabytes. The work runs in a child
// whose address space may grow by 64 MiB at most.
void TestIni::fileAtCapInBoundedMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer reserves far more address space than the limit");
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath("padded.ini");
    QByteArray bytes("[RA]\r\nHour=05\r\n[Dec]\r\nDeg=11\r\n");
    // Fills the file with empty lines, the case with the most lines for its size. The 64 bytes
    // held back leave room for the batch below: two values keep their length, and [Data] with
    // Memo=m adds 16 bytes.
    bytes += QByteArray("\r\n").repeated((platform::maxIniFileBytes - 64 - bytes.size()) / 2);
    QVERIFY(writeBytes(path, bytes));

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child must end through _exit on each path. Returning would run the remaining tests a
    // second time in this process, and the QTemporaryDir destructor would delete the folder the
    // parent still uses.
    if (child == 0) {
        int code = 0;
        try {
            std::ifstream status("/proc/self/status");
            std::string line;
            rlim_t used = 0;
            while (std::getline(status, line))
                if (line.rfind("VmSize:", 0) == 0)
                    used = std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
            // VmSize is given in kilobytes, hence the factor 1024 above. The limit is what the
            // process already uses plus 64 MiB, because an absolute figure would depend on the
            // libraries loaded. Exit code 5 means the limit could not be set up.
            const rlimit limit{used + (rlim_t(64) << 20), used + (rlim_t(64) << 20)};
            if (used == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(5);
            IniFile ini(path);
            if (!ini.sectionHasKeys("RA") || ini.readString("Dec", "Deg", "") != QStringLiteral("11"))
                code = 1;
            ini.beginBatch();
            ini.writeString("RA", "Hour", "06");
            ini.writeString("Dec", "Deg", "12");
            ini.writeString("Data", "Memo", "m");
            ini.commitBatch();
            const IniFile again(path);
            if (again.readString("RA", "Hour", "") != QStringLiteral("06")
                || again.readString("Data", "Memo", "") != QStringLiteral("m"))
                code = 2;
        } catch (const std::bad_alloc &) {
            // With the address space limited, a large allocation fails and operator new throws
            // bad_alloc. A separate code tells running out of memory from a write refused for
            // other reasons.
            code = 3;
        } catch (...) {
            code = 4;
        }
        ::_exit(code);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the child died");
    // 1: wrong values read, 2: wrong values written, 3: out of memory, 4: write refused
    QCOMPARE(WEXITSTATUS(status), 0);
}

void TestIni::refusedTargetIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("over the cap") << "big";
}

void TestIni::refusedTargetIsLeftAlone()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("target.ini");
    const QByteArray native = QFile::encodeName(path);
    const qint64 bigSize = qint64(1) << 30;
    if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("target.ini"));
        // A file inside makes the folder worth checking: if the write removed or replaced the
        // folder, this content would be gone.
        QVERIFY(writeBytes(path + "/inside", "keep"));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else {
        QVERIFY(makeSparse(path, "[A]\r\nk=v\r\n", bigSize));
    }
    struct stat before {};
    QCOMPARE(::stat(native.constData(), &before), 0);

    BlockGuard guard;
    IniFile ini(path);
    try {
        ini.writeString("A", "k", "new");
        QFAIL("the write was not refused");
    } catch (const IniWriteError &e) {
        QCOMPARE(e.path(), path);
        QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
    }

    struct stat after {};
    QCOMPARE(::stat(native.constData(), &after), 0);
    // An equal inode number shows that the target is still the same object. A new file renamed
    // over it would carry the same name but another inode. Mode and size then show that the object
    // was not changed in place.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_size, before.st_size);
    if (kind == "folder")
        QCOMPARE(readBytes(path + "/inside"), QByteArray("keep"));
    // QDir::System is needed for the FIFO to be listed at all. The list must hold the target
    // alone, so a temporary file left behind by the refused write would show up too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{"target.ini"});
}

void TestIni::batchWritesAsSeparateWritesWould()
{
    QTemporaryDir dir;
    const QByteArray start = "; kept\r\n[B]\r\nx = old\r\n\r\n[C]\r\ny=1\r\n";
    const QString one = dir.filePath("one.ini");
    const QString batch = dir.filePath("batch.ini");
    QVERIFY(writeBytes(one, start));
    QVERIFY(writeBytes(batch, start));
    // Mixes the cases that could differ in a batch: a new section, a replaced value, an added key,
    // a return to the new section, and a second write to the first key in other letter case. The
    // last must replace k, giving k=again, and not add a second line.
    auto writeAll = [](IniFile &ini) {
        ini.writeString("A", "k", "v");
        ini.writeString("B", "x", "new");
        ini.writeBool("B", "flag", true);
        ini.writeFloat("A", "n", 135.15);
        ini.writeString("a", "K", "again");
    };
    IniFile separate(one);
    writeAll(separate);
    IniFile together(batch);
    together.beginBatch();
    writeAll(together);
    QCOMPARE(readBytes(batch), start); // nothing is written before the commit
    together.commitBatch();
    QCOMPARE(readBytes(batch), readBytes(one));
    QCOMPARE(together.readString("A", "k", "d"), QStringLiteral("again"));

    // A refused batch throws like a refused write, and the target stays as it was.
    const QString plain = dir.filePath("plain");
    QVERIFY(writeBytes(plain, "old content"));
    // The target lies below a plain file, so no replacement can succeed there, neither the batch's
    // own nor a retry of a single entry. The batch therefore has to end in an exception.
    IniFile refused(plain + "/ryx.ini");
    refused.beginBatch();
    writeAll(refused);
    bool thrown = false;
    try {
        refused.commitBatch();
    } catch (const IniWriteError &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(readBytes(plain), QByteArray("old content"));
}

// When the one replacement of a batch is refused, the entries are written one by one;
// the batch fails only when one of those writes fails, and then with that write's error.
void TestIni::batchRetriedEntryByEntry_data()
{
    // Number 1 is the batch's single replacement; 2, 3 and 4 are the retries for k, m and n. These
    // numbers hold only when the first one is refused, as otherwise there are no retries.
    QTest::addColumn<QList<int>>("refused");   // replacements refused, counted from 1
    QTest::addColumn<QString>("error");         // reason of the error thrown, or empty
    QTest::addColumn<QByteArray>("after");
    const QByteArray start("[A]\r\nk=0\r\n");
    QTest::newRow("the retries all succeed") << QList<int>{1} << QString()
                                             << QByteArray("[A]\r\nk=1\r\nm=2\r\n[B]\r\nn=3\r\n");
    // Replacement 2 saves k=1, number 3 for m is refused, and n is never written. The retries stop
    // at the first failure, and what was saved before it stays in the file.
    QTest::newRow("the second retry fails") << QList<int>{1, 3} << QStringLiteral("refusal 3")
                                            << QByteArray("[A]\r\nk=1\r\n");
    QTest::newRow("the first retry fails") << QList<int>{1, 2} << QStringLiteral("refusal 2") << start;
    QTest::newRow("nothing refused") << QList<int>{} << QString()
                                     << QByteArray("[A]\r\nk=1\r\nm=2\r\n[B]\r\nn=3\r\n");
}

void TestIni::batchRetriedEntryByEntry()
{
    QFETCH(QList<int>, refused);
    QFETCH(QString, error);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath("ryx.ini");
    QVERIFY(writeBytes(path, "[A]\r\nk=0\r\n"));
    int replacements = 0;
    // The callback is asked once for each replacement, and an empty answer lets it go ahead. It
    // holds references to local variables of this function, so it must not outlive them.
    platform::setReplacementRefusalForTests([&](const QString &target) {
        ++replacements;
        return target == path && refused.contains(replacements) ? QStringLiteral("refusal %1").arg(replacements)
                                                                : QString();
    });
    // Clears the callback when the function is left, also through a failing check. Being declared
    // after the variables the callback refers to, reset is destroyed before them, and later tests
    // run without refusals.
    struct Reset {
        ~Reset() { platform::setReplacementRefusalForTests({}); }
    } reset;

    IniFile ini(path);
    ini.beginBatch();
    ini.writeString("A", "k", "1");
    ini.writeString("A", "m", "2");
    ini.writeString("B", "n", "3");
    QString thrown;
    try {
        ini.commitBatch();
    } catch (const IniWriteError &e) {
        QCOMPARE(e.path(), path);
        thrown = e.reason();
    }
    QCOMPARE(thrown, error);
    QCOMPARE(readBytes(path), after);
    // After a partly failed batch the object must show what reached the disk, not the values that
    // were queued. The defaults d and e differ, so a key missing for both would not pass.
    QCOMPARE(ini.readString("A", "k", "d"), IniFile(path).readString("A", "k", "e"));
}

void TestIni::parentIsPlainFile()
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain");
    QVERIFY(writeBytes(plain, "old content"));
    const QString path = plain + "/ryx.ini";
    IniFile ini(path);
    try {
        ini.writeString("A", "k", "v");
        QFAIL("the write was not refused");
    } catch (const IniWriteError &e) {
        QCOMPARE(e.path(), path);
        QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
    }
    QCOMPARE(readBytes(plain), QByteArray("old content"));
}

// A small file system of our own: filled to the last byte, or read-only. Root can
// write past permissions, but not past these.
void TestIni::mountedFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("disk full") << "full";
    QTest::newRow("read-only file system") << "readonly";
}

void TestIni::mountedFailure()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    const testfiles::TmpfsMount tmpfs(dir.path(), 0, "size=64k");
    if (!tmpfs.mounted())
        QSKIP("mounting a tmpfs is not permitted here");

    const QString path = dir.filePath("ryx.ini");
    const QByteArray original("[A]\r\nk=1\r\n");
    QVERIFY(writeBytes(path, original));
    IniFile ini(path);
    QCOMPARE(ini.readString("A", "k", ""), QStringLiteral("1"));

    // Changed behind the object's back: after the failed write the object must show
    // the file as it is, not as it was read first.
    const QByteArray changed("[A]\r\nk=2\r\n");
    QVERIFY(writeBytes(path, changed));

    if (kind == "full") {
        // Writes blocks until one no longer fits. The flush is part of the condition because QFile
        // buffers its output, and the lack of space may show only when the buffer is handed to the
        // system.
        QFile filler(dir.filePath("filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
    } else {
        // A remount changes the flags of the mounted file system and keeps its files, so ryx.ini
        // is still there to be read. The test needs that to compare the content after the refused
        // write.
        QCOMPARE(::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
    }

    try {
        ini.writeString("A", "k", QString(3000, QLatin1Char('x')));
        QFAIL("the write was not refused");
    } catch (const IniWriteError &e) {
        QCOMPARE(e.path(), path);
        QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
    }
    QCOMPARE(readBytes(path), changed);
    // Reading 2 shows two things: the object dropped the 1 it read first, and it did not keep the
    // value whose write failed.
    QCOMPARE(ini.readString("A", "k", ""), QStringLiteral("2"));
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll("filler");
    QCOMPARE(left, QStringList{"ryx.ini"}); // no temporary file left behind
}

void TestIni::readOnlyFolder()
{
    if (::geteuid() == 0)
        QSKIP("permissions stop nothing for root");
    QTemporaryDir dir;
    const QString path = dir.filePath("ryx.ini");
    QVERIFY(writeBytes(path, "[A]\r\nk=1\r\n"));
    // The folder can be listed and entered but takes no new names. The file itself is still
    // writable, so the refusal expected below comes from saving through a new file that replaces
    // the old one, not from the file's own permissions.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    IniFile ini(path);
    // The outcome is kept in a flag because a failing QVERIFY returns at once. The permissions
    // have to be given back first, or QTemporaryDir could not delete the file in its folder.
    bool refused = false;
    try {
        ini.writeString("A", "k", "2");
    } catch (const IniWriteError &e) {
        refused = e.path() == path;
    }
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(refused);
    QCOMPARE(readBytes(path), QByteArray("[A]\r\nk=1\r\n"));
}

// A writer killed at random moments: the file always holds whole entries.
void TestIni::killedWriterLeavesWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ryx.ini");
    // Each value tells its own length, so a torn value is seen.
    auto valueFor = [](int n) { return QStringLiteral("%1:%2;").arg(n).arg(QString(n % 97, QLatin1Char('x'))); };
    // Captures the key number, the value's n and the run of x's. For n = 100 the line is
    // k2=100:xxx; since 100 % 7 is 2 and 100 % 97 is 3. The anchors reject lines with anything
    // before or after the entry.
    const QRegularExpression entry(QStringLiteral("^k(\\d+)=(\\d+):(x*);$"));
    // The fixed seed repeats the same delays on each run. Where a kill lands within a write still
    // depends on how the system schedules the two processes.
    QRandomGenerator rng(20240501);

    // The file is carried over from round to round, so later writers replace entries in an
    // existing file. Entries left by an earlier round still pass, because each line is checked
    // against itself alone.
    for (int round = 0; round < 25; ++round) {
        // The child tells through the pipe when its first write is done, so each kill
        // lands while writes are going on.
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(ready[0]);
            try {
                IniFile ini(path);
                for (int n = 0; n < 100000; ++n) {
                    ini.writeString("S", QStringLiteral("k%1").arg(n % 7), valueFor(n));
                    if (n == 0 && ::write(ready[1], "r", 1) != 1)
                        ::_exit(1);
                }
            } catch (...) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        // Waits for the child's first write. The parent has closed its own writing end, so if the
        // child ends early the read returns 0 instead of waiting for good, and started is false.
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        // Sleeps for less than 20 milliseconds, so that the kill lands at varying points of the
        // writing. SIGKILL cannot be caught, and the child gets no chance to finish or clean up.
        if (started)
            ::usleep(static_cast<useconds_t>(rng.bounded(0, 20000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Checked only after the child was killed and waited for, so a failure here leaves no
        // process running that still writes to the folder.
        QVERIFY2(started, "the writer failed before its first write");

        const QByteArray bytes = readBytes(path);
        QVERIFY2(bytes.endsWith("\r\n"), bytes.right(40).constData());
        // Splitting at LF leaves the CR on each line, which the loop then requires. A line that
        // was cut or joined with another would fail that check or the pattern.
        QList<QByteArray> lines = bytes.split('\n');
        lines.removeLast(); // the empty text after the final line end
        QCOMPARE(lines.first(), QByteArray("[S]\r"));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QVERIFY(lines[i].endsWith('\r'));
            const auto m = entry.match(QString::fromLatin1(lines[i].chopped(1)));
            QVERIFY2(m.hasMatch(), lines[i].constData());
            // Ties key and value together: for n = 100 the key must be k2. The next check counts
            // the x's, so a value that lost or gained some is found even though the line still
            // fits the pattern.
            QCOMPARE(m.captured(2).toInt() % 7, m.captured(1).toInt());
            QCOMPARE(m.captured(3).size(), m.captured(2).toInt() % 97);
        }
    }
}

// Provides main() with a QCoreApplication, so the tests run without a display. The moc file has to
// be included here because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestIni)
#include "test_ini.moc"
