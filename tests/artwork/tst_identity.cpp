// The program's identity must read the same in every file that carries it outside
// the program: the Windows version resource, the desktop entry and the metainfo.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QXmlStreamReader>

// Patterns are plain string literals: moc misreads raw ones.
namespace {

// The identity, written out here so a wrong field in any file fails.
const QString AppName = QStringLiteral("Tabulino");
const QString Version = QStringLiteral("1.00");
const QString Organisation = QStringLiteral("nessuna");
const QString WebAddress = QStringLiteral("https://tabulino.example.org/");
const QString Authors = QStringLiteral("gli autori di Tabulino");
const QString CreditLine = QStringLiteral("\u00a9 2026 gli autori di Tabulino");

// The packaging folder is fixed at build time. Each file these tests read is looked up by name
// inside it.
const QString kPackaging = QStringLiteral(TABULINO_PACKAGING_DIR);

// Returns the whole file decoded as UTF-8. If the file cannot be opened it returns an empty
// string, so a missing file fails the comparisons that follow instead of stopping the run.
QString readText(const QString &name)
{
    QFile file(QDir(kPackaging).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// VALUE "Key", "text" lines of the string table, keyed by field.
QMap<QString, QString> rcStrings(const QString &rc)
{
    QMap<QString, QString> values;
    // MultilineOption makes ^ and $ match at every line. A line such as `VALUE "FileVersion",
    // "1.00"` gives the key FileVersion and the value 1.00. The value stops at the first quote,
    // and blanks inside the quotes are kept. If a key appears twice, the later line wins.
    static const QRegularExpression line(QStringLiteral("^\\s*VALUE\\s+\"(\\w+)\"\\s*,\\s*\"([^\"]*)\"\\s*$"),
                                         QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch &m : line.globalMatch(rc))
        values.insert(m.captured(1), m.captured(2));
    return values;
}

// Takes the first line that begins with `keyword` followed by a blank and returns the rest without
// its surrounding blanks, so "  FILEVERSION 1,0,0,0 " gives "1,0,0,0". It returns an empty string
// when no line matches. The keyword goes into the pattern unescaped, so it has to be a plain word.
QString rcStatement(const QString &rc, const QString &keyword)
{
    const QRegularExpression line(QStringLiteral("^\\s*%1\\s+(.+?)\\s*$").arg(keyword),
                                  QRegularExpression::MultilineOption);
    return line.match(rc).captured(1);
}

} // namespace

class TestIdentity : public QObject
{
    Q_OBJECT

private slots:
    void versionResourceStrings_data();
    void versionResourceStrings();
    void versionResourceHeader_data();
    void versionResourceHeader();
    void versionResourceLanguageAndIcon();
    void desktopEntry_data();
    void desktopEntry();
    void metainfoNamesTheSameProgram();
};

void TestIdentity::versionResourceStrings_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // The row name is only a label. The first column is the key looked up in what rcStrings
    // returns.
    QTest::newRow("CompanyName") << "CompanyName" << Organisation;
    QTest::newRow("FileDescription") << "FileDescription"
                                     << "Tabulino";
    QTest::newRow("FileVersion") << "FileVersion" << Version;
    QTest::newRow("InternalName") << "InternalName"
                                  << "Tabulino";
    QTest::newRow("LegalCopyright") << "LegalCopyright" << CreditLine;
    QTest::newRow("OriginalFilename") << "OriginalFilename"
                                      << "Tabulino.exe";
    // The comparison is exact, so the resource's ProductName has to keep its trailing blank inside
    // the quotes.
    QTest::newRow("ProductName, with its trailing blank") << "ProductName"
                                                          << "Tabulino ";
    QTest::newRow("ProductVersion") << "ProductVersion"
                                    << "1.00";
}

void TestIdentity::versionResourceStrings()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    const QMap<QString, QString> strings = rcStrings(readText(QStringLiteral("tabulino.rc")));
    // Checking for the key first means a missing field fails with the field's name, rather than as
    // a mismatch against an empty string.
    QVERIFY2(strings.contains(field), qPrintable(field));
    QCOMPARE(strings.value(field), value);
}

void TestIdentity::versionResourceHeader_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("value");
    // The header statements list their numbers separated by commas. The string table writes the
    // version as "1.00".
    QTest::newRow("file version") << "FILEVERSION"
                                  << "1,0,0,0";
    QTest::newRow("product version") << "PRODUCTVERSION"
                                     << "1,0,0,0";
    QTest::newRow("no flags") << "FILEFLAGS"
                              << "0x0L";
    QTest::newRow("32-bit Windows") << "FILEOS"
                                    << "VOS__WINDOWS32";
    QTest::newRow("application") << "FILETYPE"
                                 << "VFT_APP";
}

void TestIdentity::versionResourceHeader()
{
    QFETCH(QString, keyword);
    QFETCH(QString, value);
    // A missing statement comes back empty from rcStatement, so it fails this comparison.
    QCOMPARE(rcStatement(readText(QStringLiteral("tabulino.rc")), keyword), value);
}

void TestIdentity::versionResourceLanguageAndIcon()
{
    const QString rc = readText(QStringLiteral("tabulino.rc"));
    QVERIFY(rc.contains(QLatin1String("#pragma code_page(65001)")));
    QVERIFY(rc.contains(QLatin1String("VS_VERSION_INFO VERSIONINFO")));
    QVERIFY(rc.contains(QLatin1String("BLOCK \"041004B0\"")));
    // This pattern allows any spacing around the commas, unlike the exact BLOCK text checked
    // above.
    QVERIFY(rc.contains(QRegularExpression(QStringLiteral("VALUE\\s+\"Translation\"\\s*,\\s*0x0410\\s*,\\s*1200"))));
    // Matches the first line of the form `NAME ICON "path"`. The captured path is compared as
    // written and then resolved against the packaging folder, so it must be correct relative to
    // that folder.
    const QRegularExpression icon(QStringLiteral("^\\s*\\w+\\s+ICON\\s+\"([^\"]+)\"\\s*$"),
                                  QRegularExpression::MultilineOption);
    const QString iconPath = icon.match(rc).captured(1);
    QCOMPARE(iconPath, QStringLiteral("../src/ui/pictures/tabulino.ico"));
    QVERIFY2(QFile::exists(QDir(kPackaging).filePath(iconPath)), qPrintable(iconPath));
}

void TestIdentity::desktopEntry_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("Type") << "Type"
                          << "Application";
    QTest::newRow("Name") << "Name" << AppName;
    // A file manager's "Apri con" passes the folder.
    QTest::newRow("Exec") << "Exec"
                          << "tabulino %f";
    QTest::newRow("Icon") << "Icon"
                          << "org.example.Tabulino";
    QTest::newRow("Terminal") << "Terminal"
                              << "false";
    QTest::newRow("Categories") << "Categories"
                                << "Utility;";
}

void TestIdentity::desktopEntry()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString text = readText(QStringLiteral("org.example.Tabulino.desktop"));
    // The key is escaped and anchored to the start of a line and followed by "=". So "Name"
    // matches neither "GenericName=" nor "Name[it]=". If the key appears twice, the first match is
    // taken.
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    QCOMPARE(line.match(text).captured(1), value);
    // These two checks do not depend on the row, so they run once per row. Each needs a non-blank
    // first character after "=", once untranslated and once for Italian.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("^Comment=\\S"), QRegularExpression::MultilineOption)));
    QVERIFY(
        text.contains(QRegularExpression(QStringLiteral("^Comment\\[it\\]=\\S"), QRegularExpression::MultilineOption)));
}

void TestIdentity::metainfoNamesTheSameProgram()
{
    QXmlStreamReader xml(readText(QStringLiteral("org.example.Tabulino.metainfo.xml")));
    QMap<QString, QString> values;
    QString releaseVersion;
    // Only start elements are looked at. Text, end tags and everything else are skipped by the
    // `continue`.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        // A `release` contributes only its version attribute. If there are several releases, the
        // last one read wins.
        if (name == QLatin1String("release"))
            releaseVersion = xml.attributes().value(QLatin1String("version")).toString();
        else if (xml.attributes().value(QLatin1String("xml:lang")).isEmpty()
                 && (name == QLatin1String("id") || name == QLatin1String("name") || name == QLatin1String("launchable")
                     || name == QLatin1String("developer_name") || name == QLatin1String("url")
                     || name == QLatin1String("binary")))
            values.insert(name, xml.readElementText());
    }
    // An error ends the loop early. Checking it here reports the reader's message instead of a
    // series of empty comparisons.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(values.value(QStringLiteral("id")), QStringLiteral("org.example.Tabulino"));
    QCOMPARE(values.value(QStringLiteral("name")), AppName);
    QCOMPARE(values.value(QStringLiteral("launchable")), QStringLiteral("org.example.Tabulino.desktop"));
    QCOMPARE(values.value(QStringLiteral("binary")), QStringLiteral("tabulino"));
    QCOMPARE(values.value(QStringLiteral("url")), WebAddress);
    QCOMPARE(values.value(QStringLiteral("developer_name")), Authors);
    // The release uses three parts, while the resource header uses four numbers and the string
    // table uses "1.00". Each file is checked in its own form.
    QCOMPARE(releaseVersion, QStringLiteral("1.0.0"));
}

// No window or image is involved, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestIdentity)
#include "tst_identity.moc"
