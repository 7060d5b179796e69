// Printing on a machine with few fonts: this test points fontconfig at a folder of
// its own (FONTCONFIG_FILE) before anything reads the font configuration. The folder
// holds DejaVu Sans, and a copy of Liberation Sans whose licence bits (OS/2 fsType
// 0x0002) forbid embedding it.
#include "pdfreader.h"
#include "printing/fontcatalog.h"
#include "printing/pdflayout.h"
#include "printserver.h"

#include "core/names.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QtEndian>

#include <unistd.h>

#include <cstdio>
#include <functional>

using printserver::document;
using printserver::fontconfigMatch;

namespace {

// A copy of the font at `from` whose OS/2 fsType is `fsType`.
bool copyWithFsType(const QString &from, const QString &to, quint16 fsType)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray font = in.readAll();
    const quint16 tables = qFromBigEndian<quint16>(font.constData() + 4);
    for (quint16 i = 0; i < tables; ++i) {
        const char *entry = font.constData() + 12 + 16 * i;
        if (QByteArrayView(entry, 4) == "OS/2") {
            qToBigEndian(fsType, font.data() + qFromBigEndian<quint32>(entry + 8) + 8);
            QFile out(to);
            return out.open(QIODevice::WriteOnly) && out.write(font) == font.size();
        }
    }
    return false;
}

// What `call` writes to the process's standard error.
QByteArray standardErrorOf(const std::function<void()> &call)
{
    QTemporaryFile file;
    if (!file.open())
        return QByteArrayLiteral("(no temporary file)");
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    call();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    file.seek(0);
    return file.readAll();
}

} // namespace

class TestFontFallback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void coverage_data();
    void coverage();
    void uncoveredByCodePoint_data();
    void uncoveredByCodePoint();
    void forbiddenFontNotEmbedded();
};

void TestFontFallback::initTestCase()
{
    // The restricted copy is there and is fontconfig's first choice for its name.
    QCOMPARE(fontconfigMatch(QStringLiteral("%{family[0]}"), QStringLiteral("Liberation Sans")),
             QStringLiteral("Liberation Sans"));
    QCOMPARE(fontconfigMatch(QStringLiteral("%{family[0]}"), QStringLiteral("Noto Sans Devanagari")),
             QStringLiteral("DejaVu Sans"));
}

void TestFontFallback::coverage_data()
{
    QTest::addColumn<uint>("character");
    QTest::addColumn<bool>("covered");

    QTest::newRow("a") << uint(u'a') << true;
    QTest::newRow("e accentata") << uint(u'\u00E9') << true;
    QTest::newRow("parentesi angolare") << uint(u'\u27E8') << true;
    QTest::newRow("devanagari") << uint(u'\u0928') << false;
    QTest::newRow("CJK") << uint(u'\u6587') << false;
    QTest::newRow("fuori dal piano di base") << uint(0x13000) << false;
}

void TestFontFallback::coverage()
{
    QFETCH(uint, character);
    QFETCH(bool, covered);
    QCOMPARE(printing::anyFontCovers(char32_t(character)), covered);
}

void TestFontFallback::uncoveredByCodePoint_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("asTyped");
    QTest::addColumn<QString>("printedText");

    // The title prints as typed but for what no font has; a name in its visible form,
    // then the same.
    QTest::newRow("titolo in tamil") << QStringLiteral("Elenco \u0BA8\u0BA9\u0BCD\u0BB1\u0BBF!") << true
                                     << QStringLiteral("Elenco \u27E8U+0BA8\u27E9\u27E8U+0BA9\u27E9\u27E8U+0BCD\u27E9"
                                                       "\u27E8U+0BB1\u27E9\u27E8U+0BBF\u27E9!");
    QTest::newRow("titolo con un carattere fuori dal piano di base")
        << QStringLiteral("ciao \U00013000.") << true << QStringLiteral("ciao \u27E8U+13000\u27E9.");
    QTest::newRow("nome in devanagari") << QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947.txt") << false
                                        << QString();
    QTest::newRow("nome in CJK") << QStringLiteral("\u6587\u4EF6.txt") << false << QString();
}

void TestFontFallback::uncoveredByCodePoint()
{
    QFETCH(QString, line);
    QFETCH(bool, asTyped);
    QFETCH(QString, printedText);

    printing::PrintDocument doc = document({line}, QStringLiteral("DejaVu Sans"));
    doc.asTyped = {asTyped};
    QByteArray printed;
    // Nothing is said on the side about the fonts that are missing.
    QCOMPARE(standardErrorOf([&] { printed = printing::PdfLayout().render(doc); }), QByteArray());
    const QString pdf = pdfreader::toFile(printed);
    QVERIFY(pdfreader::checked(pdf));
    const QList<QStringList> text = pdfreader::textLayer(pdf);
    QCOMPARE(text.size(), 1);
    QCOMPARE(text[0].size(), 1);
    if (!printedText.isEmpty()) {
        QCOMPARE(text[0][0], printedText);
    } else {
        // Whatever the visible form shows, no character of the script is left to print
        // as a box, and the rest of the name is there.
        QVERIFY2(text[0][0].endsWith(QStringLiteral(".txt")), qPrintable(text[0][0]));
        QVERIFY2(
            text[0][0].contains(QStringLiteral("\u27E8U+%1\u27E9")
                                    .arg(QString::number(line[0].unicode(), 16).toUpper().rightJustified(4, u'0'))),
            qPrintable(text[0][0]));
        for (QChar c : text[0][0])
            QVERIFY2(printing::anyFontCovers(c.unicode()), qPrintable(text[0][0]));
    }
    // The code points are on paper too, as poppler reads the page.
    QCOMPARE(pdfreader::pages(pdf), QList<QStringList>{{text[0][0].simplified()}});
    for (const pdfreader::Font &f : pdfreader::fonts(pdf))
        QVERIFY2(f.name.endsWith(QStringLiteral("+DejaVuSans")), qPrintable(f.name));
}

void TestFontFallback::forbiddenFontNotEmbedded()
{
    const QString pdf = pdfreader::toFile(printing::PdfLayout().render(
        document({QStringLiteral("Elenco"), QStringLiteral("relazione.pdf")}, QStringLiteral("Liberation Sans"))));
    QVERIFY(pdfreader::checked(pdf));
    const QList<pdfreader::Font> fonts = pdfreader::fonts(pdf);
    QCOMPARE(fonts.size(), 1);
    QVERIFY2(fonts[0].name.endsWith(QStringLiteral("+DejaVuSans")), qPrintable(fonts[0].name));
    QVERIFY(fonts[0].embedded && fonts[0].subset);
    QCOMPARE(pdfreader::textLayer(pdf),
             QList<QStringList>{(QStringList{QStringLiteral("Elenco"), QStringLiteral("relazione.pdf")})});
}

int main(int argc, char **argv)
{
    QTemporaryDir folder;
    const QString dejavu = fontconfigMatch(QStringLiteral("%{file}"), QStringLiteral("DejaVu Sans"));
    const QString liberation = fontconfigMatch(QStringLiteral("%{file}"), QStringLiteral("Liberation Sans"));
    if (!folder.isValid() || !QFile::copy(dejavu, folder.filePath(QStringLiteral("DejaVuSans.ttf")))
        || !copyWithFsType(liberation, folder.filePath(QStringLiteral("LiberationSans-Restricted.ttf")), 0x0002)) {
        qCritical("cannot make the test's font folder from %s and %s", qPrintable(dejavu), qPrintable(liberation));
        return 1;
    }
    QFile config(folder.filePath(QStringLiteral("fonts.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                "<fontconfig><dir>%1</dir><cachedir>%1/cache</cachedir></fontconfig>\n")
                     .arg(folder.path())
                     .toUtf8());
    config.close();
    qputenv("FONTCONFIG_FILE", config.fileName().toLocal8Bit());
    QCoreApplication app(argc, argv);
    TestFontFallback test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontfallback.moc"
