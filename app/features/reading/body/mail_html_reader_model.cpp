/*
 * Turns a message's HTML into a sanitised web document, a native rendering, or both, and keeps the
 * per-message reader state that decides which. Each setter that affects the output calls
 * _scheduleRefresh, which bumps a generation counter and queues one zero-delay refresh. _refresh
 * copies the inputs into a RenderInput, runs render on a worker thread and, after the await,
 * publishes the result only if the generation is still the same. The sanitised body is cached in
 * m_sanitised and reused while the body version and both image choices match. setMessageKey clears
 * what is shown and resets the reader's choices before the new body arrives.
 */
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

// A full copy of every input, so the worker thread never reads a member of the model.
struct RenderInput {
    QString html;
    // When false, the sanitiser is skipped and the cached sanitised body below is used as it is.
    bool sanitise = true;
    // Without sanitising: the kept sanitised body, and the placeholder text it was made with.
    QString sanitised;
    QString sanitisedBlockedImageText;
    bool removeTrackingPixels = true;
    QString blockedImageText;
    bool loadRemoteImages = false;
    MailReaderThemeMode theme = MailReaderThemeMode::original;
    QList<MailAttachmentItem> inlineResources;
    bool web = true;
    bool native = false;
};

struct RenderOutput {
    QString sanitised;
    QString webDocument;
    QString nativeHtml;
    QList<MailLinkAnchor> nativeAnchors;
};

// Runs on a worker thread. With neither renderer wanted, all outputs stay empty, so _refresh
// clears what is shown (for example in plain-text mode).
RenderOutput render(const RenderInput &in)
{
    RenderOutput out;
    if (!in.web && !in.native)
        return out;
    if (in.sanitise) {
        out.sanitised = MailHtmlProcessor::process(in.html, in.removeTrackingPixels, in.blockedImageText,
                                                   in.loadRemoteImages)
                            .html;
    } else {
        out.sanitised = in.sanitised;
        // The serialiser writes the placeholder's icon as a character, never as this character reference:
        // only the placeholders the processing put in match.
        if (in.sanitisedBlockedImageText != in.blockedImageText) {
            // Example: the cached body was made with the English placeholder text and the language
            // is now Albanian, so every English placeholder is replaced by the Albanian one.
            out.sanitised.replace(MailHtmlProcessor::placeholder(in.sanitisedBlockedImageText),
                                  MailHtmlProcessor::placeholder(in.blockedImageText));
        }
    }
    if (in.web) {
        // Only the dark theme mode gets the dark document; any other mode passes false here.
        out.webDocument = MailHtmlDocument::build(in.loadRemoteImages, in.theme == MailReaderThemeMode::dark,
                                                  in.inlineResources, out.sanitised);
    }
    if (in.native) {
        // The native renderer resolves inline images itself only from data URIs.
        out.nativeHtml = NativeMailHtml::build(
            MailHtmlDocument::resolveCid(out.sanitised, in.inlineResources), in.theme, in.loadRemoteImages);
        // Anchors come from the same native HTML that the view receives, so they match what it
        // lays out.
        out.nativeAnchors = MailLinkAnchors::collect(out.nativeHtml);
    }
    return out;
}

} // namespace

MailHtmlReaderModel::MailHtmlReaderModel(QObject *parent) : QObject(parent) {}

// The key goes first, so the previous message's content and choices are dropped before the new
// body is set. All four calls share the single queued refresh.
void MailHtmlReaderModel::setMessage(const MailReaderMessage &message)
{
    setMessageKey(message.key);
    setHtml(message.html);
    setPlainText(message.plainText);
    setInlineResources(message.inlineResources);
}

void MailHtmlReaderModel::setHtml(const QString &html)
{
    // An unchanged body keeps its version, so the cached sanitised form stays valid.
    if (m_html == html)
        return;
    m_html = html;
    // A new version invalidates the cached sanitised body.
    ++m_htmlVersion;
    m_hasRemoteImages = MailHtmlProcessor::hasRemoteImages(html);
    emit htmlChanged();
    emit stateChanged();
    emit textsChanged();
    _scheduleRefresh();
}

void MailHtmlReaderModel::setPlainText(const QString &text)
{
    if (m_plainText == text)
        return;
    m_plainText = text;
    emit plainTextChanged();
}

void MailHtmlReaderModel::setMessageKey(const QString &key)
{
    if (m_messageKey == key)
        return;
    m_messageKey = key;
    m_webViewFailed = false; // a new message gets a new web view
    // Nothing of the previous message is shown while the new one is processed.
    if (!m_webDocument.isEmpty() || !m_nativeHtml.isEmpty()) {
        m_webDocument.clear();
        m_nativeHtml.clear();
        emit contentChanged();
    }
    // Anchors of the previous body must not answer clicks on the new one.
    m_links.setNativeAnchors({});
    m_links.cancel(); // a question about a link of the previous message goes with it
    _resetState();
    emit messageKeyChanged();
}

void MailHtmlReaderModel::setInlineResources(const QList<MailAttachmentItem> &resources)
{
    if (m_inline == resources)
        return;
    m_inline = resources;
    emit inputsChanged();
    _scheduleRefresh();
}

void MailHtmlReaderModel::_resetState()
{
    m_theme = MailReaderThemeMode::original;
    // The choice starts from the preference: blocking remote images means they are not loaded.
    m_loadRemoteImages = !m_blockRemoteImages;
    m_imagesChosen = false;
    m_plainTextMode = false;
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
    // Even choosing the current value marks the choice as made, so a later preference change no
    // longer overrides it.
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
    if (m_plainTextMode == on)
        return;
    m_plainTextMode = on;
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
    // Any mode other than dark switches to dark.
    setThemeMode(m_theme == MailReaderThemeMode::dark ? MailReaderThemeMode::original
                                                      : MailReaderThemeMode::dark);
}

QVariantMap MailHtmlReaderModel::texts() const
{
    // The texts depend on the language, the body size and the image choice, which is why the
    // setters of these values emit textsChanged.
    return MailReaderTexts::all(m_albanian, m_html.size(), m_loadRemoteImages);
}

void MailHtmlReaderModel::_scheduleRefresh()
{
    // The counter is bumped even when a refresh is already queued, so a run that is already in
    // flight sees that it is out of date.
    ++m_generation;
    if (!m_processing) {
        m_processing = true;
        emit processingChanged();
    }
    if (m_refreshQueued)
        return;
    // Property assignments of one binding pass arrive one by one: process once after all of them.
    m_refreshQueued = true;
    // Because the timer's context is this, the timer does not fire once the model is destroyed.
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        // The returned task is not awaited: the coroutine runs up to its co_await and resumes when
        // the worker finishes.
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
    // Without a body there is nothing to process (and no web view to make).
    input.web = !m_html.isEmpty() && m_useWebView && !m_plainTextMode;
    // With the web view, native rendering is only the fallback after a failure. Without it, native
    // rendering is skipped while the large-message card is shown, for example for a 400000-unit
    // body with showFull off.
    input.native =
        !m_html.isEmpty() && !m_plainTextMode && (m_useWebView ? m_webViewFailed : !showsLargeCard());
    // The placeholder language is not part of the check, because render swaps the placeholder text
    // instead of sanitising again.
    const bool kept = m_sanitised && m_sanitised->htmlVersion == m_htmlVersion &&
                      m_sanitised->removeTrackingPixels == input.removeTrackingPixels &&
                      m_sanitised->loadRemoteImages == input.loadRemoteImages;
    if (kept) {
        input.sanitise = false;
        input.sanitised = m_sanitised->result;
        input.sanitisedBlockedImageText = m_sanitised->blockedImageText;
    } else if (input.web || input.native) {
        // The counter only counts runs in which the sanitiser will actually run.
        ++m_sanitiserRuns;
    }
    const Sanitised made{m_htmlVersion, input.removeTrackingPixels, input.loadRemoteImages,
                         input.blockedImageText, QString()};
    const quint64 generation = m_generation;
    // The model can be destroyed during the await; the guarded pointer detects this.
    QPointer<MailHtmlReaderModel> self(this);

    QFuture<RenderOutput> future = QtConcurrent::run(render, input);
    const RenderOutput output = co_await future;
    // The model is gone, so nothing is written back.
    if (!self)
        co_return;
    if (input.web || input.native) {
        // Kept even when dropped below: it is still the sanitised form of its inputs.
        self->m_sanitised = made;
        self->m_sanitised->result = output.sanitised;
    }
    if (generation != self->m_generation)
        co_return; // the inputs changed meanwhile; a newer run is on its way
    // contentChanged is emitted only when a rendering actually differs, so the views do not lay
    // out the same content again.
    if (output.webDocument != self->m_webDocument || output.nativeHtml != self->m_nativeHtml) {
        self->m_webDocument = output.webDocument;
        self->m_nativeHtml = output.nativeHtml;
        ++self->m_contentUpdates;
        emit self->contentChanged();
    }
    self->m_links.setNativeAnchors(output.nativeAnchors);
    // Only the run matching the latest generation clears processing, so a stale run never ends it
    // early.
    self->m_processing = false;
    emit self->processingChanged();
}
