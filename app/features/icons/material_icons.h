#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringView>

#include <span>

// The screens' icons, by the names the screens use, drawn from the Material Icons font bundled into the
// module (Apache-2.0, from Debian's fonts-material-design-icons-iconfont). The names and their code points
// live in one table (material_icons.cpp); no QML file carries a code point.
class MaterialIcons {
public:
    struct Icon {
        const char *name;
        char16_t codepoint;
    };

    // The font file inside the module's resources.
    static constexpr auto fontResource = ":/Vontari/assets/fonts/MaterialIcons-Regular.ttf";

    static std::span<const Icon> table();
    // 0 when the name is not in the table.
    static char16_t codepoint(QStringView name);
    // The one-character text that draws the icon in family(); empty for an unknown name.
    static QString glyph(QStringView name);

    // Adds the bundled font to the application's fonts the first time, and gives its family every time
    // (empty, and logged once, when the font could not be added).
    static QString family();
};

// MaterialIcons for the MaterialIcon QML component: MaterialIconFont.family, MaterialIconFont.glyph(name).
class MaterialIconFont : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
public:
    using QObject::QObject;

    QString family() const { return MaterialIcons::family(); }
    Q_INVOKABLE QString glyph(const QString &name) const { return MaterialIcons::glyph(name); }
};
