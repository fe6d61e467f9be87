#pragma once
// Services of the desktop: the beep, message boxes, opening files and addresses,
// and the system's date and time settings.
#include <functional>

#include <QMessageBox>
#include <QString>
#include <QUrl>

class QWidget;

namespace platform {

// The application title: the caption of every message box and the start of the
// main window's caption.
inline const QString appTitle = QStringLiteral("RYX");

void beep();

// A modal message box captioned with the application title.
QMessageBox::StandardButton messageBox(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons);

enum class OpenResult { Done, FileNotFound, Failed };

// Opens a local file with the program the desktop associates with it.
OpenResult openFile(const QString &path);
// Opens an address (a web page) in the browser; the outcome is not reported.
void openAddress(const QString &address);
// Starts the desktop's date and time settings, when one is installed.
void openDateTimeSettings();

// Tests replace what actually reaches the desktop.
using OpenHook = std::function<bool(const QUrl &)>;
void setOpenHook(OpenHook hook);
using BeepHook = std::function<void()>;
void setBeepHook(BeepHook hook);
using LaunchHook = std::function<void(const QString &program, const QStringList &args)>;
void setLaunchHook(LaunchHook hook);

} // namespace platform
