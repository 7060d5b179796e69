/*
 * Draws annotations over a fixed-size screenshot of the main window and encodes the result as a
 * JPEG. annotateAboutPicture looks up control rectangles by name through controlRect. It places
 * red numbered step marks and a red list of optional settings, and joins each list entry to its
 * control with a green polyline that starts at a dot. writeBaselineJpeg hands the image to
 * encodeBaselineJpeg, which converts it to packed RGB and drives libjpeg through compress. libjpeg
 * errors come back to compress through jpegFailed and longjmp, and writeFileBytes runs only when
 * encoding produced bytes.
 */
#include "aboutpicture.h"

#include "icowriter.h"
#include "text.h"
#include "windowlayout.h"

#include <QPainter>
#include <QPen>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace artwork {
namespace {

const QColor kMarkRed(220, 0, 0);
const QColor kLineGreen(0, 150, 0);

// A label and the point where its text baseline starts, as consumed by drawMarkText.
struct Mark
{
    QString text;
    QPointF origin; // baseline start
};

// Red text with a thin white halo, so it reads on the teal folder tree as well as on
// the pale yellow lists.
void drawMarkText(QPainter &p, const QRawFont &font, const Mark &mark)
{
    // The 3-pixel halo stroke is centred on the outline and drawn before the fill, so the fill
    // hides its inner half and about 1.5 pixels of white show around each glyph.
    const QPainterPath path = textPath(font, mark.text, mark.origin);
    p.strokePath(path, QPen(QColor(255, 255, 255, 230), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(path, kMarkRed);
}

// Midpoint of the right edge; x + width lies one pixel past QRect::right(), so a line ends just
// outside the control. Example: a rect at (10, 20) sized 30 x 8 gives (40, 24).
QPointF rightMiddle(const QRect &r)
{
    return QPointF(r.x() + r.width(), r.y() + r.height() / 2.0);
}

} // namespace

QImage annotateAboutPicture(const QImage &window)
{
    // Every position below is a fixed pixel offset from the control rectangles of this one layout,
    // so a screenshot of any other size gives a null image, which generate reports as an error.
    if (window.size() != QSize(kWindowWidth, kWindowHeight))
        return {};
    const QRawFont stepFont = loadBoldFont(16);
    const QRawFont listFont = loadBoldFont(13);
    if (!stepFont.isValid() || !listFont.isValid())
        return {};

    // Painting goes onto an opaque RGB32 copy; the caller's image is left as it was.
    QImage picture = window.convertToFormat(QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    // All rectangles are in the screenshot's pixel coordinates, which is why the size check above
    // is needed.
    const QRect dir1 = controlRect(QStringLiteral("folderTree"));
    const QRect command1 = controlRect(QStringLiteral("selectFolderButton"));
    const QRect command4 = controlRect(QStringLiteral("appendButton"));
    const QRect command2 = controlRect(QStringLiteral("printButton"));
    const QRect clearButton = controlRect(QStringLiteral("clearListButton"));
    const QRect sizeBox = controlRect(QStringLiteral("fontSizeBox"));
    const QRect text2 = controlRect(QStringLiteral("titleBox"));
    const QRect combo1 = controlRect(QStringLiteral("fontBox"));
    const QRect listRect = controlRect(QStringLiteral("printList"));

    // Step marks: on the tree, then on the left end of each button (or just after
    // "Stampa", whose frame leaves room only there).
    const Mark steps[] = {
        {QStringLiteral("1) Doppio clic"), QPointF(dir1.x() + 40, dir1.y() + dir1.height() - 24)},
        {QStringLiteral("2)"), QPointF(command1.x() + 6, command1.y() + 27)},
        {QStringLiteral("3)"), QPointF(command4.x() + 4, command4.y() + 14)},
        {QStringLiteral("4)"), QPointF(command2.x() + command2.width() + 3, command2.y() + 15)},
    };
    // Step marks use the 16-pixel font; the settings list below uses the 13-pixel one.
    for (const Mark &mark : steps)
        drawMarkText(p, stepFont, mark);

    // The optional settings, listed over the empty right end of the print list and
    // joined to their controls by thin lines routed around the other controls.
    const qreal listX = listRect.x() + listRect.width() - 170;
    // The heading "Opzionali:" sits on this baseline and each of the four entries 16 pixels lower:
    // with listRect.y() = 300, the baselines are 318, 334, 350, 366 and 382.
    const qreal firstBaseline = listRect.y() + 18;
    const qreal lineStep = 16;
    const QString entries[] = {
        QStringLiteral("Titolo della lista"),
        QStringLiteral("Cancella tutta la lista"),
        QStringLiteral("Grandezza del Font"),
        QStringLiteral("Nome del Font"),
    };
    auto anchor = [&](int entry) { return QPointF(listX - 4, firstBaseline + lineStep * (entry + 1) - 4.5); };
    // Halfway between the clear button's bottom and the size box's top. The size line runs along
    // this y so that it passes between those two controls.
    const qreal gapAboveSizeBox = (clearButton.y() + clearButton.height() + sizeBox.y()) / 2.0;
    // One polyline per entry, in the order of entries. The title line ends 30 pixels left of its
    // dot on the title box's bottom edge. The clear and font lines run straight to the right
    // middle of their controls. The size line runs to the list's left edge, along the gap, then
    // down to the top centre of the size box.
    const QList<QPolygonF> lines = {
        QPolygonF({anchor(0), QPointF(anchor(0).x() - 30, text2.y() + text2.height())}),
        QPolygonF({anchor(1), rightMiddle(clearButton)}),
        QPolygonF({anchor(2), QPointF(listRect.x(), gapAboveSizeBox), QPointF(sizeBox.center().x() + 0.5, gapAboveSizeBox),
                   QPointF(sizeBox.center().x() + 0.5, sizeBox.y())}),
        QPolygonF({anchor(3), rightMiddle(combo1)}),
    };
    // Flat caps make each line stop at its end point instead of running half a pen width past it.
    p.setPen(QPen(kLineGreen, 1.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    for (const QPolygonF &line : lines)
        p.drawPolyline(line);
    // The dots are filled in the same green with no pen, after the lines, so they sit over each
    // line's start.
    p.setBrush(kLineGreen);
    p.setPen(Qt::NoPen);
    // The bound 4 is the number of entries and of lines.
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(anchor(i), 1.8, 1.8);

    // Text is drawn last so its halo and red fill lie over the green lines wherever they cross.
    drawMarkText(p, listFont, {QStringLiteral("Opzionali:"), QPointF(listX, firstBaseline)});
    for (int i = 0; i < 4; ++i)
        drawMarkText(p, listFont, {entries[i], QPointF(listX, firstBaseline + lineStep * (i + 1))});
    // Ends painting on picture before it is returned.
    p.end();
    return picture;
}

namespace {

// manager must stay the first member: jpegFailed casts cinfo->err back to JpegErrors, which works
// because the manager's address is the struct's address.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Installed as error_exit in place of libjpeg's default, which ends the process. It formats the
// message into the shared buffer and jumps back to the setjmp in compress, never returning.
[[noreturn]] void jpegFailed(j_common_ptr cinfo)
{
    auto *errors = reinterpret_cast<JpegErrors *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Only plain C objects live in this frame, so leaving it through longjmp is safe.
bool compress(const unsigned char *rgb, int width, int height, int stride, unsigned char **out, unsigned long *outSize,
              char *message)
{
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    // setjmp returns 0 when first called; after an error, longjmp returns here with 1. The
    // caller's buffer then receives JMSG_LENGTH_MAX bytes, and the compressor is destroyed.
    if (setjmp(errors.jump)) {
        std::memcpy(message, errors.message, JMSG_LENGTH_MAX);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // jpeg_mem_dest allocates the output with malloc and reports pointer and size through out and
    // outSize; encodeBaselineJpeg frees it with std::free on both paths.
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults chooses its defaults from in_color_space, so it must follow that
    // assignment; the settings after it override those defaults.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    // TRUE forces baseline, limiting quantisation table entries to 8-bit values.
    jpeg_set_quality(&cinfo, 90, TRUE);
    cinfo.write_JFIF_header = TRUE;
    cinfo.JFIF_major_version = 1;
    cinfo.JFIF_minor_version = 1;
    cinfo.density_unit = 1; // dots per inch
    cinfo.X_density = 72;
    cinfo.Y_density = 72;
    // Luma at 2x2 and both chroma components at 1x1 gives 4:2:0 subsampling.
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    // Standard Huffman tables and the integer DCT make the bytes depend only on the pixels, which
    // gives the repeatable output.
    cinfo.optimize_coding = FALSE;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    // One scanline per call, located by stride because QImage rows are padded to 4 bytes: a
    // 659-pixel RGB888 row holds 1977 bytes of pixels in 1980. The const_cast only fits libjpeg's
    // row type; the rows are read.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + std::size_t(cinfo.next_scanline) * std::size_t(stride));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

QByteArray encodeBaselineJpeg(const QImage &image, QString *error)
{
    // A null image is reported as an error, and nothing reaches libjpeg.
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("no picture to write");
        return {};
    }
    // RGB888 gives 3 bytes per pixel in R, G, B order, matching input_components 3 and JCS_RGB.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // Zeroed so the text is terminated even if libjpeg leaves it untouched.
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok
        = compress(rgb.constBits(), rgb.width(), rgb.height(), int(rgb.bytesPerLine()), &buffer, &size, message);
    QByteArray bytes;
    // The bytes are copied out before the malloc'd buffer is freed; on failure, bytes stays empty.
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    else if (error)
        *error = QString::fromLocal8Bit(message);
    std::free(buffer);
    return bytes;
}

} // namespace

bool writeBaselineJpeg(const QImage &image, const QString &path, QString *error)
{
    const QByteArray bytes = encodeBaselineJpeg(image, error);
    // Empty bytes mean encoding failed and error is already set; the short circuit skips writing
    // the file.
    return !bytes.isEmpty() && writeFileBytes(bytes, path, error);
}

} // namespace artwork
