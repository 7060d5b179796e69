#include "pdfreader.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace pdfreader {

namespace {

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("%1 %2 failed: %3")
                                    .arg(program, arguments.join(QLatin1Char(' ')),
                                         QString::fromLocal8Bit(process.readAllStandardError()))),
                     __FILE__, __LINE__);
        return {};
    }
    return process.readAllStandardOutput();
}

QStringList trimmedPage(const QStringList &rows)
{
    QStringList page;
    for (const QString &row : rows)
        page.append(row.simplified());
    while (!page.isEmpty() && page.first().isEmpty())
        page.removeFirst();
    while (!page.isEmpty() && page.last().isEmpty())
        page.removeLast();
    return page;
}

QString infoField(const QString &pdfPath, const QString &field)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdfPath}));
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

} // namespace

QList<QStringList> pages(const QString &pdfPath)
{
    const QString text = QString::fromUtf8(run(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")}));
    QStringList chunks = text.split(QLatin1Char('\f'));
    if (!chunks.isEmpty() && chunks.last().trimmed().isEmpty())
        chunks.removeLast(); // after the last page's form feed
    QList<QStringList> result;
    for (const QString &chunk : chunks)
        result.append(trimmedPage(chunk.split(QLatin1Char('\n'))));
    return result;
}

QList<QStringList> expectedPages(const QStringList &lines, int linesPerPage)
{
    QList<QStringList> result;
    if (linesPerPage < 1) {
        QTest::qFail("no line fits on a page", __FILE__, __LINE__);
        return result;
    }
    for (qsizetype at = 0; at < lines.size(); at += linesPerPage)
        result.append(trimmedPage(lines.mid(at, linesPerPage)));
    if (result.isEmpty())
        result.append(QStringList());
    return result;
}

int pageCount(const QString &pdfPath)
{
    return infoField(pdfPath, QStringLiteral("Pages")).toInt();
}

QSizeF pageSize(const QString &pdfPath)
{
    // "595 x 842 pts (A4)"
    const QStringList parts = infoField(pdfPath, QStringLiteral("Page size")).split(QLatin1Char(' '));
    if (parts.size() < 3)
        return {};
    return QSizeF(parts[0].toDouble(), parts[2].toDouble());
}

QStringList fontNames(const QString &pdfPath)
{
    const QStringList rows
        = QString::fromUtf8(run(QStringLiteral("pdffonts"), {pdfPath})).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList names;
    for (qsizetype i = 2; i < rows.size(); ++i) // after the heading and its rule
        names.append(rows[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty));
    return names;
}

QList<Word> words(const QString &pdfPath)
{
    QXmlStreamReader xml(
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")}));
    QList<Word> result;
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes a = xml.attributes();
            Word word;
            word.page = page;
            word.box
                = QRectF(QPointF(a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble()),
                         QPointF(a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble()));
            word.text = xml.readElementText();
            result.append(word);
        }
    }
    if (xml.hasError())
        QTest::qFail(qPrintable(QStringLiteral("pdftotext -bbox: ") + xml.errorString()), __FILE__, __LINE__);
    return result;
}

QList<Row> rows(const QString &pdfPath)
{
    // In the reader's own order, which keeps a combining mark after its letter.
    const QList<Word> all = words(pdfPath);
    QList<Row> result;
    QList<Word> row;
    const auto close = [&] {
        if (row.isEmpty())
            return;
        Row r;
        r.page = row.first().page;
        for (const Word &w : std::as_const(row)) {
            // The reader makes a word of a combining mark too: only a gap is a blank.
            if (!r.text.isEmpty() && w.box.left() - r.box.right() > 0.1 * w.box.height())
                r.text += QLatin1Char(' ');
            r.text += w.text;
            r.box = r.box.isNull() ? w.box : r.box.united(w.box);
        }
        result.append(r);
        row.clear();
    };
    for (const Word &w : std::as_const(all)) {
        if (!row.isEmpty()
            && (w.page != row.first().page || w.box.center().y() > row.first().box.bottom()
                || w.box.center().y() < row.first().box.top()))
            close();
        row.append(w);
    }
    close();
    return result;
}

QString toFile(const QByteArray &pdf)
{
    static std::vector<std::unique_ptr<QTemporaryFile>> files;
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tabulino-test-XXXXXX.pdf"));
    if (!file->open() || file->write(pdf) != pdf.size() || !file->flush()) {
        QTest::qFail("cannot write a temporary PDF", __FILE__, __LINE__);
        return {};
    }
    const QString path = file->fileName();
    files.push_back(std::move(file));
    return path;
}

} // namespace pdfreader
