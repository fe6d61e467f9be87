#pragma once
// The observer's own horizon: the profile in force as a panorama, with the object's
// path through tonight over it and where it stands now; a horizon file opened, or
// none. Modeless and resizable; it follows the main window like the chart.
#include <cstdint>

#include <QWidget>

#include "dialogs/horizonview.h"

class QPushButton;
class QTimer;

namespace model {
class ObservationModel;
}

namespace platform {
class Label;
}

class TFrmHorizon : public QWidget {
    Q_OBJECT
public:
    // A view of the observation; a window of its own, owned by the main window: it
    // closes and goes with it.
    explicit TFrmHorizon(model::ObservationModel &model, QWidget *parent = nullptr);

    HorizonView *W_Horizon;
    QPushButton *B_HorizonOpen, *B_HorizonClear;
    // The file in force and its number of points.
    platform::Label *L_HorizonFile;

    // The path of the night of the present moment, computed anew.
    void UpdateHorizon();
    // A horizon file put in force; one that cannot be read is told, and the horizon
    // in force stays. Returns whether it was taken.
    bool OpenHorizonFile(const QString &path);

public slots:
    void B_HorizonOpenClick();
    void B_HorizonClearClick();
    // Every minute: the object's place now; past noon the next night's path.
    void MinuteTimer();

signals:
    // The panorama was drawn anew: once for each change of the observation.
    void updated();

private:
    void showFile();
    model::ObservationModel &m_model;
    std::int64_t m_minuteShown = 0;
    std::int64_t m_nightStart = 0, m_nightEnd = 0;
    QTimer *m_pending; // gathers a burst of changes to the observation into one update
};
