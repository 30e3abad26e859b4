// Script-injection vectors and real HTML mails through the processor.

#include "mail/protocol/html/mail_html_processor.h"
#include "mail/protocol/text/html_text.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace {
// The corpora are optional input: without VONTARI_CORPORA_DIR the corpus tests say so and skip.
QString corpusDir()
{
    return TestEnv::corporaDir();
}

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// What must never survive processing; each entry is a description and a case-insensitive pattern.
QList<std::pair<QString, QRegularExpression>> forbidden(bool remoteBlocked)
{
    const auto rx = [](const QString &p) {
        return QRegularExpression(p, QRegularExpression::CaseInsensitiveOption);
    };
    QList<std::pair<QString, QRegularExpression>> list = {
        {"script element", rx("<script")},
        {"event handler", rx("<[^>]*\\son[a-z]+\\s*=")},
        {"event handler after slash", rx("<[^>]*/on[a-z]+\\s*=")},
        {"script url in a tag", rx("<[^>]*(?:java|vb)script:")},
        {"script url in a style element", rx("<style[^>]*>[^<]*(?:java|vb)script:")},
        {"active element", rx("<(?:iframe|object|embed|base|frame|applet|form|svg|math|link)\\b")},
        {"meta", rx("<meta")},
        {"css expression", rx("expression\\s*\\(")},
        {"html data url in a tag", rx("<[^>]*data:text/html")},
    };
    if (remoteBlocked) {
        list.append({"remote css url", rx("url\\(\\s*[\"']?(?:https?:)?//")});
        list.append({"remote src", rx("(?:src|srcset|background)\\s*=\\s*[\"']?\\s*(?:https?:)?//")});
    }
    return list;
}
} // namespace

class MailHtmlCorporaTest : public QObject {
    Q_OBJECT

private slots:
    void xssVectors_data();
    void xssVectors();
    void realMails_data();
    void realMails();
};

void MailHtmlCorporaTest::xssVectors_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("loadRemote");
    if (corpusDir().isEmpty())
        QSKIP("ran without the XSS corpus: set VONTARI_CORPORA_DIR to a folder holding xss/h5sc.json");
    const QJsonArray vectors =
        QJsonDocument::fromJson(readFile(corpusDir() + "/xss/h5sc.json").toUtf8()).array();
    QVERIFY(vectors.size() > 100);
    for (const QJsonValue &value : vectors) {
        const QJsonObject vector = value.toObject();
        const QString id = QString::number(vector.value("id").toInt());
        const QString body =
            "<html><body><p>Hello</p>" + vector.value("data").toString() + "<p>Bye</p></body></html>";
        QTest::addRow("%s blocked", qPrintable(id)) << body << false;
        QTest::addRow("%s loading", qPrintable(id)) << body << true;
    }
}

void MailHtmlCorporaTest::xssVectors()
{
    QFETCH(QString, data);
    QFETCH(bool, loadRemote);
    const QString out = MailHtmlProcessor::process(data, true, "External image blocked", loadRemote).html;
    for (const auto &[what, pattern] : forbidden(!loadRemote)) {
        const QRegularExpressionMatch match = pattern.match(out);
        if (match.hasMatch())
            QFAIL(qPrintable(
                what + " survived: " + out.mid(std::max<qsizetype>(0, match.capturedStart() - 80), 200)));
    }
}

void MailHtmlCorporaTest::realMails_data()
{
    QTest::addColumn<QString>("path");
    if (corpusDir().isEmpty())
        QSKIP("ran without the HTML mail corpus: set VONTARI_CORPORA_DIR to a folder holding html-mail/");
    const QDir dir(corpusDir() + "/html-mail");
    const QStringList files = dir.entryList({"*.html"}, QDir::Files, QDir::Name);
    QVERIFY(files.size() > 20);
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << dir.filePath(file);
}

void MailHtmlCorporaTest::realMails()
{
    QFETCH(QString, path);
    const QString html = readFile(path);
    QVERIFY(!html.isEmpty());
    for (bool loadRemote : {false, true}) {
        const QString out = MailHtmlProcessor::process(html, true, "External image blocked", loadRemote).html;
        QVERIFY(!out.isEmpty());
        // Visible text survives: every longer word of the original's text is in the result's text.
        const QString before = HtmlText::toPlain(html);
        const QString after = HtmlText::toPlain(out);
        const QStringList words = before.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        int checked = 0;
        for (const QString &word : words) {
            if (word.size() < 6 || word.contains(u'{') || word.contains(u'}'))
                continue;
            if (!after.contains(word))
                QFAIL(qPrintable("lost \"" + word + "\""));
            if (++checked > 200)
                break;
        }
    }
}

QTEST_GUILESS_MAIN(MailHtmlCorporaTest)
#include "tst_mail_html_corpora.moc"
