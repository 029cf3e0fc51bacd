#include "app/start_up.h"

#include "app/data_layer.h"
#include "app/failure_report.h"
#include "app/fonts.h"
#include "app/translations.h"
#include "controls/application_title.h"
#include "controls/event_guard.h"
#include "data_access/login_dialog.h"
#include "main_window/tform1.h"
#include "resources/app_icon.h"

#include <QApplication>

int runVettrel(QApplication &app)
{
    QGuiApplication::setDesktopFileName(QStringLiteral("vettrel"));
    app.setWindowIcon(applicationIcon());
    setApplicationTitle(QStringLiteral("Vettrel"));
    setFailureHandler(showDefaultFailure);
    installQtRussianTranslations(&app);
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
