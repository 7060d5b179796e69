#include "ui/pictures.h"

#include "core/failure.h"
#include "core/work.h"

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

// An icon file's directory: 6 bytes of header, the count at 4, then one 16-byte
// entry per image, whose width, height and bits per pixel are at 0, 1 and 6.
struct IconEntry
{
    QSize size;
    int bitsPerPixel;
};

QList<IconEntry> iconEntries(const QByteArray &bytes)
{
    QList<IconEntry> entries;
    if (bytes.size() < 6)
        return entries;
    const int count = qFromLittleEndian<quint16>(bytes.constData() + 4);
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= bytes.size(); ++i) {
        const auto *e = reinterpret_cast<const uchar *>(bytes.constData() + 6 + 16 * i);
        // 0 stands for 256.
        entries.append({QSize(e[0] ? e[0] : 256, e[1] ? e[1] : 256), qFromLittleEndian<quint16>(e + 6)});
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
    const QList<IconEntry> entries = iconEntries(fileBytes(path));
    QList<int> chosen;
    for (int i = 0; i < entries.size(); ++i) {
        const auto same = std::find_if(chosen.begin(), chosen.end(),
                                       [&](int c) { return entries[c].size == entries[i].size; });
        if (same == chosen.end())
            chosen.append(i);
        else if (entries[i].bitsPerPixel > entries[*same].bitsPerPixel)
            *same = i;
    }
    QList<QImage> images;
    QImageReader reader(path, "ico");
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

    const QByteArray hand = fileBytes(QStringLiteral(":/pictures/hand.cur"));
    // 6 bytes of file header, then the first image's 16-byte directory entry, whose
    // fields at 4 and 6 hold the active point (the fingertip): Qt's reader drops it.
    constexpr qsizetype HotSpotX = 6 + 4;
    constexpr qsizetype HotSpotY = 6 + 6;
    if (hand.size() >= HotSpotY + 2 && images.hand.loadFromData(hand, "cur"))
        images.handSpot = QPoint(qFromLittleEndian<quint16>(hand.constData() + HotSpotX),
                                 qFromLittleEndian<quint16>(hand.constData() + HotSpotY));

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
