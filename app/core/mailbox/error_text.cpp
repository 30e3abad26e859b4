/*
 * Turns a stored exception into the text to show. The program's own exception types give their
 * message, other standard exceptions give what() read as UTF-8, and anything else gives a fixed
 * fallback.
 */
#include "core/mailbox/error_text.h"

#include "core/api_exception.h"
#include "core/mail_core/local/mail_store_exception.h"
#include "services/imap_mail_exception.h"

QString errorTextOf(std::exception_ptr error)
{
    try {
        // Rethrowing is how the concrete type behind the exception_ptr is recovered, so that the
        // catch clauses can match it.
        std::rethrow_exception(error);
    } catch (const ImapMailException &e) {
        return e.message();
    } catch (const ApiException &e) {
        return e.message();
    } catch (const MailStoreException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
