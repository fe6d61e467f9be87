#include "dialogs/ryxVersion.h"

#include <algorithm>

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "dialogs/dialogkit.h"
#include "platform/fonts.h"
#include "platform/shell.h"
#include "platform/widgets.h"

using platform::Face;
using platform::uiFont;

TFrmVersion *FrmVersion = nullptr;

namespace {

// A label as wide as its text needs, at least the width of its place.
template <class L>
L *label(QWidget *parent, const char *name, const QString &text, int left, int top, int width, int height)
{
    auto *l = new L(parent);
    l->setObjectName(QLatin1String(name));
    l->setText(text);
    l->setGeometry(left, top, width, height);
    const QSize hint = l->sizeHint();
    l->resize(std::max(width, hint.width()), std::max(height, hint.height()));
    return l;
}

} // namespace

TFrmVersion::TFrmVersion(QWidget *parent)
    : QDialog(parent, dialogkit::fixedDialogFlags)
{
    setObjectName(QStringLiteral("FrmVersion"));
    setWindowTitle(QStringLiteral("RYX ﾊﾞｰｼﾞｮﾝ情報"));
    setFont(uiFont(Face::PGothic, 12));
    setFixedSize(292, 193);

    PnlVersion = new QFrame(this);
    PnlVersion->setObjectName(QStringLiteral("PnlVersion"));
    PnlVersion->setGeometry(6, 8, 281, 150);
    // A groove: lowered outside, raised inside.
    PnlVersion->setFrameStyle(QFrame::Box | QFrame::Sunken);
    PnlVersion->setLineWidth(1);
    PnlVersion->setMidLineWidth(0);

    ProgramIcon = new platform::Label(PnlVersion);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(24, 16, 32, 32);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/ryx.png")));

    ProductName = label<platform::Label>(PnlVersion, "ProductName", QStringLiteral("RYX （時角計算ソフト）"), 88, 16, 114, 12);
    VersionText = label<platform::Label>(PnlVersion, "VersionText", QStringLiteral("Version 2.?.?.?"), 104, 40, 70, 12);
    Copyright = label<platform::Label>(PnlVersion, "Copyright", QStringLiteral("Copyright"), 15, 80, 49, 12);
    CopyrightName = label<platform::Label>(PnlVersion, "CopyrightName", QStringLiteral(RYX_AUTHOR), 100, 80, 48, 12);
    HomePage = label<platform::Label>(PnlVersion, "HomePage", QStringLiteral("HomePage"), 15, 110, 54, 12);
    HomePage->setWordWrap(true);
    Lbl_Web = label<platform::Label>(PnlVersion, "Lbl_Web", QStringLiteral(RYX_HOMEPAGE), 100, 110, 142, 12);
    Lbl_Web->setCursor(Qt::PointingHandCursor);
    Lbl_Web->setToolTip(QStringLiteral("製作者のＨＰを表示します。"));
    connect(Lbl_Web, &platform::Label::clicked, this, &TFrmVersion::Lbl_WebClick);

    Btn_OK = new QPushButton(QStringLiteral("OK"), this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setGeometry(111, 165, 75, 25);
    Btn_OK->setDefault(true);
    connect(Btn_OK, &QPushButton::clicked, this, &TFrmVersion::Btn_OKClick);

    // The version comes from the build, so the placeholder is never seen.
    VersionText->setText(QStringLiteral("Version ") + QStringLiteral(RYX_VERSION));
    VersionText->resize(std::max(70, VersionText->sizeHint().width()), VersionText->height());
}

void TFrmVersion::Btn_OKClick()
{
    accept();
}

void TFrmVersion::Lbl_WebClick()
{
    const auto answer = platform::messageBox(this, QStringLiteral("製作者のＨＰを表示しますか？"),
                                             QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes && !platform::openAddress(Lbl_Web->text()))
        platform::messageBox(this, platform::noBrowser, QMessageBox::Warning, QMessageBox::Ok);
}

void TFrmVersion::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
