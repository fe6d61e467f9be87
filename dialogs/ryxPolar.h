#pragma once
// Polar alignment: where the pole star stands on the polar scope's reticle now, as
// a clock position, and drawn. Modeless, beside the main window, updated every second
// whether or not the main window calculates in real time.
#include <optional>

#include <QWidget>

#include "core/polar.h"
#include "core/skycache.h"
#include "platform/clock.h"

namespace model {
class ObservationModel;
}

class QRadioButton;
class QTimer;

namespace platform {
class Label;
}

// The reticle as seen: the pole at the centre, a circle at the star's distance with
// twelve hour marks and 0 at the top, the star as a dot on it. It fills the largest
// square the widget holds.
class TPolarReticle : public QWidget {
    Q_OBJECT
public:
    explicit TPolarReticle(QWidget *parent = nullptr);

    // The star at a dial position (hours, 0 at the top, clockwise); nothing hides it.
    void setStar(std::optional<double> position);
    std::optional<double> star() const { return m_star; }

    // Where the centre of the dot is drawn, and its radius, in the widget's pixels.
    QPointF starCentre() const;
    double starRadius() const;
    // The colours it is drawn in: the face inside the field, the reticle, the star.
    QColor fieldColour() const;
    QColor reticleColour() const;
    QColor starColour() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointF centre() const;
    double half() const;      // half the side of the square drawn in
    double circleRadius() const;

    std::optional<double> m_star;
};

class TFrmPolar : public QWidget {
    Q_OBJECT
public:
    // A view of the observation, in the view chosen last. A window of its own that
    // belongs to the main window: it closes with it and never keeps the program
    // running alone.
    TFrmPolar(model::ObservationModel &model, core::PolarView view, QWidget *parent = nullptr);

    platform::Label *L_PolarStar, *L_PolarHA, *L_PolarDist, *L_PolarClock;
    platform::Label *Lbl_HA, *Lbl_Dist, *Lbl_Clock;
    // A typed LST(0) row that is not its day's value: the hour angle is off with it.
    platform::Label *L_Lst0Warning;
    TPolarReticle *W_Reticle;
    QRadioButton *R_Inverted, *R_Upright;

    // The view chosen with the radio buttons.
    core::PolarView view() const;
    // The latest reading, if the star could be placed.
    const std::optional<core::PolarReading> &reading() const { return m_reading; }

public slots:
    // Computes the pole star's place for this instant and shows it.
    void UpdatePolar();

signals:
    // The radio buttons chose a view.
    void viewChosen(core::PolarView view);
    // The window shows the pole star anew: once each tick and each change of the
    // observation.
    void updated();

private:
    void updateAt(const platform::LocalReading &now);
    void showReading();

    model::ObservationModel &m_model;
    QTimer *m_pending; // gathers a burst of changes into one update

    std::optional<core::PolarReading> m_reading;
    core::SkyCache m_sky; // places of the date, from one tick to the next
};
