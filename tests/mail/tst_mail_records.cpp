// Mail records: folder roles, display names and labels, attachment categories, message bodies and
// recipients, the address parser, and icon kind names.

#include "foundation/localization.h"
#include "mail/protocol/message/email_address_parser.h"
#include "mail/protocol/records/icon_kind.h"
#include "mail/protocol/records/mail_attachment_item.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"

#include <QtTest>

namespace {
// Builds a folder item from a mailbox record; the separator defaults to "/", so paths split into
// segments on it.
MailFolderItem folder(const QString &path, const QString &name, MailboxFlags flags = {},
                      const QString &separator = QStringLiteral("/"))
{
    Mailbox mailbox;
    mailbox.path = path;
    mailbox.name = name;
    mailbox.flags = flags;
    mailbox.pathSeparator = separator;
    return MailFolderItem(mailbox);
}

// Fills both the decoded text and the raw data (its UTF-8 bytes), so either can serve as the body
// source.
MimePart textPart(const QString &mediaType, const QString &text, const QString &disposition = {})
{
    MimePart part;
    part.mediaType = mediaType;
    part.text = text;
    part.data = text.toUtf8();
    part.disposition = disposition;
    return part;
}

// The second list becomes the inline resources that cid: references in the HTML resolve against.
MailMessageItem messageWith(const QList<MimePart> &parts, const QList<MailAttachmentItem> &inline_ = {})
{
    MailMessageItem::Fields fields;
    fields.message.parts = parts;
    fields.inlineResources = inline_;
    return MailMessageItem(fields);
}
} // namespace

Q_DECLARE_METATYPE(MailboxFlags)

class MailRecordsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test and switches back to English. One test switches to "sq", and any later
    // test comparing English strings would fail without this reset.
    void cleanup() { AppText::use(QStringLiteral("en")); }

    void folderRoles_data();
    void folderRoles();
    void folderDisplayName_data();
    void folderDisplayName();
    void mailboxFlagsFromAttributes();
    void folderLabels_data();
    void folderLabels();
    void folderLabelsNumberRemainingDuplicates();
    void pathLabel();
    void iconKindNames();

    void attachmentCategory_data();
    void attachmentCategory();

    void bodyText_data();
    void bodyText();
    void bodyTextWithoutContentIsBilingual();
    void bodyHtmlPrefersCacheAndSkipsBlank();
    void bodyHtmlResolvesInlineImages_data();
    void bodyHtmlResolvesInlineImages();
    void recipients();
    void hasAttachmentsRule();
    void copyWithKeepsEverythingElse();
    void constructionRepairsTexts();

    void parseOne_data();
    void parseOne();
};

void MailRecordsTest::folderRoles_data()
{
    QTest::addColumn<MailFolderItem>("item");
    // Each letter names a role: i inbox, s sent, d drafts, t trash, j junk, a archive, f flagged.
    // An empty string means the folder has no role.
    QTest::addColumn<QString>("roles"); // letters: i s d t j a f

    QTest::newRow("INBOX by path") << folder("INBOX", "INBOX") << "i";
    QTest::newRow("inbox flag") << folder("Posteingang", "Posteingang", MailboxFlag::inbox) << "i";
    // The role is found on the name after the "." separator, so a leading INBOX segment does not
    // hide it.
    QTest::newRow("INBOX.Sent by name after a dot") << folder("INBOX.Sent", "Sent", {}, ".") << "s";
    QTest::newRow("Projects/Sent by path segment") << folder("Projects/Sent", "Sent") << "s";
    // Names match as whole words or segments; a name that only begins with "Sent" has no role.
    QTest::newRow("Sentinel is not sent") << folder("Sentinel", "Sentinel") << "";
    QTest::newRow("backslash path") << folder("Archive\\Deleted Items", "Deleted Items", {}, "\\") << "t";
    QTest::newRow("gesendet") << folder("Gesendet", "Gesendet") << "s";
    // Names in other languages count as well, including non-ASCII ones.
    QTest::newRow("entwuerfe") << folder(QString::fromUtf8("Entwürfe"), QString::fromUtf8("Entwürfe")) << "d";
    QTest::newRow("junk e-mail") << folder("Junk E-mail", "Junk E-mail") << "j";
    QTest::newRow("all mail is archive") << folder("[Gmail]/All Mail", "All Mail") << "a";
    QTest::newRow("starred") << folder("[Gmail]/Starred", "Starred") << "f";
    // Special-use flags can give several roles at once.
    QTest::newRow("special-use flags") << folder("X", "X", MailboxFlag::trash | MailboxFlag::junk) << "tj";
    // The name is trimmed before matching, and a role found on the name alone is enough.
    QTest::newRow("name without path match") << folder("Folder1", " Spam ") << "j";
}

// Every role is checked in every row, so a row must list all of its roles and no others.
void MailRecordsTest::folderRoles()
{
    QFETCH(MailFolderItem, item);
    QFETCH(QString, roles);
    QCOMPARE(item.isInbox(), roles.contains('i'));
    QCOMPARE(item.isSent(), roles.contains('s'));
    QCOMPARE(item.isDrafts(), roles.contains('d'));
    QCOMPARE(item.isTrash(), roles.contains('t'));
    QCOMPARE(item.isJunk(), roles.contains('j'));
    QCOMPARE(item.isArchive(), roles.contains('a'));
    QCOMPARE(item.isFlagged(), roles.contains('f'));
}

void MailRecordsTest::folderDisplayName_data()
{
    QTest::addColumn<MailFolderItem>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<IconKind>("icon");

    // A name that is only whitespace falls back to the full path as written.
    QTest::newRow("blank name shows the path")
        << folder("Work/Reports", "  ") << "Work/Reports" << IconKind::folder;
    QTest::newRow("INBOX") << folder("INBOX", "INBOX") << "Inbox" << IconKind::inbox;
    QTest::newRow("sent items") << folder("INBOX/Sent Items", "Sent Items") << "Sent" << IconKind::sent;
    // The sent flag alone is enough for the standard name and icon.
    QTest::newRow("flagged sent") << folder("Gesendete", "Gesendete", MailboxFlag::sent) << "Sent"
                                  << IconKind::sent;
    QTest::newRow("drafts") << folder("Drafts", "drafts") << "Drafts" << IconKind::drafts;
    QTest::newRow("deleted items") << folder("Deleted Items", "Deleted Items") << "Trash" << IconKind::trash;
    // Junk folders show under the standard name "Spam".
    QTest::newRow("junk shows as Spam") << folder("Junk", "Junk") << "Spam" << IconKind::junk;
    QTest::newRow("archives") << folder("Archives", "Archives") << "Archive" << IconKind::archive;
    // Starred folders keep their server name, unlike the other special folders.
    QTest::newRow("starred keeps its name") << folder("Starred", "Starred") << "Starred" << IconKind::starred;
    QTest::newRow("plain folder trimmed") << folder("Reports", " Reports ") << "Reports" << IconKind::folder;
}

void MailRecordsTest::folderDisplayName()
{
    QFETCH(MailFolderItem, item);
    QFETCH(QString, name);
    QFETCH(IconKind, icon);
    QCOMPARE(item.name(), name);
    QCOMPARE(item.iconKind(), icon);
}

void MailRecordsTest::mailboxFlagsFromAttributes()
{
    // Unknown attributes are dropped, and \Spam maps to the junk flag.
    const MailboxFlags flags =
        ::mailboxFlagsFromAttributes({"\\HasNoChildren", "\\Sent", "\\Noselect", "\\X-Unknown", "\\Spam"});
    QCOMPARE(flags,
             MailboxFlag::hasNoChildren | MailboxFlag::sent | MailboxFlag::noSelect | MailboxFlag::junk);
}

void MailRecordsTest::folderLabels_data()
{
    QTest::addColumn<QList<MailFolderItem>>("folders");
    // Labels are listed in folder order and looked up in the result by each folder's path.
    QTest::addColumn<QStringList>("labels"); // in folder order

    // The flagged folder takes the plain special name, so the lookalike keeps its own server name.
    QTest::newRow("special sent and its lookalike")
        << QList<MailFolderItem>{folder("INBOX/Sent Items", "Sent Items"),
                                 folder("Sent", "Sent", MailboxFlag::sent)}
        << QStringList{"Sent Items", "Sent"};
    // With a shared name the folder with the shorter path keeps the plain name; the other gets a
    // path label with segments joined by " / ".
    QTest::newRow("same name, shorter path first")
        << QList<MailFolderItem>{folder("Projects/Reports", "Reports"), folder("Reports", "Reports")}
        << QStringList{"Projects / Reports", "Reports"};
    // Every INBOX segment in a path label is shown as "Inbox", not only the first.
    QTest::newRow("INBOX segment renamed")
        << QList<MailFolderItem>{folder("INBOX", "INBOX"), folder("INBOX.Archive.INBOX", "INBOX", {}, ".")}
        << QStringList{"Inbox", "Inbox / Archive / Inbox"};
    // A lower-case server name gets its first letter upper-cased.
    QTest::newRow("lower-case server name upper-cased")
        << QList<MailFolderItem>{folder("Trash", "Trash", MailboxFlag::trash), folder("Old/bin", "bin")}
        << QStringList{"Trash", "Bin"};
    QTest::newRow("unique names untouched")
        << QList<MailFolderItem>{folder("INBOX", "INBOX"), folder("Work", "Work")}
        << QStringList{"Inbox", "Work"};
}

void MailRecordsTest::folderLabels()
{
    QFETCH(QList<MailFolderItem>, folders);
    QFETCH(QStringList, labels);
    const QMap<QString, QString> map = MailFolderItem::labelsFor(folders);
    // One label per folder: the map is keyed by path, so no two folders may share one.
    QCOMPARE(map.size(), folders.size());
    for (qsizetype i = 0; i < folders.size(); ++i)
        QCOMPARE(map.value(folders.at(i).path()), labels.at(i));
}

void MailRecordsTest::folderLabelsNumberRemainingDuplicates()
{
    // Two members share the server name "Reports", so both fall back to path labels; a third folder
    // whose own name equals one of those labels gets numbered.
    const QList<MailFolderItem> folders = {folder("Reports", "Reports"), folder("A/Reports", "Reports"),
                                           folder("B/Reports", "Reports"), folder("X", "a / reports")};
    const QMap<QString, QString> map = MailFolderItem::labelsFor(folders);
    QCOMPARE(map.value("Reports"), QString("Reports"));
    QCOMPARE(map.value("A/Reports"), QString("A / Reports"));
    QCOMPARE(map.value("B/Reports"), QString("B / Reports"));
    // Labels collide without regard to case, so "a / reports" clashes with "A / Reports". It keeps
    // its own spelling and gains the suffix " (2)".
    QCOMPARE(map.value("X"), QString("a / reports (2)"));
}

// Leading, trailing and repeated separators leave no empty segments. With no separator the path is
// shown unsplit and "inbox" keeps its case. A first segment "inbox" split on "." becomes "Inbox".
void MailRecordsTest::pathLabel()
{
    QCOMPARE(folder("//a//b/", "b")._pathLabel(), QString("a / b"));
    QCOMPARE(folder("inbox/x", "x", {}, QString())._pathLabel(), QString("inbox/x"));
    QCOMPARE(folder("inbox.x", "x", {}, ".")._pathLabel(), QString("Inbox / x"));
}

// Every kind survives a round trip through its name. Names are lower-case and matched exactly, so
// "Inbox" is rejected.
void MailRecordsTest::iconKindNames()
{
    const QList<IconKind> kinds = {IconKind::inbox, IconKind::sent,    IconKind::drafts,  IconKind::trash,
                                   IconKind::junk,  IconKind::archive, IconKind::starred, IconKind::folder};
    for (IconKind kind : kinds)
        QCOMPARE(iconKindFromName(iconKindName(kind)), kind);
    QCOMPARE(iconKindName(IconKind::starred), QString("starred"));
    QVERIFY(!iconKindFromName("Inbox").has_value());
}

// Categories come from the MIME type in any case. When the type is the generic
// application/octet-stream they come from the file extension in any case. Only image, pdf and text
// can be previewed.
void MailRecordsTest::attachmentCategory_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("canPreview");

    QTest::newRow("image") << "a.bin"
                           << "IMAGE/PNG"
                           << "image" << true;
    QTest::newRow("pdf by type") << "doc"
                                 << "application/pdf"
                                 << "pdf" << true;
    QTest::newRow("pdf by name") << "Doc.PDF"
                                 << "application/octet-stream"
                                 << "pdf" << true;
    QTest::newRow("text by type") << "notes"
                                  << "text/calendar"
                                  << "text" << true;
    QTest::newRow("text by name") << "data.csv"
                                  << "application/octet-stream"
                                  << "text" << true;
    QTest::newRow("audio") << "a.mp3"
                           << "audio/mpeg"
                           << "audio" << false;
    QTest::newRow("video") << "a.mp4"
                           << "video/mp4"
                           << "video" << false;
    QTest::newRow("archive") << "pack.7z"
                             << "application/octet-stream"
                             << "archive" << false;
    QTest::newRow("document") << "cv.DOCX"
                              << "application/octet-stream"
                              << "document" << false;
    QTest::newRow("spreadsheet") << "sheet.xls"
                                 << "application/vnd.ms-excel"
                                 << "spreadsheet" << false;
    QTest::newRow("other") << "setup.exe"
                           << "application/x-msdownload"
                           << "file" << false;
}

void MailRecordsTest::attachmentCategory()
{
    QFETCH(QString, fileName);
    QFETCH(QString, mimeType);
    QFETCH(QString, category);
    QFETCH(bool, canPreview);
    MailAttachmentItem item;
    item.fileName = fileName;
    item.mimeType = mimeType;
    QCOMPARE(item.category(), category);
    QCOMPARE(item.canPreview(), canPreview);
    // In-app preview must agree with preview for every category tested.
    QCOMPARE(item.canPreviewInApp(), canPreview);
}

void MailRecordsTest::bodyText_data()
{
    QTest::addColumn<QList<MimePart>>("parts");
    QTest::addColumn<QString>("text");

    // Plain text is trimmed; a plain part that is only whitespace is skipped for the next one.
    QTest::newRow("plain part trimmed") << QList<MimePart>{textPart("text/plain", "  Hello\n")} << "Hello";
    QTest::newRow("blank plain falls back to the next plain part")
        << QList<MimePart>{textPart("text/plain", "   "), textPart("text/plain", "Second")} << "Second";
    // A part marked as an attachment never serves as the body, even when it is text/plain.
    QTest::newRow("attached text file is not the body")
        << QList<MimePart>{textPart("text/plain", "file", "attachment"), textPart("text/html", "<p>Body</p>")}
        << "Body";
    // Style blocks go with their content, br and paragraph ends turn into line breaks, and four
    // newlines collapse to one blank line. &nbsp;, &amp;, &lt; and &gt; are decoded, while &quot;
    // stays as written.
    QTest::newRow("html reduced to text")
        << QList<MimePart>{textPart("text/html", "<style>x{}</style><p>One<br/>Two</p><p>A&nbsp;&amp;&lt;&gt;"
                                                 "&quot;</p>\n\n\n\n<b>end</b>")}
        << "One\nTwo\n\n A &<>&quot;\n\n end";
    // "<br >", with a space before '>', is not a line break and ends up as a space.
    QTest::newRow("only br, br/ and br / break lines")
        << QList<MimePart>{textPart("text/html", "a<BR>b<br/>c<br />d<br >e")} << "a\nb\nc\nd e";
    // Script blocks go with their content across lines whatever the tag case, and runs of tabs
    // become one space.
    QTest::newRow("script removed across lines")
        << QList<MimePart>{textPart("text/html", "<SCRIPT>a\nb</script>Hi\t\t there")} << "Hi there";
}

void MailRecordsTest::bodyText()
{
    QFETCH(QList<MimePart>, parts);
    QFETCH(QString, text);
    QCOMPARE(messageWith(parts).bodyText(), text);
}

void MailRecordsTest::bodyTextWithoutContentIsBilingual()
{
    // A message with no parts has no HTML, and its text falls back to a notice in the current
    // language.
    const MailMessageItem item = messageWith({});
    QCOMPARE(item.bodyText(), QString("This email has no text content."));
    QVERIFY(!item.bodyHtml().has_value());
    QVERIFY(!item.hasHtmlBody());
    AppText::use(QStringLiteral("sq"));
    QCOMPARE(item.bodyText(), QString::fromUtf8("Ky email nuk ka përmbajtje tekstuale."));
    // After switching to "sq" the notice equals the fixed Albanian string.
    QCOMPARE(item.bodyText(), MailMessageItem::noTextContentAlbanian());
}

// A cached HTML body wins and is trimmed. A cache that is only whitespace is ignored, and so are
// blank parts: the first part with content is used.
void MailRecordsTest::bodyHtmlPrefersCacheAndSkipsBlank()
{
    MailMessageItem::Fields fields;
    fields.message.parts = {textPart("text/html", "  "), textPart("text/html", " <p>second</p> ")};
    QCOMPARE(MailMessageItem(fields).bodyHtml(), std::optional<QString>("<p>second</p>"));
    fields.cachedBodyHtml = QStringLiteral("  <p>cached</p>\n");
    fields.cachedBodyText = QStringLiteral("cached text");
    const MailMessageItem cached(fields);
    QCOMPARE(cached.bodyHtml(), std::optional<QString>("<p>cached</p>"));
    QCOMPARE(cached.bodyText(), QString("cached text"));
    fields.cachedBodyHtml = QStringLiteral("   ");
    QCOMPARE(MailMessageItem(fields).bodyHtml(), std::optional<QString>("<p>second</p>"));
}

void MailRecordsTest::bodyHtmlResolvesInlineImages_data()
{
    QTest::addColumn<QString>("reference");
    // Every row must resolve to the same resource: the scheme and ID match in any case, angle
    // brackets may be plain or percent-escaped in either case, and the file name can stand for the
    // ID.
    QTest::newRow("plain") << "cid:logo@x";
    QTest::newRow("other case") << "CID:LOGO@X";
    QTest::newRow("angle brackets") << "cid:<logo@x>";
    QTest::newRow("escaped brackets lower case") << "cid:%3clogo@x%3e";
    QTest::newRow("escaped brackets upper case") << "cid:%3Clogo@x%3E";
    QTest::newRow("file name") << "cid:logo.png";
}

void MailRecordsTest::bodyHtmlResolvesInlineImages()
{
    QFETCH(QString, reference);
    MailAttachmentItem logo;
    logo.fileName = QStringLiteral("logo.png");
    logo.mimeType = QStringLiteral("image/png");
    logo.data = QByteArray("\x89PNG", 4);
    logo.size = 4;
    logo.contentId = QStringLiteral("logo@x");
    // The copy has no data and its own ID, so its reference must stay as a cid: link.
    MailAttachmentItem noData = logo;
    noData.data = QByteArray();
    noData.contentId = QStringLiteral("other");

    const QString html = QStringLiteral("<img src=\"%1\"><img src=\"cid:other\">").arg(reference);
    const MailMessageItem item = messageWith({textPart("text/html", html)}, {logo, noData});
    // The resolved reference becomes a data URI carrying the resource's MIME type and its data in
    // base64.
    QCOMPARE(item.bodyHtml(),
             std::optional<QString>("<img src=\"data:image/png;base64,iVBORw==\"><img src=\"cid:other\">"));
}

void MailRecordsTest::recipients()
{
    MailMessageItem::Fields fields;
    // The To header is only trimmed; the quoted name with its comma stays whole.
    fields.message.toHeader = QStringLiteral("  \"Doe, Jane\" <jane@x.org>  ");
    fields.message.cc = {{QStringLiteral("Bob"), QStringLiteral("bob@x.org")},
                         {QStringLiteral("  "), QStringLiteral("eve@x.org")}};
    fields.message.bccHeader = QStringLiteral(" hidden@x.org ");
    const MailMessageItem item(fields);
    QCOMPARE(item.toRecipients(), QString("\"Doe, Jane\" <jane@x.org>"));
    // CC entries render as "name <address>", and an entry whose name is only whitespace renders as
    // the bare address. Entries are joined with ", ".
    QCOMPARE(item.ccRecipients(), QString("Bob <bob@x.org>, eve@x.org"));
    QCOMPARE(item.bccRecipients(), QString("hidden@x.org"));
    QCOMPARE(MailMessageItem().bccRecipients(), QString());
}

// Without a cached value the result follows the attachment list. A cached value, once set, wins in
// either direction over the list.
void MailRecordsTest::hasAttachmentsRule()
{
    MailMessageItem::Fields fields;
    QVERIFY(!MailMessageItem(fields).hasAttachments());
    fields.attachments = {MailAttachmentItem{QStringLiteral("a.txt"), QStringLiteral("text/plain")}};
    QVERIFY(MailMessageItem(fields).hasAttachments());
    fields.cachedHasAttachments = false;
    QVERIFY(!MailMessageItem(fields).hasAttachments());
    fields.attachments.clear();
    fields.cachedHasAttachments = true;
    QVERIFY(MailMessageItem(fields).hasAttachments());
}

void MailRecordsTest::copyWithKeepsEverythingElse()
{
    MailMessageItem::Fields fields;
    fields.message.uid = 42;
    fields.sender = QStringLiteral("Ana");
    fields.subject = QStringLiteral("Hi");
    fields.isSeen = false;
    fields.isFlagged = true;
    fields.cachedBodyText = QStringLiteral("text");
    fields.cachedBodyHtml = QStringLiteral("<p>html</p>");
    fields.cachedHasAttachments = true;
    const MailMessageItem item(fields);

    // copyWith changes only the seen and flagged states it is given; every field it is not given
    // keeps its value.
    const MailMessageItem seen = item.copyWith(true);
    QVERIFY(seen.isSeen());
    QVERIFY(seen.isFlagged());
    QCOMPARE(seen.cachedBodyText(), fields.cachedBodyText);
    QCOMPARE(seen.cachedBodyHtml(), fields.cachedBodyHtml);
    QCOMPARE(seen.cachedHasAttachments(), fields.cachedHasAttachments);
    QCOMPARE(seen.message().uid, std::optional<qint64>(42));
    // Equality covers the seen state, so the copy differs from the original.
    QVERIFY(!(seen == item));
    // Setting both states back gives an item equal to the original; with no arguments the copy is
    // unchanged.
    QCOMPARE(seen.copyWith(false, true), item);
    QCOMPARE(item.copyWith(), item);
    QVERIFY(!item.copyWith(std::nullopt, false).isFlagged());
}

void MailRecordsTest::constructionRepairsTexts()
{
    // A lone high surrogate is invalid UTF-16. Construction must replace it with U+FFFD in every
    // text field, attachment file names included.
    const QString broken = QStringLiteral("a") + QChar(0xD800);
    const QString repaired = QStringLiteral("a") + QChar(QChar::ReplacementCharacter);
    MailMessageItem::Fields fields;
    fields.sender = broken;
    fields.senderEmail = broken;
    fields.subject = broken;
    fields.preview = broken;
    fields.cachedBodyText = broken;
    fields.attachments = {MailAttachmentItem{broken, QStringLiteral("text/plain")}};
    const MailMessageItem item(fields);
    QCOMPARE(item.sender(), repaired);
    QCOMPARE(item.senderEmail(), repaired);
    QCOMPARE(item.subject(), repaired);
    QCOMPARE(item.preview(), repaired);
    QCOMPARE(item.cachedBodyText(), std::optional<QString>(repaired));
    QCOMPARE(item.attachments().first().fileName, repaired);
}

void MailRecordsTest::parseOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address"); // empty: absent

    // A parsed address is returned lower-cased.
    QTest::newRow("quoted name and brackets") << "\"Doe, Jane\" <Jane.Doe@Example.COM>"
                                              << "jane.doe@example.com";
    QTest::newRow("bare") << "  bob@x.org "
                          << "bob@x.org";
    // Apostrophes are removed everywhere, inside the local part too.
    QTest::newRow("apostrophes removed") << "'bob@x.org'"
                                         << "bob@x.org";
    // When several bracket pairs appear, the last pair gives the address.
    QTest::newRow("last brackets win") << "a <x@y.org> <z@w.org>"
                                       << "z@w.org";
    // A '<' with no closing '>' before the next '<' is part of the name.
    QTest::newRow("name with angle in it") << "Ann <3 <ann@x.org>"
                                           << "ann@x.org";
    QTest::newRow("special local characters") << "o'hara+tag@sub.x.io"
                                              << "ohara+tag@sub.x.io";
    QTest::newRow("no at sign") << "Jane Doe"
                                << "";
    // The domain must contain a dot.
    QTest::newRow("domain without dot") << "root@localhost"
                                        << "";
    QTest::newRow("two at signs") << "a@b@c.org"
                                  << "";
    QTest::newRow("space inside") << "a b@c.org"
                                  << "";
    QTest::newRow("domain label with leading hyphen") << "a@-x.org"
                                                      << "";
    QTest::newRow("encoded word is not an address") << "=?UTF-8?Q?J=C3=ABrgji?= <j@x>"
                                                    << "";
    QTest::newRow("unclosed bracket") << "Jane <jane@x.org"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
}

void MailRecordsTest::parseOne()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    // An empty expected address means parsing must fail; on failure the wrongly parsed value is
    // printed.
    const std::optional<QString> parsed = EmailAddressParser::parseOne(text);
    if (address.isEmpty())
        QVERIFY2(!parsed.has_value(), qPrintable(parsed.value_or(QString())));
    else
        QCOMPARE(parsed, std::optional<QString>(address));
}

QTEST_APPLESS_MAIN(MailRecordsTest)
#include "tst_mail_records.moc"
