// The mailbox screen's presentation rules: layout by width and pane bounds, row dates, row persons,
// account colours, folder icons, page titles, swipe directions and actions, the unread marker's gesture.
#include "foundation/localization.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mailbox/presentation/account_color.h"
#include "mailbox/presentation/folder_icon.h"
#include "mailbox/presentation/home_layout.h"
#include "mailbox/presentation/list_keys.h"
#include "mailbox/presentation/mail_row_date.h"
#include "mailbox/presentation/page_title.h"
#include "mailbox/presentation/row_person.h"
#include "mailbox/presentation/swipe_rules.h"
#include "mailbox/presentation/unread_dot_gesture.h"

#include <QTest>

namespace {

// Builds a folder item with the path as given, a "/" separator, the flags, and the given name or
// else the path's last "/" section. So "Archive/2024" gets the name "2024", and "INBOX.Drafts"
// keeps its whole path as its name.
MailFolderItem folder(const QString &path, MailboxFlags flags = {}, const QString &name = {})
{
    Mailbox mailbox;
    mailbox.path = path;
    mailbox.name = name.isEmpty() ? path.section(QLatin1Char('/'), -1) : name;
    mailbox.pathSeparator = QStringLiteral("/");
    mailbox.flags = flags;
    return MailFolderItem(mailbox);
}

QList<MailAddress> addresses(const QStringList &entries)
{
    // "Name|address" per entry.
    QList<MailAddress> list;
    // The name is everything before the first "|" and the address everything after it, so an entry
    // starting with "|" gives an empty name.
    for (const QString &entry : entries)
        list.append(MailAddress{entry.section(QLatin1Char('|'), 0, 0), entry.section(QLatin1Char('|'), 1)});
    return list;
}

SwipeAction action(const char *name)
{
    // Dereferences the lookup's result, so each name used in the tables has to be one that
    // swipeActionFromName knows.
    return *swipeActionFromName(QString::fromLatin1(name));
}

SwipePreferences swipes(const char *rightShort, const char *rightLong, const char *leftShort,
                        const char *leftLong)
{
    // Arguments go in the field order of SwipePreferences: right short, right long, left short,
    // left long.
    return SwipePreferences{action(rightShort), action(rightLong), action(leftShort), action(leftLong)};
}

} // namespace

// Registers the type so that QTest can hold SwipePreferences in a data column and QFETCH can read
// it back.
Q_DECLARE_METATYPE(SwipePreferences)

class TestHomePresentation : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test row, so a row that switched to Albanian does not leave later rows in
    // that language.
    void cleanup() { AppText::use(QStringLiteral("en")); }

    // Up/Down and k/j from a row: the next or previous row, the first when none is current, never past
    // either end.
    void adjacentRow_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected"); // -1: no move
        QTest::newRow("down from the top") << 0 << 1 << 5 << 1;
        QTest::newRow("up from the middle") << 2 << -1 << 5 << 1;
        QTest::newRow("nothing current, down") << -1 << 1 << 5 << 0;
        QTest::newRow("nothing current, up") << -1 << -1 << 5 << 0;
        QTest::newRow("past the end") << 4 << 1 << 5 << -1;
        QTest::newRow("before the start") << 0 << -1 << 5 << -1;
        QTest::newRow("empty list") << -1 << 1 << 0 << -1;
        // A current row outside the list, such as 7 in a list of 5, restarts at the first row as
        // if no row were current; an empty list never moves.
        QTest::newRow("row gone from a shorter list") << 7 << 1 << 5 << 0;
    }
    void adjacentRow()
    {
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(int, count);
        QFETCH(int, expected);
        // No move comes back as nullopt and is compared as -1.
        QCOMPARE(ListKeys::adjacentRow(from, step, count).value_or(-1), expected);
    }

    void layoutByWidth_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QString>("layout");
        // The bounds are inclusive from below: 1120 and up is wide, 760 up to just under 1120 is
        // medium, and anything narrower, down to 0, is narrow.
        QTest::newRow("1280") << qreal(1280) << "wide";
        QTest::newRow("exactly 1120") << qreal(1120) << "wide";
        QTest::newRow("1119.9") << qreal(1119.9) << "medium";
        QTest::newRow("900") << qreal(900) << "medium";
        QTest::newRow("exactly 760") << qreal(760) << "medium";
        QTest::newRow("759.9") << qreal(759.9) << "narrow";
        QTest::newRow("600") << qreal(600) << "narrow";
        QTest::newRow("0") << qreal(0) << "narrow";
    }
    void layoutByWidth()
    {
        QFETCH(qreal, width);
        QFETCH(QString, layout);
        QCOMPARE(homeLayoutName(HomeLayoutRules::forWidth(width)), layout);
    }

    void paneClamps_data()
    {
        QTest::addColumn<qreal>("windowWidth");
        QTest::addColumn<qreal>("sidebar");
        QTest::addColumn<qreal>("list");
        QTest::addColumn<qreal>("sidebarClamped");
        QTest::addColumn<qreal>("listClamped");
        // 0.32·1120 = 358.4 and 0.48·1120 = 537.6.
        QTest::newRow("initial widths fit")
            << qreal(1120) << qreal(286) << qreal(470) << qreal(286) << qreal(470);
        QTest::newRow("dragged beyond 0.32 and 0.48")
            << qreal(1120) << qreal(500) << qreal(900) << qreal(358.4) << qreal(537.6);
        // With a 3000 window the fractions would allow 960 and 1440, so the fixed caps of 390 and
        // 720 apply instead.
        QTest::newRow("never above 390 and 720")
            << qreal(3000) << qreal(1000) << qreal(1000) << qreal(390) << qreal(720);
        QTest::newRow("never below 240 and 360")
            << qreal(1120) << qreal(10) << qreal(10) << qreal(240) << qreal(360);
        // A 1000 window lowers the caps to 320 and 480, below the widths stored from a 1120
        // window, so the stored widths shrink to the caps.
        QTest::newRow("narrower window shrinks stored widths")
            << qreal(1000) << qreal(358.4) << qreal(537.6) << qreal(320) << qreal(480);
        // At 300 the fractional caps fall to 96 and 144, under the minimums, and the minimums of
        // 240 and 360 still win.
        QTest::newRow("tiny window keeps the minimum")
            << qreal(300) << qreal(300) << qreal(500) << qreal(240) << qreal(360);
    }
    void paneClamps()
    {
        QFETCH(qreal, windowWidth);
        QFETCH(qreal, sidebar);
        QFETCH(qreal, list);
        QFETCH(qreal, sidebarClamped);
        QFETCH(qreal, listClamped);
        QCOMPARE(HomeLayoutRules::clampSidebarWidth(sidebar, windowWidth), sidebarClamped);
        QCOMPARE(HomeLayoutRules::clampListWidth(list, windowWidth), listClamped);
    }

    // Times from the current day use HH:mm with a leading zero and other dates use dd/MM/yyyy,
    // both in local time.
    void formatDate_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        // A fixed now keeps the rows independent of the day the test runs; formatDate passes the
        // same instant.
        const QDateTime now(QDate(2026, 12, 16), QTime(14, 30));
        QTest::newRow("absent") << QDateTime() << "";
        QTest::newRow("today at five past nine") << QDateTime(now.date(), QTime(9, 5)) << "09:05";
        QTest::newRow("today at midnight") << QDateTime(now.date(), QTime(0, 0)) << "00:00";
        QTest::newRow("fifth of March 2024") << QDateTime(QDate(2024, 3, 5), QTime(9, 5)) << "05/03/2024";
        // Only the current day gets a time; yesterday and the same date a year back both show the
        // full date.
        QTest::newRow("yesterday") << QDateTime(QDate(2026, 12, 15), QTime(23, 59)) << "15/12/2026";
        QTest::newRow("same day a year before")
            << QDateTime(QDate(2025, 12, 16), QTime(9, 5)) << "16/12/2025";
        QTest::newRow("later today") << QDateTime(now.date(), QTime(23, 1)) << "23:01";
        // A UTC time is shown in local time.
        QTest::newRow("utc is converted")
            << QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC).toLocalTime().toUTC()
            << QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC)
                   .toLocalTime()
                   .toString(QStringLiteral("dd/MM/yyyy"));
    }
    void formatDate()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 12, 16), QTime(14, 30));
        // An invalid QDateTime in the column stands for an absent date and is passed as nullopt,
        // which formats to an empty string. The UTC row's expected text is computed from the local
        // date, so it holds in any time zone.
        const std::optional<QDateTime> value = date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
        QCOMPARE(MailRowDate::_formatDate(value, now), text);
    }

    void rowPerson_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("senderEmail");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("cc");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("initial");
        // For incoming mail the line is the sender's name, or the address when the name is empty;
        // the initial is the first character, upper-cased.
        QTest::newRow("sender name") << "en" << false << "Ana Hoxha"
                                     << "ana@x.test" << QStringList{} << QStringList{} << "Ana Hoxha"
                                     << "ana@x.test"
                                     << "A";
        QTest::newRow("sender without name") << "en" << false << ""
                                             << "bob@x.test" << QStringList{} << QStringList{} << "bob@x.test"
                                             << "bob@x.test"
                                             << "B";
        // Outgoing mail shows the first To recipient, with its name trimmed of surrounding spaces,
        // plus the count of the remaining To and Cc recipients, here two.
        QTest::newRow("sent to three people")
            << "en" << true << "Me"
            << "me@x.test" << QStringList{"  Clara Berisha |clara@x.test", "|dan@x.test"}
            << QStringList{"Eva|eva@x.test"} << "To: Clara Berisha +2"
            << "clara@x.test"
            << "C";
        QTest::newRow("sent to one address")
            << "en" << true << "Me"
            << "me@x.test" << QStringList{"|dan@x.test"} << QStringList{} << "To: dan@x.test"
            << "dan@x.test"
            << "D";
        // With no To recipient the first Cc recipient is shown, still after the To prefix, which
        // is "Për" in Albanian.
        QTest::newRow("cc only") << "sq" << true << "Me"
                                 << "me@x.test" << QStringList{} << QStringList{"Eva|eva@x.test"}
                                 << "Për: Eva"
                                 << "eva@x.test"
                                 << "E";
        // With no recipient at all the email is empty and the initial falls back to "?".
        QTest::newRow("no recipient en")
            << "en" << true << "Me"
            << "me@x.test" << QStringList{} << QStringList{} << "To: (no recipient)"
            << ""
            << "?";
        QTest::newRow("no recipient sq")
            << "sq" << true << "Me"
            << "me@x.test" << QStringList{} << QStringList{} << "Për: (pa marrës)"
            << ""
            << "?";
    }
    void rowPerson()
    {
        QFETCH(QString, language);
        QFETCH(bool, outgoing);
        QFETCH(QString, sender);
        QFETCH(QString, senderEmail);
        QFETCH(QStringList, to);
        QFETCH(QStringList, cc);
        QFETCH(QString, line);
        QFETCH(QString, email);
        QFETCH(QString, initial);
        // The language is switched before the row person is computed, so the prefix and the
        // no-recipient text come out localized.
        AppText::use(language);
        MailMessageItem::Fields fields;
        fields.sender = sender;
        fields.senderEmail = senderEmail;
        fields.message.to = addresses(to);
        fields.message.cc = addresses(cc);
        const RowPerson person = RowPerson::_rowPerson(MailMessageItem(fields), outgoing);
        QCOMPARE(person.line, line);
        QCOMPARE(person.email, email);
        QCOMPARE(person.initial, initial);
    }

    void avatarColor_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<uint>("color");
        // "a" = 97 → 97 mod 5 = 2; "b" = 98 → 3; "c" = 99 → 4; "d" = 100 → 0; "e" = 101 → 1.
        QTest::newRow("a") << "a" << 0xFFE91E63u;
        QTest::newRow("b") << "b" << 0xFF00A8F3u;
        QTest::newRow("c") << "c" << 0xFF00A884u;
        QTest::newRow("d") << "d" << 0xFF304FFEu;
        QTest::newRow("e") << "e" << 0xFF7C4DFFu;
        // An empty address sums to 0 and so gets index 0, the same colour as "d".
        QTest::newRow("empty") << "" << 0xFF304FFEu;
        // "ab" = 195 → 0; an astral character counts as its two UTF-16 units: 0xD83D + 0xDE00 = 112,189 → 4.
        QTest::newRow("two letters") << "ab" << 0xFF304FFEu;
        // Built from UTF-8 bytes, so the QString holds the character as a surrogate pair.
        QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80") << 0xFF00A884u;
    }
    void avatarColor()
    {
        QFETCH(QString, address);
        QFETCH(uint, color);
        // The column carries the ARGB value as a uint, which is converted to QRgb for the
        // comparison.
        QCOMPARE(AccountColor::_avatarColor(address), QRgb(color));
    }

    void folderIcon_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<QString>("icon");
        QTest::newRow("INBOX") << "INBOX" << 0u << "inbox";
        // The inbox flag marks a folder as the inbox whatever its name.
        QTest::newRow("inbox flag") << "Posta" << uint(MailboxFlag::inbox) << "inbox";
        QTest::newRow("sent") << "Sent Items" << 0u << "sent";
        // The drafts rule wins over the INBOX at the start of the path.
        QTest::newRow("drafts below the inbox") << "INBOX.Drafts" << 0u << "draft";
        QTest::newRow("draft") << "Drafts" << 0u << "draft";
        QTest::newRow("spam") << "Spam" << 0u << "report";
        QTest::newRow("junk") << "Junk E-mail" << 0u << "report";
        QTest::newRow("trash") << "Trash" << 0u << "delete";
        QTest::newRow("deleted") << "Deleted Messages" << 0u << "delete";
        // The helper names this folder "2024", so the archive icon comes from the path rather than
        // the name.
        QTest::newRow("archive") << "Archive/2024" << 0u << "archive";
        QTest::newRow("plain") << "Projects" << 0u << "folder";
        // A path matching both sent and draft gets sent, so sent is tested first.
        QTest::newRow("sent before draft") << "Sent Drafts" << 0u << "sent";
    }
    void folderIcon()
    {
        QFETCH(QString, path);
        QFETCH(uint, flags);
        QFETCH(QString, icon);
        // A 0 gives an empty flag set; the other rows carry a single flag.
        const MailFolderItem item = folder(path, MailboxFlags(static_cast<MailboxFlag>(flags)));
        QCOMPARE(folderIconName(FolderIconRules::_folderIcon(item)), icon);
    }

    void pageTitle_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("title");
        QTest::newRow("snoozed en") << "en"
                                    << "snoozed"
                                    << "Snoozed";
        QTest::newRow("snoozed sq") << "sq"
                                    << "snoozed"
                                    << "Të shtyra";
        QTest::newRow("pinned") << "en"
                                << "pinned"
                                << "Pinned";
        QTest::newRow("flagged sq") << "sq"
                                    << "flagged"
                                    << "Me flamur";
        QTest::newRow("unread") << "en"
                                << "unread"
                                << "Unread";
        // The unread view for one account appends that account after a dash.
        QTest::newRow("unread one account") << "sq"
                                            << "unreadOne"
                                            << "Të palexuara – ana@x.test";
        QTest::newRow("all inboxes") << "en"
                                     << "unified"
                                     << "All Inboxes";
        QTest::newRow("all inboxes sq") << "sq"
                                        << "unified"
                                        << "Të gjitha Inbox-et";
        // A selected account with no selected folder is titled by its address.
        QTest::newRow("account inbox") << "en"
                                       << "account"
                                       << "ana@x.test";
        // With no account selected the title is the generic Inbox.
        QTest::newRow("no account") << "en"
                                    << "none"
                                    << "Inbox";
        QTest::newRow("folder label") << "en"
                                      << "folder"
                                      << "Sent";
        // A selected folder missing from the account's folder list is titled by its own name.
        QTest::newRow("unknown folder falls back to its name") << "en"
                                                               << "stray"
                                                               << "Stray";
    }
    void pageTitle()
    {
        QFETCH(QString, language);
        QFETCH(QString, view);
        QFETCH(QString, title);
        AppText::use(language);
        PageTitleState state;
        // Each view name switches on one flag. unread and unreadOne both set the unread view, and
        // unreadOne also names its account.
        state.unifiedView = view == QLatin1String("unified");
        state.snoozedView = view == QLatin1String("snoozed");
        state.pinnedView = view == QLatin1String("pinned");
        state.flaggedView = view == QLatin1String("flagged");
        state.unreadView = view.startsWith(QLatin1String("unread"));
        if (view == QLatin1String("unreadOne"))
            state.unreadViewAccount = QStringLiteral("ana@x.test");
        // Only the account, folder and stray rows select an account; "none" leaves it empty.
        if (view == QLatin1String("account") || view == QLatin1String("folder") ||
            view == QLatin1String("stray"))
            state.selectedAccount = QStringLiteral("ana@x.test");
        // Every row sees the same two folders, so "folder" selects the Sent entry from that list.
        state.accountFolders = {folder(QStringLiteral("INBOX"), MailboxFlag::inbox),
                                folder(QStringLiteral("Sent"), MailboxFlag::sent)};
        if (view == QLatin1String("folder"))
            state.selectedFolder = state.accountFolders.last();
        if (view == QLatin1String("stray"))
            state.selectedFolder = folder(QStringLiteral("Stray"));
        QCOMPARE(state.title(), title);
    }

    void swipeDirections_data()
    {
        QTest::addColumn<SwipePreferences>("preferences");
        QTest::addColumn<QString>("directions");
        QTest::newRow("all none") << swipes("none", "none", "none", "none") << "none";
        // Left actions swipe from end to start and right actions from start to end; any action
        // other than none on a side enables that direction.
        QTest::newRow("only left actions") << swipes("none", "none", "archive", "none") << "endToStart";
        QTest::newRow("only right actions") << swipes("none", "flag", "none", "none") << "startToEnd";
        // Default-constructed preferences enable both directions.
        QTest::newRow("defaults") << SwipePreferences{} << "both";
    }
    void swipeDirections()
    {
        QFETCH(SwipePreferences, preferences);
        QFETCH(QString, directions);
        QCOMPARE(swipeDirectionsName(SwipeRules::directions(preferences)), directions);
    }

    void swipeAction_data()
    {
        QTest::addColumn<SwipePreferences>("preferences");
        QTest::addColumn<bool>("leftToRight");
        QTest::addColumn<qreal>("progress");
        QTest::addColumn<QString>("action");
        const SwipePreferences all = swipes("toggleRead", "flag", "archive", "delete");
        // The long threshold lies between 0.59 and 0.6: 0.6 runs the long action and 0.59 the
        // short one.
        QTest::newRow("right short") << all << true << qreal(0.3) << "toggleRead";
        QTest::newRow("right long") << all << true << qreal(0.6) << "flag";
        QTest::newRow("left short") << all << false << qreal(0.59) << "archive";
        QTest::newRow("left long") << all << false << qreal(0.9) << "delete";
        // A side whose chosen length is none falls back to that side's other action, and only when
        // both are none is the result none.
        QTest::newRow("long none runs short")
            << swipes("pin", "none", "archive", "delete") << true << qreal(0.8) << "pin";
        QTest::newRow("short none runs long")
            << swipes("toggleRead", "flag", "none", "spam") << false << qreal(0.3) << "spam";
        QTest::newRow("both none") << swipes("none", "none", "archive", "delete") << true << qreal(0.3)
                                   << "none";
    }
    void swipeAction()
    {
        QFETCH(SwipePreferences, preferences);
        QFETCH(bool, leftToRight);
        QFETCH(qreal, progress);
        QFETCH(QString, action);
        // isLong turns the progress into the long-or-short choice that actionFor takes.
        const SwipeAction chosen =
            SwipeRules::actionFor(preferences, leftToRight, SwipeRules::isLong(progress));
        QCOMPARE(swipeActionName(chosen), action);
    }

    void swipeBackground_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        // Destructive actions take the error tone, archive and move take tertiary, flag, pin and
        // snooze take secondary, and the read actions take primary.
        QTest::newRow("delete") << "en"
                                << "delete" << true << "error"
                                << "Delete"
                                << "delete";
        QTest::newRow("spam") << "en"
                              << "spam" << true << "error"
                              << "Spam"
                              << "report";
        QTest::newRow("block") << "sq"
                               << "blockSender" << true << "error"
                               << "Blloko dërguesin"
                               << "block";
        QTest::newRow("archive") << "en"
                                 << "archive" << true << "tertiary"
                                 << "Archive"
                                 << "archive";
        QTest::newRow("move") << "en"
                              << "move" << true << "tertiary"
                              << "Move to folder"
                              << "move";
        QTest::newRow("flag") << "en"
                              << "flag" << true << "secondary"
                              << "Star"
                              << "flag";
        QTest::newRow("pin") << "en"
                             << "pin" << true << "secondary"
                             << "Pin"
                             << "pin";
        QTest::newRow("snooze") << "sq"
                                << "snooze" << true << "secondary"
                                << "Shty"
                                << "snooze";
        // The toggle depends on the row's seen state: a seen row offers Mark unread with the
        // unread icon, and an unseen row the reverse.
        QTest::newRow("toggle on read") << "en"
                                        << "toggleRead" << true << "primary"
                                        << "Mark unread"
                                        << "unread";
        QTest::newRow("toggle on unread") << "en"
                                          << "toggleRead" << false << "primary"
                                          << "Mark read"
                                          << "read";
        QTest::newRow("toggle on read sq") << "sq"
                                           << "toggleRead" << true << "primary"
                                           << "Shëno pa lexuar"
                                           << "unread";
        QTest::newRow("toggle on unread sq") << "sq"
                                             << "toggleRead" << false << "primary"
                                             << "Shëno të lexuar"
                                             << "read";
        QTest::newRow("mark read") << "en"
                                   << "markRead" << false << "primary"
                                   << "Mark read"
                                   << "read";
        QTest::newRow("mark unread") << "en"
                                     << "markUnread" << true << "primary"
                                     << "Mark unread"
                                     << "unread";
    }
    void swipeBackground()
    {
        QFETCH(QString, language);
        QFETCH(QString, action);
        QFETCH(bool, seen);
        QFETCH(QString, tone);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        AppText::use(language);
        // The action name is mapped once, so a single row checks the tone, label and icon of the
        // same action.
        const SwipeAction chosen = *swipeActionFromName(action);
        QCOMPARE(swipeToneName(SwipeRules::tone(chosen)), tone);
        QCOMPARE(SwipeRules::label(chosen, seen), label);
        QCOMPARE(SwipeRules::icon(chosen, seen), icon);
    }

    void unreadDot_data()
    {
        QTest::addColumn<bool>("unread");
        QTest::addColumn<qreal>("dx");
        QTest::addColumn<qreal>("largestDistance");
        QTest::addColumn<qreal>("shift");
        QTest::addColumn<bool>("toggles");
        // A tap, with a largest distance of a few pixels, toggles a read or an unread row alike.
        QTest::newRow("tap on read marks unread") << false << qreal(2) << qreal(3) << qreal(0) << true;
        QTest::newRow("tap on unread") << true << qreal(0) << qreal(0) << qreal(0) << true;
        // On a read row the dot stays put for any dx, and a drag does not toggle.
        QTest::newRow("drag on read does not move or toggle")
            << false << qreal(30) << qreal(30) << qreal(0) << false;
        // On an unread row the dot follows dx, limited to 40 (90 gives 40). Release toggles once
        // the shift passes 14, so a 12 pixel drag does not.
        QTest::newRow("drag on unread past 14") << true << qreal(-20) << qreal(20) << qreal(-20) << true;
        QTest::newRow("drag on unread clamped") << true << qreal(90) << qreal(90) << qreal(40) << true;
        QTest::newRow("small drag on unread") << true << qreal(12) << qreal(12) << qreal(12) << false;
    }
    void unreadDot()
    {
        QFETCH(bool, unread);
        QFETCH(qreal, dx);
        QFETCH(qreal, largestDistance);
        QFETCH(qreal, shift);
        QFETCH(bool, toggles);
        // The computed shift is passed on to togglesOnRelease, so a wrong shift also shows up in
        // the toggle check.
        const qreal moved = UnreadDotGesture::shift(dx, unread);
        QCOMPARE(moved, shift);
        QCOMPARE(UnreadDotGesture::togglesOnRelease(largestDistance, moved, unread), toggles);
    }
};

// Creates the application and runs every private slot as a test function, with each data function
// feeding its namesake.
QTEST_MAIN(TestHomePresentation)
#include "tst_home_presentation.moc"
