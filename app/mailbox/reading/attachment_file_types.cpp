/*
 * Holds two fixed lookup tables for the attachment checks: extensions whose opening can start
 * code, and the extensions accepted for a handful of media types. Both tables are function-local
 * statics, built on the first call and only read afterwards. Lookups are exact string matches, so
 * callers must pass lower-case values without the dot or any media type parameters.
 */
#include "mailbox/reading/attachment_file_types.h"

#include <QHash>
#include <QSet>

namespace AttachmentFileTypes {

bool isDangerousExtension(const QString &extension)
{
    // The set is built once on first use; the language guarantees a single initialization even
    // when first calls arrive concurrently.
    static const QSet<QString> dangerous = {
        // Programs and libraries.
        QStringLiteral("exe"),
        QStringLiteral("com"),
        QStringLiteral("scr"),
        QStringLiteral("pif"),
        QStringLiteral("cpl"),
        QStringLiteral("dll"),
        QStringLiteral("ocx"),
        QStringLiteral("xll"),
        QStringLiteral("msc"),
        QStringLiteral("gadget"),
        QStringLiteral("appimage"),
        QStringLiteral("run"),
        // Scripts and script hosts.
        QStringLiteral("bat"),
        QStringLiteral("cmd"),
        QStringLiteral("js"),
        QStringLiteral("jse"),
        QStringLiteral("vb"),
        QStringLiteral("vbs"),
        QStringLiteral("vbe"),
        QStringLiteral("wsf"),
        QStringLiteral("wsh"),
        QStringLiteral("wsc"),
        QStringLiteral("ws"),
        QStringLiteral("hta"),
        QStringLiteral("ps1"),
        QStringLiteral("psm1"),
        QStringLiteral("psd1"),
        QStringLiteral("ps1xml"),
        QStringLiteral("sh"),
        QStringLiteral("bash"),
        QStringLiteral("zsh"),
        QStringLiteral("csh"),
        QStringLiteral("ksh"),
        QStringLiteral("command"),
        QStringLiteral("py"),
        QStringLiteral("pyw"),
        QStringLiteral("chm"),
        QStringLiteral("jar"),
        QStringLiteral("jnlp"),
        QStringLiteral("reg"),
        QStringLiteral("inf"),
        QStringLiteral("scf"),
        // Installers and packages.
        QStringLiteral("msi"),
        QStringLiteral("msp"),
        QStringLiteral("mst"),
        QStringLiteral("msix"),
        QStringLiteral("msixbundle"),
        QStringLiteral("appx"),
        QStringLiteral("appxbundle"),
        QStringLiteral("application"),
        QStringLiteral("appref-ms"),
        QStringLiteral("apk"),
        QStringLiteral("app"),
        QStringLiteral("pkg"),
        QStringLiteral("mpkg"),
        QStringLiteral("deb"),
        QStringLiteral("rpm"),
        // Disk images, which open as drives holding any of the above.
        QStringLiteral("dmg"),
        QStringLiteral("iso"),
        QStringLiteral("img"),
        QStringLiteral("vhd"),
        QStringLiteral("vhdx"),
        // Shortcuts, which start whatever they point at.
        QStringLiteral("lnk"),
        QStringLiteral("url"),
        QStringLiteral("desktop"),
        QStringLiteral("webloc"),
        QStringLiteral("settingcontent-ms"),
        QStringLiteral("library-ms"),
        QStringLiteral("search-ms"),
    };
    // The match is exact: "EXE" or ".exe" is not found, and an empty extension returns false.
    return dangerous.contains(extension);
}

QStringList extensionsOf(const QString &mediaType)
{
    // An unlisted type yields an empty list, which inspect treats as unchecked, so only these
    // seven types can ever produce a type mismatch.
    static const QHash<QString, QStringList> types = {
        {QStringLiteral("application/pdf"), {QStringLiteral("pdf")}},
        {QStringLiteral("image/jpeg"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}},
        {QStringLiteral("image/png"), {QStringLiteral("png")}},
        {QStringLiteral("image/gif"), {QStringLiteral("gif")}},
        {QStringLiteral("image/webp"), {QStringLiteral("webp")}},
        {QStringLiteral("text/plain"), {QStringLiteral("txt"), QStringLiteral("log"), QStringLiteral("csv")}},
        {QStringLiteral("application/zip"), {QStringLiteral("zip")}},
    };
    // value() returns an empty QStringList for a missing key; for example, "image/jpeg" gives jpg
    // and jpeg, while "image/jpeg; x=y" gives an empty list.
    return types.value(mediaType);
}

} // namespace AttachmentFileTypes
