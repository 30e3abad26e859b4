// The checks before a message is sent: which rule answers, in which order, and its texts in both languages.

#include "foundation/localization.h"
#include "mailbox/compose/compose_validation.h"

#include <QtTest>

namespace {
// Tests ComposeValidation::validateBeforeSend against a table of attachment counts, bodies,
// subjects and total attachment sizes, checking which single issue it reports, so the rows also
// pin which rule wins when several apply. Each result is then checked for agreement between its
// issue, canSend, needsConfirmation and whether it has texts. A second table checks the title and
// message of every issue in English and Albanian. cleanup switches back to English after each test
// so one row's language never leaks into the next.
constexpr qint64 MiB = 1024 * 1024;
}

class ComposeValidationTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { AppText::use(QStringLiteral("en")); }

    void validateBeforeSend_data()
    {
        // The issue is carried as int so the enum passes through the data table; total is the byte
        // sum of the attachments.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("issue");
        using I = ComposeValidationResult::Issue;
        QTest::newRow("go ahead") << 0 << "Hello Ana"
                                  << "Lunch" << qint64(0) << int(I::none);
        // The limit is inclusive: 50 MiB, that is 52428800 bytes, passes, and one more byte is
        // refused.
        QTest::newRow("exactly 50 MiB") << 2 << "See the files"
                                        << "Files" << 50 * MiB << int(I::none);
        QTest::newRow("one byte over 50 MiB") << 2 << "See the files"
                                              << "Files" << 50 * MiB + 1 << int(I::attachmentsTooLarge);
        // Size is checked first: with the subject and body also empty, the oversize issue is still
        // the one reported.
        QTest::newRow("size before everything") << 3 << ""
                                                << "" << 60 * MiB << int(I::attachmentsTooLarge);
        QTest::newRow("blank subject") << 0 << "Hello"
                                       << " \t " << qint64(0) << int(I::noSubject);
        // The subject rule wins over an attachment mention here and over an empty body in the next
        // row.
        QTest::newRow("blank subject before the missing attachment") << 0 << "I attached the report"
                                                                     << "" << qint64(0) << int(I::noSubject);
        QTest::newRow("blank subject before the empty body") << 0 << ""
                                                             << "" << qint64(0) << int(I::noSubject);
        // Matching ignores case, so ATTACHED counts as a mention.
        QTest::newRow("mentions an attachment") << 0 << "Please see the ATTACHED file."
                                                << "Report" << qint64(0) << int(I::missingAttachment);
        QTest::newRow("Albanian mention") << 0 << "Po të dërgoj dokumentin"
                                          << "Raporti" << qint64(0) << int(I::missingAttachment);
        // Words written without diacritics still count as a mention.
        QTest::newRow("Albanian without diacritics") << 0 << "ne bashkengjitje"
                                                     << "R" << qint64(0) << int(I::missingAttachment);
        // Any attachment present silences the mention rule.
        QTest::newRow("mention with an attachment") << 1 << "attached"
                                                    << "R" << qint64(10) << int(I::none);
        QTest::newRow("empty body") << 0 << "  \n "
                                    << "Hi" << qint64(0) << int(I::emptyMessage);
        // An attachment alone makes an empty body acceptable.
        QTest::newRow("empty body with an attachment") << 1 << ""
                                                       << "Hi" << qint64(5) << int(I::none);
    }
    void validateBeforeSend()
    {
        QFETCH(int, count);
        QFETCH(QString, body);
        QFETCH(QString, subject);
        QFETCH(qint64, total);
        QFETCH(int, issue);
        const ComposeValidationResult result =
            ComposeValidation::validateBeforeSend(count, body, subject, total);
        QCOMPARE(int(result.issue), issue);
        // Only the size issue blocks sending; every other issue allows sending after a
        // confirmation, and no issue needs neither.
        const bool refused = issue == int(ComposeValidationResult::Issue::attachmentsTooLarge);
        const bool none = issue == int(ComposeValidationResult::Issue::none);
        QCOMPARE(result.canSend(), !refused);
        QCOMPARE(result.needsConfirmation(), !refused && !none);
        // Title and message are empty exactly when there is no issue.
        QCOMPARE(result.title().isEmpty(), none);
        QCOMPARE(result.message().isEmpty(), none);
    }

    void texts_data()
    {
        QTest::addColumn<int>("issue");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        using I = ComposeValidationResult::Issue;
        // The texts speak of 50 MB while the check counts mebibytes.
        QTest::newRow("too large en") << int(I::attachmentsTooLarge) << "en"
                                      << "Attachments are too large"
                                      << "Attachments cannot be larger than 50 MB in total.";
        QTest::newRow("too large sq") << int(I::attachmentsTooLarge) << "sq"
                                      << "Bashkëngjitjet janë shumë të mëdha"
                                      << "Madhësia totale e bashkëngjitjeve nuk mund të kalojë 50 MB.";
        QTest::newRow("subject en") << int(I::noSubject) << "en"
                                    << "Send without a subject?"
                                    << "This email has no subject. Send it anyway?";
        QTest::newRow("subject sq") << int(I::noSubject) << "sq"
                                    << "Dërgo pa subjekt?"
                                    << "Ky email nuk ka subjekt. Dëshiron ta dërgosh gjithsesi?";
        QTest::newRow("missing en") << int(I::missingAttachment) << "en"
                                    << "Missing attachment?"
                                    << "The message mentions an attachment, but no file is attached.";
        QTest::newRow("missing sq")
            << int(I::missingAttachment) << "sq"
            << "Mungon bashkëngjitja?"
            << "Mesazhi përmend një bashkëngjitje, por nuk ka asnjë skedar të bashkëngjitur.";
        QTest::newRow("empty en") << int(I::emptyMessage) << "en"
                                  << "Send an empty message?"
                                  << "The message has no text or attachments. Send it anyway?";
        QTest::newRow("empty sq") << int(I::emptyMessage) << "sq"
                                  << "Dërgo mesazh bosh?"
                                  << "Mesazhi nuk ka tekst ose bashkëngjitje. Dëshiron ta dërgosh?";
    }
    // The texts follow the language current when they are shown, not when the check ran.
    void texts()
    {
        QFETCH(int, issue);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // The result is built before the language switch, so the comparison shows the texts are
        // looked up when called, not fixed at construction.
        const ComposeValidationResult result{ComposeValidationResult::Issue(issue)};
        AppText::use(language);
        QCOMPARE(result.title(), title);
        QCOMPARE(result.message(), message);
    }
};

QTEST_APPLESS_MAIN(ComposeValidationTest)
#include "tst_compose_validation.moc"
