#pragma once
// The observer's horizon as a panorama: azimuth across, from north through east,
// south and west to north again, altitude up; the ground below the profile filled
// dark, the object's path through tonight over it with its whole hours marked, and
// where it stands now as a dot. It draws what it is given and computes nothing. Every
// colour comes from the widget's palette, so it follows whatever palette the
// application is given (a dark desktop, a night palette).
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "core/horizon.h"

struct HorizonScene {
    std::shared_ptr<const core::HorizonProfile> profile; // null: the level horizon
    // The object's path (geometric altitude, azimuth from north) through tonight.
    std::vector<core::SkyPoint> path;
    // Places on the path at whole hours of the local clock, with the hour.
    std::vector<std::pair<core::SkyPoint, int>> hours;
    std::optional<core::SkyPoint> now;
    QString objectName; // for the path's label
};

class HorizonView : public QWidget {
    Q_OBJECT
public:
    explicit HorizonView(QWidget *parent = nullptr);

    void setScene(HorizonScene scene);
    const HorizonScene &scene() const { return m_scene; }

    // The area of the azimuths 0° to 360° and the altitudes -10° to 90°.
    QRectF plotArea() const;
    double xOf(double azimuthDeg) const; // 0..360, north at both ends
    double yOf(double altitudeDeg) const;

    // The lines of the path as drawn: broken where it goes round past north.
    std::vector<std::vector<QPointF>> pathLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HorizonScene m_scene;
};
