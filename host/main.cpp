// vontari_mail: the host program. It keeps one instance per user session, creates the window the
// application module renders into, loads that module from data/app.so and runs the event loop until
// the tray menu's Quit or the end of the session.
#include "host_rules.h"
#include "host_tray.h"
#include "main_window.h"
#include "module_loader.h"
#include "platform/process_setup.h"
#include "platform/session_events.h"
#include "single_instance.h"

#include <QApplication>
#include <QLocale>
#include <QtWebEngineQuick>

int main(int argc, char **argv)
{
    // Taken before Qt reads its own options out of argv: the module gets every argument.
    const QStringList arguments = ProcessSetup::forwardedArguments(argc, argv);

    // Message bodies are shown in Qt WebEngine, which must be set up before the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QApplication application(argc, argv);
    // The launcher entry the desktop matches the window and its notifications with (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vontari.Mail"));
    // Closing the window keeps the program in the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    const bool startMinimized = HostRules::startMinimized(ProcessSetup::rawCommandLine(arguments));

    SingleInstance instance;
    if (instance.acquire(startMinimized) == SingleInstance::Outcome::HandedOver)
        return HostRules::kExitOk;

    ProcessSetup::begin();
    int exitCode = HostRules::kExitStartFailed;
    {
        // The user's display language (the first of the system's UI languages), as the module reads it.
        const bool albanian =
            QLocale(QLocale::system().uiLanguages().value(0)).language() == QLocale::Albanian;
        HostTray tray(TrayTexts::forLanguage(albanian));
        MainWindow window(tray, startMinimized, albanian);
        SessionEvents session;

        QObject::connect(&instance, &SingleInstance::showRequested, &window, &MainWindow::show);
        QObject::connect(&tray, &HostTray::showRequested, &window, &MainWindow::show);
        QObject::connect(&tray, &HostTray::quitRequested, &window, &MainWindow::quit);
        QObject::connect(&session, &SessionEvents::sessionEnding, &window, &MainWindow::quit);
        QObject::connect(&session, &SessionEvents::taskbarCreated, &tray, [&tray] {
            tray.remove();
            tray.ensurePresent();
        });
        QObject::connect(&window, &MainWindow::finished, &application,
                         [] { QCoreApplication::exit(HostRules::kExitOk); });

        tray.ensurePresent();
        if (window.start(ModuleLoader::modulePath(QCoreApplication::applicationDirPath()), arguments))
            exitCode = QCoreApplication::exec();
    }
    ProcessSetup::end();
    return exitCode;
}
