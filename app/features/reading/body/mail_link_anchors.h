#pragma once

#include <QList>
#include <QString>

// One link of a message body: its address and its visible text.
struct MailLinkAnchor {
    QString href;
    QString text;
    bool operator==(const MailLinkAnchor &) const = default;
};

// The links of the native renderer's HTML with their visible text. Qt rich text reports a click with the
// link's address only; the question before opening finds the text here.
struct MailLinkAnchors {
    // Every <a href> of html in document order: the href with its character references decoded (as the
    // renderer reports it) and the anchor's text (MailLinkRules::visibleText), or the alt text of its
    // first image when it has no text.
    static QList<MailLinkAnchor> collect(const QString &html);
    // The text a click on href is judged by: of the anchors with that address, the first whose text names
    // another site than the address, else the first one's text; empty when no anchor has it.
    static QString textFor(const QList<MailLinkAnchor> &anchors, const QString &href);
};
