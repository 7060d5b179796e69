/*
 * A Qt Test suite that drives a Form1 window through its controls and checks what it shows,
 * appends and prints. Before each test, init makes a current folder holding b.txt and a.txt,
 * builds the form with a Recorder as its print service, runs Form_Load and resets the message-box
 * record. After each test, cleanup deletes the form before the folder. Tests click buttons or call
 * the form's handlers, then read back List1, File1, the fixture's recorded message boxes and the
 * recorded print documents. Data-driven tests pair each _data slot with a slot that reads its rows
 * through QFETCH.
 */
#include "fixture.h"

#include "ui/app.h"
#include "ui/form1.h"
#include "ui/identity.h"

#include "printing/printdocument.h"
#include "printing/printservice.h"

#include "toolkit/controls.h"
#include "toolkit/failure.h"
#include "toolkit/folderviews.h"
#include "toolkit/fonts.h"
#include "toolkit/msgbox.h"
#include "toolkit/names.h"
#include "toolkit/screen.h"
#include "toolkit/textlistmodel.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

// Keeps every document handed to the print service.
struct Recorder : printing::PrintService
{
    // Not owned: it points at the test's own list. Each print call appends a copy of the document,
    // so a test can read exactly what would have gone to the printer.
    QList<printing::PrintDocument> *submitted;
    explicit Recorder(QList<printing::PrintDocument> *s) : submitted(s) { }
    void print(const printing::PrintDocument &doc) override { submitted->push_back(doc); }
};

// A file list whose reading breaks at one entry: entries held in memory cannot
// fail to be read otherwise.
class BreakingFileList : public tk::FileListBox
{
public:
    // The index whose read throws. It starts at 0, so the first entry read fails unless a test
    // sets another index.
    int breakAt = 0;
    using tk::FileListBox::FileListBox;
    // Throws a tk::Error whose text failingAppendEnablesPrintFirst expects to see as the box
    // prompt. Any other index falls through to the base list's reading.
    QString List(int index) const override
    {
        if (index == breakAt)
            throw tk::Error(QStringLiteral("Lettura interrotta."));
        return tk::FileListBox::List(index);
    }
};

// Seventy dashes, the first line of every block the form appends. The block helper and the
// expected print lines both start a block with it.
const QString Separator(70, QLatin1Char('-'));

// Lets the layout rows be written in the form's twips. Left and width go through twipsToPixelsX,
// top and height through twipsToPixelsY, so the expected rectangle is in the same pixels as
// QWidget::geometry.
QRect geometryOf(double l, double t, double w, double h)
{
    return QRect(tk::twipsToPixelsX(l), tk::twipsToPixelsY(t), tk::twipsToPixelsX(w), tk::twipsToPixelsY(h));
}

} // namespace

// Each private slot is one test case. Qt Test runs init before it and cleanup after it, so every
// case starts from a fresh form and folder.
class TestForm1 : public QObject
{
    Q_OBJECT
    std::unique_ptr<fixture::CurrentFolder> folder;
    // Created in init and deleted in cleanup. A test that replaces or closes the window must leave
    // this pointing at the live form, or set it to null so that cleanup's delete does nothing.
    Form1 *form = nullptr;
    // Records every message box shown and supplies the answer returned. init clears the record and
    // answers vbYes, so the print question goes ahead unless a test changes the answer.
    fixture::MessageBoxes boxes;
    // Filled only by the Recorder given to the form in init, and cleared there after loading.
    QList<printing::PrintDocument> submitted;

    // "Stampa", then the print's end: it is sent off the window's thread.
    void clickPrint()
    {
        QTest::mouseClick(form->Command2, Qt::LeftButton);
        // The print ends off the window's thread, so QTRY_VERIFY polls until printPending turns
        // false. Checks made after clickPrint then see the finished job.
        QTRY_VERIFY(!form->printPending());
    }
    QStringList listLines() const
    {
        // Reads List1 one row at a time through List, in row order, so comparisons also check the
        // order of the lines.
        QStringList l;
        for (int i = 0; i < form->List1->ListCount(); ++i)
            l << form->List1->List(i);
        return l;
    }
    QStringList block(const QByteArray &folder, const QStringList &names) const
    {
        // The lines of one appended block: separator, folder as text, a CR LF line, then the
        // names. With two names this gives five lines, the count printButtonStates expects after
        // one add.
        return QStringList{Separator, tk::nameToText(folder), QStringLiteral("\r\n")} + names;
    }

    QWidget *control(const QString &name) const
    {
        QWidget *w = form->findChild<QWidget *>(name);
        // qFatal stops the whole run, so a misspelt name in a data row fails at once instead of
        // dereferencing a null widget.
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }

private slots:
    // Runs once for the whole run; programIdentity checks the names and the decimal comma this
    // sets up.
    void initTestCase() { app::configure(*qApp); }
    void init()
    {
        // The files are created b before a, yet initialState expects a.txt at index 0, so the file
        // list's order does not follow creation order.
        folder = std::make_unique<fixture::CurrentFolder>(QList<QByteArray>{"b.txt", "a.txt"});
        // The form takes the Recorder through a unique_ptr; the list it points at is a test member
        // and outlives every form.
        form = new Form1(std::make_unique<Recorder>(&submitted));
        form->Form_Load();
        // Lets the work started by Form_Load finish before the test body reads the folder views.
        fixture::waitIdle();
        // Boxes shown while loading are dropped, so each test counts only the boxes its own
        // actions raise.
        boxes.shown.clear();
        boxes.answer = tk::vbYes;
        submitted.clear();
    }
    void cleanup()
    {
        // The form goes before the folder is reset, so its folder views are destroyed while the
        // folder they show still exists.
        delete form;
        form = nullptr;
        folder.reset();
    }

    // Each _data slot supplies rows to the test of the same name, which reads the current row with
    // QFETCH.
    void layout_data();
    void layout();
    void colours_data();
    void colours();
    void programIdentity();
    void windowSettings();
    void applicationFontUntouched();
    void initialState();
    void tabOrder();
    void stacking();

    void fontChoice();
    void sizeLeavesHeight_data();
    void sizeLeavesHeight();
    void typedFontNameOnlyReachesPrinter();
    void typedEntryThenLeavingIsNoChoice_data();
    void typedEntryThenLeavingIsNoChoice();
    void realChoiceReachesHandler_data();
    void realChoiceReachesHandler();
    void titleErasedOnEachEntry();
    void closingWithLettersInSizeBox();

    void printButtonStates_data();
    void printButtonStates();
    void blocksFollowEachOther();
    void failingAppendEnablesPrintFirst();
    void treeMovedAfterCarryingOver();
    void folderCannotBeCarriedOver_data();
    void folderCannotBeCarriedOver();
    void threadThatCannotStart_data();
    void threadThatCannotStart();
    void folderWithoutExecutePermissionLists();
    void oddNamesAppendedExactly();
    void moreNamesThanASixteenBitCount();

    void printAnsweredNo();
    void printDocument();
    void printSizeNotANumber();
    void printEmptyTitleAndList();
    void printLongestList();
    void printNameHoldingCrLf();
};

void TestForm1::layout_data()
{
    // One row per control: the name of its parent widget, geometry in twips, visible text, font
    // family, points and boldness, tooltip, and whether its pointer is a bitmap cursor.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("customPointer");

    auto row = [](const char *name, const char *container, QRect g, const char *text, const char *family, double points,
                  bool bold, const char *tip, bool pointer) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(container) << g
                            << QString::fromUtf8(text) << QString::fromLatin1(family) << points << bold
                            << QString::fromUtf8(tip) << pointer;
    };
    // The family most controls use; List1 and the three glyph labels use Arial instead.
    const char *ms = "MS Sans Serif";
    row("Command5", "Form1", geometryOf(240, 6000, 2535, 255), "Cancella tutta la lista >", ms, 8.25, false, "", true);
    row("Text2", "Form1", geometryOf(2880, 5160, 6615, 375), "Dai un titolo alla lista", ms, 12, false,
        "Max  50 caratteri!", false);
    row("Frame2", "Form1", geometryOf(240, 6240, 2535, 1215), "", ms, 8.25, false, "", false);
    row("Combo1", "Frame2", geometryOf(840, 600, 1455, 315), "", ms, 8.25, false, "", false);
    row("Command2", "Frame2", geometryOf(1560, 240, 735, 255), "Stampa", ms, 8.25, false, "", true);
    row("Text1", "Frame2", geometryOf(840, 210, 375, 285), "8", ms, 8.25, false, "", false);
    row("Label2", "Frame2", geometryOf(120, 660, 495, 255), "Font:", ms, 8.25, false, "", false);
    row("Label1", "Frame2", geometryOf(120, 240, 735, 255), "Font Size:", ms, 8.25, false, "", false);
    row("Frame1", "Form1", geometryOf(240, 4800, 9255, 255), "", ms, 8.25, false, "", false);
    row("File1", "Form1", geometryOf(2880, 240, 6615, 4575), "", ms, 8.25, false, "", false);
    row("Command1", "Form1", geometryOf(240, 4155, 2535, 615), "Seleziona cartella >>>", ms, 8.25, false, "", true);
    row("List1", "Form1", geometryOf(2880, 5640, 6615, 1740), "", "Arial", 8.25, false, "", false);
    row("Command4", "Form1", geometryOf(240, 5640, 2535, 255), "Aggiungi alla lista >>>", ms, 8.25, false, "", true);
    row("Dir1", "Form1", geometryOf(240, 1080, 2535, 3015), "", ms, 8.25, false, "", true);
    row("Label7", "Form1", geometryOf(2880, 0, 255, 255), "?", ms, 12, true, "", true);
    // The logo's tooltip must equal identity::creditLine, the same constant the identity checks
    // use.
    row("Image1", "Form1", geometryOf(240, 120, 2250, 1050), "", ms, 8.25, false, identity::creditLine, true);
    row("Label6", "Form1", geometryOf(9000, -15, 255, 615), "=", "Arial", 12, true, "", false);
    row("Label5", "Form1", geometryOf(2280, 5280, 615, 375), "Titolo :", ms, 8.25, false, "", false);
    row("Label4", "Form1", geometryOf(8760, -120, 255, 615), "-", "Arial", 24, false, "Riduci a icona", true);
    row("Label3", "Form1", geometryOf(9240, -45, 255, 495), "x", "Arial", 14.25, true, "Chiudi", true);
}

// Every control in layout_data is checked against its whole row, including that no italic,
// underline or strike-out is set.
void TestForm1::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QString, tooltip);
    QFETCH(bool, customPointer);

    QWidget *w = control(name);
    QCOMPARE(w->parentWidget()->objectName(), container);
    QCOMPARE(w->geometry(), geometry);
    QString shown;
    // The first matching cast decides where the text is read: button text, line edit text, combo
    // current text, label text or group box title. A widget of any other kind leaves shown empty,
    // so its row must give an empty text.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        shown = b->text();
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        shown = e->text();
    else if (auto *c = qobject_cast<QComboBox *>(w))
        shown = c->currentText();
    else if (auto *l = qobject_cast<QLabel *>(w))
        shown = l->text();
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        shown = g->title();
    QCOMPARE(shown, text);
    QCOMPARE(w->font().family(), family);
    QCOMPARE(w->font().pointSizeF(), points);
    QCOMPARE(w->font().bold(), bold);
    QVERIFY(!w->font().italic() && !w->font().underline() && !w->font().strikeOut());
    QCOMPARE(w->toolTip(), tooltip);
    // A custom pointer is recognised only by the Qt::BitmapCursor shape; any standard shape counts
    // as no custom pointer.
    QCOMPARE(w->cursor().shape() == Qt::BitmapCursor, customPointer);
}

void TestForm1::colours_data()
{
    // The edit boxes are expected to take the desktop's inactive tooltip base colour, so this
    // value is read from the application palette rather than fixed.
    const QColor tip = QGuiApplication::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
    const QColor teal(0, 128, 128);
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    // The palette role is stored as int and cast back to QPalette::ColorRole in colours.
    QTest::newRow("Text2 background") << "Text2" << int(QPalette::Base) << tip;
    QTest::newRow("Text1 background") << "Text1" << int(QPalette::Base) << tip;
    QTest::newRow("File1 background") << "File1" << int(QPalette::Base) << tip;
    QTest::newRow("List1 background") << "List1" << int(QPalette::Base) << tip;
    QTest::newRow("Dir1 background") << "Dir1" << int(QPalette::Base) << teal;
    QTest::newRow("Label4 glyph") << "Label4" << int(QPalette::WindowText) << teal;
    QTest::newRow("Label3 glyph") << "Label3" << int(QPalette::WindowText) << teal;
    QTest::newRow("Label6 glyph") << "Label6" << int(QPalette::WindowText) << QColor(128, 128, 128);
    QTest::newRow("Label7 glyph") << "Label7" << int(QPalette::WindowText) << QColor(Qt::white);
}

void TestForm1::colours()
{
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    QCOMPARE(control(name)->palette().color(QPalette::ColorRole(role)), colour);
}

void TestForm1::programIdentity()
{
    QCOMPARE(QApplication::applicationName(), QString::fromUtf8(identity::appName));
    QCOMPARE(QApplication::applicationVersion(), QString::fromUtf8(identity::version));
    QCOMPARE(QApplication::organizationName(), QString::fromUtf8(identity::organisation));
    // A decimal comma is expected, which is why the ",5" row in sizeLeavesHeight_data reads as
    // 0.5.
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
}

void TestForm1::windowSettings()
{
    QCOMPARE(form->size(), QSize(659, 506));
    QCOMPARE(form->windowTitle(), QStringLiteral("Tabulino v1.0"));
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(form->windowType(), Qt::Window); // not a tool window: it counts as the program's window
    QVERIFY(!form->windowIcon().isNull());
    const QStringList names{"Command5", "Text2",  "Frame2", "Combo1",   "Command2", "Text1",    "Label2",
                            "Label1",   "Frame1", "File1",  "Command1", "List1",    "Command4", "Dir1",
                            "Label7",   "Image1", "Label6", "Label5",   "Label4",   "Label3"};
    QStringList found;
    // Widgets without a name and Qt's own children named with a qt_ prefix are skipped, so only
    // the form's controls are counted.
    for (QWidget *w : form->findChildren<QWidget *>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            found << w->objectName();
    QCOMPARE(QSet<QString>(found.cbegin(), found.cend()), QSet<QString>(names.cbegin(), names.cend()));
    // Set equality alone would not notice a name used twice; the count of 20 does.
    QCOMPARE(found.size(), 20);
    // The title box takes at most 50 characters and the size box 2; titleErasedOnEachEntry relies
    // on the 50.
    QCOMPARE(static_cast<tk::TextBox *>(control("Text2"))->maxLength(), 50);
    QCOMPARE(static_cast<tk::TextBox *>(control("Text1"))->maxLength(), 2);
    QVERIFY(static_cast<tk::ComboBox *>(control("Combo1"))->isEditable());
    QCOMPARE(form->List1->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(form->File1->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(!form->Image1->pixmap().isNull());
    QCOMPARE(form->Image1->pixmap().size(), QSize(150, 70));
}

void TestForm1::applicationFontUntouched()
{
    // What other windows and message boxes draw with stays the desktop's.
    const QFont before = QApplication::font();
    // If the desktop font were already MS Sans Serif, the checks below could not tell the form's
    // font from the application's.
    QVERIFY(before.family() != QStringLiteral("MS Sans Serif"));
    delete form;
    // Built with the default constructor, unlike init, to check that building the window alone
    // leaves QApplication::font unchanged.
    form = new Form1;
    QCOMPARE(QApplication::font(), before);
    QCOMPARE(form->font().family(), QStringLiteral("MS Sans Serif"));
    // The child controls carry the family on their own widgets, while QApplication::font stays
    // what it was before.
    QCOMPARE(control("Text1")->font().family(), QStringLiteral("MS Sans Serif"));
}

void TestForm1::initialState()
{
    QVERIFY(!form->Command2->Enabled());
    QCOMPARE(form->List1->ListCount(), 0);
    QCOMPARE(form->Combo1->Text(), QString());
    QCOMPARE(form->Combo1->count(), 3);
    QCOMPARE(form->Combo1->itemText(0), QStringLiteral("Times New Roman"));
    QCOMPARE(form->Combo1->itemText(1), QStringLiteral("MS Sans Serif"));
    QCOMPARE(form->Combo1->itemText(2), QStringLiteral("Arial"));
    QCOMPARE(form->Dir1->Path(), tk::nameToText(folder->path));
    QCOMPARE(form->File1->ListCount(), 2);
    QCOMPARE(form->File1->List(0), QStringLiteral("a.txt"));
}

void TestForm1::tabOrder()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Focus starts on Dir1. Each Tab in the loop must reach the next widget in expected, and the
    // thirteenth Tab returns to Dir1.
    QCOMPARE(QApplication::focusWidget(), form->Dir1);
    // The glyphs and the logo come after the layout's own stops.
    const QList<QWidget *> expected{form->Command4, form->List1,  form->Command5, form->Command1, form->File1,
                                    form->Text1,    form->Combo1, form->Text2,    form->Label3,   form->Label4,
                                    form->Label7,   form->Image1, form->Dir1};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *f = QApplication::focusWidget();
        // The combo's line edit holds the focus for the combo.
        if (f && f->parentWidget() == form->Combo1)
            f = form->Combo1;
        QCOMPARE(f, next);
    }
    // With "Stampa" enabled it takes its turn after the size box.
    form->Command2->Enabled(true);
    form->Text1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Text1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->Command2);
}

void TestForm1::stacking()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Inside the file list's rectangle the file list is in front of the glyphs.
    const QPoint belowClose = form->Label3->geometry().center() + QPoint(0, 8);
    // A point 8 pixels below the close glyph's centre lies inside the file list's rectangle, where
    // both widgets overlap.
    QVERIFY(form->File1->geometry().contains(belowClose));
    QWidget *hit = form->childAt(belowClose);
    // The hit may be a child of File1, such as its viewport, so any descendant counts.
    QVERIFY(hit == form->File1 || form->File1->isAncestorOf(hit));
    // Above it, the glyph takes the click.
    QCOMPARE(form->childAt(form->Label3->geometry().topLeft() + QPoint(8, 6)), form->Label3);
}

void TestForm1::fontChoice()
{
    // Setting the text alone changes nothing; the size applies only once the lost-focus handler
    // runs.
    form->Text1->Text(QStringLiteral("12"));
    form->Text1_LostFocus();
    form->Combo1->setCurrentIndex(0);
    form->Combo1_Click();
    // List1 starts at 1740 twips high. Choosing a font sets it to 1780 and the font size to 12.
    QCOMPARE(form->List1->Height(), 1780.0f);
    QCOMPARE(form->List1->FontName(), QStringLiteral("Times New Roman"));
    QCOMPARE(form->List1->FontSize(), 12.0f);
    // The same entry twice: the same state.
    form->Combo1_Click();
    // A second call leaves 1780 instead of adding another 40, so the height is set to a fixed
    // value each time, not increased.
    QCOMPARE(form->List1->Height(), 1780.0f);
    QCOMPARE(form->List1->FontName(), QStringLiteral("Times New Roman"));
}

void TestForm1::sizeLeavesHeight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("points");
    QTest::addColumn<bool>("fails");
    // Columns: text typed, font size after leaving the box, and whether a message box appears.
    // Failing input keeps the starting size of 8.25, while a valid "8" replaces it with 8.0.
    QTest::newRow("12") << "12" << 12.0f << false;
    QTest::newRow("8 unchanged") << "8" << 8.0f << false;
    QTest::newRow("decimal comma") << ",5" << 0.5f << false;
    QTest::newRow("letters") << "ab" << 8.25f << true;
    QTest::newRow("empty") << "" << 8.25f << true;
    QTest::newRow("zero") << "0" << 8.25f << true;
}

void TestForm1::sizeLeavesHeight()
{
    QFETCH(QString, text);
    QFETCH(float, points);
    QFETCH(bool, fails);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    const float height = form->List1->Height();
    form->Text1->setFocus(Qt::TabFocusReason);
    form->Text1->Text(text);
    // Moving focus to Command4 is what triggers the size box's leaving handler. The height must
    // stay whatever it was, whether the size is taken or refused.
    form->Command4->setFocus(Qt::TabFocusReason); // leaving the box
    QCOMPARE(form->List1->FontSize(), points);
    QCOMPARE(form->List1->Height(), height);
    QCOMPARE(boxes.shown.size(), fails ? 1 : 0);
}

void TestForm1::typedFontNameOnlyReachesPrinter()
{
    form->Command2->Enabled(true);
    // Typing in the combo's line edit runs no handler, so List1 keeps Arial and 1740 twips. Only
    // the print job reads the typed name.
    QTest::keyClicks(form->Combo1->lineEdit(), QStringLiteral("Font Inventato"));
    QCOMPARE(form->List1->FontName(), QStringLiteral("Arial"));
    QCOMPARE(form->List1->Height(), 1740.0f);
    clickPrint();
    QCOMPARE(submitted.size(), 1);
    QCOMPARE(submitted[0].fontName, QStringLiteral("Font Inventato"));
}

void TestForm1::titleErasedOnEachEntry()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(form->Text2->Text(), QStringLiteral("Dai un titolo alla lista"));
    form->Text2->setFocus(Qt::TabFocusReason);
    // Entering by Tab erases the title.
    QCOMPARE(form->Text2->Text(), QString());
    QTest::keyClicks(form->Text2, QStringLiteral("Mio titolo"));
    QCOMPARE(form->Text2->Text(), QStringLiteral("Mio titolo"));
    // Clicking a box that already has focus erases it again. Each entry by the user clears it, not
    // only the first.
    QTest::mouseClick(form->Text2, Qt::LeftButton); // already focused: still erased
    QCOMPARE(form->Text2->Text(), QString());
    QTest::keyClicks(form->Text2, QString(60, QLatin1Char('x')));
    // Sixty characters typed; the box's limit of 50 keeps the first 50.
    QCOMPARE(form->Text2->Text().size(), 50);
    // Another window coming and going does not erase it.
    form->Text2->Text(QStringLiteral("resta"));
    // Focus changes caused by window activation use Qt::ActiveWindowFocusReason. Sending them by
    // hand checks that such changes leave the title untouched.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(form->Text2, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(form->Text2, &in);
    QCOMPARE(form->Text2->Text(), QStringLiteral("resta"));
}

void TestForm1::printAnsweredNo()
{
    // Answering No to the print question must leave exactly one box shown and nothing submitted.
    boxes.answer = tk::vbNo;
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    clickPrint();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].prompt, QStringLiteral("Avvio la stampa su stampante predefinita"));
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Tabulino"));
    QCOMPARE(boxes.shown[0].style, 4);
    QVERIFY(submitted.isEmpty());
}

void TestForm1::printDocument()
{
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    // A font is chosen through the handler, but the size is only typed; the document still carries
    // 12, so printing reads Text1's current text directly.
    form->Combo1->setCurrentIndex(2);
    form->Combo1_Click();
    form->Text1->Text(QStringLiteral("12"));
    const QStringList before{form->List1->List(0), form->List1->List(1)};
    clickPrint();
    QCOMPARE(submitted.size(), 1);
    const printing::PrintDocument &doc = submitted[0];
    QCOMPARE(doc.fontName, QStringLiteral("Arial"));
    QCOMPARE(doc.fontSize, 12.0f);
    // Three header lines (title, empty, 42 hashes), then List1's five lines. The block's CR LF
    // line prints as two empty lines, so five list lines become six printed lines, nine in all.
    const QStringList expected{"Dai un titolo alla lista",
                               "",
                               QString(42, QLatin1Char('#')),
                               QString(70, QLatin1Char('-')),
                               tk::nameToText(folder->path),
                               "",
                               "",
                               "a.txt",
                               "b.txt"};
    QCOMPARE(doc.lines, expected);
    // Nothing changed in the window.
    QCOMPARE(form->List1->ListCount(), 5);
    QCOMPARE(form->List1->List(0), before[0]);
    QVERIFY(form->Command2->Enabled());
    QCOMPARE(form->Text1->Text(), QStringLiteral("12"));
}

void TestForm1::printSizeNotANumber()
{
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    form->Text1->Text(QStringLiteral("x"));
    clickPrint();
    // The question comes first, then the failure; the size "x" stops the job before anything
    // reaches the Recorder.
    QCOMPARE(boxes.shown.size(), 2); // the question, then the failure
    QVERIFY(boxes.shown[1].prompt.contains(QStringLiteral("non è un numero")));
    QCOMPARE(boxes.shown[1].title, QStringLiteral("Tabulino"));
    QVERIFY(submitted.isEmpty());
    // The next job starts afresh.
    form->Text1->Text(QStringLiteral("8"));
    // The failed job must leave nothing pending; the next print with a valid size goes through.
    clickPrint();
    QCOMPARE(submitted.size(), 1);
    QCOMPARE(submitted[0].lines.first(), QStringLiteral("Dai un titolo alla lista"));
}

void TestForm1::printEmptyTitleAndList()
{
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    // Clearing after an add empties the list, but the print button stays enabled, as
    // printButtonStates also shows.
    QTest::mouseClick(form->Command5, Qt::LeftButton);
    QVERIFY(form->Command2->Enabled());
    form->Text2->Text(QString());
    clickPrint();
    QCOMPARE(submitted.size(), 1);
    // An empty title and empty list still print the header: an empty title line, an empty line and
    // the 42 hashes.
    QCOMPARE(submitted[0].lines, (QStringList{"", "", QString(42, QLatin1Char('#'))}));
}

void TestForm1::printLongestList()
{
    // As many lines as a 16-bit count allows: the handler hands every one over, in order.
    QStringList lines;
    // Padding to five digits gives riga-00000 up to riga-32766, 32767 lines in all.
    for (int i = 0; i < 32767; ++i)
        lines << QStringLiteral("riga-%1").arg(i, 5, 10, QLatin1Char('0'));
    for (const QString &l : lines)
        form->List1->AddItem(l);
    // No append happened, so the button is enabled by hand to let the click start a print.
    form->Command2->Enabled(true);
    clickPrint();
    QCOMPARE(boxes.shown.size(), 1); // the question only: no failure
    QCOMPARE(submitted.size(), 1);
    // Header lines first, then every list line in the order it was added.
    QCOMPARE(submitted[0].lines, QStringList({"Dai un titolo alla lista", "", QString(42, QLatin1Char('#'))}) + lines);
}

void TestForm1::typedEntryThenLeavingIsNoChoice_data()
{
    QTest::addColumn<QString>("leaveBy");
    QTest::newRow("Tab") << "tab";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("a click on another control") << "click";
}

void TestForm1::typedEntryThenLeavingIsNoChoice()
{
    QFETCH(QString, leaveBy);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->Combo1->setFocus(Qt::TabFocusReason);
    // A name that equals an entry, typed: typing has no handler.
    QTest::keyClicks(form->Combo1->lineEdit(), QStringLiteral("Times New Roman"));
    // Tab and a click take focus away from the combo; Enter may leave focus in it, so the focus
    // check below is skipped for Enter.
    if (leaveBy == QLatin1String("tab"))
        QTest::keyClick(form->Combo1->lineEdit(), Qt::Key_Tab);
    else if (leaveBy == QLatin1String("enter"))
        QTest::keyClick(form->Combo1->lineEdit(), Qt::Key_Return);
    else
        QTest::mouseClick(form->Text1, Qt::LeftButton);
    if (leaveBy != QLatin1String("enter"))
        QVERIFY(!form->Combo1->hasFocus() && !form->Combo1->lineEdit()->hasFocus());
    // Even though the typed text equals an entry, leaving the box is not a choice: List1 keeps
    // Arial at 1740 and the text stays as typed.
    QCOMPARE(form->List1->Height(), 1740.0f);
    QCOMPARE(form->List1->FontName(), QStringLiteral("Arial"));
    QCOMPARE(form->Combo1->Text(), QStringLiteral("Times New Roman"));
    QVERIFY(boxes.shown.isEmpty());
}

void TestForm1::realChoiceReachesHandler_data()
{
    QTest::addColumn<QString>("chooseBy");
    QTest::addColumn<QString>("chosen");
    // A click picks row 1, MS Sans Serif. Both key paths start with no current entry, so a single
    // Down reaches row 0, Times New Roman.
    QTest::newRow("a click in the open list") << "click"
                                              << "MS Sans Serif";
    QTest::newRow("arrow keys and Enter in the open list") << "popup keys"
                                                           << "Times New Roman";
    QTest::newRow("arrow key on the closed box") << "closed keys"
                                                 << "Times New Roman";
}

void TestForm1::realChoiceReachesHandler()
{
    QFETCH(QString, chooseBy);
    QFETCH(QString, chosen);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->Combo1->setFocus(Qt::TabFocusReason);
    if (chooseBy == QLatin1String("closed keys")) {
        // On the closed box, Down moves from the empty text to the first entry and counts as a
        // choice.
        QTest::keyClick(form->Combo1->lineEdit(), Qt::Key_Down);
    } else {
        form->Combo1->showPopup();
        QAbstractItemView *view = form->Combo1->view();
        QTRY_VERIFY(view->isVisible());
        if (chooseBy == QLatin1String("click")) {
            const QModelIndex entry = view->model()->index(1, 0);
            // Scrolling first keeps the entry's visual rectangle inside the viewport, so the click
            // lands on it.
            view->scrollTo(entry);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
        } else {
            // Clearing the current index makes the single Down land on row 0 rather than the row
            // after some earlier current one.
            view->setCurrentIndex(QModelIndex());
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Return);
        }
        QTRY_VERIFY(!view->isVisible());
    }
    QCOMPARE(form->Combo1->Text(), chosen);
    // A real choice runs the handler: 1780 twips and the chosen family, as in fontChoice.
    QCOMPARE(form->List1->Height(), 1780.0f);
    QCOMPARE(form->List1->FontName(), chosen);
}

void TestForm1::closingWithLettersInSizeBox()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->Text1->setFocus(Qt::TabFocusReason);
    form->Text1->Text(QStringLiteral("ab"));
    // QPointer turns null once the window is deleted, which is how the close is detected.
    QPointer<Form1> closing = form;
    // The click lands inside the close glyph. With letters still in the size box, closing must
    // show no box.
    QTest::mouseClick(form->Label3, Qt::LeftButton, {}, QPoint(6, 8));
    QTRY_VERIFY(closing.isNull());
    // The form is already gone, so cleanup's delete must get null.
    form = nullptr;
    QVERIFY2(boxes.shown.isEmpty(), boxes.shown.isEmpty() ? "" : qPrintable(boxes.shown[0].prompt));
}

void TestForm1::printButtonStates_data()
{
    QTest::addColumn<QString>("actions"); // a: "Aggiungi alla lista >>>", c: "Cancella tutta la lista >"
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("lines");
    QTest::newRow("start") << "" << false << 0;
    // Clearing before any add leaves the button disabled. Once an add has happened, later clears
    // leave it enabled, and each add rebuilds five lines.
    QTest::newRow("clear at start") << "c" << false << 0;
    QTest::newRow("add") << "a" << true << 5;
    QTest::newRow("add, clear") << "ac" << true << 0;
    QTest::newRow("add, clear, clear") << "acc" << true << 0;
    QTest::newRow("add, clear, add") << "aca" << true << 5;
}

void TestForm1::printButtonStates()
{
    QFETCH(QString, actions);
    QFETCH(bool, enabled);
    QFETCH(int, lines);
    for (QChar a : actions)
        QTest::mouseClick(a == u'a' ? form->Command4 : form->Command5, Qt::LeftButton);
    QCOMPARE(form->Command2->Enabled(), enabled);
    QCOMPARE(form->List1->ListCount(), lines);
}

void TestForm1::blocksFollowEachOther()
{
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    // A selected row in the print list does not change where lines go.
    form->List1->setCurrentIndex(form->List1->model()->index(1, 0));
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    const QStringList one = block(folder->path, {"a.txt", "b.txt"});
    // Two identical five-line blocks, ten lines in all.
    QCOMPARE(listLines(), one + one);
}

void TestForm1::failingAppendEnablesPrintFirst()
{
    // A fresh window: nothing was appended before.
    auto *breaking = new BreakingFileList(form);
    // The form now reads its file list through the breaking one, whose first entry throws when
    // Command4's handler reads it.
    form->File1 = breaking;
    fixture::waitIdle(); // its entries are in
    QVERIFY(!form->Command2->Enabled());
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    fixture::waitIdle();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].prompt, QStringLiteral("Lettura interrotta."));
    // The button is enabled even though no line made it into the list: enabling comes before the
    // names are read.
    QVERIFY(form->Command2->Enabled());
    QCOMPARE(form->List1->ListCount(), 0);
}

void TestForm1::treeMovedAfterCarryingOver()
{
    folder->folders({"a", "b"});
    fixture::makeFile(*folder / "a/from-a");
    fixture::makeFile(*folder / "b/from-b");
    form->Dir1->open(*folder / "a");
    // Command1 carries the tree's folder, a, over to the file list.
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    fixture::waitIdle();
    // The tree then moves to b without a new carry-over, so the file list still shows a.
    form->Dir1->open(*folder / "b");
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    fixture::waitIdle();
    // The block names the folder whose names it holds: the file list's, not the tree's.
    QCOMPARE(listLines(), block(*folder / "a", {"from-a"}));
}

void TestForm1::folderCannotBeCarriedOver_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("removed after being opened") << "removed"
                                                << "non esiste più";
    QTest::newRow("no read permission") << "unreadable"
                                        << "permesso negato";
}

void TestForm1::folderCannotBeCarriedOver()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    folder->folders({"target"});
    fixture::makeFile(*folder / "target/inside");
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    const QStringList before = listLines();
    form->Dir1->open(*folder / "target");
    // Either the folder is gone entirely, or it remains without read permission (mode 0311 has no
    // read bit), so opening it for listing fails.
    if (fault == QLatin1String("removed")) {
        ::unlink((*folder / "target/inside").constData());
        // The check makes sure removal succeeded, otherwise the case would not test a missing
        // folder.
        QVERIFY(::rmdir((*folder / "target").constData()) == 0);
    } else {
        ::chmod((*folder / "target").constData(), 0311);
    }
    fixture::asUser([&] {
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        fixture::waitIdle();
    });
    ::chmod((*folder / "target").constData(), 0755);
    QCOMPARE(boxes.shown.size(), 1);
    // Exactly one box, naming why the carry-over failed.
    QVERIFY2(boxes.shown[0].prompt.contains(reason), qPrintable(boxes.shown[0].prompt));
    // The file list keeps its folder and entries; the print list every line.
    QCOMPARE(form->File1->Path(), tk::nameToText(folder->path));
    QCOMPARE(form->File1->ListCount(), 2);
    QCOMPARE(listLines(), before);
    // A block appended now pairs the file list's folder with its own names, never
    // the folder that failed with them.
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    fixture::waitIdle();
    QCOMPARE(listLines(), before + block(folder->path, {"a.txt", "b.txt"}));
}

void TestForm1::threadThatCannotStart_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Seleziona cartella") << "select";
    QTest::newRow("Stampa") << "print";
}

void TestForm1::threadThatCannotStart()
{
    // The system gives no thread for the action's work: it is told like any other
    // failure, nothing waits, and the next try works.
    QFETCH(QString, action);
    folder->folders({"target"});
    fixture::makeFile(*folder / "target/inside");
    form->Dir1->open(*folder / "target");
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    fixture::waitIdle();
    const QStringList before = listLines();
    // Casting one branch gives the conditional operator a common pointer type for the two buttons.
    QAbstractButton *button = action == QLatin1String("select") ? static_cast<QAbstractButton *>(form->Command1)
                                                                : form->Command2;
    // Makes the next one thread start fail, so the first click below cannot start its work.
    tk::testing::failThreadStarts(1);
    QTest::mouseClick(button, Qt::LeftButton);
    fixture::waitIdle();
    const QString failure = boxes.shown.isEmpty() ? QString() : boxes.shown.last().prompt;
    // The failure is told through the last box shown, whose text starts with "Impossibile
    // avviare"; nothing is left pending, and the folder, list and print record are unchanged.
    QVERIFY2(failure.startsWith(QStringLiteral("Impossibile avviare")), qPrintable(failure));
    QVERIFY(!form->printPending());
    QCOMPARE(form->File1->Path(), tk::nameToText(folder->path));
    QCOMPARE(listLines(), before);
    QVERIFY(submitted.isEmpty());

    QTest::mouseClick(button, Qt::LeftButton);
    fixture::waitIdle();
    // The second click gets a thread, and for a print the job ends off the window's thread, so
    // this is polled.
    QTRY_VERIFY(!form->printPending());
    if (action == QLatin1String("select"))
        QCOMPARE(form->File1->Path(), tk::nameToText(*folder / "target"));
    else
        QCOMPARE(submitted.size(), 1);
}

// Names can be read without the right to enter the folder: it lists like any other.
void TestForm1::folderWithoutExecutePermissionLists()
{
    folder->folders({"target"});
    fixture::makeFile(*folder / "target/inside");
    form->Dir1->open(*folder / "target");
    ::chmod((*folder / "target").constData(), 0644);
    fixture::asUser([&] {
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        fixture::waitIdle();
    });
    ::chmod((*folder / "target").constData(), 0755);
    QVERIFY(boxes.shown.isEmpty());
    // The listing succeeds without any box and holds the one file's name.
    QCOMPARE(form->File1->Items(), QStringList{"inside"});
}

void TestForm1::oddNamesAppendedExactly()
{
    fixture::Folder odd;
    // Names that include control characters, leading spaces and bytes outside ASCII; each must be
    // appended and read back to the same bytes.
    const QList<QByteArray> names{"caf\xe9",
                                  "a\r\nb",
                                  "\r\n",
                                  "tab\t",
                                  "  lead",
                                  "\xef\xbf\xbd"
                                  "E9",
                                  "caf\xc3\xa9"};
    odd.files(names);
    form->Dir1->open(odd.path);
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    fixture::waitIdle();
    const QList<tk::ListLine> lines = form->List1->Lines();
    // Three block lines (separator, folder, line break) plus one line per name.
    QCOMPARE(lines.size(), 3 + names.size());
    QCOMPARE(lines[2].kind, tk::ListLine::LineBreak);
    QSet<QByteArray> back;
    for (const tk::ListLine &line : lines.mid(3)) {
        // Every name line is kind Text, even the one named with CR LF; only the block's own third
        // line is a LineBreak.
        QCOMPARE(line.kind, tk::ListLine::Text); // the file named CR LF too
        back.insert(tk::textToName(line.text));
    }
    // Compared as sets, since this test checks the names but not their order.
    QCOMPARE(back, QSet<QByteArray>(names.cbegin(), names.cend()));
}

void TestForm1::moreNamesThanASixteenBitCount()
{
    fixture::Folder big;
    // 32768 files, one more than 32767.
    for (int i = 0; i < 32768; ++i)
        fixture::makeFile(big / ("f" + QByteArray::number(i)));
    form->Dir1->open(big.path);
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    fixture::waitIdle();
    QCOMPARE(form->File1->ListCount(), 32768);
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    QVERIFY(boxes.shown.isEmpty());
    // 32768 names plus the block's 3 lines gives 32771 rows.
    QCOMPARE(form->List1->ListCount(), 32771);
    QCOMPARE(form->List1->List(3), QStringLiteral("f0"));
    // The first name sits after the three block lines at row 3, and the last row, 32770, holds
    // f32767.
    QCOMPARE(form->List1->List(32770), QStringLiteral("f32767"));
    // The model behind the list must agree with ListCount.
    QCOMPARE(form->List1->model()->rowCount(), 32771);
}

void TestForm1::printNameHoldingCrLf()
{
    fixture::Folder odd;
    odd.files({"cr\r\nlf.txt"});
    form->Dir1->open(odd.path);
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    fixture::waitIdle();
    // A one-letter title keeps the expected first line short.
    form->Text2->Text(QStringLiteral("T"));
    clickPrint();
    QCOMPARE(submitted.size(), 1);
    // One name, one line; the block's own CR LF line, two empty lines.
    const QStringList expected{
        "T", "", QString(42, QLatin1Char('#')), Separator, tk::nameToText(odd.path), "", "", "cr\r\nlf.txt"};
    QCOMPARE(submitted[0].lines, expected);
}

// QTEST_MAIN builds the application and runs the slots. Since this class with Q_OBJECT lives in
// the .cpp file, its moc output is included here.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
