/*
 * Table-driven tests of HostDesktopChannel: each row calls one method with one argument and checks
 * the reply kind and what the callbacks observed. The rows fix the dispatch rules: method names
 * match exactly, setLanguage sets the flag only for the string "sq", and setUnreadCount passes
 * integers on after clamping.
 */
#include "host_desktop_channel.h"

#include <QTest>

// Registering the enum lets it serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(DesktopChannelReply::Kind)

class HostDesktopChannelTest : public QObject {
    Q_OBJECT
private slots:
    void dispatch_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<bool>("albanianBefore");
        QTest::addColumn<DesktopChannelReply::Kind>("reply");
        QTest::addColumn<bool>("albanianAfter");
        QTest::addColumn<int>("shows");

        using Kind = DesktopChannelReply::Kind;
        // showWindow calls the show callback once and leaves the language flag as it was, whatever
        // argument comes with it.
        QTest::newRow("showWindow") << "showWindow" << QVariant() << false << Kind::Success << false << 1;
        QTest::newRow("showWindow ignores argument")
            << "showWindow" << QVariant(5) << true << Kind::Success << true << 1;
        QTest::newRow("setLanguage sq")
            << "setLanguage" << QVariant(QStringLiteral("sq")) << false << Kind::Success << true << 0;
        QTest::newRow("setLanguage en")
            << "setLanguage" << QVariant(QStringLiteral("en")) << true << Kind::Success << false << 0;
        // Any string other than exactly "sq" clears the flag: "de", "SQ", "sq-AL" and the empty
        // string all turn true into false.
        QTest::newRow("setLanguage other string")
            << "setLanguage" << QVariant(QStringLiteral("de")) << true << Kind::Success << false << 0;
        QTest::newRow("setLanguage SQ is not sq")
            << "setLanguage" << QVariant(QStringLiteral("SQ")) << true << Kind::Success << false << 0;
        QTest::newRow("setLanguage sq-AL is not sq")
            << "setLanguage" << QVariant(QStringLiteral("sq-AL")) << true << Kind::Success << false << 0;
        QTest::newRow("setLanguage empty string")
            << "setLanguage" << QVariant(QString()) << true << Kind::Success << false << 0;
        // Arguments that are not strings leave the flag alone: the null and list rows start true
        // and stay true.
        QTest::newRow("setLanguage null keeps flag")
            << "setLanguage" << QVariant() << true << Kind::Success << true << 0;
        QTest::newRow("setLanguage number keeps flag")
            << "setLanguage" << QVariant(1) << false << Kind::Success << false << 0;
        QTest::newRow("setLanguage bytes keep flag")
            << "setLanguage" << QVariant(QByteArray("sq")) << false << Kind::Success << false << 0;
        QTest::newRow("setLanguage list keeps flag")
            << "setLanguage" << QVariant(QStringList{"sq"}) << true << Kind::Success << true << 0;
        // Unknown, differently cased or empty method names reply NotImplemented and call neither
        // callback.
        QTest::newRow("unknown method")
            << "hideWindow" << QVariant() << false << Kind::NotImplemented << false << 0;
        QTest::newRow("case matters")
            << "ShowWindow" << QVariant() << false << Kind::NotImplemented << false << 0;
        QTest::newRow("empty method") << "" << QVariant() << true << Kind::NotImplemented << true << 0;
    }
    void dispatch()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        QFETCH(bool, albanianBefore);
        QFETCH(DesktopChannelReply::Kind, reply);
        QFETCH(bool, albanianAfter);
        QFETCH(int, shows);

        bool albanian = albanianBefore;
        int showCount = 0;
        // The callbacks are given in order: the first counts shows, the second stores the language
        // flag.
        HostDesktopChannel channel({[&] { ++showCount; }, [&](bool value) { albanian = value; }});
        DesktopChannel &asChannel = channel;

        // The call goes through the DesktopChannel base reference, so the test reaches the
        // override as callers of the interface would.
        const DesktopChannelReply answer = asChannel.call(method, argument);
        QCOMPARE(answer.kind, reply);
        QVERIFY(!answer.value.isValid());
        QCOMPARE(albanian, albanianAfter);
        QCOMPARE(showCount, shows);
    }

    void unreadCount_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<int>("expected"); // -1: not passed on

        QTest::newRow("int") << QVariant(7) << 7;
        QTest::newRow("zero") << QVariant(0) << 0;
        QTest::newRow("negative is zero") << QVariant(-4) << 0;
        QTest::newRow("long long") << QVariant(qlonglong(12)) << 12;
        // 2 to the power of 40 is too large for an int, so the count reaching the callback is
        // INT_MAX.
        QTest::newRow("huge is capped") << QVariant(qulonglong(1) << 40) << INT_MAX;
        QTest::newRow("string ignored") << QVariant(QStringLiteral("5")) << -1;
        QTest::newRow("null ignored") << QVariant() << -1;
        QTest::newRow("double ignored") << QVariant(2.5) << -1;
    }
    void unreadCount()
    {
        QFETCH(QVariant, argument);
        QFETCH(int, expected);
        // Starting at -1 tells a call that never happened apart from a call with 0.
        int received = -1;
        // Only the unread callback is set; the show and language slots are left empty.
        HostDesktopChannel channel({{}, {}, [&](int unread) { received = unread; }});
        const DesktopChannelReply answer = channel.call(QStringLiteral("setUnreadCount"), argument);
        QCOMPARE(answer.kind, DesktopChannelReply::Kind::Success);
        QCOMPARE(received, expected);
    }

    void channelName()
    {
        // The name is compared as plain text, so a change to the channel name fails here.
        QCOMPARE(QLatin1String(DesktopChannel::kName), QLatin1String("vontari_mail/desktop"));
    }
};

QTEST_GUILESS_MAIN(HostDesktopChannelTest)
#include "host_desktop_channel_test.moc"
