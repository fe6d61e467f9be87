#pragma once
// Tonight's observing list: the objects of a night in the order they cross the
// meridian, each with where it stands now, its rise, transit and set, and how long
// until the mount's hour-angle limit. Modeless and resizable; it follows the main
// window's point, options and clock, and a row chosen becomes the main window's
// object.
#include <cstdint>
#include <vector>

#include <QHash>
#include <QWidget>

#include "core/observinglist.h"
#include "core/skycache.h"
#include "platform/clock.h"

class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;

namespace model {
class ObservationModel;
class ObservingList;
} // namespace model

namespace platform {
class Label;
}

class ListTable;

class TFrmList : public QWidget {
    Q_OBJECT
public:
    // The table's columns; 見える only while the observer's own horizon is in force.
    enum Column { Name, Type, Magnitude, RightAscension, Declination, Altitude, HourAngle, Rise, Transit, Set,
                  TransitAltitude, Limit, Visible, Columns };

    // A view of the observation and of the list; a window of its own, owned by the
    // main window: it closes and goes with it.
    TFrmList(model::ObservationModel &model, model::ObservingList &list, QWidget *parent = nullptr);

    QTableView *T_List;
    QPushButton *B_ListAdd, *B_ListOpen, *B_ListSave;
    // The file the list is kept in.
    platform::Label *L_ListFile;
    // A typed LST(0) row that is not its day's value: every time in the list is off.
    platform::Label *L_Lst0Warning;

    // The rows computed again for the present moment: each object's night only when
    // the night, the point, the LST(0) or an option changed, or for a new object.
    void UpdateList();
    // The item of the list a row of the table shows, in the order shown.
    int itemAt(int row) const;

public slots:
    // The main window's object added to the list: the linked object, or the typed
    // rows named by the memo.
    void B_ListAddClick();
    void B_ListOpenClick();
    void B_ListSaveClick();
    // The selected rows removed from the list.
    void RemoveSelected();
    // A row made the main window's object, as the find dialog's 選択 does.
    void ChooseRow(int row);

signals:
    // The rows were computed again.
    void updated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectItem(int item);
    void showFile();

    model::ObservationModel &m_model;
    model::ObservingList &m_list;
    ListTable *m_table;
    QSortFilterProxyModel *m_sorted;
    QTimer *m_pending; // gathers a burst of changes to the observation into one update
    core::SkyCache m_sky;
    // The nights computed, by the item's line in the file, and what they were computed
    // for.
    QHash<QByteArray, core::Tonight> m_nights;
    core::ObservationInput m_nightsInput;
    platform::NightSpan m_nightsSpan;
    std::vector<QByteArray> m_shownItems; // the items the table shows, by their lines
    std::int64_t m_minuteShown = 0;
};
