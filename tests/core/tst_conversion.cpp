/*
 * Checks core::numberFromText with an Italian default locale: one table of texts it must turn into
 * a float, and one it must reject by throwing core::Error whose message holds a fixed Italian
 * phrase.
 */
#include "core/conversion.h"
#include "core/failure.h"

#include <QLocale>
#include <QTest>

class TestConversion : public QObject
{
    Q_OBJECT
private slots:
    // Set once before any row runs, so the comma row tests the locale's decimal separator; the
    // point row then shows that a point is accepted as well.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void numbers_data();
    void numbers();
    void notNumbers_data();
    void notNumbers();
};

void TestConversion::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("value");
    QTest::newRow("integer") << "12" << 12.0f;
    QTest::newRow("italian decimal comma") << "8,5" << 8.5f;
    QTest::newRow("decimal point too") << "8.5" << 8.5f;
    QTest::newRow("leading blank") << " 8" << 8.0f;
    QTest::newRow("trailing blank") << "8 " << 8.0f;
    QTest::newRow("exponent") << "1e1" << 10.0f;
    QTest::newRow("zero") << "0" << 0.0f;
    QTest::newRow("negative") << "-3" << -3.0f;
    QTest::newRow("plus sign") << "+9" << 9.0f;
}

void TestConversion::numbers()
{
    QFETCH(QString, text);
    QFETCH(float, value);
    QCOMPARE(core::numberFromText(text), value);
}

void TestConversion::notNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "  ";
    QTest::newRow("letters") << "ab";
    QTest::newRow("lone minus") << "-";
    QTest::newRow("lone comma") << ",";
    QTest::newRow("trailing letter") << "8a";
    // 1e60 is far beyond a float's range (about 3.4e38), so it is listed with the texts that must
    // be rejected.
    QTest::newRow("too large") << "1e60";
    QTest::newRow("nan") << "nan";
}

void TestConversion::notNumbers()
{
    QFETCH(QString, text);
    try {
        core::numberFromText(text);
        // Reached only when no exception came, so any returned value, even a plausible one, fails
        // the row.
        QFAIL("converted text that is not a number");
    } catch (const core::Error &e) {
        QVERIFY(e.message().contains(QStringLiteral("non è un numero")));
    }
}

QTEST_APPLESS_MAIN(TestConversion)
#include "tst_conversion.moc"
