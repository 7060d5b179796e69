#include "ui/mainwindow.h"

#include "ui/aboutwindow.h"
#include "ui/identity.h"
#include "ui/layout.h"
#include "ui/layoutpixels.h"
#include "ui/palette.h"
#include "ui/pictures.h"
#include "ui/region.h"

#include "core/listline.h"
#include "printing/printdocument.h"
#include "printing/printservice.h"

#include "toolkit/controls.h"
#include "core/dispatch.h"
#include "toolkit/folderviews.h"
#include "printing/fonts.h"
#include "toolkit/msgbox.h"
#include "core/work.h"

#include "core/names.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QShortcut>

#include <cmath>
#include <iterator>

namespace {

QFont makeFont(const char *family, double points, bool bold = false)
{
    return printing::fontByName(QString::fromLatin1(family), points, bold);
}

void setBackground(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

} // namespace

MainWindow::MainWindow(std::unique_ptr<printing::PrintService> printService, const QByteArray &startFolder,
                       QWidget *parent)
    : tk::Window(parent),
      m_printJobs(std::make_unique<printing::PrintJobs>(printService ? std::move(printService)
                                                                     : std::make_unique<printing::NoPrintService>()))
{
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Tabulino v1.0"));
    setFont(makeFont("MS Sans Serif", 8.25));
    buildLayout();
    connectHandlers();
    applyPictures();
    core::dispatch([&] { tk::openStartFolder(*folderTree, *fileList, startFolder); });
}

MainWindow::~MainWindow() = default;

void MainWindow::buildLayout()
{
    // A frameless window: its outer size is its client area.
    setFixedSize(layout::windowPixels());

    clearListButton = new tk::Button(QStringLiteral("Cancella tutta la lista >"), this);

    titleBox = new tk::LineEdit(QStringLiteral("Dai un titolo alla lista"), this);
    titleBox->setFont(makeFont("MS Sans Serif", 12));
    setBackground(titleBox, colours::tooltipBackground());
    titleBox->setToolTip(QStringLiteral("Max  50 caratteri!"));
    titleBox->setMaxLength(50);

    printSettingsFrame = new tk::Frame(this);

    fontBox = new tk::ComboBox(printSettingsFrame);

    printButton = new tk::Button(QStringLiteral("Stampa"), printSettingsFrame);
    printButton->setEnabled(false);

    fontSizeBox = new tk::LineEdit(QStringLiteral("8"), printSettingsFrame);
    setBackground(fontSizeBox, colours::tooltipBackground());
    fontSizeBox->setMaxLength(2);

    fontLabel = new tk::Label(QStringLiteral("Font:"), printSettingsFrame);

    fontSizeLabel = new tk::Label(QStringLiteral("Font Size:"), printSettingsFrame);

    ruleFrame = new tk::Frame(this);

    fileList = new tk::FileList(this, tk::FirstFolder::Given);
    setBackground(fileList, colours::tooltipBackground());

    selectFolderButton = new tk::Button(QStringLiteral("Seleziona cartella >>>"), this);

    printList = new tk::ListBox(this);
    printList->setFont(makeFont("Arial", 8.25));
    setBackground(printList, colours::tooltipBackground());

    appendButton = new tk::Button(QStringLiteral("Aggiungi alla lista >>>"), this);

    folderTree = new tk::FolderTree(this, tk::FirstFolder::Given);
    setBackground(folderTree, colours::desktop());

    aboutLabel = new tk::Label(QStringLiteral("?"), this);
    aboutLabel->setFont(makeFont("MS Sans Serif", 12, true));
    setTextColour(aboutLabel, Qt::white);
    aboutLabel->setTransparent(true);

    logo = new tk::Image(this);
    logo->setTransparent(true);
    logo->setToolTip(QString::fromUtf8(identity::creditLine));

    decorationLabel = new tk::Label(QStringLiteral("="), this);
    decorationLabel->setFont(makeFont("Arial", 12, true));
    setTextColour(decorationLabel, colours::inactiveCaption());
    decorationLabel->setTransparent(true);

    titleLabel = new tk::Label(QStringLiteral("Titolo :"), this);
    titleLabel->setTransparent(true);

    minimiseLabel = new tk::Label(QStringLiteral("-"), this);
    minimiseLabel->setFont(makeFont("Arial", 24));
    setTextColour(minimiseLabel, colours::desktop());
    minimiseLabel->setTransparent(true);
    minimiseLabel->setToolTip(QStringLiteral("Riduci a icona"));

    closeLabel = new tk::Label(QStringLiteral("x"), this);
    closeLabel->setFont(makeFont("Arial", 14.25, true));
    setTextColour(closeLabel, colours::desktop());
    closeLabel->setTransparent(true);
    closeLabel->setToolTip(QStringLiteral("Chiudi"));

    setObjectName(QStringLiteral("MainWindow"));
    QWidget *const controls[] = {clearListButton, titleBox,   printSettingsFrame, fontBox,         printButton,
                                 fontSizeBox,     fontLabel,  fontSizeLabel,      ruleFrame,       fileList,
                                 selectFolderButton, printList, appendButton,     folderTree,      aboutLabel,
                                 logo,            decorationLabel, titleLabel,    minimiseLabel,   closeLabel};
    static_assert(std::size(controls) == std::size(layout::Places));
    for (size_t i = 0; i < std::size(controls); ++i) {
        const layout::Place &place = layout::Places[i];
        controls[i]->setObjectName(QString::fromLatin1(place.name.data(), qsizetype(place.name.size())));
        controls[i]->setGeometry(layout::pixels(place));
    }

    // Labels and the logo lie on their container's surface, beneath every other
    // control; among themselves the later one is on top.
    const QList<QWidget *> graphical{fontLabel, fontSizeLabel, aboutLabel, logo, decorationLabel, titleLabel, minimiseLabel, closeLabel};
    for (auto it = graphical.crbegin(); it != graphical.crend(); ++it)
        (*it)->lower();

    for (QWidget *w : {static_cast<QWidget *>(printSettingsFrame), static_cast<QWidget *>(ruleFrame)})
        w->setFocusPolicy(Qt::NoFocus);
    for (QWidget *w : graphical)
        w->setFocusPolicy(Qt::NoFocus);

    // What a screen reader calls the controls: the boxes by their labels, the lists by
    // what they hold, the glyphs and the logo by what they do.
    titleLabel->setBuddy(titleBox);
    fontSizeLabel->setBuddy(fontSizeBox);
    fontLabel->setBuddy(fontBox);
    titleBox->setAccessibleName(QStringLiteral("Titolo"));
    fontSizeBox->setAccessibleName(QStringLiteral("Font Size"));
    fontBox->setAccessibleName(QStringLiteral("Font"));
    fontBox->lineEdit()->setAccessibleName(QStringLiteral("Font"));
    folderTree->setAccessibleName(QStringLiteral("Cartelle"));
    fileList->setAccessibleName(QStringLiteral("File"));
    printList->setAccessibleName(QStringLiteral("Lista di stampa"));
    decorationLabel->setAccessibleName(QStringLiteral("Decorazione"));
    minimiseLabel->setKeyboardAction(QStringLiteral("Riduci a icona"));
    closeLabel->setKeyboardAction(QStringLiteral("Chiudi"));
    aboutLabel->setKeyboardAction(QStringLiteral("Informazioni su Tabulino"));
    logo->setKeyboardAction(QStringLiteral("Crediti"));
    logo->setAccessibleDescription(QString::fromUtf8(identity::creditLine));

    // F1 opens the about window, as the "?" glyph does.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { core::dispatch([&] { showAbout(); }); });

    // Tab order: the focusable controls by their tab positions, then the glyphs and
    // the logo, which the keyboard reaches after them.
    const QList<QWidget *> tabOrder{folderTree,     appendButton, printList, clearListButton, selectFolderButton, fileList,  fontSizeBox,
                                    printButton, fontBox,   titleBox, closeLabel,   minimiseLabel,   aboutLabel, logo};
    for (qsizetype i = 0; i + 1 < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
    folderTree->setFocus(Qt::OtherFocusReason);
}

void MainWindow::applyPictures()
{
    setWindowIcon(pictures::programIcon());
    logo->setPixmap(pictures::logo());
    const QCursor hand = pictures::handPointer();
    for (QWidget *w : std::initializer_list<QWidget *>{clearListButton, printButton, selectFolderButton, appendButton,
                                                       aboutLabel, logo, minimiseLabel, closeLabel})
        w->setCursor(hand);
    const QCursor penHand = pictures::penHandPointer();
    folderTree->viewport()->setCursor(penHand);
    folderTree->setCursor(penHand);
}

void MainWindow::connectHandlers()
{
    auto on = [this](auto *sender, auto signal, void (MainWindow::*handler)()) {
        connect(sender, signal, this, [this, handler] { core::dispatch([&] { (this->*handler)(); }); });
    };
    // The handlers of the folders and the print list record, at the click, the
    // reads of the views they depend on, and run in click order with those reads'
    // results (core/work.h). The settings boxes read no folder and the user types
    // into them meanwhile, so their handlers run at once, as do the window's own
    // labels and the logo; so does opening a folder in the tree.
    connect(selectFolderButton, &tk::Button::activated, this, [this] {
        const core::ReadRef treeRead = folderTree->reads().newest();
        const QString folder = treeRead->in() ? folderTree->path() : treeRead->folder();
        const core::ReadRef filesRead = fileList->reads().ask(folder);
        core::runInOrder(this, {treeRead}, [this, treeRead, filesRead] { selectFolder(*treeRead, filesRead); },
                       {selectFolderButton->text(), folder, core::ListEffect::None, {filesRead}, {}});
    });
    connect(appendButton, &tk::Button::activated, this, [this] {
        // "Stampa" is enabled as the very first step, which reads nothing: a click on
        // it right after this one is not lost while the block waits for a read.
        printButton->setEnabled(true);
        const core::ReadRef filesRead = fileList->reads().newest();
        const QString folder = filesRead->in() ? fileList->path() : filesRead->folder();
        core::runInOrder(this, {filesRead}, [this, filesRead] { appendBlock(*filesRead); },
                       {appendButton->text(), folder, core::ListEffect::Adds, {}, {}});
    });
    connect(clearListButton, &tk::Button::activated, this, [this] {
        core::runInOrder(this, {}, [this] { clearList(); },
                       {clearListButton->text(), {}, core::ListEffect::Clears, {}, {}});
    });
    connect(printButton, &tk::Button::activated, this, [this] {
        // The open question takes this click, as it would with instant reads.
        if (m_printAsked)
            return;
        // The size box told of this size as it lost the focus to this button (Tab,
        // then Space): once is enough for one click.
        const bool sizeTold = std::exchange(m_sizeToldFor, std::nullopt) == fontSizeBox->text() && printButton->hasFocus();
        m_printAsked = true;
        // The settings as the boxes hold them at the click, as with instant reads.
        core::runInOrder(
            this, {},
            [this, sizeTold, settings = printing::PrintSettings{fontBox->text(), fontSizeBox->text(), titleBox->text()}] {
                const auto asked = qScopeGuard([this] { m_printAsked = false; });
                try {
                    print(settings);
                } catch (const core::Error &e) {
                    if (!sizeTold || e.message() != m_sizeMessage)
                        throw;
                }
            },
            {printButton->text(), {}, core::ListEffect::Uses, {}, [this] { m_printAsked = false; }});
    });
    connect(fontSizeBox, &tk::LineEdit::focusLost, this, [this] {
        core::dispatch([&] {
            try {
                applyFontSize();
            } catch (const core::Error &e) {
                m_sizeToldFor = fontSizeBox->text();
                m_sizeMessage = e.message();
                throw;
            }
        });
    });
    // A tell counts only for the press that took the focus from the size box.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now != printButton && now->window() == this)
            m_sizeToldFor.reset();
    });
    on(fontBox, &tk::ComboBox::chosen, &MainWindow::applyChosenFont);
    on(titleBox, &tk::LineEdit::focusGained, &MainWindow::clearTitle);
    on(titleBox, &tk::LineEdit::clicked, &MainWindow::clearTitle);
    on(closeLabel, &tk::Label::clicked, &MainWindow::closeWindow);
    on(minimiseLabel, &tk::Label::clicked, &MainWindow::minimise);
    on(aboutLabel, &tk::Label::clicked, &MainWindow::showAbout);
    on(logo, &tk::Label::clicked, &MainWindow::showCredits);
}

void MainWindow::applyOutline()
{
    // The outer size: for this frameless window the same as its client area.
    region::setOutline(this, region::roundedRect(frameGeometry().size(), 40));
}

void MainWindow::load()
{
    applyOutline();
    fontBox->addEntry(QStringLiteral("Times New Roman"));
    fontBox->addEntry(QStringLiteral("MS Sans Serif"));
    fontBox->addEntry(QStringLiteral("Arial"));
}

void MainWindow::mousePressEvent(QMouseEvent *e)
{
    // Any button shows the grab pointer; only the left one grabs.
    if (e->button() == Qt::LeftButton)
        m_grab = e->position();
    showGrabPointer(true);
}

void MainWindow::mouseMoveEvent(QMouseEvent *e)
{
    // The window follows the pointer: the grabbed point stays under it, whatever the
    // screen's bounds.
    if (m_grab) {
        const QPointF to = QPointF(pos()) + e->position() - *m_grab;
        move(int(std::lround(to.x())), int(std::lround(to.y())));
    }
}

void MainWindow::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        m_grab.reset();
    showGrabPointer(false);
}

void MainWindow::selectFolder(const core::ViewRead &treeRead, const core::ReadRef &filesRead)
{
    // The folder the tree's read gave at the click, whatever the tree shows now.
    const QByteArray *folder = treeRead.result<QByteArray>();
    fileList->showFolder(folder ? core::nameToText(*folder) : folderTree->path(), filesRead);
}

void MainWindow::print(const printing::PrintSettings &settings)
{
    if (tk::showMessage(QString::fromUtf16(printing::ConfirmPrompt), tk::MessageButtons::YesNo, tk::MessageIcon::None,
                        QStringLiteral("Tabulino"))
        == tk::MessageAnswer::No)
        return;
    // The settings are checked here, so a size the print cannot use is told as before.
    printing::makeDocument(settings, {});
    // Every "Sì" prints: a print confirmed while another is being sent waits behind
    // it, with the settings and the list of its own click. The document is made and
    // sent off the window's thread from the list as it is now, shared, so that laying
    // out a long list never stalls the window (`build-tests/bench/listing_bench 1000000 3`
    // prints the window's longest gap while a print of 1,000,000 lines is asked). A
    // failure is shown even if the window has gone meanwhile.
    m_printJobs->start([settings, list = printList->snapshot()] { return printing::makeDocument(settings, list.lines()); },
                       [this] { printEnded(); }, &tk::showFailure);
    if (!m_printBusy)
        m_printBusy.emplace();
}

void MainWindow::printEnded()
{
    if (!m_printJobs->busy())
        m_printBusy.reset();
}

void MainWindow::appendToList()
{
    appendBlock(tk::Listing{core::textToName(fileList->path()), fileList->items()});
}

void MainWindow::appendBlock(const core::ViewRead &filesRead)
{
    // The file list's read the click saw: what the list shows while that read is its
    // newest, else what the read kept.
    const tk::Listing *listing = filesRead.result<tk::Listing>();
    if (!listing || fileList->reads().newest().get() == &filesRead)
        return appendToList();
    appendBlock(*listing);
}

void MainWindow::appendBlock(const tk::Listing &listing)
{
    // The block names the folder whose files it holds: the file list's read's own,
    // which may differ from the tree's when a read failed or the tree moved on since.
    // The names go in as the file list's shared list, not a line at a time: no name
    // is copied, so a block of 1,000,000 names does not stall the window
    // (`build-tests/bench/listing_bench 1000000 3`, the action "append the block").
    const core::UpdateBatch oneInsertion;
    printList->addLines(core::folderBlockHead(core::nameToText(listing.folder)));
    printList->addTexts(listing.names);
}

void MainWindow::clearList()
{
    printList->clear();
}

void MainWindow::applyChosenFont()
{
    printList->resize(printList->width(), layout::printListHeightOnFontChoicePixels());
    printList->setFontName(fontBox->text());
}

void MainWindow::applyFontSize()
{
    printList->setFontSize(printing::fontSizeFromText(fontSizeBox->text()));
}

void MainWindow::clearTitle()
{
    titleBox->setText(QString());
}

void MainWindow::closeWindow()
{
    close();
}

void MainWindow::minimise()
{
    showMinimized();
}

void MainWindow::showAbout()
{
    // Loaded anew after each close, so centred each time it is loaded.
    if (!m_about) {
        m_about = new AboutWindow;
        m_about->centreOnScreen();
    }
    m_about->showInFront();
}

void MainWindow::showCredits()
{
    tk::showMessage(QString::fromUtf8(identity::webAddress) + QStringLiteral("\r\n")
                        + QString::fromUtf8(identity::creditLine),
                    tk::MessageButtons::Ok, tk::MessageIcon::Information, QStringLiteral("Tabulino"));
}
