/*
 * Drives the question asked before a link leaves the program. A non-empty m_pending is the asking
 * state. _ask fills it together with the shown destination and both hosts, _clear empties them
 * all, and each emits questionChanged for QML. confirm and cancel act only while asking, and open
 * reports failures through openFailed in the current language.
 */
#include "mail_link_prompt.h"

#include "mail_link_rules.h"
#include "mail_reader_texts.h"

MailLinkPrompt::MailLinkPrompt(QObject *parent) : QObject(parent) {}

void MailLinkPrompt::setConfirmExternalLinks(bool confirm)
{
    if (m_confirm == confirm)
        return;
    m_confirm = confirm;
    emit inputsChanged();
}

void MailLinkPrompt::setAlbanian(bool albanian)
{
    if (m_albanian == albanian)
        return;
    m_albanian = albanian;
    emit inputsChanged();
    if (asking())
        emit questionChanged(); // the warning is a text
}

QString MailLinkPrompt::warningText() const
{
    if (!hostWarning())
        return {};
    // m_textHost is in ACE form, so it is shown in its Unicode form. A link without a host (tel)
    // names its full shown destination instead.
    return MailReaderTexts::linkWarning(m_albanian, QUrl::fromAce(m_textHost.toLatin1()),
                                        m_destinationHost.isEmpty() ? m_destination : m_destinationHost);
}

QVariantMap MailLinkPrompt::texts() const
{
    return MailReaderTexts::linkQuestion(m_albanian);
}

void MailLinkPrompt::activate(const QUrl &url, const QString &visibleText)
{
    if (!MailLinkOpener::isOpenable(url))
        return;
    if (MailLinkRules::asksFirst(url, m_confirm))
        _ask(url, visibleText);
    else
        open(url);
}

void MailLinkPrompt::activateNative(const QString &href)
{
    activate(QUrl(href, QUrl::TolerantMode), MailLinkAnchors::textFor(m_anchors, href));
}

void MailLinkPrompt::confirm()
{
    if (!asking())
        return;
    // _clear empties m_pending and announces that the question is gone, so the address is kept
    // first.
    const QUrl url = m_pending;
    _clear();
    open(url);
}

void MailLinkPrompt::cancel()
{
    if (asking())
        _clear();
}

bool MailLinkPrompt::open(const QUrl &url)
{
    if (!MailLinkOpener::isOpenable(url))
        return false;
    if (m_opener.open(url))
        return true;
    emit openFailed(MailReaderTexts::linkFailed(m_albanian));
    return false;
}

void MailLinkPrompt::_ask(const QUrl &url, const QString &visibleText)
{
    m_pending = url;
    m_destination = MailLinkRules::destinationText(url);
    m_destinationHost = MailLinkRules::destinationHost(url);
    // Set only on a mismatch, so hostWarning alone tells that the text names another site.
    m_textHost =
        MailLinkRules::namesOtherHost(visibleText, url) ? MailLinkRules::namedHost(visibleText) : QString();
    emit questionChanged();
}

void MailLinkPrompt::_clear()
{
    m_pending.clear();
    m_destination.clear();
    m_destinationHost.clear();
    m_textHost.clear();
    emit questionChanged();
}
