// Night mode as the observer sees it, on a real X server (Xvfb, Qt's xcb platform):
// every window, menu, tooltip, message box and file dialog grabbed from the server is
// red on black, pixel by pixel, with its texts still readable; warnings stand out by
// brightness and a mark; the pointer is RYX's own red one; Ctrl+N from an entry field
// turns it on and off, the setting keeps it, and off gives the day's look back whole.
#include <functional>
#include <vector>

#include <QtTest>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

#include "app/ryxMain.h"
#include "dialogs/nightchart.h"
#include "dialogs/ryxChart.h"
#include "dialogs/ryxClear.h"
#include "dialogs/ryxConnect.h"
#include "dialogs/ryxExp.h"
#include "dialogs/ryxFind.h"
#include "dialogs/ryxList.h"
#include "dialogs/ryxMemo.h"
#include "dialogs/ryxPoint.h"
#include "dialogs/ryxPolar.h"
#include "dialogs/ryxScope.h"
#include "dialogs/ryxVersion.h"
#include "guitest.h"
#include "programwindows.h"
#include "platform/look.h"
#include "platform/night.h"
#include "platform/paths.h"
#include "platform/widgets.h"
#include "storage/catalogdata.h"
#include "storage/settings.h"

using namespace guitest;

namespace {

// Green and blue each at most three tenths of red, and two for rounding.
bool isRed(QRgb p)
{
    const double most = 0.3 * qRed(p) + 2;
    return qGreen(p) <= most && qBlue(p) <= most;
}

// The pixels of a picture that are not red, a few of them named with where they are
// and which widget of the window is there.
QString notRed(const QImage &picture, QWidget *window = nullptr)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    QStringList first;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (isRed(p))
                continue;
            if (++count <= 5) {
                QString where;
                if (window)
                    if (QWidget *w = window->childAt(QPointF(x, y).toPoint() / image.devicePixelRatio()))
                        where = QStringLiteral(" in %1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
                first << QStringLiteral("%1,%2 is %3%4").arg(x).arg(y).arg(QColor(p).name(), where);
            }
        }
    if (count == 0)
        return {};
    return QStringLiteral("%1 pixels not red: %2").arg(count).arg(first.join(QStringLiteral("; ")));
}

// What the X server shows of a window, once it is drawn.
QImage onScreen(QWidget *window)
{
    window->repaint();
    QCoreApplication::processEvents();
    return window->screen()->grabWindow(window->winId()).toImage();
}

constexpr double nightContrast = 3.0;

// The texts of a window that do not stand out from their background by 3:1.
QStringList faintTexts(QWidget *window)
{
    QStringList found;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || !w->isEnabled())
            continue;
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            text = e->text();
        if (text.isEmpty())
            continue;
        const QColor ink = w->palette().color(w->foregroundRole());
        const QColor face = background(w);
        const double contrast = platform::contrastRatio(ink, face);
        if (contrast < nightContrast)
            found << QStringLiteral("%1 \"%2\" is %3 on %4: %5")
                         .arg(w->objectName(), text, ink.name(), face.name())
                         .arg(contrast, 0, 'f', 2);
    }
    return found;
}

// The colour pairs of a palette that carry text: each at least 3:1.
QStringList faintRoles(const QPalette &p)
{
    struct Pair {
        const char *name;
        QPalette::ColorRole ink, face;
    };
    const Pair pairs[] = {{"window text", QPalette::WindowText, QPalette::Window},
                          {"field text", QPalette::Text, QPalette::Base},
                          {"button text", QPalette::ButtonText, QPalette::Button},
                          {"selected text", QPalette::HighlightedText, QPalette::Highlight},
                          {"tooltip text", QPalette::ToolTipText, QPalette::ToolTipBase},
                          {"link", QPalette::Link, QPalette::Window},
                          {"bright text", QPalette::BrightText, QPalette::Window}};
    QStringList found;
    for (const Pair &pair : pairs)
        for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            const double c = platform::contrastRatio(p.color(g, pair.ink), p.color(g, pair.face));
            if (c < nightContrast)
                found << QStringLiteral("%1: %2 on %3, %4")
                             .arg(QString::fromLatin1(pair.name), p.color(g, pair.ink).name(),
                                  p.color(g, pair.face).name())
                             .arg(c, 0, 'f', 2);
        }
    return found;
}

// The picture of a pointer: red wherever it is not transparent.
QString pointerNotRed(const QCursor &c)
{
    if (c.shape() != Qt::BitmapCursor)
        return QStringLiteral("the desktop's own pointer, shape %1").arg(int(c.shape()));
    const QImage image = c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    bool drawn = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            drawn = true;
            if (!isRed(p))
                return QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(QColor(p).name());
        }
    return drawn ? QString() : QStringLiteral("an empty picture");
}

} // namespace

class TestNightMode : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void paletteReadable();
    void windowsRed_data();
    void windowsRed();
    void menuRed();
    void toolTipRed();
    void messageBoxRed();
    void fileDialogRed();
    void warningsStandOut();
    void paintedColours();
    void redPointer();
    void ctrlNFromAnEntryField();
    void keptInTheSettings();

private:
    void turnOn();
    void toggle();
    QTemporaryDir m_dir;
    QList<QWidget *> m_topLevelsBefore;
};

void TestNightMode::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "night mode is tested on an X server (tests/xvfb.sh), where grabs show what a person sees");
    QVERIFY(m_dir.isValid());
    platform::setProgramDirOverride(m_dir.path());
    useJapan();
    setJapanClock(2026, 12, 15, 21, 0, 0);
    m_topLevelsBefore = QApplication::topLevelWidgets();
}

void TestNightMode::init()
{
    QFile::remove(m_dir.filePath(QStringLiteral("ryx.ini")));
    new TRYX(QStringList());
    QVERIFY(RYX);
}

void TestNightMode::cleanup()
{
    QList<QPointer<QWidget>> left;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!m_topLevelsBefore.contains(w) && w != RYX)
            left << w;
    delete RYX;
    for (const QPointer<QWidget> &w : left)
        delete w.data();
    QVERIFY(!platform::nightMode());
}

void TestNightMode::turnOn()
{
    RYX->show();
    QVERIFY(QTest::qWaitForWindowExposed(RYX));
    toggle();
    QVERIFY(platform::nightMode());
}

void TestNightMode::toggle()
{
    RYX->M_NightMode->trigger();
    // The windows take up the new colours through the event loop.
    QCoreApplication::processEvents();
}

void TestNightMode::paletteReadable()
{
    turnOn();
    const QStringList faint = faintRoles(QApplication::palette());
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("\n"))));
    QVERIFY(faintRoles(QToolTip::palette()).isEmpty());
}

void TestNightMode::windowsRed_data()
{
    QTest::addColumn<int>("window");
    for (int w = 0; w < int(programWindows().size()); ++w)
        QTest::addRow("%s", programWindows()[std::size_t(w)].name) << w;
}

void TestNightMode::windowsRed()
{
    QFETCH(int, window);
    turnOn();
    QWidget *w = programWindows()[std::size_t(window)].open();
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QImage picture = onScreen(w);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), w->size() * w->devicePixelRatio());
    const QString wrong = notRed(picture, w);
    if (!wrong.isEmpty())
        picture.save(QDir::temp().filePath(QStringLiteral("ryx-night-%1.png").arg(window)));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const QStringList faint = faintTexts(w);
    QVERIFY2(faint.isEmpty(), qPrintable(QStringLiteral("\n") + faint.join(QStringLiteral("\n"))));
}

void TestNightMode::menuRed()
{
    turnOn();
    // The option menu with its night item under the pointer, so the highlight shows;
    // the telescope's with the items greyed that need a mount.
    for (QMenu *menu : {RYX->M_Option, RYX->M_Scope}) {
        menu->popup(RYX->mapToGlobal(QPoint(20, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        menu->setActiveAction(menu->actions().first());
        const QImage picture = onScreen(menu);
        const QString wrong = notRed(picture, menu);
        QVERIFY2(wrong.isEmpty(), qPrintable(menu->objectName() + QStringLiteral(": ") + wrong));
        QVERIFY(faintRoles(menu->palette()).isEmpty());
        menu->hide();
    }
    QVERIFY(!RYX->M_Goto->isEnabled());
}

void TestNightMode::toolTipRed()
{
    turnOn();
    QToolTip::showText(RYX->B_Calc->mapToGlobal(QPoint(10, 10)), RYX->B_Calc->toolTip(), RYX->B_Calc);
    QWidget *tip = nullptr;
    QTRY_VERIFY((tip = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                return w;
        return static_cast<QWidget *>(nullptr);
    }()));
    QVERIFY(QTest::qWaitForWindowExposed(tip));
    const QString wrong = notRed(onScreen(tip));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const double c = platform::contrastRatio(tip->palette().color(QPalette::ToolTipText),
                                             tip->palette().color(QPalette::ToolTipBase));
    QVERIFY2(c >= nightContrast, qPrintable(QString::number(c)));
    QToolTip::hideText();
}

void TestNightMode::messageBoxRed()
{
    // A recent file that has gone: the program's own error, with the style's icon.
    const QString path = m_dir.filePath(QStringLiteral("gone.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    RYX->AddRecentFile(path);
    QVERIFY(QFile::remove(path));
    turnOn();
    QString wrong = QStringLiteral("no message box");
    QStringList faint;
    QString text;
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || !QTest::qWaitForWindowExposed(box))
            return;
        text = box->text();
        wrong = notRed(onScreen(box), box);
        faint = faintTexts(box);
        box->button(QMessageBox::Ok)->click();
    });
    RYX->RecentItems[0]->trigger();
    QCOMPARE(text, QStringLiteral("ファイルが見つかりません。"));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("\n"))));
}

void TestNightMode::fileDialogRed()
{
    // Qt's own dialog, over a folder with a subfolder and files, so that its icons show.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("objects")));
    for (const char *name : {"m42.ini", "notes.txt"}) {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    RYX->DataDir = m_dir.path();
    turnOn();
    for (QFileDialog *dialog : {RYX->openDialog(), RYX->saveDialog()}) {
        dialog->setDirectory(m_dir.path());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The folder is read on a thread of the dialog's own: its rows come in once read.
        const auto *files = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        QVERIFY(files);
        QTRY_VERIFY(files->model()->rowCount(files->rootIndex()) >= 2); // the folder and m42.ini
        const QString wrong = notRed(onScreen(dialog), dialog);
        QVERIFY2(wrong.isEmpty(), qPrintable(dialog->objectName() + QStringLiteral(": ") + wrong));
        const QStringList faint = faintTexts(dialog);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("\n"))));
        dialog->hide();
    }
}

// Red text cannot warn in a red window: a warning is brighter than the text around
// it, bold, and has its mark; back in the day it is red as before, unmarked.
void TestNightMode::warningsStandOut()
{
    RYX->OpenFeature(FeatureAltAz);
    RYX->OpenChartWindow();
    RYX->B_CalcClick(); // the row 00h00.00m is hours off the day's LST(0)
    platform::Label *const warnings[] = {FrmExp->Lbl_xyz, RYX->chartWindow()->L_Lst0Warning};
    FrmExp->Lbl_xyz->show();
    QVERIFY(RYX->chartWindow()->L_Lst0Warning->isVisibleTo(RYX->chartWindow()));
    struct Day {
        QColor ink;
        bool bold;
        int width;
    };
    std::vector<Day> day;
    for (platform::Label *l : warnings)
        day.push_back({l->palette().color(QPalette::WindowText), l->font().bold(), l->width()});

    turnOn();
    for (platform::Label *l : warnings) {
        QVERIFY(l->isWarning());
        QTRY_VERIFY(l->window()->isVisible());
        const QColor ink = l->palette().color(QPalette::WindowText);
        const QColor text = l->window()->palette().color(QPalette::WindowText);
        QVERIFY2(platform::contrastRatio(ink, Qt::black) > platform::contrastRatio(text, Qt::black),
                 qPrintable(QStringLiteral("%1: the warning %2 is no brighter than the text %3")
                                .arg(l->objectName(), ink.name(), text.name())));
        QVERIFY(l->font().bold());
        // The mark, drawn before the text in the warning's ink, and the text still whole.
        const int mark = QFontMetrics(l->font()).horizontalAdvance(QStringLiteral("！"));
        QVERIFY(l->contentsMargins().left() >= mark);
        const QImage picture = l->grab().toImage();
        bool marked = false;
        for (int y = 0; y < picture.height() && !marked; ++y)
            for (int x = 0; x < mark && !marked; ++x)
                marked = QColor(picture.pixel(x, y)) == ink;
        QVERIFY2(marked, qPrintable(l->objectName() + QStringLiteral(": no mark")));
        if (!l->wordWrap())
            QVERIFY(l->contentsRect().width() >= QFontMetrics(l->font()).horizontalAdvance(l->text()));
    }

    toggle();
    for (std::size_t i = 0; i < std::size(warnings); ++i) {
        platform::Label *l = warnings[i];
        QCOMPARE(l->palette().color(QPalette::WindowText), day[i].ink);
        QCOMPARE(l->font().bold(), day[i].bold);
        QCOMPARE(l->width(), day[i].width);
        QCOMPARE(l->contentsMargins().left(), 0);
    }
}

// The windows that paint: the chart's sky from dark red to black and its lines red,
// the reticle red on its dark field.
void TestNightMode::paintedColours()
{
    turnOn();
    const std::array<QColor, 5> shades = NightChart::skyShades(QApplication::palette());
    QCOMPARE(shades, platform::nightColours().shades);
    for (std::size_t i = 0; i + 1 < shades.size(); ++i)
        QVERIFY2(platform::contrastRatio(shades[i], Qt::black) > platform::contrastRatio(shades[i + 1], Qt::black),
                 qPrintable(QStringLiteral("shade %1 %2 is no lighter than %3").arg(i).arg(shades[i].name(), shades[i + 1].name())));
    QCOMPARE(shades.back(), QColor(Qt::black));
    const platform::NightColours &c = platform::nightColours();
    for (const QColor &colour : {c.face, c.text, c.line, c.softLine, c.guide, c.mark, c.grid, c.outline})
        QVERIFY2(isRed(colour.rgb()), qPrintable(colour.name()));
    for (const QColor &line : {c.line, c.softLine, c.guide, c.mark})
        QVERIFY2(platform::contrastRatio(line, shades.front()) >= 1.5,
                 qPrintable(QStringLiteral("%1 on the day's shade %2").arg(line.name(), shades.front().name())));

    RYX->OpenPolarWindow();
    TPolarReticle *reticle = RYX->polarWindow()->W_Reticle;
    QVERIFY(QTest::qWaitForWindowExposed(RYX->polarWindow()));
    QVERIFY(reticle->star());
    QCOMPARE(reticle->starColour(), c.mark);
    QVERIFY(platform::contrastRatio(reticle->reticleColour(), reticle->fieldColour()) >= nightContrast);
    QVERIFY(platform::contrastRatio(reticle->starColour(), reticle->fieldColour()) >= nightContrast);
    const QImage picture = reticle->grab().toImage();
    QCOMPARE(QColor(picture.pixel((reticle->starCentre() * picture.devicePixelRatio()).toPoint())), c.mark);
}

// RYX's own pointer: a red arrow over every window, a red I-beam in entry fields (and
// the arrow in one that cannot be typed into), the desktop's again once off.
void TestNightMode::redPointer()
{
    RYX->OpenChartWindow();
    turnOn();
    for (QWidget *w : {static_cast<QWidget *>(RYX), static_cast<QWidget *>(RYX->chartWindow())}) {
        QVERIFY(w->testAttribute(Qt::WA_SetCursor));
        const QString wrong = pointerNotRed(w->cursor());
        QVERIFY2(wrong.isEmpty(), qPrintable(w->objectName() + QStringLiteral(": ") + wrong));
    }
    const QCursor arrow = RYX->cursor();
    const QCursor beam = RYX->RA_Hour->cursor();
    QVERIFY2(pointerNotRed(beam).isEmpty(), qPrintable(pointerNotRed(beam)));
    QVERIFY(beam.pixmap().cacheKey() != arrow.pixmap().cacheKey());
    // A window opened at night gets the night's pointer too.
    RYX->OpenPolarWindow();
    QCOMPARE(RYX->polarWindow()->cursor().pixmap().cacheKey(), arrow.pixmap().cacheKey());
    // LST(0) from the date: its fields cannot be typed into, and show the arrow.
    RYX->M_Lst0Date->trigger();
    QCOMPARE(RYX->Lst0_Hour->cursor().pixmap().cacheKey(), arrow.pixmap().cacheKey());

    toggle();
    QCOMPARE(RYX->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(RYX->polarWindow()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(RYX->RA_Hour->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(RYX->Lst0_Hour->cursor().shape(), Qt::ArrowCursor);
    RYX->M_Lst0Date->trigger();
    QCOMPARE(RYX->Lst0_Hour->cursor().shape(), Qt::IBeamCursor);
}

// Ctrl+N from an entry field turns night mode on, again turns it off, and off the
// application has its day's look again: the palette, the style, the tooltips' colours.
void TestNightMode::ctrlNFromAnEntryField()
{
    RYX->show();
    RYX->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(RYX));
    const QPalette dayPalette = QApplication::palette();
    const QPalette dayTips = QToolTip::palette();
    const QString dayStyle = QApplication::style()->name();
    RYX->Lst0_Hour->setText(QStringLiteral("06"));
    RYX->Lst0_Hour->setFocus();
    RYX->Lst0_Hour->setCursorPosition(0);

    QTest::keyClick(RYX->Lst0_Hour, Qt::Key_N, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(RYX->M_NightMode->isChecked());
    QVERIFY(platform::nightMode());
    QCOMPARE(QApplication::palette(), platform::nightPalette());
    QCOMPARE(RYX->centralWidget()->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(RYX->Lst0_Hour->text(), QStringLiteral("06"));

    QTest::keyClick(RYX->Lst0_Hour, Qt::Key_N, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(!RYX->M_NightMode->isChecked());
    QVERIFY(!platform::nightMode());
    QCOMPARE(QApplication::palette(), dayPalette);
    QCOMPARE(QToolTip::palette(), dayTips);
    QCOMPARE(QApplication::style()->name(), dayStyle);
    QCOMPARE(RYX->Lst0_Hour->text(), QStringLiteral("06"));
}

// [Option] NightMode=1 after the described entries: written once used, read at start.
void TestNightMode::keptInTheSettings()
{
    const QString ini = m_dir.filePath(QStringLiteral("ryx.ini"));
    delete RYX;
    QFile::remove(ini);
    new TRYX(QStringList());
    RYX->close();
    QVERIFY(!storage::readSettings(ini).nightMode);
    QFile written(ini);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY2(!written.readAll().contains("NightMode"), "a program that never used night mode wrote it");
    written.close();

    RYX->M_NightMode->trigger();
    RYX->close();
    QVERIFY(storage::readSettings(ini).nightMode);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    written.close();
    QVERIFY2(bytes.contains("[Option]\r\nNightMode=1\r\n") || bytes.contains("NightMode=1\r\n"), bytes.constData());
    QVERIFY(bytes.indexOf("NightMode") > bytes.indexOf("Recent4"));

    delete RYX;
    QVERIFY(!platform::nightMode());
    new TRYX(QStringList());
    QVERIFY(RYX->M_NightMode->isChecked());
    QVERIFY(platform::nightMode());
    RYX->M_NightMode->trigger();
    RYX->close();
    QVERIFY(!storage::readSettings(ini).nightMode);
}

QTEST_MAIN(TestNightMode)
#include "test_nightmode.moc"
