/*
 * Builds one folder's list lines: the three head lines (separator, path, line break), then each
 * name in its given order.
 */
#include "listing/printlist.h"

namespace listing {

QList<tk::ListLine> folderBlockHead(const QString &path)
{
    return {tk::ListLine{QString(70, QLatin1Char('-'))}, tk::ListLine{path}, tk::ListLine::lineBreak()};
}

QList<tk::ListLine> folderBlock(const QString &path, const QStringList &names)
{
    QList<tk::ListLine> block = folderBlockHead(path);
    // Room for the head's three lines plus one per name: five names make eight lines.
    block.reserve(3 + names.size());
    for (const QString &name : names)
        block.append(tk::ListLine{name});
    return block;
}

} // namespace listing
