// The reading pane as a user meets it: ReadingPane.qml offscreen over a model fed with a real parsed
// message, driven by objectName. Checks the header texts, the attachment cards, the unsafe-attachment
// question and the preview, and saves screenshots (English and Albanian, wide and narrow).
#include "features/reading/body/mail_html_reader_model.h"
#include "features/reading/reading_pane_model.h"
#include "foundation/localization.h"
#include "mail/store/attachments/attachment_cache_manager.h"
#include "mailbox/reading/attachment_service.h"
#include "reading_pane_fixture.h"
#include "reading_test_message.h"
#include "support/material_icon_check.h"
#include "support/test_env.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include <memory>

namespace {

using ReadingPaneFixture::kAccount;
using ReadingPaneFixture::Pane;

// Wraps the parsed newsletter test message in a unified item for the fixture account's INBOX. Most
// cases use it because it has a plain body, recipients, an unsubscribe header and four
// attachments, one of them blocked.
UnifiedMailItem newsletter()
{
    return UnifiedMailItem(kAccount, QStringLiteral("INBOX"),
                           ReadingTestMessage::parse(ReadingTestMessage::newsletterMime(), 7));
}

} // namespace

class ReadingPaneScreenTest : public QObject {
    Q_OBJECT

private slots:
    // The Material style has to be set before any Pane loads its QML, because Qt Quick Controls
    // picks the style when the first Controls import is resolved. Every case below builds its Pane
    // after this slot has run.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void emptyPane()
    {
        // The Pane arguments are window size, mobile layout and Albanian, so this is an English
        // wide pane with no item set. That is the state in which the empty-state text should
        // appear.
        Pane pane(QSize(900, 700), false, false);
        QVERIFY(pane.root);
        // QTRY_VERIFY polls until the QML has laid out and shown the item, because the scene is
        // not ready right after construction.
        QTRY_VERIFY(pane.shown(QStringLiteral("readingEmptyText")));
        QCOMPARE(pane.text(QStringLiteral("readingEmptyText")),
                 QStringLiteral("Select an email to read it."));
        pane.shoot(QStringLiteral("reading_empty_en"));
    }

    // Four rows cover every mix of language and layout. The wide rows use 1000 by 800, and the
    // narrow ones use 420 by 860 with the mobile layout switched on.
    void headerAndCards_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<QSize>("size");
        QTest::newRow("en wide") << false << false << QSize(1000, 800);
        QTest::newRow("sq wide") << true << false << QSize(1000, 800);
        QTest::newRow("en narrow") << false << true << QSize(420, 860);
        QTest::newRow("sq narrow") << true << true << QSize(420, 860);
    }
    void headerAndCards()
    {
        QFETCH(bool, albanian);
        QFETCH(bool, mobile);
        QFETCH(QSize, size);
        Pane pane(size, mobile, albanian);
        QVERIFY(pane.root);
        // Setting the item is what replaces the empty state with the header. The wait that follows
        // covers the asynchronous update of the scene.
        pane.model.setItem(newsletter());
        QTRY_VERIFY(pane.shown(QStringLiteral("readingSubject")));
        QVERIFY(!pane.shown(QStringLiteral("readingEmptyText")));
        QCOMPARE(pane.text(QStringLiteral("readingSubject")),
                 QStringLiteral("Raporti tremujor dhe takimi i së hënë"));
        // The sender is read through its plainText property rather than pane.text. The expected
        // value has two spaces between the display name and the bracketed address.
        QCOMPARE(pane.find(QStringLiteral("readingSender"))->property("plainText").toString(),
                 QStringLiteral("Arta Krasniqi  <arta@lajme.example.org>"));
        // The date label must show exactly the model's fullDate. The next line keeps this from
        // passing trivially when both are empty.
        QCOMPARE(pane.text(QStringLiteral("readingDate")), pane.model.fullDate());
        QVERIFY(!pane.model.fullDate().isEmpty());
        // Only the start is checked: the localised "To:" prefix followed by the first recipient.
        // Any further recipients may follow.
        const QString to = albanian ? QStringLiteral("Për: ") : QStringLiteral("To: ");
        QVERIFY(
            pane.text(QStringLiteral("readingRecipients")).startsWith(to + QStringLiteral("Besnik Hoxha")));
        QCOMPARE(pane.text(QStringLiteral("readingAttachmentLink")),
                 albanian ? QStringLiteral("4 bashkëngjitje") : QStringLiteral("4 attachments"));
        // The newsletter has a plain body, so the plain text item is the one shown here.
        QVERIFY(pane.shown(QStringLiteral("readingPlainBody")));
        // Every line of the plain body at 1.55 times its height.
        const auto *document = pane.find(QStringLiteral("readingPlainBody"))
                                   ->property("textDocument")
                                   .value<QQuickTextDocument *>();
        // More than one block is required so that the loop below actually checks several
        // paragraphs.
        QVERIFY(document && document->textDocument()->blockCount() > 1);
        // The line height is applied after the text is set, so the test first waits until the last
        // block has it. It then checks every block. A value of 155 with ProportionalHeight means
        // 155 percent.
        QTRY_COMPARE(document->textDocument()->lastBlock().blockFormat().lineHeight(), 155.0);
        for (QTextBlock block = document->textDocument()->begin(); block.isValid(); block = block.next()) {
            QCOMPARE(block.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
            QCOMPARE(block.blockFormat().lineHeight(), 155.0);
        }
        // The back button and the narrow reply button appear only in the mobile layout, and the
        // wide reply button only outside it.
        QCOMPARE(pane.shown(QStringLiteral("readingBackButton")), mobile);
        QCOMPARE(pane.shown(QStringLiteral("replyButtonNarrow")), mobile);
        QCOMPARE(pane.shown(QStringLiteral("replyButton")), !mobile);
        // The reply buttons sit 28 below the body.
        QQuickItem *body = pane.find(QStringLiteral("readingPlainBody"));
        QQuickItem *reply =
            pane.find(mobile ? QStringLiteral("replyButtonNarrow") : QStringLiteral("replyButton"));
        // This takes the reply button's top edge in scene coordinates minus the body's bottom
        // edge. For example, a body ending at y 500 needs the button to start at y 528. It is a
        // QTRY because the layout may still be settling.
        QTRY_COMPARE(reply->mapToScene(QPointF(0, 0)).y() - body->mapToScene(QPointF(0, body->height())).y(),
                     28.0);
        // Details start collapsed, so no attachment card exists or shows yet.
        QVERIFY(!pane.shown(QStringLiteral("attachmentCard0")));
        // The suffix keeps the four rows' screenshots apart. For example, the Albanian narrow row
        // gives reading_collapsed_sq_narrow.
        const QString suffix =
            QLatin1String(albanian ? "_sq" : "_en") + QLatin1String(mobile ? "_narrow" : "_wide");
        pane.shoot(QStringLiteral("reading_collapsed") + suffix);

        // The link opens the details: unsubscribe and one card per attachment.
        pane.click(QStringLiteral("readingAttachmentLink"));
        // The click goes through the real UI, and the test then confirms the model state flipped
        // as well as the view.
        QTRY_VERIFY(pane.model.readerDetailsExpanded());
        // Waiting for the fourth card (index 3) means all four cards have been created.
        QTRY_VERIFY(pane.shown(QStringLiteral("attachmentCard3")));
        QVERIFY(pane.shown(QStringLiteral("readingUnsubscribeButton")));
        QCOMPARE(pane.text(QStringLiteral("readingUnsubscribeButton")),
                 albanian ? QStringLiteral("Çregjistrohu nga kjo listë") : QStringLiteral("Unsubscribe"));
        QCOMPARE(pane.text(QStringLiteral("readingAttachmentsTitle")),
                 albanian ? QStringLiteral("Bashkëngjitje (4)") : QStringLiteral("Attachments (4)"));
        const QStringList names{QStringLiteral("raporti.pdf"), QStringLiteral("grafiku.png"),
                                QStringLiteral("shenimet.txt"), QStringLiteral("invoice.pdf.exe")};
        // The cards follow the attachment order. Only index 3, the double-extension executable, is
        // blocked. Each card stays within 380 wide even in the 1000-wide window.
        for (int i = 0; i < 4; ++i) {
            QQuickItem *card = pane.find(QStringLiteral("attachmentCard%1").arg(i));
            QVERIFY(card);
            QCOMPARE(card->property("name").toString(), names.at(i));
            QCOMPARE(card->property("blocked").toBool(), i == 3);
            QVERIFY(card->width() <= 380);
        }
        // The warning is looked up inside the blocked card itself, so a warning elsewhere on the
        // pane would not satisfy the check.
        QQuickItem *warning = Pane::findVisual(pane.find(QStringLiteral("attachmentCard3")),
                                               QStringLiteral("attachmentWarning"));
        QVERIFY(warning && warning->isVisible());
        QCOMPARE(warning->property("text").toString(),
                 albanian ? QStringLiteral("Paralajmërim sigurie") : QStringLiteral("Security warning"));
        // Every icon on the pane (toolbar, details toggle, cards, reply buttons) has its glyph.
        QCOMPARE(iconsWithoutGlyph(pane.window.contentItem()), QStringList());
        pane.shoot(QStringLiteral("reading_expanded") + suffix);
    }

    // An action on a blocked attachment asks first: Cancel does nothing, Continue goes on.
    void unsafeAttachmentAsksFirst()
    {
        Pane pane(QSize(1000, 800), false, false);
        pane.model.setItem(newsletter());
        // The details are expanded through the model rather than the link, because this case is
        // about the dialog, not the toggle.
        pane.model.expandDetails();
        QTRY_VERIFY(pane.shown(QStringLiteral("attachmentCard3")));
        QQuickItem *card = pane.find(QStringLiteral("attachmentCard3"));
        QQuickItem *open = Pane::findVisual(card, QStringLiteral("attachmentOpenButton"));
        QVERIFY(open);
        // A real mouse click at the centre of the Open button, mapped to scene coordinates,
        // exercises the same path a user would take.
        const QPointF center = open->mapToScene(QPointF(open->width() / 2, open->height() / 2));
        QTest::mouseClick(&pane.window, Qt::LeftButton, {}, center.toPoint());
        // The dialog is fetched by name through pane.popup. The same object is watched across both
        // attempts below.
        QObject *dialog = pane.popup(QStringLiteral("unsafeAttachmentDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QTRY_VERIFY(pane.shown(QStringLiteral("unsafeAttachmentTitle")));
        QCOMPARE(pane.text(QStringLiteral("unsafeAttachmentTitle")),
                 QStringLiteral("Potentially unsafe attachment"));
        QCOMPARE(pane.text(QStringLiteral("unsafeAttachmentName")), QStringLiteral("invoice.pdf.exe"));
        // The warning names the risk of opening it.
        QVERIFY(pane.shown(QStringLiteral("unsafeAttachmentRisk")));
        QVERIFY(pane.text(QStringLiteral("unsafeAttachmentRisk"))
                    .startsWith(QStringLiteral("Opening this file can start a program on your computer")));
        pane.shoot(QStringLiteral("reading_unsafe_attachment_en"));
        pane.click(QStringLiteral("unsafeAttachmentCancel"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // After Cancel, the fixture's attachment service must have recorded nothing as opened.
        QVERIFY(pane.attachments.opened.isEmpty());

        // The second attempt calls the root's runAttachmentAction directly with index 3 and
        // "open". This shows that the programmatic path raises the same question as the click.
        QVERIFY(QMetaObject::invokeMethod(pane.root, "runAttachmentAction", Q_ARG(QVariant, 3),
                                          Q_ARG(QVariant, QStringLiteral("open"))));
        QTRY_VERIFY(dialog->property("visible").toBool());
        QTRY_VERIFY(pane.shown(QStringLiteral("unsafeAttachmentContinue")));
        pane.click(QStringLiteral("unsafeAttachmentContinue"));
        // Continue must lead to exactly one open, and it must be of the blocked file.
        QTRY_COMPARE(pane.attachments.opened.size(), 1);
        QVERIFY(pane.attachments.opened.first().endsWith(QStringLiteral("invoice.pdf.exe")));
        // Once the open finishes, no attachment key may be left marked busy, or its card would
        // stay in a busy state.
        QTRY_VERIFY(pane.model.busyAttachmentKeys().isEmpty());
    }

    // Save from the preview of a blocked attachment asks first, like every other way to save it.
    void saveFromPreviewAsksFirst()
    {
        Pane pane(QSize(1000, 800), false, false);
        MailMessageItem::Fields fields;
        fields.subject = QStringLiteral("Photo");
        // A PNG announced as JPEG: previewable, but its type does not match its name.
        const QByteArray png = ReadingTestMessage::pngBytes();
        // The content is PNG bytes, but the declared type is image/jpeg. That mismatch is what
        // makes the model report the attachment as blocked, even though it can still be previewed.
        fields.attachments = {
            MailAttachmentItem{QStringLiteral("foto.png"), QStringLiteral("image/jpeg"), png.size(), png}};
        pane.model.setItem(UnifiedMailItem(kAccount, QStringLiteral("INBOX"), MailMessageItem(fields)));
        QVERIFY(pane.model.attachmentBlocked(0));
        // The preview popup is looked up before previewAttachment is called, and its visibility is
        // then awaited.
        QObject *preview = pane.popup(QStringLiteral("attachmentPreviewDialog"));
        pane.model.previewAttachment(0);
        QTRY_VERIFY(preview->property("visible").toBool());
        QTRY_VERIFY(pane.shown(QStringLiteral("previewSaveButton")));
        pane.click(QStringLiteral("previewSaveButton"));
        QObject *unsafe = pane.popup(QStringLiteral("unsafeAttachmentDialog"));
        QTRY_VERIFY(unsafe->property("visible").toBool());
        // The question dialog records which action it is guarding. Here it must be "save", so
        // Continue would save rather than open.
        QCOMPARE(unsafe->property("action").toString(), QStringLiteral("save"));
    }

    void textPreview()
    {
        // This is an Albanian wide pane. Index 2 is the text attachment shenimet.txt, whose
        // content starts with the Albanian heading checked below.
        Pane pane(QSize(1000, 800), false, true);
        pane.model.setItem(newsletter());
        QObject *dialog = pane.popup(QStringLiteral("attachmentPreviewDialog"));
        QVERIFY(dialog);
        pane.model.previewAttachment(2);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QTRY_VERIFY(pane.shown(QStringLiteral("previewText")));
        QVERIFY(pane.text(QStringLiteral("previewText")).startsWith(QStringLiteral("Shënime nga takimi")));
        QCOMPARE(pane.text(QStringLiteral("previewFileName")), QStringLiteral("shenimet.txt"));
        pane.shoot(QStringLiteral("reading_preview_text_sq"));
    }

    // A small picture stays at its size; a large one is fitted into the view and decoded at that size. Both
    // sit in the middle of the view.
    void imagePreview_data()
    {
        // Each row gives the pixel size of the generated PNG and the name of its screenshot.
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("shot");
        QTest::newRow("small") << QSize(64, 40) << "reading_preview_image_en";
        QTest::newRow("large") << QSize(3000, 2000) << "reading_preview_large_image_en";
    }
    void imagePreview()
    {
        QFETCH(QSize, picture);
        QFETCH(QString, shot);
        Pane pane(QSize(1000, 800), false, false);
        MailMessageItem::Fields fields;
        fields.subject = QStringLiteral("Photo");
        const QByteArray png = ReadingTestMessage::pngBytes(picture);
        fields.attachments = {
            MailAttachmentItem{QStringLiteral("foto.png"), QStringLiteral("image/png"), png.size(), png}};
        pane.model.setItem(UnifiedMailItem(kAccount, QStringLiteral("INBOX"), MailMessageItem(fields)));
        QObject *dialog = pane.popup(QStringLiteral("attachmentPreviewDialog"));
        pane.model.previewAttachment(0);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QTRY_VERIFY(pane.shown(QStringLiteral("previewImage")));
        QQuickItem *view = pane.find(QStringLiteral("previewImage"));
        QQuickItem *image = pane.find(QStringLiteral("previewImageItem"));
        QVERIFY(view && image);
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        // The scale never exceeds 1, so small pictures are not enlarged. For 64 by 40 in a larger
        // view, the scale is 1. For 3000 by 2000 in a view of 960 by 700, it is min(1, 0.32, 0.35)
        // = 0.32, giving 960 by 640.
        const double scale =
            std::min({1.0, view->width() / picture.width(), view->height() / picture.height()});
        const QSizeF shown(picture.width() * scale, picture.height() * scale);
        QCOMPARE(image->size(), shown);
        // sourceSize equal to the shown size means the image was decoded at the display size, not
        // at its full resolution.
        QCOMPARE(image->property("sourceSize").toSize(), shown.toSize());
        // The image's centre is mapped into the view's coordinates and must land on the view's
        // centre in both directions.
        const QPointF centre = image->mapToItem(view, QPointF(image->width() / 2, image->height() / 2));
        QCOMPARE(centre, QPointF(view->width() / 2, view->height() / 2));
        pane.shoot(shot);
    }

    void pdfPreview()
    {
        Pane pane(QSize(1000, 800), false, false);
        pane.model.setItem(newsletter());
        QObject *dialog = pane.popup(QStringLiteral("attachmentPreviewDialog"));
        // Index 0 is raporti.pdf from the newsletter.
        pane.model.previewAttachment(0);
        QTRY_VERIFY(dialog->property("visible").toBool());
        // The test waits for either outcome, so the screenshot is taken even when rendering fails.
        // Only after that does it require success.
        QTRY_VERIFY(pane.shown(QStringLiteral("pdfPreviewView")) ||
                    pane.shown(QStringLiteral("pdfPreviewFailure")));
        pane.shoot(QStringLiteral("reading_preview_pdf_en"));
        QVERIFY(!pane.shown(QStringLiteral("pdfPreviewFailure")));
        QVERIFY(pane.shown(QStringLiteral("pdfPreviewView")));
    }

    void brokenPdfPreview()
    {
        // This pane is Albanian, so the failure message below is compared in Albanian.
        Pane pane(QSize(1000, 800), false, true);
        MailMessageItem::Fields fields;
        fields.subject = QStringLiteral("Broken");
        // The bytes start with a PDF header but are not a valid document, which drives the preview
        // into its failure state.
        const QByteArray junk("%PDF-1.4 this is not really a PDF");
        fields.attachments = {MailAttachmentItem{QStringLiteral("broken.pdf"),
                                                 QStringLiteral("application/pdf"), junk.size(), junk}};
        pane.model.setItem(UnifiedMailItem(kAccount, QStringLiteral("INBOX"), MailMessageItem(fields)));
        QObject *dialog = pane.popup(QStringLiteral("attachmentPreviewDialog"));
        pane.model.previewAttachment(0);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QTRY_VERIFY(pane.shown(QStringLiteral("pdfPreviewFailure")));
        QCOMPARE(pane.text(QStringLiteral("pdfPreviewFailure")),
                 QStringLiteral("Ky PDF nuk shfaqet dot këtu. Përdor Hap ose Ruaj."));
        pane.shoot(QStringLiteral("reading_preview_pdf_failure_sq"));
    }

    // Without the web view, an HTML body is shown by the reader's native form inside the column.
    void htmlBodyWithoutWebView()
    {
        Pane pane(QSize(1000, 800), false, false);
        pane.model.setItem(UnifiedMailItem(kAccount, QStringLiteral("INBOX"),
                                           ReadingTestMessage::parse(ReadingTestMessage::htmlMime(), 9)));
        // For an HTML message, the reader item replaces the plain body.
        QTRY_VERIFY(pane.shown(QStringLiteral("readingReader")));
        QVERIFY(!pane.shown(QStringLiteral("readingPlainBody")));
        QCOMPARE(pane.text(QStringLiteral("readingSubject")), QStringLiteral("Welcome"));
        // The recipients line uses the same prefix format as for plain messages.
        QCOMPARE(pane.text(QStringLiteral("readingRecipients")), QStringLiteral("To: me@vontari.test"));
        pane.shoot(QStringLiteral("reading_html_native_en"));
    }

    // What happens around the body on the screen (the theme, the language, the details, the flag, the
    // opening state) neither sanitises it again nor renders it anew; every layout shows the pane's reader.
    void changesAroundTheBodyLeaveItAlone()
    {
        Pane pane(QSize(1000, 800), false, false);
        const UnifiedMailItem item(kAccount, QStringLiteral("INBOX"),
                                   ReadingTestMessage::parse(ReadingTestMessage::htmlMime(), 9));
        pane.model.setItem(item);
        QTRY_VERIFY(pane.shown(QStringLiteral("readingReader")));
        MailHtmlReaderModel *reader = pane.model.reader();
        // The test waits until sanitising has finished and native HTML exists, so the counters
        // read next are stable.
        QTRY_VERIFY(!reader->processing() && !reader->nativeHtml().isEmpty());
        QCOMPARE(pane.find(QStringLiteral("readingReader"))->property("model").value<QObject *>(), reader);
        // Both counters are snapshotted here. Each change below must leave them unchanged.
        const int runs = reader->sanitiserRuns();
        const int updates = reader->contentUpdates();

        // The theme is switched by evaluating a JavaScript assignment in the root item's QML
        // context.
        QQmlExpression(qmlContext(pane.root), pane.root, QStringLiteral("Theme.dark = true")).evaluate();
        // The language is changed both in the app's text lookup and in the pane fixture. The next
        // wait confirms that the header was retranslated.
        AppText::use(QStringLiteral("sq"));
        pane.setLanguage(true);
        QTRY_COMPARE(pane.text(QStringLiteral("readingRecipients")), QStringLiteral("Për: me@vontari.test"));
        pane.model.toggleDetails();
        // The same message is set again with its two flags changed by copyWith. The isFlagged
        // check below shows that the flag change took effect.
        pane.model.setItem(item.withMessage(item.message().copyWith(true, true)));
        // Toggling the opening state on and off must not trigger a new render of the body either.
        pane.model.setOpening(true);
        pane.model.setOpening(false);
        QTRY_VERIFY(pane.model.isFlagged() && !reader->processing());
        QCOMPARE(reader->sanitiserRuns(), runs);
        QCOMPARE(reader->contentUpdates(), updates);
        QVERIFY(pane.shown(QStringLiteral("readingReader")));
        // The reader item must still be bound to the very same model object, not a replacement.
        QCOMPARE(pane.find(QStringLiteral("readingReader"))->property("model").value<QObject *>(), reader);
    }

    void toolbarActions()
    {
        Pane pane(QSize(1000, 800), false, false);
        pane.model.setItem(newsletter());
        // The spy records every actionRequested emission from the model.
        QSignalSpy actions(&pane.model, &ReadingPaneModel::actionRequested);
        // Seven toolbar and reply buttons are clicked in order, and each one must emit exactly one
        // request.
        for (const char *name : {"readingArchiveButton", "readingDeleteButton", "readingUnreadButton",
                                 "readingFlagButton", "replyButton", "replyAllButton", "forwardButton"})
            pane.click(QString::fromLatin1(name));
        QCOMPARE(actions.size(), 7);
        // The fourth emission comes from the flag button, and its first argument names the action
        // "flag".
        QCOMPARE(actions.at(3).at(0).toString(), QStringLiteral("flag"));
        // After the click, the tip still offers to add the flag.
        QCOMPARE(pane.find(QStringLiteral("readingFlagButton"))->property("tip").toString(),
                 QStringLiteral("Add flag"));
        // The edit-draft button stays hidden for this message.
        QVERIFY(!pane.shown(QStringLiteral("readingEditDraftButton")));
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test, feeding the data
// rows to the data-driven ones.
QTEST_MAIN(ReadingPaneScreenTest)
#include "tst_reading_pane.moc"
