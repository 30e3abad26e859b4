// Desktop integration on Linux as installed by `cmake --install` (component "desktop") into a temporary
// prefix: the launcher entry and the AppStream metainfo pass desktop-file-validate and appstreamcli, the icon
// is there in every hicolor size, and the names agree with each other and with what notifications carry.
#include "mailbox/notifications/desktop_notification_service.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString appId = QStringLiteral("com.vontari.Mail");

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted(10000)) {
        result.output = program + QStringLiteral(" did not start: ") + process.errorString();
        return result;
    }
    process.waitForFinished(120000);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// The value of `key` in the [Desktop Entry] group.
QString desktopValue(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inEntry = false;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    }
    return {};
}
} // namespace

class TstDesktopIntegration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void launcherEntryIsValid();
    void metainfoIsValid();
    void iconInEveryHicolorSize_data();
    void iconInEveryHicolorSize();
    void namesAgree();

private:
    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }
    QTemporaryDir m_prefix;
};

void TstDesktopIntegration::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    const QString buildDir = qEnvironmentVariable("VONTARI_BUILD_DIR");
    QVERIFY2(!buildDir.isEmpty(), "VONTARI_BUILD_DIR is not set");
    const Run install = run(QStringLiteral("cmake"),
                            {QStringLiteral("--install"), buildDir, QStringLiteral("--prefix"),
                             m_prefix.path(), QStringLiteral("--component"), QStringLiteral("desktop")});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void TstDesktopIntegration::launcherEntryIsValid()
{
    const QString entry =
        installed(QStringLiteral("share/applications/") + appId + QStringLiteral(".desktop"));
    QVERIFY2(QFile::exists(entry), qPrintable(entry));
    const Run check = run(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY2(check.exitCode == 0 && check.output.trimmed().isEmpty(), qPrintable(check.output));
}

void TstDesktopIntegration::metainfoIsValid()
{
    const QString metainfo =
        installed(QStringLiteral("share/metainfo/") + appId + QStringLiteral(".metainfo.xml"));
    QVERIFY2(QFile::exists(metainfo), qPrintable(metainfo));
    const Run file = run(QStringLiteral("appstreamcli"),
                         {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
    QVERIFY2(file.exitCode == 0, qPrintable(file.output));
    // The installed tree as a whole: the metainfo finds its launcher entry and its icon.
    const Run tree = run(QStringLiteral("appstreamcli"),
                         {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), m_prefix.path()});
    QVERIFY2(tree.exitCode == 0, qPrintable(tree.output));
}

void TstDesktopIntegration::iconInEveryHicolorSize_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void TstDesktopIntegration::iconInEveryHicolorSize()
{
    QFETCH(int, size);
    const QString icon =
        installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId));
    const QImage image(icon);
    QVERIFY2(!image.isNull(), qPrintable(icon));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
}

void TstDesktopIntegration::namesAgree()
{
    const QString entry =
        installed(QStringLiteral("share/applications/") + appId + QStringLiteral(".desktop"));
    QCOMPARE(desktopValue(entry, QStringLiteral("Icon")), appId);
    QCOMPARE(desktopValue(entry, QStringLiteral("Name")), QStringLiteral("Vontari Mail"));
    QCOMPARE(desktopValue(entry, QStringLiteral("Exec")), QStringLiteral("vontari-mail"));

    QFile metainfo(installed(QStringLiteral("share/metainfo/") + appId + QStringLiteral(".metainfo.xml")));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(metainfo.readAll());
    QVERIFY(xml.contains(QStringLiteral("<id>") + appId + QStringLiteral("</id>")));
    QVERIFY(xml.contains(QStringLiteral("<launchable type=\"desktop-id\">") + appId +
                         QStringLiteral(".desktop</launchable>")));
    QVERIFY(xml.contains(QStringLiteral("<binary>vontari-mail</binary>")));

    // Notifications name the same launcher entry and icon, so the desktop groups them with the program.
    const NotificationIdentity identity;
    QCOMPARE(identity.desktopEntry, appId);
    QCOMPARE(identity.iconName, appId);
    QCOMPARE(identity.appName, QStringLiteral("Vontari Mail"));
}

QTEST_GUILESS_MAIN(TstDesktopIntegration)
#include "tst_desktop_integration.moc"
