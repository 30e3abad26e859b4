#include "material_icons.h"

#include "foundation/log.h"

#include <QFontDatabase>

namespace {

// Names on the left are the screens'; the comment names the Material icon drawn.
constexpr MaterialIcons::Icon icons[] = {
    // Folders and views of the mailbox
    {"inbox", 0xe156},        // inbox
    {"allInboxes", 0xe97f},   // all_inbox
    {"sent", 0xe163},         // send
    {"draft", 0xe151},        // drafts
    {"report", 0xe160},       // report
    {"delete", 0xe872},       // delete
    {"archive", 0xe149},      // archive
    {"folder", 0xe2c7},       // folder
    {"unread", 0xf18a},       // mark_email_unread
    {"read", 0xf18c},         // mark_email_read
    {"flag", 0xe153},         // flag
    {"flagOutlined", 0xe16e}, // outlined_flag
    {"pin", 0xf10d},          // push_pin
    {"snooze", 0xe046},       // snooze
    {"move", 0xe675},         // drive_file_move
    {"block", 0xe14b},        // block
    {"contacts", 0xe0ba},     // contacts
    {"settings", 0xe8b8},     // settings
    {"logout", 0xe9ba},       // logout
    // Buttons
    {"search", 0xe8b6},    // search
    {"refresh", 0xe5d5},   // refresh
    {"more", 0xe5d4},      // more_vert
    {"menu", 0xe5d2},      // menu
    {"close", 0xe5cd},     // close
    {"check", 0xe5ca},     // check
    {"chevron", 0xe5cf},   // expand_more
    {"chevronUp", 0xe5ce}, // expand_less
    {"cloudOff", 0xe2c1},  // cloud_off
    {"pen", 0xe3c9},       // edit
    {"plus", 0xe145},      // add
    {"mail", 0xe158},      // mail
    {"back", 0xe5c4},      // arrow_back
    {"reply", 0xe15e},     // reply
    {"replyAll", 0xe15f},  // reply_all
    {"forward", 0xe154},   // forward
    {"preview", 0xe8f4},   // visibility
    {"open", 0xe89e},      // open_in_new
    {"save", 0xf090},      // download
    {"warning", 0xe002},   // warning
    {"update", 0xe923},    // update
    {"schedule", 0xe8b5},  // schedule
    // The reader's toolbars
    {"sparkles", 0xe65f},  // auto_awesome
    {"lightMode", 0xe518}, // light_mode
    {"darkMode", 0xe51c},  // dark_mode
    {"image", 0xe3f4},     // image
    {"plainText", 0xe8d2}, // subject
    // Attachment categories, by their own names (image and archive above)
    {"pdf", 0xe415},         // picture_as_pdf
    {"text", 0xf1c6},        // text_snippet
    {"audio", 0xe3a1},       // audiotrack
    {"video", 0xe02c},       // movie
    {"document", 0xe873},    // description
    {"spreadsheet", 0xe265}, // table_chart
    {"file", 0xe24d},        // insert_drive_file
    // The address book
    {"personAdd", 0xe7fe},   // person_add
    {"people", 0xe7fb},      // people
    {"star", 0xe838},        // star
    {"starOutline", 0xe83a}, // star_border
    // The compose screen
    {"attach", 0xe226},      // attach_file
    {"bold", 0xe238},        // format_bold
    {"italic", 0xe23f},      // format_italic
    {"underline", 0xe249},   // format_underlined
    {"strike", 0xe246},      // format_strikethrough
    {"quote", 0xe244},       // format_quote
    {"numbered", 0xe242},    // format_list_numbered
    {"bulleted", 0xe241},    // format_list_bulleted
    {"emoji", 0xe24e},       // insert_emoticon
    {"tune", 0xe429},        // tune
    {"history", 0xe889},     // history
    {"cloudDone", 0xe2bf},   // cloud_done
    {"cloudUpload", 0xe2c3}, // cloud_upload
    {"dropFiles", 0xe2c6},   // file_upload
    // App lock and security settings
    {"lock", 0xe897},       // lock
    {"dialpad", 0xe0bc},    // dialpad
    {"security", 0xe32a},   // security
    {"key", 0xe0da},        // vpn_key
    {"previewOff", 0xe8f5}, // visibility_off
};

} // namespace

std::span<const MaterialIcons::Icon> MaterialIcons::table()
{
    return icons;
}

char16_t MaterialIcons::codepoint(QStringView name)
{
    for (const Icon &icon : icons) {
        if (name == QLatin1String(icon.name))
            return icon.codepoint;
    }
    return 0;
}

QString MaterialIcons::glyph(QStringView name)
{
    const char16_t point = codepoint(name);
    return point ? QString(QChar(point)) : QString();
}

QString MaterialIcons::family()
{
    static const QString loaded = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(fontResource));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            logLine("vontari.app", QStringLiteral("the icon font could not be loaded from ") +
                                       QString::fromLatin1(fontResource));
            return QString();
        }
        return families.first();
    }();
    return loaded;
}
