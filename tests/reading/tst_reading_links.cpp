// Links of a message body as a user meets them in the reading pane (native renderer, VONTARI_HEADLESS):
// a click asks first, showing the real address and a warning when the link's text names another site;
// Open and Enter open it, Cancel and Escape do not; with the preference off a click opens at once; a very
// long address stays inside the dialog; a link no application takes is reported on the pane's snack bar.
// The tests hand in their own opener and save screenshots of the question.
#include "features/reading/body/mail_html_reader_model.h"
#include "features/reading/reading_pane_model.h"
#include "reading_pane_fixture.h"
#include "reading_test_message.h"

#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>

namespace {

using ReadingPaneFixture::kAccount;
using ReadingPaneFixture::Pane;

const QString kPhishing = QStringLiteral("https://evil.example/login");
const QString kHelp = QStringLiteral("https://bank.example/help");
const QString kLong = QStringLiteral("https://bank.example/track?id=") + QString(10000, QLatin1Char('a'));

// An HTML message with a link whose text names another site, an honest one and one with a very long
// address (the body travels in Base64: MIME lines stay short).
UnifiedMailItem linksMessage()
{
    const QString html = "<html><body><p>Dear customer,</p>"
                         "<p><a href=\"" +
                         kPhishing +
                         "\">https://bank.example</a></p>"
                         "<p><a href=\"" +
                         kHelp +
                         "\">Help centre</a></p>"
                         "<p><a href=\"" +
                         kLong + "\">Track your parcel</a></p></body></html>";
    QByteArray body = html.toUtf8().toBase64();
    for (qsizetype at = 76; at < body.size(); at += 78)
        body.insert(at, "\r\n");
    const QByteArray mime = "From: Bank <news@bank.example>\r\n"
                            "To: me@vontari.test\r\n"
                            "Subject: Your account\r\n"
                            "Date: Wed, 16 Dec 2026 08:00:00 +0000\r\n"
                            "MIME-Version: 1.0\r\n"
                            "Content-Type: text/html; charset=utf-8\r\n"
                            "Content-Transfer-Encoding: base64\r\n\r\n" +
                            body + "\r\n";
    return UnifiedMailItem(kAccount, QStringLiteral("INBOX"), ReadingTestMessage::parse(mime, 11));
}

// The pane showing the links message, its reader's opener recording and answering with `succeeds`.
struct LinkPane {
    Pane pane;
    MailHtmlReaderModel *reader = nullptr;
    QObject *dialog = nullptr;
    QList<QUrl> opened;
    bool succeeds = true;

    LinkPane(bool albanian, bool confirmExternalLinks) : pane(QSize(1000, 800), false, albanian)
    {
        pane.model.setPrivacy(PrivacyPreferences().copyWith({}, {}, confirmExternalLinks));
        pane.model.setItem(linksMessage());
    }

    // Waits for the native rendering and hands the reader our opener.
    bool ready()
    {
        QQuickItem *readerItem = nullptr;
        if (!QTest::qWaitFor([this, &readerItem] {
                readerItem = pane.find(QStringLiteral("readingReader"));
                reader = pane.model.reader();
                return readerItem && !reader->processing() && !reader->nativeHtml().isEmpty();
            }))
            return false;
        reader->linkOpener().setOpener([this](const QUrl &url, QString *error) {
            opened << url;
            if (!succeeds)
                *error = QStringLiteral("no application for ") + url.scheme();
            return succeeds;
        });
        dialog = readerItem->findChild<QObject *>(QStringLiteral("mailLinkDialog"));
        return dialog != nullptr;
    }

    // Clicks the link to href where the rendering draws it.
    bool clickLink(const QString &href)
    {
        QQuickItem *body = pane.find(QStringLiteral("readerNativeBody"));
        if (!body || !QTest::qWaitFor([body] { return body->height() > 0; }))
            return false;
        for (qreal y = 2; y < body->height(); y += 4) {
            for (qreal x = 2; x < body->width(); x += 6) {
                QString link;
                QMetaObject::invokeMethod(body, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x),
                                          Q_ARG(qreal, y));
                if (link != href)
                    continue;
                const QPointF scene = body->mapToScene(QPointF(x, y));
                QTest::mouseClick(&pane.window, Qt::LeftButton, {}, scene.toPoint());
                return true;
            }
        }
        return false;
    }
    bool dialogShown() const { return dialog->property("visible").toBool(); }
};

} // namespace

class ReadingLinksTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    // The classic trick: the text shows one bank, the link goes elsewhere. The dialog says where, warns,
    // and Open (the button or Enter) hands the link on.
    void aClickAsksWithTheRealAddress_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("warning");
        QTest::newRow("en, Open button")
            << false << false << "Open link?"
            << "The link text shows bank.example, but the link leads to evil.example.";
        QTest::newRow("sq, Enter")
            << true << true << QString::fromUtf8("Të hapet lidhja?")
            << QString::fromUtf8("Teksti i lidhjes tregon bank.example, por lidhja të çon te evil.example.");
    }
    void aClickAsksWithTheRealAddress()
    {
        QFETCH(bool, albanian);
        QFETCH(bool, byKey);
        QFETCH(QString, title);
        QFETCH(QString, warning);
        LinkPane links(albanian, true);
        QVERIFY(links.pane.root);
        QVERIFY(links.ready());
        QVERIFY(links.clickLink(kPhishing));
        QTRY_VERIFY(links.dialogShown());
        QTRY_VERIFY(links.pane.shown(QStringLiteral("linkDialogTitle")));
        QCOMPARE(links.pane.text(QStringLiteral("linkDialogTitle")), title);
        QCOMPARE(links.pane.text(QStringLiteral("linkDialogAddress")), kPhishing);
        QVERIFY(links.pane.shown(QStringLiteral("linkDialogWarning")));
        QCOMPARE(links.pane.text(QStringLiteral("linkDialogWarningText")), warning);
        QVERIFY(links.opened.isEmpty());
        links.pane.shoot(QStringLiteral("reading_link_question_") +
                         (albanian ? QStringLiteral("sq") : QStringLiteral("en")));

        if (byKey)
            QTest::keyClick(&links.pane.window, Qt::Key_Return);
        else
            links.pane.click(QStringLiteral("linkDialogOpen"));
        QTRY_VERIFY(!links.dialogShown());
        QCOMPARE(links.opened, QList<QUrl>{QUrl(kPhishing)});
    }

    // An honest link asks without a warning; Cancel and Escape leave it where it is.
    void cancelAndEscapeOpenNothing()
    {
        LinkPane links(false, true);
        QVERIFY(links.pane.root);
        QVERIFY(links.ready());
        QVERIFY(links.clickLink(kHelp));
        QTRY_VERIFY(links.dialogShown());
        QTRY_VERIFY(links.pane.shown(QStringLiteral("linkDialogAddress")));
        QCOMPARE(links.pane.text(QStringLiteral("linkDialogAddress")), kHelp);
        QVERIFY(!links.pane.shown(QStringLiteral("linkDialogWarning")));
        links.pane.click(QStringLiteral("linkDialogCancel"));
        QTRY_VERIFY(!links.dialogShown());

        QVERIFY(links.clickLink(kHelp));
        QTRY_VERIFY(links.dialogShown());
        QTest::keyClick(&links.pane.window, Qt::Key_Escape);
        QTRY_VERIFY(!links.dialogShown());
        QVERIFY(!links.reader->links()->asking());
        QVERIFY(links.opened.isEmpty());
    }

    // A 10,000-character address is shown elided, inside the dialog and the window.
    void aVeryLongAddressStaysInside()
    {
        LinkPane links(false, true);
        QVERIFY(links.pane.root);
        QVERIFY(links.ready());
        QVERIFY(links.clickLink(kLong));
        QTRY_VERIFY(links.dialogShown());
        QTRY_VERIFY(links.pane.shown(QStringLiteral("linkDialogAddress")));
        const QString shown = links.pane.text(QStringLiteral("linkDialogAddress"));
        QVERIFY2(shown.size() <= 300, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.startsWith(QStringLiteral("https://bank.example/track?id=aaa")));
        QQuickItem *open = links.pane.find(QStringLiteral("linkDialogOpen"));
        QVERIFY(open);
        const QPointF bottom = open->mapToScene(QPointF(open->width(), open->height()));
        QVERIFY2(bottom.y() <= links.pane.window.height() && bottom.x() <= links.pane.window.width(),
                 qPrintable(QStringLiteral("%1,%2").arg(bottom.x()).arg(bottom.y())));
        links.pane.shoot(QStringLiteral("reading_link_long_en"));
        links.pane.click(QStringLiteral("linkDialogOpen"));
        QTRY_COMPARE(links.opened, QList<QUrl>{QUrl(kLong)});
    }

    // With "confirm_external_links" off, a click opens at once, as it always did.
    void withThePreferenceOffALinkOpensAtOnce()
    {
        LinkPane links(false, false);
        QVERIFY(links.pane.root);
        QVERIFY(links.ready());
        QVERIFY(links.clickLink(kPhishing));
        QTRY_COMPARE(links.opened, QList<QUrl>{QUrl(kPhishing)});
        QVERIFY(!links.dialogShown());
    }

    // No application took the link: the pane says so in the user's language.
    void aLinkThatCannotBeOpenedIsReported_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        QTest::newRow("en, after the question") << false << true << "The link could not be opened.";
        QTest::newRow("sq, preference off")
            << true << false << QString::fromUtf8("Lidhja nuk mund të hapej.");
    }
    void aLinkThatCannotBeOpenedIsReported()
    {
        QFETCH(bool, albanian);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        LinkPane links(albanian, confirm);
        QVERIFY(links.pane.root);
        QVERIFY(links.ready());
        links.succeeds = false;
        QSignalSpy snacks(&links.pane.model, &ReadingPaneModel::snack);
        QVERIFY(links.clickLink(kHelp));
        if (confirm) {
            QTRY_VERIFY(links.dialogShown());
            links.pane.click(QStringLiteral("linkDialogOpen"));
        }
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), message);
        QCOMPARE(links.opened, QList<QUrl>{QUrl(kHelp)});
    }
};

QTEST_MAIN(ReadingLinksTest)
#include "tst_reading_links.moc"
