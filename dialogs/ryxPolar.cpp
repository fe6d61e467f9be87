#include "dialogs/ryxPolar.h"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineF>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "core/angles.h"
#include "dialogs/dialogkit.h"
#include "model/observationmodel.h"
#include "core/timevalue.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/look.h"
#include "platform/night.h"
#include "platform/text.h"
#include "platform/widgets.h"
#include "storage/catalogdata.h"

using platform::Face;
using platform::qstr;
using platform::uiFont;

namespace {


// What the value labels show when the star cannot be placed.
const QString noValue = QStringLiteral("—");

// The reticle's proportions, as parts of half the square it is drawn in.
constexpr double fieldPart = 0.97;  // the polar scope's field of view
constexpr double circlePart = 0.62; // the circle the star stands on
constexpr double tickPart = 0.07;   // an hour mark, either side of the circle
constexpr double numberPart = 0.80; // where the hour numbers stand
constexpr double dotPart = 0.05;    // the star's dot

platform::Label *label(QWidget *parent, const char *name, const QString &text, const QFont &font)
{
    auto *l = new platform::Label(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(font);
    return l;
}

// A point at a dial position (hours, 0 at the top, clockwise) and a distance from the
// centre.
QPointF onDial(QPointF centre, double hours, double radius)
{
    const double a = hours / 12.0 * core::twoPi;
    return {centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)};
}

} // namespace

// ---------------------------------------------------------------------------
// The reticle

TPolarReticle::TPolarReticle(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(180, 180);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize TPolarReticle::sizeHint() const
{
    return {280, 280};
}

void TPolarReticle::setStar(std::optional<double> position)
{
    // The star goes round its circle once a sidereal day, a hundredth of a pixel a
    // second: the reticle is drawn again once its dot has moved a quarter of a pixel,
    // or comes or goes, not at every tick.
    const bool had = m_star.has_value();
    const QPointF before = starCentre();
    m_star = position;
    if (had == m_star.has_value() && (!had || QLineF(before, starCentre()).length() < 0.25))
        return;
    update();
}

QPointF TPolarReticle::centre() const
{
    return QRectF(rect()).center();
}

double TPolarReticle::half() const
{
    return std::min(width(), height()) / 2.0;
}

double TPolarReticle::circleRadius() const
{
    return half() * circlePart;
}

QPointF TPolarReticle::starCentre() const
{
    return onDial(centre(), m_star.value_or(0.0), circleRadius());
}

double TPolarReticle::starRadius() const
{
    return std::max(4.0, half() * dotPart);
}

QColor TPolarReticle::fieldColour() const
{
    return palette().color(QPalette::Base);
}

QColor TPolarReticle::reticleColour() const
{
    return palette().color(QPalette::Text);
}

QColor TPolarReticle::starColour() const
{
    // Red, as a reticle's illumination, made light or dark enough to stand out from
    // the field in light and dark colours alike; in night mode, where every line is
    // red, the brightest red.
    if (platform::nightMode())
        return platform::nightColours().mark;
    return platform::readableOn(Qt::red, fieldColour(), platform::largeTextContrast);
}

void TPolarReticle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = centre();
    const double h = half();
    const double r = circleRadius();
    const QColor ink = reticleColour();

    // The field of view.
    p.setPen(QPen(palette().color(QPalette::Mid), 1.0));
    p.setBrush(fieldColour());
    p.drawEllipse(c, h * fieldPart, h * fieldPart);

    // The circle at the star's distance, its twelve hour marks and their numbers;
    // the quarters' marks reach further.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, std::max(1.0, h / 120.0)));
    p.drawEllipse(c, r, r);
    QFont numbers = font();
    numbers.setPixelSize(std::max(10, int(h * 0.11)));
    p.setFont(numbers);
    const double box = h * 0.2;
    for (int hour = 0; hour < 12; ++hour) {
        const double tick = h * tickPart * (hour % 3 == 0 ? 1.6 : 1.0);
        p.drawLine(onDial(c, hour, r - tick), onDial(c, hour, r + tick));
        const QPointF at = onDial(c, hour, h * numberPart);
        p.drawText(QRectF(at.x() - box / 2, at.y() - box / 2, box, box), Qt::AlignCenter, QString::number(hour));
    }

    // The pole: a small cross at the centre.
    const double arm = h * 0.05;
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));

    if (!m_star)
        return;
    // The star, outlined in the reticle's ink.
    p.setPen(QPen(ink, 1.0));
    p.setBrush(starColour());
    p.drawEllipse(starCentre(), starRadius(), starRadius());
}

// ---------------------------------------------------------------------------
// The window

TFrmPolar::TFrmPolar(model::ObservationModel &model, core::PolarView view, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_model(model)
{
    setObjectName(QStringLiteral("FrmPolar"));
    setWindowTitle(QStringLiteral("極軸合わせ"));
    setWindowIcon(QIcon(QStringLiteral(":/ryx.png")));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(uiFont(Face::PGothic, 16));

    const QFont caption = uiFont(Face::PGothic, 16);
    // Fixed pitch, so the digits of successive updates stand still.
    const QFont value = uiFont(Face::Gothic, 18);
    L_PolarStar = label(this, "L_PolarStar", QString(), uiFont(Face::PGothic, 20, true));
    L_PolarStar->setAlignment(Qt::AlignCenter);
    Lbl_HA = label(this, "Lbl_HA", QStringLiteral("時角"), caption);
    Lbl_HA->setToolTip(QStringLiteral("極軸望遠鏡で導入する星の時角"));
    L_PolarHA = label(this, "L_PolarHA", noValue, value);
    Lbl_Dist = label(this, "Lbl_Dist", QStringLiteral("極からの距離"), caption);
    Lbl_Dist->setToolTip(QStringLiteral("その日の視位置での、天の極からの角距離"));
    L_PolarDist = label(this, "L_PolarDist", noValue, value);
    Lbl_Clock = label(this, "Lbl_Clock", QStringLiteral("時計の位置"), caption);
    Lbl_Clock->setToolTip(QStringLiteral("レチクルの時計の目盛りで、0 を上にしたときの星の位置"));
    L_PolarClock = label(this, "L_PolarClock", noValue, uiFont(Face::Gothic, 24, true));

    L_Lst0Warning = dialogkit::lst0WarningLabel(this);

    W_Reticle = new TPolarReticle(this);
    W_Reticle->setObjectName(QStringLiteral("W_Reticle"));

    R_Inverted = new QRadioButton(QStringLiteral("倒立（極軸望遠鏡）"), this);
    R_Inverted->setObjectName(QStringLiteral("R_Inverted"));
    R_Inverted->setToolTip(QStringLiteral("極軸望遠鏡の中の見え方（上下左右が逆）"));
    R_Upright = new QRadioButton(QStringLiteral("正立（肉眼）"), this);
    R_Upright->setObjectName(QStringLiteral("R_Upright"));
    R_Upright->setToolTip(QStringLiteral("極の方を向いて肉眼で見たときの見え方"));
    (view == core::PolarView::Upright ? R_Upright : R_Inverted)->setChecked(true);
    connect(R_Inverted, &QRadioButton::toggled, this, [this] {
        emit viewChosen(this->view());
        showReading();
    });

    auto *values = new QGridLayout;
    values->setHorizontalSpacing(16);
    values->addWidget(Lbl_HA, 0, 0);
    values->addWidget(L_PolarHA, 0, 1);
    values->addWidget(Lbl_Dist, 1, 0);
    values->addWidget(L_PolarDist, 1, 1);
    values->addWidget(Lbl_Clock, 2, 0);
    values->addWidget(L_PolarClock, 2, 1);
    values->setColumnStretch(1, 1);
    auto *views = new QHBoxLayout;
    views->addWidget(R_Inverted);
    views->addWidget(R_Upright);
    views->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(L_PolarStar);
    layout->addLayout(values);
    layout->addWidget(L_Lst0Warning);
    layout->addWidget(W_Reticle, 1);
    layout->addLayout(views);
    resize(320, 480);

    // Beside the main window, right or left, when there is room on its screen.
    if (const QScreen *screen = parent ? parent->screen() : nullptr) {
        const QRect main = parent->frameGeometry();
        for (const QPoint at : {main.topRight() + QPoint(8, 0), main.topLeft() - QPoint(width() + 8, 0)})
            if (screen->availableGeometry().contains(QRect(at, size()))) {
                move(at);
                break;
            }
    }

    // Each tick of the observation's clock, whatever the main window's real-time
    // mode, and once after a burst of changes to the observation.
    connect(&m_model, &model::ObservationModel::ticked, this, &TFrmPolar::updateAt);
    m_pending = dialogkit::updateAfterChanges(m_model, this, &TFrmPolar::UpdatePolar);
    UpdatePolar();
}

core::PolarView TFrmPolar::view() const
{
    return R_Upright->isChecked() ? core::PolarView::Upright : core::PolarView::Inverted;
}

void TFrmPolar::UpdatePolar()
{
    updateAt(m_model.now());
}

void TFrmPolar::updateAt(const platform::LocalReading &now)
{
    m_pending->stop();
    // The observation's point, clock, LST(0) source and options, with the pole star in
    // place of its object.
    core::ObservationInput in = m_model.inputAt(now);
    in.sky = &m_sky;
    m_reading = core::observePole(in, storage::builtInCatalog());
    dialogkit::showLst0Warning(L_Lst0Warning, in);
    showReading();
    emit updated();
}

void TFrmPolar::showReading()
{
    const core::PoleStar &star = m_reading ? *m_reading->star : core::poleStarFor(m_model.latitude());
    L_PolarStar->setText(m_reading ? qstr(m_reading->starName) : QString::fromUtf8(star.shownName));
    if (!m_reading) {
        for (platform::Label *l : {L_PolarHA, L_PolarDist, L_PolarClock})
            l->setText(noValue);
        W_Reticle->setStar(std::nullopt);
        return;
    }
    const core::PolarReading &r = *m_reading;
    L_PolarHA->setText(qstr(r.observation.hourAngle.haText));
    L_PolarDist->setText(qstr(r.distanceText));
    L_PolarClock->setText(qstr(r.clockTextOf(view())));
    W_Reticle->setStar(r.clock(view()));
}
