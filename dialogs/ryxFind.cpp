#include "dialogs/ryxFind.h"

#include <cmath>

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/angletext.h"
#include "core/catalog.h"
#include "core/observation.h"
#include "dialogs/dialogkit.h"
#include "platform/clock.h"
#include "model/observationmodel.h"
#include "platform/fonts.h"
#include "platform/text.h"
#include "storage/catalogdata.h"

using platform::Face;
using platform::qstr;
using platform::uiFont;

namespace {

const QString ofDateHint = QStringLiteral("移動天体: いまの日付の視位置（J2000 ではありません）");

enum Column { Name, Type, Magnitude, RightAscension, Declination, Altitude, HourAngle, ConstellationName, Columns };

} // namespace

TFrmFind::TFrmFind(model::ObservationModel &model, QWidget *parent) : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("FrmFind"));
    setWindowTitle(QStringLiteral("天体を探す"));
    setFont(uiFont(Face::UIGothic, 13));

    E_Find = new QLineEdit(this);
    E_Find->setObjectName(QStringLiteral("E_Find"));
    E_Find->setPlaceholderText(QStringLiteral("M42, Vega, ベガ, すばる, こと座, NGC 7000, 木星 ..."));
    E_Find->installEventFilter(this);

    L_Found = new QTreeWidget(this);
    L_Found->setObjectName(QStringLiteral("L_Found"));
    L_Found->setRootIsDecorated(false);
    L_Found->setUniformRowHeights(true);
    L_Found->setAllColumnsShowFocus(true);
    L_Found->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("種類"), QStringLiteral("等級"),
                              QStringLiteral("赤経(J2000)"), QStringLiteral("赤緯(J2000)"), QStringLiteral("高度"),
                              QStringLiteral("時角"), QStringLiteral("星座")});
    L_Found->header()->setStretchLastSection(false);
    L_Found->header()->setSectionResizeMode(Name, QHeaderView::Stretch);
    const int widths[Columns] = {0, 90, 44, 110, 96, 64, 100, 130};
    for (int c = Type; c < Columns; ++c)
        L_Found->setColumnWidth(c, widths[c]);
    connect(L_Found, &QTreeWidget::itemDoubleClicked, this, &TFrmFind::B_SelectClick);

    B_Select = new QPushButton(QStringLiteral("選択"), this);
    B_Select->setObjectName(QStringLiteral("B_Select"));
    B_Select->setDefault(true);
    B_Cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    connect(B_Select, &QPushButton::clicked, this, &TFrmFind::B_SelectClick);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    B_Add = new QPushButton(QStringLiteral("リストに追加"), this);
    B_Add->setObjectName(QStringLiteral("B_Add"));
    B_Add->setAutoDefault(false);
    connect(B_Add, &QPushButton::clicked, this, &TFrmFind::B_AddClick);
    connect(L_Found, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { B_Add->setEnabled(current != nullptr); });
    L_Added = new QLabel(this);
    L_Added->setObjectName(QStringLiteral("L_Added"));
    L_Added->setTextFormat(Qt::PlainText);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(B_Add);
    buttons->addWidget(L_Added, 1);
    buttons->addWidget(B_Select);
    buttons->addWidget(B_Cancel);
    L_Lst0Warning = dialogkit::lst0WarningLabel(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(E_Find);
    layout->addWidget(L_Found, 1);
    layout->addWidget(L_Lst0Warning);
    layout->addLayout(buttons);
    resize(900, 420);

    connect(E_Find, &QLineEdit::textChanged, this, &TFrmFind::E_FindChange);
    E_FindChange();
    E_Find->setFocus();
}

void TFrmFind::E_FindChange()
{
    const core::Catalog &catalog = storage::builtInCatalog();
    m_found = catalog.search(E_Find->text().toStdString(), listed);
    // Where each stands now, through the calculation the main window makes: the
    // window's point, clock and options, the object in place of the rows.
    core::ObservationInput in = m_model.inputNow();
    in.sky = &m_sky;
    dialogkit::showLst0Warning(L_Lst0Warning, in);
    L_Found->clear();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(static_cast<qsizetype>(m_found.size()));
    for (const core::CatalogObject *o : m_found) {
        in.target = o->body ? core::Target::of(*o->body) : core::Target::j2000(o->place);
        const core::ObservationResult r = core::observe(in);
        auto *item = new QTreeWidgetItem;
        item->setText(Name, qstr(core::listName(*o)));
        item->setText(Type, qstr(o->type));
        item->setText(Magnitude, std::isnan(o->magnitude) ? QString() : QString::number(o->magnitude, 'f', 2));
        item->setTextAlignment(Magnitude, Qt::AlignRight | Qt::AlignVCenter);
        if (!o->body) {
            item->setText(RightAscension, qstr(core::raText(o->place.ra)));
            item->setText(Declination, qstr(core::decText(o->place.dec)));
        } else {
            // The Moon and the planets have no catalogue place: where they are now, in
            // the place of the date the calculation took.
            item->setText(RightAscension, qstr(core::raText(r.place.ra)));
            item->setText(Declination, qstr(core::decText(r.place.dec)));
            for (const int c : {int(RightAscension), int(Declination)})
                item->setToolTip(c, ofDateHint);
        }
        item->setText(Altitude, qstr(r.altitudeText));
        item->setTextAlignment(Altitude, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(HourAngle, qstr(r.hourAngle.haText));
        if (const core::Constellation *c = catalog.constellation(o->constellation))
            item->setText(ConstellationName, qstr(c->japanese));
        rows << item;
    }
    L_Found->addTopLevelItems(rows);
    if (!rows.isEmpty())
        L_Found->setCurrentItem(rows.first());
    B_Select->setEnabled(!rows.isEmpty());
    B_Add->setEnabled(L_Found->currentItem() != nullptr);
}

const core::CatalogObject *TFrmFind::currentObject() const
{
    const int row = L_Found->indexOfTopLevelItem(L_Found->currentItem());
    if (row < 0 || row >= static_cast<int>(m_found.size()))
        return nullptr;
    return m_found[static_cast<std::size_t>(row)];
}

void TFrmFind::B_AddClick()
{
    if (const core::CatalogObject *o = currentObject()) {
        emit addToList(*o);
        L_Added->setText(QStringLiteral("%1 をリストに追加しました").arg(qstr(core::shortName(*o))));
    }
}

void TFrmFind::B_SelectClick()
{
    m_selected = currentObject();
    if (m_selected)
        accept();
}

bool TFrmFind::eventFilter(QObject *watched, QEvent *event)
{
    // The arrow and page keys move through the list while typing goes on in the entry.
    if (watched == E_Find && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::sendEvent(L_Found, event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
