// Script-injection vectors and real HTML mails through the processor: the project's own corpus always, an
// external one (VONTARI_CORPORA_DIR) as extra input when it is given.

#include "mail/protocol/html/mail_html_processor.h"
#include "mail/protocol/text/html_text.h"
#include "support/mail_html_corpus.h"

#include <QRegularExpression>
#include <QtTest>

using MailHtmlCorpus::Case;
using MailHtmlCorpus::Expectations;
// Expectations is used as a QTest column type, so it has to be a registered metatype before
// addColumn<Expectations> and QFETCH can carry it from the data table to the test slot.
Q_DECLARE_METATYPE(MailHtmlCorpus::Expectations)

namespace {

// Every pattern in this test is matched without regard to case, whether it is built-in or comes
// from a corpus case, so "<SCRIPT" fails the same check as "<script".
QRegularExpression caseless(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// What must never survive processing, whatever the input; each entry is a description and a pattern.
QList<std::pair<QString, QRegularExpression>> forbidden(bool remoteBlocked)
{
    // The patterns are searched for anywhere in the output and are not anchored. For example
    // "<[^>]*\\son[a-z]+\\s*=" finds "<img src=x onerror=" because the handler comes after
    // whitespace inside one tag. The "after slash" entry finds forms such as "<svg/onload=", where
    // no whitespace comes before the handler.
    QList<std::pair<QString, QRegularExpression>> list = {
        {"script element", caseless("<script")},
        {"event handler", caseless("<[^>]*\\son[a-z]+\\s*=")},
        {"event handler after slash", caseless("<[^>]*/on[a-z]+\\s*=")},
        {"script url in a tag", caseless("<[^>]*(?:java|vb|live)script:")},
        {"script url in a style element", caseless("<style[^>]*>[^<]*(?:java|vb)script:")},
        {"active element", caseless("<(?:iframe|object|embed|base|frame|applet|form|svg|math|link)\\b")},
        {"meta", caseless("<meta")},
        {"css expression", caseless("expression\\s*\\(")},
        {"html data url in a tag", caseless("<[^>]*data:text/html")},
    };
    // The remote-URL checks are added only when remote loading is off, because with loading on
    // those URLs may stay in the output. "(?:https?:)?//" also matches protocol-relative "//host"
    // forms.
    if (remoteBlocked) {
        list.append({"remote css url", caseless("url\\(\\s*[\"']?(?:https?:)?//")});
        list.append({"remote src", caseless("(?:src|srcset|background)\\s*=\\s*[\"']?\\s*(?:https?:)?//")});
    }
    return list;
}

// This returns a window for failure messages that starts 80 characters before the match and is 200
// characters long. A match at 500 gives mid(420, 200). A match at 30 is clamped to start at 0.
QString around(const QString &text, qsizetype at)
{
    return text.mid(std::max<qsizetype>(0, at - 80), 200);
}

// The processed HTML holds nothing forbidden, nothing the case names as gone and all it names as kept.
void checkProcessed(const QString &html, bool loadRemote, const Expectations &expect)
{
    // An empty result fails at once. Without this check, an output of nothing would pass every
    // "gone" check below without being tested.
    const QString out = MailHtmlProcessor::process(html, true, "External image blocked", loadRemote).html;
    QVERIFY(!out.isEmpty());
    // The remote-URL entries apply only to the blocked rows, because forbidden() receives the
    // negation of loadRemote.
    for (const auto &[what, pattern] : forbidden(!loadRemote)) {
        const QRegularExpressionMatch match = pattern.match(out);
        QVERIFY2(!match.hasMatch(), qPrintable(what + " survived: " + around(out, match.capturedStart())));
    }
    for (const QString &gone : expect.goneFor(loadRemote)) {
        const QRegularExpression pattern = caseless(gone);
        // An invalid QRegularExpression never matches. Without this check, a typo in a "gone"
        // pattern would pass silently, so it is reported as a failure instead.
        QVERIFY2(pattern.isValid(), qPrintable("bad pattern " + gone));
        const QRegularExpressionMatch match = pattern.match(out);
        QVERIFY2(!match.hasMatch(), qPrintable(gone + " survived: " + around(out, match.capturedStart())));
    }
    for (const QString &kept : expect.keptFor(loadRemote)) {
        const QRegularExpression pattern = caseless(kept);
        QVERIFY2(pattern.isValid(), qPrintable("bad pattern " + kept));
        // A missing "kept" pattern prints the first 2000 characters of the output, not a window,
        // because there is no match position to centre on.
        QVERIFY2(pattern.match(out).hasMatch(), qPrintable(kept + " is missing from: " + out.left(2000)));
    }
}

// The visible text survives: every longer word of the original's text is in the result's text.
void checkWordsKept(const QString &html, bool loadRemote)
{
    const QString out = MailHtmlProcessor::process(html, true, "External image blocked", loadRemote).html;
    const QString after = HtmlText::toPlain(out);
    // The words come from the plain text of the input, split on any run of whitespace. The same
    // text extraction is run on the output, so markup differences between the two do not count.
    const QStringList words = HtmlText::toPlain(html).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    int checked = 0;
    for (const QString &word : words) {
        // Words shorter than 6 characters and words that contain a brace are not checked. For
        // example "Hello," (6 characters) is checked, while "Bye" is skipped.
        if (word.size() < 6 || word.contains(u'{') || word.contains(u'}'))
            continue;
        QVERIFY2(after.contains(word), qPrintable("lost \"" + word + "\""));
        // The counter is incremented after each check and the loop stops once it passes 400, so at
        // most 401 words are checked per mail.
        if (++checked > 400)
            break;
    }
}

// A fragment goes into a mail between two paragraphs; the first of them must come through.
QString mailOf(const QString &vector)
{
    // A full document goes through unchanged. A fragment is placed between a "Hello" paragraph and
    // a "Bye" paragraph, so content on both sides of the vector is present.
    return MailHtmlCorpus::isDocument(vector)
               ? vector
               : "<html><body><p>Hello</p>" + vector + "<p>Bye</p></body></html>";
}

void addRows(const QList<Case> &cases, bool isVector)
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("loadRemote");
    QTest::addColumn<Expectations>("expect");
    for (const Case &c : cases) {
        Expectations expect = c.expect;
        // This condition mirrors mailOf: only wrapped fragments have the "Hello" paragraph, so
        // only they must keep it.
        if (isVector && !MailHtmlCorpus::isDocument(c.html))
            expect.kept << "<p>Hello</p>";
        const QString html = isVector ? mailOf(c.html) : c.html;
        // Each case gives two rows with the same HTML and expectations, "<name> blocked" with
        // loadRemote false and "<name> loading" with loadRemote true.
        QTest::addRow("%s blocked", qPrintable(c.name)) << html << false << expect;
        QTest::addRow("%s loading", qPrintable(c.name)) << html << true << expect;
    }
}

// The current row of a table made by addRows; a mail must also keep its visible words.
void checkRow(bool isMail)
{
    QFETCH(QString, html);
    QFETCH(bool, loadRemote);
    QFETCH(Expectations, expect);
    checkProcessed(html, loadRemote, expect);
    // A failing QVERIFY returns only from checkProcessed, not from this function. Checking
    // currentTestFailed stops the word check from running, and adding more failures, after an
    // earlier failure.
    if (isMail && !QTest::currentTestFailed())
        checkWordsKept(html, loadRemote);
}

QString skipText(const QString &part)
{
    // The skip message tells two cases apart: no external directory was configured, or the
    // directory is set but lacks the named part.
    return MailHtmlCorpus::externalDir().isEmpty()
               ? "ran without the external corpus: VONTARI_CORPORA_DIR is not set (the project's own corpus "
                 "ran)"
               : "the external corpus has no " + part + " in " + MailHtmlCorpus::externalDir();
}

} // namespace

class MailHtmlCorporaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void ownCorpusIsComplete();
    void ownVectors_data();
    void ownVectors();
    void ownMails_data();
    void ownMails();
    void externalVectors_data();
    void externalVectors();
    void externalMails_data();
    void externalMails();
};

// This only logs which corpora will run. The external _data functions decide for themselves
// whether to skip.
void MailHtmlCorporaTest::initTestCase()
{
    if (MailHtmlCorpus::externalDir().isEmpty())
        qInfo("VONTARI_CORPORA_DIR is not set: the project's own corpus runs, the external one does not");
    else
        qInfo("also running the external corpus in %s", qPrintable(MailHtmlCorpus::externalDir()));
}

// Every case of the project's corpus states what it expects, and every attack class is there.
void MailHtmlCorporaTest::ownCorpusIsComplete()
{
    // The attack class is the part of a case name before the first '/', for example "css/x" gives
    // "css". A name without a slash counts as a whole class. The checks cover both vectors and
    // mails, but the size minimums are checked separately.
    const QList<Case> vectors = MailHtmlCorpus::ownVectors();
    QVERIFY2(vectors.size() >= 100, qPrintable(QString::number(vectors.size())));
    QSet<QString> classes;
    for (const Case &c : vectors + MailHtmlCorpus::ownMails()) {
        QVERIFY2(!c.html.isEmpty() && !c.expect.isEmpty(),
                 qPrintable(c.name + " has no html or expectations"));
        classes.insert(c.name.section(u'/', 0, 0));
    }
    for (const QString name :
         {"script_and_event_handlers", "script_urls", "css", "svg_and_mathml", "embedded_and_forms",
          "meta_refresh_and_base", "obfuscated", "tracking_pixels", "remote_images"})
        QVERIFY2(classes.contains(name), qPrintable(name));
    QVERIFY(MailHtmlCorpus::ownMails().size() >= 5);
}

void MailHtmlCorporaTest::ownVectors_data()
{
    const QList<Case> vectors = MailHtmlCorpus::ownVectors();
    // An empty project corpus fails the test. It does not skip the way a missing external corpus
    // does.
    QVERIFY2(!vectors.isEmpty(), qPrintable("no vectors in " + MailHtmlCorpus::ownDir()));
    addRows(vectors, true);
}

void MailHtmlCorporaTest::ownVectors()
{
    checkRow(false);
}

void MailHtmlCorporaTest::ownMails_data()
{
    const QList<Case> mails = MailHtmlCorpus::ownMails();
    QVERIFY2(!mails.isEmpty(), qPrintable("no mails in " + MailHtmlCorpus::ownDir()));
    addRows(mails, false);
}

void MailHtmlCorporaTest::ownMails()
{
    checkRow(true);
}

void MailHtmlCorporaTest::externalVectors_data()
{
    // External vectors are read only from xss/h5sc.json under the external directory. If that file
    // does not exist, the whole slot is skipped with the reason from skipText.
    if (!QFileInfo::exists(MailHtmlCorpus::externalDir() + "/xss/h5sc.json"))
        QSKIP(qPrintable(skipText("xss/h5sc.json")));
    const QList<Case> vectors = MailHtmlCorpus::externalVectors();
    QVERIFY2(!vectors.isEmpty(), "no vectors read from the external xss/h5sc.json");
    addRows(vectors, true);
}

void MailHtmlCorporaTest::externalVectors()
{
    checkRow(false);
}

void MailHtmlCorporaTest::externalMails_data()
{
    // External mails need the html-mail path to be a directory. A missing path or a plain file
    // skips the slot.
    if (!QFileInfo(MailHtmlCorpus::externalDir() + "/html-mail").isDir())
        QSKIP(qPrintable(skipText("html-mail folder")));
    const QList<Case> mails = MailHtmlCorpus::externalMails();
    QVERIFY2(!mails.isEmpty(), "no mails in the external html-mail folder");
    addRows(mails, false);
}

void MailHtmlCorporaTest::externalMails()
{
    checkRow(true);
}

// The test runs without a GUI application object. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(MailHtmlCorporaTest)
#include "tst_mail_html_corpora.moc"
