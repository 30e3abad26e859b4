// The icon table: every code point is drawn by the Material Icons font bundled into the module (read from
// the module's resources), the registered family draws it, every icon name the mailbox rules and the
// attachment categories hand to the screens is in the table, and the MaterialIcon component draws a name
// with that font.
#include "features/icons/material_icons.h"
#include "foundation/storage/swipe_action.h"
#include "mail/protocol/records/mail_attachment_item.h"
#include "mailbox/presentation/folder_icon.h"
#include "mailbox/presentation/swipe_rules.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRawFont>
#include <QSet>
#include <QTest>

#include <memory>

// Each slot is a QtTest case. QTest calls a data-driven slot once per row that its _data slot
// adds.
class TestMaterialIcons : public QObject {
    Q_OBJECT

private slots:
    void everyCodePointIsInTheBundledFont()
    {
        // The font is read as raw bytes from the module's resource path, so these checks see the
        // bundled file itself and not whatever font the system resolves.
        QFile file(QString::fromLatin1(MaterialIcons::fontResource));
        QVERIFY2(file.open(QIODevice::ReadOnly), MaterialIcons::fontResource);
        // The size matters only for drawing. Here the raw font is used only for its family name
        // and its character coverage.
        const QRawFont bundled(file.readAll(), 24);
        QVERIFY(bundled.isValid());
        QCOMPARE(bundled.familyName(), QStringLiteral("Material Icons"));

        // family() must name the bundled font. QFontMetrics on a QFont of that family then checks
        // what the font database resolves, which catches a name that matches but draws through a
        // fallback font.
        const QString family = MaterialIcons::family();
        QCOMPARE(family, bundled.familyName());
        const QFontMetrics registered{QFont(family)};
        QSet<QString> names;
        for (const MaterialIcons::Icon &icon : MaterialIcons::table()) {
            const QString name = QString::fromLatin1(icon.name);
            // The set grows across iterations, so the second occurrence of any name is the one
            // that fails, with the name in the message.
            QVERIFY2(!names.contains(name), qPrintable(name + QStringLiteral(" twice in the table")));
            names.insert(name);
            // Both coverage checks are needed: the file may carry a glyph that the registered
            // family does not draw, and only the second check sees what the font database hands
            // out.
            QVERIFY2(bundled.supportsCharacter(QChar(icon.codepoint)), icon.name);
            QVERIFY2(registered.inFont(QChar(icon.codepoint)), icon.name);
            // glyph() must agree with the table entry, giving exactly the one-character string for
            // its code point.
            QCOMPARE(MaterialIcons::glyph(name), QString(QChar(icon.codepoint)));
        }
    }

    void unknownNamesDrawNothing_data()
    {
        QTest::addColumn<QString>("name");
        // A null QString must be handled like any other unknown name.
        QTest::newRow("empty") << QString();
        QTest::newRow("unknown") << QStringLiteral("no-such-icon");
        // Lookup goes only through the table, so a name the font itself knows but the table does
        // not list gives nothing.
        QTest::newRow("the font's own name, not ours") << QStringLiteral("mark_email_unread");
        // A different letter case counts as unknown, so matching is exact.
        QTest::newRow("case matters") << QStringLiteral("Inbox");
    }
    void unknownNamesDrawNothing()
    {
        QFETCH(QString, name);
        // Zero is the not-found code point, and glyph() then yields an empty string, so nothing is
        // drawn.
        QCOMPARE(MaterialIcons::codepoint(name), char16_t(0));
        QVERIFY(MaterialIcons::glyph(name).isEmpty());
    }

    void namesFromTheMailboxRulesAreInTheTable()
    {
        // The seven FolderIcon values are listed by hand, so a new enumerator is covered only once
        // it is added here.
        for (const FolderIcon icon :
             {FolderIcon::inbox, FolderIcon::sent, FolderIcon::draft, FolderIcon::report, FolderIcon::delete_,
              FolderIcon::archive, FolderIcon::folder}) {
            const QString name = folderIconName(icon);
            QVERIFY2(MaterialIcons::codepoint(name) != 0, qPrintable(name));
        }
        for (const SwipeAction action : allSwipeActions()) {
            // The icon may depend on whether the message is seen, so both states are checked for
            // every action.
            for (const bool seen : {false, true}) {
                const QString name = SwipeRules::icon(action, seen);
                // none is the only action allowed an empty name. Every other action must name an
                // icon that is in the table.
                QVERIFY2(action == SwipeAction::none ? name.isEmpty() : MaterialIcons::codepoint(name) != 0,
                         qPrintable(swipeActionName(action) + QStringLiteral(": ") + name));
            }
        }
    }

    // The attachment card draws the category's own name.
    void attachmentCategoriesAreInTheTable_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("category");
        QTest::newRow("image") << "a.png"
                               << "image/png"
                               << "image";
        QTest::newRow("pdf") << "a.pdf"
                             << "application/pdf"
                             << "pdf";
        QTest::newRow("text") << "a.txt"
                              << "text/plain"
                              << "text";
        QTest::newRow("audio") << "a.mp3"
                               << "audio/mpeg"
                               << "audio";
        QTest::newRow("video") << "a.mp4"
                               << "video/mp4"
                               << "video";
        QTest::newRow("archive") << "a.zip"
                                 << "application/zip"
                                 << "archive";
        // The rows show both inputs counting: a specific MIME type decides the category, and with
        // application/octet-stream the extension decides it, falling back to file for an unknown
        // one.
        QTest::newRow("document") << "a.docx"
                                  << "application/octet-stream"
                                  << "document";
        QTest::newRow("spreadsheet") << "a.xlsx"
                                     << "application/octet-stream"
                                     << "spreadsheet";
        QTest::newRow("other") << "a.bin"
                               << "application/octet-stream"
                               << "file";
    }
    void attachmentCategoriesAreInTheTable()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, mimeType);
        QFETCH(QString, category);
        // The size 1 and the single data byte only fill the record. The rows vary just the file
        // name and the MIME type.
        const MailAttachmentItem attachment{fileName, mimeType, 1, QByteArray("x")};
        QCOMPARE(attachment.category(), category);
        // The category string is used directly as the icon name, so each one must be in the table.
        QVERIFY(MaterialIcons::codepoint(category) != 0);
    }

    void theComponentDrawsTheNameInTheIconFont()
    {
        QQmlEngine engine;
        // The qrc:/ import path lets the engine find the Vontari module in the compiled-in
        // resources.
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // An empty URL is enough because the snippet imports nothing but the module.
        component.setData("import Vontari\nMaterialIcon { name: \"image\"; size: 30 }", QUrl());
        // create() leaves ownership with the caller. The unique_ptr is declared after the engine,
        // so it deletes the item before the engine is destroyed.
        std::unique_ptr<QObject> icon(component.create());
        QVERIFY2(icon, qPrintable(component.errorString()));
        // The text must be exactly the single character the table pins for image.
        QCOMPARE(icon->property("text").toString(), QString(QChar(0xe3f4)));
        const QFont font = icon->property("font").value<QFont>();
        QCOMPARE(font.family(), MaterialIcons::family());
        QCOMPARE(font.pixelSize(), 30);
        // A right family and size can still draw an empty box, so the text is actually rendered
        // and measured.
        QVERIFY(iconFontDraws(font, icon->property("text").toString()));

        // Changing name later must update text as well, and an unknown name clears it.
        icon->setProperty("name", QStringLiteral("no-such-icon"));
        QCOMPARE(icon->property("text").toString(), QString());
    }

private:
    // The glyph is really there: drawn in the font, it leaves ink.
    static bool iconFontDraws(const QFont &font, const QString &text)
    {
        // A 48×48 image holds the centred 30-pixel glyph. Premultiplied ARGB keeps alpha, so
        // untouched pixels stay fully transparent.
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
        painter.end();
        // A pixel counts as ink above half opacity. Requiring more than 50 of the 2304 pixels
        // rules out an empty or near-empty draw.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        }
        return inked > 50;
    }
};

// QTEST_MAIN creates a GUI-capable application, which font metrics, QPainter text and the QML item
// need.
QTEST_MAIN(TestMaterialIcons)
#include "tst_material_icons.moc"
