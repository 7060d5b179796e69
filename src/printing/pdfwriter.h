#pragma once

#include <QByteArray>
#include <QHash>
#include <QSizeF>
#include <QString>

#include <vector>

class QIODevice;
struct hb_font_t;

namespace printing {

struct PrintFont;

// One font of a document: its glyphs are shown through codes of its own, one code
// for each distinct pair of a glyph and the characters it stands for, so the text a
// reader copies is exactly what was printed (a no-break space and a space that
// share a glyph copy back as what each was). Embedded as a subset.
class PdfFont
{
public:
    explicit PdfFont(const PrintFont &font);
    ~PdfFont();
    PdfFont(const PdfFont &) = delete;
    PdfFont &operator=(const PdfFont &) = delete;

    const PrintFont &source() const { return m_source; }
    // Scaled to font units (unitsPerEm()).
    hb_font_t *hbFont() const { return m_font; }
    unsigned unitsPerEm() const { return m_upem; }
    // The glyph's advance in font units.
    int advance(quint32 glyph) const;
    // The code that shows glyph as text; 0 once the codes have run out.
    quint16 code(quint32 glyph, QStringView text);

private:
    friend class PdfWriter;
    struct Shown
    {
        quint32 glyph;
        QString text;
    };
    const PrintFont &m_source;
    hb_font_t *m_font = nullptr;
    unsigned m_upem = 1000;
    QHash<QPair<quint32, QString>, quint16> m_codes;
    std::vector<Shown> m_shown; // by code - 1
};

// A PDF of text rows written to a device as it goes: each page's content as soon as
// the page ends, the fonts (subset with HarfBuzz) and the page tree at the end.
// Glyph positions are in points from the page's top left; rows are runs of codes
// from a position, advancing by the glyphs' own widths.
class PdfWriter
{
public:
    // Every font at `points`; pages of `pageSize` points.
    PdfWriter(QIODevice &out, qreal points, const QSizeF &pageSize, const QString &title);
    ~PdfWriter();

    // Content names `font` "n"; it must live until finish().
    void setFont(int n, PdfFont *font);

    // Codes of one font from (x, y), the baseline y points from the page's top.
    void run(int font, qreal x, qreal y, const quint16 *codes, qsizetype count);
    // Later drawing, until endClip, is cut to the rectangle (points from the top left).
    void beginClip(qreal x, qreal y, qreal width, qreal height);
    void endClip();
    // The glyphs drawn until endSpan read as `text`.
    void beginSpan(QStringView text);
    void endSpan();

    // Ends the page and starts the next. False once the device has refused a write.
    bool newPage();
    // Ends the last page and writes the rest. False if the device refused a write.
    bool finish();

private:
    void endPage();
    void beginText();
    void write(const QByteArray &bytes);
    void beginObject(int id);
    int newObject();
    void writeStream(int id, const QByteArray &data, const QByteArray &extra = {});
    void writeFont(int n, int id);

    QIODevice &m_out;
    const qreal m_points;
    const QSizeF m_pageSize;
    const QString m_title;
    qint64 m_offset = 0;
    bool m_failed = false;
    std::vector<qint64> m_offsets; // by object id
    std::vector<int> m_pages;
    std::vector<PdfFont *> m_fonts;
    QByteArray m_content; // the current page's
    bool m_inText = false; // between BT and ET
    int m_currentFont = -1;
};

} // namespace printing
