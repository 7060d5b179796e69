/*
 * Tests the folder-reading helpers: the ordering sortNames gives, readFolder splitting entries
 * into files and folders, exact byte round trips of raw names, and the tk::Error raised for
 * unreadable targets. Each test builds a scratch folder with the fixture helpers. failures runs
 * readFolder inside fixture::asUser and gives permission back afterwards.
 */
#include "fixture.h"

#include "toolkit/failure.h"
#include "toolkit/folders.h"
#include "toolkit/names.h"

#include <QTest>
#include <unistd.h>

using tk::EntryKind;

class TestFolders : public QObject
{
    Q_OBJECT
private slots:
    void order_data();
    void order();
    void filesAndFoldersApart();
    void oddNamesKeptExactly();
    void emptyAndFolderOnly();
    void failures_data();
    void failures();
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
    // Names equal but for case still come out in one fixed order, upper case first, so the result
    // does not depend on input order.
    QTest::newRow("equal but for case: fixed order")
        << QStringList{"readme", "README", "ReadMe"} << QStringList{"README", "ReadMe", "readme"};
    // A leading dot gets no special place, so .profile sorts among the other names.
    QTest::newRow("hidden files with the rest")
        << QStringList{"b", ".profile", "a"} << QStringList{".profile", "a", "b"};
}

void TestFolders::order()
{
    QFETCH(QStringList, shuffled);
    QFETCH(QStringList, expected);
    tk::sortNames(shuffled);
    QCOMPARE(shuffled, expected);
}

void TestFolders::filesAndFoldersApart()
{
    fixture::Folder f;
    f.files({"z.txt", "a.txt", ".hidden"});
    f.folders({"sub", ".git"});
    QVERIFY(::symlink("sub", (f / "link-to-folder").constData()) == 0);
    QVERIFY(::symlink("a.txt", (f / "link-to-file").constData()) == 0);
    QVERIFY(::symlink("nowhere", (f / "broken-link").constData()) == 0);

    // Links go by their target: a link to a folder counts as a folder, while a link to a file or
    // to nothing counts as a file.
    QCOMPARE(tk::readFolder(f.path, EntryKind::Files),
             (QStringList{".hidden", "a.txt", "broken-link", "link-to-file", "z.txt"}));
    QCOMPARE(tk::readFolder(f.path, EntryKind::Folders), (QStringList{".git", "link-to-folder", "sub"}));
}

void TestFolders::oddNamesKeptExactly()
{
    fixture::Folder f;
    // Raw bytes, control characters, leading blanks and a 255-byte name: converting each listed
    // text back must give the original bytes.
    const QList<QByteArray> names{"caf\xe9",   "caf\xc3\xa9",  "line\nbreak",        "cr\r\nlf",
                                  "tab\there", "  two blanks", QByteArray(255, 'n'), "\xff\xfe"};
    f.files(names);
    const QStringList listed = tk::readFolder(f.path, EntryKind::Files);
    QCOMPARE(listed.size(), names.size());
    QSet<QByteArray> back;
    for (const QString &t : listed)
        back.insert(tk::textToName(t));
    // Compared as sets, because the order of these names is not what is being tested.
    QCOMPARE(back, QSet<QByteArray>(names.cbegin(), names.cend()));
}

void TestFolders::emptyAndFolderOnly()
{
    fixture::Folder f;
    QVERIFY(tk::readFolder(f.path, EntryKind::Files).isEmpty());
    f.folders({"only", "folders"});
    QVERIFY(tk::readFolder(f.path, EntryKind::Files).isEmpty());
    QCOMPARE(tk::readFolder(f.path, EntryKind::Folders).size(), 2);
}

void TestFolders::failures_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reason");
    // mode -1 creates nothing and -2 creates a file. Any other value creates a folder with that
    // mode.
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
    // The inner folder can only be made while its parent is searchable, so permission is granted,
    // used and then taken back.
    if (mode == 0644) {
        ::chmod((f / name).constData(), 0755);
        fixture::makeFolder(target);
        ::chmod((f / name).constData(), 0644);
    }
    fixture::asUser([&] {
        for (EntryKind kind : {EntryKind::Files, EntryKind::Folders}) {
            try {
                tk::readFolder(target, kind);
                QFAIL("an unreadable folder was read");
            } catch (const tk::Error &e) {
                // The message must give both the reason and the target's name.
                QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
                QVERIFY(e.message().contains(tk::nameToText(target)));
            }
        }
    });
    ::chmod((f / name).constData(), 0755);
}

// No widgets are used here, so no QApplication is created.
QTEST_APPLESS_MAIN(TestFolders)
#include "tst_folders.moc"
