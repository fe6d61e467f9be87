#pragma once
// Tonight's altitude: the object through the night ahead (or the one in progress),
// with twilight, the Moon and the transit, and its rise, transit, set and the dark
// hours under the chart. Modeless and resizable; it follows the main window.
#include <QWidget>

#include "dialogs/nightchart.h"
#include "platform/widgets.h"

class QTimer;

namespace model {
class ObservationModel;
}

class TFrmChart : public QWidget {
    Q_OBJECT
public:
    // A view of the observation; a window of its own, owned by the main window: it
    // closes and goes with it.
    explicit TFrmChart(model::ObservationModel &model, QWidget *parent = nullptr);

    NightChart *W_Chart;
    platform::Label *L_ChartRise, *L_ChartTransit, *L_ChartSet, *L_ChartDark;
    // With the observer's own horizon in force: the times the object stands above it.
    platform::Label *L_ChartVisible;
    // A typed LST(0) row that is not its day's value: the whole night is off with it.
    platform::Label *L_Lst0Warning;

    // The night of the present moment computed anew from the observation.
    void UpdateChart();

public slots:
    // Every minute: the "now" line moves on; past noon the next night is computed.
    void MinuteTimer();

signals:
    // The night was computed anew: once for each change of the observation.
    void updated();

private:
    void showEvents();
    model::ObservationModel &m_model;
    std::int64_t m_minuteShown = 0; // the minute of the "now" line
    QTimer *m_pending; // gathers a burst of changes to the observation into one update
};
