#include "mailbox/error_text.h"

#include "foundation/api_exception.h"
#include "mail/store/sqlite/mail_store_exception.h"
#include "mail/protocol/services/imap_mail_exception.h"

QString errorTextOf(std::exception_ptr error)
{
    try {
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
