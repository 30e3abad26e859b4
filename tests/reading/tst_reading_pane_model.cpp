// The reading pane's model over real parsed messages: header texts, attachment rows, the per-message state,
// message actions, and attachment actions over the real attachment cache in temporary folders.
#include "features/reading/image_preview_fit.h"
#include "features/reading/reading_pane_model.h"
#include "foundation/localization.h"
#include "foundation/storage/privacy_preferences.h"
#include "mail/store/attachments/attachment_cache_manager.h"
#include "mailbox/reading/attachment_service.h"
#include "mailbox/reading/reading_pane_texts.h"
#include "reading_test_message.h"
#include "recording_attachment_service.h"
#include "support/run_task.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using TestTask::run;

namespace {

// Account address shared by every item built in this file, so items differ only by folder, uid and
// message content.
const QString kAccount = QStringLiteral("me@vontari.test");

// Builds an item from the parsed newsletter MIME; the uid sets the unique key, so perMessageState
// uses 7 and 8 for two different messages, and the folder lets messageActions open it as a draft.
UnifiedMailItem newsletter(qint64 uid = 7, const QString &folder = QStringLiteral("INBOX"))
{
    return UnifiedMailItem(kAccount, folder,
                           ReadingTestMessage::parse(ReadingTestMessage::newsletterMime(), uid));
}

// An HTML message with an inline picture (multipart/related) and a picture on another host; `html` is the
// HTML part's paragraph.
UnifiedMailItem pictureMail(const QByteArray &paragraph = "Hello")
{
    // The HTML part refers to the PNG part through its Content-ID, which makes that picture an
    // inline resource; the https image has no part behind it and is what the privacy setting
    // blocks. The paragraph is spliced into the HTML, so a different paragraph gives a different
    // body while everything else stays equal.
    QByteArray mime = "From: Vontari <news@vontari.test>\r\n"
                      "To: me@vontari.test\r\n"
                      "Subject: Pictures\r\n"
                      "Date: Wed, 16 Dec 2026 08:00:00 +0000\r\n"
                      "MIME-Version: 1.0\r\n"
                      "Content-Type: multipart/related; boundary=\"rel\"\r\n\r\n"
                      "--rel\r\n"
                      "Content-Type: text/html; charset=utf-8\r\n\r\n"
                      "<html><body><p>" +
                      paragraph +
                      "</p><img src=\"cid:logo@vontari.test\" alt=\"logo\">"
                      "<img src=\"https://cdn.example.com/banner.png\" alt=\"banner\"></body></html>\r\n"
                      "--rel\r\n"
                      "Content-Type: image/png\r\n"
                      "Content-ID: <logo@vontari.test>\r\n"
                      "Content-Disposition: inline\r\n"
                      "Content-Transfer-Encoding: base64\r\n\r\n" +
                      ReadingTestMessage::pngBytes().toBase64() + "\r\n--rel--\r\n";
    // The uid is fixed at 21, so every call gives the same unique key; the "same" and "body" rows
    // of the data-driven test rely on this.
    return UnifiedMailItem(kAccount, QStringLiteral("INBOX"), ReadingTestMessage::parse(mime, 21));
}

// Looks up the role number by its exposed name through roleNames(); QHash::key returns 0
// (Qt::DisplayRole) for an unknown name, so a misspelt name silently reads the display role
// instead of failing.
QVariant role(ReadingAttachmentListModel *list, int row, const QByteArray &name)
{
    return list->data(list->index(row), list->roleNames().key(name));
}

} // namespace

// Qt Test case: each private slot runs as one test, a slot ending in _data supplies the rows for
// the slot of the same name, and cleanup runs after every test.
class ReadingPaneModelTest : public QObject {
    Q_OBJECT

    using Services = RecordingAttachmentService;

private slots:
    // Several tests switch the application text to "sq"; restoring English after each one keeps
    // the English string comparisons in later tests valid.
    void cleanup() { AppText::use(QStringLiteral("en")); }

    void emptyPane()
    {
        ReadingPaneModel model;
        QVERIFY(!model.hasItem());
        QCOMPARE(model.subject(), QString());
        QCOMPARE(model.attachmentCount(), 0);
        // With no item open, the model has nothing to act on, so a requested action must not emit
        // actionRequested.
        QSignalSpy actions(&model, &ReadingPaneModel::actionRequested);
        model.requestAction(QStringLiteral("archive"));
        QCOMPARE(actions.size(), 0);
    }

    void headerTexts()
    {
        ReadingPaneModel model;
        // The spy is attached before setItem so that it sees the emissions; at least one is
        // required because setting an item may emit the signal more than once.
        QSignalSpy changed(&model, &ReadingPaneModel::headerChanged);
        const UnifiedMailItem item = newsletter();
        model.setItem(item);
        QVERIFY(changed.size() >= 1);
        QVERIFY(model.hasItem());
        QCOMPARE(model.subject(), QStringLiteral("Raporti tremujor dhe takimi i së hënë"));
        QCOMPARE(model.senderLabel(), QStringLiteral("Arta Krasniqi"));
        QCOMPARE(model.senderSuffix(), QStringLiteral("  <arta@lajme.example.org>"));
        QCOMPARE(model.senderInitial(), QStringLiteral("A"));
        // The expected text comes from the same formatting function the model uses, so the check
        // does not depend on how the date is rendered in the current locale.
        QCOMPARE(model.fullDate(),
                 ReadingPaneTexts::_formatFullDate(QDateTime(QDate(2026, 12, 15), QTime(9, 5), Qt::UTC)));
        // The recipient line joins the To, CC and BCC groups with a spaced middle dot; a named
        // address keeps its angle-bracketed mailbox and a bare one stands alone.
        QCOMPARE(model.recipientLine(),
                 QStringLiteral("To: Besnik Hoxha <besnik@vontari.test>, team@vontari.test  ·  CC: Drita "
                                "<drita@example.org>  ·  BCC: archive@vontari.test"));
        // Both counts come from the newsletter's four attachment parts.
        QCOMPARE(model.attachmentLinkText(), QStringLiteral("4 attachments"));
        QCOMPARE(model.attachmentsTitle(), QStringLiteral("Attachments (4)"));
        QVERIFY(model.unsubscribeAvailable());
        QCOMPARE(model.unsubscribeTarget(), QStringLiteral("https://lajme.example.org/unsubscribe?u=42"));
        QVERIFY(!model.hasHtml());
        QVERIFY(model.plainText().startsWith(QStringLiteral("Përshëndetje Besnik,")));
        QCOMPARE(model.messageKey(), item.uniqueKey());
        QVERIFY(model.accountColor().startsWith(QLatin1Char('#')));
        QVERIFY(!model.isDrafts());

        // The language is changed on both the text table and the model, and the texts are read
        // again without a new setItem, so the model must rebuild them on setAlbanian alone.
        AppText::use(QStringLiteral("sq"));
        model.setAlbanian(true);
        QCOMPARE(model.attachmentLinkText(), QStringLiteral("4 bashkëngjitje"));
        QVERIFY(model.recipientLine().startsWith(QStringLiteral("Për: ")));
    }

    void attachmentRows()
    {
        ReadingPaneModel model;
        model.setItem(newsletter());
        ReadingAttachmentListModel *list = model.attachments();
        QCOMPARE(list->rowCount(), 4);
        const QStringList names{QStringLiteral("raporti.pdf"), QStringLiteral("grafiku.png"),
                                QStringLiteral("shenimet.txt"), QStringLiteral("invoice.pdf.exe")};
        const QStringList categories{QStringLiteral("pdf"), QStringLiteral("image"), QStringLiteral("text"),
                                     QStringLiteral("file")};
        // Row by row: only row 3, whose name ends in .exe, is blocked, and it is also the only row
        // that cannot be previewed; no row is busy before any action starts.
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(role(list, row, "name").toString(), names.at(row));
            QCOMPARE(role(list, row, "category").toString(), categories.at(row));
            QCOMPARE(role(list, row, "blocked").toBool(), row == 3);
            QCOMPARE(role(list, row, "canPreview").toBool(), row != 3);
            QCOMPARE(role(list, row, "busy").toBool(), false);
            // Only the trailing "B" is checked, so the check holds whatever unit the size is shown
            // in.
            QVERIFY(role(list, row, "sizeText").toString().endsWith(QStringLiteral("B")));
        }
        QVERIFY(model.attachmentBlocked(3));
        // The .exe name gives two reasons; the direction-override name in
        // disguisedNameIsShownCleaned gives three.
        QCOMPARE(model.attachmentReasons(3).size(), 2);
        QCOMPARE(model.attachmentName(3), QStringLiteral("invoice.pdf.exe"));
    }

    // A new unique key collapses the details, shows the header and resets the last offset; another
    // version of the same message keeps them.
    void perMessageState()
    {
        ReadingPaneModel model;
        model.setItem(newsletter(7));
        // Toggling twice leaves the details collapsed again, so the scroll that follows runs in
        // the collapsed layout.
        model.toggleDetails();
        QVERIFY(model.readerDetailsExpanded());
        model.toggleDetails();
        model.setHeaderHeight(100);
        // An offset of 140 is past the 100-pixel header, so the header hides and the offset is
        // remembered.
        model.onReaderScroll(140);
        QVERIFY(model.readerHeaderHidden());
        QCOMPARE(model.lastReaderOffset(), 140.0);
        model.expandDetails();
        QVERIFY(model.readerDetailsExpanded());
        QVERIFY(!model.readerHeaderHidden()); // opening the details shows the header

        // Same uid 7 with both flags set through copyWith: the unique key is unchanged, so the
        // expanded details and the remembered offset survive.
        const UnifiedMailItem flagged =
            newsletter(7).withMessage(newsletter(7).message().copyWith(true, true));
        model.setItem(flagged);
        QVERIFY(model.isFlagged());
        QVERIFY(model.readerDetailsExpanded());
        QCOMPARE(model.lastReaderOffset(), 140.0);

        // Uid 8 gives a new unique key, which resets all three pieces of per-message state.
        model.setItem(newsletter(8));
        QVERIFY(!model.readerDetailsExpanded());
        QVERIFY(!model.readerHeaderHidden());
        QCOMPARE(model.lastReaderOffset(), 0.0);

        model.setItem(std::nullopt);
        QVERIFY(!model.hasItem());
    }

    // The pane's one reader gets the body, its inline pictures and the privacy switches from the pane.
    void theReaderShowsTheOpenMessage()
    {
        ReadingPaneModel model;
        // copyWith(true) turns on remote-image blocking, which the reader reports below through
        // blockRemoteImages.
        model.setPrivacy(PrivacyPreferences().copyWith(true));
        const UnifiedMailItem item = pictureMail();
        model.setItem(item);
        MailHtmlReaderModel *reader = model.reader();
        QCOMPARE(reader->messageKey(), item.uniqueKey());
        QCOMPARE(reader->plainText(), model.plainText());
        // Only the cid-referenced PNG becomes an inline resource; the https picture has no part in
        // the message.
        QCOMPARE(reader->inlineResources().size(), 1);
        QCOMPARE(*reader->inlineResources().first().data, ReadingTestMessage::pngBytes());
        QVERIFY(reader->blockRemoteImages());
        QVERIFY(!reader->loadRemoteImages());
        // Building the reader's document is asynchronous, so the document is only inspected once
        // processing has finished.
        QTRY_VERIFY(!reader->processing());
        // The inline picture is embedded as a data URL, while the remote picture is replaced by
        // the placeholder text and its host does not appear anywhere in the document.
        QVERIFY(reader->webDocument().contains(QStringLiteral("data:image/png;base64,")));
        QVERIFY(reader->webDocument().contains(QStringLiteral("External image blocked")));
        QVERIFY(!reader->webDocument().contains(QStringLiteral("cdn.example.com")));

        // The third argument turns off the link confirmation, and the reader's link handler
        // follows the change at once.
        model.setPrivacy(PrivacyPreferences().copyWith(true, {}, false));
        QVERIFY(!reader->links()->confirmExternalLinks());
        // Clearing the item also empties the reader: no key and no document.
        model.setItem(std::nullopt);
        QCOMPARE(reader->messageKey(), QString());
        QVERIFY(reader->webDocument().isEmpty());
    }

    // The body is sanitised once per version of the message: a change around it (its flags, the opening
    // state, the folder, the language, the header, the reader's theme) never sanitises it again, and
    // only the language (the blocked-image text is in the body) and the theme make a new document. A new
    // body and another image choice are sanitised, for comparison.
    void changesAroundTheBodyLeaveItAlone_data()
    {
        // Columns: the change to apply, how many extra sanitiser runs it may cause, whether the
        // document is rebuilt (more content updates and different text), and whether bodyChanged
        // is emitted.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("sanitised");
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<bool>("bodyTopic");
        QTest::newRow("the same message again") << "same" << 0 << false << false;
        QTest::newRow("flagged") << "flagged" << 0 << false << false;
        QTest::newRow("seen") << "seen" << 0 << false << false;
        QTest::newRow("being opened") << "opening" << 0 << false << false;
        QTest::newRow("a drafts folder") << "drafts" << 0 << false << false;
        QTest::newRow("avatar address") << "avatar" << 0 << false << false;
        QTest::newRow("no link question") << "links" << 0 << false << false;
        QTest::newRow("details and header") << "header" << 0 << false << false;
        QTest::newRow("language") << "language" << 0 << true << false;
        QTest::newRow("reader theme") << "theme" << 0 << true << false;
        QTest::newRow("new body") << "body" << 1 << true << true;
        QTest::newRow("images allowed") << "images" << 1 << true << false;
    }
    void changesAroundTheBodyLeaveItAlone()
    {
        QFETCH(QString, change);
        QFETCH(int, sanitised);
        QFETCH(bool, rebuilt);
        QFETCH(bool, bodyTopic);
        ReadingPaneModel model;
        // Kept as a value so the "links" row can derive its preferences from it with only the link
        // question changed.
        const PrivacyPreferences blocked = PrivacyPreferences().copyWith(true);
        model.setPrivacy(blocked);
        const UnifiedMailItem item = pictureMail();
        model.setItem(item);
        MailHtmlReaderModel *reader = model.reader();
        // Baseline: wait for the first build, require exactly one sanitiser run, then record the
        // counters and the document to compare against after the change.
        QTRY_VERIFY(!reader->processing());
        QCOMPARE(reader->sanitiserRuns(), 1);
        const int runs = reader->sanitiserRuns();
        const int updates = reader->contentUpdates();
        const QString document = reader->webDocument();
        // Attached after the baseline so that only signals caused by the change are counted.
        QSignalSpy body(&model, &ReadingPaneModel::bodyChanged);

        if (change == QLatin1String("same")) {
            // A fresh item with the same uid and paragraph has the same key and body, so it must
            // be treated as the message already shown.
            model.setItem(pictureMail());
        } else if (change == QLatin1String("flagged")) {
            // copyWith({}, true) changes only the flagged state; copyWith(true) in the next row
            // changes only the seen state.
            model.setItem(item.withMessage(item.message().copyWith({}, true)));
            QVERIFY(model.isFlagged());
        } else if (change == QLatin1String("seen")) {
            model.setItem(item.withMessage(item.message().copyWith(true)));
        } else if (change == QLatin1String("opening")) {
            // Opening is switched on and back off, leaving the final state as it was but passing
            // through a change.
            model.setOpening(true);
            model.setOpening(false);
        } else if (change == QLatin1String("drafts")) {
            model.setDrafts(true);
            QVERIFY(model.isDrafts());
        } else if (change == QLatin1String("avatar")) {
            model.setAvatarBaseUrl(QStringLiteral("https://api.example.com"));
        } else if (change == QLatin1String("links")) {
            // Blocking stays on and only the link question is turned off, so the body's images are
            // unaffected.
            model.setPrivacy(blocked.copyWith({}, {}, false));
        } else if (change == QLatin1String("header")) {
            model.toggleDetails();
            model.setHeaderHeight(120);
            model.onReaderScroll(200);
        } else if (change == QLatin1String("language")) {
            AppText::use(QStringLiteral("sq"));
            model.setAlbanian(true);
        } else if (change == QLatin1String("theme")) {
            // Toggled on the reader itself rather than on the pane; the document is rebuilt
            // without sanitising again.
            reader->toggleDark();
        } else if (change == QLatin1String("body")) {
            // A different paragraph gives a new body under the same key: the only row that
            // sanitises again and emits bodyChanged.
            model.setItem(pictureMail("Hello again"));
        } else if (change == QLatin1String("images")) {
            // Default preferences drop the blocking set at the start, so the remote picture needs
            // another sanitising pass.
            model.setPrivacy(PrivacyPreferences());
        }
        QTRY_VERIFY(!reader->processing());
        // Differences from the baseline, so the first build is not counted.
        QCOMPARE(reader->sanitiserRuns() - runs, sanitised);
        QCOMPARE(reader->contentUpdates() > updates, rebuilt);
        QCOMPARE(reader->webDocument() != document, rebuilt);
        QCOMPARE(body.size(), bodyTopic ? 1 : 0);
        if (change == QLatin1String("language")) {
            // The placeholders speak the new language, as a sanitised body in that language would.
            QVERIFY(reader->webDocument().contains(QStringLiteral("Imazh i jashtëm i bllokuar")));
            QVERIFY(!reader->webDocument().contains(QStringLiteral("External image blocked")));
            // QString::replace edits in place, hence the copy; the rebuilt document must equal the
            // English one with only the placeholder text swapped, which proves nothing else was
            // touched.
            QString english = document;
            QCOMPARE(reader->webDocument(), english.replace(QStringLiteral("External image blocked"),
                                                            QStringLiteral("Imazh i jashtëm i bllokuar")));
        }
    }

    void messageActions()
    {
        ReadingPaneModel model;
        // A folder path ending in Drafts makes the item a draft, which is what lets editDraft
        // through.
        model.setItem(newsletter(3, QStringLiteral("INBOX/Drafts")));
        QVERIFY(model.isDrafts());
        QSignalSpy actions(&model, &ReadingPaneModel::actionRequested);
        // Nine action names, each requested once; all nine must be emitted, one signal per
        // request.
        for (const char *name : {"archive", "delete", "unread", "flag", "reply", "replyAll", "forward",
                                 "editDraft", "unsubscribe"})
            model.requestAction(QString::fromLatin1(name));
        QCOMPARE(actions.size(), 9);
        // The eighth emission, at index 7, carries the editDraft name as its first argument.
        QCOMPARE(actions.at(7).at(0).toString(), QStringLiteral("editDraft"));
    }

    void senderAddressMenu()
    {
        ReadingPaneModel model;
        model.setItem(newsletter(3, QStringLiteral("INBOX")));
        QVERIFY(!model.senderEmail().isEmpty());
        const QString title = model.addressMenuTitle();
        // The menu title is either the address alone or a label line followed by a newline and the
        // address.
        QVERIFY(title.endsWith(QLatin1Char('\n') + model.senderEmail()) || title == model.senderEmail());
        QSignalSpy snacks(&model, &ReadingPaneModel::snack);
        // Copying puts the address on the system clipboard and confirms with exactly one snack.
        model.copySenderAddress();
        QCOMPARE(QGuiApplication::clipboard()->text(), model.senderEmail());
        QCOMPARE(snacks.size(), 1);
    }

    void bodyLoadingWhileOpeningAHeaderOnlyMessage()
    {
        // Fields with only a subject and the cached attachment hint stand for a message whose body
        // has not been fetched.
        MailMessageItem::Fields fields;
        fields.subject = QStringLiteral("Header only");
        fields.cachedHasAttachments = true;
        ReadingPaneModel model;
        model.setItem(UnifiedMailItem(kAccount, QStringLiteral("INBOX"), MailMessageItem(fields)));
        QVERIFY(!model.bodyLoading());
        model.setOpening(true);
        QVERIFY(model.opening());
        // bodyLoading follows opening for this header-only item; with the parsed newsletter it
        // turns false even though opening was never reset.
        QVERIFY(model.bodyLoading());
        model.setItem(newsletter());
        QVERIFY(!model.bodyLoading());
    }

    // An image preview is never shown past 1:1; a larger image is fitted into the view and decoded at the
    // size it is shown.
    void imagePreviewFit_data()
    {
        // Worked numbers follow scale = min(view width / image width, view height / image height,
        // 1): 20000 by 20000 in 800 by 600 gives min(0.04, 0.03) = 0.03, so 600 by 600; 300 by
        // 1200 gives min(2.67, 0.5) = 0.5, so 150 by 600.
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSizeF>("shown");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("small: 1:1") << QSize(64, 48) << QSizeF(800, 600) << 1.0 << QSizeF(64, 48)
                                    << QSize(64, 48);
        QTest::newRow("exactly the view")
            << QSize(800, 600) << QSizeF(800, 600) << 1.0 << QSizeF(800, 600) << QSize(800, 600);
        QTest::newRow("large: fitted")
            << QSize(4000, 3000) << QSizeF(800, 600) << 0.2 << QSizeF(800, 600) << QSize(800, 600);
        QTest::newRow("huge: fitted, decoded small")
            << QSize(20000, 20000) << QSizeF(800, 600) << 0.03 << QSizeF(600, 600) << QSize(600, 600);
        QTest::newRow("wide: width decides")
            << QSize(1600, 200) << QSizeF(800, 600) << 0.5 << QSizeF(800, 100) << QSize(800, 100);
        // 8000 by 2 scales by 0.1 to a 0.2-pixel height; the decode size still keeps at least one
        // pixel in each direction.
        QTest::newRow("a sliver keeps a pixel")
            << QSize(8000, 2) << QSizeF(800, 600) << 0.1 << QSizeF(800, 0.2) << QSize(800, 1);
        QTest::newRow("taller than the view only")
            << QSize(300, 1200) << QSizeF(800, 600) << 0.5 << QSizeF(150, 600) << QSize(150, 600);
        // With an empty view or an unknown image size there is nothing to fit: scale 0 and null
        // sizes.
        QTest::newRow("no view yet") << QSize(64, 48) << QSizeF(0, 0) << 0.0 << QSizeF() << QSize();
        QTest::newRow("no image size") << QSize() << QSizeF(800, 600) << 0.0 << QSizeF() << QSize();
    }
    void imagePreviewFit()
    {
        QFETCH(QSize, image);
        QFETCH(QSizeF, view);
        QFETCH(double, scale);
        QFETCH(QSizeF, shown);
        QFETCH(QSize, decoded);
        const ImagePreviewLayout layout = ImagePreviewLayout::fit(image, view);
        // The scale is a double, so it is compared within a tolerance, and the failure message
        // prints the actual value.
        QVERIFY2(qAbs(layout.scale - scale) < 1e-9, qPrintable(QString::number(layout.scale)));
        QCOMPARE(layout.shownSize, shown);
        QCOMPARE(layout.decodeSize, decoded);
    }

    void openPreviewAndSave()
    {
        // The recording service lists every path it is asked to open instead of starting a
        // program; the model talks to the service it holds.
        Services services;
        ReadingPaneModel model;
        model.setAttachmentService(&services.service);
        model.setItem(newsletter());
        QSignalSpy snacks(&model, &ReadingPaneModel::snack);
        QSignalSpy previews(&model, &ReadingPaneModel::previewReady);

        // run drives the returned task to completion, so the effects can be checked on the next
        // line.
        run(model._openAttachment(0));
        QCOMPARE(services.opened.size(), 1);
        // The attachment is opened from the cache folder under its own file name.
        QVERIFY(services.opened.first().endsWith(QStringLiteral("/vontari_mail_attachments/raporti.pdf")));
        // The busy mark placed while the action runs must be gone once it has finished.
        QVERIFY(model.busyAttachmentKeys().isEmpty());
        QCOMPARE(snacks.size(), 0);

        run(model._previewAttachment(2));
        QCOMPARE(previews.size(), 1);
        const QVariantMap text = previews.at(0).at(0).toMap();
        QCOMPARE(text.value(QStringLiteral("kind")).toString(), QStringLiteral("text"));
        QCOMPARE(text.value(QStringLiteral("fileName")).toString(), QStringLiteral("shenimet.txt"));
        QVERIFY(
            text.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("Shënime nga takimi")));

        // The second preview is the second emission, hence index 1; its source is a local file
        // URL.
        run(model._previewAttachment(0));
        const QVariantMap pdf = previews.at(1).at(0).toMap();
        QCOMPARE(pdf.value(QStringLiteral("kind")).toString(), QStringLiteral("pdf"));
        QVERIFY(pdf.value(QStringLiteral("documentId"))
                    .toString()
                    .startsWith(QStringLiteral("attachment-raporti.pdf")));
        QVERIFY(pdf.value(QStringLiteral("source")).toUrl().isLocalFile());

        // An image comes with its size, read from its header.
        run(model._previewAttachment(1));
        const QVariantMap image = previews.at(2).at(0).toMap();
        QCOMPARE(image.value(QStringLiteral("kind")).toString(), QStringLiteral("image"));
        QCOMPARE(image.value(QStringLiteral("imageSize")).toSize(), QSize(64, 40));

        // An empty target path counts as a cancelled save dialog; takeFirst consumes each snack so
        // that the next check reads the following one.
        run(model._saveAttachment(1, QString()));
        QCOMPARE(snacks.takeFirst().at(0).toString(), QStringLiteral("Saving was cancelled."));
        QTemporaryDir target;
        const QString path = QDir(target.path()).filePath(QStringLiteral("grafiku.png"));
        run(model._saveAttachment(1, path));
        QCOMPARE(snacks.takeFirst().at(0).toString(), QStringLiteral("Saved to ") + path);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file must hold exactly the attachment's bytes as kept by the list model.
        QCOMPARE(saved.readAll(), *model.attachments()->at(1)->data);
        QVERIFY(model.busyAttachmentKeys().isEmpty());
    }

    // A name disguised by a direction override is shown as it would be saved, with the override visible.
    void disguisedNameIsShownCleaned()
    {
        ReadingPaneModel model;
        MailMessageItem::Fields fields;
        fields.subject = QStringLiteral("Photos");
        // The first name contains U+202E, the right-to-left override, behind an image MIME type;
        // the second has a colon and a space, which are kept.
        fields.attachments = {
            MailAttachmentItem{QStringLiteral("holiday\u202Egpj.exe"), QStringLiteral("image/jpeg"), 4},
            MailAttachmentItem{QStringLiteral("Re: plan.txt"), QStringLiteral("text/plain"), 4}};
        model.setItem(UnifiedMailItem(kAccount, QStringLiteral("INBOX"), MailMessageItem(fields)));
        ReadingAttachmentListModel *list = model.attachments();
        // The expected name puts an underscore where the override was, and the override adds a
        // third reason to the two seen for a plain .exe.
        QCOMPARE(role(list, 0, "name").toString(), QStringLiteral("holiday_gpj.exe"));
        QVERIFY(role(list, 0, "blocked").toBool());
        QCOMPARE(role(list, 0, "reasons").toStringList().size(), 3);
        QCOMPARE(role(list, 1, "name").toString(), QStringLiteral("Re: plan.txt"));
        QVERIFY(!role(list, 1, "blocked").toBool());
    }

    // Every action on a blocked attachment asks first; only Continue lets it go on, and it stays accepted
    // while the message is open. Asked for without the confirmation, the service refuses to open it.
    void blockedAttachmentAsksFirst_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("open") << "open";
        QTest::newRow("preview") << "preview";
        QTest::newRow("save") << "save";
    }
    void blockedAttachmentAsksFirst()
    {
        QFETCH(QString, action);
        Services services;
        ReadingPaneModel model;
        model.setAttachmentService(&services.service);
        model.setItem(newsletter());
        QSignalSpy asks(&model, &ReadingPaneModel::attachmentConfirmationNeeded);
        QSignalSpy saves(&model, &ReadingPaneModel::saveLocationNeeded);
        QSignalSpy previews(&model, &ReadingPaneModel::previewReady);
        QSignalSpy snacks(&model, &ReadingPaneModel::snack);
        // The warning exists only for the blocked row; a harmless row returns an empty string.
        QVERIFY(model.attachmentRiskWarning(3).startsWith(
            QStringLiteral("Opening this file can start a program")));
        QCOMPARE(model.attachmentRiskWarning(0), QString());

        // A blocked attachment only emits the confirmation request, carrying the row and the
        // action, and starts nothing.
        model.requestAttachmentAction(3, action);
        QCOMPARE(asks.size(), 1);
        QCOMPARE(asks.at(0), (QVariantList{3, action}));
        QVERIFY(saves.isEmpty() && previews.isEmpty() && services.opened.isEmpty());

        // Straight to the command, past the question: nothing is started.
        run(model._openAttachment(3));
        QVERIFY(services.opened.isEmpty());
        QCOMPARE(snacks.takeFirst().at(0).toString(),
                 QStringLiteral("This attachment can harm your computer and was not opened."));

        // Open and preview finish asynchronously, hence the waits; save only asks for a location,
        // which happens at once.
        model.confirmAttachmentAction(3, action);
        if (action == QLatin1String("open"))
            QTRY_COMPARE(services.opened.size(), 1);
        else if (action == QLatin1String("preview"))
            QTRY_COMPARE(previews.size(), 1);
        else
            QCOMPARE(saves.size(), 1);
        // Accepted for this message: the next action does not ask again.
        model.requestAttachmentAction(3, QStringLiteral("open"));
        QCOMPARE(asks.size(), 1);
        QTRY_COMPARE(services.opened.size(), action == QLatin1String("open") ? 2 : 1);
        QTRY_VERIFY(model.busyAttachmentKeys().isEmpty());
        // Another message asks again.
        model.setItem(std::nullopt);
        model.setItem(newsletter());
        model.requestAttachmentAction(3, QStringLiteral("open"));
        QCOMPARE(asks.size(), 2);
        // A harmless attachment never asks.
        model.requestAttachmentAction(0, QStringLiteral("save"));
        QCOMPARE(asks.size(), 2);
        QCOMPARE(saves.size(), action == QLatin1String("save") ? 2 : 1);
    }

    // A failing action shows the service's text and always clears the busy mark.
    void failingActionClearsBusy()
    {
        Services services;
        ReadingPaneModel model;
        model.setAttachmentService(&services.service);
        MailMessageItem::Fields fields;
        fields.subject = QStringLiteral("Offline");
        // The attachment carries only a name, type and size with no data, so the service cannot
        // find its content and fails.
        fields.attachments = {MailAttachmentItem{QStringLiteral("a.txt"), QStringLiteral("text/plain"), 10}};
        model.setItem(UnifiedMailItem(kAccount, QStringLiteral("INBOX"), MailMessageItem(fields)));
        QSignalSpy snacks(&model, &ReadingPaneModel::snack);
        // The language is switched after the item is set, so the failure text must be looked up
        // when the error happens.
        AppText::use(QStringLiteral("sq"));
        run(model._openAttachment(0));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(),
                 QStringLiteral("Attachment-i nuk gjendet në cache dhe duhet lidhje me internetin."));
        // The busy mark is cleared on failure as well, and nothing reaches the recording service.
        QVERIFY(model.busyAttachmentKeys().isEmpty());
        QVERIFY(services.opened.isEmpty());
    }
};

// QTEST_MAIN supplies main and the application object, which the clipboard check needs.
QTEST_MAIN(ReadingPaneModelTest)
#include "tst_reading_pane_model.moc"
