// The compose screen's rules without the screen: recipient fields (pieces, validation, suggestions), the
// fields a new message, reply, reply to all, forward or continued draft opens with, and the bodies sent.

#include "foundation/localization.h"
#include "mailbox/compose/compose_addresses.h"
#include "mailbox/compose/compose_bodies.h"
#include "mailbox/compose/compose_initial_fields.h"
#include "mailbox/compose/reply_quote.h"

#include <QtTest>

namespace {

// Checks the compose helpers with data-driven QtTest cases: each `_data` slot builds a table of
// named rows, and the slot of the same name fetches each row's columns and compares one helper's
// result with the expected value. The helpers in the anonymous namespace build the addresses,
// source messages and accounts that the rows need. `problemText` switches the interface language,
// and `cleanup` restores English after each run. Modes travel through the test data as `int` and
// source messages as `std::optional`, so that a new message can have no source.
MailAddress address(const QString &email, const QString &name = {})
{
    // The braces take the name first and the email second, the reverse of the parameter order, so
    // a one-argument call leaves the name empty.
    return MailAddress{name, email};
}

MailMessageItem source(const QString &senderEmail, const QList<MailAddress> &to, const QList<MailAddress> &cc,
                       const QString &subject = QStringLiteral("Plan"))
{
    // Only sender, address, subject, To, CC and cached body text are filled; every other field
    // keeps its default.
    MailMessageItem::Fields fields;
    fields.sender = QStringLiteral("Ana");
    // `senderEmail`, not the display name in `sender`, is what reply and reply all put first in
    // To.
    fields.senderEmail = senderEmail;
    fields.subject = subject;
    fields.message.to = to;
    fields.message.cc = cc;
    fields.cachedBodyText = QStringLiteral("Earlier text");
    return MailMessageItem(fields);
}

StoredAccount account(const QString &email)
{
    // Only the email is set, and its case differs from the message addresses it must match in
    // `prepare`.
    StoredAccount a;
    a.email = email;
    return a;
}

using Problem = std::optional<RecipientProblem>;

} // namespace

class ComposeFieldsTest : public QObject {
    Q_OBJECT

private slots:
    // `problemText` sets a language per row with `AppText::use`; without this reset, an `sq` row
    // would stay in force for later English comparisons.
    void cleanup() { AppText::use(QStringLiteral("en")); }

    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        // `pieces` is the text split at separators; `addresses` is what `parse` keeps from those
        // pieces.
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("empty") << "" << QStringList{} << QStringList{};
        // Semicolon, comma and line feed all separate pieces; surrounding whitespace is trimmed
        // and the empty piece between `;` and `,` is dropped.
        QTest::newRow("separators and an empty piece") << " ana@example.al; ,\n blerim@example.al\n"
                                                       << QStringList{"ana@example.al", "blerim@example.al"}
                                                       << QStringList{"ana@example.al", "blerim@example.al"};
        // For a named entry, `parse` keeps only the address inside the angle brackets.
        QTest::newRow("named entries give bare addresses")
            << "Ana Berisha <ana@example.al>, blerim@example.al"
            << QStringList{"Ana Berisha <ana@example.al>", "blerim@example.al"}
            << QStringList{"ana@example.al", "blerim@example.al"};
        // Separators inside double quotes do not split a piece, even when the quoted name also
        // holds backslash-escaped quotes.
        QTest::newRow("comma inside a quoted name")
            << "\"Berisha, Ana\" <ana@example.al>; \"Dr. \\\"B\\\", Jr\" <b@example.al>"
            << QStringList{"\"Berisha, Ana\" <ana@example.al>", "\"Dr. \\\"B\\\", Jr\" <b@example.al>"}
            << QStringList{"ana@example.al", "b@example.al"};
        // `pieces` keeps all three entries, but `parse` drops the second, whose address differs
        // from the first only in case, and keeps the first spelling.
        QTest::newRow("each address once")
            << "ana@example.al, Ana <ANA@example.al>, b@example.al"
            << QStringList{"ana@example.al", "Ana <ANA@example.al>", "b@example.al"}
            << QStringList{"ana@example.al", "b@example.al"};
        // An unclosed quote ends at the line feed, so the next line is still its own piece, and
        // `parse` returns the unclosed piece unchanged rather than its bracketed address.
        QTest::newRow("line feed ends an open quote")
            << "\"Ana <ana@example.al>\nb@example.al" << QStringList{"\"Ana <ana@example.al>", "b@example.al"}
            << QStringList{"\"Ana <ana@example.al>", "b@example.al"};
    }
    void pieces()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, addresses);
        // The same text goes through both calls, so the split and the address list are checked
        // against each other.
        QCOMPARE(ComposeAddresses::pieces(text), pieces);
        QCOMPARE(ComposeAddresses::parse(text), addresses);
    }

    void isValidEmail_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<bool>("valid");
        // Spaces around a piece are ignored.
        QTest::newRow("bare") << " ana@example.al " << true;
        QTest::newRow("named") << "Ana Berisha <ana@example.al>" << true;
        QTest::newRow("quoted name") << "\"Berisha, Ana\" <ana@example.al>" << true;
        // Angle brackets with nothing before them count as a valid entry.
        QTest::newRow("no name") << "<ana@example.al>" << true;
        // The domain must contain a dot.
        QTest::newRow("domain without a dot") << "ana@example" << false;
        QTest::newRow("two at signs") << "ana@b@example.al" << false;
        QTest::newRow("space inside") << "ana berisha@example.al" << false;
        QTest::newRow("bad address in brackets") << "Ana <ana@example>" << false;
        // An unquoted name may not contain angle brackets of its own.
        QTest::newRow("bracket in a plain name") << "Ana <x> <ana@example.al>" << false;
        QTest::newRow("open quote") << "\"Ana <ana@example.al>" << false;
        // Any text after the closing bracket makes the piece invalid.
        QTest::newRow("nothing after the bracket") << "Ana <ana@example.al> x" << false;
        // The NUL is added as a `QChar` because a `char` literal holding `\0` would be cut short
        // at that point when converted to `QString`.
        QTest::newRow("NUL in the address") << QString("ana@exa") + QChar(0) + "mple.al" << false;
    }
    void isValidEmail()
    {
        QFETCH(QString, piece);
        QFETCH(bool, valid);
        QCOMPARE(ComposeAddresses::isValidEmail(piece), valid);
    }

    void validate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("required");
        // An empty `Problem` means the text can be sent.
        QTest::addColumn<Problem>("problem");
        using K = RecipientProblem::Kind;
        // Blank lines between recipients are only separators.
        QTest::newRow("two recipients") << "ana@example.al;\n\nb@example.al" << true << Problem();
        // Text made only of separators and spaces reports `noRecipient` with an empty detail when
        // the field is required.
        QTest::newRow("empty To") << "  ,; " << true << Problem(RecipientProblem{K::noRecipient, {}});
        // An optional field may be empty.
        QTest::newRow("empty CC") << "" << false << Problem();
        // Validation reports the first bad piece as typed and stops, so the later bare `c@` is
        // never named.
        QTest::newRow("first invalid piece named")
            << "ana@example.al, b@example, c@" << true
            << Problem(RecipientProblem{K::invalidAddress, "b@example"});
        // The trailing `, ` that `applySuggestion` leaves is an empty piece, not an error.
        QTest::newRow("a chosen suggestion is valid")
            << "Ana Berisha <ana@example.al>, " << true << Problem();
    }
    void validate()
    {
        QFETCH(QString, text);
        QFETCH(bool, required);
        QFETCH(Problem, problem);
        QCOMPARE(ComposeAddresses::validate(text, required), problem);
    }

    void problemText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<RecipientProblem>("problem");
        QTest::addColumn<QString>("text");
        using K = RecipientProblem::Kind;
        QTest::newRow("none en") << "en" << RecipientProblem{K::noRecipient, {}}
                                 << "Enter at least one recipient.";
        QTest::newRow("none sq") << "sq" << RecipientProblem{K::noRecipient, {}}
                                 << "Vendos të paktën një marrës.";
        // An `invalidAddress` text is the localized label followed by the stored piece.
        QTest::newRow("invalid en") << "en" << RecipientProblem{K::invalidAddress, "x@y"}
                                    << "Invalid address: x@y";
        QTest::newRow("invalid sq") << "sq" << RecipientProblem{K::invalidAddress, "x@y"}
                                    << "Adresë e pavlefshme: x@y";
    }
    void problemText()
    {
        QFETCH(QString, language);
        QFETCH(RecipientProblem, problem);
        QFETCH(QString, text);
        AppText::use(language);
        QCOMPARE(problem.text(), text);
    }

    void suggestions_data()
    {
        QTest::addColumn<QString>("typed");
        // `token` is the lower-cased text after the last separator, `label` is the suggestion as
        // shown, and `applied` is the field after that suggestion is chosen.
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("applied");
        // Typed `An` gives the token `an`, and choosing the suggestion replaces it and appends `,
        // `.
        QTest::newRow("first piece") << "An"
                                     << "an"
                                     << "Ana Berisha <ana@example.al>"
                                     << "Ana Berisha <ana@example.al>, ";
        // Only the last piece is replaced; earlier pieces and their separator stay as typed.
        QTest::newRow("keeps what came before") << "blerim@example.al, An"
                                                << "an"
                                                << "Ana Berisha <ana@example.al>"
                                                << "blerim@example.al, Ana Berisha <ana@example.al>, ";
        // The semicolon with no space is kept, the token starts right after it, and the added
        // entry still ends in `, `.
        QTest::newRow("semicolon without space") << "b@example.al;AN"
                                                 << "an"
                                                 << "ana@example.al"
                                                 << "b@example.al;ana@example.al, ";
        // A name that contains a comma is put in quotes so that parsing the field does not split
        // it there.
        QTest::newRow("a name with a comma is quoted") << "Ber"
                                                       << "ber"
                                                       << "Berisha, Ana <ana@example.al>"
                                                       << "\"Berisha, Ana\" <ana@example.al>, ";
        // The comma inside the earlier quoted name does not start the token; only the text after
        // the last real separator is replaced.
        QTest::newRow("a quoted name before") << "\"Berisha, Ana\" <ana@example.al>, bl"
                                              << "bl"
                                              << "blerim@example.al"
                                              << "\"Berisha, Ana\" <ana@example.al>, blerim@example.al, ";
        // With nothing typed, the token is empty and the suggestion becomes the whole field.
        QTest::newRow("empty") << ""
                               << ""
                               << "a@example.al"
                               << "a@example.al, ";
    }
    void suggestions()
    {
        QFETCH(QString, typed);
        QFETCH(QString, token);
        QFETCH(QString, label);
        QFETCH(QString, applied);
        QCOMPARE(ComposeAddresses::currentToken(typed), token);
        const QString result = ComposeAddresses::applySuggestion(typed, label);
        QCOMPARE(result, applied);
        // What a suggestion gives can be sent.
        QCOMPARE(ComposeAddresses::validate(result, true), Problem());
        // For a named label, `addressOf` yields the bracketed address, so the field's last parsed
        // address must be exactly that.
        QCOMPARE(ComposeAddresses::parse(result).last(), ComposeAddresses::addressOf(label));
    }

    void subjects_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("forward");
        // A plain subject gets `Re: ` for a reply and `Fwd: ` for a forward.
        QTest::newRow("plain") << "Plan"
                               << "Re: Plan"
                               << "Fwd: Plan";
        // A reply prefix in any case is kept as it is, with no second prefix added, while
        // forwarding still puts `Fwd: ` in front.
        QTest::newRow("upper-case RE") << "RE: Plan"
                                       << "RE: Plan"
                                       << "Fwd: RE: Plan";
        // `Fw:` counts as a forward prefix but not as a reply prefix.
        QTest::newRow("Fw") << "Fw: Plan"
                            << "Re: Fw: Plan"
                            << "Fw: Plan";
        // A prefix is recognised without a space after the colon and in upper case.
        QTest::newRow("FWD") << "FWD:Plan"
                             << "Re: FWD:Plan"
                             << "FWD:Plan";
        // Leading spaces before a prefix are allowed; forwarding keeps them, so `Fwd: ` plus the
        // two original spaces gives three spaces.
        QTest::newRow("leading space") << "  re: Plan"
                                       << "  re: Plan"
                                       << "Fwd:   re: Plan";
        // A prefix needs its colon, so a word that merely starts with `re` gets `Re: `.
        QTest::newRow("word starting with re") << "Report"
                                               << "Re: Report"
                                               << "Fwd: Report";
        // An empty subject still gets the prefix with its trailing space.
        QTest::newRow("empty") << ""
                               << "Re: "
                               << "Fwd: ";
    }
    void subjects()
    {
        QFETCH(QString, subject);
        QFETCH(QString, reply);
        QFETCH(QString, forward);
        QCOMPARE(ComposeInitialFields::replySubject(subject), reply);
        QCOMPARE(ComposeInitialFields::forwardSubject(subject), forward);
    }

    void prepare_data()
    {
        // The mode is stored as `int` and turned back with `ComposeMode(mode)` in `prepare`.
        QTest::addColumn<int>("mode");
        QTest::addColumn<std::optional<MailMessageItem>>("message");
        QTest::addColumn<QString>("initialTo");
        QTest::addColumn<ComposeInitialFields>("fields");
        using M = ComposeMode;
        // These lists include both accounts' addresses in other cases, a CC entry already in To,
        // and two CC entries differing only in case, so every filtering rule of reply all is
        // exercised.
        const QList<MailAddress> to = {address("me@vontari.al", "Me"), address("Blerim@Example.al", "Blerim"),
                                       address("dita@example.al")};
        const QList<MailAddress> cc = {address("ME2@vontari.al"), address("dita@example.al"),
                                       address("eri@example.al"), address("ERI@example.al")};
        // The subject already carries `RE:`, so replies keep it unchanged and forwarding prefixes
        // it.
        const MailMessageItem original = source("ana@example.al", to, cc, "RE: Plan");

        // An `initialTo` of only spaces leaves every field at its default.
        QTest::newRow("new message") << int(M::newMessage) << std::optional<MailMessageItem>() << "  "
                                     << ComposeInitialFields{};
        // `initialTo` is trimmed into To; in these rows the last member is `true` only when CC or
        // BCC is filled.
        QTest::newRow("new message to one address")
            << int(M::newMessage) << std::optional<MailMessageItem>() << " ana@example.al "
            << ComposeInitialFields{"ana@example.al", {}, {}, {}, {}, false};
        // Reply addresses only the sender; the source's To and CC are not used.
        QTest::newRow("reply") << int(M::reply) << std::optional(original) << ""
                               << ComposeInitialFields{"ana@example.al", {}, {}, "RE: Plan", {}, false};
        // To is the sender followed by the source To entries without own accounts, lower-cased; CC
        // loses the own account, the entry already in To and the case-only duplicate, leaving one
        // address.
        QTest::newRow("reply all: own addresses out, each address once")
            << int(M::replyAll) << std::optional(original) << ""
            << ComposeInitialFields{"ana@example.al, blerim@example.al, dita@example.al",
                                    "eri@example.al",
                                    {},
                                    "RE: Plan",
                                    {},
                                    true};
        // When CC held only an own address, CC ends up empty; the plain subject `Plan` gets `Re:
        // `.
        QTest::newRow("reply all without CC left")
            << int(M::replyAll) << std::optional(source("ana@example.al", to, {address("me2@vontari.al")}))
            << ""
            << ComposeInitialFields{
                   "ana@example.al, blerim@example.al, dita@example.al", {}, {}, "Re: Plan", {}, false};
        // When the sender is an own account, it is not added, so To comes only from the source To
        // minus own addresses.
        QTest::newRow("reply all to an own message")
            << int(M::replyAll) << std::optional(source("me@vontari.al", to, {})) << ""
            << ComposeInitialFields{"blerim@example.al, dita@example.al", {}, {}, "Re: Plan", {}, false};
        // Forward starts with no recipients.
        QTest::newRow("forward") << int(M::forward) << std::optional(original) << ""
                                 << ComposeInitialFields{{}, {}, {}, "Fwd: RE: Plan", {}, false};
    }
    void prepare()
    {
        QFETCH(int, mode);
        QFETCH(std::optional<MailMessageItem>, message);
        QFETCH(QString, initialTo);
        QFETCH(ComposeInitialFields, fields);
        // The account addresses differ in case from those in the messages, so matching own
        // addresses must ignore case.
        const QList<StoredAccount> accounts = {account("Me@Vontari.al"), account("me2@vontari.al")};
        QCOMPARE(ComposeInitialFields::prepare(ComposeMode(mode), message, accounts, initialTo, std::nullopt),
                 fields);
    }

    // A continued server draft gives its own fields whatever else is passed.
    void serverDraft_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<MailAddress>>("bcc");
        QTest::addColumn<ComposeInitialFields>("fields");
        // BCC comes from the draft reduced to its bare address, and the body comes from the cached
        // text; with BCC filled, the last member is `true`.
        QTest::newRow("with BCC")
            << "Draft text" << QList<MailAddress>{address("x@example.al", "X")}
            << ComposeInitialFields{
                   "ana@example.al, b@example.al", {}, "x@example.al", "Plan", "Draft text", true};
        // Empty cached text gives an empty body, and with no BCC the last member is `false`.
        QTest::newRow("no text") << "" << QList<MailAddress>{}
                                 << ComposeInitialFields{
                                        "ana@example.al, b@example.al", {}, {}, "Plan", {}, false};
    }
    void serverDraft()
    {
        QFETCH(QString, text);
        QFETCH(QList<MailAddress>, bcc);
        QFETCH(ComposeInitialFields, fields);
        // The named To entry is expected back as a bare address, and the draft's sender is not
        // added to To.
        MailMessageItem::Fields draft =
            source("me@vontari.al", {address("ana@example.al", "Ana"), address("b@example.al")}, {}).fields();
        draft.message.bcc = bcc;
        draft.cachedBodyText = text;
        const ServerDraft server{"Drafts", MailMessageItem(draft), 42};
        // A different source message, a different `initialTo` and an empty account list are
        // passed, yet none of them may show up in the result.
        QCOMPARE(ComposeInitialFields::prepare(ComposeMode::newMessage, source("z@example.al", {}, {}), {},
                                               "other@example.al", server),
                 fields);
    }

    void withoutSignatureText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("result");
        // A signature at the end is removed together with the blank lines before it and the
        // whitespace after it, leaving `Hello`.
        QTest::newRow("ends with it") << "Hello\n\n-- \nAna\n  "
                                      << "-- \nAna"
                                      << "Hello";
        // A signature followed by more text is kept.
        QTest::newRow("text after it") << "-- \nAna\nmore"
                                       << "-- \nAna"
                                       << "-- \nAna\nmore";
        // Only the last occurrence is removed, with the line feed before it.
        QTest::newRow("last occurrence") << "Ana\nAna"
                                         << "Ana"
                                         << "Ana";
        // An empty signature returns the body unchanged, trailing spaces included.
        QTest::newRow("no signature") << "Hello  "
                                      << ""
                                      << "Hello  ";
        // A signature that does not occur leaves the body as it is.
        QTest::newRow("absent") << "Hello"
                                << "Ana"
                                << "Hello";
    }
    void withoutSignatureText()
    {
        QFETCH(QString, body);
        QFETCH(QString, signature);
        QFETCH(QString, result);
        QCOMPARE(ComposeBodies::withoutSignatureText(body, signature), result);
    }

    void plainToHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("inner");
        // Only `<`, `>` and `&` are escaped; double and single quotes stay as typed.
        QTest::newRow("escaped, quotes kept") << "a < b & \"c\" > 'd'"
                                              << "a &lt; b &amp; \"c\" &gt; 'd'";
        // Both `\n` and `\r\n` become a single `<br>`, so no stray `\r` is left.
        QTest::newRow("line feeds") << "one\ntwo\r\nthree"
                                    << "one<br>two<br>three";
        // HTML tags and Markdown-like marks stay literal text.
        QTest::newRow("markup stays text") << "<b>**x**</b>"
                                           << "&lt;b&gt;**x**&lt;/b&gt;";
    }
    void plainToHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, inner);
        // The converted text is always wrapped in one `div` with this fixed inline style.
        QCOMPARE(ComposeBodies::plainToHtml(text),
                 "<div style=\"font-family:Arial,sans-serif;font-size:15px;line-height:1.55\">" + inner +
                     "</div>");
    }

    void formatSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Sizes below 1024 are whole bytes.
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        // 1024 bytes switches to KB with one decimal.
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        // 1536 / 1024 = 1.5.
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // 1048575 / 1024 = 1023.999…, which shows as `1024.0 KB` after rounding; MB starts only at
        // 1048576.
        QTest::newRow("just below 1 MiB") << qint64(1'048'575) << "1024.0 KB";
        QTest::newRow("1 MiB") << qint64(1'048'576) << "1.0 MB";
        // 26214400 / 1048576 = 25.
        QTest::newRow("25 MiB") << qint64(26'214'400) << "25.0 MB";
    }
    void formatSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ComposeBodies::formatSize(bytes), text);
    }

    void compose_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("signatureText");
        QTest::addColumn<QString>("signatureHtml");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("html");
        // This is the same `div` opening that `plainToHtml` produces.
        const QString p = "<div style=\"font-family:Arial,sans-serif;font-size:15px;line-height:1.55\">";
        // Trailing blank lines and spaces are trimmed from the body before anything is added.
        QTest::newRow("text only") << "Hi\n\n "
                                   << ""
                                   << "" << true << "Hi" << p + "Hi</div>";
        // A text signature follows a blank line in the plain body; in HTML it follows two `<br>`
        // as its own converted `div`.
        QTest::newRow("text signature")
            << "Hi"
            << "Ana"
            << "" << true << "Hi\n\nAna" << p + "Hi</div><br><br>" + p + "Ana</div>";
        // An HTML signature replaces the text one only in the HTML body, wrapped in a `div` with
        // its own class; the plain body still uses the text.
        QTest::newRow("HTML signature")
            << "Hi"
            << "Ana"
            << "<b>Ana</b>" << true << "Hi\n\nAna"
            << p + "Hi</div><br><br><div class=\"vontari-signature\"><b>Ana</b></div>";
        // Without a text signature, the plain body gets nothing added.
        QTest::newRow("HTML signature without text")
            << "Hi"
            << ""
            << "<b>Ana</b>" << true << "Hi"
            << p + "Hi</div><br><br><div class=\"vontari-signature\"><b>Ana</b></div>";
        // When disabled, neither signature is added to either body.
        QTest::newRow("signature off") << "Hi"
                                       << "Ana"
                                       << "<b>Ana</b>" << false << "Hi" << p + "Hi</div>";
        // A body that already ends with the signature gets it only once, giving the same bodies as
        // the plain `Hi` row.
        QTest::newRow("body already ends with the signature")
            << "Hi\n\nAna\n"
            << "Ana"
            << "" << true << "Hi\n\nAna" << p + "Hi</div><br><br>" + p + "Ana</div>";
    }
    void compose()
    {
        QFETCH(QString, body);
        QFETCH(QString, signatureText);
        QFETCH(QString, signatureHtml);
        QFETCH(bool, enabled);
        QFETCH(QString, plain);
        QFETCH(QString, html);
        const ComposedBodies bodies = ComposeBodies::compose(
            body, ComposeSignature{signatureText, signatureHtml}, enabled, std::nullopt);
        // `ComposedBodies` takes the HTML body first and the plain body second.
        QCOMPARE(bodies, (ComposedBodies{html, plain}));
    }

    // The quote follows the signature in both bodies.
    void composeWithQuote_data()
    {
        QTest::addColumn<bool>("isForward");
        QTest::newRow("reply") << false;
        QTest::newRow("forward") << true;
    }
    void composeWithQuote()
    {
        QFETCH(bool, isForward);
        const MailMessageItem earlier = source("ana@example.al", {}, {});
        const ComposedBodies bodies =
            ComposeBodies::compose("Hi", ComposeSignature{"Me", {}}, true, ComposeQuote{earlier, isForward});
        // The plain body is the text, a blank line, the signature, a blank line, then the quote.
        QCOMPARE(bodies.plain, "Hi\n\nMe\n\n" + ReplyQuote::plain(earlier, isForward));
        // Only the end of the HTML is checked: the quote's HTML directly follows the closing
        // signature `div`, with no separator between them.
        QVERIFY(bodies.html.endsWith("Me</div>" + ReplyQuote::html(earlier, isForward, false)));
    }
};

// Runs without a GUI application, and the `moc` include is needed because this `Q_OBJECT` class is
// declared in the source file.
QTEST_GUILESS_MAIN(ComposeFieldsTest)
#include "tst_compose_fields.moc"
