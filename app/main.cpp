// Vettrel: one window for trying out the data-access components.
#include "app/data_layer.h"
#include "app/failure_report.h"
#include "app/fonts.h"
#include "controls/application_title.h"
#include "controls/event_guard.h"
#include "data_access/login_dialog.h"
#include "main_window/tform1.h"
#include "resources/app_icon.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("vettrel"));
    app.setWindowIcon(QIcon(QPixmap::fromImage(drawApplicationIcon())));
    setApplicationTitle(QStringLiteral("Vettrel"));
    setFailureHandler(showDefaultFailure);
    installFontSubstitutes();
    initializeDataLayer();
    DialogLoginPrompter loginDialog;
    setLoginPrompter(&loginDialog);

    int exitCode = 0;
    {
        TForm1 form;
        form.show();
        exitCode = app.exec();
    }
    setLoginPrompter(nullptr);
    setFailureHandler({});
    return exitCode;
}
