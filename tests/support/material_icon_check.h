#pragma once

#include "features/icons/material_icons.h"

#include <QFont>
#include <QQuickItem>
#include <QStringList>

// The names of the icons (MaterialIcon items, hidden ones too) below `root` that draw nothing because their
// name is not in the icon table. Header only: for screen tests, which link Qt Quick and the module.
inline QStringList iconsWithoutGlyph(QQuickItem *root)
{
    QStringList missing;
    if (!root)
        return missing;
    const QString family = MaterialIcons::family();
    const QVariant name = root->property("name");
    if (name.isValid() && root->property("font").value<QFont>().family() == family &&
        !name.toString().isEmpty() && root->property("text").toString().isEmpty())
        missing.append(name.toString());
    for (QQuickItem *child : root->childItems())
        missing.append(iconsWithoutGlyph(child));
    return missing;
}
