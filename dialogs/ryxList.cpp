/*
 * Shows the observing list as a sortable table for the night around the present moment. UpdateList
 * is the centre: it takes each item's night from a cache or computes it, adds the present values,
 * and passes the finished cells to ListTable, which a proxy sorts by separate keys. A row number
 * from the view is therefore a sorted position and must go through itemAt before it indexes the
 * list. Edits go to the ObservingList, whose changed signal brings the table up to date, while a
 * chosen row goes to the ObservationModel.
 */
#include "dialogs/ryxList.h"

#include <array>
#include <cmath>
#include <limits>

#include <QAbstractTableModel>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/angletext.h"
#include "core/catalog.h"
#include "core/pointing.h"
#include "core/timevalue.h"
#include "dialogs/dialogkit.h"
#include "model/observationmodel.h"
#include "model/observinglist.h"
#include "platform/fonts.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/widgets.h"
#include "storage/catalogdata.h"

using platform::Face;
using platform::qstr;
using platform::uiFont;

namespace {

// Infinity compares greater than any finite key, so a missing value comes last in ascending order
// and first in descending order.
constexpr double never = std::numeric_limits<double>::infinity();

} // namespace

// A row of the table as shown and as sorted: each cell's text and the value its
// column sorts by (numbers as numbers, a missing one after all others).
struct ListCells {
    // Both arrays are indexed by TFrmList::Column, so the initialisers in cellsOf must keep the
    // order of that enum.
    std::array<QString, TFrmList::Columns> text;
    std::array<QVariant, TFrmList::Columns> key;
    bool belowHorizon = false;
};

namespace {

ListCells cellsOf(const storage::ListItem &item, const core::ListRow &row, core::LimitAction atLimit, int limitMinutes)
{
    const model::ListRowText t = model::rowText(item, row, atLimit, limitMinutes);
    // The sort key for the limit column comes from the same limit settings as its text, so the
    // order agrees with what is shown.
    const std::optional<double> toAction = core::actionSecondsTonight(row.limitSeconds, limitMinutes, atLimit);
    ListCells c;
    c.text = {t.name, t.type, t.magnitude, t.ra, t.dec, t.altitude, t.hourAngle, t.rise, t.transit, t.set,
              t.transitAltitude, t.limit, t.visible};
    const core::CatalogObject *o = item.catalog;
    // A typed item, or a catalogue object without a body, has a fixed J2000 place to sort by. The
    // others get the missing key in both place columns.
    const bool fixed = !o || !o->body;
    const core::Tonight &n = row.tonight;
    // Times sort by their distance from the night's start, not by the clock, so the order runs on
    // across midnight. With a start at noon, 23:00 becomes 39,600,000 ms and 01:00 becomes
    // 46,800,000 ms, which puts 01:00 later.
    auto at = [&n](const std::optional<core::HorizonCrossing> &c) { return c ? double(c->utcMs - n.startUtcMs) : never; };
    // A NaN magnitude is replaced because NaN compares false with everything and would upset the
    // sort. Names are case-folded, so capitals do not affect their order. A missing transit
    // altitude gets minus infinity, unlike the other missing values, so it comes last when the
    // highest are sorted first.
    c.key = {t.name.toCaseFolded(),
             t.type,
             o && !std::isnan(o->magnitude) ? o->magnitude : never,
             fixed ? item.place.ra : never,
             fixed ? item.place.dec : never,
             row.now.altitude,
             row.now.hourAngle.haHours(),
             at(n.rise),
             core::transitOrderKey(n),
             at(n.set),
             n.transit ? n.transit->altitude : -never,
             toAction ? *toAction : never,
             n.visible.empty() ? never : double(n.visible.front().fromUtcMs - n.startUtcMs)};
    // Below the horizon, or behind the observer's own when one is in force.
    c.belowHorizon = row.horizonAltitude ? row.behindHorizon : row.now.altitude < 0.0;
    return c;
}

} // namespace

// The rows as the table shows them; the view sorts them through a proxy.
class ListTable : public QAbstractTableModel {
public:
    // The widget is both the parent that deletes this model and the source of the palette that
    // data() reads.
    explicit ListTable(QWidget *view) : QAbstractTableModel(view), m_view(view) {}

    // A table has no child rows, so a valid parent must answer 0.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        // Visible is the last real column, so its own number, 12, is also the count of the columns
        // before it. Returning it hides that one column; a column added after it would be hidden
        // too.
        return parent.isValid() ? 0 : m_horizon ? TFrmList::Columns : TFrmList::Visible;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || std::size_t(index.row()) >= m_rows.size())
            return {};
        const ListCells &row = m_rows[std::size_t(index.row())];
        const auto column = std::size_t(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return row.text[column];
        case Qt::UserRole:
            // The proxy reads this role for its comparisons, so numbers and times are not compared
            // as text.
            return row.key[column];
        case Qt::ForegroundRole:
            // Below the horizon (or behind the observer's own) now: in the colour of
            // what cannot be used.
            if (row.belowHorizon)
                return m_view->palette().color(QPalette::Disabled, QPalette::Text);
            return {};
        case Qt::TextAlignmentRole:
            return index.column() <= TFrmList::Type || index.column() == TFrmList::Declination
                           || index.column() == TFrmList::RightAscension || index.column() == TFrmList::HourAngle
                       ? int(Qt::AlignLeft | Qt::AlignVCenter)
                       : int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // In the order of TFrmList::Column, as the section number is the index.
        static const std::array<const char16_t *, TFrmList::Columns> titles = {
            u"名前", u"種類", u"等級", u"赤経(J2000)", u"赤緯(J2000)", u"高度", u"時角", u"出", u"南中", u"入",
            u"南中高度", u"限界まで", u"見える"};
        // The check against columnCount() also leaves out the title of the last column while that
        // column is hidden.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
            return QAbstractTableModel::headerData(section, orientation, role);
        return QString::fromUtf16(titles[std::size_t(section)]);
    }

    // New values for the same items keep the view's selection and current row; other
    // items, or the 見える column coming or going with the horizon, make a new table.
    void setRows(std::vector<ListCells> rows, bool sameItems, bool horizon)
    {
        // The horizon flag must match as well, because it changes the number of columns, which
        // dataChanged cannot announce.
        if (sameItems && rows.size() == m_rows.size() && horizon == m_horizon) {
            m_rows = std::move(rows);
            // An empty table has no cell at (0, 0) to name in the signal.
            if (!m_rows.empty())
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            return;
        }
        // The rows and the horizon flag decide the table's size, so both change between the begin
        // and end calls. The view drops its selection here.
        beginResetModel();
        m_rows = std::move(rows);
        m_horizon = horizon;
        endResetModel();
    }

private:
    QWidget *m_view;
    bool m_horizon = false;
    std::vector<ListCells> m_rows;
};

TFrmList::TFrmList(model::ObservationModel &model, model::ObservingList &list, QWidget *parent)
    : QWidget(parent, Qt::Window), m_model(model), m_list(list)
{
    setObjectName(QStringLiteral("FrmList"));
    setWindowIcon(QIcon(QStringLiteral(":/ryx.png")));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(uiFont(Face::UIGothic, 13));

    B_ListAdd = new QPushButton(QStringLiteral("追加"), this);
    B_ListAdd->setObjectName(QStringLiteral("B_ListAdd"));
    B_ListAdd->setToolTip(QStringLiteral("メインウィンドウの天体をリストに加えます"));
    B_ListOpen = new QPushButton(QStringLiteral("開く..."), this);
    B_ListOpen->setObjectName(QStringLiteral("B_ListOpen"));
    B_ListSave = new QPushButton(QStringLiteral("保存..."), this);
    B_ListSave->setObjectName(QStringLiteral("B_ListSave"));
    connect(B_ListAdd, &QPushButton::clicked, this, &TFrmList::B_ListAddClick);
    connect(B_ListOpen, &QPushButton::clicked, this, &TFrmList::B_ListOpenClick);
    connect(B_ListSave, &QPushButton::clicked, this, &TFrmList::B_ListSaveClick);

    m_table = new ListTable(this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_table);
    // Without this the proxy would compare the displayed text, where "10" comes before "9".
    m_sorted->setSortRole(Qt::UserRole);
    T_List = new QTableView(this);
    T_List->setObjectName(QStringLiteral("T_List"));
    T_List->setModel(m_sorted);
    T_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    T_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    T_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    T_List->setShowGrid(false);
    T_List->setWordWrap(false);
    T_List->setAlternatingRowColors(true);
    T_List->verticalHeader()->hide();
    T_List->verticalHeader()->setDefaultSectionSize(T_List->fontMetrics().height() + 6);
    T_List->horizontalHeader()->setSectionResizeMode(Name, QHeaderView::Stretch);
    T_List->horizontalHeader()->setHighlightSections(false);
    // The first width is a placeholder: Name stretches over the space left, and the loop starts at
    // Type.
    const std::array<int, Columns> widths = {0, 80, 48, 110, 96, 72, 110, 56, 64, 56, 76, 72, 96};
    for (int c = Type; c < Columns; ++c)
        T_List->setColumnWidth(c, widths[std::size_t(c)]);
    // The night's order: by transit, from the night's start. A header sorts by its
    // column; 南中 gives this order back.
    T_List->setSortingEnabled(true);
    T_List->sortByColumn(Transit, Qt::AscendingOrder);
    // The filter sees Delete and Enter before the table's own key handling does.
    T_List->installEventFilter(this);
    // The index comes from the proxy, so its row is a sorted position, which ChooseRow translates.
    connect(T_List, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { ChooseRow(i.row()); });

    L_ListFile = new platform::Label(this);
    L_ListFile->setObjectName(QStringLiteral("L_ListFile"));
    L_Lst0Warning = dialogkit::lst0WarningLabel(this);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {B_ListAdd, B_ListOpen, B_ListSave})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    buttons->addWidget(L_ListFile, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(T_List, 1);
    layout->addWidget(L_Lst0Warning);
    resize(1120, 480);

    // The observation's clock moves the present on each new minute; past noon the
    // next night is computed.
    dialogkit::onNewMinute(m_model, this, m_minuteShown, &TFrmList::UpdateList);
    // Must be set before the first UpdateList, which stops this timer.
    m_pending = dialogkit::updateAfterChanges(m_model, this, &TFrmList::UpdateList);
    // A change of the list is not gathered like changes of the observation: the table is updated
    // at once. The file label is refreshed too, since opening or saving can change the path.
    connect(&m_list, &model::ObservingList::changed, this, [this] {
        showFile();
        UpdateList();
    });

    showFile();
    UpdateList();
}

void TFrmList::showFile()
{
    const QString path = m_list.path();
    L_ListFile->setText(path.isEmpty() ? QStringLiteral("（未保存）") : platform::fileNamePart(path));
    L_ListFile->setToolTip(path);
}

void TFrmList::UpdateList()
{
    m_pending->stop();
    const platform::LocalReading now = m_model.now();
    core::ObservationInput observation = m_model.inputAt(now);
    // The rows share this cache through the pointer, which stays valid because m_sky lives as long
    // as the window.
    observation.sky = &m_sky;
    const platform::NightSpan span = platform::nightAround(now.utcMs);
    setWindowTitle(QStringLiteral("観測リスト — ") + platform::nightDateText(span));
    // Each object's night is kept until the night, the point, the LST(0) or an option
    // changes: a new object, a removed one, the minute's step cost one calculation a
    // row.
    if (span.startUtcMs != m_nightsSpan.startUtcMs || span.endUtcMs != m_nightsSpan.endUtcMs
        || !core::sameListInput(observation, m_nightsInput)) {
        // The nights and the inputs they belong to are replaced together. If the inputs stayed
        // old, each later call would clear the cache again.
        m_nights.clear();
        m_nightsSpan = span;
        m_nightsInput = observation;
    }
    const std::vector<storage::ListItem> &items = m_list.items();
    std::vector<ListCells> rows;
    rows.reserve(items.size());
    // A new table is filled rather than the old one extended, so the nights of removed items drop
    // out by themselves.
    QHash<QByteArray, core::Tonight> nights;
    nights.reserve(qsizetype(items.size()));
    std::vector<QByteArray> keys;
    keys.reserve(items.size());
    for (const storage::ListItem &item : items) {
        // The item's line in the file is its identity here. Two items with the same line share one
        // entry, and an item whose line changes is computed anew.
        const QByteArray &key = keys.emplace_back(storage::lineOf(item).text);
        const core::ObservationInput in = core::listInput(observation, item.object());
        const auto kept = m_nights.constFind(key);
        const core::Tonight tonight =
            kept != m_nights.constEnd() ? *kept : core::tonightOf(in, span.startUtcMs, span.endUtcMs);
        nights.insert(key, tonight);
        // The present values are worked out on each call, even when the night itself came from the
        // cache.
        rows.push_back(cellsOf(item, core::listRowAt(in, tonight, m_model.haLimit()), m_model.atLimit(), m_model.haLimit()));
    }
    m_nights = std::move(nights);
    // Compared before m_shownItems is overwritten. The order counts: the same items in another
    // sequence make a new table, since the selection is tied to row numbers.
    const bool sameItems = keys == m_shownItems;
    m_shownItems = std::move(keys);
    m_table->setRows(std::move(rows), sameItems, bool(observation.horizon));
    dialogkit::showLst0Warning(L_Lst0Warning, observation);
    // Taken from the reading made at the start. If a minute passes during the calculation, the
    // value stays behind the clock and the new minute can still be noticed.
    m_minuteShown = core::floorDiv(now.utcMs, core::msPerMinute);
    emit updated();
}

int TFrmList::itemAt(int row) const
{
    // If the fifth item of the list is sorted to the top, row 0 gives 4. A row outside the table
    // gives an invalid index and so -1.
    return m_sorted->mapToSource(m_sorted->index(row, 0)).row();
}

void TFrmList::selectItem(int item)
{
    // The way back from itemAt: list position to sorted position. An item the table does not hold
    // gives an invalid index, and the selection stays as it was.
    const QModelIndex at = m_sorted->mapFromSource(m_table->index(item, 0));
    if (!at.isValid())
        return;
    T_List->setCurrentIndex(at);
    T_List->selectRow(at.row());
    T_List->scrollTo(at);
}

void TFrmList::B_ListAddClick()
{
    storage::ListItem item;
    const core::CatalogObject *linked =
        m_model.isLinked() ? storage::builtInCatalog().byName(m_model.linkedName().toStdString()) : nullptr;
    // Null both when nothing is linked and when the built-in catalogue has no object of the linked
    // name; either way the typed rows are used.
    if (linked) {
        item = storage::catalogItem(*linked);
    } else {
        // The rows as the main window reads them, kept as their J2000 place.
        const core::ObservationInput in = m_model.inputNow();
        item = storage::typedItem(m_model.memo(), core::rowsPlace(in, core::observe(in)));
    }
    // Selecting needs the item to be in the table already. This relies on the changed signal,
    // which runs UpdateList directly, being emitted before add returns.
    selectItem(m_list.add(item));
}

void TFrmList::B_ListOpenClick()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("観測リストを開く"), platform::folderPart(m_list.path()),
        QStringLiteral("観測リスト (*.txt);;すべてのファイル (*)"), nullptr, QFileDialog::DontUseNativeDialog);
    // An empty path means the dialog was cancelled, and the list stays as it is.
    if (!path.isEmpty())
        m_list.open(path);
}

void TFrmList::B_ListSaveClick()
{
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("観測リストを保存"), m_list.path(),
        QStringLiteral("観測リスト (*.txt);;すべてのファイル (*)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty())
        m_list.saveAs(path);
}

void TFrmList::RemoveSelected()
{
    // The sorted rows are all turned into list positions before anything is removed, because the
    // removal rebuilds the table and the old row numbers would then point at other items.
    std::vector<int> items;
    for (const QModelIndex &row : T_List->selectionModel()->selectedRows())
        items.push_back(itemAt(row.row()));
    m_list.remove(items);
}

void TFrmList::ChooseRow(int row)
{
    const int index = itemAt(row);
    // Covers the -1 that itemAt returns for a row the table does not have.
    if (index < 0 || std::size_t(index) >= m_list.items().size())
        return;
    // A copy, so the item stays intact even if signals set off by the model calls below lead to a
    // change of the list.
    const storage::ListItem item = m_list.items()[std::size_t(index)];
    if (item.catalog) {
        m_model.linkObject(*item.catalog);
    } else {
        // The user's own place, in place of the rows.
        m_model.takePlace(item.name, item.place);
    }
    // Needed after either branch, so that the main window's results belong to the object just set.
    m_model.calculate();
}

bool TFrmList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == T_List && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Delete:
            RemoveSelected();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (T_List->currentIndex().isValid())
                ChooseRow(T_List->currentIndex().row());
            // Enter is consumed even without a current row, so it does not travel on to the table
            // or the window.
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
