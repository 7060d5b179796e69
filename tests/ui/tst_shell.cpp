/*
 * Tests the main window's outer shell: its rounded outline (the window mask), dragging it by its
 * bare surface, the labels that close, minimise and open the about window, the credits box and the
 * built-in pictures. init gives each test a new window, loaded, placed at 300, 200 and exposed.
 * cleanup deletes it and sets the layout scale back to 0, 0, so a scale that outline sets reaches
 * no later test. Message boxes never show: a hook installed once in initTestCase records every
 * call into boxes and answers Ok.
 */
#include "fixture.h"

#include "ui/app.h"
#include "ui/mainwindow.h"
#include "windowparts.h"
#include "ui/aboutwindow.h"
#include "ui/picturefiles.h"
#include "ui/pictures.h"
#include "ui/region.h"

#include "toolkit/controls.h"
#include "toolkit/folderviews.h"
#include "toolkit/msgbox.h"
#include "ui/layoutpixels.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <unistd.h>

namespace {

// A move of the pointer over `w` with `held` buttons down, as the window system gives
// it: without a button held, a window that does not track the pointer gets none.
void moveOver(QWidget *w, QPoint at, Qt::MouseButtons held)
{
    // Qt::NoButton is the button that changed, since this is a move, and `held` is the button
    // state the window reads to tell a drag from a plain pass over it.
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, held, {});
    // sendEvent delivers the event before it returns, so a test can read form->pos() straight
    // after.
    QApplication::sendEvent(w, &e);
}

} // namespace

// form is a QPointer so that a window that closes and deletes itself leaves it null; cleanup's
// delete of a null pointer then does nothing.
class TestShell : public QObject
{
    Q_OBJECT
    QPointer<MainWindow> form;
    // Every box the hook caught since init, in the order shown.
    QList<tk::MessageBoxCall> boxes;

private slots:
    void initTestCase()
    {
        // Every test runs with "/" as the current folder; if chdir does not return 0 the whole run
        // stops here.
        QVERIFY(::chdir("/") == 0);
        // Answering here means the box is never built; tests read its title, prompt, buttons and
        // icon from boxes afterwards.
        tk::setMessageBoxHook([this](const tk::MessageBoxCall &c) -> std::optional<tk::MessageAnswer> {
            boxes << c;
            return tk::MessageAnswer::Ok;
        });
    }
    void init()
    {
        boxes.clear();
        form = new MainWindow;
        form->load();
        form->move(300, 200);
        form->show();
        // Mouse events are sent only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }
    void cleanup()
    {
        delete form.data();
        layout::setTwipsPerPixel(0, 0);
    }

    void start();
    void outline_data();
    void outline();
    void drag_data();
    void drag();
    void dragWithMouseEvents();
    void pressesOnControlsStartNothing_data();
    void pressesOnControlsStartNothing();
    void closeLabel();
    void minimiseLabel();
    void aboutLabelOneWindow();
    void aboutWindowLayout();
    void credits();
    void pointers_data();
    void pointers();
    void programIconSizes();
    void logo();
    void builtInPicturesAreTheFiles();
};

void TestShell::start()
{
    // Made through the program's own start path, not through init.
    QPointer<MainWindow> started = app::start();
    QVERIFY(started);
    QVERIFY(QTest::qWaitForWindowActive(started));
    // Loaded: outline and font choices before it shows, centred, focus in the tree.
    QCOMPARE(started->mask().boundingRect(), QRect(0, 0, 659, 506));
    // The window is already loaded when start returns: it has its outline and the three font
    // choices.
    QCOMPARE(parts(started).fontBox->count(), 3);
    const QRect screen = started->screen()->availableGeometry();
    QCOMPARE(started->geometry().center(), screen.center());
    QCOMPARE(QApplication::focusWidget(), parts(started).folderTree);
    parts(started).closeLabel->click();
    // The close label ends the window; this waits until the QPointer sees it deleted.
    QTRY_VERIFY(started.isNull());
}

// twipsPerPixel 0 tests region::roundedRect alone; any other value tests the outline of a window
// made at that scale. With 8 px corners on 50 x 30, rows 0 and 29 lose 2 px at each end, rows 1
// and 28 lose 1, and rows 2 to 27 are whole. The window's size at 12 follows from its 96 dpi size:
// 659 * 15 / 12 = 823.75 and 506 * 15 / 12 = 632.5, which round to 824 x 633.
void TestShell::outline_data()
{
    // 0: region::roundedRect(size, corner) alone; else the main window's own outline
    // at that scale, whose size and corners must come out as given.
    QTest::addColumn<float>("twipsPerPixel");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("corner");
    // Pixels cut from each end of a corner's rows, from the outer row in, the same in
    // all four corners; every other row is whole.
    QTest::addColumn<QList<int>>("cuts");
    const QList<int> forty{16, 12, 10, 9, 7, 6, 5, 4, 4, 3, 2, 2, 1, 1, 1, 1};
    QTest::newRow("main window's outline, 40 px") << 0.0f << QSize(659, 506) << 40 << forty;
    QTest::newRow("120 dpi size, same corners") << 0.0f << QSize(824, 633) << 40 << forty;
    QTest::newRow("8 px corners") << 0.0f << QSize(50, 30) << 8 << QList<int>{2, 1};
    QTest::newRow("corner wider than the height") << 0.0f << QSize(100, 6) << 40 << QList<int>{9, 3, 0};
    QTest::newRow("window at 96 dpi") << 15.0f << QSize(659, 506) << 40 << forty;
    QTest::newRow("window at 120 dpi") << 12.0f << QSize(824, 633) << 40 << forty; // 823.75 x 632.5 rounded
}

void TestShell::outline()
{
    QFETCH(float, twipsPerPixel);
    QFETCH(QSize, size);
    QFETCH(int, corner);
    QFETCH(QList<int>, cuts);
    // The bounding rectangle must match `size`, so no row or column lies outside it.
    QRegion r;
    if (twipsPerPixel == 0) {
        r = region::roundedRect(size, corner);
    } else {
        // A window made and loaded at that scale.
        layout::setTwipsPerPixel(twipsPerPixel, twipsPerPixel);
        // The window from init is replaced by one made after the scale changed; its mask is read
        // right after load, without showing it.
        delete form.data();
        form = new MainWindow;
        form->load();
        r = form->mask();
    }
    QCOMPARE(r.boundingRect(), QRect(QPoint(0, 0), size));
    const int w = size.width();
    const int h = size.height();
    for (int y = 0; y < h; ++y) {
        // A row's distance to the nearer of the top and bottom rows picks its cut, so each corner
        // is checked against the same list: with h = 6, row 4 uses cuts[1]. Rows past the end of
        // the list must be whole.
        const int fromEdge = qMin(y, h - 1 - y);
        const int cut = fromEdge < cuts.size() ? cuts[fromEdge] : 0;
        int left = 0;
        // Counts the missing pixels from the left end of the row; on a row with nothing in it the
        // count stops at w.
        while (left < w && !r.contains(QPoint(left, y)))
            ++left;
        int right = 0;
        while (right < w && !r.contains(QPoint(w - 1 - right, y)))
            ++right;
        QVERIFY2(left == cut && right == cut,
                 qPrintable(QStringLiteral("row %1: %2 and %3 cut, not %4").arg(y).arg(left).arg(right).arg(cut)));
        // Between the two cuts the row must be whole, with no holes.
        QVERIFY(r.contains(QRect(left, y, w - left - right, 1)));
    }
}

// The row "pL 5,300; m 25,290; rL 25,290" presses 5,300 and releases 20 px right and 10 px up, so
// the window moves by 20, -10 and then stops following. In "no bounds", a pointer at -2000, -2000
// that was pressed at 5,300 moves the window by -2005, -2300, because nothing holds it on screen.
void TestShell::drag_data()
{
    // Each step: p/r/m (press, release, move), L left R right, the pointer's position
    // in pixels from the window's corner where the window started.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QPoint>("moved");
    QTest::addColumn<Qt::CursorShape>("pointer");
    // Whether the window still follows the pointer after the steps.
    QTest::addColumn<bool>("follows");
    QTest::newRow("left press, move, release") << "pL 5,300; m 25,290; rL 25,290" << QPoint(20, -10) << Qt::ArrowCursor << false;
    QTest::newRow("left press only") << "pL 5,300" << QPoint(0, 0) << Qt::SizeAllCursor << true;
    QTest::newRow("right press") << "pR 5,300; m 45,300" << QPoint(0, 0) << Qt::SizeAllCursor << false;
    QTest::newRow("right press and release") << "pR 5,300; rR 5,300" << QPoint(0, 0) << Qt::ArrowCursor << false;
    QTest::newRow("right release mid-drag keeps dragging")
        << "pL 5,300; pR 5,300; rR 5,300; m 10,310" << QPoint(5, 10) << Qt::ArrowCursor << true;
    QTest::newRow("left release while the right is held")
        << "pL 5,300; pR 5,300; rL 5,300; m 25,300" << QPoint(0, 0) << Qt::ArrowCursor << false;
    QTest::newRow("no bounds") << "pL 5,300; m -2000,-2000; rL -2000,-2000" << QPoint(-2005, -2300) << Qt::ArrowCursor << false;
    QTest::newRow("move without press") << "m 50,50" << QPoint(0, 0) << Qt::ArrowCursor << false;
}

void TestShell::drag()
{
    QFETCH(QString, steps);
    QFETCH(QPoint, moved);
    QFETCH(Qt::CursorShape, pointer);
    QFETCH(bool, follows);
    const QPoint start = form->pos();
    // The window gets the pointer's position from its corner where it is now.
    const auto onWindow = [&](QPoint fromStart) { return fromStart - (form->pos() - start); };
    QPoint last;
    Qt::MouseButtons held;
    // A step is a code and an x,y pair joined by a space; steps are separated by "; ". held
    // follows presses and releases so that each move carries the buttons still down.
    for (const QString &step : steps.split(QLatin1String("; "))) {
        const QStringList parts = step.split(QLatin1Char(' '));
        const QStringList xy = parts[1].split(QLatin1Char(','));
        last = QPoint(xy[0].toInt(), xy[1].toInt());
        const Qt::MouseButton button = parts[0].endsWith(QLatin1Char('R')) ? Qt::RightButton : Qt::LeftButton;
        if (parts[0].startsWith(QLatin1Char('p'))) {
            QTest::mousePress(form, button, {}, onWindow(last));
            held |= button;
        } else if (parts[0].startsWith(QLatin1Char('r'))) {
            QTest::mouseRelease(form, button, {}, onWindow(last));
            held &= ~button;
        } else {
            moveOver(form, onWindow(last), held);
        }
    }
    QCOMPARE(form->pos() - start, moved);
    QCOMPARE(form->cursor().shape(), pointer);
    // The pointer goes on a little: a window still grabbed goes along with it.
    const QPoint before = form->pos();
    // Seven right and three down: a window that is still grabbed moves by exactly that, and any
    // other window stays where it is.
    moveOver(form, onWindow(last + QPoint(7, 3)), held);
    QCOMPARE(form->pos() - before, follows ? QPoint(7, 3) : QPoint(0, 0));
    // Releases whatever the row left held, so no button stays down after it.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
        if (held & b)
            QTest::mouseRelease(form, b, {}, onWindow(last + QPoint(7, 3)));
}

// The same drag as in drag's first row, but the move comes from QTest::mouseMove instead of
// moveOver.
void TestShell::dragWithMouseEvents()
{
    const QPoint start = form->pos();
    const QPoint surface(5, 300); // left margin, no control there
    // Nothing sits at this point, so the press reaches the window itself.
    QCOMPARE(form->childAt(surface), nullptr);
    QTest::mousePress(form, Qt::LeftButton, {}, surface);
    QCOMPARE(form->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(form, surface + QPoint(40, -20));
    QTest::mouseRelease(form, Qt::LeftButton, {}, surface + QPoint(40, -20));
    QCOMPARE(form->pos() - start, QPoint(40, -20));
    QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
}

// Children of the window on which a press and a move must neither change the pointer nor move the
// window.
void TestShell::pressesOnControlsStartNothing_data()
{
    QTest::addColumn<QString>("name");
    for (const char *n : {"closeLabel", "minimiseLabel", "titleLabel", "decorationLabel", "aboutLabel", "logo", "ruleFrame", "printSettingsFrame", "fontSizeLabel"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestShell::pressesOnControlsStartNothing()
{
    QFETCH(QString, name);
    auto *w = form->findChild<QWidget *>(name);
    QVERIFY(w);
    const QPoint start = form->pos();
    QPoint at = w->rect().center();
    if (name.startsWith(QLatin1String("Label")) && w->y() < 0)
        at = QPoint(w->width() / 2, -w->y() + 2); // the visible part
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseMove(w, at + QPoint(30, 30));
    // The press on the control gives neither the drag pointer nor a move.
    QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(form->pos(), start);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at + QPoint(30, 30));
}

void TestShell::closeLabel()
{
    // The click falls inside the label; the window ends and deletes itself, leaving form null.
    QTest::mouseClick(parts(form).closeLabel, Qt::LeftButton, {}, QPoint(6, 8));
    QTRY_VERIFY(form.isNull());
}

void TestShell::minimiseLabel()
{
    const QRegion outline = form->mask();
    QTest::mouseClick(parts(form).minimiseLabel, Qt::LeftButton, {}, QPoint(6, 10));
    QTRY_VERIFY(form->isMinimized());
    form->showNormal();
    QTRY_VERIFY(!form->isMinimized());
    // The outline is the same after the window is restored.
    QCOMPARE(form->mask(), outline);
}

void TestShell::aboutLabelOneWindow()
{
    QTest::mouseClick(parts(form).aboutLabel, Qt::LeftButton, {}, QPoint(4, 4));
    QPointer<AboutWindow> about = form->aboutWindow();
    QVERIFY(about);
    QTRY_VERIFY(about->isVisible());
    QTest::mouseClick(parts(form).aboutLabel, Qt::LeftButton, {}, QPoint(4, 4));
    // A second click brings up the window already open and makes no new one.
    QCOMPARE(form->aboutWindow(), about.data());
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.cbegin(), windows.cend(), [](QWidget *w) { return qobject_cast<AboutWindow *>(w); }), 1);
    // The main window is still usable while it is open.
    QVERIFY(!QApplication::activeModalWidget());
    about->close();
    // Once closed it is deleted, so the next click has to make a new one.
    QTRY_VERIFY(about.isNull());
    // Closed, it is loaded anew on the next click.
    QTest::mouseClick(parts(form).aboutLabel, Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(form->aboutWindow());
    QVERIFY(form->aboutWindow()->isVisible());
    form->aboutWindow()->close();
}

void TestShell::aboutWindowLayout()
{
    AboutWindow about;
    QCOMPARE(about.windowTitle(), QStringLiteral("?"));
    QCOMPARE(about.size(), QSize(674, 522));
    QVERIFY(!about.windowIcon().isNull());
    const QList<QSize> sizes = about.windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)));
    QVERIFY(!(about.windowFlags() & Qt::FramelessWindowHint));
    // The logo's contents rectangle is as large as the main window's outline, 659 x 506; it lies 2
    // px inside the label on every side (663 = 659 + 2 + 2).
    QCOMPARE(about.logo->geometry(), QRect(8, 8, 663, 510));
    QCOMPARE(about.logo->contentsRect(), QRect(2, 2, 659, 506));
    QCOMPARE(about.logo->pixmap().size(), QSize(659, 506));
    QVERIFY(!about.logo->hasScaledContents());
    // Made smaller, the picture is cut off: no scroll bars, no scaling.
    about.resize(300, 200);
    // A smaller window leaves the label's geometry as it was.
    QCOMPARE(about.logo->geometry(), QRect(8, 8, 663, 510));
}

void TestShell::credits()
{
    // A click on the logo gives exactly one information box, with the one Ok button and the
    // program's name as its title.
    QTest::mouseClick(parts(form).logo, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].buttons, tk::MessageButtons::Ok);
    QCOMPARE(boxes[0].icon, tk::MessageIcon::Information);
    QCOMPARE(boxes[0].title, QStringLiteral("Tabulino"));
    QCOMPARE(boxes[0].prompt, QStringLiteral("https://tabulino.example.org/\r\n\u00a9 2026 gli autori di Tabulino"));
}

void TestShell::pointers_data()
{
    QTest::addColumn<QCursor>("pointer");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::addColumn<QRgb>("atHotSpot");
    QTest::newRow("hand: the fingertip, its outline black")
        << pictures::handPointer() << QPoint(12, 1) << QRgb(0xff000000);
    QTest::newRow("pen hand: the centre") << pictures::penHandPointer() << QPoint(16, 16) << QRgb(0xffc0c0c0);
}

void TestShell::pointers()
{
    QFETCH(QCursor, pointer);
    QFETCH(QPoint, hotSpot);
    QFETCH(QRgb, atHotSpot);
    // Each pointer is a 32 x 32 bitmap cursor; the pixel at its hot spot has the given colour and
    // its top-left corner is fully transparent.
    QCOMPARE(pointer.shape(), Qt::BitmapCursor);
    QCOMPARE(pointer.hotSpot(), hotSpot);
    const QImage image = pointer.pixmap().toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(image.pixel(hotSpot), atHotSpot);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void TestShell::programIconSizes()
{
    const QIcon icon = pictures::programIcon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
    // Of the two 32 x 32 images the one with 256 colours: it has shades that the 16
    // standard colours do not.
    const QList<QRgb> standard{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
                               0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
    const QImage image = icon.pixmap(32).toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    int shades = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            shades += qAlpha(image.pixel(x, y)) == 255 && !standard.contains(image.pixel(x, y) & 0xffffff);
    QVERIFY2(shades > 0, "the 16-colour image was chosen");
}

void TestShell::logo()
{
    const QImage image = pictures::logo().toImage();
    QCOMPARE(image.size(), QSize(150, 70));
    // Grey letters on a see-through ground, nothing half transparent.
    int clear = 0;
    int letters = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // A pixel can't be both clear and opaque, so the two counts never overlap; together
            // they must cover all 10500 pixels, and then no pixel is half transparent or coloured.
            clear += qAlpha(c) == 0;
            letters += qAlpha(c) == 255 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
        }
    QCOMPARE(clear + letters, 150 * 70);
    // Over half of the pixels are clear (more than 5250) and over a fifth are letters (more than
    // 2100).
    QVERIFY2(clear > 150 * 70 / 2 && letters > 150 * 70 / 5,
             qPrintable(QStringLiteral("%1 %2").arg(clear).arg(letters)));
}

// The pixels the build writes into the program are those of the picture files, each
// chosen image and the hand's active point included.
void TestShell::builtInPicturesAreTheFiles()
{
    const picturefiles::Pictures files = picturefiles::read(QStringLiteral(TABULINO_PICTURES_DIR));
    // Both sides are converted to the same premultiplied format so that only the pixels count, not
    // how each image stores them.
    const auto same = [](const QPixmap &shown, const QImage &file) {
        return shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)
            == file.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QIcon icon = pictures::programIcon();
    // The icon has as many sizes as the files give images, and each file image is compared with
    // the icon's pixmap at that image's size.
    QCOMPARE(icon.availableSizes().size(), files.icon.size());
    for (const QImage &image : files.icon)
        QVERIFY2(same(icon.pixmap(image.size()), image), qPrintable(QStringLiteral("icon %1").arg(image.width())));
    const QCursor hand = pictures::handPointer();
    QVERIFY(same(hand.pixmap(), files.hand));
    QCOMPARE(hand.hotSpot(), files.handSpot);
    QVERIFY(same(pictures::penHandPointer().pixmap(), files.penHand));
    QVERIFY(same(pictures::logo(), files.logo));
}

// Makes the QApplication the tests' widgets and windows need, then runs every slot in the order
// declared.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
