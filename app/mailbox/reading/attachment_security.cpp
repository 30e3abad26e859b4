#include "mailbox/reading/attachment_security.h"

#include "foundation/localization.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

constexpr qsizetype kMaxNameLength = 180;

const QHash<QString, QStringList> &knownTypes()
{
    static const QHash<QString, QStringList> types = {
        {QStringLiteral("application/pdf"), {QStringLiteral("pdf")}},
        {QStringLiteral("image/jpeg"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}},
        {QStringLiteral("image/png"), {QStringLiteral("png")}},
        {QStringLiteral("image/gif"), {QStringLiteral("gif")}},
        {QStringLiteral("image/webp"), {QStringLiteral("webp")}},
        {QStringLiteral("text/plain"), {QStringLiteral("txt"), QStringLiteral("log"), QStringLiteral("csv")}},
        {QStringLiteral("application/zip"), {QStringLiteral("zip")}},
    };
    return types;
}

// Every run of white space (any Unicode space) becomes one space; the result is trimmed.
QString collapseSpaces(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inSpace = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            inSpace = true;
            continue;
        }
        if (inSpace && !out.isEmpty())
            out += QLatin1Char(' ');
        inSpace = false;
        out += c;
    }
    return out;
}

} // namespace

bool AttachmentSecurity::_isDangerousExtension(const QString &extension)
{
    static const QSet<QString> dangerous = {
        QStringLiteral("apk"), QStringLiteral("app"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("com"), QStringLiteral("cpl"), QStringLiteral("dll"), QStringLiteral("dmg"),
        QStringLiteral("exe"), QStringLiteral("hta"), QStringLiteral("jar"), QStringLiteral("js"),
        QStringLiteral("jse"), QStringLiteral("lnk"), QStringLiteral("msi"), QStringLiteral("msp"),
        QStringLiteral("pif"), QStringLiteral("ps1"), QStringLiteral("reg"), QStringLiteral("scr"),
        QStringLiteral("sh"),  QStringLiteral("vbe"), QStringLiteral("vbs"), QStringLiteral("wsf"),
    };
    return dangerous.contains(extension);
}

AttachmentSecurityReport AttachmentSecurity::inspect(const QString &fileName, const QString &mimeType)
{
    const QString name = fileName.trimmed();
    const QStringList parts = name.toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString extension = parts.isEmpty() ? QString() : parts.last();
    QStringList reasons;
    if (name.contains(QStringLiteral("..")) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        reasons << AppText::tr(QStringLiteral("The name contains an unsafe path."),
                               QStringLiteral("Emri përmban një shteg të pasigurt."));
    if (_isDangerousExtension(extension))
        reasons << AppText::tr(QStringLiteral("The file has an executable or dangerous extension."),
                               QStringLiteral("Skedari ka prapashtesë ekzekutuese ose të rrezikshme."));
    if (parts.size() >= 3 &&
        (_isDangerousExtension(extension) || _isDangerousExtension(parts.at(parts.size() - 2))))
        reasons << AppText::tr(QStringLiteral("The file uses a suspicious double extension."),
                               QStringLiteral("Skedari përdor prapashtesë të dyfishtë të dyshimtë."));
    const QString type = mimeType.toLower().section(QLatin1Char(';'), 0, 0).trimmed();
    const auto known = knownTypes().constFind(type);
    if (known != knownTypes().constEnd() && !extension.isEmpty() && !known->contains(extension))
        reasons << AppText::tr(QStringLiteral("The MIME type does not match the file extension."),
                               QStringLiteral("Lloji MIME nuk përputhet me prapashtesën e skedarit."));
    return AttachmentSecurityReport{sanitizeFileName(name), !reasons.isEmpty(), reasons};
}

QString AttachmentSecurity::sanitizeFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const bool reserved = QStringLiteral("<>:\"/\\|?*").contains(c) || c.unicode() < 0x20;
        out += reserved ? QLatin1Char('_') : c;
    }
    static const QRegularExpression dotRuns(QStringLiteral("\\.{2,}"));
    out.replace(dotRuns, QStringLiteral("_"));
    out = collapseSpaces(out);
    // Leading dots go one at a time; blanks they uncover go too, so a name of dots and blanks ends empty.
    while (out.startsWith(QLatin1Char('.')))
        out = out.mid(1).trimmed();
    if (out.size() > kMaxNameLength) {
        const qsizetype dot = out.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot > 0 ? out.mid(dot) : QString();
        if (extension.size() >= kMaxNameLength)
            out = out.left(kMaxNameLength);
        else
            out = out.left(kMaxNameLength - extension.size()) + extension;
    }
    if (out.isEmpty())
        return QStringLiteral("attachment");
    return out;
}
