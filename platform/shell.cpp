#include "platform/shell.h"

#include "platform/look.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {
OpenHook openHook;
BeepHook beepHook;
LaunchHook launchHook;

bool openUrl(const QUrl &url)
{
    return openHook ? openHook(url) : QDesktopServices::openUrl(url);
}
} // namespace

void setOpenHook(OpenHook hook)
{
    openHook = std::move(hook);
}

void setBeepHook(BeepHook hook)
{
    beepHook = std::move(hook);
}

void setLaunchHook(LaunchHook hook)
{
    launchHook = std::move(hook);
}

void beep()
{
    if (beepHook)
        beepHook();
    else
        QApplication::beep();
}

QMessageBox::StandardButton messageBox(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton, const QString &alarm)
{
    QMessageBox box(icon, appTitle, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Messages may carry a file's path: shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    if (!alarm.isEmpty()) {
        box.setInformativeText(alarm);
        if (auto *l = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
            l->setTextFormat(Qt::PlainText);
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, readableOn(Qt::red, p.color(QPalette::Window), normalTextContrast));
            l->setPalette(p);
        }
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

OpenResult openFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return OpenResult::FileNotFound;
    return openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? OpenResult::Done : OpenResult::Failed;
}

bool openAddress(const QString &address)
{
    return openUrl(QUrl::fromUserInput(address));
}

bool openDateTimeSettings()
{
    // The settings programs of the common desktops, each with fixed arguments;
    // the first one installed is started, without a shell.
    static const struct {
        const char *program;
        const char *args[2];
    } candidates[] = {
        {"gnome-control-center", {"datetime", nullptr}},
        {"systemsettings", {"kcm_clock", nullptr}},
        {"systemsettings5", {"clock", nullptr}},
        {"cinnamon-settings", {"calendar", nullptr}},
        {"unity-control-center", {"datetime", nullptr}},
        {"mate-time-admin", {nullptr, nullptr}},
        {"time-admin", {nullptr, nullptr}},
    };
    for (const auto &c : candidates) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(c.program));
        if (program.isEmpty())
            continue;
        QStringList args;
        for (const char *a : c.args)
            if (a)
                args << QString::fromLatin1(a);
        if (launchHook)
            launchHook(program, args);
        else if (!QProcess::startDetached(program, args))
            continue;
        return true;
    }
    return false;
}

} // namespace platform
