/*
 * Paints a mock of the main window in the classic grey scheme from fixed colours. Mock wraps one
 * QPainter with helpers for text outlines, bevels, raised buttons, sunken fields, etched frames
 * and folder icons. drawStandInWindow places each part at the rectangle controlRect gives for a
 * control name. Each field's background is painted before its contents, and the tree and the list
 * are clipped inside their borders.
 */
#include "drawings.h"

#include "text.h"
#include "windowlayout.h"

#include <QPainter>
#include <QPainterPath>

namespace artwork {
namespace {

// The classic colour scheme the window is designed in.
const QColor kFace(192, 192, 192);
const QColor kShadow(128, 128, 128);
const QColor kLight(255, 255, 255);
const QColor kDarkShadow(0, 0, 0);
const QColor kInfo(255, 255, 225);
const QColor kDesktop(0, 128, 128);
const QColor kHighlight(0, 0, 128);
const QColor kText(0, 0, 0);

class Mock
{
public:
    explicit Mock(QPainter &painter)
        : p(painter),
          small(loadFont(Face::SansRegular, 11)),
          list(loadFont(Face::SansRegular, 11))
    {
    }

    // The text is filled as a glyph outline with its baseline at the given y, so only the fill
    // colour shows.
    void text(const QString &s, qreal x, qreal baseline, const QColor &colour, const QRawFont &font)
    {
        p.fillPath(textPath(font, s, QPointF(x, baseline)), colour);
    }
    void text(const QString &s, qreal x, qreal baseline, const QColor &colour = kText)
    {
        text(s, x, baseline, colour, small);
    }

    // Both ends are inclusive: x0 = 2 and x1 = 5 fill four pixels.
    void hline(int x0, int x1, int y, const QColor &c) { p.fillRect(x0, y, x1 - x0 + 1, 1, c); }
    void vline(int x, int y0, int y1, const QColor &c) { p.fillRect(x, y0, 1, y1 - y0 + 1, c); }

    // Bottom and right are drawn last, so they win the top-right and bottom-left corner pixels.
    void bevel(const QRect &r, const QColor &topLeft, const QColor &bottomRight)
    {
        hline(r.left(), r.right(), r.top(), topLeft);
        vline(r.left(), r.top(), r.bottom(), topLeft);
        hline(r.left(), r.right(), r.bottom(), bottomRight);
        vline(r.right(), r.top(), r.bottom(), bottomRight);
    }

    // The raised look comes from an outer light and black bevel with an inner face and shadow one.
    // The caption is centred across, with its baseline 4 pixels below the middle: a height of 23
    // puts it at y + 15.5.
    void button(const QRect &r, const QString &caption)
    {
        p.fillRect(r, kFace);
        bevel(r, kLight, kDarkShadow);
        bevel(r.adjusted(1, 1, -1, -1), kFace, kShadow);
        const qreal w = textWidth(small, caption);
        text(caption, r.x() + (r.width() - w) / 2, r.y() + r.height() / 2.0 + 4);
    }

    // The same two bevels with the colours swapped make the field look pressed in.
    void sunken(const QRect &r, const QColor &background)
    {
        p.fillRect(r, background);
        bevel(r, kShadow, kLight);
        bevel(r.adjusted(1, 1, -1, -1), kDarkShadow, kFace);
    }

    // A shadow rectangle with a light one a pixel down and right of it gives a grooved line.
    void etched(const QRect &r)
    {
        p.setPen(kShadow);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -2, -2));
        p.setPen(kLight);
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }

    // The icon covers 14 x 10 pixels below y; an open folder gets a bright tab and a paler inner
    // panel.
    void folder(int x, int y, bool open)
    {
        p.fillRect(x, y + 1, 6, 2, open ? QColor(255, 255, 0) : QColor(128, 128, 0));
        p.fillRect(x, y + 2, 14, 9, QColor(128, 128, 0));
        p.fillRect(x + 1, y + 3, 12, 7, QColor(255, 255, 0));
        if (open)
            p.fillRect(x + 3, y + 5, 11, 6, QColor(255, 255, 128));
    }

    QPainter &p;
    QRawFont small;
    QRawFont list;
};

} // namespace

QImage drawStandInWindow(const QImage &logo)
{
    QImage image(kWindowWidth, kWindowHeight, QImage::Format_RGB32);
    image.fill(kFace);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Mock m(p);
    // An unknown name yields an empty rectangle, so its part lands at the corner.
    auto rect = [](const char *name) { return controlRect(QString::fromLatin1(name)); };

    // The logo is drawn at its own size, not scaled to the control.
    p.drawImage(rect("Image1").topLeft(), logo);

    // Glyph labels along the top edge, as the window draws them.
    m.text(QStringLiteral("?"), rect("Label7").x() + 3, 14, kLight, loadFont(Face::SansBold, 16));
    m.text(QStringLiteral("-"), rect("Label4").x() + 2, rect("Label4").y() + 29, kDesktop, loadFont(Face::SansRegular, 32));
    m.text(QStringLiteral("="), rect("Label6").x() + 2, rect("Label6").y() + 15, kShadow, loadFont(Face::SansBold, 16));
    m.text(QStringLiteral("x"), rect("Label3").x() + 2, rect("Label3").y() + 17, kDesktop, loadFont(Face::SansBold, 19));

    // Folder tree, opened at a folder, on the desktop colour.
    const QRect dir1 = rect("Dir1");
    m.sunken(dir1, kDesktop);
    p.save();
    p.setClipRect(dir1.adjusted(2, 2, -2, -2));
    // Each level indents 7 pixels, so a level-4 entry starts 32 pixels inside the tree.
    struct Entry { const char *name; int level; bool open; };
    const Entry tree[] = {
        {"/", 0, true}, {"home", 1, true}, {"utente", 2, true}, {"Documenti", 3, true},
        {"Fatture", 4, false}, {"Lettere", 4, false}, {"Ricevute", 4, false},
    };
    int y = dir1.y() + 3;
    for (const Entry &e : tree) {
        const int x = dir1.x() + 4 + 7 * e.level;
        m.folder(x, y + 1, e.open);
        const QString name = QString::fromLatin1(e.name);
        // The highlight starts 2 pixels left of the name and is 4 pixels wider than it.
        if (qstrcmp(e.name, "Documenti") == 0) {
            p.fillRect(QRectF(x + 17, y + 1, textWidth(m.small, name) + 4, 13), kHighlight);
            m.text(name, x + 19, y + 11, kLight);
        } else {
            m.text(name, x + 19, y + 11);
        }
        // Rows are 16 pixels apart, so the seven entries take 112 pixels.
        y += 16;
    }
    p.restore();

    m.button(rect("Command1"), QStringLiteral("Seleziona cartella >>>"));

    // File list with the chosen folder's files.
    const QRect file1 = rect("File1");
    m.sunken(file1, kInfo);
    const char *files[] = {"bilancio.ods", "elenco.txt", "lettera.odt", "preventivo.pdf",
                           "promemoria.txt", "ricevuta.pdf", "verbale.odt"};
    // First baseline 14 pixels below the top, then 13 pixels per file.
    y = file1.y() + 14;
    for (const char *f : files) {
        m.text(QString::fromLatin1(f), file1.x() + 4, y);
        y += 13;
    }

    // The frame's top edge is drawn 6 pixels lower than the control's rectangle.
    m.etched(rect("Frame1").adjusted(0, 6, 0, 0));

    m.text(QStringLiteral("Titolo :"), rect("Label5").x(), rect("Label5").y() + 10);
    const QRect text2 = rect("Text2");
    m.sunken(text2, kInfo);
    m.text(QStringLiteral("Documenti da archiviare"), text2.x() + 4, text2.y() + 18, kText,
           loadFont(Face::SansRegular, 16));

    m.button(rect("Command4"), QStringLiteral("Aggiungi alla lista >>>"));
    m.button(rect("Command5"), QStringLiteral("Cancella tutta la lista >"));

    // The print list after one folder was added.
    const QRect list1 = rect("List1");
    m.sunken(list1, kInfo);
    // A row of 70 dashes, the folder path and a blank line come before the files: ten lines at 13
    // pixels each.
    QStringList lines{QString(70, u'-'), QStringLiteral("/home/utente/Documenti"), QString()};
    for (const char *f : files)
        lines.append(QString::fromLatin1(f));
    p.save();
    p.setClipRect(list1.adjusted(2, 2, -2, -2));
    y = list1.y() + 13;
    for (const QString &line : lines) {
        m.text(line, list1.x() + 4, y);
        y += 13;
    }
    p.restore();

    // The frame with the font settings and the print button.
    m.etched(rect("Frame2"));
    const QRect label1 = rect("Label1");
    // Filling the label in the face colour covers what the frame's lines drew beneath it.
    p.fillRect(label1, kFace);
    m.text(QStringLiteral("Font Size:"), label1.x(), label1.y() + 10);
    const QRect label2 = rect("Label2");
    p.fillRect(label2, kFace);
    m.text(QStringLiteral("Font:"), label2.x(), label2.y() + 10);
    const QRect text1 = rect("Text1");
    m.sunken(text1, kInfo);
    m.text(QStringLiteral("10"), text1.x() + 4, text1.y() + 14);
    m.button(rect("Command2"), QStringLiteral("Stampa"));
    const QRect combo1 = rect("Combo1");
    m.sunken(combo1, kLight);
    m.text(QStringLiteral("Arial"), combo1.x() + 4, combo1.y() + 15);
    // With width 16, the arrow's right edge is combo.right() - 2, inside the sunken border, as are
    // its top and bottom.
    const QRect arrow(combo1.right() - 17, combo1.y() + 2, 16, combo1.height() - 4);
    m.button(arrow, QString());
    p.setPen(Qt::NoPen);
    p.setBrush(kText);
    const QPointF c = QRectF(arrow).center();
    // A down-pointing triangle 7 pixels wide and 4 high around the arrow's centre.
    p.drawPolygon(QPolygonF({c + QPointF(-3.5, -1.5), c + QPointF(3.5, -1.5), c + QPointF(0, 2.5)}));
    // Painting is ended before the image is handed back.
    p.end();
    return image;
}

} // namespace artwork
