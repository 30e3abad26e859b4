#include "mailbox/reading/attachment_security.h"

#include "foundation/localization.h"
#include "mailbox/reading/attachment_file_types.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

bool isFormatCharacter(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format;
}

// Characters no file name keeps: what Windows reserves, control characters (C0, DEL, C1), invisible
// formatting such as direction overrides, and halves of broken surrogate pairs.
QString replaceUnsafeCharacters(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, name.at(i + 1));
            if (isFormatCharacter(code)) {
                out += QLatin1Char('_');
            } else {
                out += c;
                out += name.at(i + 1);
            }
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        const bool unsafe = QStringLiteral("<>:\"/\\|?*").contains(c) || u < 0x20 ||
                            (u >= 0x7f && u <= 0x9f) || c.isSurrogate() || isFormatCharacter(u);
        out += unsafe ? QLatin1Char('_') : c;
    }
    return out;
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

// Windows drops trailing dots and spaces: "a.exe. " is saved as "a.exe".
QString withoutTrailingDotsAndSpaces(QString name)
{
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

// Names Windows gives to devices, with or without an extension ("NUL.txt" is the device too).
bool isReservedDeviceName(const QString &name)
{
    static const QSet<QString> reserved = [] {
        QSet<QString> names{QStringLiteral("CON"),   QStringLiteral("PRN"),    QStringLiteral("AUX"),
                            QStringLiteral("NUL"),   QStringLiteral("CONIN$"), QStringLiteral("CONOUT$"),
                            QStringLiteral("CLOCK$")};
        const QString digits = QStringLiteral("0123456789\u00b9\u00b2\u00b3");
        for (const QChar digit : digits) {
            names << QStringLiteral("COM") + digit << QStringLiteral("LPT") + digit;
        }
        return names;
    }();
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    return reserved.contains(stem);
}

// The first units of text that hold whole characters and fit both limits.
QString leftWithin(const QString &text, qsizetype units, qsizetype bytes)
{
    qsizetype end = 0;
    qsizetype used = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size();
        const qsizetype width = pair ? 2 : 1;
        const qsizetype size = QStringView(text).mid(end, width).toUtf8().size();
        if (end + width > units || used + size > bytes)
            break;
        end += width;
        used += size;
    }
    return text.left(end);
}

// Cuts a long name to the limits, keeping its extension (from the last dot, when that is not the first
// character) when the extension itself fits.
QString fitLength(const QString &name)
{
    if (name.size() <= AttachmentSecurity::maxNameLength &&
        name.toUtf8().size() <= AttachmentSecurity::maxNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 ? name.mid(dot) : QString();
    const qsizetype extensionBytes = extension.toUtf8().size();
    if (extension.size() >= AttachmentSecurity::maxNameLength / 2 ||
        extensionBytes >= AttachmentSecurity::maxNameBytes / 2)
        extension.clear();
    const QString stem = extension.isEmpty() ? name : name.left(dot);
    const QString cut = leftWithin(stem, AttachmentSecurity::maxNameLength - extension.size(),
                                   AttachmentSecurity::maxNameBytes - extension.toUtf8().size());
    // A cut that ends in a dot or a space would leave a dot run or a name Windows shortens.
    return withoutTrailingDotsAndSpaces(cut) + extension;
}

bool hasHiddenCharacters(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, name.at(++i));
        if (isFormatCharacter(code))
            return true;
    }
    return false;
}

} // namespace

bool AttachmentSecurity::_isDangerousExtension(const QString &extension)
{
    return AttachmentFileTypes::isDangerousExtension(extension);
}

QString AttachmentSecurity::reasonText(AttachmentRisk risk)
{
    switch (risk) {
    case AttachmentRisk::unsafePath:
        return AppText::tr(QStringLiteral("The name contains an unsafe path."),
                           QStringLiteral("Emri përmban një shteg të pasigurt."));
    case AttachmentRisk::dangerousExtension:
        return AppText::tr(QStringLiteral("The file has an executable or dangerous extension."),
                           QStringLiteral("Skedari ka prapashtesë ekzekutuese ose të rrezikshme."));
    case AttachmentRisk::doubleExtension:
        return AppText::tr(QStringLiteral("The file uses a suspicious double extension."),
                           QStringLiteral("Skedari përdor prapashtesë të dyfishtë të dyshimtë."));
    case AttachmentRisk::typeMismatch:
        return AppText::tr(QStringLiteral("The MIME type does not match the file extension."),
                           QStringLiteral("Lloji MIME nuk përputhet me prapashtesën e skedarit."));
    case AttachmentRisk::hiddenCharacters:
        return AppText::tr(
            QStringLiteral("The name contains hidden characters that disguise the file's type."),
            QStringLiteral("Emri përmban shenja të fshehura që maskojnë llojin e skedarit."));
    }
    return {};
}

QString AttachmentSecurity::riskWarning(const AttachmentSecurityReport &report)
{
    if (report.canRunCode())
        return AppText::tr(
            QStringLiteral("Opening this file can start a program on your computer that acts with your "
                           "rights: it can read, change or delete your files."),
            QStringLiteral(
                "Hapja e këtij skedari mund të nisë në kompjuterin tënd një program që vepron me të "
                "drejtat e tua: mund të lexojë, ndryshojë ose fshijë skedarët e tu."));
    if (report.blocked)
        return AppText::tr(
            QStringLiteral("This file may not be what its name says. Open it only if you trust the sender."),
            QStringLiteral(
                "Ky skedar mund të mos jetë ai që tregon emri. Hape vetëm nëse i beson dërguesit."));
    return {};
}

AttachmentSecurityReport AttachmentSecurity::inspect(const QString &fileName, const QString &mimeType)
{
    const QString name = fileName.trimmed();
    // The extension is the one the file keeps on disk: Windows drops trailing dots and spaces. A name
    // without a dot has none.
    const QStringList parts =
        withoutTrailingDotsAndSpaces(name).toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString extension = parts.size() >= 2 ? parts.last() : QString();
    QList<AttachmentRisk> risks;
    if (name.contains(QStringLiteral("..")) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        risks << AttachmentRisk::unsafePath;
    if (_isDangerousExtension(extension))
        risks << AttachmentRisk::dangerousExtension;
    if (parts.size() >= 3 &&
        (_isDangerousExtension(extension) || _isDangerousExtension(parts.at(parts.size() - 2))))
        risks << AttachmentRisk::doubleExtension;
    const QString type = mimeType.toLower().section(QLatin1Char(';'), 0, 0).trimmed();
    const QStringList allowed = AttachmentFileTypes::extensionsOf(type);
    if (!allowed.isEmpty() && !extension.isEmpty() && !allowed.contains(extension))
        risks << AttachmentRisk::typeMismatch;
    if (hasHiddenCharacters(name))
        risks << AttachmentRisk::hiddenCharacters;
    QStringList reasons;
    for (const AttachmentRisk risk : risks)
        reasons << reasonText(risk);
    return AttachmentSecurityReport{sanitizeFileName(name), !risks.isEmpty(), reasons, risks};
}

QString AttachmentSecurity::sanitizeFileName(const QString &name)
{
    QString out = replaceUnsafeCharacters(name);
    static const QRegularExpression dotRuns(QStringLiteral("\\.{2,}"));
    out.replace(dotRuns, QStringLiteral("_"));
    out = collapseSpaces(out);
    // Leading dots go one at a time; blanks they uncover go too, so a name of dots and blanks ends empty.
    while (out.startsWith(QLatin1Char('.')))
        out = out.mid(1).trimmed();
    out = withoutTrailingDotsAndSpaces(out);
    if (isReservedDeviceName(out))
        out.prepend(QLatin1Char('_'));
    out = fitLength(out);
    if (out.isEmpty())
        return QStringLiteral("attachment");
    return out;
}
