/*
 * Cleans message text for notifications: plain drops carriage returns, keeps line feeds and tabs,
 * and turns other C0 control characters and DEL into spaces; escape runs that cleaning first and
 * then replaces the five markup characters with entities.
 */
#include "mailbox/notifications/notification_markup.h"

QString NotificationMarkup::plain(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Example: "a", carriage return, line feed, "b", the control 0x01, "c" becomes "a", line
        // feed, "b c".
        if (u == u'\n' || u == u'\t')
            out += c;
        else if (u == u'\r')
            continue;
        else if (u < 0x20 || u == 0x7f)
            out += QLatin1Char(' ');
        else
            out += c;
    }
    return out;
}

QString NotificationMarkup::escape(const QString &text)
{
    const QString clean = plain(text);
    QString out;
    out.reserve(clean.size() + 16);
    // Single pass over the cleaned text, so the "&" of an entity just written is never escaped
    // again: "<" yields "&lt;", not "&amp;lt;".
    for (const QChar c : clean) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}
