/*
 * Parses the sanitize options and turns mail HTML into a full reader document. run first processes
 * the HTML with the tracker-removal and remote-image flags, then wraps the processed HTML using
 * the remote-image and dark flags.
 */
#include "sanitize_command.h"

#include "mail_tool_error.h"

#include "foundation/localization.h"
#include "mail/protocol/html/mail_html_document.h"
#include "mail/protocol/html/mail_html_processor.h"

SanitizeCommand SanitizeCommand::parse(const QStringList &options)
{
    SanitizeCommand command;
    for (const QString &option : options) {
        // Options may come in any order and may repeat; each one only sets its flag, so a repeat
        // changes nothing.
        if (option == QLatin1String("--remote-images"))
            command.remoteImages = true;
        else if (option == QLatin1String("--no-tracker-removal"))
            command.removeTrackingPixels = false;
        else if (option == QLatin1String("--dark"))
            command.dark = true;
        else
            throw MailToolError::usage(QStringLiteral("Unknown sanitize option \"%1\".").arg(option));
    }
    return command;
}

QString SanitizeCommand::run(const QString &html) const
{
    const QString blockedImageText =
        AppText::tr(QStringLiteral("External image blocked"), QStringLiteral("Imazh i jashtëm i bllokuar"));
    const QString processed =
        MailHtmlProcessor::process(html, removeTrackingPixels, blockedImageText, remoteImages).html;
    // The document is built from the processed HTML, not the input, with an empty third argument.
    return MailHtmlDocument::build(remoteImages, dark, {}, processed);
}
