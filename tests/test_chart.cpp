// Tonight's altitude window: opened from the menu (and by Ctrl+T from an entry field),
// the events under the chart for ordinary, circumpolar and polar nights, following the
// main window and the clock, the hover text, and a chart whose texts never overlap and
// whose shades stay apart in light and dark palettes.
#include <numeric>

#include <QtTest>

#include <QAction>
#include <QHelpEvent>
#include <QRadioButton>
#include <QToolTip>

#include "app/ryxMain.h"
#include "core/catalog.h"
#include "core/sidereal.h"
#include "core/timevalue.h"
#include "dialogs/ryxChart.h"
#include "dialogs/ryxFind.h"
#include "dialogs/ryxPolar.h"
#include "guitest.h"
#include "platform/look.h"
#include "platform/widgets.h"
#include "storage/catalogdata.h"

using namespace guitest;

namespace {

const char *const japan = "JST-9";
const char *const norway = "CET-1CEST,M3.5.0,M10.5.0/3";

void setTz(const char *tz)
{
    qputenv("TZ", tz);
    tzset();
}

// The main window at a point, with the LST from the date, holding a catalogue object.
void observe(const char *object, double lon, double lat)
{
    RYX->SetObservationPoint(lon, lat);
    if (!RYX->M_Lst0Date->isChecked())
        RYX->M_Lst0Date->trigger();
    const core::CatalogObject *o = storage::builtInCatalog().search(object, 1).front();
    RYX->LinkObject(*o);
}

// The find window's warning as it opens: its text, or nothing while it is hidden.
QString findWarning()
{
    QString shown = QStringLiteral("<not opened>");
    whenModal([&shown](QWidget *) {
        QVERIFY(RYX->findWindow());
        shown = RYX->findWindow()->L_Lst0Warning->isVisibleTo(RYX->findWindow()) ? RYX->findWindow()->L_Lst0Warning->text() : QString();
        QVERIFY(platform::contrastRatio(RYX->findWindow()->L_Lst0Warning->palette().color(RYX->findWindow()->L_Lst0Warning->foregroundRole()),
                                        RYX->findWindow()->palette().color(QPalette::Window)) >= 4.5);
        RYX->findWindow()->reject();
    });
    RYX->M_FindClick();
    return shown;
}

QStringList labelTexts()
{
    return {RYX->chartWindow()->L_ChartRise->text(), RYX->chartWindow()->L_ChartTransit->text(), RYX->chartWindow()->L_ChartSet->text(),
            RYX->chartWindow()->L_ChartDark->text()};
}

} // namespace

class TestChart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openedByCtrlTFromAnEntryField();
    void events_data();
    void events();
    void followsTheMainWindowAndTheClock();
    void transitWithTheDateOption();
    void legendFollowsTheMemo();
    void typedLst0OffItsDay();
    void hoverShowsTimeAndAltitude();
    void textsDoNotOverlap_data();
    void textsDoNotOverlap();
    void hourLabelsOnAnEvenStep_data();
    void hourLabelsOnAnEvenStep();
    void shadesStayApart_data();
    void shadesStayApart();

private:
    QTemporaryDir m_dir;
};

void TestChart::initTestCase()
{
    QVERIFY(m_dir.isValid());
    platform::setProgramDirOverride(m_dir.path());
}

void TestChart::init()
{
    setTz(japan);
    setJapanClock(2026, 12, 16, 21, 0, 0);
    new TRYX(QStringList());
    QVERIFY(RYX);
}

void TestChart::cleanup()
{
    const QPointer<TFrmChart> window = RYX ? RYX->chartWindow() : nullptr;
    delete RYX;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!window, "the chart outlived the main window");
}

void TestChart::openedByCtrlTFromAnEntryField()
{
    RYX->show();
    QVERIFY(QTest::qWaitForWindowActive(RYX));
    RYX->RA_Hour->setFocus();
    QTest::keyClick(RYX->RA_Hour, Qt::Key_T, Qt::ControlModifier);
    QVERIFY2(RYX->chartWindow(), "Ctrl+T in an entry field opened no chart");
    QVERIFY(RYX->chartWindow()->isVisible());
    QCOMPARE(RYX->chartWindow()->objectName(), QString("FrmChart"));
    QCOMPARE(RYX->chartWindow()->windowTitle(), QString("今夜の高度 — 2026/12/16（水）の夜"));
    QCOMPARE(RYX->chartWindow()->W_Chart->objectName(), QString("W_Chart"));
    QCOMPARE(RYX->RA_Hour->text(), QString("00")); // the key typed nothing
    // Modeless and resizable.
    QVERIFY(!RYX->chartWindow()->isModal());
    const QSize before = RYX->chartWindow()->size();
    RYX->chartWindow()->resize(before + QSize(120, 80));
    QCOMPARE(RYX->chartWindow()->size(), before + QSize(120, 80));

    // The menu again raises the one window.
    TFrmChart *first = RYX->chartWindow();
    RYX->M_Chart->trigger();
    QCOMPARE(RYX->chartWindow(), first);
    RYX->chartWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!RYX->chartWindow(), "a closed chart stays");
    RYX->M_Chart->trigger();
    QVERIFY(RYX->chartWindow());
}

void TestChart::events_data()
{
    QTest::addColumn<QString>("tz");
    QTest::addColumn<qint64>("clock");
    QTest::addColumn<QString>("object");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("legend"); // what the legend calls the object
    QTest::addColumn<QString>("title");
    const qint64 winter = instant(2026, 12, 16, 21, 0, 0, 0, 9 * 3600);
    // The times --night and the core tests give for this night, to the nearest minute.
    QTest::newRow("M42 from Tokyo") << japan << winter << "M42" << 139.77 << 35.68
                                    << QStringList{"出 17:50", "南中 23:37", "入 05:23", "暗夜 18:01〜05:13"}
                                    << "オリオン大星雲" << "今夜の高度 — 2026/12/16（水）の夜";
    // The next morning the chart is still of the night that began the day before.
    QTest::newRow("before noon: the night in progress")
        << japan << instant(2026, 12, 17, 3, 0, 0, 0, 9 * 3600) << "M42" << 139.77 << 35.68
        << QStringList{"出 17:50", "南中 23:37", "入 05:23", "暗夜 18:01〜05:13"} << "オリオン大星雲"
        << "今夜の高度 — 2026/12/16（水）の夜";
    QTest::newRow("the last minute before noon")
        << japan << instant(2026, 12, 17, 11, 59, 0, 0, 9 * 3600) << "M42" << 139.77 << 35.68
        << QStringList{"出 17:50", "南中 23:37", "入 05:23", "暗夜 18:01〜05:13"} << "オリオン大星雲"
        << "今夜の高度 — 2026/12/16（水）の夜";
    QTest::newRow("Polaris from Tokyo: never sets") << japan << winter << "Polaris" << 139.77 << 35.68
                                                    << QStringList{"出 沈まない", "南中 21:09", "入 沈まない",
                                                                   "暗夜 18:01〜05:13"}
                                                    << "北極星" << "今夜の高度 — 2026/12/16（水）の夜";
    const qint64 midsummer = instant(2026, 6, 21, 23, 0, 0, 0, 2 * 3600);
    QTest::newRow("Tromsø at midsummer: no dark hours, Fomalhaut never rises")
        << norway << midsummer << "Fomalhaut" << 18.94 << 69.65
        << QStringList{"出 昇らない", "南中 昇らない", "入 昇らない", "暗夜 なし"} << "フォーマルハウト"
        << "今夜の高度 — 2026/06/21（日）の夜";
    QTest::newRow("Tromsø at midsummer: Polaris") << norway << midsummer << "Polaris" << 18.94 << 69.65
                                                  << QStringList{"出 沈まない", "南中 09:47", "入 沈まない", "暗夜 なし"}
                                                  << "北極星" << "今夜の高度 — 2026/06/21（日）の夜";
}

void TestChart::events()
{
    QFETCH(QString, tz);
    QFETCH(qint64, clock);
    QFETCH(QString, object);
    QFETCH(double, lon);
    QFETCH(double, lat);
    QFETCH(QStringList, labels);
    QFETCH(QString, legend);
    QFETCH(QString, title);
    setTz(qPrintable(tz));
    platform::setFakeClock(clock);
    observe(qPrintable(object), lon, lat);
    RYX->OpenChartWindow();
    QVERIFY(RYX->chartWindow());
    QCOMPARE(labelTexts(), labels);
    QCOMPARE(RYX->chartWindow()->W_Chart->night().objectName, legend);
    QCOMPARE(RYX->chartWindow()->windowTitle(), title);
}

void TestChart::followsTheMainWindowAndTheClock()
{
    observe("M42", 139.77, 35.68);
    RYX->OpenChartWindow();
    QCOMPARE(RYX->chartWindow()->L_ChartRise->text(), QString("出 17:50"));
    QCOMPARE(RYX->chartWindow()->W_Chart->now(), instant(2026, 12, 16, 21, 0, 0, 0, 9 * 3600));

    // A new object, a new point, an option: the chart is computed again.
    observe("Polaris", 139.77, 35.68);
    QTRY_COMPARE(RYX->chartWindow()->L_ChartRise->text(), QString("出 沈まない"));
    observe("M42", 139.77, 35.68);
    QTRY_COMPARE(RYX->chartWindow()->L_ChartRise->text(), QString("出 17:50"));
    // The same longitude south of the equator: a short summer night.
    RYX->SetObservationPoint(139.77, -35.68);
    QTRY_COMPARE(RYX->chartWindow()->L_ChartDark->text(), QString("暗夜 20:42〜02:31"));
    RYX->SetObservationPoint(139.77, 35.68);
    QTRY_COMPARE(RYX->chartWindow()->L_ChartDark->text(), QString("暗夜 18:01〜05:13"));
    // Refraction lifts the transit by the 0.014° it adds at 49°.
    const double geometric = RYX->chartWindow()->W_Chart->night().night.transit->altitude;
    RYX->M_Refract->trigger();
    QTRY_VERIFY2(std::abs(RYX->chartWindow()->W_Chart->night().night.transit->altitude - geometric - 0.014) < 0.002,
                 qPrintable(QString::number(RYX->chartWindow()->W_Chart->night().night.transit->altitude - geometric)));

    // Each minute the line of the present moves; at noon the next night comes.
    platform::advanceFakeClock(60'000);
    RYX->TimerTimer();
    QCOMPARE(RYX->chartWindow()->W_Chart->now(), instant(2026, 12, 16, 21, 1, 0, 0, 9 * 3600));
    const std::int64_t firstNight = RYX->chartWindow()->W_Chart->night().night.startUtcMs;
    platform::setFakeClock(instant(2026, 12, 17, 12, 0, 30, 0, 9 * 3600));
    RYX->TimerTimer();
    QCOMPARE(RYX->chartWindow()->W_Chart->night().night.startUtcMs, firstNight + 86'400'000);
    QCOMPARE(RYX->chartWindow()->L_ChartRise->text(), QString("出 17:46"));
    QCOMPARE(RYX->chartWindow()->windowTitle(), QString("今夜の高度 — 2026/12/17（木）の夜"));
}

void TestChart::transitWithTheDateOption()
{
    // M42's rows typed (no catalogue place, J2000 off), the sidereal time from the date,
    // from Tokyo: the transit ERFA gives, 23:35:04 on 2026-12-16.
    RYX->SetObservationPoint(139.77, 35.68);
    RYX->M_Lst0Date->trigger();
    RYX->RA_Hour->setText("05");
    RYX->RA_Min1->setText("35");
    RYX->RA_Min2->setText("17");
    RYX->Dec_Minus->setChecked(true);
    RYX->Dec_Deg->setText("05");
    RYX->Dec_Min->setText("23");
    RYX->OpenChartWindow();
    QTRY_COMPARE(RYX->chartWindow()->L_ChartTransit->text(), QString("南中 23:35"));
    const std::int64_t truth = instant(2026, 12, 16, 23, 35, 4, 0, 9 * 3600);
    QVERIFY(std::llabs(RYX->chartWindow()->W_Chart->night().night.transit->utcMs - truth) <= 1000);
}

void TestChart::legendFollowsTheMemo()
{
    RYX->OpenChartWindow();
    RYX->SetMemo(QStringLiteral("ベテルギウス"));
    QTRY_COMPARE(RYX->chartWindow()->W_Chart->night().objectName, QStringLiteral("ベテルギウス"));
    bool shown = false;
    for (const NightChart::PlacedText &t : RYX->chartWindow()->W_Chart->placedTexts())
        shown = shown || t.text == QStringLiteral("ベテルギウス");
    QVERIFY(shown);
}

void TestChart::typedLst0OffItsDay()
{
    // Out of the box the LST(0) row is 00h00.00m: hours off the day's value. The
    // windows that compute with it say so in red; the main window keeps its look and
    // tells in the caption's tooltip.
    RYX->OpenChartWindow();
    RYX->OpenPolarWindow();
    RYX->B_Calc->click();
    const std::string day = core::lst0Text(core::lst0FieldsForDay(core::daysFromCivil(2026, 12, 16)));
    const QString warning = QString::fromUtf8("この日の値 ") + QString::fromStdString(day);
    for (platform::Label *l : {RYX->chartWindow()->L_Lst0Warning, RYX->polarWindow()->L_Lst0Warning}) {
        QVERIFY2(l->isVisibleTo(l->window()) && l->text().startsWith("LST(0) の入力値はこの日の値と 5h")
                     && l->text().contains(warning),
                 qPrintable(l->window()->objectName() + ": " + l->text()));
        QVERIFY(platform::contrastRatio(l->palette().color(l->foregroundRole()), l->window()->palette().color(QPalette::Window)) >= 4.5);
    }
    QVERIFY2(RYX->L_Lst0->toolTip().contains(warning) && RYX->L_Lst0->toolTip().contains("−5h"),
             qPrintable(RYX->L_Lst0->toolTip()));
    // The find window's altitudes and hour angles are off with it too, in the same words.
    QCOMPARE(findWarning(), RYX->chartWindow()->L_Lst0Warning->text());
    // The day's own value, typed: nothing to say.
    const core::TimeRowText right = core::lst0FieldsForDay(core::daysFromCivil(2026, 12, 16));
    RYX->Lst0_Hour->setText(QString::fromStdString(right.hour));
    RYX->Lst0_Min1->setText(QString::fromStdString(right.minute));
    RYX->Lst0_Min2->setText(QString::fromStdString(right.third));
    RYX->polarWindow()->UpdatePolar();
    QTRY_VERIFY(!RYX->chartWindow()->L_Lst0Warning->isVisibleTo(RYX->chartWindow()));
    QVERIFY(!RYX->polarWindow()->L_Lst0Warning->isVisibleTo(RYX->polarWindow()));
    QCOMPARE(findWarning(), QString());
    // With the LST from the date there is no typed row to check.
    RYX->Lst0_Hour->setText("00");
    RYX->M_Lst0Date->trigger();
    RYX->polarWindow()->UpdatePolar();
    QTRY_VERIFY(!RYX->chartWindow()->L_Lst0Warning->isVisibleTo(RYX->chartWindow()));
    QVERIFY(!RYX->polarWindow()->L_Lst0Warning->isVisibleTo(RYX->polarWindow()));
    RYX->B_Calc->click();
    QVERIFY(!RYX->L_Lst0->toolTip().contains("この日の値"));
    QCOMPARE(findWarning(), QString());
}

void TestChart::hoverShowsTimeAndAltitude()
{
    observe("M42", 139.77, 35.68);
    RYX->OpenChartWindow();
    RYX->chartWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(RYX->chartWindow()));
    NightChart *chart = RYX->chartWindow()->W_Chart;
    const core::Night &n = chart->night().night;
    // At the transit's sample: its time and the object's altitude there.
    const std::int64_t at = n.startUtcMs + (n.transit->utcMs - n.startUtcMs) / core::nightStepMs * core::nightStepMs;
    const auto sample = std::find_if(n.samples.begin(), n.samples.end(), [at](const auto &s) { return s.utcMs == at; });
    QVERIFY(sample != n.samples.end());
    const QPoint point(qRound(chart->xOf(at)), qRound(chart->yOf(20.0)));
    const QString expected = QString("23:36  高度 %1°").arg(sample->altitude, 0, 'f', 1);
    QCOMPARE(chart->toolTipAt(point), expected);
    QHelpEvent help(QEvent::ToolTip, point, chart->mapToGlobal(point));
    QCoreApplication::sendEvent(chart, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), expected);
    // Outside the plot nothing is shown.
    QVERIFY(chart->toolTipAt(QPointF(2, 2)).isEmpty());
}

void TestChart::textsDoNotOverlap_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QSize>("size");
    for (const char *object : {"M42", "Polaris", "Vega"})
        for (const QSize size : {QSize(420, 260), QSize(560, 330), QSize(760, 420), QSize(1400, 900)})
            QTest::addRow("%s, %dx%d", object, size.width(), size.height()) << QString(object) << size;
}

void TestChart::textsDoNotOverlap()
{
    QFETCH(QString, object);
    QFETCH(QSize, size);
    observe(qPrintable(object), 139.77, 35.68);
    // The present at the transit: its line and note meet the transit's.
    const std::optional<core::Transit> transit = [] {
        RYX->OpenChartWindow();
        return RYX->chartWindow()->W_Chart->night().night.transit;
    }();
    QVERIFY(transit);
    NightChart *chart = RYX->chartWindow()->W_Chart;
    chart->setNow(transit->utcMs);
    chart->resize(size);
    const std::vector<NightChart::PlacedText> texts = chart->placedTexts();
    // Every hour labelled every two (or less often when narrow), the altitudes, the
    // legend with the Moon's fraction, the transit and the present.
    QVERIFY2(texts.size() >= 5 + 7 + 7 + 2, qPrintable(QString::number(texts.size())));
    bool moon = false;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        moon = moon || texts[i].text.contains(QRegularExpression("^月 [0-9]+%$"));
        QVERIFY2(chart->rect().contains(texts[i].rect.toAlignedRect()),
                 qPrintable(QString("\"%1\" reaches out of the chart").arg(texts[i].text)));
        const double needed = chart->fontMetrics().horizontalAdvance(texts[i].text);
        QVERIFY2(texts[i].rect.width() >= needed, qPrintable(QString("\"%1\" is cut").arg(texts[i].text)));
        for (std::size_t k = i + 1; k < texts.size(); ++k)
            QVERIFY2(!texts[i].rect.intersects(texts[k].rect),
                     qPrintable(QString("\"%1\" overlaps \"%2\"").arg(texts[i].text, texts[k].text)));
    }
    QVERIFY(moon);
    // The hours are labelled on one even step that divides the day.
    int step = 0;
    static const QRegularExpression hourLabel("^([0-9]+)時$");
    for (const NightChart::PlacedText &t : texts)
        if (const QRegularExpressionMatch m = hourLabel.match(t.text); m.hasMatch())
            step = std::gcd(step, m.captured(1).toInt());
    QVERIFY2(QList<int>({1, 2, 3, 4, 6}).contains(step), qPrintable(QString("hours labelled every %1").arg(step)));
}

void TestChart::hourLabelsOnAnEvenStep_data()
{
    QTest::addColumn<double>("pixelsPerHour");
    QTest::addColumn<double>("labelWidth");
    QTest::addColumn<int>("step");
    QTest::newRow("full screen") << 70.0 << 43.0 << 1;
    QTest::newRow("usual size") << 28.0 << 43.0 << 2;
    QTest::newRow("narrow") << 15.0 << 43.0 << 3;
    QTest::newRow("narrower") << 12.0 << 43.0 << 4;
    // Where the labels would need eight or ten hours, six: the day has no eight- or
    // ten-hour rhythm a reader would follow.
    QTest::newRow("large text") << 14.0 << 100.0 << 6;
    QTest::newRow("very large text") << 14.0 << 130.0 << 6;
}

void TestChart::hourLabelsOnAnEvenStep()
{
    QFETCH(double, pixelsPerHour);
    QFETCH(double, labelWidth);
    QFETCH(int, step);
    QCOMPARE(NightChart::hourLabelStep(pixelsPerHour, labelWidth), step);
}

void TestChart::shadesStayApart_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light palette") << false;
    QTest::newRow("dark palette") << true;
}

void TestChart::shadesStayApart()
{
    QFETCH(bool, dark);
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x31, 0x36, 0x3b) : QColor(0xef, 0xef, 0xef));
    const std::array<QColor, 5> shades = NightChart::skyShades(palette);
    for (std::size_t i = 0; i + 1 < shades.size(); ++i) {
        const double c = platform::contrastRatio(shades[i], shades[i + 1]);
        QVERIFY2(c >= 1.45, qPrintable(QString("shades %1 and %2 (%3, %4): contrast %5")
                                          .arg(i)
                                          .arg(i + 1)
                                          .arg(shades[i].name(), shades[i + 1].name())
                                          .arg(c)));
    }
    // The day is lighter than the night, whatever the palette.
    QVERIFY(platform::contrastRatio(shades.front(), Qt::black) > platform::contrastRatio(shades.back(), Qt::black));
    // The sky's shade follows the Sun across each level.
    const double levels[] = {core::sunHorizon, core::civilTwilight, core::nauticalTwilight, core::astronomicalTwilight};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(NightChart::shadeOf(levels[i] + 0.01), i);
        QCOMPARE(NightChart::shadeOf(levels[i] - 0.01), i + 1);
    }
}

QTEST_MAIN(TestChart)
#include "test_chart.moc"
