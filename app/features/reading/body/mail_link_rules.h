#pragma once

#include <QString>
#include <QUrl>

// What a click on a link of a message body leads to before anything leaves the program: whether to ask
// first, the destination as the user is shown it, and whether the link's visible text names another site
// than the one the link really goes to (text "https://bank.example" on a link to "https://evil.example").
// Hosts are compared in their ACE form, by their registrable part (the Public Suffix List through
// libpsl): "www.bank.example" and "bank.example" are one site, "a.co.uk" and "b.co.uk" are two.
struct MailLinkRules {
    // Visible text is kept to this many characters (the web view's script cuts it as well).
    static constexpr qsizetype kMaxVisibleText = 200;
    // The destination shown in the question is elided in its middle past this many characters.
    static constexpr qsizetype kMaxDestinationText = 300;

    // Whether a click on url asks first: a link that may leave the program, while the preference is on.
    static bool asksFirst(const QUrl &url, bool confirmExternalLinks);

    // The address shown to the user: without a password, the host in its ACE form, every invisible or
    // control character percent-encoded, at most maxLength characters. Past that the host part keeps its
    // end (the part that names the site) and the rest is elided in its middle.
    static QString destinationText(const QUrl &url, qsizetype maxLength = kMaxDestinationText);

    // The link's text on one line: invisible characters removed, whitespace collapsed, at most
    // kMaxVisibleText characters.
    static QString visibleText(const QString &text);

    // The host the visible text names, in ACE form and lower case, when the whole text is a web address
    // ("https://bank.example/login"), a host name with an optional path ("www.bank.example",
    // "bank.example/login") or an e-mail address; empty when it is anything else ("Click here",
    // "report.pdf", "1.5"). A bare name without "www." counts only when its last label is a known top-level
    // domain or a reserved one such as "example" or "test".
    static QString namedHost(const QString &visibleText);

    // The host the link goes to, in ACE form and lower case: a web link's host, the domain of a mailto
    // link's first address; empty when there is none (tel).
    static QString destinationHost(const QUrl &url);

    // The registrable part of an ACE host: "bank.example" for "www.bank.example", "a.co.uk" for
    // "x.a.co.uk". IP addresses and hosts that are a public suffix themselves are their own site.
    static QString site(const QString &aceHost);

    // The visible text names a site other than the one the link goes to. Text that names no host never
    // does; text that names a host on a link without one (tel) always does.
    static bool namesOtherHost(const QString &visibleText, const QUrl &url);
};
