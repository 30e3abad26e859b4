// vontari-mailtool: runs one IMAP or SMTP service call for a stored account and prints its result as JSON.
// Credentials come only from ACCOUNT.json, never from the command line.
#include "mail_tool_command.h"
#include "mail_tool_error.h"
#include "mail_tool_runner.h"
#include "sanitize_command.h"

#include "foundation/app_config.h"
#include "foundation/localization.h"
#include "mail/protocol/services/imap_mail_exception.h"
#include "mail/protocol/services/smtp_mail_exception.h"
#include "mailbox/mail_error_text.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <string>

namespace {

// Each line is flushed at once, so results and errors appear promptly and in order even when both
// streams go to the same place.
void printLine(FILE *stream, const std::string &text)
{
    std::fputs(text.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void printError(const QString &message)
{
    printLine(stderr, message.toStdString());
}

// Runs the call and stores the exit code; quits the event loop when done.
QCoro::Task<void> runCall(MailToolCommand command, int &exitCode)
{
    // Every outcome, success or failure, sets exitCode before the event loop is told to quit.
    try {
        const StoredAccount account = MailToolRunner::readAccount(command.accountFile);
        MailToolRunner runner(AppConfig::fromEnvironment().extraCaCerts);
        const nlohmann::ordered_json result = co_await runner.run(command, account);
        printLine(stdout, result.dump(2));
        exitCode = 0;
    } catch (const ImapMailException &e) {
        printError(MailErrorText::of(e.error()));
        exitCode = 1;
    } catch (const SmtpMailException &e) {
        printError(MailErrorText::of(e.error()));
        exitCode = 1;
    } catch (const MailToolError &e) {
        printError(e.message());
        exitCode = e.kind() == MailToolError::Kind::usage ? 2 : 1;
    } catch (const std::exception &e) {
        printError(QString::fromUtf8(e.what()));
        exitCode = 1;
    }
    // Ends application.exec() in main, which then returns the stored exitCode.
    QCoreApplication::exit(exitCode);
}

// sanitize: HTML on standard input, the reader's document on standard output.
int runSanitize(const QStringList &options)
{
    // Runs synchronously, without the event loop the service calls need.
    SanitizeCommand command;
    try {
        command = SanitizeCommand::parse(options);
    } catch (const MailToolError &e) {
        printError(e.message());
        std::fputs(MailToolCommand::usageText().toStdString().c_str(), stderr);
        return 2;
    }
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        printError(QStringLiteral("Cannot read standard input."));
        return 1;
    }
    // Standard input is read whole before sanitizing, and the result is written as is, with no
    // added newline.
    const QByteArray document = command.run(QString::fromUtf8(input.readAll())).toUtf8();
    std::fwrite(document.constData(), 1, size_t(document.size()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    AppText::use(QStringLiteral("en"));

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // sanitize is checked before parse, so it is never taken as an account file name.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("sanitize"))
        return runSanitize(arguments.mid(1));

    MailToolCommand command;
    try {
        command = MailToolCommand::parse(arguments);
    } catch (const MailToolError &e) {
        printError(e.message());
        std::fputs(MailToolCommand::usageText().toStdString().c_str(), stderr);
        return 2;
    }

    // Stays 1 if the loop ends without runCall setting it.
    int exitCode = 1;
    QCoro::Task<void> task;
    // Starting the coroutine from a zero-delay timer runs it inside the event loop that exec
    // starts; keeping the task in a local keeps it alive until exec returns.
    QTimer::singleShot(0, &application, [&] { task = runCall(command, exitCode); });
    application.exec();
    return exitCode;
}
