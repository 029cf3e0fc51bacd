#include "app/start_up.h"

#include "app/failure_report.h"
#include "app/fonts.h"
#include "app/translations.h"
#include "controls/application_title.h"
#include "controls/event_guard.h"
#include "data_access/dialog_login_prompter.h"
#include "main_window/tform1.h"
#include "resources/window_icon.h"

#include <QApplication>

namespace vettrel {

int runVettrel(QApplication &app, const std::function<void(QWidget *)> &beforeShow)
{
    QGuiApplication::setDesktopFileName(QStringLiteral("vettrel"));
    app.setWindowIcon(applicationIcon());
    setApplicationTitle(QStringLiteral("Vettrel"));
    setFailureHandler(showDefaultFailure);
    installQtRussianTranslations(&app);
    installFontSubstitutes();
    DialogLoginPrompter loginDialog;
    setLoginPrompter(&loginDialog);

    int exitCode = 0;
    {
        // Nothing of the engines loads ahead: each provider's library, its
        // engine's and its Qt driver load when a connection first asks for it.
        TForm1 form;
        if (beforeShow)
            beforeShow(&form);
        form.show();
        exitCode = app.exec();
    }
    setLoginPrompter(nullptr);
    setFailureHandler({});
    return exitCode;
}

} // namespace vettrel
