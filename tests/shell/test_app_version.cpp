/*
 * Checks small foundation helpers with table-driven Qt tests: version comparison, the running
 * version, hex colour parsing, the Windows version label, the device description and the English
 * or Albanian text choice. Each _data function lists inputs and expected results, and the matching
 * test function runs once per row. compareAppVersions gives -1, 0 or 1 as the running version is
 * older, equal or newer than the other. AppText's choice is global, so appTextSelection puts
 * English back after each row.
 */
#include "foundation/app_branding.h"
#include "foundation/app_version.h"
#include "foundation/device_description.h"
#include "foundation/localization.h"

#include <QTest>

class TestAppVersion : public QObject {
    Q_OBJECT
private slots:
    void compare_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("expected");
        // Pieces are compared major, minor, patch; missing pieces count as 0, so "1.0" equals
        // "1.0.0", and a fourth piece is ignored.
        QTest::newRow("newer patch") << "1.0.0+157"
                                     << "1.0.1" << -1;
        QTest::newRow("two pieces") << "1.0.0+157"
                                    << "1.0" << 0;
        // The pieces before the plus come out equal to 1.0.0, so build 200 against 157 decides:
        // the running version is older.
        QTest::newRow("build compared after plus") << "1.0.0+157"
                                                   << "1.0.0-beta+200" << -1;
        QTest::newRow("older server") << "1.0.0+157"
                                      << "0.26.1" << 1;
        // A build is compared only when both sides have one, yet an unparsable build counts as 0
        // and loses to 157.
        QTest::newRow("no build on other side") << "1.0.0+157"
                                                << "1.0.0" << 0;
        QTest::newRow("higher build") << "1.0.0+157"
                                      << "1.0.0+158" << -1;
        QTest::newRow("same build") << "1.0.0+157"
                                    << "1.0.0+157" << 0;
        QTest::newRow("lower build") << "1.0.0+157"
                                     << "1.0.0+12" << 1;
        QTest::newRow("unparsable pieces are zero") << "1.0.0+157"
                                                    << "1.x.0" << 0;
        QTest::newRow("fourth piece ignored") << "1.0.0+157"
                                              << "1.0.0.9" << 0;
        QTest::newRow("major decides") << "1.0.0+157"
                                       << "2.0.0" << -1;
        QTest::newRow("unparsable build is zero") << "1.0.0+157"
                                                  << "1.0.0+abc" << 1;
        // Empty text reads as 0.0.0, so the running 1.0.0 is newer.
        QTest::newRow("empty") << "1.0.0+157"
                               << "" << 1;
        // Spaces around each piece are trimmed, giving 1.0.2, which is newer.
        QTest::newRow("trimmed pieces") << "1.0.0+157"
                                        << " 1 . 0 . 2 " << -1;
    }
    void compare()
    {
        QFETCH(QString, running);
        QFETCH(QString, other);
        QFETCH(int, expected);
        QCOMPARE(compareAppVersions(running, other), expected);
    }

    void runningVersion()
    {
        // The display form drops the build after the plus; the one-argument compare measures
        // against the running version.
        QCOMPARE(runningAppVersion(), QStringLiteral("1.0.0+157"));
        QCOMPARE(displayAppVersion(), QStringLiteral("1.0.0"));
        QVERIFY(compareAppVersions(QStringLiteral("1.0.1")) < 0);
    }

    void colorFromHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        // The same fallback is passed to colorFromHex, so every rejected text yields exactly this
        // value.
        const QColor fallback = QColor::fromRgba(0xFF0B45B5);
        QTest::newRow("six digits") << "#FF0000" << QColor::fromRgba(0xFFFF0000);
        QTest::newRow("no hash, trimmed") << "  2563eb " << QColor::fromRgba(0xFF2563EB);
        // Eight digits are read alpha first, so 80 is the alpha of a red colour.
        QTest::newRow("eight digits argb") << "80FF0000" << QColor::fromRgba(0x80FF0000);
        // Only six or eight hex digits after one optional leading hash are accepted; three digits,
        // seven digits, a second hash or 0x all give the fallback.
        QTest::newRow("three digits") << "#abc" << fallback;
        QTest::newRow("not hex") << "#GG0000" << fallback;
        QTest::newRow("empty") << "" << fallback;
        QTest::newRow("seven digits") << "#1234567" << fallback;
        QTest::newRow("only first hash removed") << "##123456" << fallback;
        QTest::newRow("0x prefix") << "0x123456" << fallback;
    }
    void colorFromHex()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        QCOMPARE(AppBranding::colorFromHex(text, QColor::fromRgba(0xFF0B45B5)).rgba(), expected.rgba());
    }

    void versionLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A build of 22000 or more turns Windows 10 into Windows 11, while 21999 stays Windows 10.
        // The quoted name is kept and the 10.0 number dropped.
        QTest::newRow("windows 11 by build") << "\"Windows 10 Pro\" 10.0 (Build 22631)"
                                             << "Windows 11 Pro (Build 22631)";
        QTest::newRow("windows 10 stays") << "\"Windows 10 Home\" 10.0 (Build 19045)"
                                          << "Windows 10 Home (Build 19045)";
        QTest::newRow("boundary build 21999") << "\"Windows 10 Pro\" (Build 21999)"
                                              << "Windows 10 Pro (Build 21999)";
        // Without a quoted name the label is plain Windows, still followed by the build if there
        // is one.
        QTest::newRow("no quotes") << "10.0 (Build 22000)"
                                   << "Windows (Build 22000)";
        QTest::newRow("no build") << "\"Windows 10 Pro\""
                                  << "Windows 10 Pro";
        QTest::newRow("nothing") << ""
                                 << "Windows";
    }
    void versionLabel()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(windowsVersionLabel(text), expected);
    }

    void deviceDescriptionStartsWithDeviceName()
    {
        // The description must begin with the device kind on either of the two desktop systems.
        QVERIFY(deviceDescription().startsWith(QStringLiteral("Linux Desktop")) ||
                deviceDescription().startsWith(QStringLiteral("Windows Desktop")));
    }

    void appTextSelection_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sq") << "sq"
                            << "Shqip";
        // The code is case-sensitive: only lowercase sq picks the Albanian text.
        QTest::newRow("upper case is English") << "SQ"
                                               << "English";
        QTest::newRow("empty") << ""
                               << "English";
        QTest::newRow("unknown") << "de"
                                 << "English";
        QTest::newRow("en") << "en"
                            << "English";
    }
    void appTextSelection()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        AppText::use(code);
        QCOMPARE(AppText::tr(QStringLiteral("English"), QStringLiteral("Shqip")), expected);
        // Back to English so the next row or test does not inherit Albanian.
        AppText::use(QStringLiteral("en"));
    }
};

QTEST_GUILESS_MAIN(TestAppVersion)
#include "test_app_version.moc"
