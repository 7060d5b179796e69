#pragma once

#include "core/listline.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace listing {

// The lines "Aggiungi alla lista >>>" appends for one folder, in this order: a
// separator of 70 hyphens, the folder's path, the block's empty line (a line break,
// CR LF), then every name as given, unchanged. Nothing is checked: no names gives
// a block of three lines, and a name holding CR LF stays one text line.
QList<tk::ListLine> folderBlock(const QString &path, const QStringList &names);
// The block's first three lines, before its names.
QList<tk::ListLine> folderBlockHead(const QString &path);

} // namespace listing
