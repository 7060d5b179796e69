#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QSizeF>
#include <QString>

#include <vector>

class QIODevice;

namespace printing {

// A PDF of text rows in one embedded TrueType font, written to a device as it goes:
// each page's rows as soon as the page ends, the font and the page tree at the end.
// Each row is one run of glyphs from a position, advancing by the font's own widths,
// so its text is found, copied and searched as it reads (a table maps the glyphs
// back to characters). For the common print of plain names it takes a tenth of the
// general route's time, which writes a move for every glyph.
class PlainPdf
{
public:
    // Whether `font` can be embedded this way: a TrueType font whose tables Qt gives.
    static bool canEmbed(const QRawFont &font);

    // `font` at the size the rows print in; pages of `pageSize` points.
    PlainPdf(QIODevice &out, const QRawFont &font, const QSizeF &pageSize, const QString &title);

    // A row on the current page: glyphs from x points from the page's left, with its
    // baseline y points from the page's top. `text` is what the glyphs show, one
    // character each, for the table that maps glyphs back to characters.
    void row(qreal x, qreal y, const std::vector<quint32> &glyphs, QStringView text);
    // Ends the page and starts the next. False once the device has refused a write.
    bool newPage();
    // Ends the last page and writes the rest. False if the device refused a write.
    bool finish();

private:
    void endPage();
    void write(const QByteArray &bytes);
    // Starts object `id` at the current offset.
    void beginObject(int id);
    void writeStream(int id, const QByteArray &data, const QByteArray &extra = {});
    QByteArray fontFile() const;
    QByteArray widths() const;
    QByteArray toUnicode() const;

    QIODevice &m_out;
    const QRawFont m_font;
    const QSizeF m_pageSize;
    const QString m_title;
    const qreal m_points; // the size the rows print in
    qint64 m_offset = 0;
    bool m_failed = false;
    std::vector<qint64> m_offsets; // by object id; 0 for none yet
    std::vector<int> m_pages; // page object ids
    QByteArray m_content; // the current page's
    std::vector<char32_t> m_characterOf; // by glyph; 0 for a glyph not used
};

} // namespace printing
