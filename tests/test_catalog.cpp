// The built-in catalogue: how names are folded for the search, what a search finds
// first and in which order, the files' rows as made from their Debian sources, and
// that no search key names two objects; the Japanese names and the constellations.
#include <cmath>
#include <map>
#include <set>

#include <QProcess>
#include <QtTest>

#include "core/catalog.h"
#include "storage/catalogdata.h"

using namespace core;

namespace {

constexpr double degree = M_PI / 180.0;
constexpr double masToRadians = degree / 3600.0 / 1000.0;

QString toQString(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QByteArray fileText(const char *name)
{
    QFile file(QStringLiteral(RYX_CATALOG_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Degrees from a sexagesimal place as the sources write it (hours for right ascension).
double sexagesimal(double a, double b, double c, double scale = 1.0)
{
    const double sign = std::signbit(a) ? -1.0 : 1.0;
    return sign * (std::fabs(a) + b / 60.0 + c / 3600.0) * scale;
}

QString names(const std::vector<const CatalogObject *> &found, std::size_t count = 6)
{
    QStringList list;
    for (std::size_t i = 0; i < found.size() && i < count; ++i)
        list << toQString(found[i]->name);
    return list.join(QStringLiteral(", "));
}

// The constellation a folded text names, by its abbreviation, Latin or Japanese name.
const Constellation *constellationNamed(const Catalog &catalog, const std::string &wanted)
{
    for (const Constellation &c : catalog.constellations())
        for (const std::string &name : {c.abbreviation, c.latin, c.japanese})
            if (core::searchKey(name) == wanted)
                return &c;
    return nullptr;
}

bool isStar(const CatalogObject &o)
{
    return o.type == "恒星" || o.type == "二重星";
}

// A key made from a star's designation with its constellation's Japanese name:
// "コト座al", "ハクチョウ座61".
bool isDesignationKey(const Catalog &catalog, std::string_view key)
{
    static const QRegularExpression letter(
        "^(al|be|ga|de|ep|ze|et|th|io|ka|la|mu|nu|xi|omi|pi|rh|si|ta|up|ph|ch|ps|ome)?[0-9]*$");
    for (const Constellation &c : catalog.constellations()) {
        const std::string con = core::searchKey(c.japanese);
        if (key.size() > con.size() && key.starts_with(con) && letter.match(toQString(key.substr(con.size()))).hasMatch())
            return true;
    }
    return false;
}

// How an object answers a folded text: 0 a key is it, 1 a key starts with it, 2 one
// contains it, 3 none does. For a constellation's name: 0 a key is it, 1 a name (no
// designation) starts with it, 2 a star of the constellation, 3 another of its
// objects, then 4 and 5 a key starts with it or contains it, 6 none.
int answer(const Catalog &catalog, const CatalogObject &object, const std::string &wanted,
           const Constellation *c)
{
    int best = 3;
    bool namePrefix = false;
    for (std::string_view key : catalog.keys(object)) {
        const std::size_t at = key.find(wanted);
        if (at != std::string_view::npos)
            best = std::min(best, at > 0 ? 2 : key.size() == wanted.size() ? 0 : 1);
        if (at == 0 && key.size() > wanted.size() && !isDesignationKey(catalog, key))
            namePrefix = true;
    }
    if (!c || best == 0)
        return best;
    if (namePrefix)
        return 1;
    if (object.constellation == c->abbreviation)
        return isStar(object) ? 2 : 3;
    return best + 3;
}

int none(const Constellation *c)
{
    return c ? 6 : 3;
}

const std::vector<std::string> bodyNames = {"月", "水星", "金星", "火星", "木星", "土星", "天王星", "海王星"};

} // namespace

class TestCatalog : public QObject {
    Q_OBJECT
private slots:
    void searchKey_data();
    void searchKey();
    void greekLettersInKatakana_data();
    void greekLettersInKatakana();
    void firstFound_data();
    void firstFound();
    void order_data();
    void order();
    void emptyTextListsBodiesAndMessier();
    void noSun_data();
    void noSun();
    void byNameIsExact();
    void fileRows();
    void knownRows_data();
    void knownRows();
    void bodies();
    void noKeyNamesTwoObjects();
    void otherFileKeys();
    void constellationLists_data();
    void constellationLists();
    void everyConstellationHasJapaneseName();
    void namedObjectsHaveJapaneseNames();
    void listName_data();
    void listName();
    void match_data();
    void match();
    void japaneseTableRows();
    void agreesWithKStars();
};

void TestCatalog::searchKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("Messier with a space") << "M 42" << "m42";
    QTest::newRow("hyphen between letters and digits") << "NGC-1976" << "ngc1976";
    QTest::newRow("leading zeros after letters") << "NGC 0224" << "ngc224";
    QTest::newRow("Greek letter") << "α Lyr" << "allyr";
    QTest::newRow("capital Greek letter") << "Σ Oct" << "sioct";
    QTest::newRow("Latin name of the letter") << "Alpha LYR" << "allyr";
    QTest::newRow("the star list's own form") << "alLyr" << "allyr";
    QTest::newRow("full-width") << "Ａｌｐｈａ　Ｌｙｒ" << "allyr";
    QTest::newRow("full-width digits") << "Ｍ４２" << "m42";
    QTest::newRow("a name that starts like one") << "Alphard" << "alphard";
    QTest::newRow("component number") << "ga-1And" << "ga1and";
    QTest::newRow("component of a Greek letter") << "γ1 And" << "ga1and";
    QTest::newRow("omicron and omega differ") << "omicron Cet / omega Cen" << "omicet/omecen";
    QTest::newRow("tau first is the letter") << "tau Tau" << "tatau";
    QTest::newRow("Tau after a letter is Taurus") << "alpha Tau" << "altau";
    QTest::newRow("apostrophe and dot") << "Ptolemy's Cluster, Gal. Center" << "ptolemyscluster,galcenter";
    QTest::newRow("Japanese as it is") << "木星" << "木星";
    QTest::newRow("zero alone stays") << "M 0" << "m0";
    QTest::newRow("numbers first keep their zeros") << "07 Ori" << "07ori";
    QTest::newRow("spaces only") << "  　" << "";
    QTest::newRow("hiragana are katakana") << "すばる" << "スバル";
    QTest::newRow("half-width katakana with voicing marks") << "ｽﾊﾞﾙ ﾍﾟｶﾞｽｽ" << "スバルペガスス";
    QTest::newRow("combining voicing mark") << "ハ\u3099ラ" << "バラ";
    // ヴ is the one voiced katakana outside カ to ト and ハ to ホ, however it is typed.
    QTest::newRow("ヴ as one character") << "ヴェガ" << "ヴェガ";
    QTest::newRow("ウ with the combining voicing mark") << "ウ\u3099ェガ" << "ヴェガ";
    QTest::newRow("ウ with the spacing voicing mark") << "ウ゛ェガ" << "ヴェガ";
    QTest::newRow("half-width ｳ with its voicing mark") << "ｳﾞｪｶﾞ" << "ヴェガ";
    QTest::newRow("hiragana ゔ") << "ゔぇが" << "ヴェガ";
    QTest::newRow("hiragana う with the combining voicing mark") << "う\u3099ぇが" << "ヴェガ";
    QTest::newRow("the semi-voiced mark leaves ウ") << "ウ\u309Aェ" << "ウェ";
    QTest::newRow("long-vowel mark") << "ベテルギウース" << "ベテルギウス";
    QTest::newRow("half-width long-vowel mark") << "ｶﾉｰﾌﾟｽ" << "カノプス";
    QTest::newRow("middle dot") << "リゲル・ケンタウルス" << "リゲルケンタウルス";
    QTest::newRow("Greek letter after a constellation") << "こと座 α" << "コト座al";
    QTest::newRow("Greek letter in katakana") << "こと座アルファ" << "コト座al";
    QTest::newRow("the star of a letter") << "はくちょう座β1星" << "ハクチョウ座be1";
    QTest::newRow("Greek letter's name alone is a name") << "アルファルド" << "アルファルド";
    QTest::newRow("kanji stay") << "北極星" << "北極星";
}

void TestCatalog::searchKey()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    const std::string folded = core::searchKey(text.toStdString());
    QVERIFY2(QString::fromStdString(folded) == key,
             qPrintable(QStringLiteral("'%1' folds to '%2', not '%3'").arg(text, QString::fromStdString(folded), key)));
}

void TestCatalog::greekLettersInKatakana_data()
{
    // Every Greek letter as Japanese writes it in katakana after a constellation's
    // name, in the spellings found (with and without the long-vowel mark), is the
    // letter itself.
    QTest::addColumn<QString>("kana");
    QTest::addColumn<QString>("letter");
    const struct {
        const char *kana, *letter;
    } letters[] = {
        {"アルファ", "α"}, {"ベータ", "β"},     {"ベタ", "β"},     {"ガンマ", "γ"},     {"デルタ", "δ"},
        {"イプシロン", "ε"}, {"エプシロン", "ε"}, {"ゼータ", "ζ"},   {"イータ", "η"},     {"エータ", "η"},
        {"シータ", "θ"},   {"テータ", "θ"},     {"イオタ", "ι"},   {"カッパ", "κ"},     {"ラムダ", "λ"},
        {"ミュー", "μ"},   {"ニュー", "ν"},     {"クシー", "ξ"},   {"グザイ", "ξ"},     {"オミクロン", "ο"},
        {"パイ", "π"},     {"ピー", "π"},       {"ロー", "ρ"},     {"シグマ", "σ"},     {"タウ", "τ"},
        {"ウプシロン", "υ"}, {"ファイ", "φ"},   {"フィー", "φ"},   {"カイ", "χ"},       {"キー", "χ"},
        {"プサイ", "ψ"},   {"オメガ", "ω"},
    };
    for (const auto &l : letters)
        QTest::newRow(l.kana) << QString::fromUtf8(l.kana) << QString::fromUtf8(l.letter);
    // Typed in hiragana or half-width, and with the star after it.
    QTest::newRow("hiragana") << "あるふぁ" << "α";
    QTest::newRow("half-width") << "ｲﾌﾟｼﾛﾝ" << "ε";
}

void TestCatalog::greekLettersInKatakana()
{
    QFETCH(QString, kana);
    QFETCH(QString, letter);
    for (const QString &star : {QString(), QStringLiteral("星")}) {
        const std::string folded = core::searchKey((QStringLiteral("こと座") + kana + star).toStdString());
        const std::string greek = core::searchKey((QStringLiteral("こと座") + letter).toStdString());
        QVERIFY2(folded == greek, qPrintable(QStringLiteral("'こと座%1%2' folds to '%3', the letter to '%4'")
                                                 .arg(kana, star, QString::fromStdString(folded), QString::fromStdString(greek))));
    }
    // A letter's name without a constellation before it is a name like any other.
    QVERIFY(core::searchKey(kana.toStdString()) != core::searchKey(letter.toStdString()));
}

void TestCatalog::firstFound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    const auto row = [](const char *typed, const char *first) { QTest::newRow(typed) << typed << first; };
    row("m42", "M42");
    row("M 42", "M42");
    row("ngc1976", "M42");
    row("NGC 1976", "M42");
    row("orion nebula", "M42");
    row("vega", "Vega");
    row("alpha lyr", "Vega");
    row("α Lyr", "Vega");
    row("alLyr", "Vega");
    row("ＶＥＧＡ", "Vega");
    row("m1", "M1");
    row("m4", "M4");
    row("NGC 0224", "M31");
    row("andromeda", "M31");
    row("ngc 7000", "NGC 7000");
    row("north america", "NGC 7000");
    row("pleiades", "M45");
    row("polaris", "Polaris");
    row("alpha umi", "Polaris");
    row("σ Oct", "Polaris Australis");
    row("sigma oct", "Polaris Australis");
    row("sirius", "Sirius");
    row("aculeus", "M6");
    row("ngc1990", "Alnilam");
    row("moon", "月");
    row("月", "月");
    row("つき", "月");
    row("jupiter", "木星");
    row("木星", "木星");
    row("neptune", "海王星");
    row("eagle nebula", "M16");
    row("ξ Dra", "Grumium");
    row("32 Dra", "Grumium");
    // Japanese names, in every folding the search knows.
    row("ベガ", "Vega");
    row("べが", "Vega");
    row("ﾍﾞｶﾞ", "Vega");
    row("織女星", "Vega");
    row("こと座α", "Vega");
    row("こと座 α", "Vega");
    row("こと座アルファ", "Vega");
    row("こと座α星", "Vega");
    row("コト座 alpha", "Vega");
    row("牽牛星", "Altair");
    row("わし座α", "Altair");
    row("北極星", "Polaris");
    row("こぐま座α", "Polaris");
    row("すばる", "M45");
    row("スバル", "M45");
    row("ｽﾊﾞﾙ", "M45");
    row("昴", "M45");
    row("アンドロメダ銀河", "M31");
    row("オリオン大星雲", "M42");
    row("ベテルギウス", "Betelgeuse");
    row("ベテルギュース", "Betelgeuse");
    row("カノプス", "Canopus");
    row("カノープス", "Canopus");
    row("ケンタウルス座α", "Rigil Kentaurus");
    row("はくちょう座β1", "Albireo");
    row("二重星団", "NGC 869");
    row("オメガ星団", "NGC 5139");
    row("網状星雲", "NGC 6960");
    row("北アメリカ星雲", "NGC 7000");
    row("バラ星雲", "NGC 2238");
    row("馬頭星雲", "IC 434");
    row("はちぶんぎ座σ星", "Polaris Australis");
    row("こと座", "Vega");
    row("Lyra", "Vega");
    row("Lyr", "Vega");
    row("オリオン座", "Rigel");
    row("Orion", "M42");
}

void TestCatalog::firstFound()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    const auto found = storage::builtInCatalog().search(text.toStdString(), 10);
    QVERIFY2(!found.empty() && QString::fromStdString(found.front()->name) == first,
             qPrintable(QStringLiteral("'%1' finds %2 first, not %3").arg(text, names(found), first)));
}

void TestCatalog::order_data()
{
    QTest::addColumn<QString>("text");
    for (const char *t : {"m4", "ngc 70", "al", "cyg", "nebula", "a", "こと座", "Ara", "ベ", "はくちょう座"})
        QTest::newRow(t) << t;
}

// The exact name first, then the names that start with the text, then the ones that
// contain it; within each, the brighter first and those of unknown magnitude last. A
// constellation's name puts its stars and then its other objects after the exact name.
void TestCatalog::order()
{
    QFETCH(QString, text);
    const Catalog &catalog = storage::builtInCatalog();
    const std::string wanted = core::searchKey(text.toStdString());
    const Constellation *c = constellationNamed(catalog, wanted);
    const auto found = catalog.search(text.toStdString(), 100000);
    QVERIFY2(found.size() > 1, qPrintable(text));
    for (std::size_t i = 1; i < found.size(); ++i) {
        const CatalogObject &a = *found[i - 1], &b = *found[i];
        const int ra = answer(catalog, a, wanted, c), rb = answer(catalog, b, wanted, c);
        const double ma = std::isnan(a.magnitude) ? 99 : a.magnitude, mb = std::isnan(b.magnitude) ? 99 : b.magnitude;
        QVERIFY2(ra < none(c) && (ra < rb || (ra == rb && ma <= mb)),
                 qPrintable(QStringLiteral("'%1': %2 (answer %3, mag %4) before %5 (answer %6, mag %7)")
                                .arg(text, toQString(a.name)).arg(ra).arg(ma).arg(toQString(b.name)).arg(rb).arg(mb)));
    }
    // Every object that answers is found.
    std::size_t answering = 0;
    for (const CatalogObject &o : catalog.objects())
        answering += answer(catalog, o, wanted, c) < none(c);
    QCOMPARE(found.size(), answering);
    QCOMPARE(catalog.search(text.toStdString(), 5).size(), std::size_t(5));
}

void TestCatalog::emptyTextListsBodiesAndMessier()
{
    const auto found = storage::builtInCatalog().search("  ", 1000);
    QVERIFY2(found.size() == bodyNames.size() + 109, qPrintable(QString::number(found.size())));
    for (std::size_t i = 0; i < bodyNames.size(); ++i)
        QVERIFY2(found[i]->name == bodyNames[i], qPrintable(names(found, 10)));
    int last = 0;
    for (std::size_t i = bodyNames.size(); i < found.size(); ++i) {
        const std::string &name = found[i]->name;
        const int number = name.size() > 1 && name[0] == 'M' ? std::atoi(name.c_str() + 1) : 0;
        QVERIFY2(number > last, qPrintable(toQString(name) + QStringLiteral(" after M") + QString::number(last)));
        last = number;
    }
    QCOMPARE(storage::builtInCatalog().search("", 3).size(), std::size_t(3));
}

void TestCatalog::noSun_data()
{
    QTest::addColumn<QString>("text");
    for (const char *t : {"sun", "Sun", "太陽", "たいよう", "sol"})
        QTest::newRow(t) << t;
}

// Nobody should point a telescope there from this list.
void TestCatalog::noSun()
{
    QFETCH(QString, text);
    for (const CatalogObject *o : storage::builtInCatalog().search(text.toStdString(), 100000))
        QVERIFY2(o->body != Body::Sun, qPrintable(text));
    for (const CatalogObject &o : storage::builtInCatalog().objects())
        QVERIFY(o.body != Body::Sun);
}

void TestCatalog::byNameIsExact()
{
    const Catalog &catalog = storage::builtInCatalog();
    for (const char *name : {"M42", "Vega", "NGC 7000", "月", "木星", "Polaris Australis", "p Pup", "P Pup"}) {
        const CatalogObject *o = catalog.byName(name);
        QVERIFY2(o && o->name == name, name);
    }
    QCOMPARE(catalog.byName("P Pup")->magnitude, 4.11);
    for (const char *name : {"m42", "M 42", "NGC 1976", "vega", "", "Sun", "太陽"})
        QVERIFY2(!catalog.byName(name), name);
}

// The files as the script made them, counted by themselves and together.
void TestCatalog::fileRows()
{
    const QByteArray stars = fileText("stars.txt"), deepSky = fileText("ngc.txt");
    const std::size_t bodies = bodyNames.size();
    QCOMPARE(Catalog(view(stars), {}).size(), bodies + 1079);
    QCOMPARE(Catalog({}, view(deepSky)).size(), bodies + 12885);
    QCOMPARE(storage::builtInCatalog().size(), bodies + 1079 + 12885);
}

void TestCatalog::knownRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("magnitude");
    QTest::addColumn<double>("ra");  // degrees
    QTest::addColumn<double>("dec"); // degrees
    QTest::addColumn<double>("pmRaCosDec"); // mas a year
    QTest::addColumn<double>("pmDec");
    QTest::addColumn<double>("parallax"); // mas
    QTest::addColumn<double>("rv");
    QTest::addColumn<double>("precision"); // degrees: the files keep 8 places for stars, 6 for the rest
    // Stars as sefstars.txt gives them.
    QTest::newRow("Polaris") << "Polaris" << "Polaris (α UMi)" << "恒星" << 2.02 << sexagesimal(2, 31, 49.09456, 15)
                             << sexagesimal(89, 15, 50.7923) << 44.48 << -11.85 << 7.54 << -16.42 << 1e-8;
    QTest::newRow("sigma Oct") << "Polaris Australis" << "Polaris Australis (σ Oct)" << "恒星" << 5.42
                               << sexagesimal(21, 8, 46.83929, 15) << sexagesimal(-88, 57, 23.3966) << 25.75 << 4.98
                               << 11.61 << 11.9 << 1e-8;
    QTest::newRow("Vega") << "Vega" << "Vega (α Lyr)" << "恒星" << 0.03 << sexagesimal(18, 36, 56.33635, 15)
                          << sexagesimal(38, 47, 1.2802) << 200.94 << 286.23 << 130.23 << -20.6 << 1e-8;
    // Deep-sky objects as OpenNGC gives them (to 0.01 s and 0.1").
    QTest::newRow("M42") << "M42" << "M42 Orion Nebula" << "散光星雲" << 4.0 << sexagesimal(5, 35, 16.48, 15)
                         << sexagesimal(-5, 23, 22.8) << 0.0 << 0.0 << 0.0 << 0.0 << 1e-6;
    QTest::newRow("M31") << "M31" << "M31 Andromeda Galaxy" << "銀河" << 4.36 << sexagesimal(0, 42, 44.35, 15)
                         << sexagesimal(41, 16, 8.6) << 0.0 << 0.0 << 0.0 << 0.0 << 1e-6;
    QTest::newRow("NGC 7000") << "NGC 7000" << "NGC 7000 North America Nebula" << "散光星雲" << 4.0
                              << sexagesimal(20, 59, 17.14, 15) << sexagesimal(44, 31, 43.6) << 0.0 << 0.0 << 0.0
                              << 0.0 << 1e-6;
    QTest::newRow("M13") << "M13" << "M13 Hercules Globular Cluster" << "球状星団" << 5.8
                         << sexagesimal(16, 41, 41.63, 15) << sexagesimal(36, 27, 40.7) << 0.0 << 0.0 << 0.0 << 0.0
                         << 1e-6;
}

void TestCatalog::knownRows()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(QString, type);
    QFETCH(double, magnitude);
    QFETCH(double, ra);
    QFETCH(double, dec);
    QFETCH(double, pmRaCosDec);
    QFETCH(double, pmDec);
    QFETCH(double, parallax);
    QFETCH(double, rv);
    QFETCH(double, precision);
    const CatalogObject *o = storage::builtInCatalog().byName(name.toStdString());
    QVERIFY2(o, qPrintable(name));
    QCOMPARE(toQString(o->label), label);
    QCOMPARE(toQString(o->type), type);
    QCOMPARE(o->magnitude, magnitude);
    QVERIFY(!o->body);
    const CatalogPlace &p = o->place;
    QVERIFY2(std::fabs(p.ra / degree - ra) <= precision,
             qPrintable(QStringLiteral("ra %1, not %2").arg(p.ra / degree, 0, 'f', 9).arg(ra, 0, 'f', 9)));
    QVERIFY2(std::fabs(p.dec / degree - dec) <= precision,
             qPrintable(QStringLiteral("dec %1, not %2").arg(p.dec / degree, 0, 'f', 9).arg(dec, 0, 'f', 9)));
    // ERFA's right ascension motion is not multiplied by cos dec: near the poles it is
    // many times the catalogue's figure.
    QVERIFY2(std::fabs(p.pmRa * std::cos(p.dec) / masToRadians - pmRaCosDec) < 1e-6,
             qPrintable(QStringLiteral("pm ra %1 mas/yr").arg(p.pmRa * std::cos(p.dec) / masToRadians)));
    QVERIFY(std::fabs(p.pmDec / masToRadians - pmDec) < 1e-6);
    QVERIFY(std::fabs(p.parallax * 1000.0 - parallax) < 1e-9);
    QCOMPARE(p.rv, rv);
}

void TestCatalog::bodies()
{
    const Catalog &catalog = storage::builtInCatalog();
    const std::vector<std::pair<const char *, Body>> expected = {
        {"月", Body::Moon}, {"水星", Body::Mercury}, {"金星", Body::Venus}, {"火星", Body::Mars},
        {"木星", Body::Jupiter}, {"土星", Body::Saturn}, {"天王星", Body::Uranus}, {"海王星", Body::Neptune}};
    for (const auto &[name, body] : expected) {
        const CatalogObject *o = catalog.byName(name);
        QVERIFY2(o && o->body == body && o->label == name, name);
        QVERIFY2(std::isnan(o->magnitude), name);
        QCOMPARE(toQString(o->type), QString::fromUtf8(body == Body::Moon ? "月" : "惑星"));
    }
}

// A search key names one object only. Two names that differ in letter case alone
// fold alike (the stars p Pup and P Pup), and OpenNGC names a pair of galaxies as one.
void TestCatalog::noKeyNamesTwoObjects()
{
    const Catalog &catalog = storage::builtInCatalog();
    const std::set<std::string_view> shared = {"ppup", "antennaegalaxies"};
    std::map<std::string_view, const CatalogObject *> owner;
    QStringList clashes;
    for (const CatalogObject &o : catalog.objects())
        for (std::string_view key : catalog.keys(o)) {
            const auto [it, added] = owner.emplace(key, &o);
            if (!added && it->second != &o && !shared.count(key))
                clashes << QStringLiteral("%1: %2 and %3").arg(toQString(key), toQString(it->second->name), toQString(o.name));
        }
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));
    QVERIFY2(owner.size() > catalog.size(), "every object has a key");
}

// A "+" line of one file gives keys to an object of the other; lines that do not
// parse are left out; CR LF line ends read as LF.
void TestCatalog::otherFileKeys()
{
    const Catalog catalog("# stars\r\n"
                          "Alnilam|Alnilam (ε Ori)|*|1.69|84.05|-1.2|1.44|-0.78|1.65|25.9|ε Ori\r\n"
                          "broken|line\r\n"
                          "+M6|Aculeus\r\n"
                          "+Nowhere|Atlantis\r\n",
                          "M6|M6 Butterfly Cluster|OC|4.2|265.08|-32.25|||||NGC 6405\n"
                          "+Alnilam|NGC 1990\n");
    QCOMPARE(catalog.size(), bodyNames.size() + 2);
    const auto first = [&](const char *t) {
        const auto found = catalog.search(t, 1);
        return found.empty() ? QString() : toQString(found.front()->name);
    };
    QCOMPARE(first("aculeus"), QStringLiteral("M6"));
    QCOMPARE(first("NGC 1990"), QStringLiteral("Alnilam"));
    QCOMPARE(first("eps ori"), QString());
    QCOMPARE(first("epsilon ori"), QStringLiteral("Alnilam"));
    QVERIFY(catalog.search("atlantis", 5).empty());
    const CatalogObject *m6 = catalog.byName("M6");
    QVERIFY(m6);
    const std::vector<std::string_view> keys = catalog.keys(*m6);
    QVERIFY2(keys.size() == 3 && keys[0] == "m6" && keys[1] == "ngc6405" && keys[2] == "aculeus",
             qPrintable(QString::number(keys.size())));
    QCOMPARE(m6->place.pmRa, 0.0);
    QVERIFY(std::isnan(catalog.byName("月")->magnitude));
}

void TestCatalog::constellationLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("abbreviation");
    QTest::addColumn<QString>("first");
    QTest::newRow("こと座") << "こと座" << "Lyr" << "Vega";
    QTest::newRow("Lyra") << "Lyra" << "Lyr" << "Vega";
    QTest::newRow("Lyr") << "Lyr" << "Lyr" << "Vega";
    QTest::newRow("full-width LYR") << "ＬＹＲ" << "Lyr" << "Vega";
    QTest::newRow("Canes Venatici") << "canes venatici" << "CVn" << "Cor Caroli";
    QTest::newRow("はくちょう座") << "はくちょう座" << "Cyg" << "Deneb";
    QTest::newRow("a name that starts with it first") << "ケンタウルス座" << "Cen" << "NGC 5139";
    QTest::newRow("the star named Ara first") << "Ara" << "Ara" << "Ara";
}

// Its stars brighter first, then its other objects brighter first, and no other.
void TestCatalog::constellationLists()
{
    QFETCH(QString, text);
    QFETCH(QString, abbreviation);
    QFETCH(QString, first);
    const Catalog &catalog = storage::builtInCatalog();
    const auto found = catalog.search(text.toStdString(), 100000);
    QVERIFY2(!found.empty() && toQString(found.front()->name) == first, qPrintable(names(found)));
    std::size_t members = 0;
    for (const CatalogObject &o : catalog.objects())
        members += toQString(o.constellation) == abbreviation;
    QVERIFY2(found.size() >= members, qPrintable(QString::number(found.size())));
    // After the names that are the text or start with it, the members.
    const std::string wanted = core::searchKey(text.toStdString());
    const Constellation *c = constellationNamed(catalog, wanted);
    std::size_t named = 0;
    while (named < found.size() && answer(catalog, *found[named], wanted, c) < 2)
        ++named;
    for (std::size_t i = named; i < members; ++i) {
        const CatalogObject &o = *found[i];
        QVERIFY2(toQString(o.constellation) == abbreviation, qPrintable(toQString(o.name) + " in " + toQString(o.constellation)));
        if (i == named)
            continue;
        const CatalogObject &before = *found[i - 1];
        const double m = std::isnan(o.magnitude) ? 99 : o.magnitude;
        const double mb = std::isnan(before.magnitude) ? 99 : before.magnitude;
        QVERIFY2(isStar(before) > isStar(o) || (isStar(before) == isStar(o) && mb <= m),
                 qPrintable(QStringLiteral("%1 (%2) before %3 (%4)").arg(toQString(before.name)).arg(mb)
                                .arg(toQString(o.name)).arg(m)));
    }
}

// The 88 constellations, each with its own Japanese and Latin name, and every object
// of the files in one of them.
void TestCatalog::everyConstellationHasJapaneseName()
{
    const Catalog &catalog = storage::builtInCatalog();
    QCOMPARE(catalog.constellations().size(), std::size_t(88));
    std::set<std::string> japanese, latin;
    for (const Constellation &c : catalog.constellations()) {
        QVERIFY2(toQString(c.japanese).endsWith(QStringLiteral("座")), qPrintable(toQString(c.japanese)));
        japanese.insert(c.japanese);
        latin.insert(c.latin);
    }
    QCOMPARE(japanese.size(), std::size_t(88));
    QCOMPARE(latin.size(), std::size_t(88));
    QStringList missing;
    for (const CatalogObject &o : catalog.objects())
        if (!o.body && !catalog.constellation(o.constellation))
            missing << toQString(o.name) + "/" + toQString(o.constellation);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.mid(0, 20).join(", ")));
    for (const CatalogObject &o : catalog.objects())
        if (o.body)
            QVERIFY(o.constellation.empty());
}

// Every star with a name of its own brighter than magnitude 3.5 and every Messier
// object with a name of its own has a Japanese name.
void TestCatalog::namedObjectsHaveJapaneseNames()
{
    const Catalog &catalog = storage::builtInCatalog();
    QStringList missing;
    for (const CatalogObject &o : catalog.objects()) {
        const bool named = o.label != o.name;
        const bool brightStar = isStar(o) && o.magnitude < 3.5;
        const bool messier = o.name.size() > 1 && o.name[0] == 'M' && std::isdigit(static_cast<unsigned char>(o.name[1]));
        if (named && (brightStar || messier) && o.nameJa.empty())
            missing << toQString(o.label);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

void TestCatalog::listName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("legend");
    QTest::newRow("Vega") << "Vega" << "ベガ  Vega (α Lyr)" << "ベガ";
    QTest::newRow("M42") << "M42" << "オリオン大星雲  M42 Orion Nebula" << "オリオン大星雲";
    QTest::newRow("Polaris") << "Polaris" << "北極星  Polaris (α UMi)" << "北極星";
    QTest::newRow("no Japanese name") << "NGC 7331" << "NGC 7331" << "NGC 7331";
    QTest::newRow("a planet") << "木星" << "木星" << "木星";
}

void TestCatalog::listName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, legend);
    const CatalogObject *o = storage::builtInCatalog().byName(name.toStdString());
    QVERIFY2(o, qPrintable(name));
    QCOMPARE(toQString(core::listName(*o)), shown);
    QCOMPARE(toQString(core::shortName(*o)), legend);
}

void TestCatalog::match_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("object"); // empty: none
    QTest::addColumn<QString>("nearFirst"); // the first object offered instead, when none
    QTest::newRow("exact name") << "Vega" << "Vega" << "";
    QTest::newRow("folded") << "ＶＥＧＡ" << "Vega" << "";
    QTest::newRow("other name") << "NGC 1976" << "M42" << "";
    QTest::newRow("Japanese name") << "ベガ" << "Vega" << "";
    QTest::newRow("traditional name") << "北極星" << "Polaris" << "";
    QTest::newRow("hiragana") << "すばる" << "M45" << "";
    QTest::newRow("Bayer letter, Japanese") << "こと座α" << "Vega" << "";
    QTest::newRow("exact before prefix") << "m4" << "M4" << "";
    QTest::newRow("unique prefix") << "sunflower" << "M63" << "";
    QTest::newRow("Japanese prefix of one") << "オリオン大" << "M42" << "";
    QTest::newRow("prefix of two") << "polar" << "" << "Polaris";
    QTest::newRow("a digit") << "1" << "" << "";
    QTest::newRow("inside a name only") << "lyr" << "" << "Vega";
    QTest::newRow("the Sun") << "sun" << "" << "M63";
    QTest::newRow("the Sun in Japanese") << "太陽" << "" << "";
    QTest::newRow("a slip") << "Vegs" << "" << "Vega";
    QTest::newRow("nothing like it") << "xyzzy" << "" << "";
    QTest::newRow("empty") << " " << "" << "";
}

// What --object takes: a name exactly, or the start of one object's name alone.
void TestCatalog::match()
{
    QFETCH(QString, text);
    QFETCH(QString, object);
    QFETCH(QString, nearFirst);
    const Catalog::NameMatch m = storage::builtInCatalog().match(text.toStdString());
    QCOMPARE(m.object ? toQString(m.object->name) : QString(), object);
    if (m.object)
        return;
    QVERIFY(m.near.size() <= 5);
    if (!nearFirst.isEmpty())
        QVERIFY2(!m.near.empty() && toQString(m.near.front()->name) == nearFirst, qPrintable(names(m.near)));
}

// The table's lines name objects of the files, once each; lines that do not parse are
// left out.
void TestCatalog::japaneseTableRows()
{
    const QByteArray table = fileText("japanese.txt");
    QStringList unknown, twice;
    std::set<QString> seen;
    bool objects = false;
    for (const QByteArray &line : table.split('\n')) {
        objects = objects || line == "[objects]";
        if (!objects || line.isEmpty() || line.startsWith('#') || line.startsWith('['))
            continue;
        const QString name = QString::fromUtf8(line.split('|').value(0));
        if (!storage::builtInCatalog().byName(name.toStdString()))
            unknown << name;
        if (!seen.insert(name).second)
            twice << name;
    }
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(", ")));
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(", ")));

    const Catalog small("Vega|Vega (α Lyr)|*|0.03|279.2|38.8|200|286|130|-20|α Lyr|Lyr\n",
                        "M42|M42 Orion Nebula|Neb|4|83.8|-5.4|||||NGC 1976|Ori\n",
                        "[constellations]\nLyr|こと座|Lyra\nbroken\n[objects]\nVega|ベガ|織女星\n"
                        "Nowhere|どこにもない|\nM42|オリオン大星雲\n");
    QCOMPARE(toQString(small.byName("Vega")->nameJa), QStringLiteral("ベガ"));
    QCOMPARE(toQString(small.byName("M42")->constellation), QStringLiteral("Ori"));
    QVERIFY(small.byName("M42")->nameJa.empty());
    QVERIFY(!small.constellation("Ori"));
    QCOMPARE(small.search("織女星", 5).size(), std::size_t(1));
    QCOMPARE(small.search("こと座α", 5).size(), std::size_t(1));
    QVERIFY(small.search("どこにもない", 5).empty());
}

// KStars' Japanese translation, read from its compiled catalogue at test time: the
// pairs of one context, the English text to the Japanese, without the English that
// KStars adds in brackets ("ベガ (Vega)").
std::map<QString, QString> kstarsNames(const QString &po, const QString &context)
{
    std::map<QString, QString> names;
    static const QRegularExpression entry(QStringLiteral("msgctxt \"([^\"]*)\"\\nmsgid \"([^\"]*)\"\\nmsgstr \"([^\"]*)\""));
    for (auto it = entry.globalMatch(po); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) != context || m.captured(3).isEmpty())
            continue;
        QString japanese = m.captured(3);
        japanese.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)$")));
        names[m.captured(2)] = japanese;
    }
    return names;
}

// Where the table and KStars' Japanese translation both name a star or a
// constellation, they agree (folded as the search folds them), or the difference is
// listed here with its reason.
void TestCatalog::agreesWithKStars()
{
    const QString mo = QStringLiteral("/usr/share/locale/ja/LC_MESSAGES/kstars.mo");
    if (!QFile::exists(mo))
        QFAIL("kstars.mo of the ja locale is missing: install kstars-data (./ryx.sh test does)");
    QProcess msgunfmt;
    msgunfmt.start(QStringLiteral("msgunfmt"), {mo});
    QVERIFY2(msgunfmt.waitForFinished(60000) && msgunfmt.exitCode() == 0,
             "msgunfmt (gettext) cannot read kstars.mo");
    const QString po = QString::fromUtf8(msgunfmt.readAllStandardOutput());

    // KStars' English name and why the table writes it otherwise.
    const std::map<QString, QString> differences = {
        // Stars.
        {"Achernar", "KStars has アルケナル; Japanese almanacs write アケルナル"},
        {"Alcyone", "KStars has アルシオネ; the Latin reading アルキオネ is the usual one"},
        {"Castor", "KStars has the English reading カスター; Japanese almanacs write カストル"},
        {"Dubhe", "KStars has ズーべ, with a hiragana べ; Japanese almanacs write ドゥーベ"},
        {"Heze", "KStars has ホーツォー; the table keeps the name's own reading ヘゼ"},
        {"Kaus Borealis", "KStars has コース・ボレアリス; the other two Kaus stars are カウス in both"},
        {"Kraz", "KStars has クラス; the table follows the usual Japanese spelling クラズ"},
        {"Miaplacidus", "KStars has ミアブラギドス, a misreading of the Latin; the table has ミアプラキドゥス"},
        {"Phecda", "KStars has フェグダ; Japanese almanacs write フェクダ"},
        {"Graffias", "KStars has グラッフィアス; the table has the shorter usual グラフィアス"},
        {"Sadalmelik", "KStars has サドアルメリク; Japanese almanacs write サダルメリク"},
        {"Sadalsud", "KStars has サダルスド; the table follows the catalogue's spelling Sadalsuud, サダルスウド"},
        {"Schedar", "KStars has シュダル; Japanese almanacs write シェダル"},
        {"Zuben El Genubi", "KStars has スベンエルゲヌビ; the table has ズベン・エル・ゲヌビ, as almanacs write it"},
        // Constellations.
        {"CASSIOPEIA", "KStars has カシオペア座; the official Japanese name is カシオペヤ座"},
        {"CRUX", "KStars has 南十字星, the everyday name; the official one is みなみじゅうじ座"},
        {"HERCULES", "KStars has ヘラクレス座; the official Japanese name is ヘルクレス座"},
        {"PEGASUS", "KStars has ペガサス座; the official Japanese name is ペガスス座"},
        {"RETICULUM", "KStars has こあみ座, the name before 1974; the official one is レチクル座"},
    };

    const Catalog &catalog = storage::builtInCatalog();
    QStringList unlisted, agreeing, compared;
    const auto compare = [&](const QString &english, const QString &theirs, const std::vector<std::string> &ours) {
        compared << english;
        const std::string folded = core::searchKey(theirs.toStdString());
        const bool agree = std::find(ours.begin(), ours.end(), folded) != ours.end();
        const bool listed = differences.count(english) > 0;
        if (!agree && !listed)
            unlisted << QStringLiteral("%1: KStars %2, the table %3").arg(english, theirs, toQString(ours.front()));
        if (agree && listed)
            agreeing << english;
    };

    // A star both name: KStars' English name is one of the object's names.
    std::map<std::string, const CatalogObject *> byKey;
    for (const CatalogObject &o : catalog.objects())
        if (!o.nameJa.empty() && !o.body)
            for (std::string_view key : catalog.keys(o))
                byKey.emplace(key, &o);
    for (const auto &[english, japanese] : kstarsNames(po, "star name")) {
        const auto it = byKey.find(core::searchKey(english.toStdString()));
        if (it == byKey.end())
            continue;
        std::vector<std::string> ours{core::searchKey(it->second->nameJa)};
        for (std::string_view key : catalog.keys(*it->second))
            ours.emplace_back(key);
        compare(english, japanese, ours);
    }
    for (const auto &[latin, japanese] : kstarsNames(po, "Constellation name (optional)"))
        for (const Constellation &c : catalog.constellations())
            if (core::searchKey(c.latin) == core::searchKey(latin.toStdString()))
                compare(latin, japanese, {core::searchKey(c.japanese)});

    QVERIFY2(compared.size() > 150, qPrintable(QString::number(compared.size())));
    QVERIFY2(unlisted.isEmpty(), qPrintable(unlisted.join("\n")));
    QVERIFY2(agreeing.isEmpty(), qPrintable("listed but agreeing: " + agreeing.join(", ")));
}

QTEST_GUILESS_MAIN(TestCatalog)
#include "test_catalog.moc"
