#include "listing/printlist.h"

namespace listing {

QList<tk::ListLine> folderBlock(const QString &path, const QStringList &names)
{
    QList<tk::ListLine> block;
    block.reserve(3 + names.size());
    block.append(tk::ListLine{QString(70, QLatin1Char('-'))});
    block.append(tk::ListLine{path});
    block.append(tk::ListLine::lineBreak());
    for (const QString &name : names)
        block.append(tk::ListLine{name});
    return block;
}

} // namespace listing
