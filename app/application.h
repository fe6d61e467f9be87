#pragma once
#include <QApplication>

// The application object. An exception that escapes an event handler is shown
// with its message in a box titled "RYX", and the program goes on.
class RyxApplication : public QApplication {
    Q_OBJECT
public:
    RyxApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Registers the program's built-in resources (the icon): they live in a static
// library, whose resource object the linker would otherwise leave out.
void initProgramResources();

// Makes every text that Qt draws itself (file dialogs, standard buttons, the edit
// fields' menu) Japanese, whatever the user's locale: the program's interface is
// Japanese throughout.
void installQtTranslation();

// Shows an error message the way the program reports every failure it cannot handle.
void showErrorMessage(const QString &message);
