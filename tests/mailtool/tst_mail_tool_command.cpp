// The command line of vontari-mailtool: every call with its arguments, and what is refused as usage.
#include "mail_tool_command.h"
#include "mail_tool_error.h"

#include <QTest>

using Call = MailToolCommand::Call;

// Table-driven: every accepted row names the exact command it must parse to, and every refused row
// must fail as a usage error.
class TstMailToolCommand : public QObject {
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

void TstMailToolCommand::accepted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<MailToolCommand>("expected");

    // Every row starts with the account file as its first argument, followed by the call name.
    const auto base = [](Call call) {
        MailToolCommand c;
        c.accountFile = QStringLiteral("a.json");
        c.call = call;
        return c;
    };
    QTest::newRow("first-load") << QStringList{"a.json", "first-load"} << base(Call::firstLoad);
    MailToolCommand page = base(Call::page);
    page.folder = QStringLiteral("INBOX.Sent");
    page.page = 3;
    QTest::newRow("page") << QStringList{"a.json", "page", "INBOX.Sent", "3"} << page;
    MailToolCommand sync = base(Call::sync);
    sync.folder = QStringLiteral("INBOX");
    // A last uid of 0 is accepted for sync, although a uid of 0 is refused for fetch below.
    sync.lastUid = 0;
    QTest::newRow("sync without validity") << QStringList{"a.json", "sync", "INBOX", "0"} << sync;
    // A row takes a copy of the command when it is streamed, so changing the sync command here
    // leaves the previous row unchanged.
    sync.lastUid = 41;
    sync.uidValidity = 1700000000;
    QTest::newRow("sync with validity") << QStringList{"a.json", "sync", "INBOX", "41", "1700000000"} << sync;
    MailToolCommand search = base(Call::search);
    search.text = QStringLiteral("faturë prill");
    // The search text stays one argument, spaces and non-ASCII letters included.
    QTest::newRow("search keeps the text whole") << QStringList{"a.json", "search", "faturë prill"} << search;
    MailToolCommand flag = base(Call::flag);
    flag.folder = QStringLiteral("INBOX");
    flag.uid = 7;
    flag.on = true;
    QTest::newRow("flag on") << QStringList{"a.json", "flag", "INBOX", "7", "on"} << flag;
    MailToolCommand seen = base(Call::seen);
    seen.folder = QStringLiteral("INBOX");
    seen.uid = 7;
    // The expected command leaves `on` at its default value, so "off" must parse to that default.
    QTest::newRow("seen off") << QStringList{"a.json", "seen", "INBOX", "7", "off"} << seen;
    MailToolCommand move = base(Call::move);
    move.folder = QStringLiteral("INBOX");
    move.uid = 9;
    move.targetFolder = QStringLiteral("Archive");
    QTest::newRow("move") << QStringList{"a.json", "move", "INBOX", "9", "Archive"} << move;
    MailToolCommand role = base(Call::moveRole);
    role.folder = QStringLiteral("INBOX");
    role.uid = 9;
    role.role = MailboxFlag::junk;
    // The role is given by name, and "Junk" must map to the junk flag.
    QTest::newRow("move-role by name") << QStringList{"a.json", "move-role", "INBOX", "9", "Junk"} << role;
    MailToolCommand send = base(Call::send);
    send.messageFile = QStringLiteral("m.json");
    QTest::newRow("send") << QStringList{"a.json", "send", "m.json"} << send;
    MailToolCommand draft = base(Call::draft);
    draft.messageFile = QStringLiteral("m.json");
    draft.replaceUid = 12;
    // The optional trailing number becomes the uid of the draft to replace.
    QTest::newRow("draft replacing") << QStringList{"a.json", "draft", "m.json", "12"} << draft;
}

void TstMailToolCommand::accepted()
{
    QFETCH(QStringList, arguments);
    QFETCH(MailToolCommand, expected);
    // Whole commands are compared, so a field that the parser sets but a row leaves at its default
    // fails that row.
    QVERIFY(MailToolCommand::parse(arguments) == expected);
}

void TstMailToolCommand::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("no call") << QStringList{"a.json"};
    QTest::newRow("unknown call") << QStringList{"a.json", "delete-everything"};
    // A missing argument, an extra argument and a malformed number are each refused, as are the
    // zero values for uid and page.
    QTest::newRow("missing argument") << QStringList{"a.json", "fetch", "INBOX"};
    QTest::newRow("extra argument") << QStringList{"a.json", "unread", "INBOX", "more"};
    QTest::newRow("uid not a number") << QStringList{"a.json", "fetch", "INBOX", "abc"};
    QTest::newRow("uid zero") << QStringList{"a.json", "fetch", "INBOX", "0"};
    QTest::newRow("page zero") << QStringList{"a.json", "page", "INBOX", "0"};
    QTest::newRow("neither on nor off") << QStringList{"a.json", "flag", "INBOX", "3", "maybe"};
    QTest::newRow("unknown role") << QStringList{"a.json", "move-role", "INBOX", "3", "attic"};
}

void TstMailToolCommand::refused()
{
    QFETCH(QStringList, arguments);
    try {
        MailToolCommand::parse(arguments);
        // Reached only if parse returned instead of throwing.
        QFAIL("accepted");
    } catch (const MailToolError &e) {
        // Every refusal must be of usage kind and carry a message.
        QCOMPARE(e.kind(), MailToolError::Kind::usage);
        QVERIFY(!e.message().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TstMailToolCommand)
#include "tst_mail_tool_command.moc"
