/*
 * Stateless functions behind the host's start, window and tray behaviour; each answer depends only
 * on its arguments, so the window code can be tested through them.
 */
#include "host_rules.h"

#include <QStringDecoder>

namespace HostRules {

namespace {
QString quotedArgument(const QString &argument)
{
    // Only spaces, tabs and double quotes call for quoting: a"b becomes "a\"b", and an empty
    // argument becomes "" so that it still counts as one.
    const bool needsQuotes = argument.isEmpty() || argument.contains(QLatin1Char(' ')) ||
                             argument.contains(QLatin1Char('\t')) || argument.contains(QLatin1Char('"'));
    if (!needsQuotes)
        return argument;
    QString escaped = argument;
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
} // namespace

QStringList forwardedArguments(int argc, const char *const *argv)
{
    QStringList arguments;
    // A null argv yields an empty list, whatever argc says.
    for (int i = 1; i < argc && argv; ++i) {
        // A fresh stateless decoder for each argument, so an error in one argument cannot carry
        // into the next.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // A null element decodes as an empty string.
        QString argument = decoder.decode(QByteArrayView(argv[i] ? argv[i] : ""));
        arguments.append(decoder.hasError() ? QString() : argument);
    }
    return arguments;
}

QString rawCommandLine(const QStringList &argumentsAfterProgram)
{
    QStringList parts;
    parts.reserve(argumentsAfterProgram.size());
    for (const QString &argument : argumentsAfterProgram)
        parts.append(quotedArgument(argument));
    return parts.join(QLatin1Char(' '));
}

bool startMinimized(const QString &rawCommandLine)
{
    const QLatin1String flag(kMinimizedFlag);
    // The flag is 11 characters, so "--mini" (6) fails here at once; a longer argument such as
    // "--minimized=1" still matches below.
    if (rawCommandLine.size() < flag.size())
        return false;
    return rawCommandLine.contains(flag);
}

CloseAction closeAction(bool quitting, bool trayIconPresent)
{
    // A quit in progress wins over the tray state.
    if (quitting)
        return CloseAction::Close;
    return trayIconPresent ? CloseAction::HideToTray : CloseAction::Minimize;
}

bool showBalloonOnHide(CloseAction action, bool balloonAlreadyShown)
{
    return action == CloseAction::HideToTray && !balloonAlreadyShown;
}

ShowAction showAction(bool shownOnce, bool minimized)
{
    if (!shownOnce)
        return ShowAction::ShowMaximized;
    // Only used after a first show; the minimised state then chooses between restoring and a plain
    // show.
    return minimized ? ShowAction::Restore : ShowAction::ShowNormal;
}

bool showAfterFirstFrame(bool startMinimized)
{
    return !startMinimized;
}

TrayAction trayAction(TrayEvent event)
{
    switch (event) {
    case TrayEvent::Click:
    case TrayEvent::DoubleClick:
        return TrayAction::Show;
    case TrayEvent::ContextMenu:
        return TrayAction::Menu;
    case TrayEvent::MiddleClick:
    case TrayEvent::Other:
        // Middle clicks and unknown events leave the switch and end with Nothing, as does any
        // value outside the enum.
        break;
    }
    return TrayAction::Nothing;
}

} // namespace HostRules
