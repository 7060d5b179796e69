// Reads the committed pictures back byte by byte and checks the format facts the
// program relies on, then that Qt loads them and that the generator makes them again.
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

const QString kPictures = QStringLiteral(TABULINO_PICTURES_DIR);
const QString kIcons = QStringLiteral(TABULINO_ICONS_DIR);

QByteArray readPicture(const QString &name)
{
    QFile file(QDir(kPictures).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

int u8(const QByteArray &b, qsizetype at)
{
    return at < b.size() ? uchar(b[at]) : -1;
}
int le16(const QByteArray &b, qsizetype at)
{
    return u8(b, at) | (u8(b, at + 1) << 8);
}
qint64 le32(const QByteArray &b, qsizetype at)
{
    return qint64(le16(b, at)) | (qint64(le16(b, at + 2)) << 16);
}
int be16(const QByteArray &b, qsizetype at)
{
    return (u8(b, at) << 8) | u8(b, at + 1);
}

QList<QRgb> vgaPalette()
{
    return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
            0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
}

// One palettised image of an icon or cursor file, decoded from its bytes.
struct IconBitmap
{
    int width = 0;
    int height = 0;
    int bits = 0;
    QList<QRgb> palette;
    QList<int> indexes; // row by row from the top
    QList<bool> clear; // AND mask: true where transparent

    int index(int x, int y) const { return indexes[y * width + x]; }
    QRgb colour(int x, int y) const { return palette[index(x, y)] & 0xffffff; }
    bool transparent(int x, int y) const { return clear[y * width + x]; }
};

qsizetype stride(int width, int bits)
{
    return (qsizetype(width) * bits + 31) / 32 * 4;
}

IconBitmap decodeEntry(const QByteArray &file, int entry)
{
    IconBitmap bmp;
    const qsizetype dir = 6 + 16 * entry;
    const qsizetype at = le32(file, dir + 12);
    bmp.width = int(le32(file, at + 4));
    bmp.height = int(le32(file, at + 8) / 2);
    bmp.bits = le16(file, at + 14);
    const int colours = 1 << bmp.bits;
    for (int i = 0; i < colours; ++i) {
        const qsizetype c = at + 40 + 4 * i;
        bmp.palette.append(qRgb(u8(file, c + 2), u8(file, c + 1), u8(file, c)) & 0xffffff);
    }
    const qsizetype xorAt = at + 40 + 4 * colours;
    const qsizetype andAt = xorAt + stride(bmp.width, bmp.bits) * bmp.height;
    for (int y = 0; y < bmp.height; ++y) {
        const int row = bmp.height - 1 - y; // stored bottom-up
        for (int x = 0; x < bmp.width; ++x) {
            const int byte = u8(file, xorAt + row * stride(bmp.width, bmp.bits) + x * bmp.bits / 8);
            bmp.indexes.append(bmp.bits == 8 ? byte : (x % 2 ? byte & 0x0f : byte >> 4));
            const int maskByte = u8(file, andAt + row * stride(bmp.width, 1) + x / 8);
            bmp.clear.append((maskByte & (0x80 >> (x % 8))) != 0);
        }
    }
    return bmp;
}

struct Generated
{
    QTemporaryDir first;
    QTemporaryDir second;
    QString failure;
};

QString runGenerator(const QString &dir)
{
    QStringList arguments{QStringLiteral("--pictures"), dir + QStringLiteral("/pictures"), QStringLiteral("--icons"),
                          dir + QStringLiteral("/icons")};
    const QString screenshot = QStringLiteral(TABULINO_ARTGEN_SCREENSHOT);
    if (!screenshot.isEmpty())
        arguments << QStringLiteral("--screenshot") << screenshot;
    QProcess generator;
    generator.setProcessChannelMode(QProcess::MergedChannels);
    generator.start(QStringLiteral(TABULINO_ARTGEN), arguments);
    if (!generator.waitForFinished(-1) || generator.exitStatus() != QProcess::NormalExit || generator.exitCode() != 0)
        return QStringLiteral("generator failed: ") + QString::fromLocal8Bit(generator.readAll());
    return {};
}

QStringList committedFiles()
{
    QStringList files;
    for (const char *name : {"tabulino.ico", "logo.gif", "hand.cur", "penhand.ico", "about.jpg"})
        files << QStringLiteral("pictures/") + QLatin1String(name);
    for (int size : {16, 32, 48, 64, 128, 256})
        files << QStringLiteral("icons/hicolor/%1x%1/apps/org.example.Tabulino.png").arg(size);
    return files;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void iconDirectory_data();
    void iconDirectory();
    void iconEntry_data();
    void iconEntry();
    void iconPrinterAndLettering_data();
    void iconPrinterAndLettering();
    void cursorHotspotIsTheFingertip();
    void logoGifStructure();
    void logoGifDecodes();
    void aboutJpegStructure();
    void qtReadsEachPicture_data();
    void qtReadsEachPicture();
    void qtIconHasTheWindowSizes();
    void desktopIcons_data();
    void desktopIcons();
    void generatorReproducesCommittedFiles_data();
    void generatorReproducesCommittedFiles();
    void cleanupTestCase();

private:
    std::unique_ptr<Generated> m_generated; // made once, on first use
};

void TestPictures::iconDirectory_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::newRow("program icon") << "tabulino.ico" << 1 << 3;
    QTest::newRow("pen hand") << "penhand.ico" << 1 << 2;
    QTest::newRow("hand pointer") << "hand.cur" << 2 << 1;
}

void TestPictures::iconDirectory()
{
    QFETCH(QString, file);
    QFETCH(int, type);
    QFETCH(int, count);
    const QByteArray bytes = readPicture(file);
    QVERIFY2(!bytes.isEmpty(), qPrintable(file));
    QCOMPARE(le16(bytes, 0), 0);
    QCOMPARE(le16(bytes, 2), type);
    QCOMPARE(le16(bytes, 4), count);

    // The images follow the directory one after the other and end with the file.
    qint64 expected = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        const qsizetype dir = 6 + 16 * i;
        QCOMPARE(le32(bytes, dir + 12), expected);
        expected += le32(bytes, dir + 8);
    }
    QCOMPARE(expected, qint64(bytes.size()));
}

void TestPictures::iconEntry_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QPoint>("hotspot"); // cursors only

    QTest::newRow("program icon 16, 256 colours") << "tabulino.ico" << 0 << 16 << 8 << QPoint();
    QTest::newRow("program icon 32, 16 colours") << "tabulino.ico" << 1 << 32 << 4 << QPoint();
    QTest::newRow("program icon 32, 256 colours") << "tabulino.ico" << 2 << 32 << 8 << QPoint();
    QTest::newRow("pen hand 32") << "penhand.ico" << 0 << 32 << 4 << QPoint();
    QTest::newRow("pen hand 16") << "penhand.ico" << 1 << 16 << 4 << QPoint();
    QTest::newRow("hand pointer") << "hand.cur" << 0 << 32 << 4 << QPoint(12, 1);
}

void TestPictures::iconEntry()
{
    QFETCH(QString, file);
    QFETCH(int, entry);
    QFETCH(int, size);
    QFETCH(int, bits);
    QFETCH(QPoint, hotspot);
    const QByteArray bytes = readPicture(file);
    const bool cursor = le16(bytes, 2) == 2;
    const qsizetype dir = 6 + 16 * entry;

    QCOMPARE(u8(bytes, dir), size);
    QCOMPARE(u8(bytes, dir + 1), size);
    QCOMPARE(u8(bytes, dir + 2), bits == 4 ? 16 : 0); // 0 stands for 256 colours
    QCOMPARE(u8(bytes, dir + 3), 0);
    if (cursor) {
        QCOMPARE(le16(bytes, dir + 4), hotspot.x());
        QCOMPARE(le16(bytes, dir + 6), hotspot.y());
    } else {
        QCOMPARE(le16(bytes, dir + 4), 1);
        QCOMPARE(le16(bytes, dir + 6), bits);
    }

    const qsizetype at = le32(bytes, dir + 12);
    QCOMPARE(le32(bytes, at), 40); // BITMAPINFOHEADER
    QCOMPARE(le32(bytes, at + 4), size);
    QCOMPARE(le32(bytes, at + 8), 2 * size); // colour bitmap and AND mask
    QCOMPARE(le16(bytes, at + 12), 1);
    QCOMPARE(le16(bytes, at + 14), bits);
    QCOMPARE(le32(bytes, at + 16), 0); // uncompressed
    const int colours = 1 << bits;
    const qint64 clrUsed = le32(bytes, at + 32);
    QVERIFY(clrUsed == 0 || clrUsed == colours);
    const qint64 pictureBytes = (stride(size, bits) + stride(size, 1)) * size;
    QCOMPARE(le32(bytes, dir + 8), 40 + 4 * colours + pictureBytes);

    const IconBitmap bmp = decodeEntry(bytes, entry);
    if (bits == 4)
        QCOMPARE(bmp.palette, vgaPalette());
    // Some pixels show, some are masked out, and the corners are see-through.
    const qsizetype clear = bmp.clear.count(true);
    QVERIFY2(clear > 0 && clear < size * size / 2 + size * size / 4, qPrintable(QString::number(clear)));
    QVERIFY(bmp.transparent(0, 0));
    QVERIFY(bmp.transparent(size - 1, 0) || bmp.transparent(0, size - 1));
    // Masked pixels are black in the colour bitmap, as Windows expects.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (bmp.transparent(x, y))
                QCOMPARE(bmp.colour(x, y), QRgb(0));
}

void TestPictures::iconPrinterAndLettering_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("letteringTop"); // rows above hold the printer, below the yellow name
    QTest::addColumn<int>("minimumYellow");
    QTest::newRow("16, yellow bar") << 0 << 13 << 10;
    QTest::newRow("32, 16 colours, lettering") << 1 << 23 << 40;
    QTest::newRow("32, 256 colours, lettering") << 2 << 23 << 40;
}

void TestPictures::iconPrinterAndLettering()
{
    QFETCH(int, entry);
    QFETCH(int, letteringTop);
    QFETCH(int, minimumYellow);
    const IconBitmap bmp = decodeEntry(readPicture(QStringLiteral("tabulino.ico")), entry);
    int yellow = 0;
    int white = 0;
    int grey = 0;
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x) {
            if (bmp.transparent(x, y))
                continue;
            const QRgb c = bmp.colour(x, y);
            const bool isYellow = qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 80;
            if (isYellow) {
                QVERIFY2(y >= letteringTop, qPrintable(QStringLiteral("yellow at %1,%2").arg(x).arg(y)));
                ++yellow;
            } else if (y < letteringTop) {
                white += c == 0xffffff;
                grey += qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) > 64 && qRed(c) < 240;
            }
        }
    QVERIFY2(yellow >= minimumYellow, qPrintable(QString::number(yellow)));
    QVERIFY2(white >= bmp.width, qPrintable(QString::number(white))); // the sheet
    QVERIFY2(grey >= bmp.width * 3, qPrintable(QString::number(grey))); // the printer
}

void TestPictures::cursorHotspotIsTheFingertip()
{
    const QByteArray bytes = readPicture(QStringLiteral("hand.cur"));
    const QPoint hotspot(le16(bytes, 10), le16(bytes, 12));
    const IconBitmap bmp = decodeEntry(bytes, 0);
    // The hotspot lies on the hand's topmost row, with nothing of the hand above it.
    QVERIFY(!bmp.transparent(hotspot.x(), hotspot.y()));
    for (int y = 0; y < hotspot.y(); ++y)
        for (int x = 0; x < bmp.width; ++x)
            QVERIFY(bmp.transparent(x, y));
    // The finger goes straight down from there, white inside its outline; the cuff is blue.
    for (int y = hotspot.y() + 1; y < hotspot.y() + 8; ++y)
        QCOMPARE(bmp.colour(hotspot.x(), y), QRgb(0xffffff));
    int blue = 0;
    for (int y = bmp.height / 2; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x)
            blue += !bmp.transparent(x, y) && qBlue(bmp.colour(x, y)) >= 128 && qRed(bmp.colour(x, y)) == 0;
    QVERIFY2(blue >= 20, qPrintable(QString::number(blue)));
}

void TestPictures::logoGifStructure()
{
    const QByteArray b = readPicture(QStringLiteral("logo.gif"));
    QCOMPARE(b.left(6), QByteArray("GIF89a"));
    QCOMPARE(le16(b, 6), 150);
    QCOMPARE(le16(b, 8), 70);
    const int packed = u8(b, 10);
    QVERIFY(packed & 0x80); // global colour table
    QCOMPARE(packed & 0x07, 7); // of 2^(7+1) = 256 entries
    for (int k = 0; k < 32; ++k) {
        const int v = int(std::lround(k * 255.0 / 31));
        const qsizetype at = 13 + 3 * k;
        QCOMPARE(u8(b, at), v);
        QCOMPARE(u8(b, at + 1), v);
        QCOMPARE(u8(b, at + 2), v);
    }
    QCOMPARE(b.mid(13 + 3 * 32, 3), QByteArray("\xff\xff\xff"));

    // Walk the blocks after the table.
    qsizetype at = 13 + 3 * 256;
    bool looping = false;
    bool control = false;
    int images = 0;
    auto skipSubBlocks = [&](qsizetype from) {
        while (from < b.size() && u8(b, from) != 0)
            from += 1 + u8(b, from);
        return from + 1;
    };
    while (at < b.size() && u8(b, at) != 0x3b) {
        const int introducer = u8(b, at);
        if (introducer == 0x21) {
            const int label = u8(b, at + 1);
            if (label == 0xff) {
                QCOMPARE(u8(b, at + 2), 11);
                QCOMPARE(b.mid(at + 3, 11), QByteArray("NETSCAPE2.0"));
                QCOMPARE(u8(b, at + 14), 3);
                QCOMPARE(u8(b, at + 15), 1);
                QCOMPARE(le16(b, at + 16), 0); // endless
                looping = true;
            } else if (label == 0xf9) {
                QCOMPARE(u8(b, at + 2), 4);
                QVERIFY(u8(b, at + 3) & 0x01); // transparent colour given
                QCOMPARE(le16(b, at + 4), 10);
                QCOMPARE(u8(b, at + 6), 32);
                QVERIFY2(images == 0, "control block must come before the image");
                control = true;
            }
            at = skipSubBlocks(at + 2);
        } else if (introducer == 0x2c) {
            ++images;
            QCOMPARE(le16(b, at + 5), 150);
            QCOMPARE(le16(b, at + 7), 70);
            QCOMPARE(u8(b, at + 9) & 0x80, 0); // no local table
            at = skipSubBlocks(at + 11); // past the LZW minimum code size
        } else {
            QFAIL(qPrintable(QStringLiteral("unexpected byte %1 at %2").arg(introducer).arg(at)));
        }
    }
    QCOMPARE(u8(b, at), 0x3b);
    QVERIFY(looping);
    QVERIFY(control);
    QCOMPARE(images, 1);
}

void TestPictures::logoGifDecodes()
{
    QImageReader reader(QDir(kPictures).filePath(QStringLiteral("logo.gif")), "gif");
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(reader.imageCount(), 1);
    qsizetype clear = 0;
    qsizetype outsideRamp = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            clear += qAlpha(c) == 0;
            outsideRamp += qAlpha(c) != 0 && !(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
        }
    const double fraction = double(clear) / (150 * 70);
    QVERIFY2(fraction >= 0.55 && fraction <= 0.75, qPrintable(QString::number(fraction)));
    QCOMPARE(outsideRamp, 0); // the letters are drawn in the grey ramp only
}

void TestPictures::aboutJpegStructure()
{
    const QByteArray b = readPicture(QStringLiteral("about.jpg"));
    QCOMPARE(be16(b, 0), 0xffd8);
    QCOMPARE(be16(b, 2), 0xffe0); // JFIF comes first
    const qsizetype app0 = 4;
    QCOMPARE(b.mid(app0 + 2, 5), QByteArray("JFIF\0", 5));
    QCOMPARE(u8(b, app0 + 7), 1);
    QCOMPARE(u8(b, app0 + 8), 1); // version 1.01
    QCOMPARE(u8(b, app0 + 9), 1); // dots per inch
    QCOMPARE(be16(b, app0 + 10), 72);
    QCOMPARE(be16(b, app0 + 12), 72);

    qsizetype at = 2;
    int frames = 0;
    bool scan = false;
    while (at + 4 <= b.size() && !scan) {
        QCOMPARE(u8(b, at), 0xff);
        const int marker = u8(b, at + 1);
        const int length = be16(b, at + 2);
        const bool startOfFrame
            = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (startOfFrame) {
            QCOMPARE(marker, 0xc0); // baseline, never progressive (0xc2) or other kinds
            ++frames;
            QCOMPARE(u8(b, at + 4), 8);
            QCOMPARE(be16(b, at + 5), 506);
            QCOMPARE(be16(b, at + 7), 659);
            QCOMPARE(u8(b, at + 9), 3);
            QCOMPARE(u8(b, at + 11), 0x22); // Y sampled 2x2
            QCOMPARE(u8(b, at + 14), 0x11); // Cb
            QCOMPARE(u8(b, at + 17), 0x11); // Cr
        }
        scan = marker == 0xda;
        at += 2 + length;
    }
    QVERIFY(scan);
    QCOMPARE(frames, 1);
    QCOMPARE(be16(b, b.size() - 2), 0xffd9);
}

void TestPictures::qtReadsEachPicture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::newRow("program icon") << "tabulino.ico" << QByteArray("ico") << QList<QSize>{{16, 16}, {32, 32}, {32, 32}};
    QTest::newRow("pen hand") << "penhand.ico" << QByteArray("ico") << QList<QSize>{{32, 32}, {16, 16}};
    QTest::newRow("hand pointer") << "hand.cur" << QByteArray("cur") << QList<QSize>{{32, 32}};
    QTest::newRow("logo") << "logo.gif" << QByteArray("gif") << QList<QSize>{{150, 70}};
    QTest::newRow("about picture") << "about.jpg" << QByteArray("jpeg") << QList<QSize>{{659, 506}};
}

void TestPictures::qtReadsEachPicture()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    QFETCH(QList<QSize>, sizes);
    QImageReader reader(QDir(kPictures).filePath(file), format);
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    if (sizes.size() > 1)
        QCOMPARE(reader.imageCount(), sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        if (i > 0)
            QVERIFY(reader.jumpToImage(int(i)));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), sizes[i]);
        if (format != "jpeg")
            QVERIFY(image.hasAlphaChannel());
    }
}

void TestPictures::qtIconHasTheWindowSizes()
{
    const QIcon icon(QDir(kPictures).filePath(QStringLiteral("tabulino.ico")));
    const QList<QSize> sizes = icon.availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(32, 32)));
}

void TestPictures::desktopIcons_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void TestPictures::desktopIcons()
{
    QFETCH(int, size);
    const QString path = QStringLiteral("%1/hicolor/%2x%2/apps/org.example.Tabulino.png").arg(kIcons).arg(size);
    QImageReader reader(path, "png");
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(path + u' ' + reader.errorString()));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
}

void TestPictures::generatorReproducesCommittedFiles_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &file : committedFiles())
        QTest::newRow(qPrintable(file)) << file;
}

void TestPictures::generatorReproducesCommittedFiles()
{
    QFETCH(QString, file);
    if (QStringLiteral(TABULINO_ARTGEN).isEmpty())
        QSKIP("the artwork generator is not built (TABULINO_BUILD_TOOLS is off)");
    if (!m_generated) {
        m_generated = std::make_unique<Generated>();
        m_generated->failure = runGenerator(m_generated->first.path());
        if (m_generated->failure.isEmpty())
            m_generated->failure = runGenerator(m_generated->second.path());
    }
    const Generated *generated = m_generated.get();
    QVERIFY2(generated->failure.isEmpty(), qPrintable(generated->failure));

    const QByteArray first = readAll(generated->first.filePath(file));
    const QByteArray second = readAll(generated->second.filePath(file));
    const QString committedPath = file.startsWith(QLatin1String("pictures/")) ? QDir(kPictures).filePath(file.mid(9))
                                                                              : QDir(kIcons).filePath(file.mid(6));
    const QByteArray committed = readAll(committedPath);
    QVERIFY2(!first.isEmpty(), qPrintable(file));
    QVERIFY2(first == second, "two runs of the generator differ");
    QVERIFY2(first == committed, "differs from the committed file: rebuild the 'artwork' target");
}

void TestPictures::cleanupTestCase()
{
    m_generated.reset();
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
