/*
 * Builds the libetpan attribute list for a fetch and turns the answer list into ImapFetchedMessage
 * values. A message's flags, UID, size, envelope and raw body are collected in whatever order the
 * server sends them. The fetch info is then copied into the envelope.
 */
#include "mail/protocol/services/imap_fetch_reader.h"

#include <libetpan/libetpan.h>

#include <utility>

namespace {

// Null C strings become an empty QString, so absent envelope fields read as empty.
QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

QList<MailAddress> addresses(clist *list)
{
    QList<MailAddress> out;
    if (!list)
        return out;
    for (clistiter *it = clist_begin(list); it; it = clist_next(it)) {
        const auto *address = static_cast<mailimap_address *>(clist_content(it));
        // Group markers have no host name: start (mailbox = group name) and end (no mailbox).
        if (!address->ad_host_name)
            continue;
        MailAddress item;
        item.personalName = text(address->ad_personal_name);
        // A null mailbox name with a host still yields "@host", since text turns null into empty.
        item.email = text(address->ad_mailbox_name) + QLatin1Char('@') + text(address->ad_host_name);
        out << item;
    }
    return out;
}

// Copies an envelope into MailEnvelope. Each address field is optional, and an absent one leaves
// that list empty.
MailEnvelope envelope(const mailimap_envelope *env)
{
    MailEnvelope out;
    out.date = text(env->env_date);
    out.subject = text(env->env_subject);
    if (env->env_from)
        out.from = addresses(env->env_from->frm_list);
    if (env->env_sender)
        out.sender = addresses(env->env_sender->snd_list);
    if (env->env_reply_to)
        out.replyTo = addresses(env->env_reply_to->rt_list);
    if (env->env_to)
        out.to = addresses(env->env_to->to_list);
    if (env->env_cc)
        out.cc = addresses(env->env_cc->cc_list);
    if (env->env_bcc)
        out.bcc = addresses(env->env_bcc->bcc_list);
    out.messageId = text(env->env_message_id);
    out.inReplyTo = text(env->env_in_reply_to);
    return out;
}

// Inverse of flagList: extensions get their backslash back and keywords stay as they are. Unknown
// flag types give an empty string, which read then drops.
QString flagText(const mailimap_flag *flag)
{
    switch (flag->fl_type) {
    case MAILIMAP_FLAG_ANSWERED:
        return QStringLiteral("\\Answered");
    case MAILIMAP_FLAG_FLAGGED:
        return QStringLiteral("\\Flagged");
    case MAILIMAP_FLAG_DELETED:
        return QStringLiteral("\\Deleted");
    case MAILIMAP_FLAG_SEEN:
        return QStringLiteral("\\Seen");
    case MAILIMAP_FLAG_DRAFT:
        return QStringLiteral("\\Draft");
    case MAILIMAP_FLAG_KEYWORD:
        return text(flag->fl_data.fl_keyword);
    case MAILIMAP_FLAG_EXTENSION:
        return QStringLiteral("\\") + text(flag->fl_data.fl_extension);
    default:
        return {};
    }
}

} // namespace

// UID, FLAGS and RFC822.SIZE are always requested. The headers form adds ENVELOPE; the whole form
// adds BODY.PEEK[] with no section, meaning the full message, and the peek leaves \Seen unchanged.
mailimap_fetch_type *ImapFetchReader::fetchType(ImapFetchForm form)
{
    mailimap_fetch_type *type = mailimap_fetch_type_new_fetch_att_list_empty();
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_flags());
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_rfc822_size());
    if (form == ImapFetchForm::headers) {
        mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_envelope());
    } else {
        mailimap_fetch_type_new_fetch_att_list_add(
            type, mailimap_fetch_att_new_body_peek_section(mailimap_section_new(nullptr)));
    }
    return type;
}

// A null answer gives an empty list. Otherwise there is one entry per message, in answer order,
// and sequenceId is the message number.
QList<ImapFetchedMessage> ImapFetchReader::read(clist *result)
{
    QList<ImapFetchedMessage> out;
    if (!result)
        return out;
    out.reserve(clist_count(result));
    for (clistiter *it = clist_begin(result); it; it = clist_next(it)) {
        const auto *att = static_cast<mailimap_msg_att *>(clist_content(it));
        ImapFetchedMessage message;
        message.fetch.sequenceId = att->att_number;
        for (clistiter *item = clist_begin(att->att_list); item; item = clist_next(item)) {
            const auto *entry = static_cast<mailimap_msg_att_item *>(clist_content(item));
            // Flags come as a dynamic item. \Recent has its own fetch type, and every other flag
            // goes through flagText.
            if (entry->att_type == MAILIMAP_MSG_ATT_ITEM_DYNAMIC && entry->att_data.att_dyn &&
                entry->att_data.att_dyn->att_list) {
                for (clistiter *f = clist_begin(entry->att_data.att_dyn->att_list); f; f = clist_next(f)) {
                    const auto *fetched = static_cast<mailimap_flag_fetch *>(clist_content(f));
                    if (fetched->fl_type == MAILIMAP_FLAG_FETCH_RECENT)
                        message.fetch.flags << QStringLiteral("\\Recent");
                    else if (fetched->fl_flag) {
                        const QString flag = flagText(fetched->fl_flag);
                        if (!flag.isEmpty())
                            message.fetch.flags << flag;
                    }
                }
                continue;
            }
            // Anything that is neither a dynamic flags item nor a non-null static item is skipped.
            if (entry->att_type != MAILIMAP_MSG_ATT_ITEM_STATIC || !entry->att_data.att_static)
                continue;
            const mailimap_msg_att_static *value = entry->att_data.att_static;
            switch (value->att_type) {
            case MAILIMAP_MSG_ATT_UID:
                message.fetch.uid = value->att_data.att_uid;
                break;
            case MAILIMAP_MSG_ATT_RFC822_SIZE:
                message.fetch.size = value->att_data.att_rfc822_size;
                break;
            case MAILIMAP_MSG_ATT_ENVELOPE:
                if (value->att_data.att_env)
                    message.envelope = envelope(value->att_data.att_env);
                break;
            case MAILIMAP_MSG_ATT_BODY_SECTION:
                if (value->att_data.att_body_section) {
                    const auto *section = value->att_data.att_body_section;
                    // A body section without data still sets raw, but to an empty array, so raw
                    // stays absent only when no body section came back.
                    message.raw =
                        section->sec_body_part
                            ? QByteArray(section->sec_body_part, static_cast<qsizetype>(section->sec_length))
                            : QByteArray();
                }
                break;
            default:
                break;
            }
        }
        // This is done after all items are read, so the envelope gets the UID and flags even when
        // they came after ENVELOPE in the answer.
        if (message.envelope)
            message.envelope->fetch = message.fetch;
        out << std::move(message);
    }
    return out;
}
