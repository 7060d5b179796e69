/*
 * Builds, once per process, a catalog of the installed fonts a printed document may embed, and
 * answers coverage and fallback questions from it. build lists every fontconfig font and keeps
 * TrueType faces with glyf outlines whose OS/2 fsType permits embedding, one entry per file and
 * face. catalog holds the result in a function-local static, so the first caller pays for the scan
 * and later callers on any thread share it. anyFontCovers and fontsFor look fonts up there, and
 * fontTable with embeddingAllowed read a face's licence bits.
 */
#include "printing/fontcatalog.h"

#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <utility>

namespace printing {

namespace {

struct Catalog
{
    std::vector<std::unique_ptr<PrintFont>> fonts;
    std::map<std::pair<QByteArray, unsigned>, const PrintFont *> byFace;
};

// Whether the face has TrueType outlines a document may embed.
bool printable(const char *file, unsigned index)
{
    // Null when the file cannot be read. The face keeps its own reference to the blob, so the blob
    // is released right after.
    hb_blob_t *blob = hb_blob_create_from_file_or_fail(file);
    if (!blob)
        return false;
    hb_face_t *face = hb_face_create(blob, index);
    hb_blob_destroy(blob);
    // A face without a glyf table, such as one with only CFF outlines, yields an empty blob.
    hb_blob_t *glyf = hb_face_reference_table(face, HB_TAG('g', 'l', 'y', 'f'));
    const bool outlines = hb_blob_get_length(glyf) > 0;
    hb_blob_destroy(glyf);
    const bool allowed = outlines && embeddingAllowed(fontTable(face, HB_TAG('O', 'S', '/', '2')));
    hb_face_destroy(face);
    return allowed;
}

Catalog build()
{
    Catalog catalog;
    FcInit();
    FcPattern *all = FcPatternCreate();
    // An empty pattern matches every font; the object set limits the properties fetched to those
    // used below.
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_CHARSET, FC_FONTFORMAT, nullptr);
    FcFontSet *set = FcFontList(nullptr, all, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *file = nullptr, *format = nullptr;
        FcCharSet *charset = nullptr;
        int index = 0;
        // Entries lacking a file, format or character set, and any format other than TrueType, are
        // skipped.
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch
            || FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch
            || FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch
            || qstrcmp(reinterpret_cast<const char *>(format), "TrueType") != 0)
            continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        // Named instances of a variable font share its face.
        const unsigned face = unsigned(index) & 0xFFFF;
        const auto key = std::make_pair(QByteArray(reinterpret_cast<const char *>(file)), face);
        // Duplicates are dropped before the costlier printable check opens the file.
        if (catalog.byFace.count(key) || !printable(key.first.constData(), face))
            continue;
        auto font = std::make_unique<PrintFont>(PrintFont{key.first, face, FcCharSetCopy(charset)});
        catalog.byFace.emplace(key, font.get());
        catalog.fonts.push_back(std::move(font));
    }
    if (set)
        FcFontSetDestroy(set);
    return catalog;
}

const Catalog &catalog()
{
    // Static initialisation runs once even when threads race to it.
    static const Catalog built = build();
    return built;
}

} // namespace

QByteArray fontTable(hb_face_t *face, quint32 tag)
{
    hb_blob_t *blob = hb_face_reference_table(face, tag);
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob, &length);
    QByteArray bytes(data, qsizetype(length));
    hb_blob_destroy(blob);
    return bytes;
}

bool embeddingAllowed(const QByteArray &os2)
{
    if (os2.size() < 10)
        return true; // no OS/2 table: no restriction stated
    // fsType is the big-endian 16-bit field at byte 8 of OS/2, hence the 10-byte minimum.
    const quint16 fsType = qFromBigEndian<quint16>(os2.constData() + 8);
    // Only a low nibble of exactly 2 counts as restricted: fsType 0x0002 refuses, while 0x0004 or
    // 0x0008 allow unless bit 0x0100 or 0x0200 is set.
    const bool restricted = (fsType & 0x000F) == 0x0002;
    return !restricted && !(fsType & 0x0100) && !(fsType & 0x0200);
}

bool anyFontCovers(char32_t c)
{
    // Printable ASCII answers without loading the catalog.
    if (c >= 0x20 && c < 0x7F)
        return true;
    // What was found for each character of the basic plane: 0 not looked up yet, 1
    // covered, 2 not. Looking up races harmlessly: both find the same.
    static std::array<std::atomic<quint8>, 0x10000> known{};
    // Only the basic plane is remembered; a character beyond it searches the fonts on every call.
    if (c < known.size()) {
        if (const quint8 found = known[c].load(std::memory_order_relaxed))
            return found == 1;
    }
    bool covered = false;
    for (const auto &font : catalog().fonts)
        if (FcCharSetHasChar(font->charset, FcChar32(c))) {
            covered = true;
            break;
        }
    if (c < known.size())
        known[c].store(covered ? 1 : 2, std::memory_order_relaxed);
    return covered;
}

std::vector<const PrintFont *> fontsFor(const QString &name)
{
    const Catalog &known = catalog();
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.toUtf8().constData()));
    // As the screen's fonts: a name fontconfig does not know gets a sans face.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>("sans-serif"));
    // Config aliases, then defaults, are applied before sorting so the order matches the screen's.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Without trimming, every font comes back in preference order.
    FcFontSet *sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    std::vector<const PrintFont *> fonts;
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        FcChar8 *file = nullptr;
        int index = 0;
        if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
        const auto found
            = known.byFace.find({QByteArray(reinterpret_cast<const char *>(file)), unsigned(index) & 0xFFFF});
        // Keeps only catalog fonts, each once, since several sorted entries can map to one face.
        if (found != known.byFace.end() && std::find(fonts.begin(), fonts.end(), found->second) == fonts.end())
            fonts.push_back(found->second);
    }
    if (sorted)
        FcFontSetDestroy(sorted);
    return fonts;
}

} // namespace printing
