// A label made a keyboard action (the glyphs and the logo of the main window): the
// Tab key reaches it, the mouse does not move the focus to it, Enter, Return and
// Space click it, and it describes itself as a named button. A plain label stays
// out of the focus chain and clicks only with the mouse.
#include "toolkit/controls.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

class TestKeyboardLabel : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void describedAsButton();
    void focusStaysOnMouseClick();
};

// Each row gives whether the label gets a keyboard action, the key pressed once Tab has moved
// focus, and how many clicked signals that key must raise: only Return, keypad Enter and Space
// click, and a plain label never clicks, even on Return.
void TestKeyboardLabel::keys_data()
{
    QTest::addColumn<bool>("action");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicks");

    QTest::newRow("Return") << true << int(Qt::Key_Return) << 1;
    QTest::newRow("Enter of the keypad") << true << int(Qt::Key_Enter) << 1;
    QTest::newRow("Space") << true << int(Qt::Key_Space) << 1;
    QTest::newRow("a letter") << true << int(Qt::Key_X) << 0;
    QTest::newRow("Escape") << true << int(Qt::Key_Escape) << 0;
    QTest::newRow("Return on a plain label") << false << int(Qt::Key_Return) << 0;
}

void TestKeyboardLabel::keys()
{
    QFETCH(bool, action);
    QFETCH(int, key);
    QFETCH(int, clicks);

    QWidget window;
    auto *before = new QPushButton(QStringLiteral("prima"), &window);
    auto *label = new tk::Label(QStringLiteral("x"), &window);
    label->move(0, 40);
    if (action)
        label->setKeyboardAction(QStringLiteral("Chiudi"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus starts on the button, so a single Tab lands on the label only when it has an action; a
    // plain label is skipped.
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget() == label, action);

    QSignalSpy clicked(label, &tk::Label::clicked);
    // The key goes to whatever widget holds focus, so with a plain label it never reaches the
    // label and no click is counted.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(clicked.size(), clicks);
}

// The accessible interface of a label with an action reports a Button named by the action text
// rather than the shown glyph, is focusable, and offers a press action that emits clicked once; a
// plain label stays static text named by its own text, not focusable and without a press action.
void TestKeyboardLabel::describedAsButton()
{
    QWidget window;
    auto *glyph = new tk::Label(QStringLiteral("?"), &window);
    auto *plain = new tk::Label(QStringLiteral("Titolo :"), &window);
    glyph->setKeyboardAction(QStringLiteral("Informazioni su Tabulino"));

    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(glyph);
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Informazioni su Tabulino"));
    QVERIFY(button->state().focusable);
    QAccessibleActionInterface *actions = button->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QSignalSpy clicked(glyph, &tk::Label::clicked);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(clicked.size(), 1);

    QAccessibleInterface *text = QAccessible::queryAccessibleInterface(plain);
    QVERIFY(text);
    QCOMPARE(text->role(), QAccessible::StaticText);
    QCOMPARE(text->text(QAccessible::Name), QStringLiteral("Titolo :"));
    QVERIFY(!text->state().focusable);
    QVERIFY(!text->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

// A mouse click on the label must emit clicked once while leaving focus on the line edit.
void TestKeyboardLabel::focusStaysOnMouseClick()
{
    QWidget window;
    auto *box = new QLineEdit(&window);
    auto *label = new tk::Label(QStringLiteral("x"), &window);
    label->move(0, 40);
    // A known 20x20 area, so the click at (5,5) falls inside the label.
    label->resize(20, 20);
    label->setKeyboardAction(QStringLiteral("Chiudi"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus is placed before the click, so the final check shows the click did not take it away.
    box->setFocus(Qt::TabFocusReason);
    QSignalSpy clicked(label, &tk::Label::clicked);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(QApplication::focusWidget(), box);
}

QTEST_MAIN(TestKeyboardLabel)
#include "tst_keyboardlabel.moc"
