/*
 * Draws the night around the model's present moment as a panorama: the object's path, its hour
 * marks and its present place, over the horizon profile in force. A full update computes the
 * night, hands a new scene to the view and remembers the night's bounds. The minute step stays
 * cheap while the time lies within those bounds: it copies the scene and replaces just the present
 * place. The buttons change the model alone, and the window follows through the model's signals.
 */
#include "dialogs/ryxHorizon.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/night.h"
#include "dialogs/dialogkit.h"
#include "model/observationmodel.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/paths.h"
#include "platform/shell.h"

using platform::Face;
using platform::uiFont;

namespace {

core::SkyPoint placeOf(const core::NightSample &s)
{
    return {s.utcMs, s.geometricAltitude, s.azimuthDeg};
}

// The object's path through tonight: from the first sample with the Sun down to the
// last, the whole night when the Sun never sets; and its whole hours on it.
void tonightsPath(const core::Night &night, HorizonScene &scene)
{
    // The kept samples are the half-open range first to last. Only the ends are trimmed: with five
    // samples and the Sun up in the first and the fifth, first is 1 and last is 4, so samples 1 to
    // 3 are drawn.
    const std::vector<core::NightSample> &s = night.samples;
    std::size_t first = 0, last = s.size();
    while (first < s.size() && s[first].sunAltitude >= core::sunHorizon)
        ++first;
    while (last > first && s[last - 1].sunAltitude >= core::sunHorizon)
        --last;
    // With the Sun up in each sample first runs to s.size() and meets last there, so the range is
    // opened again to the whole night.
    if (first == last) {
        first = 0;
        last = s.size();
    }
    for (std::size_t i = first; i < last; ++i)
        scene.path.push_back(placeOf(s[i]));
    // The hour loop reads front() and back(), which an empty path does not have.
    if (scene.path.empty())
        return;
    for (std::int64_t t = night.startUtcMs; t <= night.endUtcMs; t += core::msPerHour) {
        if (t < scene.path.front().utcMs || t > scene.path.back().utcMs)
            continue;
        // Half a step is added before the division to pick the nearest sample, not the one before.
        // With a step of 10 minutes, 67 minutes after the start gives (67 + 5) / 10 = 7, the
        // sample at 70. This counts on samples evenly spaced from the night's start.
        const auto i = std::size_t((t - night.startUtcMs + core::nightStepMs / 2) / core::nightStepMs);
        // Rounding up near the end can give an index one past the last sample.
        if (i < s.size())
            scene.hours.emplace_back(placeOf(s[i]), platform::readingAt(t).hour);
    }
}

core::SkyPoint placeNow(const core::ObservationInput &in)
{
    const core::AltAzResult p = core::observe(in).altAz;
    return {in.utcMs, p.altitude, core::northAzimuth(p.azimuth)};
}

} // namespace

TFrmHorizon::TFrmHorizon(model::ObservationModel &model, QWidget *parent) : QWidget(parent, Qt::Window), m_model(model)
{
    setObjectName(QStringLiteral("FrmHorizon"));
    setWindowTitle(QStringLiteral("地平線"));
    setWindowIcon(QIcon(QStringLiteral(":/ryx.png")));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(uiFont(Face::UIGothic, 13));

    B_HorizonOpen = new QPushButton(QStringLiteral("開く..."), this);
    B_HorizonOpen->setObjectName(QStringLiteral("B_HorizonOpen"));
    B_HorizonOpen->setToolTip(QStringLiteral("地平線ファイル（方位角と高度の表）を開きます"));
    B_HorizonClear = new QPushButton(QStringLiteral("なし"), this);
    B_HorizonClear->setObjectName(QStringLiteral("B_HorizonClear"));
    B_HorizonClear->setToolTip(QStringLiteral("地平線を使わず、水平な地平線で計算します"));
    connect(B_HorizonOpen, &QPushButton::clicked, this, &TFrmHorizon::B_HorizonOpenClick);
    connect(B_HorizonClear, &QPushButton::clicked, this, &TFrmHorizon::B_HorizonClearClick);
    L_HorizonFile = new platform::Label(this);
    L_HorizonFile->setObjectName(QStringLiteral("L_HorizonFile"));
    W_Horizon = new HorizonView(this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(B_HorizonOpen);
    buttons->addWidget(B_HorizonClear);
    buttons->addSpacing(12);
    buttons->addWidget(L_HorizonFile, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(W_Horizon, 1);
    resize(920, 420);

    dialogkit::onNewMinute(m_model, this, m_minuteShown, &TFrmHorizon::MinuteTimer);
    // Must be set before the first UpdateHorizon below, which stops this timer.
    m_pending = dialogkit::updateAfterChanges(m_model, this, &TFrmHorizon::UpdateHorizon);
    connect(&m_model, &model::ObservationModel::horizonChanged, this, &TFrmHorizon::showFile);

    showFile();
    UpdateHorizon();
}

void TFrmHorizon::showFile()
{
    const QString path = m_model.horizonFile();
    // Borrowed from the model for this call and not kept; null means that no horizon file is in
    // force.
    const core::HorizonProfile *profile = m_model.horizon().get();
    L_HorizonFile->setText(profile ? QStringLiteral("%1（%2 点）").arg(path).arg(profile->points().size())
                                   : QStringLiteral("なし（水平な地平線）"));
    L_HorizonFile->setToolTip(path);
    B_HorizonClear->setEnabled(profile != nullptr);
}

void TFrmHorizon::UpdateHorizon()
{
    // This update already covers the changes gathered so far, so the waiting one would repeat the
    // work.
    m_pending->stop();
    // One reading serves the night, the input and the minute shown, so they agree even if the
    // clock moves on during the calculation.
    const platform::LocalReading now = m_model.now();
    const platform::NightSpan span = platform::nightAround(now.utcMs);
    const core::ObservationInput in = m_model.inputAt(now);
    HorizonScene scene;
    scene.profile = in.horizon;
    scene.objectName = dialogkit::objectLegend(m_model);
    tonightsPath(core::computeNight(in, span.startUtcMs, span.endUtcMs), scene);
    scene.now = placeNow(in);
    W_Horizon->setScene(std::move(scene));
    m_nightStart = span.startUtcMs;
    m_nightEnd = span.endUtcMs;
    // Floor division keeps minutes in step for negative times too: -1 ms belongs to minute -1,
    // where plain division would give 0.
    m_minuteShown = core::floorDiv(now.utcMs, core::msPerMinute);
    emit updated();
}

void TFrmHorizon::MinuteTimer()
{
    const platform::LocalReading now = m_model.now();
    // The end is outside the night shown: at exactly m_nightEnd the next night is computed.
    if (now.utcMs < m_nightStart || now.utcMs >= m_nightEnd) {
        UpdateHorizon(); // a new night (or a clock set back past its start)
        return;
    }
    // A copy, so the view keeps its own scene until setScene replaces it. This path does not emit
    // updated.
    HorizonScene scene = W_Horizon->scene();
    scene.now = placeNow(m_model.inputAt(now));
    W_Horizon->setScene(std::move(scene));
    m_minuteShown = core::floorDiv(now.utcMs, core::msPerMinute);
}

bool TFrmHorizon::OpenHorizonFile(const QString &path)
{
    const QString problem = m_model.openHorizon(path);
    // The model answers with the text of the problem, and an empty text means the file was taken.
    if (problem.isEmpty())
        return true;
    platform::messageBox(this, problem, QMessageBox::Warning, QMessageBox::Ok);
    return false;
}

void TFrmHorizon::B_HorizonOpenClick()
{
    const QString current = m_model.horizonFile();
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("地平線ファイルを開く"), current.isEmpty() ? platform::homeDir() : platform::folderPart(current),
        QStringLiteral("地平線ファイル (*.hrz *.hpts *.txt *.csv);;すべてのファイル (*)"), nullptr,
        QFileDialog::DontUseNativeDialog);
    // The path is empty when the dialog was cancelled. The result is not needed here, as a failure
    // has already been shown.
    if (!path.isEmpty())
        OpenHorizonFile(path);
}

void TFrmHorizon::B_HorizonClearClick()
{
    m_model.clearHorizon();
}
