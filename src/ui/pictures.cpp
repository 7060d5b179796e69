#include "ui/pictures.h"

#include "core/failure.h"
#include "core/work.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <future>
#include <memory>

namespace pictures {

namespace {

// The decoded images, which any thread may make; pixmaps, icons and pointers are
// made of them on the window's thread.
struct Images
{
    QList<QImage> icon; // one per size
    QImage hand;
    QPoint handSpot;
    QImage penHand;
    QImage logo;
};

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

Images decodeImages()
{
    Images images;
    images.icon = iconImages(QStringLiteral(":/pictures/tabulino.ico"));

    // The active point is the fingertip.
    const QByteArray hand = fileBytes(QStringLiteral(":/pictures/hand.cur"));
    if (const QList<DirectoryEntry> entries = directory(hand);
        !entries.isEmpty() && images.hand.loadFromData(hand, "cur"))
        images.handSpot = QPoint(entries.first().at4, entries.first().at6);

    // The 32 x 32 image is the pointer.
    QImageReader pen(QStringLiteral(":/pictures/penhand.ico"));
    do {
        if (const QImage image = pen.read(); image.width() == 32) {
            images.penHand = image;
            break;
        }
    } while (pen.jumpToNextImage());

    images.logo = QImage(QStringLiteral(":/pictures/logo.gif"));
    return images;
}

std::shared_future<Images> &decoding()
{
    static std::shared_future<Images> pending;
    return pending;
}

const Images &images()
{
    static const Images decoded = decoding().valid() ? decoding().get() : decodeImages();
    return decoded;
}

} // namespace

void decodeAhead()
{
    if (decoding().valid())
        return;
    auto task = std::make_shared<std::packaged_task<Images()>>(decodeImages);
    decoding() = task->get_future().share();
    try {
        tk::runAside([task] { (*task)(); });
    } catch (const tk::Error &) {
        decoding() = {}; // decoded when first asked for
    }
}

QIcon programIcon()
{
    QIcon icon;
    for (const QImage &image : images().icon)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

QPixmap logo()
{
    return QPixmap::fromImage(images().logo);
}

QPixmap aboutPicture()
{
    return QPixmap(QStringLiteral(":/pictures/about.jpg"));
}

QCursor handPointer()
{
    const Images &i = images();
    if (i.hand.isNull())
        return QCursor(Qt::PointingHandCursor);
    return QCursor(QPixmap::fromImage(i.hand), i.handSpot.x(), i.handSpot.y());
}

QCursor penHandPointer()
{
    // An icon has no active point, so its centre is.
    const Images &i = images();
    if (i.penHand.isNull())
        return QCursor(Qt::CrossCursor);
    return QCursor(QPixmap::fromImage(i.penHand), 16, 16);
}

} // namespace pictures
