#include "platform/process_setup.h"

#include <QStringEncoder>

#include <cstdio>
#include <io.h>
#include <iostream>
#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <windows.h>

namespace {
// The command line without the program name, following the Windows quoting rules for argument 0.
QString commandLineAfterProgram()
{
    const wchar_t *text = GetCommandLineW();
    if (!text)
        return {};
    if (*text == L'"') {
        ++text;
        while (*text && *text != L'"')
            ++text;
        if (*text == L'"')
            ++text;
    } else {
        while (*text && *text != L' ' && *text != L'\t')
            ++text;
    }
    while (*text == L' ' || *text == L'\t')
        ++text;
    return QString::fromWCharArray(text);
}

void reopenOnConsole(FILE *stream, int descriptor)
{
    FILE *reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_dup(descriptor), _fileno(stream));
}

void attachConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!IsDebuggerPresent() || !AllocConsole())
        return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}
} // namespace

QStringList ProcessSetup::forwardedArguments(int, char **)
{
    // Split by the Windows rules from the UTF-16 command line; an unsplittable line forwards nothing.
    QStringList arguments;
    int count = 0;
    wchar_t **split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split)
        return arguments;
    for (int i = 1; i < count; ++i) {
        // A lone surrogate cannot become UTF-8: such an argument is forwarded as an empty string.
        const QString argument = QString::fromWCharArray(split[i]);
        QStringEncoder toUtf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        const QByteArray encoded = toUtf8.encode(argument);
        arguments.append(toUtf8.hasError() ? QString() : QString::fromUtf8(encoded));
    }
    LocalFree(split);
    return arguments;
}

QString ProcessSetup::rawCommandLine(const QStringList &)
{
    return commandLineAfterProgram();
}

void ProcessSetup::begin()
{
    attachConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SetCurrentProcessExplicitAppUserModelID(L"Vontari.Mail");
}

void ProcessSetup::end()
{
    CoUninitialize();
}
