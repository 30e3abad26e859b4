// The reading pane's pure logic: header texts, the unsubscribe target, the header auto-hide state machine,
// attachment keys and the attachment security report.
#include "foundation/localization.h"
#include "mail/protocol/message/mail_item_builder.h"
#include "mailbox/reading/attachment_action.h"
#include "mailbox/reading/attachment_security.h"
#include "mailbox/reading/header_auto_hide.h"
#include "mailbox/reading/reading_pane_texts.h"
#include "mailbox/reading/unsubscribe_target.h"

#include <QTest>

using namespace std::chrono_literals;

class ReadingLogicTest : public QObject {
    Q_OBJECT

private slots:
    // Qt calls cleanup after every test function and after each data row, so a row that switched
    // AppText to Albanian does not leak into the next; the tests that never call AppText::use rely
    // on English being active.
    void cleanup() { AppText::use(QStringLiteral("en")); }

    // The rows expect zero and negative sizes to give the unknown-size text, sizes below 1024 to
    // give whole bytes, and larger sizes one decimal in KB or MB. 1536 / 1024 = 1.5 gives "1.5
    // KB". 1048575 B is 1023.999 KB, which rounds to "1024.0 KB" because the unit changes only at
    // 1048576. 5505024 / 1048576 = 5.25, which rounds to "5.3 MB", with a decimal point even in
    // Albanian.
    void formatBytes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << "en" << qint64(0) << "Unknown size";
        QTest::newRow("zero sq") << "sq" << qint64(0) << "Madhësi e panjohur";
        QTest::newRow("negative") << "en" << qint64(-5) << "Unknown size";
        QTest::newRow("one") << "en" << qint64(1) << "1 B";
        QTest::newRow("1023") << "en" << qint64(1023) << "1023 B";
        QTest::newRow("1024") << "en" << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << "en" << qint64(1536) << "1.5 KB";
        QTest::newRow("just below a MiB") << "en" << qint64(1048575) << "1024.0 KB";
        QTest::newRow("1048576") << "en" << qint64(1048576) << "1.0 MB";
        QTest::newRow("5.25 MiB") << "sq" << qint64(5505024) << "5.3 MB";
    }
    void formatBytes()
    {
        QFETCH(QString, language);
        QFETCH(qint64, size);
        QFETCH(QString, expected);
        AppText::use(language);
        // _formatBytes is called statically and reads the language set through AppText::use just
        // above.
        QCOMPARE(ReadingPaneTexts::_formatBytes(size), expected);
    }

    void formatFullDate_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("expected");
        // The dates are built in local time. The expected texts are day/month/year and hour:minute
        // with two-digit day, month, hour and minute, so seconds are dropped (23:59:59 shows
        // 23:59) and the year is not padded (987 stays 987).
        QTest::newRow("padded") << QDateTime(QDate(2026, 3, 4), QTime(7, 5)) << "04/03/2026 07:05";
        QTest::newRow("two digits") << QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59))
                                    << "16/12/2026 23:59";
        QTest::newRow("year as is") << QDateTime(QDate(987, 1, 2), QTime(0, 0)) << "02/01/987 00:00";
    }
    void formatFullDate()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, expected);
        QCOMPARE(ReadingPaneTexts::_formatFullDate(date), expected);
        // A UTC time shows in local time.
        QCOMPARE(ReadingPaneTexts::_formatFullDate(date.toUTC()), expected);
    }
    // An absent date gives an empty string, not a placeholder text.
    void formatFullDateAbsent() { QCOMPARE(ReadingPaneTexts::_formatFullDate(std::nullopt), QString()); }

    // The rows fix the header rules. Only entries inside angle brackets count, with spaces inside
    // the brackets trimmed. An http or https entry wins over a mailto whatever their order. A
    // mailto needs an at sign. An entry that does not parse as a URL is skipped and the next is
    // tried. Any other scheme gives no target.
    void unsubscribeTarget_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << ""
                                 << "";
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("https wins over an earlier mailto")
            << "<mailto:leave@list.example.org?subject=unsubscribe>, <https://list.example.org/u?id=7>"
            << "https://list.example.org/u?id=7";
        QTest::newRow("http") << "<http://example.org/unsub>"
                              << "http://example.org/unsub";
        QTest::newRow("mailto only") << "<mailto:leave@list.example.org>"
                                     << "mailto:leave@list.example.org";
        QTest::newRow("mailto without at sign") << "<mailto:leave>"
                                                << "";
        QTest::newRow("text outside brackets ignored") << "https://example.org/u"
                                                       << "";
        QTest::newRow("trimmed inside brackets") << "< https://example.org/u >"
                                                 << "https://example.org/u";
        QTest::newRow("unparsable skipped") << "<http://exa mple.org/%zz>, <mailto:a@b.org>"
                                            << "mailto:a@b.org";
        QTest::newRow("other schemes") << "<ftp://example.org/x>"
                                       << "";
    }
    void unsubscribeTarget()
    {
        QFETCH(QString, header);
        QFETCH(QString, expected);
        const auto target = UnsubscribeTarget::_unsubscribeTarget(header);
        QCOMPARE(target ? target->toString() : QString(), expected);
    }

    // Scrolling past the header hides it, scrolling back shows it, nothing toggles within 220 ms of a
    // change, and the top always shows it.
    void headerAutoHide()
    {
        // The clock is a lambda reading `now` by reference, so moving `now` forward steps time for
        // the state machine without sleeping.
        std::chrono::milliseconds now = 10000ms;
        HeaderAutoHide hide([&now] { return now; });
        // setHeaderHeight returns whether the height changed. A 0.4 change reports none and leaves
        // the stored height at 120.
        QVERIFY(hide.setHeaderHeight(120));
        QVERIFY(!hide.setHeaderHeight(120.4));
        QCOMPARE(hide.headerHeight(), 120.0);

        QVERIFY(!hide._onReaderScroll(100)); // accumulator 100 but offset not past the header
        QVERIFY(!hide.hidden());
        now += 16ms;
        QVERIFY(hide._onReaderScroll(150)); // 30 past the header, still going down
        QVERIFY(hide.hidden());

        now += 100ms; // within the pause: nothing toggles, the accumulator resets
        // 150 to 100 is a 50 drop. It would show the header if not for the 220 ms pause after the
        // toggle at 150, which has run only 100 ms.
        QVERIFY(!hide._onReaderScroll(100));
        QVERIFY(hide.hidden());
        // 300 ms have now passed since the toggle, so the pause is over and the scroll counts
        // again.
        now += 200ms;
        QVERIFY(!hide._onReaderScroll(90)); // -10 so far
        QVERIFY(hide.hidden());
        now += 16ms;
        // 90 to 60 adds -30 to the -10 already gathered. The total of -40 crosses the threshold,
        // so the header shows and the call returns true because the state changed.
        QVERIFY(hide._onReaderScroll(60)); // -40: shown
        QVERIFY(!hide.hidden());

        now += 300ms;
        // 60 to 300 is +240 and the offset is past the 120 header, 316 ms after the last toggle,
        // so the header hides again.
        QVERIFY(hide._onReaderScroll(300)); // +240 past the header
        QVERIFY(hide.hidden());
    }
    // With a 50 header, a first scroll from 0 to 200 moves +200 and ends past the header, so it
    // hides. A jump back to offset 4 shows it at once, though the move is one step. Once shown, a
    // further small move returns false because nothing changed.
    void headerAutoHideTopAlwaysShows()
    {
        std::chrono::milliseconds now = 0ms;
        HeaderAutoHide hide([&now] { return now; });
        hide.setHeaderHeight(50);
        now = 1000ms;
        QVERIFY(hide._onReaderScroll(200));
        QVERIFY(hide.hidden());
        now += 300ms;
        QVERIFY(hide._onReaderScroll(4)); // back at the top in one jump
        QVERIFY(!hide.hidden());
        now += 300ms;
        QVERIFY(!hide._onReaderScroll(3)); // stays shown
    }
    // `now` never moves here. No toggle happens before the last call, so the pause never applies.
    // Each direction change restarts the accumulator from that step alone: 20 to 10 gives -10, and
    // 10 to 30 gives +20.
    void headerAutoHideDirectionChange()
    {
        std::chrono::milliseconds now = 5000ms;
        HeaderAutoHide hide([&now] { return now; });
        hide.setHeaderHeight(10);
        QVERIFY(!hide._onReaderScroll(20)); // +20
        QVERIFY(!hide._onReaderScroll(10)); // direction change: accumulator -10
        QVERIFY(!hide._onReaderScroll(30)); // direction change: accumulator +20
        QVERIFY(hide._onReaderScroll(35));  // +25 > 24 and 35 > 10: hidden
        // reset clears both the hidden state and the remembered offset, so the next scroll is
        // measured from 0.
        hide.reset();
        QVERIFY(!hide.hidden());
        QCOMPARE(hide.lastOffset(), 0.0);
    }

    void attachmentKeys()
    {
        // The key joins name, MIME type and decimal size with NUL characters between them. For the
        // PDF document id, "attachment-" goes before the key and the passed size after it.
        const MailAttachmentItem attachment{QStringLiteral("report.pdf"), QStringLiteral("application/pdf"),
                                            2048};
        QCOMPARE(AttachmentAction::_attachmentActionKey(attachment),
                 QStringLiteral("report.pdf") + QChar(u'\0') + QStringLiteral("application/pdf") +
                     QChar(u'\0') + QStringLiteral("2048"));
        QCOMPARE(AttachmentAction::pdfDocumentId(attachment, 2048),
                 QStringLiteral("attachment-") + AttachmentAction::_attachmentActionKey(attachment) +
                     QStringLiteral("-2048"));

        // With neither uid nor sequenceId set, the identity carries 0. A sequenceId of 7 is used
        // when there is no uid, and a uid of 42 then takes precedence over it.
        MimeMessage message;
        QCOMPARE(AttachmentAction::_attachmentIdentity(QStringLiteral("a@x.org"), QStringLiteral("INBOX"),
                                                       message),
                 (AttachmentCacheIdentity{QStringLiteral("a@x.org"), QStringLiteral("INBOX"), 0}));
        message.sequenceId = 7;
        QCOMPARE(
            AttachmentAction::_attachmentIdentity(QStringLiteral("a@x.org"), QStringLiteral("INBOX"), message)
                .uid,
            7);
        message.uid = 42;
        QCOMPARE(
            AttachmentAction::_attachmentIdentity(QStringLiteral("a@x.org"), QStringLiteral("INBOX"), message)
                .uid,
            42);
        AppText::use(QStringLiteral("en"));
        QCOMPARE(AttachmentAction::noMessageText(), QStringLiteral("Nuk u gjet mesazhi i attachment-it."));
    }

    // The rows expect the To line as written. With no To header the account address is used, in
    // the active language's label. Cc and Bcc follow, separated by two spaces, a middle dot and
    // two spaces, with upper-case labels.
    void recipientLine_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QString>("expected");
        QTest::newRow("to only") << "en" << QByteArray("To: Ana <ana@x.org>\r\n") << "To: Ana <ana@x.org>";
        QTest::newRow("no to: the account") << "sq" << QByteArray() << "Për: me@vontari.test";
        QTest::newRow("to, cc and bcc")
            << "en" << QByteArray("To: a@x.org\r\nCc: b@x.org, C <c@x.org>\r\nBcc: d@x.org\r\n")
            << QStringLiteral("To: a@x.org  ·  CC: b@x.org, C <c@x.org>  ·  BCC: d@x.org");
    }
    void recipientLine()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, headers);
        QFETCH(QString, expected);
        AppText::use(language);
        // The headers go between the fixed From and Subject and the blank CRLF line that starts
        // the body, so an empty `headers` gives a message with no recipients at all.
        const QByteArray raw = "From: Sender <s@x.org>\r\nSubject: Hi\r\n" + headers + "\r\nBody\r\n";
        const MailMessageItem item = MailItemBuilder::fromRaw(raw);
        QCOMPARE(ReadingPaneTexts::recipientLine(item, QStringLiteral("me@vontari.test")), expected);
    }

    // Zero attachments give an empty text, which the pane can treat as nothing to show. English
    // changes the word for plural; the Albanian rows expect the same word for one and three.
    void attachmentLinkText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "en" << 0 << "";
        QTest::newRow("one") << "en" << 1 << "1 attachment";
        QTest::newRow("one sq") << "sq" << 1 << "1 bashkëngjitje";
        QTest::newRow("three") << "en" << 3 << "3 attachments";
        QTest::newRow("three sq") << "sq" << 3 << "3 bashkëngjitje";
    }
    void attachmentLinkText()
    {
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(QString, expected);
        AppText::use(language);
        QCOMPARE(ReadingPaneTexts::attachmentLinkText(count), expected);
    }

    // senderLabel gives the display name. The suffix is two spaces and the bracketed address only
    // when a display name exists; a bare address gets an empty suffix, so it is not shown twice.
    void senderTexts()
    {
        const MailMessageItem named = MailItemBuilder::fromRaw("From: Ana Hoxha <ana@x.org>\r\n\r\nx\r\n");
        QCOMPARE(ReadingPaneTexts::senderLabel(named), QStringLiteral("Ana Hoxha"));
        QCOMPARE(ReadingPaneTexts::senderAddressSuffix(named), QStringLiteral("  <ana@x.org>"));
        const MailMessageItem bare = MailItemBuilder::fromRaw("From: ana@x.org\r\n\r\nx\r\n");
        QCOMPARE(ReadingPaneTexts::senderAddressSuffix(bare), QString());
    }

    // inspect's reasons are compared as an ordered list. The rows show the executable reason
    // before the double-extension, mismatch and hidden-character reasons, and the mismatch reason
    // before the hidden-character one.
    void inspect_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QStringList>("reasons");
        const QString path = QStringLiteral("The name contains an unsafe path.");
        const QString exe = QStringLiteral("The file has an executable or dangerous extension.");
        const QString dbl = QStringLiteral("The file uses a suspicious double extension.");
        const QString mismatch = QStringLiteral("The MIME type does not match the file extension.");
        // Extensions compare without regard to case. MIME parameters and case are ignored. The two
        // known extensions of "tar.gz" are not a suspicious double extension, while
        // "setup.exe.txt" is one without being executable.
        QTest::newRow("upper-case pdf") << "report.PDF"
                                        << "application/pdf" << QStringList();
        QTest::newRow("png as jpeg") << "photo.png"
                                     << "image/jpeg" << QStringList{mismatch};
        QTest::newRow("parameters ignored") << "notes.txt"
                                            << "Text/Plain; charset=utf-8" << QStringList();
        QTest::newRow("tar.gz") << "archive.tar.gz"
                                << "application/gzip" << QStringList();
        QTest::newRow("exe.txt") << "setup.exe.txt"
                                 << "text/plain" << QStringList{dbl};
        QTest::newRow("pdf.exe") << "invoice.pdf.exe"
                                 << "application/octet-stream" << QStringList{exe, dbl};
        QTest::newRow("plain exe") << "tool.EXE"
                                   << "application/x-msdownload" << QStringList{exe};
        QTest::newRow("climbing path") << "..\\..\\evil.txt"
                                       << "text/plain" << QStringList{path};
        QTest::newRow("slash") << "a/b.pdf"
                               << "application/pdf" << QStringList{path};
        // A name without a dot has no extension: nothing to mismatch and nothing that runs.
        QTest::newRow("no dot") << "README"
                                << "text/plain" << QStringList();
        // With no dot, "exe" is a plain name, so neither the executable check nor the mismatch
        // check applies.
        QTest::newRow("no dot named like a program") << "exe"
                                                     << "application/octet-stream" << QStringList();
        // An unknown MIME type gives no mismatch, so only known type and extension pairs are
        // compared.
        QTest::newRow("unknown type") << "data.bin"
                                      << "application/x-foo" << QStringList();
        // Windows drops trailing dots and spaces: the file would be an .exe on disk.
        QTest::newRow("trailing dot and space") << "invoice.exe . "
                                                << "application/octet-stream" << QStringList{exe};
        // The leading dot does not hide the extension: ".ps1" counts as executable and does not
        // match text/plain.
        QTest::newRow("hidden file") << ".profile.ps1"
                                     << "text/plain" << QStringList{exe, mismatch};
        // Programs, scripts, installers, disk images and shortcuts beyond the classic Windows list.
        QTest::newRow("disk image") << "update.ISO"
                                    << "application/octet-stream" << QStringList{exe};
        QTest::newRow("linux shortcut") << "photos.desktop"
                                        << "application/x-desktop" << QStringList{exe};
        QTest::newRow("internet shortcut") << "bank.url"
                                           << "application/octet-stream" << QStringList{exe};
        QTest::newRow("installer package") << "Setup.msix"
                                           << "application/octet-stream" << QStringList{exe};
        QTest::newRow("python script") << "tool.py"
                                       << "text/plain" << QStringList{exe, mismatch};
        QTest::newRow("compiled help") << "manual.chm"
                                       << "application/octet-stream" << QStringList{exe};
        QTest::newRow("shortcut behind a document") << "cv.lnk.docx"
                                                    << "application/octet-stream" << QStringList{dbl};
        // A direction override shows "invoice\u202Egpj.exe" as "invoiceexe.jpg".
        QTest::newRow("direction override")
            << QStringLiteral("invoice\u202Egpj.exe") << "image/jpeg"
            << QStringList{exe, mismatch,
                           QStringLiteral("The name contains hidden characters "
                                          "that disguise the file's type.")};
        // The zero-width space gives only the hidden-character reason, since the ".jpg" extension
        // matches image/jpeg.
        QTest::newRow("zero-width space")
            << QStringLiteral("photo\u200B.jpg") << "image/jpeg"
            << QStringList{QStringLiteral("The name contains hidden characters that disguise the "
                                          "file's type.")};
    }
    void inspect()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(QStringList, reasons);
        const AttachmentSecurityReport report = AttachmentSecurity::inspect(name, mime);
        QCOMPARE(report.reasons, reasons);
        // A report is blocked exactly when it gives at least one reason. The safe name equals the
        // sanitizer's output for the trimmed name, so inspect and sanitizeFileName stay in step.
        QCOMPARE(report.blocked, !reasons.isEmpty());
        QCOMPARE(report.safeFileName, AttachmentSecurity::sanitizeFileName(name.trimmed()));
    }
    void inspectAlbanian()
    {
        AppText::use(QStringLiteral("sq"));
        // With an empty MIME type no mismatch reason appears; only the extension reasons do, in
        // Albanian.
        QCOMPARE(AttachmentSecurity::inspect(QStringLiteral("x.pdf.exe"), QString()).reasons,
                 (QStringList{QStringLiteral("Skedari ka prapashtesë ekzekutuese ose të rrezikshme."),
                              QStringLiteral("Skedari përdor prapashtesë të dyfishtë të dyshimtë.")}));
    }

    // The rows fix the sanitizer's rules. Runs of two or more dots, path separators, reserved,
    // control, C1, hidden-direction, zero-width, byte-order-mark and broken-surrogate characters
    // each become "_". White-space runs become one space. Leading dots and trailing dots and
    // spaces go, and a name left empty becomes "attachment". Windows device names get a leading
    // "_", matched in any case, before an extension or a space, including COM with a superscript
    // digit.
    void sanitizeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "report.pdf"
                               << "report.pdf";
        QTest::newRow("dots and spaces") << " . .  . "
                                         << "attachment";
        // " . .. . " keeps a "_" from its ".." run, so the stripping of outer dots and spaces
        // leaves "_" instead of an empty name.
        QTest::newRow("dot runs among spaces") << " . .. . "
                                               << "_";
        QTest::newRow("empty") << ""
                               << "attachment";
        QTest::newRow("climbing backslashes") << "..\\..\\evil.txt"
                                              << "____evil.txt";
        QTest::newRow("reserved") << "a<b>c:d\"e|f?g*h.txt"
                                  << "a_b_c_d_e_f_g_h.txt";
        QTest::newRow("control") << QStringLiteral("a\x01"
                                                   "b\tc.txt")
                                 << "a_b_c.txt";
        QTest::newRow("white space runs") << "my   \u00a0 file.doc"
                                          << "my file.doc";
        QTest::newRow("leading dots") << ".hidden"
                                      << "hidden";
        QTest::newRow("dot runs") << "a...b.txt"
                                  << "a_b.txt";
        QTest::newRow("slash climb") << "../../../etc/passwd"
                                     << "______etc_passwd";
        QTest::newRow("absolute windows path") << "C:\\Windows\\System32\\evil.dll"
                                               << "C__Windows_System32_evil.dll";
        QTest::newRow("alternate data stream") << "notes.txt:evil.exe"
                                               << "notes.txt_evil.exe";
        QTest::newRow("trailing dots and spaces") << "invoice.exe. . "
                                                  << "invoice.exe";
        QTest::newRow("delete and C1 controls")
            << QStringLiteral("a\u007Fb\u0085c\u009F.txt") << "a_b_c_.txt";
        QTest::newRow("direction override") << QStringLiteral("invoice\u202Egpj.exe") << "invoice_gpj.exe";
        QTest::newRow("zero-width and byte order mark")
            << QStringLiteral("\uFEFFphoto\u200B.jpg") << "_photo_.jpg";
        QTest::newRow("broken surrogate")
            << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b.txt") << "a_b.txt";
        QTest::newRow("emoji kept") << QStringLiteral("pushime \U0001F3D6.jpg")
                                    << QStringLiteral("pushime \U0001F3D6.jpg");
        QTest::newRow("Albanian kept") << "Çështja e ëndrrës.pdf"
                                       << "Çështja e ëndrrës.pdf";
        // Device names of Windows, with or without an extension and in any case.
        QTest::newRow("CON") << "CON"
                             << "_CON";
        QTest::newRow("nul with extension") << "nul.txt"
                                            << "_nul.txt";
        QTest::newRow("COM1 with spaces") << "com1 .tar.gz"
                                          << "_com1 .tar.gz";
        QTest::newRow("LPT9") << "Lpt9.log"
                              << "_Lpt9.log";
        QTest::newRow("superscript COM")
            << QStringLiteral("COM\u00B9.txt") << QStringLiteral("_COM\u00B9.txt");
        QTest::newRow("CONOUT$") << "conout$"
                                 << "_conout$";
        // The leading dot is dropped first, which leaves "AUX", a device name that then gets its
        // "_".
        QTest::newRow("device name behind a dot") << ".AUX"
                                                  << "_AUX";
        QTest::newRow("not a device") << "CONTRACT.pdf"
                                      << "CONTRACT.pdf";
        QTest::newRow("COM10 is no device") << "COM10.txt"
                                            << "COM10.txt";
    }
    void sanitizeFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString clean = AttachmentSecurity::sanitizeFileName(name);
        QCOMPARE(clean, expected);
        // What holds for every name: a single path segment that any file system takes as written.
        QVERIFY(!clean.contains(QLatin1Char('/')) && !clean.contains(QLatin1Char('\\')));
        QVERIFY(!clean.contains(QStringLiteral("..")) && !clean.startsWith(QLatin1Char('.')));
        QVERIFY(!clean.endsWith(QLatin1Char('.')) && !clean.endsWith(QLatin1Char(' ')));
        QCOMPARE(QString::fromUtf8(clean.toUtf8()), clean);
        QCOMPARE(AttachmentSecurity::sanitizeFileName(clean), clean);
    }
    void sanitizeLongName()
    {
        // 195 letters plus ".docx" is 200 characters. The cut keeps ".docx" and 175 letters, 180
        // in all. A 300-character name without an extension keeps its first 180.
        const QString name = QString(195, QLatin1Char('n')) + QStringLiteral(".docx");
        const QString clean = AttachmentSecurity::sanitizeFileName(name);
        QCOMPARE(clean.size(), 180);
        QVERIFY(clean.endsWith(QStringLiteral(".docx")));
        const QString noExtension = AttachmentSecurity::sanitizeFileName(QString(300, QLatin1Char('x')));
        QCOMPARE(noExtension, QString(180, QLatin1Char('x')));
    }
    // Names are cut to 180 characters and to 240 UTF-8 bytes (file systems take 255 bytes per name), on a
    // character boundary, the extension kept.
    void sanitizeLongNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Each "ë" is two UTF-8 bytes: 118 × 2 + 4 = 240 bytes, while 119 would give 242. So the
        // byte limit decides here, not the 180-character one.
        QTest::newRow("Albanian letters, two bytes each")
            << QString(200, QChar(u'ë')) + QStringLiteral(".pdf")
            << QString(118, QChar(u'ë')) + QStringLiteral(".pdf");
        // 78 × 3 + 4 = 238 bytes, and one more character would give 241, past 240.
        QTest::newRow("CJK, three bytes each") << QString(100, QChar(u'文')) + QStringLiteral(".txt")
                                               << QString(78, QChar(u'文')) + QStringLiteral(".txt");
        QString emoji;
        for (int i = 0; i < 70; ++i)
            emoji += QStringLiteral("\U0001F600");
        QString cutEmoji;
        for (int i = 0; i < 59; ++i)
            cutEmoji += QStringLiteral("\U0001F600");
        // Each emoji is four bytes and two UTF-16 units: 59 × 4 + 4 = 240 bytes and 122 units, so
        // the cut stops between emoji, never inside a surrogate pair.
        QTest::newRow("emoji, never split")
            << emoji + QStringLiteral(".png") << cutEmoji + QStringLiteral(".png");
        // The four spaces become one, which gives 174 + 3 + 5 = 182 characters. The stem is cut to
        // 175, ending on the space, and that trailing space is then dropped, which leaves 179
        // characters.
        QTest::newRow("cut lands on a space")
            << QString(174, QLatin1Char('a')) + QStringLiteral("    bb.docx")
            << QString(174, QLatin1Char('a')) + QStringLiteral(".docx");
    }
    void sanitizeLongNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString clean = AttachmentSecurity::sanitizeFileName(name);
        QCOMPARE(clean, expected);
        QVERIFY(clean.size() <= AttachmentSecurity::maxNameLength);
        QVERIFY(clean.toUtf8().size() <= AttachmentSecurity::maxNameBytes);
    }
    // Each name is inspected as image/jpeg, so an executable shows the program warning.
    // "cv.lnk.pdf", flagged only for its double extension and mismatch, also gets the program
    // warning. "photo.png" gets the mismatch warning, and a matching "photo.jpg" gets none.
    void riskWarning_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("startsWith");
        QTest::newRow("program") << "en"
                                 << "setup.exe"
                                 << "Opening this file can start a program";
        QTest::newRow("program sq") << "sq"
                                    << "setup.exe"
                                    << "Hapja e këtij skedari mund të nisë";
        QTest::newRow("shortcut behind a document") << "en"
                                                    << "cv.lnk.pdf"
                                                    << "Opening this file can start a program";
        QTest::newRow("mismatch") << "en"
                                  << "photo.png"
                                  << "This file may not be what its name says.";
        QTest::newRow("mismatch sq") << "sq"
                                     << "photo.png"
                                     << "Ky skedar mund të mos jetë ai që tregon emri.";
        QTest::newRow("harmless") << "en"
                                  << "photo.jpg"
                                  << "";
    }
    void riskWarning()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, startsWith);
        AppText::use(language);
        const QString warning =
            AttachmentSecurity::riskWarning(AttachmentSecurity::inspect(name, QStringLiteral("image/jpeg")));
        // Only the start of the warning is compared, so the rest of the text may change; an empty
        // expectation requires no warning at all.
        QVERIFY2(startsWith.isEmpty() ? warning.isEmpty() : warning.startsWith(startsWith),
                 qPrintable(warning));
    }
};

QTEST_GUILESS_MAIN(ReadingLogicTest)
#include "tst_reading_logic.moc"
