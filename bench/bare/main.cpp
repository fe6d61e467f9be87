// The yardstick: a Qt Widgets main window of the same shape as RYX's main window,
// with no logic behind it. The same widgets in the same places and faces, the same
// menu tree with its shortcuts, a status bar, and a one-second timer that rewrites
// three labels. Whatever RYX costs beyond this program is RYX's own.
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace {

// Sizes are in pixels, not points, so text keeps its proportion to the fixed pixel geometry used
// below whatever the screen's DPI. The style hint and the pitch steer Qt to a similar substitute
// when the named family is not installed.
QFont face(bool fixedPitch, int pixelSize, bool bold = false, bool underline = false)
{
    QFont f(fixedPitch ? QStringLiteral("IPAGothic") : QStringLiteral("IPAPGothic"));
    f.setStyleHint(fixedPitch ? QFont::Monospace : QFont::SansSerif);
    f.setFixedPitch(fixedPitch);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

// One row of the label table: position and size in client pixels, then zero-terminated UTF-16
// text, since the length is not passed on. A null tip means the label gets no tooltip.
struct LabelSpec {
    int x, y, w, h;
    const char16_t *text;
    const char16_t *tip;
};

// The constructor builds the whole widget tree, and Qt parents own every widget, so the class
// keeps pointers only to the three labels that tick() rewrites. Everything in the client area has
// absolute coordinates with no layout behind it, which is why buildMenu() ends by fixing the
// window's size.
class BareWindow : public QMainWindow {
public:
    BareWindow()
    {
        // This replaces the whole set of flags, so leaving out the maximise hint asks for a window
        // without that button, in keeping with the fixed size.
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                       | Qt::WindowCloseButtonHint);
        setWindowTitle(QStringLiteral("Bare v1.0"));

        auto *client = new QWidget(this);
        // Child widgets inherit this face unless they set their own; the edit fields and most
        // labels rely on it.
        client->setFont(face(true, 24));
        setCentralWidget(client);

        auto *line = new QFrame(client);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(0, 0, 332, 2);

        // Row order matters: rows 7 to 10 and 21 are picked out by index below, so a row inserted
        // before them shifts those indices.
        static const LabelSpec captions[] = {
            {37, 10, 72, 32, u"日　付", u"ダブルクリック"},
            {25, 50, 96, 32, u"現在時刻", u"ダブルクリック"},
            {37, 90, 72, 32, u"LST(0)", u"ダブルクリック"},
            {13, 130, 120, 32, u"地方恒星時", nullptr},
            {37, 170, 72, 32, u"赤　経", nullptr},
            {37, 210, 72, 32, u"赤　緯", u"ヒント"},
            {37, 250, 72, 32, u"時　角", nullptr},
            {30, 290, 86, 32, u"時角(下)", nullptr},
            {151, 10, 168, 32, u"yyyy/mm/dd(　)", nullptr},
            {166, 50, 120, 32, u"hh：mm：ss", nullptr},
            {166, 130, 132, 32, u"  h   m   s", nullptr},
            {166, 250, 132, 32, u"  h   m   s", nullptr},
            {166, 290, 132, 32, u"  h   m   s", nullptr},
            {195, 100, 12, 24, u"h", nullptr},
            {245, 100, 12, 24, u".", nullptr},
            {295, 100, 12, 24, u"m", nullptr},
            {195, 180, 12, 24, u"h", nullptr},
            {245, 180, 12, 24, u".", nullptr},
            {295, 180, 12, 24, u"m", nullptr},
            {230, 210, 12, 24, u"ﾟ", nullptr},
            {280, 210, 12, 24, u"'", nullptr},
            {111, 100, 46, 15, u"<Auto>", u"ヒント"},
        };
        QLabel *made[std::size(captions)];
        int i = 0;
        for (const LabelSpec &s : captions) {
            auto *l = new QLabel(QString::fromUtf16(s.text), client);
            l->setGeometry(s.x, s.y, s.w, s.h);
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            if (s.tip)
                l->setToolTip(QString::fromUtf16(s.tip));
            made[i++] = l;
        }
        made[7]->setFont(face(false, 24));
        made[21]->setFont(face(false, 15, false, true));
        // An explicit hide is remembered, so showing the window does not bring this label up with
        // its siblings.
        made[21]->setVisible(false);
        // These must be set before the first tick(), which uses them unchecked.
        m_date = made[8];
        m_time = made[9];
        m_third = made[10];

        // Top-left corners of 32-pixel square fields. A step of 50 leaves an 18-pixel gap for a
        // 12-pixel unit label: the field at 160 ends at 192, its "h" spans 195 to 207, and the
        // next field starts at 210.
        static const int edits[][2] = {{160, 90}, {210, 90}, {260, 90}, {160, 170},
                                       {210, 170}, {260, 170}, {195, 210}, {245, 210}};
        for (const auto &e : edits) {
            auto *edit = new QLineEdit(QStringLiteral("00"), client);
            edit->setGeometry(e[0], e[1], 32, 32);
            edit->setTextMargins(0, 0, 0, 0);
        }

        // Both radio buttons share one parent, which makes them exclusive without a button group:
        // checking one unchecks the other.
        auto *plus = new QRadioButton(QStringLiteral("＋"), client);
        plus->setGeometry(160, 209, 32, 16);
        plus->setFont(face(false, 13));
        plus->setChecked(true);
        auto *minus = new QRadioButton(QStringLiteral("－"), client);
        minus->setGeometry(160, 229, 32, 16);
        minus->setFont(face(false, 13));

        auto *calc = new QPushButton(QStringLiteral("計算"), client);
        calc->setGeometry(100, 330, 140, 50);
        calc->setFont(face(true, 27));
        calc->setToolTip(QStringLiteral("ヒント"));
        calc->setDefault(true);
        auto *clear = new QPushButton(QStringLiteral("クリア"), client);
        clear->setGeometry(255, 335, 60, 40);
        clear->setFont(face(false, 19));
        clear->setToolTip(QStringLiteral("ヒント"));

        auto *panel = new QFrame(client);
        panel->setGeometry(8, 327, 82, 55);
        panel->setFrameShape(QFrame::Box);
        panel->setFrameShadow(QFrame::Sunken);
        // y is both the position and the selector of the text: 3 gives the upper value, 27 the
        // lower.
        for (int y : {3, 27}) {
            auto *l = new QLabel(y == 3 ? QStringLiteral("135.15") : QStringLiteral("34.26"), panel);
            l->setGeometry(3, y, 73, 21);
            l->setAlignment(Qt::AlignCenter);
            l->setFont(face(false, 21, true));
            l->setToolTip(QStringLiteral("ヒント"));
        }

        auto *bar = new QStatusBar(this);
        bar->setSizeGripEnabled(false);
        bar->setFixedHeight(20);
        bar->setToolTip(QStringLiteral("ヒント"));
        auto *memo = new QLabel(QStringLiteral("メモ："), bar);
        memo->setFont(face(false, 15));
        bar->addWidget(memo, 1);
        setStatusBar(bar);

        // Comes after the status bar is in place and finishes by sizing and centring the window.
        buildMenu();

        auto *timer = new QTimer(this);
        // Qt's default coarse timer may stray by 5 percent, which is 50 ms on this interval.
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(1000);
        connect(timer, &QTimer::timeout, this, &BareWindow::tick);
        // Fills the labels at once; otherwise their placeholder texts would show until the first
        // timeout, a second later.
        tick();
        timer->start();
    }

private:
    void buildMenu()
    {
        QMenuBar *bar = menuBar();
        // Returns the action, still owned by its menu, so that a caller can go on to hide it. A
        // null shortcut leaves the action without one.
        auto add = [](QMenu *m, const QString &caption, const char *shortcut = nullptr, bool checkable = false) {
            QAction *a = m->addAction(caption);
            if (shortcut)
                a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
            a->setCheckable(checkable);
            return a;
        };

        QMenu *file = bar->addMenu(QStringLiteral("ファイル(&F)"));
        add(file, QStringLiteral("開く (&O)..."));
        add(file, QStringLiteral("保存 (&S)..."));
        // Only the ASCII ampersand marks a mnemonic; the full-width one in the caption is plain
        // text.
        add(file, QStringLiteral("Ｄ＆Ｄ (&D)"), nullptr, true);
        file->addSeparator();
        // Counts down, so the entry numbered 4 is added first and 0 last. All five stay hidden, as
        // does the separator after them, so the open menu shows a single separator above the last
        // entry.
        for (int i = 4; i >= 0; --i)
            add(file, QStringLiteral("最近_%1").arg(i))->setVisible(false);
        file->addSeparator()->setVisible(false);
        add(file, QStringLiteral("終了 (&X)"));

        QMenu *option = bar->addMenu(QStringLiteral("オプション(&O)"));
        add(option, QStringLiteral("観測地点 (&P)..."), "Ctrl+P");
        add(option, QStringLiteral("高度・方位角 (&E)..."), "Ctrl+E", true);
        add(option, QStringLiteral("天体メモ (&M)..."), "Ctrl+M");
        option->addSeparator();
        add(option, QStringLiteral("赤経を秒単位 (&S)"), "Ctrl+S", true);
        add(option, QStringLiteral("LST(0)自動更新 (&L)"), "Ctrl+L", true);
        add(option, QStringLiteral("リアルタイム計算 (&R)"), "Ctrl+R", true);

        QMenu *help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
        add(help, QStringLiteral("ReadMe (&R)..."));
        add(help, QStringLiteral("更新履歴 (&H)..."));
        help->addSeparator();
        add(help, QStringLiteral("バージョン情報 (&A)..."));

        // The menus must be filled before the bar's height is asked for. Of the 404 pixels below
        // it the status bar takes 20, leaving 384 for the client area, whose lowest widget, the
        // boxed panel, ends at 327 + 55 = 382.
        setFixedSize(332, bar->sizeHint().height() + 404);
        // There may be no screen, and then the window is not moved. rect() already has the fixed
        // size here: on an available area 1920 wide starting at 0, x becomes 959 - 165 = 794.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }

    // Three labels rewritten every second, as the clock of a real-time display.
    void tick()
    {
        // Read once, so the three labels show the same instant even when a second or a day turns
        // over between them.
        const QDateTime now = QDateTime::currentDateTime();
        m_date->setText(now.toString(QStringLiteral("yyyy/MM/dd(ddd)")));
        m_time->setText(now.toString(QStringLiteral("hh：mm：ss")));
        // The quoted letters are literal; unquoted they would be read as format fields. Five past
        // nine and seven seconds gives "09h 05m 07s".
        m_third->setText(now.toString(QStringLiteral("hh'h' mm'm' ss's'")));
    }

    QLabel *m_date = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_third = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Bare"));
    // Set before the window is built, because the menu bar takes this face and its height goes
    // into the fixed window size.
    app.setFont(face(false, 12));
    BareWindow window;
    window.show();
    return app.exec();
}
