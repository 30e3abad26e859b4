/*
 * Builds the toast XML from a notification and passes every inserted text through the markup
 * cleaning and escaping.
 */
#include "mailbox/notifications/toast_content.h"

#include "mailbox/notifications/notification_markup.h"

QString ToastContent::escape(const QString &text)
{
    // The markup escape covers XML's five characters; line feeds and tabs stay (attributes carry none).
    return NotificationMarkup::escape(text);
}

QString ToastContent::xml(const DesktopNotification &notification)
{
    // The payload is cleaned, collapsed to single spaces and escaped once. It is then used as both
    // the toast's launch argument and the button's arguments.
    const QString payload = escape(NotificationMarkup::plain(notification.payload).simplified());
    // The multi-argument arg fills %1 and %2 in one pass, so a "%2" inside the escaped payload is
    // not replaced by the title.
    QString xml = QStringLiteral("<toast launch=\"%1\" activationType=\"foreground\"><visual>"
                                 "<binding template=\"ToastGeneric\"><text hint-maxLines=\"1\">%2</text>")
                      .arg(payload, escape(notification.title.simplified()));
    const QStringList lines = notification.body.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Blank or whitespace-only body lines add no text element. The other lines are escaped but
        // not trimmed.
        if (!line.trimmed().isEmpty())
            xml += QStringLiteral("<text>%1</text>").arg(escape(line));
    }
    xml += QStringLiteral("</binding></visual><actions><action content=\"%1\" arguments=\"%2\" "
                          "activationType=\"foreground\"/></actions></toast>")
               .arg(escape(notification.openLabel), payload);
    return xml;
}
