/*
 * Sets up the web view for one message body. It builds a lazily created private profile whose
 * interceptor filters requests, decides which navigations may proceed, and generates the
 * isolated-world scripts. Those scripts report back through console lines prefixed with a random
 * per-view tag. handleConsoleMessage separates tagged lines from any other console output, and
 * handleMessage turns the parsed messages into scroll offsets or link activations. QML must call
 * expectDocumentLoad before loading a document, because acceptNavigation accepts only that one
 * next main-frame data: navigation.
 */
#include "mail_html_view_controller.h"

#include "foundation/log.h"
#include "mail_link_rules.h"
#include "mail_request_interceptor.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QWebEngineCookieStore>

#include <cmath>

namespace {

// The engine turns a string document into a data: URL and refuses URLs beyond 2 MiB.
constexpr qsizetype kMaxDocumentUrlBytes = 2 * 1024 * 1024;
// The script's cut of a link's text; MailLinkRules cuts it further once invisible characters are gone.
constexpr int kMaxScriptLinkText = 2000;

// Sixteen random bytes from the system generator are hex-encoded, giving a tag of 8 + 32 + 1 = 41
// characters, for example a prefix of vontari- followed by 32 hex digits and a colon.
QString randomTag()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QStringLiteral("vontari-") + QString::fromLatin1(bytes.toHex()) + QLatin1Char(':');
}

} // namespace

MailHtmlViewController::MailHtmlViewController(QObject *parent) : QObject(parent), m_tag(randomTag()) {}

QQuickWebEngineProfile *MailHtmlViewController::profile()
{
    if (m_profile)
        return m_profile;
    // A profile without a storage name is off the record: nothing of a message reaches the disk.
    m_profile = new QQuickWebEngineProfile;
    // Cache and cookies are kept in memory only, and the filter refuses every cookie, both
    // first-party and third-party.
    m_profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_profile->cookieStore()->setCookieFilter(
        [](const QWebEngineCookieStore::FilterRequest &) { return false; });
    // The interceptor is parented to the profile, so it is deleted along with it.
    m_interceptor = new MailRequestInterceptor(m_profile);
    // A remote-image choice set before the profile existed is applied here.
    m_interceptor->setAllowRemoteImages(m_allowRemoteImages);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    connect(m_interceptor, &MailRequestInterceptor::requestBlocked, this,
            &MailHtmlViewController::requestBlocked);
    connect(m_interceptor, &MailRequestInterceptor::requestAllowed, this,
            &MailHtmlViewController::requestAllowed);
    return m_profile;
}

MailHtmlViewController::~MailHtmlViewController()
{
    // The web view that uses the profile goes in the same teardown; the profile must outlive it.
    if (m_profile)
        m_profile->deleteLater();
}

bool MailHtmlViewController::allowRemoteImages() const
{
    return m_allowRemoteImages;
}

void MailHtmlViewController::setAllowRemoteImages(bool allow)
{
    if (m_allowRemoteImages == allow)
        return;
    m_allowRemoteImages = allow;
    if (m_interceptor)
        m_interceptor->setAllowRemoteImages(allow);
    emit allowRemoteImagesChanged();
}

int MailHtmlViewController::blockedRequests() const
{
    // Returns zero until the profile, and with it the interceptor, has been created.
    return m_interceptor ? m_interceptor->blockedCount() : 0;
}

bool MailHtmlViewController::fitsView(const QString &document)
{
    static const QByteArray prefix = "data:text/html;charset=UTF-8,";
    // The prefix is 29 bytes, and percent-encoding enlarges the body: a space becomes 3 bytes and
    // an é (2 UTF-8 bytes) becomes 6, so a document well under 2 MiB of text can still fail.
    return prefix.size() + document.toUtf8().toPercentEncoding().size() <= kMaxDocumentUrlBytes;
}

bool MailHtmlViewController::acceptNavigation(const QUrl &url, bool linkClicked, bool mainFrame)
{
    // A clicked link is refused as a navigation and passed on as a bare link message, which has no
    // visible text.
    if (linkClicked) {
        m_expectingLoad = false;
        handleMessage(url.toString());
        return false;
    }
    const bool isDocument = mainFrame && m_expectingLoad && url.scheme() == QLatin1String("data");
    // The flag is cleared on every navigation, so each expectDocumentLoad admits at most one data:
    // load.
    m_expectingLoad = false;
    return isDocument;
}

QString MailHtmlViewController::linkAndScrollScript() const
{
    // Runs in the application's isolated world: a capturing click listener that turns link clicks into
    // messages and a passive scroll listener. Installed once per document.
    return QStringLiteral(
               "(function () {\n"
               "  if (window.__vontariReader) return;\n"
               "  window.__vontariReader = true;\n"
               "  var tag = '%1';\n"
               "  function post(message) { console.log(tag + JSON.stringify(message)); }\n"
               "  document.addEventListener('click', function (event) {\n"
               "    var node = event.target;\n"
               "    if (node && node.nodeType !== 1) node = node.parentElement;\n"
               "    var link = node && node.closest ? node.closest('a[href], area[href]') : null;\n"
               "    if (!link) return;\n"
               "    event.preventDefault();\n"
               "    var text = (link.textContent || '').slice(0, %2).replace(/\\s+/g, ' ').trim();\n"
               "    if (!text) {\n"
               "      var image = link.querySelector ? link.querySelector('img[alt]') : null;\n"
               "      text = link.getAttribute('alt') || (image ? image.getAttribute('alt') : '') || '';\n"
               "    }\n"
               "    post({url: link.href, text: text.slice(0, %2)});\n"
               "  }, true);\n"
               "  var last = -1;\n"
               "  window.addEventListener('scroll', function () {\n"
               "    var y = window.scrollY;\n"
               "    if (y === last) return;\n"
               "    last = y;\n"
               "    post({scroll: y});\n"
               "  }, {passive: true});\n"
               "})();")
        .arg(m_tag, QString::number(kMaxScriptLinkText));
}

QString MailHtmlViewController::insetScript(qreal topInset)
{
    // The inset is rounded to whole pixels, for example 12.6 becomes 13px.
    return QStringLiteral("document.documentElement.style.paddingTop='%1px';").arg(std::lround(topInset));
}

QString MailHtmlViewController::fitScript()
{
    // Zoom is reset to 1 first so the measured widths are unzoomed. The page zooms only when it
    // overflows by more than 4 px: 800 needed in 400 available gives 0.500, while 2000 in 400
    // would give 0.2 and is clamped to 0.3. Errors are swallowed.
    return QStringLiteral("(function () {\n"
                          "  try {\n"
                          "    var root = document.documentElement, body = document.body;\n"
                          "    if (!root || !body) return;\n"
                          "    body.style.zoom = '1';\n"
                          "    var available = root.clientWidth || window.innerWidth;\n"
                          "    var needed = Math.max(root.scrollWidth, body.scrollWidth);\n"
                          "    if (available > 0 && needed > available + 4)\n"
                          "      body.style.zoom = Math.max(0.3, available / needed).toFixed(3);\n"
                          "  } catch (e) {}\n"
                          "})();");
}

void MailHtmlViewController::handleConsoleMessage(const QString &message)
{
    if (!message.startsWith(m_tag)) {
        emit foreignConsoleMessage(message);
        return;
    }
    // The tag is stripped before the JSON is parsed; a line that does not parse yields no map.
    const QJsonDocument json = QJsonDocument::fromJson(message.mid(m_tag.size()).toUtf8());
    handleMessage(json.toVariant());
}

void MailHtmlViewController::handleMessage(const QVariant &message)
{
    QVariant link = message;
    QString text;
    if (message.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = message.toMap();
        const QVariant scroll = map.value(QStringLiteral("scroll"));
        const int type = scroll.typeId();
        // JSON numbers usually arrive as Double; the integer types are also accepted.
        if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong ||
            type == QMetaType::UInt || type == QMetaType::ULongLong) {
            emit scrolled(scroll.toDouble());
            return;
        }
        link = map.value(QStringLiteral("url"));
        text = MailLinkRules::visibleText(map.value(QStringLiteral("text")).toString());
    }
    // Strict parsing drops malformed URLs, and an invalid or empty URL emits nothing.
    const QUrl url(link.toString(), QUrl::StrictMode);
    if (url.isValid() && !url.isEmpty())
        emit linkActivated(url, text);
}

void MailHtmlViewController::logFailure(const QString &error)
{
    logLine("vontari.mail_html", QStringLiteral("WebView2 failed: ") + error);
}
