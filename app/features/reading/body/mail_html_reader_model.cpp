#include "mail_html_reader_model.h"

#include "mail/protocol/html/mail_html_document.h"
#include "mail/protocol/html/mail_html_processor.h"
#include "mail_link_anchors.h"
#include "mail_reader_texts.h"
#include "native_mail_html.h"

#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <QCoroFuture>

namespace {

struct RenderInput {
    QString html;
    bool removeTrackingPixels = true;
    QString blockedImageText;
    bool loadRemoteImages = false;
    MailReaderThemeMode theme = MailReaderThemeMode::original;
    QList<MailAttachmentItem> inlineResources;
    bool web = true;
    bool native = false;
};

struct RenderOutput {
    QString webDocument;
    QString nativeHtml;
    QList<MailLinkAnchor> nativeAnchors;
};

RenderOutput render(const RenderInput &in)
{
    RenderOutput out;
    if (!in.web && !in.native)
        return out;
    const QString processed =
        MailHtmlProcessor::process(in.html, in.removeTrackingPixels, in.blockedImageText, in.loadRemoteImages)
            .html;
    if (in.web) {
        out.webDocument = MailHtmlDocument::build(in.loadRemoteImages, in.theme == MailReaderThemeMode::dark,
                                                  in.inlineResources, processed);
    }
    if (in.native) {
        // The native renderer resolves inline images itself only from data URIs.
        out.nativeHtml = NativeMailHtml::build(MailHtmlDocument::resolveCid(processed, in.inlineResources),
                                               in.theme, in.loadRemoteImages);
        out.nativeAnchors = MailLinkAnchors::collect(out.nativeHtml);
    }
    return out;
}

} // namespace

MailHtmlReaderModel::MailHtmlReaderModel(QObject *parent) : QObject(parent) {}

QList<MailAttachmentItem> MailHtmlReaderModel::inlineResourcesFromMaps(const QVariantList &maps)
{
    QList<MailAttachmentItem> items;
    for (const QVariant &value : maps) {
        const QVariantMap map = value.toMap();
        MailAttachmentItem item;
        item.contentId = map.value(QStringLiteral("contentId")).toString();
        item.mimeType = map.value(QStringLiteral("mimeType")).toString();
        item.data = QByteArray::fromBase64(map.value(QStringLiteral("dataBase64")).toString().toLatin1());
        item.size = item.data->size();
        items << item;
    }
    return items;
}

void MailHtmlReaderModel::setHtml(const QString &html)
{
    if (m_html == html)
        return;
    m_html = html;
    m_hasRemoteImages = MailHtmlProcessor::hasRemoteImages(html);
    emit htmlChanged();
    emit stateChanged();
    emit textsChanged();
    _scheduleRefresh();
}

void MailHtmlReaderModel::setMessageKey(const QString &key)
{
    if (m_messageKey == key)
        return;
    m_messageKey = key;
    m_webViewFailed = false; // a new message gets a new web view
    // Nothing of the previous message is shown while the new one is processed.
    m_webDocument.clear();
    m_nativeHtml.clear();
    m_links.setNativeAnchors({});
    m_links.cancel(); // a question about a link of the previous message goes with it
    if (!_applyKeptState())
        _resetState();
    emit messageKeyChanged();
}

QVariantMap MailHtmlReaderModel::viewState() const
{
    return {
        {QStringLiteral("messageKey"), m_messageKey},
        {QStringLiteral("themeMode"), themeModeName()},
        {QStringLiteral("loadRemoteImages"), m_loadRemoteImages},
        {QStringLiteral("imagesChosen"), m_imagesChosen},
        {QStringLiteral("plainTextMode"), m_plainText},
        {QStringLiteral("showFullLargeMessage"), m_showFull},
    };
}

void MailHtmlReaderModel::setViewState(const QVariantMap &state)
{
    m_keptState = state;
    if (state != viewState())
        _applyKeptState();
}

bool MailHtmlReaderModel::_applyKeptState()
{
    if (m_messageKey.isEmpty() || m_keptState.value(QStringLiteral("messageKey")).toString() != m_messageKey)
        return false;
    const std::optional<MailReaderThemeMode> theme =
        mailReaderThemeModeFromName(m_keptState.value(QStringLiteral("themeMode")).toString());
    m_theme = theme.value_or(MailReaderThemeMode::original);
    m_loadRemoteImages = m_keptState.value(QStringLiteral("loadRemoteImages")).toBool();
    m_imagesChosen = m_keptState.value(QStringLiteral("imagesChosen")).toBool();
    m_plainText = m_keptState.value(QStringLiteral("plainTextMode")).toBool();
    m_showFull = m_keptState.value(QStringLiteral("showFullLargeMessage")).toBool();
    emit stateChanged();
    emit textsChanged();
    _scheduleRefresh();
    return true;
}

void MailHtmlReaderModel::_resetState()
{
    m_theme = MailReaderThemeMode::original;
    m_loadRemoteImages = !m_blockRemoteImages;
    m_imagesChosen = false;
    m_plainText = false;
    m_showFull = false;
    emit stateChanged();
    emit textsChanged();
    _scheduleRefresh();
}

void MailHtmlReaderModel::setBlockRemoteImages(bool block)
{
    if (m_blockRemoteImages == block)
        return;
    m_blockRemoteImages = block;
    // The preference sets the starting value until the user chooses for this message.
    if (!m_imagesChosen && m_loadRemoteImages != !block) {
        m_loadRemoteImages = !block;
        emit stateChanged();
        emit textsChanged();
    }
    emit inputsChanged();
    _scheduleRefresh();
}

void MailHtmlReaderModel::setBlockTrackingPixels(bool block)
{
    if (m_blockTrackingPixels == block)
        return;
    m_blockTrackingPixels = block;
    emit inputsChanged();
    _scheduleRefresh();
}

void MailHtmlReaderModel::setInlineResources(const QVariantList &maps)
{
    m_inlineMaps = maps;
    m_inline = inlineResourcesFromMaps(maps);
    emit inputsChanged();
    _scheduleRefresh();
}

void MailHtmlReaderModel::setUseWebView(bool use)
{
    if (m_useWebView == use)
        return;
    m_useWebView = use;
    emit inputsChanged();
    emit stateChanged();
    _scheduleRefresh();
}

void MailHtmlReaderModel::setAlbanian(bool albanian)
{
    if (m_albanian == albanian)
        return;
    m_albanian = albanian;
    m_links.setAlbanian(albanian);
    emit textsChanged();
    _scheduleRefresh(); // the placeholder text is in the body
}

void MailHtmlReaderModel::setWebViewFailed(bool failed)
{
    if (m_webViewFailed == failed)
        return;
    m_webViewFailed = failed;
    emit inputsChanged();
    _scheduleRefresh();
}

void MailHtmlReaderModel::setThemeMode(MailReaderThemeMode mode)
{
    if (m_theme == mode)
        return;
    m_theme = mode;
    emit stateChanged();
    _scheduleRefresh();
}

void MailHtmlReaderModel::setThemeModeName(const QString &name)
{
    if (const auto mode = mailReaderThemeModeFromName(name))
        setThemeMode(*mode);
}

void MailHtmlReaderModel::setLoadRemoteImages(bool load)
{
    m_imagesChosen = true;
    if (m_loadRemoteImages == load)
        return;
    m_loadRemoteImages = load;
    emit stateChanged();
    emit textsChanged();
    _scheduleRefresh();
}

void MailHtmlReaderModel::setPlainTextMode(bool on)
{
    if (m_plainText == on)
        return;
    m_plainText = on;
    emit stateChanged();
    _scheduleRefresh();
}

void MailHtmlReaderModel::setShowFullLargeMessage(bool on)
{
    if (m_showFull == on)
        return;
    m_showFull = on;
    emit stateChanged();
    _scheduleRefresh();
}

void MailHtmlReaderModel::toggleDark()
{
    setThemeMode(m_theme == MailReaderThemeMode::dark ? MailReaderThemeMode::original
                                                      : MailReaderThemeMode::dark);
}

QVariantMap MailHtmlReaderModel::texts() const
{
    return MailReaderTexts::all(m_albanian, m_html.size(), m_loadRemoteImages);
}

void MailHtmlReaderModel::_scheduleRefresh()
{
    ++m_generation;
    if (!m_processing) {
        m_processing = true;
        emit contentChanged();
    }
    if (m_refreshQueued)
        return;
    // Property assignments of one binding pass arrive one by one: process once after all of them.
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        _refresh();
    });
}

QCoro::Task<> MailHtmlReaderModel::_refresh()
{
    RenderInput input;
    input.html = m_html;
    input.removeTrackingPixels = m_blockTrackingPixels;
    input.blockedImageText = MailReaderTexts::blockedImageText(m_albanian);
    input.loadRemoteImages = m_loadRemoteImages;
    input.theme = m_theme;
    input.inlineResources = m_inline;
    input.web = m_useWebView && !m_plainText;
    input.native = !m_plainText && (m_useWebView ? m_webViewFailed : !showsLargeCard());
    const quint64 generation = m_generation;
    QPointer<MailHtmlReaderModel> self(this);

    QFuture<RenderOutput> future = QtConcurrent::run(render, input);
    const RenderOutput output = co_await future;
    if (!self || generation != self->m_generation)
        co_return; // the inputs changed meanwhile; a newer run is on its way
    self->m_webDocument = output.webDocument;
    self->m_nativeHtml = output.nativeHtml;
    self->m_links.setNativeAnchors(output.nativeAnchors);
    self->m_processing = false;
    emit self->contentChanged();
}
