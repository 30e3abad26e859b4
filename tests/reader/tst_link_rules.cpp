// The way of a link click out of the program, without a screen: whether to ask, the address shown, the
// host a link's text names and whether that is another site, the native rendering's links with their
// texts, the prompt's question, answers and failures, and the link text coming back from the web view.
#include "features/reading/body/mail_html_view_controller.h"
#include "features/reading/body/mail_link_anchors.h"
#include "features/reading/body/mail_link_prompt.h"
#include "features/reading/body/mail_link_rules.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(MailLinkAnchor)

namespace {

const QString kEllipsis = QString(QChar(0x2026));

} // namespace

class TestLinkRules : public QObject {
    Q_OBJECT
private slots:
    void asksFirst_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("asks");
        QTest::newRow("https, preference on") << "https://example.com/a" << true << true;
        QTest::newRow("HTTP upper case") << "HTTP://example.com/a" << true << true;
        QTest::newRow("mailto") << "mailto:ana@example.com" << true << true;
        QTest::newRow("tel") << "tel:+355691234567" << true << true;
        QTest::newRow("https, preference off") << "https://example.com/a" << false << false;
        QTest::newRow("mailto, preference off") << "mailto:ana@example.com" << false << false;
        QTest::newRow("custom scheme: never leaves") << "myapp://open/1" << true << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << true << false;
        QTest::newRow("file") << "file:///etc/passwd" << true << false;
    }
    void asksFirst()
    {
        QFETCH(QString, url);
        QFETCH(bool, confirm);
        QFETCH(bool, asks);
        QCOMPARE(MailLinkRules::asksFirst(QUrl(url), confirm), asks);
    }

    void destinationText_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("web address as it is") << "https://bank.example/login?next=%2Fhome#top"
                                              << "https://bank.example/login?next=%2Fhome#top";
        QTest::newRow("password dropped") << "https://ana:secret@bank.example/"
                                          << "https://ana@bank.example/";
        QTest::newRow("port kept") << "http://bank.example:8080/a"
                                   << "http://bank.example:8080/a";
        QTest::newRow("IDN host in ACE form") << QString::fromUtf8("https://bücher.example/më")
                                              << QString::fromUtf8("https://xn--bcher-kva.example/më");
        QTest::newRow("look-alike host in ACE form")
            << QString::fromUtf8("https://b\u0430nk.example/") << "https://xn--bnk-6cd.example/";
        QTest::newRow("direction override encoded") << "https://evil.example/%E2%80%AEexe.pdf"
                                                    << "https://evil.example/%E2%80%AEexe.pdf";
        QTest::newRow("zero-width space encoded") << "https://evil.example/a%E2%80%8Bb"
                                                  << "https://evil.example/a%E2%80%8Bb";
        QTest::newRow("user name that looks like a host") << "https://bank.example@evil.example/"
                                                          << "https://bank.example@evil.example/";
        QTest::newRow("mailto") << "mailto:ana@example.com?subject=Hi"
                                << "mailto:ana@example.com?subject=Hi";
        QTest::newRow("tel") << "tel:+355691234567"
                             << "tel:+355691234567";
    }
    void destinationText()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        const QUrl parsed(url);
        QVERIFY(parsed.isValid());
        QCOMPARE(MailLinkRules::destinationText(parsed), shown);
    }

    // A very long address is elided in its middle; the host and the end of the address stay in view.
    void longDestinationsAreElided_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("contains");
        QTest::addColumn<QString>("end");
        const QString path = QStringLiteral("/track?id=") + QString(10000, QLatin1Char('a')) + "&end=z";
        QTest::newRow("10,000-character path")
            << "https://bank.example" + path << "https://bank.example/track?id=aaa" << kEllipsis
            << "aaa&end=z";
        const QString label(60, QLatin1Char('b'));
        QTest::newRow("long host keeps its site")
            << "https://" + label + "." + label + "." + label + ".evil.example" + path << "https://bbb"
            << ".evil.example/track"
            << "&end=z";
        QTest::newRow("long mailto") << "mailto:" + QString(5000, QLatin1Char('x')) + "@evil.example"
                                     << "mailto:xxx" << kEllipsis << "x@evil.example";
    }
    void longDestinationsAreElided()
    {
        QFETCH(QString, url);
        QFETCH(QString, start);
        QFETCH(QString, contains);
        QFETCH(QString, end);
        const QUrl parsed(url);
        QVERIFY(parsed.isValid());
        const QString shown = MailLinkRules::destinationText(parsed);
        QVERIFY2(shown.size() <= MailLinkRules::kMaxDestinationText,
                 qPrintable(QString::number(shown.size())));
        QVERIFY2(shown.startsWith(start), qPrintable(shown));
        QVERIFY2(shown.contains(contains), qPrintable(shown));
        QVERIFY2(shown.endsWith(end), qPrintable(shown));
    }

    void visibleText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("visible");
        QTest::newRow("whitespace collapsed") << "  Read\n\tmore  "
                                              << "Read more";
        QTest::newRow("zero-width characters removed")
            << QString::fromUtf8("bank\u200B.exa\u200Dmple") << "bank.example";
        QTest::newRow("direction override removed") << QString::fromUtf8("\u202Egnp.exe") << "gnp.exe";
        QTest::newRow("non-breaking space is a space") << QString::fromUtf8("a\u00A0b") << "a b";
        QTest::newRow("cut") << QString(10000, QLatin1Char('x'))
                             << QString(MailLinkRules::kMaxVisibleText, QLatin1Char('x'));
    }
    void visibleText()
    {
        QFETCH(QString, text);
        QFETCH(QString, visible);
        QCOMPARE(MailLinkRules::visibleText(text), visible);
    }

    void namedHost_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::newRow("web address") << "https://bank.example"
                                     << "bank.example";
        QTest::newRow("upper case with path") << "HTTPS://Bank.Example/login"
                                              << "bank.example";
        QTest::newRow("bare host") << "bank.example"
                                   << "bank.example";
        QTest::newRow("www and path") << "www.bank.example/login"
                                      << "www.bank.example";
        QTest::newRow("port") << "bank.example:8443"
                              << "bank.example";
        QTest::newRow("in angle brackets, full stop after") << " <https://bank.example>. "
                                                            << "bank.example";
        QTest::newRow("e-mail address") << "support@bank.example"
                                        << "bank.example";
        QTest::newRow("mailto text") << "mailto:support@bank.example"
                                     << "bank.example";
        QTest::newRow("known top-level domain") << "paypal.com"
                                                << "paypal.com";
        QTest::newRow("country code second level") << "a.co.uk"
                                                   << "a.co.uk";
        QTest::newRow("IDN in ACE form") << QString::fromUtf8("bücher.example") << "xn--bcher-kva.example";
        QTest::newRow("ideographic full stop") << QString::fromUtf8("bank\u3002example") << "bank.example";
        QTest::newRow("zero-width space inside") << QString::fromUtf8("bank\u200B.example") << "bank.example";
        QTest::newRow("IPv4 address") << "192.0.2.7"
                                      << "192.0.2.7";
        QTest::newRow("prose") << "Click here"
                               << "";
        QTest::newRow("sentence naming a host") << "Visit bank.example today"
                                                << "";
        QTest::newRow("file name") << "report.pdf"
                                   << "";
        QTest::newRow("version") << "v2.0.1"
                                 << "";
        QTest::newRow("number") << "1.5"
                                << "";
        QTest::newRow("phone number") << "+355 69 123 4567"
                                      << "";
        QTest::newRow("single label") << "localhost"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void namedHost()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QCOMPARE(MailLinkRules::namedHost(text), host);
    }

    void destinationHost_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::newRow("web") << "https://Login.Bank.Example/a"
                             << "login.bank.example";
        QTest::newRow("IDN") << QString::fromUtf8("https://bücher.example/") << "xn--bcher-kva.example";
        QTest::newRow("user name is not the host") << "https://bank.example@evil.example/"
                                                   << "evil.example";
        QTest::newRow("mailto") << "mailto:help@Evil.Example?subject=x"
                                << "evil.example";
        QTest::newRow("mailto, first address") << "mailto:a@one.example,b@two.example"
                                               << "one.example";
        QTest::newRow("tel") << "tel:+355691234567"
                             << "";
    }
    void destinationHost()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QCOMPARE(MailLinkRules::destinationHost(QUrl(url)), host);
    }

    void site_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("site");
        QTest::newRow("www") << "www.bank.example"
                             << "bank.example";
        QTest::newRow("subdomain") << "login.eu.bank.example"
                                   << "bank.example";
        QTest::newRow("registrable itself") << "bank.example"
                                            << "bank.example";
        QTest::newRow("under a two-label suffix") << "x.a.co.uk"
                                                  << "a.co.uk";
        QTest::newRow("a public suffix itself") << "co.uk"
                                                << "co.uk";
        QTest::newRow("private suffix") << "ana.github.io"
                                        << "ana.github.io";
        QTest::newRow("ACE") << "www.xn--bcher-kva.example"
                             << "xn--bcher-kva.example";
        QTest::newRow("IPv4") << "192.0.2.7"
                              << "192.0.2.7";
    }
    void site()
    {
        QFETCH(QString, host);
        QFETCH(QString, site);
        QCOMPARE(MailLinkRules::site(host), site);
    }

    void namesOtherHost_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("warns");
        QTest::newRow("text names another site") << "https://bank.example"
                                                 << "https://evil.example/login" << true;
        QTest::newRow("same site") << "https://bank.example"
                                   << "https://bank.example/login" << false;
        QTest::newRow("www and bare") << "www.bank.example"
                                      << "https://bank.example/" << false;
        QTest::newRow("bare and subdomain") << "bank.example"
                                            << "https://login.bank.example/" << false;
        QTest::newRow("scheme and case differ") << "HTTP://BANK.EXAMPLE"
                                                << "https://bank.example/" << false;
        QTest::newRow("site as a subdomain of another") << "bank.example"
                                                        << "https://bank.example.evil.example/" << true;
        QTest::newRow("site as the user name") << "bank.example"
                                               << "https://bank.example@evil.example/" << true;
        QTest::newRow("sibling under a public suffix") << "a.co.uk"
                                                       << "https://b.co.uk/" << true;
        QTest::newRow("IDN text, ACE link")
            << QString::fromUtf8("bücher.example") << "https://xn--bcher-kva.example/" << false;
        QTest::newRow("look-alike link host")
            << "bank.example" << QString::fromUtf8("https://b\u0430nk.example/") << true;
        QTest::newRow("e-mail text, same domain") << "support@bank.example"
                                                  << "mailto:support@bank.example" << false;
        QTest::newRow("e-mail text, other domain") << "support@bank.example"
                                                   << "mailto:help@evil.example" << true;
        QTest::newRow("host text on a phone link") << "bank.example"
                                                   << "tel:+355691234567" << true;
        QTest::newRow("phone text on a phone link") << "+355 69 123 4567"
                                                    << "tel:+355691234567" << false;
        QTest::newRow("prose") << "Click here"
                               << "https://evil.example/" << false;
        QTest::newRow("file name") << "report.pdf"
                                   << "https://cdn.example/report.pdf" << false;
        QTest::newRow("no text") << ""
                                 << "https://evil.example/" << false;
        QTest::newRow("IP text, host link") << "192.0.2.7"
                                            << "https://evil.example/" << true;
    }
    void namesOtherHost()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        QFETCH(bool, warns);
        QCOMPARE(MailLinkRules::namesOtherHost(text, QUrl(url)), warns);
    }

    void anchors_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QList<MailLinkAnchor>>("anchors");
        QTest::newRow("text, entities, inline tags joined")
            << "<p><a href=\"https://evil.example/?a=1&amp;b=2\" title=\"x>y\"><span>bank</span>"
               "<b>.example</b></a> and <A HREF='mailto:ana@example.com'>Ana &amp; co</A></p>"
            << QList<MailLinkAnchor>{{"https://evil.example/?a=1&b=2", "bank.example"},
                                     {"mailto:ana@example.com", "Ana & co"}};
        QTest::newRow("image alt when there is no text")
            << "<a href=\"https://evil.example/\"><img src=\"data:image/png;base64,AA\" "
               "alt=\"bank.example\"></a>"
            << QList<MailLinkAnchor>{{"https://evil.example/", "bank.example"}};
        QTest::newRow("line breaks separate words")
            << "<a href=\"https://a.example/\">Read<br>more</a><a name=\"top\">no address</a>"
            << QList<MailLinkAnchor>{{"https://a.example/", "Read more"}};
    }
    void anchors()
    {
        QFETCH(QString, html);
        QFETCH(QList<MailLinkAnchor>, anchors);
        QCOMPARE(MailLinkAnchors::collect(html), anchors);
    }

    // Several links to one address: the click is judged by a text that names another site, if any has one.
    void textForAnAddress()
    {
        const QList<MailLinkAnchor> anchors{{"https://evil.example/", "Read more"},
                                            {"https://other.example/", "other.example"},
                                            {"https://evil.example/", "https://bank.example"}};
        QCOMPARE(MailLinkAnchors::textFor(anchors, "https://evil.example/"),
                 QStringLiteral("https://bank.example"));
        QCOMPARE(MailLinkAnchors::textFor(anchors, "https://other.example/"),
                 QStringLiteral("other.example"));
        QCOMPARE(MailLinkAnchors::textFor(anchors, "https://EVIL.example/"),
                 QStringLiteral("https://bank.example"));
        QCOMPARE(MailLinkAnchors::textFor(anchors, "https://nowhere.example/"), QString());
    }

    // A click asks while the preference is on; Open opens, Cancel does not; off, it opens at once.
    void promptAnswers_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("answer"); // "open", "cancel" or "" (no question expected)
        QTest::addColumn<bool>("opened");
        QTest::newRow("asks, Open") << true << "https://bank.example/a"
                                    << "open" << true;
        QTest::newRow("asks, Cancel") << true << "https://bank.example/a"
                                      << "cancel" << false;
        QTest::newRow("mailto asks") << true << "mailto:ana@example.com"
                                     << "open" << true;
        QTest::newRow("tel asks") << true << "tel:+355691234567"
                                  << "cancel" << false;
        QTest::newRow("preference off opens at once") << false << "https://bank.example/a"
                                                      << "" << true;
        QTest::newRow("custom scheme ignored") << true << "myapp://open/1"
                                               << "" << false;
    }
    void promptAnswers()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, url);
        QFETCH(QString, answer);
        QFETCH(bool, opened);
        MailLinkPrompt prompt;
        prompt.setConfirmExternalLinks(confirm);
        QList<QUrl> seen;
        prompt.opener().setOpener([&seen](const QUrl &u, QString *) {
            seen << u;
            return true;
        });
        prompt.activate(QUrl(url), QStringLiteral("text"));
        QCOMPARE(prompt.asking(), !answer.isEmpty());
        if (answer == QLatin1String("open"))
            prompt.confirm();
        else if (answer == QLatin1String("cancel"))
            prompt.cancel();
        QVERIFY(!prompt.asking());
        QCOMPARE(seen, opened ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
        prompt.confirm(); // nothing is pending any more
        QCOMPARE(seen.size(), opened ? 1 : 0);
    }

    void promptQuestion_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("warning");
        QTest::newRow("en, phishing")
            << false << "https://bank.example"
            << "Open link?"
            << "The link text shows bank.example, but the link leads to evil.example.";
        QTest::newRow("sq, phishing")
            << true << "https://bank.example" << QString::fromUtf8("Të hapet lidhja?")
            << QString::fromUtf8("Teksti i lidhjes tregon bank.example, por lidhja të çon te evil.example.");
        QTest::newRow("en, plain text") << false << "Log in"
                                        << "Open link?"
                                        << "";
    }
    void promptQuestion()
    {
        QFETCH(bool, albanian);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, warning);
        MailLinkPrompt prompt;
        prompt.setAlbanian(albanian);
        QSignalSpy question(&prompt, &MailLinkPrompt::questionChanged);
        prompt.activate(QUrl(QStringLiteral("https://ana:pw@evil.example/login")), text);
        QCOMPARE(question.size(), 1);
        QVERIFY(prompt.asking());
        QCOMPARE(prompt.destination(), QStringLiteral("https://ana@evil.example/login"));
        QCOMPARE(prompt.texts().value(QStringLiteral("title")).toString(), title);
        QCOMPARE(prompt.hostWarning(), !warning.isEmpty());
        QCOMPARE(prompt.warningText(), warning);
        QCOMPARE(prompt.texts().value(QStringLiteral("open")).toString(),
                 albanian ? QStringLiteral("Hap") : QStringLiteral("Open"));
        QCOMPARE(prompt.texts().value(QStringLiteral("cancel")).toString(),
                 albanian ? QStringLiteral("Anulo") : QStringLiteral("Cancel"));
    }

    // A link no application took is reported in the user's language (and still logged).
    void aFailedOpenIsReported_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<QString>("message");
        QTest::newRow("en") << false << "The link could not be opened.";
        QTest::newRow("sq") << true << QString::fromUtf8("Lidhja nuk mund të hapej.");
    }
    void aFailedOpenIsReported()
    {
        QFETCH(bool, albanian);
        QFETCH(QString, message);
        MailLinkPrompt prompt;
        prompt.setAlbanian(albanian);
        prompt.opener().setOpener([](const QUrl &, QString *error) {
            *error = QStringLiteral("no application for https");
            return false;
        });
        QSignalSpy failed(&prompt, &MailLinkPrompt::openFailed);
        prompt.activate(QUrl(QStringLiteral("https://bank.example/")));
        prompt.confirm();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), message);

        prompt.activate(QUrl(QStringLiteral("myapp://open/1"))); // ignored, not a failure
        QVERIFY(!prompt.asking());
        QCOMPARE(failed.size(), 1);
    }

    // The native rendering reports the address only: the prompt judges it by the rendering's link text.
    void nativeClicksFindTheirText()
    {
        MailLinkPrompt prompt;
        prompt.setNativeAnchors(MailLinkAnchors::collect(
            QStringLiteral("<a href=\"https://evil.example/login?a=1&amp;b=2\">https://bank.example</a>")));
        prompt.activateNative(QStringLiteral("https://evil.example/login?a=1&b=2"));
        QVERIFY(prompt.asking());
        QVERIFY(prompt.hostWarning());
        QCOMPARE(prompt.destination(), QStringLiteral("https://evil.example/login?a=1&b=2"));
    }

    // The web view's script sends the link's text along; it arrives on one line and cut.
    void webLinksCarryTheirText()
    {
        MailHtmlViewController controller;
        QSignalSpy links(&controller, &MailHtmlViewController::linkActivated);
        controller.handleMessage(
            QVariantMap{{QStringLiteral("url"), QStringLiteral("https://evil.example/")},
                        {QStringLiteral("text"), QStringLiteral(" https://bank.example\n")}});
        controller.handleMessage(QVariantMap{{QStringLiteral("url"), QStringLiteral("https://a.example/")},
                                             {QStringLiteral("text"), QString(5000, QLatin1Char('x'))}});
        controller.handleMessage(QStringLiteral("https://b.example/"));
        QCOMPARE(links.size(), 3);
        QCOMPARE(links.at(0).at(1).toString(), QStringLiteral("https://bank.example"));
        QCOMPARE(links.at(1).at(1).toString().size(), MailLinkRules::kMaxVisibleText);
        QCOMPARE(links.at(2).at(1).toString(), QString());
        QVERIFY(controller.linkAndScrollScript().contains(QStringLiteral("text: text.slice(0, 2000)")));
    }
};

QTEST_GUILESS_MAIN(TestLinkRules)
#include "tst_link_rules.moc"
