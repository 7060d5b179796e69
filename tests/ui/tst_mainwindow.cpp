/*
 * Drives the main window through its widgets as a user would, and checks its drawn layout,
 * colours, focus order, font and size handling, the building of the print list and what reaches
 * the print service. Each test gets a fresh window from init(), over a current folder holding two
 * files. The window gets a Recorder, so printed documents land in the submitted list instead of on
 * a printer. The boxes fixture records every message box and supplies its answer. A test reads the
 * window's state through parts(form), or by object name through control().
 */
#include "fixture.h"

#include "ui/app.h"
#include "ui/mainwindow.h"
#include "windowparts.h"

#include "printing/printdocument.h"
#include "printing/printservice.h"

#include "toolkit/controls.h"
#include "core/failure.h"
#include "toolkit/folderviews.h"
#include "printing/fonts.h"
#include "toolkit/msgbox.h"
#include "core/names.h"
#include "core/textlistmodel.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace {

// Keeps every document handed to the print service.
struct Recorder : printing::PrintService
{
    // Borrowed pointer to the test's own list: the list outlives every window that owns a
    // Recorder, because cleanup() deletes the window first.
    QList<printing::PrintDocument> *submitted;
    explicit Recorder(QList<printing::PrintDocument> *s) : submitted(s) { }
    // Records a copy of each document, so a test can compare font name, size and lines after the
    // window has finished printing.
    void print(const printing::PrintDocument &doc) override { submitted->push_back(doc); }
};

// Seventy dashes, the first line of every block the window appends; block() and the print
// expectations rely on this exact length.
const QString Separator(70, QLatin1Char('-'));

} // namespace

// Each private slot is run by QTest with init() before and cleanup() after, so every test starts
// from a newly loaded window and empty records.
class TestMainWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<fixture::CurrentFolder> folder;
    // Owned by the test: created in init() and deleted in cleanup(). Tests that close or replace
    // the window must leave this pointing at a live window or at null.
    MainWindow *form = nullptr;
    // Holds the message boxes shown, in order, and the answer returned to the next question;
    // init() resets both.
    fixture::MessageBoxes boxes;
    // Filled by the Recorder the window owns; cleared in init() so counts are per test.
    QList<printing::PrintDocument> submitted;

    // "Stampa", then the print's end: it is sent off the window's thread.
    void clickPrint()
    {
        // The print's end is reached off the window's thread, so the click alone cannot tell when
        // it is done.
        QTest::mouseClick(parts(form).printButton, Qt::LeftButton);
        // Polls the event loop until the window reports no print pending; otherwise checks on
        // submitted or on boxes could run before the work ends.
        QTRY_VERIFY(!form->printPending());
    }
    // Reads the print list's lines as shown, top to bottom, for comparison with block() results.
    QStringList listLines() const
    {
        QStringList l;
        for (int i = 0; i < parts(form).printList->count(); ++i)
            l << parts(form).printList->lineText(i);
        return l;
    }
    // Expected lines for one appended folder: separator, the folder's path as text, a line break
    // entry, then each name. For two names this gives five lines, which printButtonStates counts.
    QStringList block(const QByteArray &folder, const QStringList &names) const
    {
        return QStringList{Separator, core::nameToText(folder), QStringLiteral("\r\n")} + names;
    }

    // Finds a widget by object name anywhere under the window.
    QWidget *control(const QString &name) const
    {
        QWidget *w = form->findChild<QWidget *>(name);
        // qFatal stops the whole run, so a misspelt name in a data table shows at once instead of
        // as a null dereference.
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }

private slots:
    // Applies the program's application-wide setup once, before any window is built.
    void initTestCase() { app::configure(*qApp); }
    void init()
    {
        // Files are created as "b.txt" then "a.txt"; initialState shows the file list puts "a.txt"
        // first anyway.
        folder = std::make_unique<fixture::CurrentFolder>(QList<QByteArray>{"b.txt", "a.txt"});
        // The window takes ownership of the Recorder; it writes into this test's submitted list.
        form = new MainWindow(std::make_unique<Recorder>(&submitted));
        form->load();
        // Lets the loading work finish before any test looks at the lists.
        fixture::waitIdle();
        // Anything the load showed is dropped, so each test counts only its own boxes and the
        // question is answered Yes unless the test says otherwise.
        boxes.shown.clear();
        boxes.answer = tk::MessageAnswer::Yes;
        submitted.clear();
    }
    void cleanup()
    {
        // The window goes before the folder it lists. delete on null does nothing, which covers
        // tests that set form to null after the window closed itself.
        delete form;
        form = nullptr;
        folder.reset();
    }

    void layout_data();
    void layout();
    void colours_data();
    void colours();
    void windowSettings();
    void applicationFontUntouched();
    void initialState();
    void tabOrder();
    void stacking();

    void fontChoice();
    void sizeLeavesHeight_data();
    void sizeLeavesHeight();
    void typedEntryThenLeavingIsNoChoice_data();
    void typedEntryThenLeavingIsNoChoice();
    void realChoiceReachesHandler_data();
    void realChoiceReachesHandler();
    void titleErasedOnEachEntry();
    void closingWithLettersInSizeBox();
    void oneSizeMessagePerClick_data();
    void oneSizeMessagePerClick();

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

    void print_data();
    void print();
};

// One row per named control. The geometry is relative to the control's parent, and the container
// is that parent's object name.
void TestMainWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("customPointer");

    // Pixels at 96 dots per inch (15 twips each), worked out by hand from the
    // window's drawing: a child of the print settings frame from the frame's corner.
    auto row = [](const char *name, const char *container, QRect g, const char *text, const char *family, double points,
                  bool bold, const char *tip, bool pointer) {
        // The row's tag is the control name, so a failing row names the widget it concerns.
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(container) << g
                            << QString::fromUtf8(text) << QString::fromLatin1(family) << points << bold
                            << QString::fromUtf8(tip) << pointer;
    };
    // The font given to nearly every control; only the print list and three glyph labels differ.
    const char *ms = "MS Sans Serif";
    row("clearListButton", "MainWindow", QRect(16, 400, 169, 17), "Cancella tutta la lista >", ms, 8.25, false, "", true);
    row("titleBox", "MainWindow", QRect(192, 344, 441, 25), "Dai un titolo alla lista", ms, 12, false,
        "Max  50 caratteri!", false);
    row("printSettingsFrame", "MainWindow", QRect(16, 416, 169, 81), "", ms, 8.25, false, "", false);
    row("fontBox", "printSettingsFrame", QRect(56, 40, 97, 21), "", ms, 8.25, false, "", false);
    row("printButton", "printSettingsFrame", QRect(104, 16, 49, 17), "Stampa", ms, 8.25, false, "", true);
    row("fontSizeBox", "printSettingsFrame", QRect(56, 14, 25, 19), "8", ms, 8.25, false, "", false);
    row("fontLabel", "printSettingsFrame", QRect(8, 44, 33, 17), "Font:", ms, 8.25, false, "", false);
    row("fontSizeLabel", "printSettingsFrame", QRect(8, 16, 49, 17), "Font Size:", ms, 8.25, false, "", false);
    row("ruleFrame", "MainWindow", QRect(16, 320, 617, 17), "", ms, 8.25, false, "", false);
    row("fileList", "MainWindow", QRect(192, 16, 441, 305), "", ms, 8.25, false, "", false);
    row("selectFolderButton", "MainWindow", QRect(16, 277, 169, 41), "Seleziona cartella >>>", ms, 8.25, false, "", true);
    row("printList", "MainWindow", QRect(192, 376, 441, 116), "", "Arial", 8.25, false, "", false);
    row("appendButton", "MainWindow", QRect(16, 376, 169, 17), "Aggiungi alla lista >>>", ms, 8.25, false, "", true);
    row("folderTree", "MainWindow", QRect(16, 72, 169, 201), "", ms, 8.25, false, "", true);
    row("aboutLabel", "MainWindow", QRect(192, 0, 17, 17), "?", ms, 12, true, "", true);
    row("logo", "MainWindow", QRect(16, 8, 150, 70), "", ms, 8.25, false, "\u00a9 2026 gli autori di Tabulino", true);
    row("decorationLabel", "MainWindow", QRect(600, -1, 17, 41), "=", "Arial", 12, true, "", false);
    row("titleLabel", "MainWindow", QRect(152, 352, 41, 25), "Titolo :", ms, 8.25, false, "", false);
    row("minimiseLabel", "MainWindow", QRect(584, -8, 17, 41), "-", "Arial", 24, false, "Riduci a icona", true);
    row("closeLabel", "MainWindow", QRect(616, -3, 17, 33), "x", "Arial", 14.25, true, "Chiudi", true);
}

// Checks one control's parent, geometry, visible text, font, tooltip and cursor against its row.
void TestMainWindow::layout()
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
    // The visible text is read according to the control's type. Widgets with no text (frames,
    // lists, the logo) leave it empty and match rows with "".
    QString shown;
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
    // No row asks for italic, underline or strike-out, so these are checked for every control.
    QVERIFY(!w->font().italic() && !w->font().underline() && !w->font().strikeOut());
    QCOMPARE(w->toolTip(), tooltip);
    // A custom pointer shows up as a bitmap cursor; every other shape counts as the standard
    // pointer.
    QCOMPARE(w->cursor().shape() == Qt::BitmapCursor, customPointer);
}

void TestMainWindow::colours_data()
{
    // The inactive tooltip background of the application palette, which the four text areas must
    // use as their base.
    const QColor tip = QGuiApplication::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
    const QColor teal(0, 128, 128);
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("titleBox background") << "titleBox" << int(QPalette::Base) << tip;
    QTest::newRow("fontSizeBox background") << "fontSizeBox" << int(QPalette::Base) << tip;
    QTest::newRow("fileList background") << "fileList" << int(QPalette::Base) << tip;
    QTest::newRow("printList background") << "printList" << int(QPalette::Base) << tip;
    QTest::newRow("folderTree background") << "folderTree" << int(QPalette::Base) << teal;
    QTest::newRow("minimiseLabel glyph") << "minimiseLabel" << int(QPalette::WindowText) << teal;
    QTest::newRow("closeLabel glyph") << "closeLabel" << int(QPalette::WindowText) << teal;
    QTest::newRow("decorationLabel glyph") << "decorationLabel" << int(QPalette::WindowText) << QColor(128, 128, 128);
    QTest::newRow("aboutLabel glyph") << "aboutLabel" << int(QPalette::WindowText) << QColor(Qt::white);
}

void TestMainWindow::colours()
{
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    // The role is stored as an int in the table and cast back to look up the palette colour.
    QCOMPARE(control(name)->palette().color(QPalette::ColorRole(role)), colour);
}

void TestMainWindow::windowSettings()
{
    // The window is 659 by 506 pixels with no frame, so its own glyph labels stand in for the
    // title bar buttons.
    QCOMPARE(form->size(), QSize(659, 506));
    QCOMPARE(form->windowTitle(), QStringLiteral("Tabulino v1.0"));
    QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(form->windowType(), Qt::Window); // not a tool window: it counts as the program's window
    QVERIFY(!form->windowIcon().isNull());
    const QStringList names{"clearListButton", "titleBox",  "printSettingsFrame", "fontBox",   "printButton", "fontSizeBox",    "fontLabel",
                            "fontSizeLabel",   "ruleFrame", "fileList",  "selectFolderButton", "printList",    "appendButton", "folderTree",
                            "aboutLabel",   "logo", "decorationLabel", "titleLabel",   "minimiseLabel",   "closeLabel"};
    QStringList found;
    // Qt's internal children (names starting with "qt_") and unnamed helpers are skipped, so only
    // the window's own controls count.
    for (QWidget *w : form->findChildren<QWidget *>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            found << w->objectName();
    // The set comparison ignores order and duplicates; the count check on the next line catches a
    // name used twice.
    QCOMPARE(QSet<QString>(found.cbegin(), found.cend()), QSet<QString>(names.cbegin(), names.cend()));
    QCOMPARE(found.size(), 20);
    // Entry limits: 50 characters for the title and two digits for the font size.
    QCOMPARE(static_cast<tk::LineEdit *>(control("titleBox"))->maxLength(), 50);
    QCOMPARE(static_cast<tk::LineEdit *>(control("fontSizeBox"))->maxLength(), 2);
    QVERIFY(static_cast<tk::ComboBox *>(control("fontBox"))->isEditable());
    QCOMPARE(parts(form).printList->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(parts(form).fileList->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The logo must carry a 150 by 70 pixmap, the same size as its drawn rectangle.
    QVERIFY(!parts(form).logo->pixmap().isNull());
    QCOMPARE(parts(form).logo->pixmap().size(), QSize(150, 70));
}

void TestMainWindow::applicationFontUntouched()
{
    // What other windows and message boxes draw with stays the desktop's.
    const QFont before = QApplication::font();
    // If the desktop font were already this family, the equality check below could not show a
    // change, so the test would prove nothing.
    QVERIFY(before.family() != QStringLiteral("MS Sans Serif"));
    // Replaced by a window built with the default constructor, which cleanup() deletes like any
    // other.
    delete form;
    form = new MainWindow;
    // The window sets its font on itself, not on the application, while its children still inherit
    // it.
    QCOMPARE(QApplication::font(), before);
    QCOMPARE(form->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(control("fontSizeBox")->font().family(), QStringLiteral("MS Sans Serif"));
}

void TestMainWindow::initialState()
{
    // A fresh window cannot print, and its print list is empty.
    QVERIFY(!parts(form).printButton->isEnabled());
    QCOMPARE(parts(form).printList->count(), 0);
    // The font box starts with no text and three fixed entries, in the order checked below.
    QCOMPARE(parts(form).fontBox->text(), QString());
    QCOMPARE(parts(form).fontBox->count(), 3);
    QCOMPARE(parts(form).fontBox->itemText(0), QStringLiteral("Times New Roman"));
    QCOMPARE(parts(form).fontBox->itemText(1), QStringLiteral("MS Sans Serif"));
    QCOMPARE(parts(form).fontBox->itemText(2), QStringLiteral("Arial"));
    // The tree and the file list both start at the current folder; its two files are listed
    // sorted.
    QCOMPARE(parts(form).folderTree->path(), core::nameToText(folder->path));
    QCOMPARE(parts(form).fileList->count(), 2);
    QCOMPARE(parts(form).fileList->lineText(0), QStringLiteral("a.txt"));
}

void TestMainWindow::tabOrder()
{
    // Focus needs a shown, active window; the first stop is the folder tree.
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(QApplication::focusWidget(), parts(form).folderTree);
    // The glyphs and the logo come after the layout's own stops.
    const QList<QWidget *> expected{parts(form).appendButton, parts(form).printList,  parts(form).clearListButton, parts(form).selectFolderButton, parts(form).fileList,
                                    parts(form).fontSizeBox,    parts(form).fontBox, parts(form).titleBox,    parts(form).closeLabel,   parts(form).minimiseLabel,
                                    parts(form).aboutLabel,   parts(form).logo, parts(form).folderTree};
    // Each Tab must land on the next expected widget; the list ends back on the tree, so the order
    // closes into a loop. The disabled "Stampa" is skipped.
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *f = QApplication::focusWidget();
        // The combo's line edit holds the focus for the combo.
        if (f && f->parentWidget() == parts(form).fontBox)
            f = parts(form).fontBox;
        QCOMPARE(f, next);
    }
    // With "Stampa" enabled it takes its turn after the size box.
    parts(form).printButton->setEnabled(true);
    // Once enabled, the print button sits between the size box and the font box.
    parts(form).fontSizeBox->setFocus(Qt::TabFocusReason);
    QTest::keyClick(parts(form).fontSizeBox, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), parts(form).printButton);
}

void TestMainWindow::stacking()
{
    // childAt works from the widgets' stacking order, which needs the window exposed.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // Inside the file list's rectangle the file list is in front of the glyphs.
    const QPoint belowClose = parts(form).closeLabel->geometry().center() + QPoint(0, 8);
    // Worked numbers: the close glyph spans (616,-3) to (633,30), so its centre plus 8 is near
    // (624,21). That lies inside the file list, which spans (192,16) to (633,321).
    QVERIFY(parts(form).fileList->geometry().contains(belowClose));
    QWidget *hit = form->childAt(belowClose);
    // The hit may be the list's viewport, a child of the list, so either answer passes.
    QVERIFY(hit == parts(form).fileList || parts(form).fileList->isAncestorOf(hit));
    // Above it, the glyph takes the click.
    QCOMPARE(form->childAt(parts(form).closeLabel->geometry().topLeft() + QPoint(8, 6)), parts(form).closeLabel);
}

// Sets the size, then emits the signals the handlers listen to directly, without going through
// user input.
void TestMainWindow::fontChoice()
{
    parts(form).fontSizeBox->setText(QStringLiteral("12"));
    emit parts(form).fontSizeBox->focusLost();
    parts(form).fontBox->setCurrentIndex(0);
    emit parts(form).fontBox->chosen();
    // Choosing a font resizes the list from its drawn 116 pixels (1740 twips) to 119 (1780 twips).
    QCOMPARE(parts(form).printList->height(), 119); // 1780 twips at 15 to a pixel, 118.67 rounded
    QCOMPARE(parts(form).printList->fontName(), QStringLiteral("Times New Roman"));
    // The size entered earlier, 12, is applied together with the font.
    QCOMPARE(parts(form).printList->fontSize(), 12.0f);
    // The same entry twice: the same state.
    emit parts(form).fontBox->chosen();
    QCOMPARE(parts(form).printList->height(), 119); // 1780 twips at 15 to a pixel, 118.67 rounded
    QCOMPARE(parts(form).printList->fontName(), QStringLiteral("Times New Roman"));
}

// Valid entries set the list's font size. Invalid ones keep the starting 8.25 and show one box. A
// leading comma reads as a decimal: ",5" becomes 0.5.
void TestMainWindow::sizeLeavesHeight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("points");
    QTest::addColumn<bool>("fails");
    QTest::newRow("12") << "12" << 12.0f << false;
    QTest::newRow("8 unchanged") << "8" << 8.0f << false;
    QTest::newRow("decimal comma") << ",5" << 0.5f << false;
    QTest::newRow("letters") << "ab" << 8.25f << true;
    QTest::newRow("empty") << "" << 8.25f << true;
    QTest::newRow("zero") << "0" << 8.25f << true;
}

// Leaving the size box changes the list's font size only; its height must stay where it was.
void TestMainWindow::sizeLeavesHeight()
{
    QFETCH(QString, text);
    QFETCH(float, points);
    QFETCH(bool, fails);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    const int height = parts(form).printList->height();
    parts(form).fontSizeBox->setFocus(Qt::TabFocusReason);
    parts(form).fontSizeBox->setText(text);
    // The focus moving to another control is what triggers the size check.
    parts(form).appendButton->setFocus(Qt::TabFocusReason); // leaving the box
    QCOMPARE(parts(form).printList->fontSize(), points);
    QCOMPARE(parts(form).printList->height(), height);
    QCOMPARE(boxes.shown.size(), fails ? 1 : 0);
}

// Each entry into the title box by focus or click erases it; a window switch does not.
void TestMainWindow::titleErasedOnEachEntry()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // The box starts with its prompt text, which the first focus-in removes.
    QCOMPARE(parts(form).titleBox->text(), QStringLiteral("Dai un titolo alla lista"));
    parts(form).titleBox->setFocus(Qt::TabFocusReason);
    QCOMPARE(parts(form).titleBox->text(), QString());
    QTest::keyClicks(parts(form).titleBox, QStringLiteral("Mio titolo"));
    QCOMPARE(parts(form).titleBox->text(), QStringLiteral("Mio titolo"));
    // A click on the box that already has the focus still counts as an entry.
    QTest::mouseClick(parts(form).titleBox, Qt::LeftButton); // already focused: still erased
    QCOMPARE(parts(form).titleBox->text(), QString());
    // Sixty typed characters are cut to 50 by the box's maximum length.
    QTest::keyClicks(parts(form).titleBox, QString(60, QLatin1Char('x')));
    QCOMPARE(parts(form).titleBox->text().size(), 50);
    // Another window coming and going does not erase it.
    parts(form).titleBox->setText(QStringLiteral("resta"));
    // Focus events with ActiveWindowFocusReason stand for another window coming and going; they
    // must leave "resta" in place.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(parts(form).titleBox, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(parts(form).titleBox, &in);
    QCOMPARE(parts(form).titleBox->text(), QStringLiteral("resta"));
}

void TestMainWindow::typedEntryThenLeavingIsNoChoice_data()
{
    QTest::addColumn<QString>("leaveBy");
    QTest::newRow("Tab") << "tab";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("a click on another control") << "click";
}

// Typing an entry's exact name and leaving the box, by any of the three ways, must not apply the
// font. The list keeps height 116 and its starting family.
void TestMainWindow::typedEntryThenLeavingIsNoChoice()
{
    QFETCH(QString, leaveBy);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    parts(form).fontBox->setFocus(Qt::TabFocusReason);
    // A name that equals an entry, typed: typing has no handler.
    QTest::keyClicks(parts(form).fontBox->lineEdit(), QStringLiteral("Times New Roman"));
    if (leaveBy == QLatin1String("tab"))
        QTest::keyClick(parts(form).fontBox->lineEdit(), Qt::Key_Tab);
    else if (leaveBy == QLatin1String("enter"))
        QTest::keyClick(parts(form).fontBox->lineEdit(), Qt::Key_Return);
    else
        QTest::mouseClick(parts(form).fontSizeBox, Qt::LeftButton);
    // Enter leaves the focus in the box, so the focus check is skipped for that row.
    if (leaveBy != QLatin1String("enter"))
        QVERIFY(!parts(form).fontBox->hasFocus() && !parts(form).fontBox->lineEdit()->hasFocus());
    QCOMPARE(parts(form).printList->height(), 116); // as drawn: 1740 twips at 15 to a pixel
    QCOMPARE(parts(form).printList->fontName(), QStringLiteral("Arial"));
    QCOMPARE(parts(form).fontBox->text(), QStringLiteral("Times New Roman"));
    // No box is shown either: an unknown or typed name gives no message here.
    QVERIFY(boxes.shown.isEmpty());
}

// Each way of choosing must reach the handler. The click picks entry 1; both key routes move down
// from no entry to entry 0.
void TestMainWindow::realChoiceReachesHandler_data()
{
    QTest::addColumn<QString>("chooseBy");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("a click in the open list") << "click"
                                              << "MS Sans Serif";
    QTest::newRow("arrow keys and Enter in the open list") << "popup keys"
                                                           << "Times New Roman";
    QTest::newRow("arrow key on the closed box") << "closed keys"
                                                 << "Times New Roman";
}

void TestMainWindow::realChoiceReachesHandler()
{
    QFETCH(QString, chooseBy);
    QFETCH(QString, chosen);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    parts(form).fontBox->setFocus(Qt::TabFocusReason);
    if (chooseBy == QLatin1String("closed keys")) {
        // A Down arrow on the closed, empty box moves to the first entry and counts as a choice.
        QTest::keyClick(parts(form).fontBox->lineEdit(), Qt::Key_Down);
    } else {
        parts(form).fontBox->showPopup();
        QAbstractItemView *view = parts(form).fontBox->view();
        // The popup opens through the event loop, so its visibility is polled.
        QTRY_VERIFY(view->isVisible());
        if (chooseBy == QLatin1String("click")) {
            // The entry is scrolled into view before clicking, so its visual rectangle is on
            // screen.
            const QModelIndex entry = view->model()->index(1, 0);
            view->scrollTo(entry);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
        } else {
            // Starting from no current entry makes one Down land on entry 0.
            view->setCurrentIndex(QModelIndex());
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Return);
        }
        // The popup closing marks the end of the choice; checks before that could see the old
        // state.
        QTRY_VERIFY(!view->isVisible());
    }
    QCOMPARE(parts(form).fontBox->text(), chosen);
    // A real choice applies both the font and the 119-pixel height.
    QCOMPARE(parts(form).printList->height(), 119); // 1780 twips at 15 to a pixel, 118.67 rounded
    QCOMPARE(parts(form).printList->fontName(), chosen);
}

void TestMainWindow::oneSizeMessagePerClick_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("focusAwayAndBack");
    QTest::newRow("lettere") << QStringLiteral("x") << false;
    QTest::newRow("vuota") << QString() << false;
    // The tell belongs to the press that took the focus from the size box: once the
    // focus has moved on, a press on "Stampa" tells it again.
    QTest::newRow("lettere, fuoco altrove e di nuovo su Stampa") << QStringLiteral("x") << true;
}

// Messages are told by the size check, so one bad size must not yield two boxes for one press.
void TestMainWindow::oneSizeMessagePerClick()
{
    // Tab from a size that is not a number to "Stampa", then Space: the size box
    // tells of it as it loses the focus, and the print does not tell it again. The
    // next press tells it once, from the print.
    QFETCH(QString, size);
    QFETCH(bool, focusAwayAndBack);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    parts(form).printButton->setEnabled(true);
    parts(form).fontSizeBox->setFocus(Qt::TabFocusReason);
    parts(form).fontSizeBox->setText(size);
    // Tab out of the size box runs its check and shows the first box.
    QTest::keyClick(parts(form).fontSizeBox, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), parts(form).printButton);
    QCOMPARE(boxes.shown.size(), 1);
    // Moving the focus away and back shows no further box; it only ends the first press's claim on
    // the message.
    if (focusAwayAndBack) {
        parts(form).fileList->setFocus(Qt::MouseFocusReason);
        parts(form).printButton->setFocus(Qt::MouseFocusReason);
        QCOMPARE(boxes.shown.size(), 1);
    }
    // Only boxes with an Ok button count as failures, which leaves out the Yes/No print question.
    // Worked example: without the move away, press 1 gives 0 and press 2 gives 1; with it, both
    // presses give 1.
    for (int press = 1; press <= 2; ++press) {
        boxes.shown.clear();
        QTest::keyClick(parts(form).printButton, Qt::Key_Space);
        fixture::waitIdle();
        QStringList failures;
        for (const tk::MessageBoxCall &c : boxes.shown)
            if (c.buttons == tk::MessageButtons::Ok)
                failures << c.prompt;
        QCOMPARE(failures.size(), press == 1 && !focusAwayAndBack ? 0 : 1);
    }
}

// Closing the window while the size box holds letters must show no message.
void TestMainWindow::closingWithLettersInSizeBox()
{
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));
    parts(form).fontSizeBox->setFocus(Qt::TabFocusReason);
    parts(form).fontSizeBox->setText(QStringLiteral("ab"));
    // QPointer turns null when the window is destroyed, which shows the close click deletes it.
    QPointer<MainWindow> closing = form;
    // (6,8) inside the label lands on the glyph.
    QTest::mouseClick(parts(form).closeLabel, Qt::LeftButton, {}, QPoint(6, 8));
    QTRY_VERIFY(closing.isNull());
    // Set to null so cleanup() does not delete it a second time.
    form = nullptr;
    QVERIFY2(boxes.shown.isEmpty(), boxes.shown.isEmpty() ? "" : qPrintable(boxes.shown[0].prompt));
}

void TestMainWindow::printButtonStates_data()
{
    // Each character is one click, run in order. An append on the two-file folder adds five lines;
    // once any append has happened, "Stampa" stays enabled after clears.
    QTest::addColumn<QString>("actions"); // a: "Aggiungi alla lista >>>", c: "Cancella tutta la lista >"
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("lines");
    QTest::newRow("start") << "" << false << 0;
    QTest::newRow("clear at start") << "c" << false << 0;
    QTest::newRow("add") << "a" << true << 5;
    QTest::newRow("add, clear") << "ac" << true << 0;
    QTest::newRow("add, clear, clear") << "acc" << true << 0;
    QTest::newRow("add, clear, add") << "aca" << true << 5;
}

void TestMainWindow::printButtonStates()
{
    QFETCH(QString, actions);
    QFETCH(bool, enabled);
    QFETCH(int, lines);
    for (QChar a : actions)
        QTest::mouseClick(a == u'a' ? parts(form).appendButton : parts(form).clearListButton, Qt::LeftButton);
    QCOMPARE(parts(form).printButton->isEnabled(), enabled);
    QCOMPARE(parts(form).printList->count(), lines);
}

// A second append goes after the first block even with row 1 selected, so the two blocks follow
// each other in order.
void TestMainWindow::blocksFollowEachOther()
{
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    // A selected row in the print list does not change where lines go.
    parts(form).printList->setCurrentIndex(parts(form).printList->model()->index(1, 0));
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    const QStringList one = block(folder->path, {"a.txt", "b.txt"});
    QCOMPARE(listLines(), one + one);
}

// A failing append still enables printing, and it adds no lines.
void TestMainWindow::failingAppendEnablesPrintFirst()
{
    // A fresh window: nothing was appended before.
    QVERIFY(!parts(form).printButton->isEnabled());
    // The file list's lines break when the handler reads them, through the handler's
    // own failure path: lines held in memory cannot fail to be read otherwise.
    core::testing::failNextLines(QStringLiteral("Lettura interrotta."));
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    fixture::waitIdle();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].prompt, QStringLiteral("Lettura interrotta."));
    QVERIFY(parts(form).printButton->isEnabled());
    QCOMPARE(parts(form).printList->count(), 0);
}

// Select loads folder "a" into the file list; the tree then moves to "b" before appending.
void TestMainWindow::treeMovedAfterCarryingOver()
{
    folder->folders({"a", "b"});
    fixture::makeFile(*folder / "a/from-a");
    fixture::makeFile(*folder / "b/from-b");
    parts(form).folderTree->open(*folder / "a");
    QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
    fixture::waitIdle();
    parts(form).folderTree->open(*folder / "b");
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    fixture::waitIdle();
    // The block names the folder whose names it holds: the file list's, not the tree's.
    QCOMPARE(listLines(), block(*folder / "a", {"from-a"}));
}

// Two ways a folder opened in the tree can fail to load: it was removed, or it cannot be read.
// Each row gives the text the box must contain.
void TestMainWindow::folderCannotBeCarriedOver_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("removed after being opened") << "removed"
                                                << "non esiste più";
    QTest::newRow("no read permission") << "unreadable"
                                        << "permesso negato";
}

void TestMainWindow::folderCannotBeCarriedOver()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    folder->folders({"target"});
    fixture::makeFile(*folder / "target/inside");
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    // Snapshot of the print list after one append, to show the failed select does not touch it.
    const QStringList before = listLines();
    parts(form).folderTree->open(*folder / "target");
    if (fault == QLatin1String("removed")) {
        ::unlink((*folder / "target/inside").constData());
        QVERIFY(::rmdir((*folder / "target").constData()) == 0);
    } else {
        ::chmod((*folder / "target").constData(), 0311);
    }
    // The click runs inside fixture::asUser, for the permission change to take effect on the
    // listing.
    fixture::asUser([&] {
        QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
        fixture::waitIdle();
    });
    ::chmod((*folder / "target").constData(), 0755);
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY2(boxes.shown[0].prompt.contains(reason), qPrintable(boxes.shown[0].prompt));
    // The file list keeps its folder and entries; the print list every line.
    QCOMPARE(parts(form).fileList->path(), core::nameToText(folder->path));
    QCOMPARE(parts(form).fileList->count(), 2);
    QCOMPARE(listLines(), before);
    // A block appended now pairs the file list's folder with its own names, never
    // the folder that failed with them.
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    fixture::waitIdle();
    QCOMPARE(listLines(), before + block(folder->path, {"a.txt", "b.txt"}));
}

void TestMainWindow::threadThatCannotStart_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Seleziona cartella") << "select";
    QTest::newRow("Stampa") << "print";
}

// One refused thread start is injected. The failed action must not leave a print pending, change
// the file list or print list, or submit anything.
void TestMainWindow::threadThatCannotStart()
{
    // The system gives no thread for the action's work: it is told like any other
    // failure, nothing waits, and the next try works.
    QFETCH(QString, action);
    folder->folders({"target"});
    fixture::makeFile(*folder / "target/inside");
    parts(form).folderTree->open(*folder / "target");
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    fixture::waitIdle();
    const QStringList before = listLines();
    // The same button is pressed twice: once against the injected failure, once normally.
    QAbstractButton *button = action == QLatin1String("select") ? static_cast<QAbstractButton *>(parts(form).selectFolderButton)
                                                                : parts(form).printButton;
    // Only the next thread start fails, so the second click below goes through.
    core::testing::failThreadStarts(1);
    QTest::mouseClick(button, Qt::LeftButton);
    fixture::waitIdle();
    const QString failure = boxes.shown.isEmpty() ? QString() : boxes.shown.last().prompt;
    // The failure's prompt is read from the last box shown, so earlier boxes, such as the print
    // question, are ignored.
    QVERIFY2(failure.startsWith(QStringLiteral("Impossibile avviare")), qPrintable(failure));
    QVERIFY(!form->printPending());
    QCOMPARE(parts(form).fileList->path(), core::nameToText(folder->path));
    QCOMPARE(listLines(), before);
    QVERIFY(submitted.isEmpty());

    QTest::mouseClick(button, Qt::LeftButton);
    fixture::waitIdle();
    // The second try for print runs to its end, which is awaited here.
    QTRY_VERIFY(!form->printPending());
    if (action == QLatin1String("select"))
        QCOMPARE(parts(form).fileList->path(), core::nameToText(*folder / "target"));
    else
        QCOMPARE(submitted.size(), 1);
}

// Names can be read without the right to enter the folder: it lists like any other.
void TestMainWindow::folderWithoutExecutePermissionLists()
{
    folder->folders({"target"});
    fixture::makeFile(*folder / "target/inside");
    parts(form).folderTree->open(*folder / "target");
    ::chmod((*folder / "target").constData(), 0644);
    fixture::asUser([&] {
        QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
        fixture::waitIdle();
    });
    ::chmod((*folder / "target").constData(), 0755);
    QVERIFY(boxes.shown.isEmpty());
    // The single file is listed with no message shown.
    QCOMPARE(parts(form).fileList->items(), QStringList{"inside"});
}

// Names that are not valid text, or that hold line breaks, tabs or leading spaces, must come back
// byte for byte after a round trip through the print list's text.
void TestMainWindow::oddNamesAppendedExactly()
{
    fixture::Folder odd;
    // Adjacent string literals join, so this list holds seven names.
    const QList<QByteArray> names{"caf\xe9",
                                  "a\r\nb",
                                  "\r\n",
                                  "tab\t",
                                  "  lead",
                                  "\xef\xbf\xbd"
                                  "E9",
                                  "caf\xc3\xa9"};
    odd.files(names);
    parts(form).folderTree->open(odd.path);
    QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    fixture::waitIdle();
    const QList<core::ListLine> lines = parts(form).printList->lines();
    // Three header lines come before the names; the third is a line break entry.
    QCOMPARE(lines.size(), 3 + names.size());
    QCOMPARE(lines[2].kind, core::ListLine::LineBreak);
    QSet<QByteArray> back;
    for (const core::ListLine &line : lines.mid(3)) {
        QCOMPARE(line.kind, core::ListLine::Text); // the file named CR LF too
        // Each line is turned back into bytes; a set is used, so listing order does not matter.
        back.insert(core::textToName(line.text));
    }
    QCOMPARE(back, QSet<QByteArray>(names.cbegin(), names.cend()));
}

// 32768 files, one more than the largest signed 16-bit value, so any count kept in 16 bits would
// wrap.
void TestMainWindow::moreNamesThanASixteenBitCount()
{
    fixture::Folder big;
    for (int i = 0; i < 32768; ++i)
        fixture::makeFile(big / ("f" + QByteArray::number(i)));
    parts(form).folderTree->open(big.path);
    QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
    fixture::waitIdle();
    QCOMPARE(parts(form).fileList->count(), 32768);
    QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
    QVERIFY(boxes.shown.isEmpty());
    // 32768 names plus separator, folder and line break give 32771 lines, in both the widget and
    // its model.
    QCOMPARE(parts(form).printList->count(), 32771);
    // The first name sits at index 3, after the three header lines; the last one is at index
    // 32770.
    QCOMPARE(parts(form).printList->lineText(3), QStringLiteral("f0"));
    QCOMPARE(parts(form).printList->lineText(32770), QStringLiteral("f32767"));
    QCOMPARE(parts(form).printList->model()->rowCount(), 32771);
}

void TestMainWindow::print_data()
{
    // What the window adds to the document's rule: the boxes read at the click, the
    // question, the failure box and the print list handed over (its lines and kinds).
    // Before the print: a appends the current folder's block, c clears the list,
    // o appends a folder of names holding CR LF, L puts the longest list of a 16-bit
    // count in, e enables "Stampa".
    QTest::addColumn<QString>("setUp");
    // Values from 0 pick an entry and emit chosen(), as a real choice does.
    QTest::addColumn<int>("fontChoice"); // an entry chosen in the font box; -1: none
    QTest::addColumn<QString>("typedFont"); // typed into the font box; null: nothing
    QTest::addColumn<QString>("size"); // null: the box as it starts ("8")
    QTest::addColumn<QString>("title"); // null: the box as it starts
    QTest::addColumn<bool>("yes"); // the answer to the question
    QTest::addColumn<QString>("failure"); // part of the failure shown; then a print with size 8
    QTest::addColumn<QString>("listFont"); // the print list's font afterwards
    QTest::addColumn<QString>("fontName"); // of the document handed over
    QTest::addColumn<float>("fontSize");
    QTest::addColumn<QStringList>("lines"); // "%folder": the folder's path; empty: nothing printed

    const QString untitled = QStringLiteral("Dai un titolo alla lista");
    const QString rule(42, QLatin1Char('#'));
    // Expected document for the two-file folder with an untouched title: title, empty line,
    // 42-character rule, then the block. "%folder" is replaced by the listed folder in print().
    const QStringList ab{untitled, "", rule, Separator, "%folder", "", "", "a.txt", "b.txt"};
    // Answered No: the question is shown, but nothing is submitted and the expected lines are
    // empty.
    QTest::newRow("answered No: nothing is printed")
        << "a" << -1 << QString() << QString() << QString() << false << "" << "Arial" << "" << 0.0f << QStringList();
    QTest::newRow("a chosen font and size 12, the title untouched")
        << "a" << 0 << QString() << "12" << QString() << true << "" << "Times New Roman" << "Times New Roman" << 12.0f
        << ab;
    // Typing leaves the list's font unchanged but the document takes the typed name. With "e"
    // alone the document holds only the title, empty line and rule.
    QTest::newRow("a typed font name reaches only the printer")
        << "e" << -1 << "Font Inventato" << QString() << QString() << true << ""
        << "Arial" << "Font Inventato" << 8.0f << QStringList{untitled, "", rule};
    // The failure row then resets the size to 8 and prints again, so the submitted size is 8.
    QTest::newRow("size not a number: the failure, then the next print starts afresh")
        << "a" << -1 << QString() << "x" << QString() << true << "non è un numero" << "Arial" << "" << 8.0f << ab;
    // An empty title gives an empty first line; after clearing, the list adds no block.
    QTest::newRow("empty title, emptied list")
        << "ac" << -1 << QString() << QString() << "" << true << "" << "Arial" << "" << 8.0f
        << QStringList{"", "", rule};
    // Names are handed over with their kind: a file named CR LF is a name, not a break.
    QTest::newRow("names holding CR LF, one line each")
        << "o" << -1 << QString() << QString() << "T" << true << "" << "Arial" << "" << 8.0f
        << QStringList{"T", "", rule, Separator, "%folder", "", "", "\r\n", "cr\r\nlf.txt"};
    // Every line of the longest list of a 16-bit count, in order: none lost to a count.
    QStringList longest{untitled, "", rule};
    // 32767 entries after the three header lines; 'L' puts them into the list directly, without
    // reading a folder.
    for (int i = 0; i < 32767; ++i)
        longest << QStringLiteral("riga-%1").arg(i, 5, 10, QLatin1Char('0'));
    QTest::newRow("the longest list, whole")
        << "L" << -1 << QString() << QString() << QString() << true << "" << "Arial" << "" << 8.0f << longest;
}

// Runs one row: builds the list, sets the boxes, answers the question and prints. Then it checks
// the boxes shown, that the window is unchanged and what was submitted.
void TestMainWindow::print()
{
    QFETCH(QString, setUp);
    QFETCH(int, fontChoice);
    QFETCH(QString, typedFont);
    QFETCH(QString, size);
    QFETCH(QString, title);
    QFETCH(bool, yes);
    QFETCH(QString, failure);
    QFETCH(QString, listFont);
    QFETCH(QString, fontName);
    QFETCH(float, fontSize);
    QFETCH(QStringList, lines);

    fixture::Folder odd;
    // The folder whose path replaces "%folder"; only 'o' changes it to the odd folder.
    QByteArray listed = folder->path;
    for (QChar step : setUp) {
        if (step == u'a') {
            QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
        } else if (step == u'c') {
            QTest::mouseClick(parts(form).clearListButton, Qt::LeftButton);
        } else if (step == u'o') {
            odd.files({"cr\r\nlf.txt", "\r\n"});
            parts(form).folderTree->open(odd.path);
            QTest::mouseClick(parts(form).selectFolderButton, Qt::LeftButton);
            QTest::mouseClick(parts(form).appendButton, Qt::LeftButton);
            listed = odd.path;
        } else if (step == u'L') {
            // Skips the header lines of the expected document, adding only the names, one entry
            // each.
            for (const QString &l : lines.mid(3))
                parts(form).printList->addEntry(l);
            // Adding entries directly does not enable printing, so the button is enabled by hand.
            parts(form).printButton->setEnabled(true);
        } else if (step == u'e') {
            parts(form).printButton->setEnabled(true);
        }
    }
    // Lets the appends finish before the boxes are read.
    fixture::waitIdle();
    if (fontChoice >= 0) {
        parts(form).fontBox->setCurrentIndex(fontChoice);
        emit parts(form).fontBox->chosen();
    }
    if (!typedFont.isNull())
        QTest::keyClicks(parts(form).fontBox->lineEdit(), typedFont);
    if (!size.isNull())
        parts(form).fontSizeBox->setText(size);
    if (!title.isNull())
        parts(form).titleBox->setText(title);
    // Substitution happens after setup, once the listed folder is known.
    for (QString &line : lines)
        if (line == QLatin1String("%folder"))
            line = core::nameToText(listed);

    // Set just before the click, so setup steps that ask nothing do not use up the answer.
    boxes.answer = yes ? tk::MessageAnswer::Yes : tk::MessageAnswer::No;
    const QStringList before = listLines();
    const QString sizeBefore = parts(form).fontSizeBox->text();
    clickPrint();
    // The question is always the first box; a failure adds a second one.
    QCOMPARE(boxes.shown.size(), failure.isEmpty() ? 1 : 2);
    QCOMPARE(boxes.shown[0].prompt, QStringLiteral("Avvio la stampa su stampante predefinita"));
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Tabulino"));
    QCOMPARE(boxes.shown[0].buttons, tk::MessageButtons::YesNo);
    QCOMPARE(boxes.shown[0].icon, tk::MessageIcon::None);
    // The window itself is left as it was.
    QCOMPARE(listLines(), before);
    QVERIFY(parts(form).printButton->isEnabled());
    QCOMPARE(parts(form).fontSizeBox->text(), sizeBefore);
    QCOMPARE(parts(form).printList->fontName(), listFont);
    if (!failure.isEmpty()) {
        QVERIFY2(boxes.shown[1].prompt.contains(failure), qPrintable(boxes.shown[1].prompt));
        QCOMPARE(boxes.shown[1].title, QStringLiteral("Tabulino"));
        QVERIFY(submitted.isEmpty());
        // Second print, with a valid size. Its result is checked below like any other row.
        parts(form).fontSizeBox->setText(QStringLiteral("8"));
        clickPrint();
    }
    // With no expected lines, nothing may have been submitted, even after a failure.
    if (lines.isEmpty()) {
        QVERIFY(submitted.isEmpty());
        return;
    }
    // Exactly one document, whose lines include the title and rule the window adds.
    QCOMPARE(submitted.size(), 1);
    QCOMPARE(submitted[0].fontName, fontName);
    QCOMPARE(submitted[0].fontSize, fontSize);
    QCOMPARE(submitted[0].lines, lines);
}

// Creates the QApplication the widgets need and runs every private slot.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
