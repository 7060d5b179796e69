// Writes the main window's pictures as C++ arrays of pixels (picturepixels.h).
// Usage: tabulino-picturepixels OUTPUT.cpp PICTURES_FOLDER
#include "ui/picturefiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Converting to premultiplied ARGB32 makes each pixel one quint32, the layout picturepixels::Image
// expects; the array is named after `name` plus "Pixels", which the Image definitions below must
// match.
void writeImage(QTextStream &out, const char *name, const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out << "const quint32 " << name << "Pixels[] = {";
    for (int y = 0; y < image.height(); ++y) {
        // Only `width` values are read from each scan line, so any padding at the end of a row is
        // never written.
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        // A line break comes before the first pixel of each row and then every eighth pixel; a
        // 12-pixel row gives one line of 8 values and one of 4, each as 0x plus 8 hex digits, such
        // as 0x0000ff00.
        for (int x = 0; x < image.width(); ++x)
            out << ((x % 8) ? " " : "\n    ") << "0x" << QString::number(row[x], 16).rightJustified(8, u'0') << ',';
    }
    out << "\n};\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // A wrong argument count exits with 2, a picture or file failure with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp PICTURES_FOLDER\n", argv[0]);
        return 2;
    }
    // The files are decoded here, at build time, with Qt's image readers.
    const picturefiles::Pictures pictures = picturefiles::read(QString::fromLocal8Bit(argv[2]));
    // Every picture is the project's own: one that cannot be read stops the build.
    if (pictures.icon.isEmpty() || pictures.hand.isNull() || pictures.penHand.isNull()
        || pictures.logo.isNull()) {
        std::fprintf(stderr, "%s: a picture in %s cannot be read\n", argv[0], argv[2]);
        return 1;
    }

    // Truncate makes a shorter output replace the whole old file.
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    QTextStream out(&file);
    // The pixel arrays go in an unnamed namespace, so only the names that picturepixels.h declares
    // extern are visible outside the generated file.
    out << "// Written by tabulino-picturepixels from the files in src/ui/pictures.\n"
           "#include \"ui/picturepixels.h\"\n\n"
           "namespace picturepixels {\n\nnamespace {\n\n";
    // The arrays are named icon0Pixels, icon1Pixels and so on, in the same order as the icon table
    // written below.
    for (qsizetype i = 0; i < pictures.icon.size(); ++i)
        writeImage(out, qPrintable(QStringLiteral("icon%1").arg(i)), pictures.icon[i]);
    writeImage(out, "hand", pictures.hand);
    writeImage(out, "penHand", pictures.penHand);
    writeImage(out, "logo", pictures.logo);
    // The unnamed namespace closes here, so the definitions that follow have the external linkage
    // the header's extern declarations need.
    out << "\n} // namespace\n\nconst Image icon[] = {\n";
    for (qsizetype i = 0; i < pictures.icon.size(); ++i)
        out << "    {" << pictures.icon[i].width() << ", " << pictures.icon[i].height() << ", icon" << i << "Pixels},\n";
    out << "};\nconst int iconCount = " << pictures.icon.size() << ";\n";
    // The Image points at the array that writeImage wrote under the same name.
    const auto image = [&](const char *name, const QImage &i) {
        out << "const Image " << name << "{" << i.width() << ", " << i.height() << ", " << name << "Pixels};\n";
    };
    image("hand", pictures.hand);
    out << "const int handSpotX = " << pictures.handSpot.x() << ";\nconst int handSpotY = " << pictures.handSpot.y()
        << ";\n";
    image("penHand", pictures.penHand);
    image("logo", pictures.logo);
    out << "\n} // namespace picturepixels\n";
    // QTextStream buffers its text; file.error catches a failed write, and file.flush hands the
    // data to the system, so a failure exits with 1 before a partial file passes.
    out.flush();
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
