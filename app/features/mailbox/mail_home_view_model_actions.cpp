// The mailbox screen's actions on messages and the screens it opens.
#include "features/mailbox/mail_home_view_model.h"

#include "features/reading/reading_pane_model.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/api_client.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/services/smtp_mail_service.h"
#include "mail/protocol/text/safe_text.h"
#include "mail/sync/background/background_sync_scheduler.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/mailbox_failure_text.h"
#include "mailbox/presentation/account_color.h"
#include "mailbox/presentation/folder_icon.h"
#include "mailbox/presentation/home_layout.h"
#include "mailbox/presentation/list_keys.h"
#include "mailbox/presentation/page_title.h"
#include "mailbox/presentation/swipe_rules.h"
#include "mailbox/presentation/unread_dot_gesture.h"
#include "mailbox/reading/list_unsubscriber.h"
#include "mailbox/session/mail_session.h"

#include <QColor>
#include <QDesktopServices>
#include <QGuiApplication>

// ---- actions -------------------------------------------------------------------------------------------

QString MailHomeViewModel::laterVersionText()
{
    // Gives the English and the Albanian wording together; AppText::tr picks the one for the
    // current language.
    return AppText::tr(QStringLiteral("This is coming in a later version."),
                       QStringLiteral("Kjo vjen në një version të mëvonshëm."));
}

void MailHomeViewModel::later()
{
    // Any action name this screen does not run yet ends here, as a snack bar message rather than
    // an error.
    emit snack(laterVersionText());
}

void MailHomeViewModel::messageAction(const QString &name)
{
    // The pane asked for confirmation before it reports "unsubscribe".
    if (name == QLatin1String("unsubscribe")) {
        // The coroutine runs detached, so this returns at once; its outcome reaches the user only
        // as the snack that _unsubscribeOpenItem emits.
        UncaughtErrors::runDetached(_unsubscribeOpenItem());
        return;
    }
    if (name == QLatin1String("saveContact")) {
        UncaughtErrors::runDetached(_saveSenderAsContact());
        return;
    }
    if (name == QLatin1String("reply") || name == QLatin1String("replyAll") ||
        name == QLatin1String("forward") || name == QLatin1String("newEmail") ||
        name == QLatin1String("editDraft")) {
        // The compose names are caught before _runMessageAction, so they never fall through to the
        // "later version" snack.
        _composeFor(name);
        return;
    }
    // When _runMessageAction returns false the name is not one of its actions, and the user is
    // told it comes later.
    if (!_runMessageAction(name))
        later();
}

QCoro::Task<void> MailHomeViewModel::_unsubscribeOpenItem()
{
    // Without a controller, a session or an open message this ends quietly, with no snack.
    if (!m_controller || !m_session || !m_controller->openItem())
        co_return;
    const UnifiedMailItem item = *m_controller->openItem();
    const QUrl target(m_readingPane->unsubscribeTarget());
    std::optional<StoredAccount> account;
    // The owning account is matched on its address, ignoring case; if more than one matched, the
    // last would win.
    for (const StoredAccount &candidate : m_controller->accounts()) {
        if (candidate.email.compare(item.accountEmail(), Qt::CaseInsensitive) == 0)
            account = candidate;
    }
    // An unknown account or an invalid or empty unsubscribe target also ends without a message.
    if (!account || !target.isValid() || target.isEmpty())
        co_return;
    const std::shared_ptr<SmtpMailService> smtp = m_session->smtp();
    // The co_await below suspends, and the view model may be destroyed meanwhile; self turns null
    // then, and the snack is skipped.
    QPointer<MailHomeViewModel> self(this);
    // The unsubscriber gets the session's SMTP service and a callback that hands a URL to the
    // desktop's default handler.
    ListUnsubscriber unsubscriber(*smtp, [](const QUrl &url) { return QDesktopServices::openUrl(url); });
    const StoredAccount from = *account;
    const QString text = co_await unsubscriber.unsubscribe(from, target);
    if (self)
        emit self->snack(text);
}

void MailHomeViewModel::openMessageAction(const QString &name)
{
    // Shortcuts do nothing while no message is open, so the action branches never see a missing
    // open item.
    if (hasOpenItem())
        messageAction(name);
}

void MailHomeViewModel::openSettings()
{
    emit settingsRequested();
}

void MailHomeViewModel::openContacts()
{
    emit contactsRequested();
}

void MailHomeViewModel::openScheduled()
{
    emit scheduledRequested();
}

void MailHomeViewModel::accountsAdded()
{
    if (m_controller)
        UncaughtErrors::runDetached(m_controller->accountsAdded());
}

void MailHomeViewModel::logoutAll()
{
    // The controller does the sign-out, detached; returning to sign-in follows from the session
    // ending (sessionEnding).
    if (m_controller)
        UncaughtErrors::runDetached(m_controller->logoutAll());
}
