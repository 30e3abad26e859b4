pragma Singleton
import QtQuick

// The language of the screens. Every text keeps both versions at its place of use: AppTranslation.tr("English", "Shqip").
// Bindings that call tr() re-evaluate when the language changes.
QtObject {
    property bool albanian: false

    function tr(english, albanianText) {
        return albanian ? albanianText : english
    }
}
