// The reader's logic without a web engine: the reader model (state, reset, texts, large messages, remote
// images), the avatar address, the link and request rules, the native renderer's HTML and the view
// controller's message channel.
#include "features/reading/body/mail_html_reader_model.h"
#include "features/reading/body/mail_html_support.h"
#include "features/reading/body/mail_html_view_controller.h"
#include "features/reading/body/mail_link_opener.h"
#include "features/reading/body/mail_request_policy.h"
#include "features/reading/body/native_mail_html.h"
#include "features/reading/body/sender_avatar.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// An https image source: the tests take the presence or absence of cdn.example.com in the web
// document as the sign that this remote image was kept or dropped.
const QString kRemoteHtml = QStringLiteral("<p>Hi</p><img src=\"https://cdn.example.com/a.png\" alt=\"a\">");
// The same paragraph with an inline data: image only, so detection must find no remote image;
// swapping it in for kRemoteHtml under the same key counts as a new body.
const QString kDataHtml = QStringLiteral("<p>Hi</p><img src=\"data:image/png;base64,iVBORw0KGgo=\">");

// The model produces its documents asynchronously. QTRY_VERIFY keeps the event loop turning while
// it polls, so queued results are delivered before processing() reads false or the macro's default
// timeout runs out.
void waitForContent(MailHtmlReaderModel &model)
{
    QTRY_VERIFY(!model.processing());
}

} // namespace

// Each slot builds its own model, opener or controller. Only SenderAvatar's missing set and the
// process environment outlive a single slot.
class TestReaderModel : public QObject {
    Q_OBJECT
private slots:
    // The blocking preference arrives before the key. The newly keyed message must open in the
    // original theme, with images not loaded, plain-text mode off and the large card not expanded.
    void startsFromThePreferences()
    {
        MailHtmlReaderModel model;
        model.setBlockRemoteImages(true);
        model.setMessageKey(QStringLiteral("a@example.com::INBOX::1"));
        QCOMPARE(model.themeModeName(), QStringLiteral("original"));
        QVERIFY(!model.loadRemoteImages());
        QVERIFY(!model.plainTextMode());
        QVERIFY(!model.showFullLargeMessage());
    }

    // Setting the key that is already current is a no-op. A different key puts theme, image
    // loading, plain-text mode and the full-large flag back to their defaults.
    void aNewMessageKeyResetsTheState()
    {
        MailHtmlReaderModel model;
        model.setBlockRemoteImages(true);
        model.setMessageKey(QStringLiteral("k1"));
        model.setThemeModeName(QStringLiteral("dark"));
        model.setLoadRemoteImages(true);
        model.setPlainTextMode(true);
        model.setShowFullLargeMessage(true);

        model.setMessageKey(QStringLiteral("k1")); // the same message keeps its state
        QCOMPARE(model.themeModeName(), QStringLiteral("dark"));
        QVERIFY(model.loadRemoteImages());

        // Switching to k2 drops all four choices made for k1. Because blocking is still on, images
        // stay unloaded.
        model.setMessageKey(QStringLiteral("k2"));
        QCOMPARE(model.themeModeName(), QStringLiteral("original"));
        QVERIFY(!model.loadRemoteImages());
        QVERIFY(!model.plainTextMode());
        QVERIFY(!model.showFullLargeMessage());
    }

    // Another version of the open message (downloaded in full, flagged) keeps the reader's choices and
    // shows the new body; another message starts afresh.
    void aNewVersionOfTheSameMessageKeepsTheChoices()
    {
        MailHtmlReaderModel model;
        model.setBlockRemoteImages(true);
        // The message value here carries key, HTML, plain text and an empty fourth field. This
        // first version is a placeholder body under k1.
        model.setMessage(
            {QStringLiteral("k1"), QStringLiteral("<p>Loading</p>"), QStringLiteral("Loading"), {}});
        model.setThemeModeName(QStringLiteral("dark"));
        model.setLoadRemoteImages(true);
        // Plain-text mode is switched on and back off before the wait, so the model is idle and in
        // rich mode when the second version arrives.
        model.setPlainTextMode(true);
        model.setPlainTextMode(false);
        waitForContent(model);

        // Same key, new body. The choices survive, and plainText() is replaced at once, before any
        // wait. Once processing ends, the kept load-images choice leaves the remote source in the
        // web document.
        model.setMessage({QStringLiteral("k1"), kRemoteHtml, QStringLiteral("Hi"), {}});
        QCOMPARE(model.themeModeName(), QStringLiteral("dark"));
        QVERIFY(model.loadRemoteImages());
        QCOMPARE(model.plainText(), QStringLiteral("Hi"));
        waitForContent(model);
        QVERIFY(model.webDocument().contains(QStringLiteral("https://cdn.example.com/a.png")));

        // A different key resets every choice. Blocking applies again, so the new web document no
        // longer names the image host.
        model.setMessage({QStringLiteral("k2"), kRemoteHtml, QStringLiteral("Hi"), {}});
        QCOMPARE(model.themeModeName(), QStringLiteral("original"));
        QVERIFY(!model.loadRemoteImages());
        QVERIFY(!model.plainTextMode());
        waitForContent(model);
        QVERIFY(!model.webDocument().contains(QStringLiteral("cdn.example.com")));
    }

    // The explicit false from the user comes first. The later preference change, which would allow
    // images, must not turn loading back on for this message.
    void theUsersImageChoiceOutlivesALatePreference()
    {
        MailHtmlReaderModel model;
        model.setMessageKey(QStringLiteral("k"));
        model.setLoadRemoteImages(false);
        model.setBlockRemoteImages(false);
        QVERIFY(!model.loadRemoteImages());
    }

    // toggleDark leads from any non-dark theme to dark, and from dark to original rather than back
    // to the previous light theme.
    void darkToggleSwitchesBetweenDarkAndOriginal()
    {
        MailHtmlReaderModel model;
        model.setThemeModeName(QStringLiteral("light"));
        model.toggleDark();
        QCOMPARE(model.themeModeName(), QStringLiteral("dark"));
        model.toggleDark();
        QCOMPARE(model.themeModeName(), QStringLiteral("original"));
        model.setThemeModeName(QStringLiteral("sepia")); // unknown names change nothing
        QCOMPARE(model.themeModeName(), QStringLiteral("original"));
    }

    // The rows cover every place a remote reference is looked for: img src, a protocol-relative
    // srcset, and a CSS url() in a style attribute. The data-image and bare-text rows must not
    // count, even though the text row contains an https address.
    void remoteImagesAreDetectedOnTheUnprocessedHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("remote");
        QTest::newRow("remote img") << kRemoteHtml << true;
        QTest::newRow("data img only") << kDataHtml << false;
        QTest::newRow("protocol-relative srcset")
            << QStringLiteral("<picture><source srcset=\"//cdn.example.com/b.png\"></picture>") << true;
        QTest::newRow("css background")
            << QStringLiteral("<td style=\"background-image: url('https://cdn.example.com/bg.png')\">x</td>")
            << true;
        QTest::newRow("text only") << QStringLiteral("<p>https://example.com</p>") << false;
    }
    // No waitForContent here. hasRemoteImages() is read straight after setHtml, so detection works
    // on the raw HTML and does not wait for sanitising.
    void remoteImagesAreDetectedOnTheUnprocessedHtml()
    {
        QFETCH(QString, html);
        QFETCH(bool, remote);
        MailHtmlReaderModel model;
        model.setHtml(html);
        QCOMPARE(model.hasRemoteImages(), remote);
    }

    // While blocked, the image is replaced by a placeholder text, its host disappears, and the
    // content-security policy admits only data: and blob: images. Loading images restores the
    // source and widens img-src to https: and http:.
    void theWebDocumentFollowsTheImageChoice()
    {
        MailHtmlReaderModel model;
        model.setBlockRemoteImages(true);
        model.setMessageKey(QStringLiteral("k"));
        model.setHtml(kRemoteHtml);
        waitForContent(model);
        QVERIFY(model.webDocument().contains(QStringLiteral("External image blocked")));
        QVERIFY(model.webDocument().contains(QStringLiteral("img-src data: blob:;")));
        QVERIFY(!model.webDocument().contains(QStringLiteral("cdn.example.com")));

        // Each choice change rebuilds the web document asynchronously, so every assertion is
        // preceded by a wait.
        model.setLoadRemoteImages(true);
        waitForContent(model);
        QVERIFY(model.webDocument().contains(QStringLiteral("https://cdn.example.com/a.png")));
        QVERIFY(model.webDocument().contains(QStringLiteral("img-src data: blob: https: http:;")));

        // The language is switched before images are blocked again, so the rebuilt placeholder
        // must come out in Albanian.
        model.setAlbanian(true);
        model.setLoadRemoteImages(false);
        waitForContent(model);
        QVERIFY(model.webDocument().contains(QStringLiteral("Imazh i jashtëm i bllokuar")));
    }

    // Neither the default theme nor light adds a filter to the web document. Only dark adds the
    // invert(1) plus hue-rotate(180deg) filter, which flips lightness while turning hues back near
    // their originals.
    void darkModeInvertsTheWebDocument()
    {
        MailHtmlReaderModel model;
        model.setHtml(QStringLiteral("<p>x</p>"));
        waitForContent(model);
        QVERIFY(!model.webDocument().contains(QStringLiteral("invert(1)")));
        model.setThemeModeName(QStringLiteral("light")); // the light theme leaves the web document alone
        waitForContent(model);
        QVERIFY(!model.webDocument().contains(QStringLiteral("invert(1)")));
        model.setThemeModeName(QStringLiteral("dark"));
        waitForContent(model);
        QVERIFY(model.webDocument().contains(QStringLiteral("filter: invert(1) hue-rotate(180deg)")));
    }

    // The sanitised body is kept: the theme, the renderer, the reader's modes, the language and another
    // message with the same body reuse it; a new body and another image or tracking-pixel choice sanitise
    // again.
    void theSanitisedBodyIsKept_data()
    {
        // The sanitised column counts the sanitiser runs expected after the change, beyond the
        // single run for the first body.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("sanitised");
        QTest::newRow("dark") << "dark" << 0;
        QTest::newRow("plain text and back") << "plain" << 0;
        QTest::newRow("native fallback") << "fallback" << 0;
        QTest::newRow("language") << "language" << 0;
        QTest::newRow("another message, same body") << "key" << 0;
        QTest::newRow("new body") << "body" << 1;
        QTest::newRow("images loaded") << "images" << 1;
        QTest::newRow("tracking pixels kept") << "pixels" << 1;
    }
    // Each row first sanitises kRemoteHtml once under k1 with images blocked, then applies one
    // change and counts the further runs.
    void theSanitisedBodyIsKept()
    {
        QFETCH(QString, change);
        QFETCH(int, sanitised);
        MailHtmlReaderModel model;
        model.setBlockRemoteImages(true);
        model.setMessage({QStringLiteral("k1"), kRemoteHtml, QStringLiteral("Hi"), {}});
        waitForContent(model);
        // The baseline must be exactly one run, so any extra run comes from the change under test.
        QCOMPARE(model.sanitiserRuns(), 1);

        if (change == QLatin1String("dark")) {
            model.toggleDark();
        } else if (change == QLatin1String("plain")) {
            // The wait between the two mode switches lets plain-text mode be processed, so leaving
            // it cannot merge with entering it.
            model.setPlainTextMode(true);
            waitForContent(model);
            model.setPlainTextMode(false);
        } else if (change == QLatin1String("fallback")) {
            // Marking the web view as failed makes the model build the native renderer's HTML
            // instead, from the kept sanitised body.
            model.setWebViewFailed(true);
        } else if (change == QLatin1String("language")) {
            model.setAlbanian(true);
        } else if (change == QLatin1String("key")) {
            // Only the key changes and the HTML is identical, so the new message reuses the cached
            // result even though its choices reset.
            model.setMessage({QStringLiteral("k2"), kRemoteHtml, QStringLiteral("Hi"), {}});
        } else if (change == QLatin1String("body")) {
            model.setMessage({QStringLiteral("k1"), kDataHtml, QStringLiteral("Hi"), {}});
        } else if (change == QLatin1String("images")) {
            model.setLoadRemoteImages(true);
        } else if (change == QLatin1String("pixels")) {
            model.setBlockTrackingPixels(false);
        }
        // Whatever the change, processing must end, and the difference in runs must match the row.
        // The web document must never be empty afterwards.
        waitForContent(model);
        QCOMPARE(model.sanitiserRuns() - 1, sanitised);
        QVERIFY(!model.webDocument().isEmpty());
        // The fallback HTML comes from the blocked, sanitised body, so it still carries the
        // English placeholder rather than the remote source.
        if (change == QLatin1String("fallback"))
            QVERIFY(model.nativeHtml().contains(QStringLiteral("External image blocked")));
        if (change == QLatin1String("language"))
            QVERIFY(model.webDocument().contains(QStringLiteral("Imazh i jashtëm i bllokuar")));
    }

    // An inline attachment is matched by Content-ID and its bytes are embedded with its own MIME
    // type, reusing the same base64 text.
    void inlineImagesBecomeDataUris()
    {
        MailHtmlReaderModel model;
        MailAttachmentItem logo;
        // The Content-ID is mixed case, while the reference at the setHtml call is lower case and
        // percent-encoded, so the lookup must decode the reference and ignore case.
        logo.contentId = QStringLiteral("Logo@Mail");
        logo.mimeType = QStringLiteral("image/gif");
        logo.data = QByteArray::fromBase64("R0lGODlh");
        // data is reached through ->, so it holds an optional-style value; size is taken from the
        // decoded bytes.
        logo.size = logo.data->size();
        model.setInlineResources({logo});
        model.setHtml(QStringLiteral("<img src=\"cid:logo%40mail\">"));
        waitForContent(model);
        QVERIFY(model.webDocument().contains(QStringLiteral("data:image/gif;base64,R0lGODlh")));
    }

    // The size limit applies only to the native renderer. The model is put in native mode first so
    // that the card can appear at all.
    void largeMessagesWaitForTheUserInNativeMode()
    {
        MailHtmlReaderModel model;
        model.setUseWebView(false);
        model.setHtml(QString(MailHtmlReaderModel::kLargeMessageUnits, QLatin1Char('a')));
        QVERIFY(!model.isLarge()); // exactly at the limit is still rendered
        QVERIFY(!model.showsLargeCard());

        // Prefixing three characters to a string exactly at the limit makes it one unit too many,
        // so isLarge() flips and the card replaces the body.
        const QString large =
            QStringLiteral("<p>") + QString(MailHtmlReaderModel::kLargeMessageUnits, QLatin1Char('a'));
        model.setHtml(large);
        QVERIFY(model.isLarge());
        QVERIFY(model.showsLargeCard());
        waitForContent(model);
        QVERIFY(model.nativeHtml().isEmpty());
        // The title rounds the size up to whole KB: (size + 1023) / 1024. While the card shows,
        // nativeHtml() stays empty.
        QCOMPARE(model.texts().value(QStringLiteral("largeTitle")).toString(),
                 QStringLiteral("Large email (%1 KB)").arg((large.size() + 1023) / 1024));

        // Opening the full message removes the card at once, and after processing the native HTML
        // holds the body text.
        model.setShowFullLargeMessage(true);
        QVERIFY(!model.showsLargeCard());
        waitForContent(model);
        QVERIFY(model.nativeHtml().contains(QStringLiteral("aaaa")));

        model.setUseWebView(true); // the web view has no size limit
        model.setShowFullLargeMessage(false);
        QVERIFY(!model.showsLargeCard());
    }

    // albanian picks the language, and loaded sets whether remote images are loaded. key indexes
    // the texts() map and text is the exact expected string. Only imagesChip and imagesTooltip
    // depend on loaded.
    void textsInBothLanguages_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("en original") << false << false << "original"
                                     << "Original";
        QTest::newRow("sq original") << true << false << "original"
                                     << "Origjinale";
        QTest::newRow("en original tip") << false << false << "originalTooltip"
                                         << "Original view";
        QTest::newRow("sq original tip") << true << false << "originalTooltip"
                                         << "Pamja origjinale";
        QTest::newRow("en light") << false << false << "light"
                                  << "Light";
        QTest::newRow("sq light") << true << false << "light"
                                  << "E çelët";
        QTest::newRow("sq light tip") << true << false << "lightTooltip"
                                      << "Pamje e çelët";
        QTest::newRow("en dark tip") << false << false << "darkTooltip"
                                     << "Dark view";
        QTest::newRow("sq dark") << true << false << "dark"
                                 << "E errët";
        QTest::newRow("en chip off") << false << false << "imagesChip"
                                     << "Load images";
        QTest::newRow("en chip on") << false << true << "imagesChip"
                                    << "Images loaded";
        QTest::newRow("sq chip off") << true << false << "imagesChip"
                                     << "Ngarko imazhet";
        QTest::newRow("sq chip on") << true << true << "imagesChip"
                                    << "Imazhet u ngarkuan";
        QTest::newRow("en plain") << false << false << "plainText"
                                  << "Plain text";
        QTest::newRow("sq plain") << true << false << "plainText"
                                  << "Tekst i thjeshtë";
        QTest::newRow("en show images") << false << false << "showImages"
                                        << "Show images";
        QTest::newRow("sq show images") << true << false << "showImages"
                                        << "Shfaq imazhet";
        QTest::newRow("en images tip off") << false << false << "imagesTooltip"
                                           << "Show images";
        QTest::newRow("en images tip on") << false << true << "imagesTooltip"
                                          << "Hide images";
        QTest::newRow("sq images tip on") << true << true << "imagesTooltip"
                                          << "Fshih imazhet";
        QTest::newRow("sq large text")
            << true << false << "largeText"
            << "Për performancë më të mirë, përmbajtja e plotë HTML shfaqet vetëm kur e hapni.";
        QTest::newRow("en large text")
            << false << false << "largeText"
            << "For better performance, the complete HTML body is rendered only when "
               "you open it.";
        QTest::newRow("en show full") << false << false << "showFull"
                                      << "Show full email";
        QTest::newRow("sq show full") << true << false << "showFull"
                                      << "Shfaq emailin e plotë";
        QTest::newRow("sq large title") << true << false << "largeTitle"
                                        << "Email i madh (2 KB)";
    }
    // The 1025-character body gives the size-based title a value: (1025 + 1023) / 1024 = 2048 /
    // 1024 = 2, hence "2 KB".
    void textsInBothLanguages()
    {
        QFETCH(bool, albanian);
        QFETCH(bool, loaded);
        QFETCH(QString, key);
        QFETCH(QString, text);
        MailHtmlReaderModel model;
        model.setAlbanian(albanian);
        model.setHtml(QString(1025, QLatin1Char('x')));
        // The image choice is set after the HTML, so the chip and tooltip texts must follow a
        // change made after the body.
        model.setLoadRemoteImages(loaded);
        QCOMPARE(model.texts().value(key).toString(), text);
    }

    // Only http and https (in any case), mailto and tel reach the opener. Custom, javascript, file
    // and data schemes are refused.
    void linksOpenOnlyForKnownSchemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://example.com/a" << true;
        QTest::newRow("https upper") << "HTTPS://example.com/a" << true;
        QTest::newRow("mailto") << "mailto:someone@example.com" << true;
        QTest::newRow("tel") << "tel:+355691234567" << true;
        QTest::newRow("custom app scheme") << "myapp://open/123" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/html,hi" << false;
    }
    // The system opener is replaced by a recorder that reports success. The return value and the
    // number of recorded URLs must agree, which proves refused schemes never reach the opener.
    void linksOpenOnlyForKnownSchemes()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QList<QUrl> seen;
        MailHtmlReaderModel model;
        model.linkOpener().setOpener([&seen](const QUrl &u, QString *) {
            seen << u;
            return true;
        });
        QCOMPARE(model._openLink(QUrl(url)), opened);
        QCOMPARE(seen.size(), opened ? 1 : 0);
    }

    // The opener writes its error text and reports failure, and open() must pass the false on. The
    // log output itself is not checked.
    void aFailedOpenIsLogged()
    {
        MailLinkOpener opener([](const QUrl &, QString *error) {
            *error = QStringLiteral("no browser");
            return false;
        });
        QVERIFY(!opener.open(QUrl(QStringLiteral("https://example.com"))));
    }

    // The kind travels through an int column and is cast back. Document loads are allowed only for
    // data:text/html, even when remote content is allowed. Images are allowed as data: always, and
    // as http or https only when remote is allowed. ftp images and every other kind, even a data:
    // font, are refused.
    void requestPolicy_data()
    {
        using Kind = MailRequestPolicy::Kind;
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("allowRemote");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("document") << "data:text/html;charset=UTF-8,x" << int(Kind::document) << false << true;
        QTest::newRow("navigation away") << "https://example.com/" << int(Kind::document) << true << false;
        QTest::newRow("inline image") << "data:image/png;base64,AA" << int(Kind::image) << false << true;
        QTest::newRow("remote image blocked")
            << "https://t.example.com/p.gif" << int(Kind::image) << false << false;
        QTest::newRow("remote image allowed")
            << "https://t.example.com/p.gif" << int(Kind::image) << true << true;
        QTest::newRow("http image allowed")
            << "http://t.example.com/p.gif" << int(Kind::image) << true << true;
        QTest::newRow("ftp image") << "ftp://t.example.com/p.gif" << int(Kind::image) << true << false;
        QTest::newRow("stylesheet") << "https://t.example.com/s.css" << int(Kind::other) << true << false;
        QTest::newRow("data font") << "data:font/woff;base64,AA" << int(Kind::other) << true << false;
    }
    void requestPolicy()
    {
        QFETCH(QString, url);
        QFETCH(int, kind);
        QFETCH(bool, allowRemote);
        QFETCH(bool, allowed);
        QCOMPARE(MailRequestPolicy::allows(QUrl(url), MailRequestPolicy::Kind(kind), allowRemote), allowed);
    }

    // The expected URL is the base, then /api/avatar.php?h= with the SHA-256 hex of the address,
    // then &d= with the domain. A null QString in the url column means no URL at all.
    void avatarUrl_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("url");
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash("ana@example.com", QCryptographicHash::Sha256).toHex());
        QTest::newRow("plain") << "https://api.example.com"
                               << "ana@example.com"
                               << "https://api.example.com/api/avatar.php?h=" + hash + "&d=example.com";
        // Leading and trailing spaces are cut and the address is lower-cased, giving the same hash
        // as the plain row. The base's single trailing slash is dropped, so no double slash
        // appears.
        QTest::newRow("trimmed, lower-cased, one slash removed")
            << "https://api.example.com/"
            << "  Ana@Example.COM "
            << "https://api.example.com/api/avatar.php?h=" + hash + "&d=example.com";
        // The domain is what follows the last @, here "x y.al", and its space is query-encoded as
        // %20. The hash covers the whole address, both @ signs included.
        const QString odd = QStringLiteral("a@b@x y.al");
        QTest::newRow("last @, query-encoded domain")
            << "https://api.example.com" << odd
            << "https://api.example.com/api/avatar.php?h=" +
                   QString::fromLatin1(
                       QCryptographicHash::hash(odd.toUtf8(), QCryptographicHash::Sha256).toHex()) +
                   "&d=x%20y.al";
        // An empty base, no @, or an @ at either end leaves no local part or domain, so no URL is
        // produced.
        QTest::newRow("no base") << ""
                                 << "ana@example.com" << QString();
        QTest::newRow("no @") << "https://api.example.com"
                              << "ana.example.com" << QString();
        QTest::newRow("@ first") << "https://api.example.com"
                                 << "@example.com" << QString();
        QTest::newRow("@ last") << "https://api.example.com"
                                << "ana@" << QString();
    }
    void avatarUrl()
    {
        QFETCH(QString, base);
        QFETCH(QString, email);
        QFETCH(QString, url);
        const auto result = SenderAvatar::urlFor(base, email);
        // The null check distinguishes "no URL" from a produced one. None of the rows expect an
        // empty but present URL.
        QCOMPARE(result.has_value(), !url.isNull());
        if (result)
            QCOMPARE(*result, url);
    }

    // The missing set is static, so the marked URL persists for the rest of the process and is
    // seen through a newly made SenderAvatars as well.
    void missingAvatarsStayMissing()
    {
        const QString url = QStringLiteral("https://api.example.com/api/avatar.php?h=1&d=x");
        QVERIFY(!SenderAvatar::isMissing(url));
        SenderAvatar::markMissing(url);
        QVERIFY(SenderAvatar::isMissing(url));
        QVERIFY(SenderAvatars().isMissing(url));
    }

    // A width attribute is trimmed and accepted as a bare number or with px, and it counts as a
    // container from 400 up, so 399 does not. A percent width never counts. In a style attribute,
    // a max-width of 640px counts, while width:300px and a min-width do not.
    void layoutContainers_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("container");
        QTest::newRow("width 600") << " 600 "
                                   << "" << true;
        QTest::newRow("width 400px") << "400px"
                                     << "" << true;
        QTest::newRow("width 399") << "399"
                                   << "" << false;
        QTest::newRow("width percent") << "100%"
                                       << "" << false;
        QTest::newRow("style max-width") << ""
                                         << "color: red; max-width: 640px" << true;
        QTest::newRow("style width small") << ""
                                           << "width:300px" << false;
        QTest::newRow("style min-width") << ""
                                         << "min-width: 800px" << false;
    }
    void layoutContainers()
    {
        QFETCH(QString, width);
        QFETCH(QString, style);
        QFETCH(bool, container);
        QCOMPARE(NativeMailHtml::isLayoutContainer(width, style), container);
    }

    // The HTML puts a remote reference in every form the native builder must handle: a table
    // background attribute, absolute and protocol-relative img sources, a CSS url() and an
    // @import, along with a data image and an application qrc: image.
    void nativeHtmlKeepsNoFetchableResource()
    {
        const QString html = QStringLiteral(
            "<table width=\"600\" background=\"https://t.example.com/bg.png\"><tr><td>x</td></tr></table>"
            "<img src=\"https://t.example.com/a.png\"><img src='//t.example.com/b.png'>"
            "<img src=\"data:image/png;base64,AA\"><img src=\"qrc:/assets/branding/logo_color.png\">"
            "<div style=\"background-image: url(https://t.example.com/c.png)\">y</div>"
            "<style>@import url(https://t.example.com/s.css); p { color: red }</style>");
        // With remote content blocked, no reference to the host may remain, and qrc: is removed
        // too. The data image survives, and the 600-wide table is rewritten to width 100% without
        // its background attribute.
        const QString blocked = NativeMailHtml::build(html, MailReaderThemeMode::original, false);
        QVERIFY2(!blocked.contains(QStringLiteral("t.example.com")), qPrintable(blocked));
        QVERIFY(!blocked.contains(QStringLiteral("qrc:")));
        QVERIFY(blocked.contains(QStringLiteral("data:image/png;base64,AA")));
        QVERIFY(blocked.contains(QStringLiteral("<table width=\"100%\">")));

        // With remote images allowed and the dark theme, the absolute image comes back. qrc: and
        // @import are still stripped, and the dark background colour is forced with !important.
        const QString allowed = NativeMailHtml::build(html, MailReaderThemeMode::dark, true);
        QVERIFY(allowed.contains(QStringLiteral("https://t.example.com/a.png")));
        QVERIFY(!allowed.contains(QStringLiteral("qrc:")));
        QVERIFY(!allowed.contains(QStringLiteral("@import")));
        QVERIFY(allowed.contains(QStringLiteral("background: #151719 !important")));
    }

    // A map with a numeric scroll emits scrolled, and a map with a url emits linkActivated. A bare
    // string is taken as a URL as well, while a scroll given as a string is ignored, giving 1
    // scroll and 2 links.
    void controllerMessages()
    {
        MailHtmlViewController controller;
        QSignalSpy scrolled(&controller, &MailHtmlViewController::scrolled);
        QSignalSpy links(&controller, &MailHtmlViewController::linkActivated);
        QSignalSpy foreign(&controller, &MailHtmlViewController::foreignConsoleMessage);

        controller.handleMessage(QVariantMap{{QStringLiteral("scroll"), 120.5}});
        controller.handleMessage(
            QVariantMap{{QStringLiteral("url"), QStringLiteral("https://example.com/x")}});
        controller.handleMessage(QStringLiteral("mailto:a@example.com"));
        controller.handleMessage(
            QVariantMap{{QStringLiteral("scroll"), QStringLiteral("12")}}); // not a number
        QCOMPARE(scrolled.size(), 1);
        QCOMPARE(scrolled.at(0).at(0).toDouble(), 120.5);
        QCOMPARE(links.size(), 2);
        QCOMPARE(links.at(1).at(0).toUrl(), QUrl(QStringLiteral("mailto:a@example.com")));

        // A console line without the view's tag is not a message, whatever it says.
        controller.handleConsoleMessage(QStringLiteral("{\"url\":\"https://evil.example.com\"}"));
        // The untagged line adds no link. It is counted once as a foreign console message instead.
        QCOMPARE(links.size(), 2);
        QCOMPARE(foreign.size(), 1);
    }

    // Without an announced load, even the expected data document is refused. A wrong URL after an
    // announcement is refused too, and the test announces again before the real document.
    void onlyTheExpectedDocumentLoadNavigates()
    {
        MailHtmlViewController controller;
        const QUrl document(QStringLiteral("data:text/html;charset=UTF-8,x"));
        QVERIFY(!controller.acceptNavigation(document, false, true));
        controller.expectDocumentLoad();
        QVERIFY(!controller.acceptNavigation(QUrl(QStringLiteral("https://example.com")), false, true));
        controller.expectDocumentLoad();
        QVERIFY(controller.acceptNavigation(document, false, true));
        QVERIFY(!controller.acceptNavigation(document, false, true)); // once only

        QSignalSpy links(&controller, &MailHtmlViewController::linkActivated);
        // With the second argument true, a web URL is not navigated to but handed on as one
        // linkActivated.
        QVERIFY(!controller.acceptNavigation(QUrl(QStringLiteral("https://example.com/a")), true, true));
        QCOMPARE(links.size(), 1);
    }

    void scripts()
    {
        // The inset is rounded to whole pixels, so 57.6 becomes 58px. The fit script scales by
        // available over needed, with a floor of 0.3, to three decimals.
        QCOMPARE(MailHtmlViewController::insetScript(57.6),
                 QStringLiteral("document.documentElement.style.paddingTop='58px';"));
        QVERIFY(MailHtmlViewController::fitScript().contains(
            QStringLiteral("Math.max(0.3, available / needed).toFixed(3)")));
        // fitsView measures the encoded size, not the character count. 100,000 ASCII characters
        // fit, while 1,100,000 ë characters do not.
        QVERIFY(MailHtmlViewController::fitsView(QString(100000, QLatin1Char('a'))));
        QVERIFY(
            !MailHtmlViewController::fitsView(QString(1100000, QChar(0x00EB)))); // 6 bytes each once encoded
    }

    // isSupported() reads the headless variable on each call. Unset, the web view is supported;
    // set to 1, it is not. The variable is removed at the end so later code sees the unset state.
    void headlessMarkerTurnsTheWebViewOff()
    {
        qunsetenv("VONTARI_HEADLESS");
        QVERIFY(MailHtmlSupport::isSupported());
        qputenv("VONTARI_HEADLESS", "1");
        QVERIFY(!MailHtmlSupport::isSupported());
        qunsetenv("VONTARI_HEADLESS");
    }
};

// QTEST_MAIN creates the application object that QSignalSpy and QTRY_VERIFY need. The moc include
// is required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestReaderModel)
#include "tst_reader_model.moc"
