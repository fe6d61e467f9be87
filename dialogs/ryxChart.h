#pragma once
// Tonight's altitude: the object through the night ahead (or the one in progress),
// with twilight, the Moon and the transit, and its rise, transit, set and the dark
// hours under the chart. Modeless and resizable; it follows the main window.
#include <QWidget>

#include "dialogs/nightchart.h"
#include "platform/widgets.h"

class QTimer;

class TFrmChart : public QWidget {
    Q_OBJECT
public:
    // A window of its own, owned by the main window: it closes and goes with it.
    explicit TFrmChart(QWidget *parent = nullptr);
    ~TFrmChart() override;

    NightChart *W_Chart;
    platform::Label *L_ChartRise, *L_ChartTransit, *L_ChartSet, *L_ChartDark;
    // A typed LST(0) row that is not its day's value: the whole night is off with it.
    platform::Label *L_Lst0Warning;

    // The night of the present moment computed anew from the main window's inputs.
    void UpdateChart();

public slots:
    // Every minute: the "now" line moves on; past noon the next night is computed.
    void MinuteTimer();

private:
    void showEvents();
    QTimer *m_minute;
    QTimer *m_pending; // gathers a burst of changes in the main window into one update
};

// The window while it is open, else null.
extern TFrmChart *FrmChart;
