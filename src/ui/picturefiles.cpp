#include "ui/picturefiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>

namespace picturefiles {

namespace {

// An icon or pointer file's directory: 6 bytes of header, the count at 4, then one
// 16-byte entry per image: its width and height at 0 and 1 (0 for 256), and at 4 and
// 6 the planes and bits per pixel of an icon, the active point of a pointer. Qt's
// reader keeps none of these.
struct DirectoryEntry
{
    QSize size;
    quint16 at4;
    quint16 at6;
};

QList<DirectoryEntry> directory(const QByteArray &bytes)
{
    QList<DirectoryEntry> entries;
    if (bytes.size() < 6)
        return entries;
    const int count = qFromLittleEndian<quint16>(bytes.constData() + 4);
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= bytes.size(); ++i) {
        const auto *e = reinterpret_cast<const uchar *>(bytes.constData() + 6 + 16 * i);
        entries.append({QSize(e[0] ? e[0] : 256, e[1] ? e[1] : 256), qFromLittleEndian<quint16>(e + 4),
                         qFromLittleEndian<quint16>(e + 6)});
    }
    return entries;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Of the images of each size, the one with the most colours, in the file's order of sizes.
QList<QImage> iconImages(const QString &path)
{
    QByteArray bytes = fileBytes(path);
    const QList<DirectoryEntry> entries = directory(bytes);
    QList<int> chosen;
    for (int i = 0; i < entries.size(); ++i) {
        const auto same = std::find_if(chosen.begin(), chosen.end(),
                                       [&](int c) { return entries[c].size == entries[i].size; });
        if (same == chosen.end())
            chosen.append(i);
        else if (entries[i].at6 > entries[*same].at6) // bits per pixel
            *same = i;
    }
    QList<QImage> images;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "ico");
    for (int i : std::as_const(chosen))
        if (reader.jumpToImage(i))
            if (QImage image = reader.read(); !image.isNull())
                images.append(image);
    return images;
}

} // namespace

Pictures read(const QString &folder)
{
    Pictures pictures;
    pictures.icon = iconImages(folder + QStringLiteral("/tabulino.ico"));

    // The active point is the fingertip.
    const QByteArray hand = fileBytes(folder + QStringLiteral("/hand.cur"));
    if (const QList<DirectoryEntry> entries = directory(hand);
        !entries.isEmpty() && pictures.hand.loadFromData(hand, "cur"))
        pictures.handSpot = QPoint(entries.first().at4, entries.first().at6);

    // The 32 x 32 image is the pointer.
    QImageReader pen(folder + QStringLiteral("/penhand.ico"));
    do {
        if (const QImage image = pen.read(); image.width() == 32) {
            pictures.penHand = image;
            break;
        }
    } while (pen.jumpToNextImage());

    pictures.logo = QImage(folder + QStringLiteral("/logo.gif"));
    return pictures;
}

} // namespace picturefiles
