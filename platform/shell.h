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

// A modal message box captioned with the application title; `alarm`, when given,
// under the text in red.
QMessageBox::StandardButton messageBox(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                       const QString &alarm = QString());

// Failed: the desktop has no program that could be started for it.
enum class OpenResult { Done, FileNotFound, Failed };

// Opens a local file with the program the desktop associates with it.
OpenResult openFile(const QString &path);
// Opens an address (a web page) in the browser; false when no browser could be started.
bool openAddress(const QString &address);
// Starts the desktop's date and time settings; false when none is installed.
bool openDateTimeSettings();

// The program's own reports of a desktop program it could not start.
// The program's own message for a document or a recent file that is gone.
inline const QString fileNotFound = QStringLiteral("ファイルが見つかりません。");
inline const QString noDateTimeSettings = QStringLiteral("日付と時刻の設定を開くプログラムが見つかりません。");
inline const QString noFileViewer = QStringLiteral("ファイルを開くプログラムが見つかりません。");
inline const QString noBrowser = QStringLiteral("ホームページを開くプログラムが見つかりません。");

// Tests replace what actually reaches the desktop.
using OpenHook = std::function<bool(const QUrl &)>;
void setOpenHook(OpenHook hook);
using BeepHook = std::function<void()>;
void setBeepHook(BeepHook hook);
using LaunchHook = std::function<void(const QString &program, const QStringList &args)>;
void setLaunchHook(LaunchHook hook);

} // namespace platform
