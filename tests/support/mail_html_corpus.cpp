/*
 * Loads HTML test cases from disk. The project's vectors come from JSON files grouped by class,
 * and its whole mails come with expectations from one JSON map keyed by file name. External
 * vectors and mails are read only when an external folder is set. Each case pairs a name and HTML
 * with Expectations built from JSON string arrays. Unreadable or malformed files raise no error:
 * they give empty content or no cases.
 */
#include "support/mail_html_corpus.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

QByteArray readBytes(const QString &path)
{
    // An unreadable file gives empty bytes, which become empty HTML or, through fromJson, an empty
    // object or array.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList strings(const QJsonValue &value)
{
    QStringList out;
    // A value that is not an array gives no entries.
    for (const QJsonValue &entry : value.toArray())
        out << entry.toString();
    return out;
}

MailHtmlCorpus::Expectations expectationsOf(const QJsonObject &object)
{
    // Missing members give empty lists, so an object with no expectations gives an empty
    // Expectations.
    return {strings(object.value("gone")), strings(object.value("kept")),
            strings(object.value("goneWhenBlocked")), strings(object.value("keptWhenBlocked")),
            strings(object.value("keptWhenLoading"))};
}

QList<MailHtmlCorpus::Case> htmlFiles(const QString &folder,
                                      const QHash<QString, MailHtmlCorpus::Expectations> &expectations)
{
    QList<MailHtmlCorpus::Case> out;
    const QDir dir(folder);
    // Only .html files directly in the folder are read, sorted by name so the order stays stable.
    for (const QString &file : dir.entryList({"*.html"}, QDir::Files, QDir::Name))
        out.append({file, QString::fromUtf8(readBytes(dir.filePath(file))), expectations.value(file)});
    return out;
}

} // namespace

QString MailHtmlCorpus::ownDir()
{
    return TestEnv::sourceDir() + QStringLiteral("/tests/mail_html/corpus");
}

QList<MailHtmlCorpus::Case> MailHtmlCorpus::ownVectors()
{
    QList<Case> out;
    const QDir dir(ownDir() + QStringLiteral("/xss"));
    for (const QString &file : dir.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        const QJsonObject group = QJsonDocument::fromJson(readBytes(dir.filePath(file))).object();
        // A vector named "onload" in "events.json" becomes "events/onload".
        const QString prefix = QFileInfo(file).completeBaseName() + u'/';
        for (const QJsonValue &value : group.value("vectors").toArray()) {
            const QJsonObject vector = value.toObject();
            out.append({prefix + vector.value("name").toString(), vector.value("html").toString(),
                        expectationsOf(vector)});
        }
    }
    return out;
}

QList<MailHtmlCorpus::Case> MailHtmlCorpus::ownMails()
{
    const QString folder = ownDir() + QStringLiteral("/mail");
    const QJsonObject described =
        QJsonDocument::fromJson(readBytes(folder + QStringLiteral("/expectations.json"))).object();
    QHash<QString, Expectations> expectations;
    for (auto it = described.begin(); it != described.end(); ++it)
        expectations.insert(it.key(), expectationsOf(it.value().toObject()));
    return htmlFiles(folder, expectations);
}

QString MailHtmlCorpus::externalDir()
{
    return TestEnv::corporaDir();
}

QList<MailHtmlCorpus::Case> MailHtmlCorpus::externalVectors()
{
    if (externalDir().isEmpty())
        return {};
    const QJsonArray vectors =
        QJsonDocument::fromJson(readBytes(externalDir() + QStringLiteral("/xss/h5sc.json"))).array();
    QList<Case> out;
    for (const QJsonValue &value : vectors) {
        const QJsonObject vector = value.toObject();
        // A missing id gives 0 from toInt().
        out.append({QString::number(vector.value("id").toInt()), vector.value("data").toString(), {}});
    }
    return out;
}

QList<MailHtmlCorpus::Case> MailHtmlCorpus::externalMails()
{
    if (externalDir().isEmpty())
        return {};
    return htmlFiles(externalDir() + QStringLiteral("/html-mail"), {});
}

bool MailHtmlCorpus::isDocument(const QString &html)
{
    // Matches "<html" followed by whitespace or ">", in any case. "<HTML lang=x>" matches;
    // "<htmlx" and a trailing "<html" do not.
    static const QRegularExpression htmlTag(QStringLiteral("<html[\\s>]"),
                                            QRegularExpression::CaseInsensitiveOption);
    return htmlTag.match(html).hasMatch();
}
