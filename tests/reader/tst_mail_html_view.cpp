// The message web view under a real Qt WebEngine, offscreen: hostile mail runs no script, sends no request
// and navigates nowhere; remote images load only when allowed, and then nothing but images; links come
// out through the reader's link rules; the native renderer fetches nothing while images are blocked.
// Saves screenshots of the reader under build/screenshots.
#include "features/reading/body/mail_html_reader_model.h"
#include "mail/protocol/html/html_serialiser.h"
#include "mail/protocol/html/mail_html_document.h"
#include "mail/protocol/html/mail_html_processor.h"
#include "reader_test_main.h"
#include "support/mail_html_corpus.h"
#include "support/scripted_http_server.h"
#include "support/test_env.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>

namespace {

// Runs the mail web view and the reader through QML harness files placed in one shown window, and
// checks every outgoing fetch against a local scripted HTTP server that logs each request target.
// The helpers in the anonymous namespace prepare mail before it reaches a view. withProbe turns
// dialog calls into a DOM mark, toServer points hosts at the server, inlineImagesFor supplies cid
// pictures, and documentFor runs the processor and the document builder. The test class tracks
// every harness it mounts so that cleanup can delete them and clear the request log after each
// test. Several tests end with sendControlRequest as a barrier before asserting what the log
// holds, and every wait is capped at kLoadTimeoutMs, twenty seconds.
constexpr int kLoadTimeoutMs = 20000;

// Page script that would run leaves a mark the isolated world can read from the shared DOM.
QString withProbe(QString html)
{
    // The pattern needs a word boundary, so alert (1) and window.alert( match but myalert( does
    // not. The replacement keeps the opening parenthesis: alert(1) becomes
    // (document.documentElement.id=document.documentElement.tagName)+(1). That sets the root's id
    // to 'HTML' in an HTML document and still evaluates the argument, so no dialog opens and
    // pageScriptRan can read the id.
    static const QRegularExpression calls(QStringLiteral("\\b(alert|prompt|confirm|print)\\s*\\("));
    return html.replace(calls,
                        QStringLiteral("(document.documentElement.id=document.documentElement.tagName)+("));
}

// Every absolute or protocol-relative address points at the logging server instead.
QString toServer(QString html, const QString &base)
{
    static const QRegularExpression hosts(QStringLiteral("(?:https?:)?//[A-Za-z0-9.\\-]+(?::\\d+)?"),
                                          QRegularExpression::CaseInsensitiveOption);
    return html.replace(hosts, base);
}

// The message's inline images as the reader hands them over: a small picture for every cid reference, so
// that the document refers to no address the engine would refuse.
QList<MailAttachmentItem> inlineImagesFor(const QString &processed)
{
    // The capture stops at a quote, whitespace, a closing parenthesis or >, so src="cid:x" and CSS
    // url(cid:x) both yield x.
    static const QRegularExpression reference(QStringLiteral("cid:([^\"'\\s)>]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QByteArray pixel =
        QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
    QList<MailAttachmentItem> images;
    for (auto it = reference.globalMatch(processed); it.hasNext();) {
        // The id goes through HtmlSerialiser::unescape, then percent-decoding of its UTF-8 bytes,
        // then trimming, so cid:part%201 gives the id "part 1".
        const QString id =
            QUrl::fromPercentEncoding(HtmlSerialiser::unescape(it.next().captured(1)).toUtf8()).trimmed();
        // Every match appends an entry, so a cid referenced twice yields two identical items. All
        // items carry the same bytes and their size.
        images.append({id, QStringLiteral("image/gif"), pixel.size(), pixel, id});
    }
    return images;
}

// The same remote-image choice goes to both the processor and the document builder, so the
// sanitised body and its page agree. The document gets no inline images.
QString documentFor(const QString &mailHtml, bool remoteImages)
{
    const QString processed =
        MailHtmlProcessor::process(mailHtml, true, QStringLiteral("External image blocked"), remoteImages)
            .html;
    return MailHtmlDocument::build(remoteImages, false, {}, processed);
}

// Targets come back in arrival order with duplicates kept, and tests compare them against expected
// paths.
QStringList paths(const ScriptedHttpServer &server)
{
    QStringList out;
    for (const auto &request : server.requests)
        out << QString::fromLatin1(request.target);
    return out;
}

} // namespace

// Shares one QML engine, one shown window and one logging server across all test functions. State
// that must not leak between tests is undone in cleanup.
class TestMailHtmlView : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    // Every harness is parented to this window's content item, so mouse clicks and window grabs go
    // through it.
    QQuickWindow window;
    // Tests read and prune server.requests directly. cleanup empties it, so each test starts with
    // an empty log.
    ScriptedHttpServer server;
    // Holds every item made by mount or by the avatar helper, including null ones, and cleanup
    // deletes them all.
    QList<QQuickItem *> mounted;

    // Loads a QML file from tests/reader in the source tree, with the initial properties set
    // before component completion. On failure it logs the component's errors and returns null, so
    // callers QVERIFY the result.
    QQuickItem *mount(const QString &file, const QVariantMap &properties = {})
    {
        QQmlComponent component(&engine, QUrl::fromLocalFile(TestEnv::sourceDir() + "/tests/reader/" + file));
        QObject *object = component.createWithInitialProperties(properties);
        if (!object) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        auto *item = qobject_cast<QQuickItem *>(object);
        // Parenting to the content item makes the harness render in the window and receive its
        // input events.
        item->setParentItem(window.contentItem());
        mounted << item;
        return item;
    }
    // Each harness exposes its mail view as "view", and the view in turn exposes "webView" and
    // "controller".
    static QObject *view(QQuickItem *harness) { return harness->property("view").value<QObject *>(); }
    static QObject *webView(QQuickItem *harness)
    {
        return view(harness)->property("webView").value<QObject *>();
    }
    static QObject *controller(QQuickItem *harness)
    {
        return view(harness)->property("controller").value<QObject *>();
    }

    // Loads a document and waits until the view reports it loaded.
    bool load(QQuickItem *harness, const QString &document)
    {
        QObject *v = view(harness);
        const int before = v->property("loadCount").toInt();
        harness->setProperty("document", document);
        return QTest::qWaitFor(
                   [&] {
                       return v->property("loadCount").toInt() > before || v->property("failed").toBool();
                   },
                   kLoadTimeoutMs) &&
               !v->property("failed").toBool();
    }
    // Calls the harness's QML probe function and waits for its probes counter to grow before
    // reading probeResult. On a time-out it returns a non-empty string, which QVariant::toBool
    // reads as true, so pageScriptRan then reports a run rather than a pass.
    QVariant probe(QQuickItem *harness, const QString &script)
    {
        const int before = harness->property("probes").toInt();
        QMetaObject::invokeMethod(harness, "probe", Q_ARG(QVariant, script));
        if (!QTest::qWaitFor([&] { return harness->property("probes").toInt() > before; }, kLoadTimeoutMs))
            return QStringLiteral("<probe timed out>");
        return harness->property("probeResult");
    }
    bool pageScriptRan(QQuickItem *harness)
    {
        // The id is 'HTML' only if a call rewritten by withProbe actually executed in the page.
        return probe(harness, QStringLiteral("document.documentElement.id === 'HTML'")).toBool();
    }
    // A request that must arrive: once it is there, whatever an earlier page would have sent is there too.
    void sendControlRequest()
    {
        // The control view allows images, and documentFor is given true, so the image survives
        // processing and is fetched.
        QQuickItem *control = mount(QStringLiteral("ViewHarness.qml"), {{"allowRemoteImages", true}});
        QVERIFY(control);
        const QString image = server.baseUrl() + QStringLiteral("/control.png");
        QVERIFY(load(control, documentFor("<img src=\"" + image + "\" alt=\"c\">", true)));
        // If the control image never arrives, the test fails here, so the absence checks that
        // follow never pass on a log that was not yet complete.
        QTRY_VERIFY_WITH_TIMEOUT(paths(server).contains(QStringLiteral("/control.png")), kLoadTimeoutMs);
        // Dropping every /control.png entry leaves the log exactly as the earlier pages left it,
        // so callers can compare it whole.
        server.requests.removeIf(
            [](const ScriptedHttpServer::Request &r) { return r.target == "/control.png"; });
    }

private slots:
    void initTestCase()
    {
        // Lets the harnesses and the inline avatar component import QML modules bundled in the
        // resource file.
        engine.addImportPath(QStringLiteral("qrc:/"));
        // A fixed window size keeps the layout stable. In a 900-pixel window, a 1600-pixel table
        // needs roughly 0.56 zoom to fit, which lies inside the range the wide-mail test accepts.
        window.resize(900, 700);
        window.show();
        // Clicks and grabs need an exposed window, so everything after this waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void cleanup()
    {
        // Deleting the harnesses tears down their views, so no page of one test can still fetch or
        // emit during the next.
        qDeleteAll(mounted);
        mounted.clear();
        server.requests.clear();
    }

    void theProbeSeesPageScriptsWhenTheyRun()
    {
        // The same probe with page scripts switched on, to show that it would notice.
        QQuickItem *harness = mount(QStringLiteral("ViewHarness.qml"));
        QVERIFY(harness);
        // Scripts are switched on only after a first load, so the second load is the one that runs
        // under the changed setting.
        QVERIFY(load(harness, QStringLiteral("<p>x</p>")));
        webView(harness)->property("settings").value<QObject *>()->setProperty("javascriptEnabled", true);
        // The script's alert(1) becomes the probe mark, so a running page script sets the root id.
        QVERIFY(load(harness, withProbe(QStringLiteral("<p>x</p><script>alert(1)</script>"))));
        QVERIFY(pageScriptRan(harness));
    }

    // The project's own vectors and mails always; the external vectors when VONTARI_CORPORA_DIR names them.
    void hostileMailRunsNothingSendsNothingGoesNowhere_data()
    {
        // All three rows always exist; the external row skips at run time when its corpus is
        // absent.
        QTest::addColumn<QString>("corpus");
        QTest::newRow("own vectors") << QStringLiteral("own vectors");
        QTest::newRow("own mails") << QStringLiteral("own mails");
        QTest::newRow("external vectors") << QStringLiteral("external vectors");
    }
    void hostileMailRunsNothingSendsNothingGoesNowhere()
    {
        QFETCH(QString, corpus);
        const QList<MailHtmlCorpus::Case> vectors = corpus == u"own vectors" ? MailHtmlCorpus::ownVectors()
                                                    : corpus == u"own mails"
                                                        ? MailHtmlCorpus::ownMails()
                                                        : MailHtmlCorpus::externalVectors();
        // The unset-directory check comes first, so a missing variable gives its own skip message
        // before the file check runs.
        if (corpus.startsWith(u"external")) {
            const QString file = MailHtmlCorpus::externalDir() + QStringLiteral("/xss/h5sc.json");
            if (MailHtmlCorpus::externalDir().isEmpty())
                QSKIP(
                    "ran without the external XSS corpus: VONTARI_CORPORA_DIR is not set (the project's own "
                    "corpus ran)");
            if (!QFile::exists(file))
                QSKIP(qPrintable("the external XSS corpus is not here: " + file));
        }
        // An empty corpus would let every later check pass without loading anything.
        QVERIFY(!vectors.isEmpty());

        // The processed pages go through one view one after another, as the reader shows mail. Each raw page
        // gets a view of its own: unsanitised markup can hold what mail never brings to the view (a running
        // <marquee> keeps this engine from finishing the next navigation of the same view for well over the
        // load time-out; the sanitiser removes it), and one raw page must not stand in the way of the next.
        struct Watched {
            QQuickItem *harness = nullptr;
            std::unique_ptr<QSignalSpy> foreign, dialogs, links;
        };
        std::vector<Watched> watched;
        // The spies are attached before the first load, so signals from the start page count too.
        // A view whose start page fails still keeps its entry in watched, and the lambda returns
        // null for it.
        auto freshView = [&]() -> QQuickItem * {
            QQuickItem *harness = mount(QStringLiteral("ViewHarness.qml"));
            if (!harness)
                return nullptr;
            QObject *ctl = controller(harness);
            watched.push_back({harness,
                               std::make_unique<QSignalSpy>(ctl, SIGNAL(foreignConsoleMessage(QString))),
                               std::make_unique<QSignalSpy>(ctl, SIGNAL(dialogRefused())),
                               std::make_unique<QSignalSpy>(view(harness), SIGNAL(link(QUrl, QString)))});
            return load(harness, QStringLiteral("<p>start</p>")) ? harness : nullptr;
        };
        QQuickItem *const processedView = freshView();
        QVERIFY(processedView);
        auto *profile = controller(processedView)->property("profile").value<QObject *>();
        // An off-the-record profile keeps no persistent storage, so nothing one page stores
        // survives for the next.
        QVERIFY(profile && profile->property("offTheRecord").toBool());

        // Mails whose processed body is a fragment share a page load, ten at a time, each processed on its
        // own; a mail that keeps its own html element gets its own document. The raw pass puts the
        // unprocessed vectors side by side, each in its own block.
        constexpr qsizetype kPerLoad = 10;
        // The tag must be followed by whitespace or >, so <html lang=x> counts but <htmlfoo> does
        // not.
        static const QRegularExpression htmlTag(QStringLiteral("<html[\\s>]"),
                                                QRegularExpression::CaseInsensitiveOption);
        QList<QPair<QString, QString>> documents; // what, document
        QString processedBodies;
        QString rawBodies;
        QStringList ids;
        // For a batch, this builds the processed page with cid pictures for all its bodies and the
        // raw page. With no pending ids it adds nothing, so the final call after an exact multiple
        // of ten is harmless. If every vector in a batch went to its own document, the processed
        // page is built from an empty body.
        auto flush = [&] {
            if (ids.isEmpty())
                return;
            const QString which = "vectors " + ids.join(QStringLiteral("; "));
            documents << qMakePair(which,
                                   MailHtmlDocument::build(false, false, inlineImagesFor(processedBodies),
                                                           processedBodies))
                      << qMakePair(which + " (raw)", "<html><body>" + rawBodies + "</body></html>");
            processedBodies.clear();
            rawBodies.clear();
            ids.clear();
        };
        for (const MailHtmlCorpus::Case &vector : vectors) {
            const QString &id = vector.name;
            // Hosts are rewritten before the probe is added, so any fetch lands in the server log
            // and any executed dialog call leaves the mark.
            const QString data = withProbe(toServer(vector.html, server.baseUrl()));
            // Fragments are wrapped between two paragraphs so that the processor sees the vector
            // with ordinary content around it. Whole documents stay as they are.
            const QString mail =
                MailHtmlCorpus::isDocument(data) ? data : "<p>Hello</p>" + data + "<p>Bye</p>";
            const QString processed =
                MailHtmlProcessor::process(mail, true, QStringLiteral("External image blocked"), false).html;
            // A body that keeps its own html element becomes a standalone entry at once, ahead of
            // the batch pair it belongs to. A nested html element inside a div would not be a
            // fragment.
            if (processed.contains(htmlTag)) {
                documents << qMakePair(
                    "vector " + id,
                    MailHtmlDocument::build(false, false, inlineImagesFor(processed), processed));
            } else {
                processedBodies += "<div>" + processed + "</div>";
            }
            // Every vector's raw markup joins the batch, whatever happened to its processed form.
            rawBodies += "<div>" + data + "</div>";
            ids << id;
            if (ids.size() == kPerLoad)
                flush();
        }
        flush();
        QString shown;
        for (const auto &[which, document] : documents) {
            const bool raw = which.endsWith(QLatin1String("(raw)"));
            QQuickItem *harness = processedView;
            if (raw) {
                // Each raw page gets a new view, which the freshView lambda records as the back
                // entry of watched.
                harness = freshView();
                QVERIFY2(harness, qPrintable("no view for " + which));
            } else if (document == shown) {
                // Two vectors can come out as the same page; the view does not load an unchanged document
                // again.
                continue;
            }
            QVERIFY2(load(harness, document), qPrintable(which + " did not finish loading"));
            // shown tracks the last document loaded into processedView, which the skip above
            // depends on.
            if (!raw)
                shown = document;
            // The probe runs after each load, so a script that ran shows its mark against the page
            // that ran it.
            QVERIFY2(!pageScriptRan(harness), qPrintable("a script of " + which + " ran"));
            const QString url = webView(harness)->property("url").toUrl().toString();
            // The pages are given as data:text/html URLs, so any other URL here means the page
            // navigated the view.
            QVERIFY2(url.startsWith(QStringLiteral("data:text/html")),
                     qPrintable(which + " navigated to " + url.left(80)));
            // The engine's own complaints about raw markup (a javascript: base, say) are not page scripts.
            QSignalSpy &foreign = *(raw ? watched.back() : watched.front()).foreign;
            if (raw)
                foreign.clear();
            QVERIFY2(foreign.isEmpty(),
                     qPrintable(which + ": " +
                                (foreign.isEmpty() ? QString() : foreign.first().first().toString())));
            if (raw) {
                // Done with it: its spies keep what it did until the checks below.
                mounted.removeOne(harness);
                delete harness;
            }
        }
        // After the barrier, the log must be empty: no page of any kind made a single request.
        sendControlRequest();
        QVERIFY2(server.requests.isEmpty(), qPrintable(paths(server).join(QLatin1Char(' '))));
        // Each view, raw ones included, must have refused no dialog, logged no foreign console
        // message and emitted no link.
        for (const Watched &page : watched) {
            QCOMPARE(page.dialogs->size(), 0);
            QVERIFY2(
                page.foreign->isEmpty(),
                qPrintable(page.foreign->isEmpty() ? QString() : page.foreign->first().first().toString()));
            QCOMPARE(page.links->size(), 0);
        }
    }

    void remoteContentLeavesOnlyAsAllowedImages_data()
    {
        QTest::addColumn<bool>("sanitised");
        QTest::addColumn<bool>("allowImages");
        QTest::addColumn<QStringList>("expected");
        // These are the three image forms that are expected to be fetched when images are allowed:
        // a plain img, a picture source's srcset and a CSS background.
        const QStringList images{"/img.png", "/srcset.png", "/bg.png"};
        QTest::newRow("sanitised, blocked") << true << false << QStringList();
        QTest::newRow("raw, blocked by the view") << false << false << QStringList();
        QTest::newRow("sanitised, allowed") << true << true << images;
        // The rows show that the processor drops the one-pixel image even when images are allowed,
        // while raw markup lets the view fetch it. No row ever expects the stylesheet, the font,
        // the script, the frame or the video.
        QTest::newRow("raw, allowed: images only") << false << true << (images + QStringList{"/tracker.gif"});
    }
    void remoteContentLeavesOnlyAsAllowedImages()
    {
        QFETCH(bool, sanitised);
        QFETCH(bool, allowImages);
        QFETCH(QStringList, expected);
        const QString b = server.baseUrl();
        // The mail builds one remote reference of each kind, all pointing at the server.
        const QString mail =
            "<html><head><link rel=\"stylesheet\" href=\"" + b +
            "/style.css\">"
            "<style>@font-face { font-family: f; src: url(" +
            b +
            "/font.woff); } p { font-family: f; }</style>"
            "</head><body><p>Newsletter</p>"
            "<img src=\"" +
            b +
            "/img.png\" alt=\"a\">"
            "<picture><source srcset=\"" +
            b +
            "/srcset.png\"><img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\"></picture>"
            "<div style=\"background-image: url('" +
            b +
            "/bg.png'); width: 40px; height: 40px\">bg</div>"
            "<img src=\"" +
            b +
            "/tracker.gif\" width=\"1\" height=\"1\">"
            "<script src=\"" +
            b +
            "/script.js\"></script>"
            "<iframe src=\"" +
            b +
            "/frame.html\"></iframe>"
            "<video src=\"" +
            b +
            "/movie.mp4\"></video>"
            "</body></html>";
        QQuickItem *harness = mount(QStringLiteral("ViewHarness.qml"), {{"allowRemoteImages", allowImages}});
        QVERIFY(harness);
        // The raw rows hand the markup to the view directly, so only the view's own request
        // blocking applies.
        QVERIFY(load(harness, sanitised ? documentFor(mail, allowImages) : mail));
        if (!sanitised && !allowImages)
            QVERIFY(controller(harness)->property("blockedRequests").toInt() >= 5);
        // Each expected fetch is awaited before the barrier, so a slow image cannot be missed by
        // the comparison.
        for (const QString &path : expected)
            QTRY_VERIFY_WITH_TIMEOUT(paths(server).contains(path), kLoadTimeoutMs);
        sendControlRequest();
        QStringList seen = paths(server);
        // Removing duplicates means a path that is fetched more than once still matches a single
        // expected entry.
        seen.removeDuplicates();
        seen.sort();
        QStringList want = expected;
        want.sort();
        QCOMPARE(seen, want);
        // The iframe and the other content did not move the top page away from its data URL.
        QVERIFY(webView(harness)->property("url").toUrl().scheme() == QLatin1String("data"));
    }

    void linksGoThroughTheLinkRules()
    {
        const QString mail = QStringLiteral(
            "<html><body style=\"margin:0\">"
            "<a id=\"http\" href=\"http://example.com/h\" style=\"display:block;height:40px\">http</a>"
            "<a id=\"https\" href=\"https://example.com/s\" style=\"display:block;height:40px\">https</a>"
            "<a id=\"mailto\" href=\"mailto:ana@example.com\" style=\"display:block;height:40px\">mail</a>"
            "<a id=\"tel\" href=\"tel:+355691234567\" style=\"display:block;height:40px\">tel</a>"
            "<a id=\"custom\" href=\"myapp://open/1\" style=\"display:block;height:40px\"><b>custom</b></a>"
            "</body></html>");
        QQuickItem *harness = mount(QStringLiteral("ViewHarness.qml"));
        QVERIFY(harness);
        // The standalone reader model gets an opener that records each URL and reports success, so
        // nothing leaves the test.
        MailHtmlReaderModel reader;
        QList<QUrl> opened;
        reader.linkOpener().setOpener([&opened](const QUrl &url, QString *) {
            opened << url;
            return true;
        });
        // The view's link signal goes to the reader's _openLink, so every click passes the
        // reader's link rules before reaching the opener.
        connect(view(harness), SIGNAL(link(QUrl, QString)), &reader, SLOT(_openLink(QUrl)));
        QSignalSpy texts(view(harness), SIGNAL(link(QUrl, QString)));
        // The raw mail: the sanitiser would drop the custom scheme before the view ever saw it.
        QVERIFY(load(harness, mail));
        // The load count and the URL are recorded here, so the checks after the clicks can show
        // that no click navigated.
        const int loads = view(harness)->property("loadCount").toInt();
        const QString documentUrl = webView(harness)->property("url").toUrl().toString();

        auto click = [&](const QString &id) {
            // The probe returns a point 10 pixels in from the link's left edge at its vertical
            // middle, in viewport coordinates. With body margin 0 and 40-pixel blocks, "https"
            // gives [10, 60].
            const QVariant rect = probe(
                harness, "(function () { var r = document.getElementById('" + id +
                             "').getBoundingClientRect(); return [r.left + 10, r.top + r.height / 2]; })()");
            const QVariantList xy = rect.toList();
            QVERIFY2(xy.size() == 2, qPrintable(rect.toString()));
            // mapToScene turns the page point into window coordinates for the mouse click. Without
            // an x property, the click falls back to the origin.
            const QPointF scene = webView(harness)->property("x").isValid()
                                      ? qobject_cast<QQuickItem *>(webView(harness))
                                            ->mapToScene(QPointF(xy[0].toDouble(), xy[1].toDouble()))
                                      : QPointF();
            QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, scene.toPoint());
        };
        QStringList expected;
        // "https" is clicked twice to show that a repeated link opens again. "custom" is not
        // awaited, but a stray open from it would make the count wrong at the next wait, since
        // that wait compares the opened list's size with the expected size.
        for (const QString id : {"http", "https", "mailto", "tel", "custom", "https"}) {
            click(id);
            if (id != QLatin1String("custom")) {
                expected << id;
                QTRY_COMPARE_WITH_TIMEOUT(opened.size(), expected.size(), kLoadTimeoutMs);
            }
        }
        // The custom-scheme link is absent from this list: the link rules kept it from the opener.
        QCOMPARE(opened, (QList<QUrl>{QUrl("http://example.com/h"), QUrl("https://example.com/s"),
                                      QUrl("mailto:ana@example.com"), QUrl("tel:+355691234567"),
                                      QUrl("https://example.com/s")}));
        QCOMPARE(view(harness)->property("loadCount").toInt(), loads);
        QCOMPARE(webView(harness)->property("url").toUrl().toString(), documentUrl);
        // Each click carries the text the link shows (inner markup included).
        QStringList shown;
        // Argument 1 of each link signal is the text the link shows. The custom link's text is
        // "custom" even though it sits inside a <b>.
        for (const QList<QVariant> &arguments : texts)
            shown << arguments.at(1).toString();
        QCOMPARE(shown, (QStringList{"http", "https", "mail", "tel", "custom", "https"}));
    }

    void scrollOffsetsComeBack()
    {
        QQuickItem *harness = mount(QStringLiteral("ViewHarness.qml"));
        QVERIFY(harness);
        QSignalSpy scrolled(view(harness), SIGNAL(scrolled(qreal)));
        // A 5000-pixel body gives the page enough height to scroll to 300.
        QVERIFY(load(harness, documentFor(QStringLiteral("<div style=\"height:5000px\">tall</div>"), false)));
        probe(harness, QStringLiteral("window.scrollTo(0, 300); true"));
        QTRY_VERIFY_WITH_TIMEOUT(!scrolled.isEmpty(), kLoadTimeoutMs);
        // The last emission is where the scroll came to rest, and it must be exactly 300.
        QCOMPARE(scrolled.last().first().toReal(), 300.0);
    }

    void wideMailIsZoomedOutAndTheInsetApplied()
    {
        QQuickItem *harness = mount(QStringLiteral("ViewHarness.qml"));
        QVERIFY(harness);
        // A fractional inset is used on purpose: the check below expects it as the whole value
        // 42px.
        view(harness)->setProperty("topInset", 42.4);
        QVERIFY(
            load(harness,
                 documentFor(QStringLiteral("<table width=\"1600\"><tr><td>wide</td></tr></table>"), false)));
        // The zoom is applied after the load, so the test polls until it is set and differs from
        // 1.
        QTRY_VERIFY_WITH_TIMEOUT(
            probe(harness, QStringLiteral("document.body.style.zoom")).toString() != QString() &&
                probe(harness, QStringLiteral("document.body.style.zoom")).toString() != "1",
            kLoadTimeoutMs);
        const double zoom = probe(harness, QStringLiteral("document.body.style.zoom")).toDouble();
        QVERIFY2(zoom >= 0.3 && zoom < 0.7, qPrintable(QString::number(zoom)));
        QCOMPARE(probe(harness, QStringLiteral("document.documentElement.style.paddingTop")).toString(),
                 QStringLiteral("42px"));
    }

    void nativeRendererFetchesNothingWhileBlocked()
    {
        const QString b = server.baseUrl();
        // Both the img and the table background would be remote fetches if the native renderer did
        // not block them.
        QQuickItem *blocked = mount(QStringLiteral("ReaderHarness.qml"),
                                    {{"useWebView", false},
                                     {"blockRemoteImages", true},
                                     {"html", "<p>Native</p><img src=\"" + b +
                                                  "/native-blocked.png\">"
                                                  "<table background=\"" +
                                                  b + "/native-bg.png\"><tr><td>t</td></tr></table>"}});
        QVERIFY(blocked);
        auto *model = blocked->findChild<MailHtmlReaderModel *>(QStringLiteral("mailHtmlReaderModel"));
        QVERIFY(model);
        // Waits until the model has finished processing and produced native HTML, so the checks
        // below see its final output.
        QTRY_VERIFY(!model->processing() && !model->nativeHtml().isEmpty());
        // The placeholder text shows that the blocked image was replaced rather than fetched.
        QVERIFY(model->nativeHtml().contains(QStringLiteral("External image blocked")));

        QQuickItem *allowed = mount(QStringLiteral("ReaderHarness.qml"),
                                    {{"useWebView", false},
                                     {"blockRemoteImages", false},
                                     {"html", "<p>Native</p><img src=\"" + b + "/native-allowed.png\">"}});
        QVERIFY(allowed);
        QTRY_VERIFY_WITH_TIMEOUT(paths(server).contains(QStringLiteral("/native-allowed.png")),
                                 kLoadTimeoutMs);
        // The blocked harness is still mounted here, so this exact list shows that it fetched
        // neither of its images.
        QCOMPARE(paths(server), QStringList{QStringLiteral("/native-allowed.png")});
    }

    void avatarPictureAndTheMissingSet()
    {
        QFile png(TestEnv::sourceDir() + QStringLiteral("/assets/branding/app_icon_rounded.png"));
        QVERIFY(png.open(QIODevice::ReadOnly));
        // Only one response is queued, so the first avatar request receives the PNG.
        server.enqueue({200, "image/png", png.readAll()});
        auto avatar = [&](const QString &email) {
            QQmlComponent component(&engine);
            // The component is built from inline source with no URL, which is why the resource
            // import path is needed.
            component.setData("import QtQuick\nimport Vontari\nSenderAvatar { radius: 19; initials: \"A\" }",
                              QUrl());
            auto *item = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
                {{"email", email}, {"baseUrl", server.baseUrl() + QStringLiteral("/")}}));
            if (!item)
                qWarning().noquote() << component.errorString();
            else
                item->setParentItem(window.contentItem());
            // The item is recorded even when it is null, so cleanup handles every outcome of the
            // helper.
            mounted << item;
            return item;
        };
        QQuickItem *found = avatar(QStringLiteral("Ana@Example.com"));
        QVERIFY(found);
        QTRY_VERIFY_WITH_TIMEOUT(found->property("showsPicture").toBool(), kLoadTimeoutMs);
        // The address is given in mixed case; the request goes to the avatar endpoint with an h=
        // query.
        QVERIFY(paths(server).first().startsWith(QStringLiteral("/api/avatar.php?h=")));

        QQuickItem *missing = avatar(QStringLiteral("bob@example.com"));
        QVERIFY(missing);
        // The second address causes a second request, which receives no queued picture.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, kLoadTimeoutMs);
        auto *picture = missing->findChild<QObject *>(QStringLiteral("senderAvatarPicture"));
        QTRY_COMPARE(picture->property("status").toInt(), 3); // Error
        QVERIFY(!missing->property("showsPicture").toBool());

        QQuickItem *again = avatar(QStringLiteral("bob@example.com"));
        QVERIFY(again);
        // Status 0 is Image.Null: the third avatar for the failed address sets no source, so it
        // causes no new request.
        QCOMPARE(
            again->findChild<QObject *>(QStringLiteral("senderAvatarPicture"))->property("status").toInt(),
            0);
        sendControlRequest();
        // With the barrier's request removed, the log still holds exactly the two avatar fetches.
        QCOMPARE(server.requests.size(), 2);
    }

    // The reader in web-view mode: "Show images" reloads the same view with images allowed; a new message
    // key makes a new view.
    void readerWebViewFollowsTheReaderState()
    {
        const QString b = server.baseUrl();
        // The reader starts in web-view mode with remote images blocked.
        QQuickItem *harness = mount(QStringLiteral("ReaderHarness.qml"),
                                    {{"useWebView", true},
                                     {"blockRemoteImages", true},
                                     {"html", "<p>News</p><img src=\"" + b + "/reader.png\" alt=\"r\">"}});
        QVERIFY(harness);
        auto *model = harness->findChild<MailHtmlReaderModel *>(QStringLiteral("mailHtmlReaderModel"));
        QVERIFY(model);
        QObject *first = nullptr;
        // The mail view is named after the message key and is found once it has loaded at least
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(
            (first = harness->findChild<QObject *>(QStringLiteral("mail-html-a@example.com::inbox::1"))) &&
                first->property("loadCount").toInt() > 0,
            kLoadTimeoutMs);
        QVERIFY(model->webDocument().contains(QStringLiteral("External image blocked")));
        QVERIFY(!first->property("allowRemoteImages").toBool());

        model->setLoadRemoteImages(true);
        QTRY_VERIFY_WITH_TIMEOUT(paths(server).contains(QStringLiteral("/reader.png")), kLoadTimeoutMs);
        // Allowing images reloaded the existing view, because the object found under the same name
        // is unchanged.
        QCOMPARE(harness->findChild<QObject *>(QStringLiteral("mail-html-a@example.com::inbox::1")), first);

        harness->setProperty("messageKey", QStringLiteral("a@example.com::inbox::2"));
        QTRY_VERIFY_WITH_TIMEOUT(
            harness->findChild<QObject *>(QStringLiteral("mail-html-a@example.com::inbox::2")),
            kLoadTimeoutMs);
        // Switching to a new message resets the image choice to blocked.
        QVERIFY(!model->loadRemoteImages());
    }

    // A link clicked in the reader's web view asks first: the dialog shows the real address and warns that
    // the link's text names another site; only Open hands the link on.
    void readerAsksBeforeAWebLinkLeaves()
    {
        // The link's visible text names one host while its href leads to another.
        const QString html =
            QStringLiteral("<p>Dear customer,</p>"
                           "<p><a href=\"https://evil.example/login\">https://bank.example</a></p>");
        QQuickItem *harness =
            mount(QStringLiteral("ReaderHarness.qml"), {{"useWebView", true}, {"html", html}});
        QVERIFY(harness);
        auto *model = harness->findChild<MailHtmlReaderModel *>(QStringLiteral("mailHtmlReaderModel"));
        QVERIFY(model);
        QList<QUrl> opened;
        model->linkOpener().setOpener([&opened](const QUrl &url, QString *) {
            opened << url;
            return true;
        });
        QObject *mailView = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (mailView = harness->findChild<QObject *>(QStringLiteral("mail-html-a@example.com::inbox::1"))) &&
                mailView->property("loadCount").toInt() > 0,
            kLoadTimeoutMs);
        auto *web = qobject_cast<QQuickItem *>(mailView->property("webView").value<QObject *>());
        QVERIFY(web);
        // Finds the first anchor's click point, 10 pixels in from its left edge at its vertical
        // middle, in page coordinates.
        const QVariant rect =
            probe(harness, QStringLiteral("(function () { var r = document.querySelector('a')"
                                          ".getBoundingClientRect(); return [r.left + 10, "
                                          "r.top + r.height / 2]; })()"));
        const QVariantList xy = rect.toList();
        QVERIFY2(xy.size() == 2, qPrintable(rect.toString()));
        // The point is mapped through the web view item to window coordinates for the click.
        const QPointF at = web->mapToScene(QPointF(xy[0].toDouble(), xy[1].toDouble()));
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, at.toPoint());

        QObject *dialog = harness->findChild<QObject *>(QStringLiteral("mailLinkDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("visible").toBool(), kLoadTimeoutMs);
        MailLinkPrompt *prompt = model->links();
        QCOMPARE(prompt->destination(), QStringLiteral("https://evil.example/login"));
        QVERIFY(prompt->hostWarning());
        QCOMPARE(prompt->warningText(),
                 QStringLiteral("The link text shows bank.example, but the link leads to evil.example."));
        // Nothing is opened before the user chooses in the dialog.
        QVERIFY(opened.isEmpty());

        // The search walks childItems depth first from the content item and returns the first item
        // named linkDialogOpen. It uses std::function so that the lambda can call itself.
        std::function<QQuickItem *(QQuickItem *)> openButton =
            [&openButton](QQuickItem *item) -> QQuickItem * {
            if (item->objectName() == QLatin1String("linkDialogOpen"))
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = openButton(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem *open = openButton(window.contentItem());
        QVERIFY(open);
        // The test waits until the button is visible and laid out, so the click lands on its
        // centre.
        QTRY_VERIFY(open->isVisible() && open->width() > 0);
        QVERIFY(window.grabWindow().save(TestEnv::screenshotDir() + "/reader_link_question_web.png"));
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier,
                          open->mapToScene(QPointF(open->width() / 2, open->height() / 2)).toPoint());
        // Only the click on Open hands the link on, once and with the real destination.
        QTRY_COMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://evil.example/login"))});
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // The native reader in each theme and in plain text, saved for a person to look at.
    void screenshots()
    {
        // The sample mixes non-ASCII text, a link, a fixed-width coloured table, a remote image
        // that stays blocked and a quotation.
        const QString html = QStringLiteral(
            "<h2>Oferta e javës</h2><p>Hello Ana, here is this week's <a "
            "href=\"https://example.com\">offer</a>.</p>"
            "<table width=\"640\" style=\"background:#fdf6e3\"><tr><td><b>Price</b></td><td>12,00 "
            "€</td></tr></table>"
            "<img src=\"https://cdn.example.com/banner.png\" alt=\"banner\">"
            "<blockquote>A quoted line from an earlier message.</blockquote>");
        QQuickItem *harness =
            mount(QStringLiteral("ReaderHarness.qml"),
                  {{"useWebView", false},
                   {"blockRemoteImages", true},
                   {"html", html},
                   {"plainText", QStringLiteral("Hello Ana,\nhere is this week's offer.")}});
        QVERIFY(harness);
        auto *model = harness->findChild<MailHtmlReaderModel *>(QStringLiteral("mailHtmlReaderModel"));
        QVERIFY(model);
        // Each theme change starts processing again, so the grab waits until native HTML is ready.
        for (const QString theme : {"original", "light", "dark"}) {
            model->setThemeModeName(theme);
            QTRY_VERIFY(!model->processing() && !model->nativeHtml().isEmpty());
            const QImage image = window.grabWindow();
            QVERIFY(!image.isNull());
            QVERIFY(image.save(TestEnv::screenshotDir() + "/reader_native_" + theme + ".png"));
        }
        model->setPlainTextMode(true);
        // Plain-text mode is grabbed once its processing has finished.
        QTRY_VERIFY(!model->processing());
        QVERIFY(window.grabWindow().save(TestEnv::screenshotDir() + "/reader_plain_text.png"));
    }
};

READER_WEBENGINE_TEST_MAIN(TestMailHtmlView)
#include "tst_mail_html_view.moc"
