#include <exception>

#include "app/application.h"
#include "app/ryxMain.h"

int main(int argc, char **argv)
{
    RyxApplication app(argc, argv);
    try {
        TRYX mainForm(QCoreApplication::arguments().mid(1));
        mainForm.show();
        app.exec();
    } catch (const std::exception &e) {
        showErrorMessage(QString::fromUtf8(e.what()));
    }
    return 0;
}
