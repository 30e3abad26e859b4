/*
 * Turns a caught exception into text by rethrowing it and catching it by type: text for the
 * screen, text for the log, or the MailError it carries.
 */
#include "mailbox/error_text.h"

#include "foundation/api_error_text.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/mail_failure.h"
#include "mail/store/sqlite/mail_store_exception.h"
#include "mailbox/mail_error_text.h"

QString errorTextOf(std::exception_ptr error)
{
    // Handlers are tried in order, so the specific types must stay above std::exception; anything
    // else gives an untranslated "unknown error".
    try {
        std::rethrow_exception(error);
    } catch (const MailFailure &e) {
        return MailErrorText::of(e.error());
    } catch (const ApiException &e) {
        return ApiErrorText::of(e.error());
    } catch (const MailStoreException &e) {
        return MailErrorText::of(e.kind());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString errorLogTextOf(std::exception_ptr error)
{
    return UncaughtErrors::describe(error);
}

std::optional<MailError> mailErrorOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MailFailure &e) {
        return e.error();
    } catch (...) {
        return std::nullopt;
    }
}
