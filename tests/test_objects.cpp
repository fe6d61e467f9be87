// The windows with catalogue coordinates, refraction and objects from the catalogue:
// the options and what they keep in ryx.ini, the find dialog, linked objects fixed
// and moving, and the altitude window through the same calculation.
#include <cmath>
#include <memory>

#include <QtTest>

#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "app/ryxMain.h"
#include "core/angletext.h"
#include "core/catalog.h"
#include "core/place.h"
#include "dialogs/ryxClear.h"
#include "dialogs/ryxExp.h"
#include "dialogs/ryxFind.h"
#include "guitest.h"
#include "platform/widgets.h"
#include "storage/catalogdata.h"
#include "testfiles.h"

using namespace guitest;

namespace {

QStringList raRow(TRYX *w)
{
    return {w->RA_Hour->text(), w->RA_Min1->text(), w->RA_Min2->text()};
}

QString decRow(TRYX *w)
{
    return (w->Dec_Minus->isChecked() ? "-" : "+") + w->Dec_Deg->text() + " " + w->Dec_Min->text();
}

const core::CatalogObject &catalogued(const char *name)
{
    const core::CatalogObject *o = storage::builtInCatalog().byName(name);
    if (!o)
        qFatal("%s is not in the catalogue", name);
    return *o;
}

// Runs the find dialog: types the text, then `act` on the dialog (it may select).
void find(TRYX *w, const QString &text, std::function<void(TFrmFind *)> act)
{
    whenModal([text, act](QWidget *) {
        QVERIFY(RYX->findWindow());
        // Typed as an input method delivers it: the text arrives whole.
        RYX->findWindow()->E_Find->insert(text);
        act(RYX->findWindow());
    });
    w->M_FindClick();
}

} // namespace

class TestObjects : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void optionsAreKeptAfterTheDescribedEntries();
    void j2000TakesThePlaceOfTheDate();
    void refractionShowsTheObservedAltitude();
    void findDialog_data();
    void findDialog();
    void findDialogKeys();
    void fixedObjectLinks();
    void linkEnds_data();
    void linkEnds();
    void movingObjectFollows();
    void linkSurvivesARestart_data();
    void linkSurvivesARestart();
    void objectFilesKeepTheLink();

private:
    TRYX *create();
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TRYX> m_window;
};

void TestObjects::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    platform::setProgramDirOverride(m_dir->path());
    useJapan();
    setJapanClock(2026, 12, 16, 21, 0, 0);
    platform::setOpenHook([](const QUrl &) { return true; });
}

void TestObjects::cleanup()
{
    m_window.reset();
    platform::setFakeClock(std::nullopt);
    platform::setOpenHook({});
}

TRYX *TestObjects::create()
{
    m_window = std::make_unique<TRYX>();
    return m_window.get();
}

void TestObjects::optionsAreKeptAfterTheDescribedEntries()
{
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(!w->M_J2000->isChecked() && !w->M_Refract->isChecked());
    // Ctrl+J works from an entry field, as the other shortcuts do.
    w->RA_Hour->setFocus();
    QTest::keyClick(w->RA_Hour, Qt::Key_J, Qt::ControlModifier);
    QVERIFY(w->M_J2000->isChecked());
    w->M_Refract->trigger();
    QVERIFY(w->close());
    m_window.reset();
    QVERIFY2(testfiles::readBytes(path("ryx.ini")).endsWith("Recent4=\r\n[Option]\r\nJ2000=1\r\nRefraction=1\r\n"),
             testfiles::readBytes(path("ryx.ini")).constData());
    w = create();
    QVERIFY(w->M_J2000->isChecked() && w->M_Refract->isChecked());
    // Turned off, they are recorded as off; a file that never had them gets none.
    w->M_J2000->trigger();
    w->M_Refract->trigger();
    QVERIFY(w->close());
    m_window.reset();
    QVERIFY(testfiles::readBytes(path("ryx.ini")).endsWith("[Option]\r\nJ2000=0\r\nRefraction=0\r\n"));
}

void TestObjects::j2000TakesThePlaceOfTheDate()
{
    // M42 typed at its J2000 place: with J2000 on, the hour angle is that of the place
    // of the date, some 1.3 minutes of time less; the captions tell that place.
    TRYX *w = create();
    w->M_Sec->trigger();
    for (auto [e, t] : {std::pair{w->RA_Hour, "05"}, {w->RA_Min1, "35"}, {w->RA_Min2, "17"}, {w->Dec_Deg, "05"},
                        {w->Dec_Min, "23"}})
        e->setText(t);
    w->Dec_Minus->setChecked(true);
    w->M_Lst0Date->trigger();
    w->B_Calc->click();
    const double typed = w->HourAngleValue;
    QCOMPARE(w->L_RA->toolTip(), QString());
    QCOMPARE(w->L_Dec->toolTip(), QString("時角には影響しません"));
    w->M_J2000->trigger();
    w->B_Calc->click();
    const double minutes = std::remainder(typed - w->HourAngleValue, 1.0) * 1440.0;
    QVERIFY2(minutes > 1.2 && minutes < 1.5, qPrintable(QString::number(minutes)));
    const core::ObservationResult &r = w->lastObservation();
    QCOMPARE(w->L_RA->toolTip(), "視位置 " + QString::fromStdString(r.raPlaceText + " " + r.decPlaceText));
    QVERIFY(w->L_RA->toolTip().startsWith("視位置 05h 36m 3"));
    QVERIFY(w->L_Dec->toolTip().contains(QString::fromStdString(r.decPlaceText)));
    QVERIFY(w->L_Dec->toolTip().contains("時角にも影響します"));
    // The altitude window shows the same calculation's altitude and azimuth.
    w->OpenFeature(FeatureAltAz);
    w->B_Calc->click();
    QCOMPARE(FrmExp->Lbl_h->text(), QString::fromStdString(w->lastObservation().altitudeText));
    QCOMPARE(FrmExp->Lbl_A->text(), QString::fromStdString(w->lastObservation().altAz.azimuthText));
    // Off again: the rows as typed, the described tooltips.
    w->M_J2000->trigger();
    w->B_Calc->click();
    QCOMPARE(w->HourAngleValue, typed);
    QCOMPARE(w->L_Dec->toolTip(), QString("時角には影響しません"));
}

void TestObjects::refractionShowsTheObservedAltitude()
{
    TRYX *w = create();
    // The almanac's worked example: the object well above the horizon, where the air
    // lifts it.
    w->Lst0_Hour->setText("06");
    w->Lst0_Min1->setText("40");
    w->Lst0_Min2->setText("50");
    w->RA_Hour->setText("05");
    w->RA_Min1->setText("35");
    w->Dec_Deg->setText("20");
    w->OpenFeature(FeatureAltAz);
    w->B_Calc->click();
    const core::AltAzResult geometric = w->lastObservation().altAz;
    const QString azimuth = FrmExp->Lbl_A->text();
    QCOMPARE(FrmExp->Lbl_h->text(), QString::fromStdString(geometric.altitudeText));
    w->M_Refract->trigger();
    w->B_Calc->click();
    QCOMPARE(FrmExp->Lbl_h->text(),
             QString::fromStdString(core::degreeText(geometric.altitude + core::refraction(geometric.altitude))));
    QVERIFY(FrmExp->Lbl_h->text() != QString::fromStdString(geometric.altitudeText));
    QCOMPARE(FrmExp->Lbl_A->text(), azimuth);
}

void TestObjects::findDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first"); // the name of the first row
    QTest::addColumn<QString>("constellation");
    QTest::newRow("m42") << "m42" << "オリオン大星雲  M42 Orion Nebula" << "オリオン座";
    QTest::newRow("NGC 1976") << "NGC 1976" << "オリオン大星雲  M42 Orion Nebula" << "オリオン座";
    QTest::newRow("vega") << "vega" << "ベガ  " + QString::fromStdString(catalogued("Vega").label) << "こと座";
    QTest::newRow("α Lyr") << "α Lyr" << "ベガ  " + QString::fromStdString(catalogued("Vega").label) << "こと座";
    QTest::newRow("ベガ") << "ベガ" << "ベガ  " + QString::fromStdString(catalogued("Vega").label) << "こと座";
    QTest::newRow("こと座アルファ") << "こと座アルファ" << "ベガ  Vega (α Lyr)" << "こと座";
    QTest::newRow("すばる") << "すばる" << "すばる  M45 Pleiades" << "おうし座";
    QTest::newRow("no Japanese name") << "NGC 7331" << "NGC 7331" << "ペガスス座";
    QTest::newRow("Jupiter") << "Jupiter" << "木星" << "";
    QTest::newRow("月") << "月" << "月" << "";
}

void TestObjects::findDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QFETCH(QString, constellation);
    TRYX *w = create();
    QStringList shown;
    QString title;
    find(w, typed, [&](TFrmFind *d) {
        title = d->windowTitle();
        QCOMPARE(d->L_Found->headerItem()->text(0), QString("名前"));
        QCOMPARE(d->L_Found->columnCount(), 8);
        QCOMPARE(d->L_Found->headerItem()->text(7), QString("星座"));
        QTreeWidgetItem *top = d->L_Found->topLevelItem(0);
        QVERIFY(top);
        shown = QStringList{top->text(0), top->text(5), top->text(6), top->text(7), top->text(3), top->text(4),
                            top->toolTip(3)};
        d->reject();
    });
    QCOMPARE(title, QString("天体を探す"));
    QCOMPARE(shown.value(0), first);
    QCOMPARE(shown.value(3), constellation);
    // Its altitude and hour angle now, through the one calculation.
    QVERIFY2(shown.value(1).endsWith("ﾟ") && shown.value(2).contains("h "), qPrintable(shown.join(" | ")));
    // Its place: the catalogue's J2000 one, or a moving body's place of the date now.
    QVERIFY2(!shown.value(4).isEmpty() && !shown.value(5).isEmpty(), qPrintable(shown.join(" | ")));
    if (const std::optional<core::Body> body = core::bodyNamed(shown.value(0).toStdString())) {
        core::ObservationInput in = w->model().inputAt(platform::localNow());
        in.target = core::Target::of(*body);
        const core::ObservationResult r = core::observe(in);
        QCOMPARE(shown.value(4), QString::fromStdString(core::raText(r.place.ra)));
        QCOMPARE(shown.value(5), QString::fromStdString(core::decText(r.place.dec)));
        QVERIFY2(shown.value(6).contains("日付の視位置"), qPrintable(shown.value(6)));
    } else {
        QVERIFY(shown.value(6).isEmpty());
    }
    QVERIFY(!w->isLinked()); // cancelled: nothing changes
}

void TestObjects::findDialogKeys()
{
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // An empty text lists the Moon, the planets and the Messier objects; no Sun.
    QStringList empty;
    whenModal([&](QWidget *) {
        for (int i = 0; i < RYX->findWindow()->L_Found->topLevelItemCount(); ++i)
            empty << RYX->findWindow()->L_Found->topLevelItem(i)->text(0);
        RYX->findWindow()->reject();
    });
    w->RA_Hour->setFocus();
    QTest::keyClick(w->RA_Hour, Qt::Key_F, Qt::ControlModifier); // Ctrl+F from an entry field
    QCOMPARE(empty.mid(0, 8), (QStringList{"月", "水星", "金星", "火星", "木星", "土星", "天王星", "海王星"}));
    QVERIFY2(empty.size() > 100 && empty.at(8) == "かに星雲  M1", qPrintable(empty.value(8)));
    QVERIFY(!empty.contains("太陽"));
    // Escape cancels; the arrow keys move through the list from the entry; Enter
    // selects.
    find(w, "ngc 70", [](TFrmFind *d) { QTest::keyClick(d->E_Find, Qt::Key_Escape); });
    QVERIFY(!w->isLinked());
    QString second;
    find(w, "m3", [&](TFrmFind *d) {
        QTest::keyClick(d->E_Find, Qt::Key_Down);
        second = d->L_Found->currentItem()->text(0);
        QTest::keyClick(d->E_Find, Qt::Key_Return);
    });
    QVERIFY(w->isLinked());
    // The memo is the catalogue's label, which the row shows after any Japanese name.
    QVERIFY2(second.endsWith(w->GetMemo()), qPrintable(second + " | " + w->GetMemo()));
}

void TestObjects::fixedObjectLinks()
{
    // Choosing M42 fills the rows with its J2000 place at their precision (seconds
    // when M_Sec is on), checks J2000, sets the memo and links it: the calculation
    // takes the catalogue's full place.
    TRYX *w = create();
    w->M_Sec->trigger();
    find(w, "M42", [](TFrmFind *d) { d->B_Select->click(); });
    const core::CatalogObject &m42 = catalogued("M42");
    const core::ObjectRows rows = core::rowTextsOf(m42.place.ra, m42.place.dec, true);
    QCOMPARE(raRow(w), (QStringList{QString::fromStdString(rows.ra.hour), QString::fromStdString(rows.ra.minute),
                                    QString::fromStdString(rows.ra.third)}));
    QCOMPARE(decRow(w), QString("-05 23"));
    QVERIFY(w->M_J2000->isChecked());
    QCOMPARE(w->GetMemo(), QString("M42 Orion Nebula"));
    QCOMPARE(w->linkedName(), QString("M42"));
    // Chosen, it is calculated at once, from the catalogue's own place.
    const core::ApparentPlace exact = core::apparentPlace(m42.place, platform::localNow().utcMs);
    QVERIFY(std::fabs(w->lastObservation().place.ra - exact.ra) < 1e-9);
    QVERIFY(std::fabs(w->lastObservation().place.dec - exact.dec) < 1e-9);
}

void TestObjects::linkEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("typing in the RA row") << "type";
    QTest::newRow("the sign") << "sign";
    QTest::newRow("開く") << "open";
    QTest::newRow("クリア") << "clear";
    QTest::newRow("a drop") << "drop";
}

void TestObjects::linkEnds()
{
    QFETCH(QString, how);
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(testfiles::writeBytes(path("obj.ini"), "[RA]\r\nHour=01\r\n[Dec]\r\nDeg=02\r\n"));
    w->LinkObject(catalogued("Vega"));
    QVERIFY(w->isLinked());
    if (how == "type") {
        w->RA_Min2->setFocus();
        w->RA_Min2->selectAll();
        QTest::keyClick(w->RA_Min2, Qt::Key_5);
    } else if (how == "sign") {
        QTest::mouseClick(w->Dec_Minus, Qt::LeftButton);
    } else if (how == "open") {
        QVERIFY(w->OpenObjectFile(path("obj.ini")));
    } else if (how == "clear") {
        whenModal([](QWidget *) { FrmClear->BtnClear->click(); });
        w->B_ClearClick();
    } else {
        w->M_DD->trigger();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path("obj.ini"))});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &drop);
    }
    QVERIFY(!w->isLinked());
    QCOMPARE(w->linkedName(), QString());
}

void TestObjects::movingObjectFollows()
{
    // Jupiter: the rows show its place of the date and follow it at every tick;
    // they cannot be typed into; J2000 is greyed and keeps its mark; the memo is its
    // Japanese name.
    TRYX *w = create();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    find(w, "jupiter", [](TFrmFind *d) { d->B_Select->click(); });
    QCOMPARE(w->GetMemo(), QString("木星"));
    QVERIFY(w->RA_Hour->isReadOnly() && w->Dec_Min->isReadOnly());
    QCOMPARE(w->RA_Min2->toolTip(), QString("日付から計算した位置です"));
    QVERIFY(!w->M_J2000->isEnabled() && !w->M_J2000->isChecked());
    const QStringList before = raRow(w);
    const core::ObservationResult &moved = w->lastObservation();
    const core::ObjectRows rows = core::rowTextsOf(moved.place.ra, moved.place.dec, w->M_Sec->isChecked());
    QCOMPARE(before.value(0), QString::fromStdString(rows.ra.hour));
    // A day later in real time the rows have moved with it.
    w->M_Real->trigger();
    setJapanClock(2026, 12, 26, 21, 0, 0);
    w->TimerTimer();
    QVERIFY(raRow(w) != before);
    QCOMPARE(raRow(w).value(1), QString::fromStdString(core::rowTextsOf(w->lastObservation().place.ra,
                                                                        w->lastObservation().place.dec,
                                                                        w->M_Sec->isChecked())
                                                             .ra.minute));
    // Typing is refused while the link holds, and the sign takes no clicks.
    w->RA_Min1->setFocus();
    QTest::keyClick(w->RA_Min1, Qt::Key_1);
    const bool minus = w->Dec_Minus->isChecked();
    QTest::mouseClick(minus ? w->Dec_Plus : w->Dec_Minus, Qt::LeftButton);
    QCOMPARE(w->Dec_Minus->isChecked(), minus);
    QVERIFY(w->isLinked());
}

void TestObjects::linkSurvivesARestart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::newRow("a fixed object") << "M42" << true;
    QTest::newRow("a moving one") << "月" << true;
    QTest::newRow("a name the catalogue does not know") << "NGC 99999" << false;
}

void TestObjects::linkSurvivesARestart()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    TRYX *w = create();
    if (known) {
        find(w, name, [](TFrmFind *d) { d->B_Select->click(); });
        QCOMPARE(w->linkedName(), name);
        QVERIFY(w->close());
        m_window.reset();
        const QByteArray ini = testfiles::readBytes(path("ryx.ini"));
        QVERIFY2(ini.contains("Recent4=\r\n") && ini.indexOf("[Object]\r\nName=") > ini.indexOf("Recent4="),
                 ini.constData());
    } else {
        QVERIFY(testfiles::writeBytes(path("ryx.ini"), "[RA]\r\nHour=01\r\nMin1=02\r\n[Dec]\r\nDeg=03\r\n[Object]\r\n"
                                                       "Name=NGC 99999\r\n"));
    }
    w = create();
    w->B_Calc->click();
    if (known) {
        QCOMPARE(w->linkedName(), name);
        QVERIFY(core::usesApparentPlace(w->model().inputAt(platform::localNow())));
    } else {
        // Ignored: the rows as they stand.
        QVERIFY(!w->isLinked());
        QCOMPARE(raRow(w).mid(0, 2), (QStringList{"01", "02"}));
    }
}

void TestObjects::objectFilesKeepTheLink()
{
    TRYX *w = create();
    find(w, "M31", [](TFrmFind *d) { d->B_Select->click(); });
    w->SaveObjectFile(path("m31.ini"));
    QVERIFY(testfiles::readBytes(path("m31.ini")).endsWith("[Object]\r\nName=M31\r\n"));
    w->EndLink();
    QVERIFY(w->OpenObjectFile(path("m31.ini")));
    QCOMPARE(w->linkedName(), QString("M31"));
    // Saved without a link, the file's name is emptied.
    w->EndLink();
    w->SaveObjectFile(path("m31.ini"));
    QVERIFY(testfiles::readBytes(path("m31.ini")).endsWith("[Object]\r\nName=\r\n"));
    QVERIFY(w->OpenObjectFile(path("m31.ini")));
    QVERIFY(!w->isLinked());
}

QTEST_MAIN(TestObjects)
#include "test_objects.moc"
