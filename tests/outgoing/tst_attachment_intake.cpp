// Files taken in as attachments of an outgoing message: the 25 MiB and 50 MiB limits, empty and oversized
// files (real files on disk; an oversized one is never loaded), hostile and blocked names, and the lines the
// user reads in both languages.

#include "foundation/localization.h"
#include "mailbox/compose/attachment_intake.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using TestTask::run;

namespace {

// The per-file limit is 25 MiB and the total limit is 50 MiB. Both are binary megabytes, even
// though the lines shown to the user say "MB".
constexpr qint64 MiB = 1024 * 1024;

// A file as readFile hands it over: bytes only within the per-file limit.
PickedFile picked(const QString &name, qint64 size)
{
    // This mirrors readFiles: the size is always kept, but the bytes are filled only up to the
    // per-file limit. A file of 25 MiB plus one byte therefore arrives with its size and no bytes.
    PickedFile file;
    file.name = name;
    file.size = size;
    if (size <= 25 * MiB)
        file.bytes = QByteArray(size, 'x');
    return file;
}

// The accepted names come in the order the intake returned them, so the comparison also checks
// order.
QStringList namesOf(const QList<OutgoingAttachment> &attachments)
{
    QStringList names;
    for (const OutgoingAttachment &attachment : attachments)
        names << attachment.name;
    return names;
}

// Each rejection is rendered through text() at call time, in whatever language is active then.
QStringList linesOf(const QList<AttachmentRejection> &rejections)
{
    QStringList lines;
    for (const AttachmentRejection &rejection : rejections)
        lines << rejection.text();
    return lines;
}

} // namespace

// Each test feeds PickedFile lists straight into AttachmentIntake::addFiles, or reads real files
// first through readFiles. It then checks the accepted names, the rejection lines and the dialog
// text.
class AttachmentIntakeTest : public QObject {
    Q_OBJECT

private slots:
    // Rows switch the language to Albanian, so it is reset after every test function to keep the
    // next one in English.
    void cleanup() { AppText::use(QStringLiteral("en")); }

    // The "present" column is the size of an attachment already in the message, and it counts
    // toward the 50 MiB total. Both limits are inclusive: exactly 25 MiB passes, and one byte more
    // is rejected.
    void addFiles_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("present");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<QStringList>("rejected");
        QTest::newRow("plain") << "en" << qint64(0) << QStringList{"raporti.pdf"} << QList<qint64>{100}
                               << QStringList{"raporti.pdf"} << QStringList();
        QTest::newRow("exactly 25 MiB") << "en" << qint64(0) << QStringList{"big.zip"}
                                        << QList<qint64>{25 * MiB} << QStringList{"big.zip"} << QStringList();
        QTest::newRow("25 MiB and one byte")
            << "en" << qint64(0) << QStringList{"big.zip"} << QList<qint64>{25 * MiB + 1} << QStringList()
            << QStringList{"big.zip: over 25 MB"};
        // 30,000,000 bytes is about 28.6 MiB, which is over the 26,214,400-byte per-file limit.
        // The line still reads "25 MB".
        QTest::newRow("30 MB in Albanian")
            << "sq" << qint64(0) << QStringList{"video.mp4"} << QList<qint64>{30'000'000} << QStringList()
            << QStringList{"video.mp4: mbi 25 MB"};
        // The 40 MiB already present plus 20 MiB makes 60 MiB, so the file fails the total limit
        // even though it is under the per-file one.
        QTest::newRow("20 MiB beside 40 MiB")
            << "en" << 40 * MiB << QStringList{"more.zip"} << QList<qint64>{20 * MiB} << QStringList()
            << QStringList{"more.zip: over the 50 MB total"};
        QTest::newRow("20 MiB beside 40 MiB in Albanian")
            << "sq" << 40 * MiB << QStringList{"more.zip"} << QList<qint64>{20 * MiB} << QStringList()
            << QStringList{"more.zip: kalon kufirin total prej 50 MB"};
        // 25 MiB present plus 25 MiB new is exactly 50 MiB, so the total limit is inclusive.
        QTest::newRow("up to exactly 50 MiB")
            << "en" << 25 * MiB << QStringList{"b.zip"} << QList<qint64>{25 * MiB} << QStringList{"b.zip"}
            << QStringList();
        // Files accepted in the same batch count towards the total.
        QTest::newRow("the batch counts")
            << "en" << qint64(0) << QStringList{"a.zip", "b.zip", "c.txt"}
            << QList<qint64>{25 * MiB, 25 * MiB, 1} << QStringList{"a.zip", "b.zip"}
            << QStringList{"c.txt: over the 50 MB total"};
        // An empty file is rejected, and the files after it in the same batch are still taken in.
        QTest::newRow("empty file") << "en" << qint64(0) << QStringList{"empty.txt", "next.txt"}
                                    << QList<qint64>{0, 3} << QStringList{"next.txt"}
                                    << QStringList{"empty.txt: the file is empty"};
        QTest::newRow("empty file in Albanian")
            << "sq" << qint64(0) << QStringList{"bosh.txt"} << QList<qint64>{0} << QStringList()
            << QStringList{"bosh.txt: skedari është bosh"};
        QTest::newRow("program behind a document")
            << "en" << qint64(0) << QStringList{"invoice.pdf.exe"} << QList<qint64>{10} << QStringList()
            << QStringList{
                   "invoice.pdf.exe: The file has an executable or dangerous extension. The file uses a "
                   "suspicious double extension."};
        QTest::newRow("shortcut in Albanian")
            << "sq" << qint64(0) << QStringList{"foto.lnk"} << QList<qint64>{10} << QStringList()
            << QStringList{"foto.lnk: Skedari ka prapashtesë ekzekutuese ose të "
                           "rrezikshme."};
        // The rejection line names the file by its cleaned name, not as typed.
        QTest::newRow("climbing path")
            << "en" << qint64(0) << QStringList{"..\\..\\notes.txt"} << QList<qint64>{10} << QStringList()
            << QStringList{"____notes.txt: The name contains an unsafe path."};
        QTest::newRow("device name") << "en" << qint64(0) << QStringList{"CON.txt"} << QList<qint64>{10}
                                     << QStringList{"_CON.txt"} << QStringList();
        // The control character becomes an underscore, and the trailing dot and space are dropped,
        // so "plan\x01.txt. " is accepted as "plan_.txt".
        QTest::newRow("trailing dot and control character")
            << "en" << qint64(0) << QStringList{QStringLiteral("plan\x01.txt. ")} << QList<qint64>{10}
            << QStringList{"plan_.txt"} << QStringList();
    }
    // The intake runs in English, and the language changes only afterwards. Because the expected
    // lines are in the row's language, rejections must keep what they need and render their text
    // only when read.
    void addFiles()
    {
        QFETCH(QString, language);
        QFETCH(qint64, present);
        QFETCH(QStringList, names);
        QFETCH(QList<qint64>, sizes);
        QFETCH(QStringList, accepted);
        QFETCH(QStringList, rejected);
        QList<OutgoingAttachment> attached;
        if (present > 0)
            attached << OutgoingAttachment{QStringLiteral("present.bin"), QByteArray(present, 'p')};
        QList<PickedFile> files;
        for (qsizetype i = 0; i < names.size(); ++i)
            files << picked(names.at(i), sizes.at(i));
        const AttachmentIntakeResult result = AttachmentIntake::addFiles(attached, files);
        AppText::use(language);
        QCOMPARE(namesOf(result.accepted), accepted);
        QCOMPARE(linesOf(result.rejected), rejected);
        // Whatever the rows contain, no accepted attachment is empty, and the present bytes plus
        // the accepted bytes never exceed 50 MiB.
        qint64 total = present;
        for (const OutgoingAttachment &attachment : result.accepted) {
            QVERIFY(!attachment.bytes.isEmpty());
            total += attachment.bytes.size();
        }
        QVERIFY(total <= 50 * MiB);
        // The dialog text is the rejection lines joined by a blank line, so it is empty when
        // nothing was rejected.
        QCOMPARE(result.dialogText(), rejected.join(QStringLiteral("\n\n")));
    }

    // Files from disk: an oversized one keeps only its size (it is never loaded), an empty or missing one is
    // reported, not skipped.
    void readFromDisk_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("line");
        QTest::newRow("small") << "small"
                               << "";
        QTest::newRow("empty") << "empty"
                               << "file.dat: the file is empty";
        QTest::newRow("oversized") << "oversized"
                                   << "file.dat: over 25 MB";
        QTest::newRow("missing") << "missing"
                                 << "file.dat: the file could not be read";
        QTest::newRow("folder") << "folder"
                                << "file.dat: the file could not be read";
    }
    void readFromDisk()
    {
        QFETCH(QString, kind);
        QFETCH(QString, line);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("file.dat"));
        // A directory at the file's path makes the read fail. The "missing" kind creates nothing
        // at all.
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind != QLatin1String("missing")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("small"))
                file.write("quarterly numbers");
            else if (kind == QLatin1String("oversized"))
                QVERIFY(file.resize(25 * MiB + 1)); // sparse: costs no disk
        }
        // readFiles returns one entry per path even when reading fails, so the failure reaches
        // addFiles as a rejection instead of the file vanishing.
        const QList<PickedFile> files = run(AttachmentIntake::readFiles({path}));
        QCOMPARE(files.size(), 1);
        const PickedFile &file = files.first();
        QCOMPARE(file.name, QStringLiteral("file.dat"));
        // The oversized file is reported at its size on disk, with no bytes loaded.
        if (kind == QLatin1String("oversized")) {
            QCOMPARE(file.size, 25 * MiB + 1);
            QVERIFY(file.bytes.isEmpty());
        }
        const AttachmentIntakeResult result = AttachmentIntake::addFiles({}, files);
        QCOMPARE(linesOf(result.rejected), line.isEmpty() ? QStringList() : QStringList{line});
        // Only the small file is accepted, with its exact content and its base name.
        if (line.isEmpty())
            QCOMPARE(result.accepted, (QList<OutgoingAttachment>{
                                          {QStringLiteral("file.dat"), QByteArray("quarterly numbers")}}));
    }

    // The title and button follow the active language. cleanup switches back to English
    // afterwards.
    void dialogTexts()
    {
        QCOMPARE(AttachmentIntakeResult::dialogTitle(), QStringLiteral("Some files were not added"));
        QCOMPARE(AttachmentIntakeResult::dialogButton(), QStringLiteral("OK"));
        AppText::use(QStringLiteral("sq"));
        QCOMPARE(AttachmentIntakeResult::dialogTitle(), QStringLiteral("Disa skedarë nuk u shtuan"));
        QCOMPARE(AttachmentIntakeResult::dialogButton(), QStringLiteral("Në rregull"));
    }
};

QTEST_GUILESS_MAIN(AttachmentIntakeTest)
#include "tst_attachment_intake.moc"
