// Every window stays readable whatever look the desktop gives it: under each style
// a desktop may choose, in light and in dark colours, every text fits the room the
// style leaves it and stands out from its background.
#include <algorithm>
#include <functional>
#include <vector>

#include <QtTest>

#include <QMenuBar>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "app/ryxMain.h"
#include "dialogs/ryxChart.h"
#include "dialogs/ryxClear.h"
#include "dialogs/ryxConnect.h"
#include "dialogs/ryxExp.h"
#include "dialogs/ryxMemo.h"
#include "dialogs/ryxPoint.h"
#include "dialogs/ryxFind.h"
#include "dialogs/ryxHorizon.h"
#include "dialogs/ryxList.h"
#include "dialogs/ryxPolar.h"
#include "dialogs/ryxScope.h"
#include "dialogs/ryxVersion.h"
#include "storage/catalogdata.h"
#include "guitest.h"
#include "programwindows.h"
#include "platform/look.h"
#include "platform/paths.h"
#include "platform/widgets.h"

using namespace guitest;

namespace {

// The colours of a dark desktop whose style is Fusion already, as KDE's Breeze
// Dark scheme gives them.
QPalette darkScheme()
{
    QPalette p;
    const QColor face(0x31, 0x36, 0x3b), text(0xef, 0xf0, 0xf1);
    p.setColor(QPalette::Window, face);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(0x23, 0x26, 0x29));
    p.setColor(QPalette::AlternateBase, face);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, face);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::ToolTipBase, face);
    p.setColor(QPalette::ToolTipText, text);
    return p;
}

// What a desktop hands a Qt program: a style, and colours of its own or the style's.
struct DesktopLook {
    const char *name;
    const char *style;
    bool dark;
    std::function<QPalette()> colours; // null: the style's own
};

const std::vector<DesktopLook> &looks()
{
    static const std::vector<DesktopLook> list = {
        {"Fusion", "Fusion", false, {}},
        {"Fusion, dark scheme", "Fusion", true, darkScheme},
        {"Adwaita", "Adwaita", false, {}},
        {"Adwaita-Dark", "Adwaita-Dark", true, {}},
    };
    return list;
}

// QLineEdit keeps this much room at either side of its text, and a pixel for the
// cursor after it; a text wider than the rest scrolls and its first digits are cut.
constexpr int lineEditPadding = 2;
constexpr int cursorWidth = 1;

// The room the style leaves a control's one line of text, and what that line
// needs at most.
struct TextRoom {
    int room;
    int needed;
};

TextRoom buttonRoom(QAbstractButton *b)
{
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QRadioButton *>(b)) {
        contents = QStyle::SE_RadioButtonContents;
    } else if (qobject_cast<QCheckBox *>(b)) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (auto *push = qobject_cast<QPushButton *>(b)) {
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
    }
    // Indicator, spacing, frame and margins all come off in the contents rectangle.
    const int room = b->style()->subElementRect(contents, &option, b).width();
    return {room, b->fontMetrics().horizontalAdvance(b->text())};
}

TextRoom editRoom(QLineEdit *e)
{
    QStyleOptionFrame option;
    option.initFrom(e);
    option.rect = e->contentsRect();
    option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (e->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    const QRect contents =
        e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e).marginsRemoved(e->textMargins());
    const int room = contents.width() - 2 * lineEditPadding - cursorWidth;

    // A field that takes a few digits from the keyboard must show any of them, not
    // only the ones it holds now.
    int needed = e->fontMetrics().horizontalAdvance(e->text());
    if (const auto *edit = qobject_cast<platform::Edit *>(e); edit && edit->inputLimit() > 0) {
        for (char d = '0'; d <= '9'; ++d)
            needed = std::max(needed, e->fontMetrics().horizontalAdvance(QString(edit->inputLimit(), QLatin1Char(d))));
    }
    return {room, needed};
}

TextRoom labelRoom(QLabel *l)
{
    // A label that wraps its text needs the height of its lines at its width.
    if (l->wordWrap()) {
        const QRect area = l->contentsRect();
        const QRect lines = l->fontMetrics().boundingRect(QRect(0, 0, area.width(), 10000), Qt::TextWordWrap, l->text());
        return {area.height(), lines.width() > area.width() ? 10000 : lines.height()};
    }
    return {l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text())};
}

// The texts of one window that are cut or hard to read, each with the reason.
QStringList unreadableTexts(QWidget *window)
{
    QStringList found;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        TextRoom r{};
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w)) {
            r = labelRoom(l);
            text = l->text();
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            r = buttonRoom(b);
            text = b->text();
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            r = editRoom(e);
            text = e->text();
        } else {
            continue;
        }
        if (text.isEmpty() && r.needed == 0)
            continue;
        const QString what = QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
        if (r.needed > r.room)
            found << QStringLiteral("%1 needs %2 px, the style leaves %3").arg(what).arg(r.needed).arg(r.room);
        if (!w->parentWidget()->rect().contains(w->geometry()))
            found << QStringLiteral("%1 reaches out of %2").arg(what, w->parentWidget()->objectName());
        // A control that cannot be used now is drawn greyed on purpose, and the
        // guidelines ask no contrast of it; its text must still fit.
        if (!w->isEnabled())
            continue;
        // Large text (18 px and more) reads at a lower contrast than normal text.
        const double least = QFontInfo(w->font()).pixelSize() >= 18 ? 3.0 : 4.5;
        const QColor ink = w->palette().color(w->foregroundRole());
        const QColor face = background(w);
        const double contrast = platform::contrastRatio(ink, face);
        if (contrast < least)
            found << QStringLiteral("%1 is %2 on %3: contrast %4, needs %5")
                         .arg(what, ink.name(), face.name())
                         .arg(contrast, 0, 'f', 2)
                         .arg(least);
    }
    return found;
}

// Why a look cannot be tried here, or nothing when it can.
QString missingStyle(const DesktopLook &look)
{
    const QString style = QString::fromLatin1(look.style);
    if (QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
        return {};
    return QStringLiteral("Qt style %1 is not installed (Debian package adwaita-qt6, which ./ryx.sh test installs)")
        .arg(style);
}

} // namespace

class TestLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void contrastMeasure_data();
    void contrastMeasure();
    void windowsReadable_data();
    void windowsReadable();
    void colouredTexts_data();
    void colouredTexts();
    void everyMenuOnTheBar_data();
    void everyMenuOnTheBar();
    void reticleReadable_data();
    void reticleReadable();
    void coloursFollowTheDesktop();

private:
    // Gives the application the style and colours the desktop would, then lets the
    // program do what it does at start-up. Skips when the style is not installed.
    bool takeLook(const DesktopLook &look);

    QTemporaryDir m_dir;
    QList<QWidget *> m_topLevelsBefore;
};

void TestLook::initTestCase()
{
    QVERIFY(m_dir.isValid());
    platform::setProgramDirOverride(m_dir.path());
    useJapan();
    setJapanClock(2026, 12, 15, 21, 0, 0);
    m_topLevelsBefore = QApplication::topLevelWidgets();
}

void TestLook::init()
{
    QVERIFY(!RYX);
}

void TestLook::cleanup()
{
    // The main window closes the windows it owns; the test closes the rest.
    QList<QPointer<QWidget>> left;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!m_topLevelsBefore.contains(w))
            left << w;
    delete RYX;
    for (const QPointer<QWidget> &w : left)
        delete w.data();
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(QPalette());
}

bool TestLook::takeLook(const DesktopLook &look)
{
    QApplication::setStyle(QStyleFactory::create(QString::fromLatin1(look.style)));
    QApplication::setPalette(look.colours ? look.colours() : QPalette());
    platform::pinWindowStyle();
    new TRYX(QStringList());
    return RYX != nullptr;
}

// The measure itself, against figures the guidelines publish.
void TestLook::contrastMeasure_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("alike") << QColor(0x35, 0x35, 0x35) << QColor(0x35, 0x35, 0x35) << 1.0;
    QTest::newRow("#777 on white, just short of 4.5") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
    QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(Qt::red) << 4.0;
}

void TestLook::contrastMeasure()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    const double measured = platform::contrastRatio(a, b);
    QVERIFY2(qAbs(measured - ratio) < 0.01,
             qPrintable(QStringLiteral("%1 on %2: %3, expected %4").arg(a.name(), b.name()).arg(measured).arg(ratio)));
}

void TestLook::windowsReadable_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<int>("window");
    for (int l = 0; l < int(looks().size()); ++l)
        for (int w = 0; w < int(programWindows().size()); ++w)
            QTest::addRow("%s / %s", looks()[l].name, programWindows()[w].name) << l << w;
}

void TestLook::windowsReadable()
{
    QFETCH(int, look);
    QFETCH(int, window);
    const DesktopLook &desktop = looks()[look];
    if (const QString missing = missingStyle(desktop); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY(takeLook(desktop));

    QWidget *w = programWindows()[window].open();
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));

    // A dark desktop gets a dark window, a light one a light window.
    const QColor face = w->palette().color(QPalette::Window);
    QVERIFY2(platform::isDarkFace(face) == desktop.dark,
             qPrintable(QStringLiteral("the window's face is %1").arg(face.name())));
    const QStringList unreadable = unreadableTexts(w);
    QVERIFY2(unreadable.isEmpty(), qPrintable(QStringLiteral("\n") + unreadable.join(QStringLiteral("\n"))));
}

// The two texts with a colour of their own: <Auto> black on a light face and in
// the palette's text colour on a dark one; the altitude window's warning red on any.
void TestLook::colouredTexts_data()
{
    QTest::addColumn<int>("look");
    for (int l = 0; l < int(looks().size()); ++l)
        QTest::addRow("%s", looks()[l].name) << l;
}

void TestLook::colouredTexts()
{
    QFETCH(int, look);
    const DesktopLook &desktop = looks()[look];
    if (const QString missing = missingStyle(desktop); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY(takeLook(desktop));

    const QPalette &main = RYX->centralWidget()->palette();
    const QColor autoInk = RYX->L_Auto->palette().color(QPalette::WindowText);
    const QColor autoWanted = desktop.dark ? main.color(QPalette::WindowText) : QColor(Qt::black);
    QVERIFY2(autoInk == autoWanted,
             qPrintable(QStringLiteral("<Auto> is %1, not %2").arg(autoInk.name(), autoWanted.name())));

    RYX->OpenFeature(FeatureAltAz);
    const QColor warning = FrmExp->Lbl_xyz->palette().color(QPalette::WindowText).toHsv();
    const int hue = warning.hsvHue();
    QVERIFY2((hue <= 5 || hue >= 355) && warning.hsvSaturationF() > 0.5 && warning.valueF() > 0.5,
             qPrintable(QStringLiteral("the warning is %1, not red").arg(warning.name())));
}

// The main window keeps its designed width: each of its menus stands on the menu bar
// itself, none behind an overflow button, under every look.
void TestLook::everyMenuOnTheBar_data()
{
    colouredTexts_data();
}

void TestLook::everyMenuOnTheBar()
{
    QFETCH(int, look);
    const DesktopLook &desktop = looks()[look];
    if (const QString missing = missingStyle(desktop); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY(takeLook(desktop));
    RYX->show();
    QVERIFY(QTest::qWaitForWindowExposed(RYX));
    QMenuBar *bar = RYX->menuBar();
    QStringList menus;
    for (QAction *a : bar->actions()) {
        menus << a->text();
        const QRect r = bar->actionGeometry(a);
        QVERIFY2(r.isValid() && bar->rect().contains(r),
                 qPrintable(QStringLiteral("%1 at %2..%3 of a bar %4 wide")
                                .arg(a->text())
                                .arg(r.left())
                                .arg(r.right())
                                .arg(bar->width())));
    }
    QCOMPARE(menus, (QStringList{"ファイル(&F)", "オプション(&O)", "天体(&T)", "望遠鏡(&S)", "ヘルプ(&H)"}));
    QCOMPARE(RYX->width(), 332);
}

// The polar window's drawn reticle: its lines and the star's dot stand out from the
// field they are drawn on, as they are painted, under every look.
void TestLook::reticleReadable_data()
{
    colouredTexts_data();
}

void TestLook::reticleReadable()
{
    QFETCH(int, look);
    const DesktopLook &desktop = looks()[look];
    if (const QString missing = missingStyle(desktop); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    QVERIFY(takeLook(desktop));
    RYX->OpenPolarWindow();
    TPolarReticle *reticle = RYX->polarWindow()->W_Reticle;
    QVERIFY(QTest::qWaitForWindowExposed(RYX->polarWindow()));
    QVERIFY(reticle->star());

    const QImage image = reticle->grab().toImage();
    const auto at = [&image](QPointF p) { return image.pixelColor((p * image.devicePixelRatio()).toPoint()); };
    // The field between the pole and the circle, away from the star; the dot's middle.
    const QPointF centre = QRectF(reticle->rect()).center();
    const QPointF star = reticle->starCentre();
    const QColor field = at(centre + (centre - star) * 0.5);
    const QColor dot = at(star);
    QCOMPARE(field, reticle->fieldColour());
    QCOMPARE(dot, reticle->starColour());
    const double dotContrast = platform::contrastRatio(dot, field);
    const double lineContrast = platform::contrastRatio(reticle->reticleColour(), field);
    QVERIFY2(dotContrast >= 3.0 && lineContrast >= 4.5,
             qPrintable(QStringLiteral("on %1: the star %2 at %3, the reticle %4 at %5")
                            .arg(field.name(), dot.name())
                            .arg(dotContrast, 0, 'f', 2)
                            .arg(reticle->reticleColour().name())
                            .arg(lineContrast, 0, 'f', 2)));
    // A dark desktop gets a dark field, as it gets dark windows.
    QCOMPARE(platform::isDarkFace(field), desktop.dark);
}

// A desktop that turns dark (or light again) while the program runs takes <Auto>
// and the warning along.
void TestLook::coloursFollowTheDesktop()
{
    QVERIFY(takeLook(looks().front()));
    RYX->OpenFeature(FeatureAltAz);
    for (const bool dark : {true, false}) {
        QApplication::setPalette(dark ? darkScheme() : QPalette());
        // The windows take up the new colours through the event loop.
        QCoreApplication::processEvents();
        const QPalette face = QApplication::palette();
        const QColor autoInk = RYX->L_Auto->palette().color(QPalette::WindowText);
        QCOMPARE(autoInk, dark ? face.color(QPalette::WindowText) : QColor(Qt::black));
        const QColor warning = FrmExp->Lbl_xyz->palette().color(QPalette::WindowText);
        const double contrast = platform::contrastRatio(warning, face.color(QPalette::Window));
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("the warning %1 on %2: %3")
                                                 .arg(warning.name(), face.color(QPalette::Window).name())
                                                 .arg(contrast)));
    }
}

QTEST_MAIN(TestLook)
#include "test_look.moc"
