#include <exception>

#include <QCoreApplication>

#include "app/application.h"
#include "app/commandline.h"
#include "app/ryxMain.h"
#include "platform/shell.h"

int main(int argc, char **argv)
{
    // The arguments decide between the window and the command line before any
    // application object exists: help, the version and --print never load a GUI
    // platform plugin, so they work without a display.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const cli::Request request = cli::parseArguments(args);

    if (request.action == cli::Action::Print || request.action == cli::Action::Find
        || request.action == cli::Action::Polar || request.action == cli::Action::Night
        || request.action == cli::Action::List || request.action == cli::Action::Scope) {
        // The program's folder, where the settings are found, comes from the
        // application object; a core one needs no display.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(platform::appTitle);
        return cli::run(request);
    }
    if (request.action != cli::Action::Window)
        return cli::run(request);

    // Qt reads options of its own from the arguments it is given; the window's were
    // read above, so it gets the program's name alone and a file named "-style"
    // stays a file.
    int qtArgc = 1;
    RyxApplication app(qtArgc, argv);
    try {
        TRYX mainForm(request.file.isEmpty() ? QStringList() : QStringList{request.file});
        mainForm.show();
        app.exec();
    } catch (const std::exception &e) {
        showErrorMessage(QString::fromUtf8(e.what()));
    }
    return 0;
}
