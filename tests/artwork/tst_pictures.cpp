// Reads the committed pictures through Qt's image readers and checks the facts the
// program relies on, then that the generator makes them again byte for byte.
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

// These folders are fixed at build time. kIcons holds the hicolor tree.
const QString kPictures = QStringLiteral(TABULINO_PICTURES_DIR);
const QString kIcons = QStringLiteral(TABULINO_ICONS_DIR);

// The 16 colours that every visible pixel of a 4-bit entry must come from. They are compared
// without alpha, through colour().
QList<QRgb> vgaPalette()
{
    return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
            0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
}

// One image of an icon or cursor file as Qt's reader gives it: the AND mask is its
// alpha channel.
QImage iconImage(const QString &file, int entry)
{
    // The reader format is chosen from the extension. jumpToImage fails for an entry the file does
    // not have, and the function then returns a null image. Converting to ARGB32 lets pixel()
    // report alpha the same way for every entry.
    QImageReader reader(QDir(kPictures).filePath(file), file.endsWith(QLatin1String(".cur")) ? "cur" : "ico");
    if (!reader.jumpToImage(entry))
        return {};
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

bool transparent(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 0;
}

// Masks off alpha so pixels compare directly with the 0xRRGGBB constants used in the tests.
QRgb colour(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xffffff;
}

// Holds the output of two runs of the generator, one per temporary folder. `failure` holds the
// first run's failure, or is empty when both runs succeeded. The folders are removed when the
// object is destroyed.
struct Generated
{
    QTemporaryDir first;
    QTemporaryDir second;
    QString failure;
};

// Writes into dir/pictures and dir/icons, passing a screenshot only if one was configured at build
// time. Channels are merged so the failure text carries everything the generator printed. The call
// waits with no timeout, and an empty return means success.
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

// Paths are relative to a generator output folder, e.g.
// "icons/hicolor/16x16/apps/org.example.Tabulino.png". The "pictures/" or "icons/" prefix later
// selects the matching committed folder.
QStringList committedFiles()
{
    QStringList files;
    for (const char *name : {"tabulino.ico", "logo.gif", "hand.cur", "penhand.ico", "about.jpg"})
        files << QStringLiteral("pictures/") + QLatin1String(name);
    for (int size : {16, 32, 48, 64, 128, 256})
        files << QStringLiteral("icons/hicolor/%1x%1/apps/org.example.Tabulino.png").arg(size);
    return files;
}

// An unreadable file comes back as an empty array. The non-empty check in
// generatorReproducesCommittedFiles catches that case.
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
    void iconEntry_data();
    void iconEntry();
    void iconPrinterAndLettering_data();
    void iconPrinterAndLettering();
    void cursorHotspotIsTheFingertip();
    void logo();
    void aboutPicture();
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

void TestPictures::iconEntry_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bits"); // 4: 16 standard colours, 8: 256 colours

    // Entries are numbered in file order. tabulino.ico has two 32-pixel entries that differ only
    // in depth.
    QTest::newRow("program icon 16, 256 colours") << "tabulino.ico" << 0 << 16 << 8;
    QTest::newRow("program icon 32, 16 colours") << "tabulino.ico" << 1 << 32 << 4;
    QTest::newRow("program icon 32, 256 colours") << "tabulino.ico" << 2 << 32 << 8;
    QTest::newRow("pen hand 32") << "penhand.ico" << 0 << 32 << 4;
    QTest::newRow("pen hand 16") << "penhand.ico" << 1 << 16 << 4;
    QTest::newRow("hand pointer") << "hand.cur" << 0 << 32 << 4;
}

void TestPictures::iconEntry()
{
    QFETCH(QString, file);
    QFETCH(int, entry);
    QFETCH(int, size);
    QFETCH(int, bits);
    const QImage image = iconImage(file, entry);
    QVERIFY2(!image.isNull(), qPrintable(file));
    QCOMPARE(image.size(), QSize(size, size));
    // The depth the entry declares: QIcon prefers the deeper of two same-sized images.
    // A cursor's entry holds its active point there instead.
    if (file.endsWith(QLatin1String(".ico")))
        QCOMPARE(image.text(QStringLiteral("_q_icoOrigDepth")), QString::number(bits));
    // For 4-bit entries, each visible pixel must be one of the palette colours. A failure prints
    // the colour in hex along with its position.
    if (bits == 4)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (!transparent(image, x, y))
                    QVERIFY2(vgaPalette().contains(colour(image, x, y)),
                             qPrintable(QStringLiteral("%1 at %2,%3").arg(colour(image, x, y), 6, 16).arg(x).arg(y)));
    // Some pixels show, some are masked out, and the corners are see-through.
    int clear = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            clear += transparent(image, x, y);
    // Fewer than three quarters of the pixels may be clear. For size 32 that is 512 + 256 = 768 of
    // 1024; for size 16 it is 192 of 256.
    QVERIFY2(clear > 0 && clear < size * size / 2 + size * size / 4, qPrintable(QString::number(clear)));
    QVERIFY(transparent(image, 0, 0));
    // The top-left corner must be clear, plus at least one of the top-right and bottom-left
    // corners.
    QVERIFY(transparent(image, size - 1, 0) || transparent(image, 0, size - 1));
    // Black under the mask, as Windows draws icons, cannot be seen here: Qt's reader
    // premultiplies masked pixels to black. The generator writes it (the check below).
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

// Each visible pixel is sorted into one group. Yellow means red and green above 200 with blue
// below 80, and it is allowed only from letteringTop down. Above that row, the test counts pure
// white pixels and mid greys, where all channels are equal and between 65 and 239.
void TestPictures::iconPrinterAndLettering()
{
    QFETCH(int, entry);
    QFETCH(int, letteringTop);
    QFETCH(int, minimumYellow);
    const QImage image = iconImage(QStringLiteral("tabulino.ico"), entry);
    QVERIFY(!image.isNull());
    int yellow = 0;
    int white = 0;
    int grey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (transparent(image, x, y))
                continue;
            const QRgb c = colour(image, x, y);
            const bool isYellow = qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 80;
            if (isYellow) {
                // Fails at the first yellow pixel found above the lettering and names its
                // position.
                QVERIFY2(y >= letteringTop, qPrintable(QStringLiteral("yellow at %1,%2").arg(x).arg(y)));
                ++yellow;
            } else if (y < letteringTop) {
                white += c == 0xffffff;
                grey += qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) > 64 && qRed(c) < 240;
            }
        }
    // The white and grey minimums scale with the width. The 16-pixel entry needs 16 white and 48
    // grey pixels, the 32-pixel entries 32 and 96.
    QVERIFY2(yellow >= minimumYellow, qPrintable(QString::number(yellow)));
    QVERIFY2(white >= image.width(), qPrintable(QString::number(white))); // the sheet
    QVERIFY2(grey >= image.width() * 3, qPrintable(QString::number(grey))); // the printer
}

void TestPictures::cursorHotspotIsTheFingertip()
{
    // Qt's reader drops the file's active point; the window tests read it through the
    // program's pointer. Here: that point is the fingertip of the picture.
    const QPoint hotspot(12, 1);
    const QImage image = iconImage(QStringLiteral("hand.cur"), 0);
    QVERIFY(!image.isNull());
    // The hotspot lies on the hand's topmost row, with nothing of the hand above it.
    QVERIFY(!transparent(image, hotspot.x(), hotspot.y()));
    // Every pixel of every row above the hotspot row must be clear.
    for (int y = 0; y < hotspot.y(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY(transparent(image, x, y));
    // The finger goes straight down from there, white inside its outline; the cuff is blue.
    for (int y = hotspot.y() + 1; y < hotspot.y() + 8; ++y)
        QCOMPARE(colour(image, hotspot.x(), y), QRgb(0xffffff));
    int blue = 0;
    // Only the lower half is searched. A cuff pixel is visible, has blue of at least 128 and red
    // of exactly 0, and at least 20 are needed.
    for (int y = image.height() / 2; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += !transparent(image, x, y) && qBlue(colour(image, x, y)) >= 128 && qRed(colour(image, x, y)) == 0;
    QVERIFY2(blue >= 20, qPrintable(QString::number(blue)));
}

void TestPictures::logo()
{
    QImageReader reader(QDir(kPictures).filePath(QStringLiteral("logo.gif")), "gif");
    QCOMPARE(reader.imageCount(), 1);
    QCOMPARE(reader.loopCount(), -1); // loops for ever
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(150, 70));
    QCOMPARE(reader.nextImageDelay(), 100); // ms
    // The letters are drawn in a ramp of 32 greys on a transparent colour.
    QList<int> ramp;
    for (int k = 0; k < 32; ++k)
        ramp << int(std::lround(k * 255.0 / 31));
    qsizetype clear = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qAlpha(c) == 0) {
                ++clear;
                continue;
            }
            // A visible pixel must be fully opaque and grey, with a level that appears in the
            // ramp. Partial alpha fails.
            QVERIFY2(qAlpha(c) == 255 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && ramp.contains(qRed(c)),
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(c, 8, 16).arg(x).arg(y)));
        }
    // The share of clear pixels out of 10500 must lie between 0.55 and 0.75. For example, 6300
    // clear pixels give 0.6.
    const double fraction = double(clear) / (150 * 70);
    QVERIFY2(fraction >= 0.55 && fraction <= 0.75, qPrintable(QString::number(fraction)));
}

void TestPictures::aboutPicture()
{
    QImageReader reader(QDir(kPictures).filePath(QStringLiteral("about.jpg")), "jpeg");
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(659, 506));
    QCOMPARE(image.format(), QImage::Format_RGB32); // colour, not grey
    // 72 dots per inch, as the JFIF header says: 2834.6 per metre, which Qt truncates.
    QCOMPARE(image.dotsPerMeterX(), 2834);
    QCOMPARE(image.dotsPerMeterY(), 2834);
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
    // The entry count is compared only for files listed with more than one size.
    if (sizes.size() > 1)
        QCOMPARE(reader.imageCount(), sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        // The first image is read from where the reader starts. Later entries are reached with
        // jumpToImage.
        if (i > 0)
            QVERIFY(reader.jumpToImage(int(i)));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), sizes[i]);
        // Every format except JPEG must keep its transparency through Qt's reader.
        if (format != "jpeg")
            QVERIFY(image.hasAlphaChannel());
    }
}

void TestPictures::qtIconHasTheWindowSizes()
{
    // Tests the file the way the program loads it, as a QIcon, rather than through a reader.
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
    // A fully clear corner and a fully opaque centre.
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
    // An empty generator path at build time skips each row.
    if (QStringLiteral(TABULINO_ARTGEN).isEmpty())
        QSKIP("the artwork generator is not built (TABULINO_BUILD_TOOLS is off)");
    // m_generated persists across data rows, so the generator runs twice only on the first row. A
    // failure is stored, so each later row fails with the same message without running it again.
    // The second run starts only if the first succeeded.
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
    // mid(9) drops "pictures/" and mid(6) drops "icons/", leaving the path inside the matching
    // committed folder.
    const QString committedPath = file.startsWith(QLatin1String("pictures/")) ? QDir(kPictures).filePath(file.mid(9))
                                                                              : QDir(kIcons).filePath(file.mid(6));
    const QByteArray committed = readAll(committedPath);
    // The order of checks matters. First the file must exist in the output, then the two runs must
    // agree, then the output must match the committed file.
    QVERIFY2(!first.isEmpty(), qPrintable(file));
    QVERIFY2(first == second, "two runs of the generator differ");
    QVERIFY2(first == committed, "differs from the committed file: rebuild the 'artwork' target");
}

void TestPictures::cleanupTestCase()
{
    // Removes both temporary output folders once every test has run.
    m_generated.reset();
}

// QIcon needs a GUI application, so the full test main is used here.
QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
