#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

struct _FcCharSet;
struct hb_face_t;

namespace printing {

// An installed font a printed document can carry: TrueType outlines whose licence
// (the OS/2 table's fsType) lets a document embed them.
struct PrintFont
{
    QByteArray file;
    unsigned index = 0; // the face within the file
    const _FcCharSet *charset = nullptr; // the characters it covers
};

// Whether some installed font that a printed document may embed covers c. Safe on
// any thread; the fonts are looked at once, on the first character beyond ASCII.
bool anyFontCovers(char32_t c);

// The fonts a document's font name prints in: fontconfig's order for that name (the
// named font or its stand-in first, then the fallbacks for characters it lacks),
// keeping only the fonts a document may embed.
std::vector<const PrintFont *> fontsFor(const QString &name);

// Whether a font's OS/2 table lets a document embed it: not restricted to the
// installed copy (fsType 0x0002 without the preview or edit bits), outlines allowed
// (no 0x0200, bitmaps only) and subsetting allowed (no 0x0100).
bool embeddingAllowed(const QByteArray &os2);

// A table of the face, by its tag (HB_TAG); empty when the face has none.
QByteArray fontTable(hb_face_t *face, quint32 tag);

} // namespace printing
