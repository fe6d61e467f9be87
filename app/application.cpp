#include "app/application.h"

#include <exception>

#include <QIcon>
#include <QLocale>
#include <QTranslator>

#include "platform/fonts.h"
#include "platform/look.h"
#include "platform/shell.h"

RyxApplication::RyxApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(platform::appTitle);
    setApplicationVersion(QStringLiteral(RYX_VERSION));
    initProgramResources();
    installQtTranslation();
    setWindowIcon(QIcon(QStringLiteral(":/ryx.png")));
    platform::pinWindowStyle();
    // Menus and message boxes use the proportional user-interface face.
    setFont(platform::uiFont(platform::Face::UIGothic, 12));
}

bool RyxApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showErrorMessage(QString::fromUtf8(e.what()));
    }
    return false;
}

void initProgramResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(ryx);
        return true;
    }();
    (void)done;
}

void installQtTranslation()
{
    static QTranslator *translator = nullptr;
    if (translator)
        return;
    translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral(":/translations/qtbase_ja.qm")))
        QCoreApplication::installTranslator(translator);
    // Sizes and dates that Qt formats itself (the file dialogs' columns) in Japanese
    // too. The program's own numbers never go through QLocale.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
}

void showErrorMessage(const QString &message)
{
    platform::messageBox(QApplication::activeWindow(), message, QMessageBox::Critical, QMessageBox::Ok);
}
