#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Every file below `folder` (hidden ones and subfolders included) whose bytes contain `needle`:
// how tests prove that a secret reached no file.
QStringList filesContaining(const QString &folder, const QByteArray &needle);
