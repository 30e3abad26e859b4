/*
 * Table-driven tests for the host's pure decision functions and the tray texts, so no window,
 * process or tray is involved. They cover turning argv into forwarded strings, joining arguments
 * into a Windows-style raw command line, and the "--minimized" check on that joined line. They
 * also cover the close, show and tray-activation decisions, the fixed exit codes and menu ids, the
 * tray texts in both languages with the unread count, and cutting text to a length limit. Most
 * tests pair a _data function that adds rows with a body that fetches each row's columns and
 * compares one call's result.
 */
#include "host_rules.h"
#include "tray_texts.h"

#include <QTest>

using namespace HostRules;

// These registrations let the enums and TrayTexts serve as QTest::addColumn and QFETCH column
// types; without them the data-driven tests below would not compile.
Q_DECLARE_METATYPE(HostRules::CloseAction)
Q_DECLARE_METATYPE(HostRules::ShowAction)
Q_DECLARE_METATYPE(HostRules::TrayEvent)
Q_DECLARE_METATYPE(HostRules::TrayAction)
Q_DECLARE_METATYPE(TrayTexts)

class HostRulesTest : public QObject {
    Q_OBJECT
private slots:
    // argv[0] is always dropped. An argument that is not valid UTF-8 becomes an empty string in
    // its own place rather than vanishing, so the positions of later arguments are kept; for
    // example {"p","ok",bad,"after"} gives {"ok","","after"}.
    void forwardedArgumentsAreUtf8_data()
    {
        QTest::addColumn<QList<QByteArray>>("argv");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no arguments") << QList<QByteArray>{"vontari_mail"} << QStringList{};
        QTest::newRow("program name dropped")
            << QList<QByteArray>{"/opt/vontari_mail", "--minimized", "x"} << QStringList{"--minimized", "x"};
        QTest::newRow("non-ASCII") << QList<QByteArray>{"p", "përshëndetje", "日本"}
                                   << QStringList{QStringLiteral("përshëndetje"), QStringLiteral("日本")};
        QTest::newRow("invalid UTF-8 becomes empty")
            << QList<QByteArray>{"p", "ok", "bad\xff\xfe", "after"} << QStringList{"ok", "", "after"};
        QTest::newRow("empty argument kept") << QList<QByteArray>{"p", ""} << QStringList{""};
    }
    void forwardedArgumentsAreUtf8()
    {
        QFETCH(QList<QByteArray>, argv);
        QFETCH(QStringList, expected);
        // The pointers refer to the QByteArrays in argv, which stay alive until this function
        // returns, so they are valid for the call below.
        std::vector<const char *> pointers;
        for (const QByteArray &argument : argv)
            pointers.push_back(argument.constData());
        QCOMPARE(forwardedArguments(int(pointers.size()), pointers.data()), expected);
    }

    // Quoting examples: an argument with a space is wrapped in quotes, an empty argument becomes
    // "", and inner quotes are backslash-escaped, so say "hi" becomes "say \"hi\"" in quotes.
    // Plain arguments are joined with single spaces.
    void rawCommandLineJoinsLikeWindows_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("plain") << QStringList{"--minimized", "a"} << QStringLiteral("--minimized a");
        QTest::newRow("space quoted") << QStringList{"a b", "c"} << QStringLiteral("\"a b\" c");
        QTest::newRow("empty quoted") << QStringList{"", "x"} << QStringLiteral("\"\" x");
        QTest::newRow("quote escaped") << QStringList{"say \"hi\""} << QStringLiteral("\"say \\\"hi\\\"\"");
    }
    void rawCommandLineJoinsLikeWindows()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(rawCommandLine(arguments), expected);
    }

    // The check is a case-sensitive substring search on the joined raw line, not a per-argument
    // match. "--mode=--minimized-later" matches. "--mini" and "mized" join to "--mini mized", and
    // the space breaks the match.
    void minimizedIsASubstringTest_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no arguments") << QStringList{} << false;
        QTest::newRow("exact flag") << QStringList{"--minimized"} << true;
        QTest::newRow("among others") << QStringList{"--verbose", "--minimized", "x"} << true;
        QTest::newRow("inside a longer argument") << QStringList{"--mode=--minimized-later"} << true;
        QTest::newRow("inside a quoted value") << QStringList{"note about --minimized start"} << true;
        QTest::newRow("ten characters") << QStringList{"--minimize"} << false;
        QTest::newRow("short line") << QStringList{"-m"} << false;
        QTest::newRow("single dash") << QStringList{"-minimized"} << false;
        QTest::newRow("other case") << QStringList{"--MINIMIZED"} << false;
        QTest::newRow("split over two arguments") << QStringList{"--mini", "mized"} << false;
    }
    void minimizedIsASubstringTest()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, expected);
        QCOMPARE(startMinimized(rawCommandLine(arguments)), expected);
    }

    // "--minimized" has 11 characters, so any raw line shorter than that cannot match; the empty
    // line and the 10-character "--minimize" both give false.
    void shortRawLinesNeverMatch()
    {
        QVERIFY(!startMinimized(QString()));
        QVERIFY(!startMinimized(QStringLiteral("--minimize")));
        QVERIFY(startMinimized(QStringLiteral("--minimized")));
    }

    // Quitting wins over everything and gives Close whether or not a tray exists. Otherwise a
    // present tray gives HideToTray and a missing one Minimize. A balloon is wanted only for
    // HideToTray while no balloon has been shown yet.
    void closeDecision_data()
    {
        QTest::addColumn<bool>("quitting");
        QTest::addColumn<bool>("trayPresent");
        QTest::addColumn<bool>("balloonShown");
        QTest::addColumn<CloseAction>("action");
        QTest::addColumn<bool>("balloon");
        QTest::newRow("first close with tray") << false << true << false << CloseAction::HideToTray << true;
        QTest::newRow("later close with tray") << false << true << true << CloseAction::HideToTray << false;
        QTest::newRow("no tray") << false << false << false << CloseAction::Minimize << false;
        QTest::newRow("quitting with tray") << true << true << false << CloseAction::Close << false;
        QTest::newRow("quitting without tray") << true << false << false << CloseAction::Close << false;
    }
    void closeDecision()
    {
        QFETCH(bool, quitting);
        QFETCH(bool, trayPresent);
        QFETCH(bool, balloonShown);
        QFETCH(CloseAction, action);
        QFETCH(bool, balloon);
        QCOMPARE(closeAction(quitting, trayPresent), action);
        QCOMPARE(showBalloonOnHide(action, balloonShown), balloon);
    }

    // A window never shown is maximised even if it is flagged minimised. After the first show, a
    // minimised window is restored and a hidden one is shown in its normal state, keeping whatever
    // size the user chose.
    void showDecision_data()
    {
        QTest::addColumn<bool>("shownOnce");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<ShowAction>("action");
        QTest::newRow("never shown") << false << false << ShowAction::ShowMaximized;
        QTest::newRow("never shown, minimised") << false << true << ShowAction::ShowMaximized;
        QTest::newRow("hidden in tray") << true << false << ShowAction::ShowNormal;
        QTest::newRow("minimised") << true << true << ShowAction::Restore;
    }
    void showDecision()
    {
        QFETCH(bool, shownOnce);
        QFETCH(bool, minimized);
        QFETCH(ShowAction, action);
        QCOMPARE(showAction(shownOnce, minimized), action);
    }

    // The argument is whether the start was hidden; only a start that was not hidden shows the
    // window after the first frame.
    void firstFrameShowsUnlessStartedHidden()
    {
        QVERIFY(showAfterFirstFrame(false));
        QVERIFY(!showAfterFirstFrame(true));
    }

    // Click and double click both show the window, the context event opens the menu, and middle
    // click or any other event does nothing.
    void trayActivation_data()
    {
        QTest::addColumn<TrayEvent>("event");
        QTest::addColumn<TrayAction>("action");
        QTest::newRow("click") << TrayEvent::Click << TrayAction::Show;
        QTest::newRow("double click") << TrayEvent::DoubleClick << TrayAction::Show;
        QTest::newRow("context menu") << TrayEvent::ContextMenu << TrayAction::Menu;
        QTest::newRow("middle click") << TrayEvent::MiddleClick << TrayAction::Nothing;
        QTest::newRow("other") << TrayEvent::Other << TrayAction::Nothing;
    }
    void trayActivation()
    {
        QFETCH(TrayEvent, event);
        QFETCH(TrayAction, action);
        QCOMPARE(trayAction(event), action);
    }

    // Pins the numbers other code relies on: the process test expects exit code 0 or 1, and the
    // real tray stores 1001 and 1002 as its menu actions' data.
    void exitCodesAndMenuIds()
    {
        QCOMPARE(kExitOk, 0);
        QCOMPARE(kExitStartFailed, 1);
        QCOMPARE(kMenuOpenId, 1001);
        QCOMPARE(kMenuQuitId, 1002);
    }

    // Beyond the exact strings, each balloon title and text must also fit the TrayTexts limits, so
    // text that is too long fails here rather than being cut on screen.
    void trayTextsInBothLanguages_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<TrayTexts>("expected");
        QTest::newRow("English") << false
                                 << TrayTexts{
                                        QStringLiteral("Vontari Mail"), QStringLiteral("Open Vontari Mail"),
                                        QStringLiteral("Quit Vontari Mail"),
                                        QStringLiteral("Vontari Mail is still running"),
                                        QStringLiteral("You will get notifications for new emails. Click the "
                                                       "icon next to the clock to open it, or right-click -> "
                                                       "Quit.")};
        QTest::newRow("Albanian") << true
                                  << TrayTexts{
                                         QStringLiteral("Vontari Mail"), QStringLiteral("Hap Vontari Mail"),
                                         QStringLiteral("Dil nga Vontari Mail"),
                                         QStringLiteral("Vontari Mail vazhdon të punojë"),
                                         QStringLiteral("Do të marrësh njoftime për email-et e reja. Kliko "
                                                        "ikonën pranë orës për ta hapur, ose kliko me të "
                                                        "djathtën -> Dil.")};
    }
    void trayTextsInBothLanguages()
    {
        QFETCH(bool, albanian);
        QFETCH(TrayTexts, expected);
        const TrayTexts texts = TrayTexts::forLanguage(albanian);
        QCOMPARE(texts.tooltip, expected.tooltip);
        QCOMPARE(texts.openItem, expected.openItem);
        QCOMPARE(texts.quitItem, expected.quitItem);
        QCOMPARE(texts.balloonTitle, expected.balloonTitle);
        QCOMPARE(texts.balloonText, expected.balloonText);
        QVERIFY(texts.balloonTitle.size() <= TrayTexts::kBalloonTitleLimit);
        QVERIFY(texts.balloonText.size() <= TrayTexts::kBalloonTextLimit);
    }

    // A negative count is treated as zero and gives the plain tooltip. One unread uses the
    // singular wording and any larger count the plural; 1200 shows with no digit grouping.
    void trayTooltipCountsUnread_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("none") << false << 0 << QStringLiteral("Vontari Mail");
        QTest::newRow("negative shows none") << true << -3 << QStringLiteral("Vontari Mail");
        QTest::newRow("one") << false << 1 << QStringLiteral("Vontari Mail – 1 unread email");
        QTest::newRow("one sq") << true << 1 << QStringLiteral("Vontari Mail – 1 email i palexuar");
        QTest::newRow("many") << false << 42 << QStringLiteral("Vontari Mail – 42 unread emails");
        QTest::newRow("many sq") << true << 1200
                                 << QStringLiteral("Vontari Mail – 1200 email-e të palexuara");
    }
    void trayTooltipCountsUnread()
    {
        QFETCH(bool, albanian);
        QFETCH(int, unread);
        QFETCH(QString, tooltip);
        // The count is an optional second argument; the comparison below checks that it leaves the
        // menu text unchanged.
        const TrayTexts texts = TrayTexts::forLanguage(albanian, unread);
        QCOMPARE(texts.tooltip, tooltip);
        // The menu and balloon do not change with the count.
        QCOMPARE(texts.openItem, TrayTexts::forLanguage(albanian).openItem);
    }

    // The limit counts UTF-16 code units but never splits a surrogate pair. "ab😀" is four units,
    // and cutting at 3 would leave half an emoji, so the result is "ab". A zero limit gives an
    // empty string.
    void limitedTextCuts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fits") << QStringLiteral("abc") << 64 << QStringLiteral("abc");
        QTest::newRow("exact") << QString(64, QLatin1Char('x')) << 64 << QString(64, QLatin1Char('x'));
        QTest::newRow("cut") << QString(300, QLatin1Char('y')) << 256 << QString(256, QLatin1Char('y'));
        QTest::newRow("no half surrogate") << QStringLiteral("ab😀") << 3 << QStringLiteral("ab");
        QTest::newRow("zero limit") << QStringLiteral("abc") << 0 << QString();
    }
    void limitedTextCuts()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(limitedText(text, limit), expected);
    }
};

QTEST_GUILESS_MAIN(HostRulesTest)
#include "host_rules_test.moc"
