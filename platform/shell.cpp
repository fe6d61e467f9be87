#include "platform/shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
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
                                       QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, appTitle, text, buttons, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Messages may carry a file's path: shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

OpenResult openFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return OpenResult::FileNotFound;
    return openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? OpenResult::Done : OpenResult::Failed;
}

void openAddress(const QString &address)
{
    openUrl(QUrl::fromUserInput(address));
}

void openDateTimeSettings()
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
        else
            QProcess::startDetached(program, args);
        return;
    }
}

} // namespace platform
