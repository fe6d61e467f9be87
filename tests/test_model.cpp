// The observation model and its views: with every window open, a change of option,
// point, object or link, and a tick of the clock, reach each window once, and every
// window then shows what the model computes.
#include <functional>

#include <QtTest>

#include <QAction>
#include <QSignalSpy>

#include "app/ryxMain.h"
#include "core/night.h"
#include "core/polar.h"
#include "dialogs/ryxChart.h"
#include "dialogs/ryxExp.h"
#include "dialogs/ryxPolar.h"
#include "guitest.h"
#include "model/observationmodel.h"
#include "platform/widgets.h"
#include "storage/catalogdata.h"

using namespace guitest;
using Option = model::ObservationModel::Option;

namespace {

struct Change {
    const char *name;
    std::function<void(TRYX *)> make;
};

const std::vector<Change> &changes()
{
    static const std::vector<Change> all = {
        {"an option from its menu", [](TRYX *w) { w->M_J2000->trigger(); }},
        {"the LST(0) source", [](TRYX *w) { w->M_Lst0Date->trigger(); }},
        {"refraction", [](TRYX *w) { w->M_Refract->trigger(); }},
        {"the point", [](TRYX *w) { w->SetObservationPoint(139.77, 35.68); }},
        {"a fixed object from the catalogue", [](TRYX *w) { w->LinkObject(*storage::builtInCatalog().byName("Vega")); }},
        {"a moving object from the catalogue", [](TRYX *w) { w->LinkObject(*storage::builtInCatalog().byName("木星")); }},
        {"an object file's contents",
         [](TRYX *w) {
             storage::ObjectRecord o;
             o.raHour = "18";
             o.raMin1 = "36";
             o.decDeg = "38";
             o.memo = "Vega by hand";
             w->model().setObject(storage::entryOf(o));
         }},
        {"the link ended", [](TRYX *w) { w->EndLink(); }},
        {"the memo", [](TRYX *w) { w->SetMemo("M42"); }},
    };
    return all;
}

} // namespace

class TestModel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void changeReachesEveryWindowOnce_data();
    void changeReachesEveryWindowOnce();
    void tickReachesEveryWindowOnce();
    void oneInstantPerEvent();

private:
    TRYX *open();
    QTemporaryDir m_dir;
    std::unique_ptr<TRYX> m_window;
};

void TestModel::init()
{
    QVERIFY(m_dir.isValid());
    platform::setProgramDirOverride(m_dir.path());
    useJapan();
    setJapanClock(2026, 12, 16, 21, 0, 0, 500);
}

void TestModel::cleanup()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::setFakeClock(std::nullopt);
}

// The main window with every window of the observation open, linked to M42 (so the
// end of a link is a change), calculating in real time.
TRYX *TestModel::open()
{
    m_window = std::make_unique<TRYX>();
    TRYX *w = m_window.get();
    w->LinkObject(*storage::builtInCatalog().byName("M42"));
    w->M_Real->trigger();
    w->OpenFeature(FeatureAltAz);
    w->OpenPolarWindow();
    w->OpenChartWindow();
    QCoreApplication::processEvents();
    return w;
}

void TestModel::changeReachesEveryWindowOnce_data()
{
    QTest::addColumn<int>("change");
    for (int i = 0; i < int(changes().size()); ++i)
        QTest::addRow("%s", changes()[i].name) << i;
}

void TestModel::changeReachesEveryWindowOnce()
{
    QFETCH(int, change);
    TRYX *w = open();
    QVERIFY(RYX->polarWindow() && RYX->chartWindow() && FrmExp);
    QSignalSpy told(&w->model(), &model::ObservationModel::inputChanged);
    QSignalSpy polar(RYX->polarWindow(), &TFrmPolar::updated);
    QSignalSpy chart(RYX->chartWindow(), &TFrmChart::updated);
    changes()[change].make(w);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(told.count(), 1);
    QCOMPARE(polar.count(), 1);
    QCOMPARE(chart.count(), 1);

    // Each window shows what the model gives now.
    const platform::LocalReading now = platform::localNow();
    core::ObservationInput in = w->model().inputAt(now);
    const std::optional<core::PolarReading> pole = core::observePole(in, storage::builtInCatalog());
    QVERIFY(pole && RYX->polarWindow()->reading());
    QCOMPARE(RYX->polarWindow()->L_PolarHA->text(), QString::fromStdString(pole->observation.hourAngle.haText));
    const platform::NightSpan span = platform::nightAround(now.utcMs);
    const core::Night night = core::computeNight(in, span.startUtcMs, span.endUtcMs);
    QCOMPARE(RYX->chartWindow()->W_Chart->night().night.transit.has_value(), night.transit.has_value());
    if (night.transit)
        QCOMPARE(RYX->chartWindow()->W_Chart->night().night.transit->utcMs, night.transit->utcMs);
    // The menus mirror the model's options, the status bar its memo.
    QCOMPARE(w->M_J2000->isChecked(), w->model().option(Option::J2000));
    QCOMPARE(w->M_Lst0Date->isChecked(), w->model().option(Option::FromDate));
    QCOMPARE(w->M_Refract->isChecked(), w->model().option(Option::Refraction));
    QCOMPARE(w->GetMemo(), w->model().memo());
    QCOMPARE(w->Longitude, w->model().longitude());
}

void TestModel::tickReachesEveryWindowOnce()
{
    TRYX *w = open();
    QSignalSpy observed(&w->model(), &model::ObservationModel::observed);
    QSignalSpy polar(RYX->polarWindow(), &TFrmPolar::updated);
    QSignalSpy chart(RYX->chartWindow(), &TFrmChart::updated);
    const QString time = w->NowTime->text();
    const QString altitude = FrmExp->Lbl_h->text();
    const std::int64_t nowLine = RYX->chartWindow()->W_Chart->now();

    // A second later: the clock, the calculation in real time (and the altitude window
    // with it), the polar view; the chart's present stays within its minute.
    platform::advanceFakeClock(1000);
    w->TimerTimer();
    QCoreApplication::processEvents();
    QCOMPARE(observed.count(), 1);
    QCOMPARE(polar.count(), 1);
    QCOMPARE(chart.count(), 0);
    QVERIFY(w->NowTime->text() != time);
    QCOMPARE(FrmExp->Lbl_h->text(), QString::fromStdString(w->lastObservation().altitudeText));
    QVERIFY(FrmExp->Lbl_h->text() != altitude || w->lastObservation().altAz.altitude == 0);
    QCOMPARE(RYX->chartWindow()->W_Chart->now(), nowLine);

    // The minute turns: the chart's present moves on, with no night computed anew.
    platform::advanceFakeClock(60'000);
    w->TimerTimer();
    QCoreApplication::processEvents();
    QCOMPARE(observed.count(), 2);
    QCOMPARE(polar.count(), 2);
    QCOMPARE(chart.count(), 0);
    QVERIFY(RYX->chartWindow()->W_Chart->now() > nowLine);
}

void TestModel::oneInstantPerEvent()
{
    // A tick's reading is the instant until the next event; a change is computed at
    // the first reading taken after it, whoever asks, and by every window alike.
    TRYX *w = open();
    model::ObservationModel &m = w->model();
    platform::advanceFakeClock(1000);
    w->TimerTimer();
    const std::int64_t tick = platform::localNow().utcMs;
    QCOMPARE(m.now().utcMs, tick);
    platform::advanceFakeClock(400);
    QCOMPARE(m.now().utcMs, tick);
    QCOMPARE(m.inputNow().utcMs, tick);

    QSignalSpy polar(RYX->polarWindow(), &TFrmPolar::updated);
    QSignalSpy chart(RYX->chartWindow(), &TFrmChart::updated);
    w->M_Refract->trigger();
    QTRY_VERIFY(polar.count() == 1 && chart.count() == 1);
    const std::int64_t change = m.now().utcMs;
    QVERIFY(change > tick);
    platform::advanceFakeClock(300);
    QCOMPARE(m.now().utcMs, change);
    QCOMPARE(RYX->chartWindow()->W_Chart->now(), change);
    QCOMPARE(RYX->polarWindow()->reading()->observation.hourAngle.hourAngleValue,
             core::observePole(m.inputAt(platform::readingAt(change)), storage::builtInCatalog())
                 ->observation.hourAngle.hourAngleValue);
}

QTEST_MAIN(TestModel)
#include "test_model.moc"
