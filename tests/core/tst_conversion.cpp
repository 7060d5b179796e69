#include "core/conversion.h"
#include "core/failure.h"

#include <QLocale>
#include <QTest>

class TestConversion : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void numbers_data();
    void numbers();
    void notNumbers_data();
    void notNumbers();
    void roundHalfToEven_data();
    void roundHalfToEven();
    void roundOutOfRange();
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
    QTest::newRow("too large") << "1e60";
    QTest::newRow("nan") << "nan";
}

void TestConversion::notNumbers()
{
    QFETCH(QString, text);
    try {
        core::numberFromText(text);
        QFAIL("converted text that is not a number");
    } catch (const core::Error &e) {
        QVERIFY(e.message().contains(QStringLiteral("non è un numero")));
    }
}

void TestConversion::roundHalfToEven_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("822.5") << 822.5f << 822;
    QTest::newRow("823.5") << 823.5f << 824;
    QTest::newRow("659") << 659.0f << 659;
    QTest::newRow("823.75") << 823.75f << 824;
    QTest::newRow("-2.5") << -2.5f << -2;
    QTest::newRow("0.5") << 0.5f << 0;
}

void TestConversion::roundHalfToEven()
{
    QFETCH(float, value);
    QFETCH(int, rounded);
    QCOMPARE(core::wholePixels(value), rounded);
}

void TestConversion::roundOutOfRange()
{
    QVERIFY_THROWS_EXCEPTION(core::Error, core::wholePixels(3e9f));
    QVERIFY_THROWS_EXCEPTION(core::Error, core::wholePixels(1.0f / 0.0f));
}

QTEST_APPLESS_MAIN(TestConversion)
#include "tst_conversion.moc"
