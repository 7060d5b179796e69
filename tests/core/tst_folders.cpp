/*
 * Tests core folder reading and name sorting. sortNames is checked against hand-written orders and
 * against an independent QCollator order, including its early first-screenful callback. readFolder
 * and readFolderEntries run on real folders built with fixture::Folder, covering entry kinds,
 * symlinks, byte names that are not UTF-8, missing and locked folders, and a read cut short
 * through core::StopSignal. The permission rows do their reads inside fixture::asUser, and every
 * failure must surface as core::Error or core::Stopped.
 */
#include "fixture.h"

#include "core/failure.h"
#include "core/folders.h"
#include "core/names.h"
#include "core/stop.h"

#include <QCollator>
#include <QTest>

#include <algorithm>
#include <optional>
#include <random>
#include <unistd.h>

using core::EntryKind;

class TestFolders : public QObject
{
    Q_OBJECT
private slots:
    void order_data();
    void order();
    void plainNamesInTheCollatorsOrder_data();
    void plainNamesInTheCollatorsOrder();
    void firstScreenfulAsTheWholeBegins_data();
    void firstScreenfulAsTheWholeBegins();
    void filesAndFoldersApart();
    void largeFolderInOrder();
    void oddNamesKeptExactly();
    void emptyAndFolderOnly();
    void failures_data();
    void failures();
    void stopAsked_data();
    void stopAsked();
};

void TestFolders::order_data()
{
    QTest::addColumn<QStringList>("shuffled");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("case does not matter")
        << QStringList{"beta", "Alfa", "alfa2", "Gamma"} << QStringList{"Alfa", "alfa2", "beta", "Gamma"};
    QTest::newRow("numbers by value") << QStringList{"foto10.jpg", "foto2.jpg", "foto1.jpg", "foto100.jpg"}
                                      << QStringList{"foto1.jpg", "foto2.jpg", "foto10.jpg", "foto100.jpg"};
    QTest::newRow("accent after its letter")
        << QStringList{"zeta", "èra", "era", "erba"} << QStringList{"era", "èra", "erba", "zeta"};
    // The tie-break follows QString's code-unit order: "README" comes before "ReadMe" because 'E'
    // (0x45) is less than 'e' (0x65), and "ReadMe" comes before "readme" because 'R' is less than
    // 'r'.
    QTest::newRow("equal but for case: fixed order")
        << QStringList{"readme", "README", "ReadMe"} << QStringList{"README", "ReadMe", "readme"};
    // A leading dot sorts ahead of the letters here; hidden names are not set apart from the
    // others.
    QTest::newRow("hidden files with the rest")
        << QStringList{"b", ".profile", "a"} << QStringList{".profile", "a", "b"};
}

void TestFolders::order()
{
    QFETCH(QStringList, shuffled);
    QFETCH(QStringList, expected);
    // sortNames sorts the list in place; nothing is returned.
    core::sortNames(shuffled);
    QCOMPARE(shuffled, expected);
}

// Names sorted with the collation rules asked of ICU through Qt, a route of its own:
// Italian, case ignored, numbers by value, equal names by their text.
static QStringList collatorOrder(QStringList names)
{
    QCollator collator{QLocale(QLocale::Italian, QLocale::Italy)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        const int c = collator.compare(a, b);
        // The collator returns 0 for names that differ only in case, so QString's code-unit
        // comparison breaks the tie. This keeps std::sort's ordering strict and gives the same
        // fixed order the hand-written rows expect.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// `count` names of a large folder: numbered photos, accented and plain, some equal
// but for case, in long runs of each kind.
static QStringList manyNames(int count)
{
    // (i / 997) % 10 picks the stem, so each stem covers 997 names in a row. For example, i = 0
    // gives "Foto0.jpg" and i = 997 gives "foto95009.jpg", since 997 * 7919 = 7895243 and 7895243
    // % 100003 = 95009. The product i * 7919 fits in an int for the counts used here.
    static const char *const stems[] = {"Foto", "foto", "perché", "Perche", "èra", "era", "IMG_", "ß", "zeta", "a"};
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(stems[(i / 997) % 10]) + QString::number((i * 7919) % 100003) + QStringLiteral(".jpg");
    return names;
}

void TestFolders::plainNamesInTheCollatorsOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("case") << QStringList{"abc", "ABC", "Abd", "abD", "aBc", "ab", "AB", "a", "B", "b", "Z", "z"};
    QTest::newRow("numbers") << QStringList{"foto2",
                                            "foto10",
                                            "foto1",
                                            "foto02",
                                            "foto010",
                                            "foto0",
                                            "foto00",
                                            "foto",
                                            "foto9a",
                                            "foto9",
                                            "foto09b",
                                            "foto99999999999999999999",
                                            "foto100000000000000000000",
                                            "2",
                                            "10",
                                            "1",
                                            "01",
                                            "001",
                                            "0"};
    QTest::newRow("numbers and text") << QStringList{"a1b2", "a1b10", "a10b1",   "a2b1",   "a1 b", "a1-b",
                                                     "a1.5", "a1.05", "a1,5",    "a1_5",   "1a",   "1 a",
                                                     "1-a",  "1.a",   "v1.2.10", "v1.10.2"};
    QTest::newRow("punctuation") << QStringList{"a_b", "a-b",  "a b",  "a.b", "a,b", "a;b", "a:b", "a!b", "a?b",
                                                "a'b", "a\"b", "a(b",  "a)b", "a[b", "a]b", "a{b", "a}b", "a@b",
                                                "a*b", "a/b",  "a\\b", "a&b", "a#b", "a%b", "a`b", "a^b", "a+b",
                                                "a<b", "a=b",  "a>b",  "a|b", "a~b", "a$b", "ab",  "a",   "a~"};
    QTest::newRow("leading dots and blanks")
        << QStringList{".profile", "..hidden", "._x", "profile", " profile", "_profile", "-profile", "~profile",
                       ".Profile", ".1",       ".10", ".2",      "...",      "readme",   "README",   ".readme"};
    QTest::newRow("with accents and controls") << QStringList{
        "era",      "èra",       "Era",      "erba", "ERA2", "era10", "era\tb", "era\x01", "perché", "perche",
        "Perché 3", "Perché 20", "perche 3", "zzz",  "Zeta", "ß",     "ss",     "\u00e0",  "a",      "b"};
    // Every name of one or two printable characters.
    QStringList pairs;
    // Printable ASCII from 0x20 to 0x7E gives 95 one-character names. The second character steps
    // by 3 and takes 32 values, so the row holds 95 + 95 * 32 = 3135 names.
    for (char16_t a = 0x20; a < 0x7F; ++a) {
        pairs.push_back(QString(QChar(a)));
        for (char16_t b = 0x20; b < 0x7F; b += 3)
            pairs.push_back(QString(QChar(a)) + QChar(b));
    }
    QTest::newRow("short names") << pairs;
    // Twenty thousand names take stems 0 to 10 twice over, so every stem appears in two separate
    // runs.
    QTest::newRow("enough to be sorted on two threads") << manyNames(20000);
}

void TestFolders::plainNamesInTheCollatorsOrder()
{
    QFETCH(QStringList, names);
    QStringList shuffled = names;
    // A fixed seed makes the shuffle, and any failure it exposes, repeat exactly. The result is
    // compared with the unshuffled input put through the collator.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    core::sortNames(shuffled);
    QCOMPARE(shuffled, collatorOrder(names));
}

void TestFolders::firstScreenfulAsTheWholeBegins_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<qsizetype>("firstCount");
    // When the list has no more names than firstCount, the callback must not run at all: 10 names
    // with a firstCount of 10 give no call, while 11 names give one call carrying 10 names.
    QTest::newRow("no more than a screenful: none") << manyNames(10) << qsizetype(10);
    QTest::newRow("one name more") << manyNames(11) << qsizetype(10);
    QTest::newRow("both kinds, two threads") << manyNames(20000) << qsizetype(256);
    QTest::newRow("accents only") << QStringList{"è3", "è1", "à", "ù", "ì", "ò", "é", "è2"} << qsizetype(3);
    QTest::newRow("plain only") << QStringList{"b", "a", "d", "c"} << qsizetype(1);
}

void TestFolders::firstScreenfulAsTheWholeBegins()
{
    // Given before the rest is sorted, the first screenful is exactly the beginning
    // of the whole order, so rows shown early never move.
    QFETCH(QStringList, names);
    QFETCH(qsizetype, firstCount);
    QStringList shuffled = names;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    std::optional<QStringList> first;
    int calls = 0;
    // The callback receives the screenful by value. The test keeps the last one it gets and counts
    // the calls, and the sorted list itself is checked afterwards.
    core::sortNames(shuffled, firstCount, [&](QStringList screenful) {
        first = std::move(screenful);
        ++calls;
    });
    const QStringList whole = collatorOrder(names);
    QCOMPARE(shuffled, whole);
    if (names.size() <= firstCount) {
        QCOMPARE(calls, 0);
        return;
    }
    QCOMPARE(calls, 1);
    // The screenful must equal the first firstCount names of the final order, so rows shown before
    // the sort ends keep their places.
    QCOMPARE(*first, whole.mid(0, firstCount));
}

void TestFolders::filesAndFoldersApart()
{
    fixture::Folder f;
    f.files({"z.txt", "a.txt", ".hidden"});
    f.folders({"sub", ".git"});
    // The expected lists below show that links go by their target's kind: the link to a folder is
    // listed with the folders, while the link to a file and the broken link are listed with the
    // files.
    QVERIFY(::symlink("sub", (f / "link-to-folder").constData()) == 0);
    QVERIFY(::symlink("a.txt", (f / "link-to-file").constData()) == 0);
    QVERIFY(::symlink("nowhere", (f / "broken-link").constData()) == 0);

    QCOMPARE(core::readFolder(f.path, EntryKind::Files),
             (QStringList{".hidden", "a.txt", "broken-link", "link-to-file", "z.txt"}));
    QCOMPARE(core::readFolder(f.path, EntryKind::Folders), (QStringList{".git", "link-to-folder", "sub"}));
    // Both at once, in one pass, the same.
    const core::FolderEntries both = core::readFolderEntries(f.path);
    QCOMPARE(both.files, core::readFolder(f.path, EntryKind::Files));
    QCOMPARE(both.folders, core::readFolder(f.path, EntryKind::Folders));
}

void TestFolders::largeFolderInOrder()
{
    // Large enough for the sort's ranks to be worked out while the rest is listed.
    fixture::Folder f;
    // With 6000 names, i / 997 reaches only 6, so just the first seven stems appear, both accented
    // and plain ones.
    const QStringList names = manyNames(6000);
    QList<QByteArray> bytes;
    for (const QString &name : names)
        bytes << name.toUtf8();
    f.files(bytes);
    // The QSet step drops any repeated name, because a folder holds each name only once;
    // collatorOrder then sorts, so the set's own order does not matter.
    const QStringList expected = collatorOrder(QStringList(QSet<QString>(names.cbegin(), names.cend()).values()));
    QCOMPARE(core::readFolder(f.path, EntryKind::Files), expected);
    QCOMPARE(core::readFolderEntries(f.path).files, expected);
}

void TestFolders::oddNamesKeptExactly()
{
    fixture::Folder f;
    // These names include a Latin-1 byte, a line break, a CR LF pair, a 255-byte name and bytes
    // that are not UTF-8. Each must come back byte for byte through textToName.
    const QList<QByteArray> names{"caf\xe9",   "caf\xc3\xa9",  "line\nbreak",        "cr\r\nlf",
                                  "tab\there", "  two blanks", QByteArray(255, 'n'), "\xff\xfe"};
    f.files(names);
    const QStringList listed = core::readFolder(f.path, EntryKind::Files);
    // Comparing the sizes first catches two names that collapse into one text, which the set
    // comparison alone would hide.
    QCOMPARE(listed.size(), names.size());
    QSet<QByteArray> back;
    for (const QString &t : listed)
        back.insert(core::textToName(t));
    QCOMPARE(back, QSet<QByteArray>(names.cbegin(), names.cend()));
}

void TestFolders::emptyAndFolderOnly()
{
    fixture::Folder f;
    QVERIFY(core::readFolder(f.path, EntryKind::Files).isEmpty());
    f.folders({"only", "folders"});
    QVERIFY(core::readFolder(f.path, EntryKind::Files).isEmpty());
    QCOMPARE(core::readFolder(f.path, EntryKind::Folders).size(), 2);
}

void TestFolders::failures_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reason");
    // The mode column chooses the setup: -1 creates nothing, so the path is missing; -2 creates a
    // plain file under the name; any other value is the permission bits of a new folder. 0311 has
    // no read bit, and 0644 has no execute bit.
    QTest::newRow("removed") << QByteArray("gone") << -1 << "non esiste più";
    QTest::newRow("no read permission") << QByteArray("locked") << 0311 << "permesso negato";
    QTest::newRow("no execute permission") << QByteArray("noexec") << 0644 << "permesso negato";
    QTest::newRow("a file, not a folder") << QByteArray("file") << -2 << "non è una cartella";
}

void TestFolders::failures()
{
    QFETCH(QByteArray, name);
    QFETCH(int, mode);
    QFETCH(QString, reason);
    fixture::Folder f;
    if (mode == -2)
        f.files({name});
    else if (mode >= 0)
        fixture::makeFolder(f / name, mode_t(mode));
    // A folder without execute permission can be read for names but not opened
    // below: only what the listing needs is checked, so probe its subfolder.
    const QByteArray target = mode == 0644 ? f / name + "/inner" : f / name;
    if (mode == 0644) {
        ::chmod((f / name).constData(), 0755);
        fixture::makeFolder(target);
        ::chmod((f / name).constData(), 0644);
    }
    // Both kinds must fail, each with an error that names the reason and also holds the target
    // path as shown by nameToText.
    fixture::asUser([&] {
        for (EntryKind kind : {EntryKind::Files, EntryKind::Folders}) {
            try {
                core::readFolder(target, kind);
                QFAIL("an unreadable folder was read");
            } catch (const core::Error &e) {
                QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
                QVERIFY(e.message().contains(core::nameToText(target)));
            }
        }
    });
    ::chmod((f / name).constData(), 0755);
}


void TestFolders::stopAsked_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("asked");
    // Every row asks for a stop before the read starts; the last row then withdraws the request,
    // so the read must run to the end.
    QTest::newRow("small folder, stop asked: none sorted") << 10 << true;
    QTest::newRow("large folder, stop asked: the listing ends at a batch") << 20000 << true;
    QTest::newRow("large folder, stop taken back: read whole") << 20000 << false;
}

void TestFolders::stopAsked()
{
    // A read nobody needs any more stops at its next step, with nothing returned.
    QFETCH(int, files);
    QFETCH(bool, asked);
    fixture::Folder folder;
    for (int i = 0; i < files; ++i)
        fixture::makeFile(folder / QByteArray::number(i));
    core::StopSignal stop;
    stop.ask();
    // Withdrawing before any read has seen the request must succeed.
    if (!asked)
        QVERIFY(stop.withdraw());
    bool stopped = false;
    qsizetype read = 0;
    try {
        // A read that stops throws core::Stopped instead of returning a partial list, so read
        // stays 0 in that case.
        read = core::readFolder(folder.path, EntryKind::Files, &stop).size();
    } catch (const core::Stopped &) {
        stopped = true;
    }
    QCOMPARE(stopped, asked);
    QCOMPARE(read, asked ? 0 : files);
    // Once the read has stopped, the request can no longer be taken back.
    QCOMPARE(stop.withdraw(), !asked);
}

QTEST_APPLESS_MAIN(TestFolders)
#include "tst_folders.moc"
