#include "ui/form1.h"

#include "ui/form2.h"
#include "ui/identity.h"
#include "ui/palette.h"
#include "ui/pictures.h"
#include "ui/region.h"

#include "listing/printlist.h"
#include "printing/printdocument.h"
#include "printing/printservice.h"

#include "toolkit/controls.h"
#include "toolkit/conversion.h"
#include "toolkit/dispatch.h"
#include "toolkit/folderviews.h"
#include "toolkit/fonts.h"
#include "toolkit/msgbox.h"
#include "toolkit/screen.h"
#include "toolkit/work.h"

#include <QMouseEvent>
#include <QShortcut>

namespace {

QFont makeFont(const char *family, double points, bool bold = false)
{
    return tk::fontByName(QString::fromLatin1(family), points, bold);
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

int mouseButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

} // namespace

Form1::Form1(std::unique_ptr<printing::PrintService> printService, const QByteArray &startFolder, QWidget *parent)
    : tk::Form(parent),
      m_printJobs(std::make_unique<printing::PrintJobs>(printService ? std::move(printService)
                                                                     : std::make_unique<printing::NoPrintService>()))
{
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Tabulino v1.0"));
    setWindowIcon(pictures::programIcon());
    setFont(makeFont("MS Sans Serif", 8.25));
    buildLayout();
    connectHandlers();
    tk::dispatch([&] { tk::openStartFolder(*Dir1, *File1, startFolder); });
}

Form1::~Form1() = default;

void Form1::buildLayout()
{
    const QCursor hand = pictures::handPointer();
    // A frameless window: its outer size is its client area.
    setFixedSize(tk::twipsToPixelsX(9885), tk::twipsToPixelsY(7590));

    Command5 = new tk::CommandButton(QStringLiteral("Cancella tutta la lista >"), this);
    tk::Move(Command5, 240, 6000, 2535, 255);
    Command5->setCursor(hand);

    Text2 = new tk::TextBox(QStringLiteral("Dai un titolo alla lista"), this);
    tk::Move(Text2, 2880, 5160, 6615, 375);
    Text2->setFont(makeFont("MS Sans Serif", 12));
    setBackground(Text2, colours::tooltipBackground());
    Text2->setToolTip(QStringLiteral("Max  50 caratteri!"));
    Text2->MaxLength(50);

    Frame2 = new tk::Frame(this);
    tk::Move(Frame2, 240, 6240, 2535, 1215);

    Combo1 = new tk::ComboBox(Frame2);
    tk::Move(Combo1, 840, 600, 1455, 315);

    Command2 = new tk::CommandButton(QStringLiteral("Stampa"), Frame2);
    tk::Move(Command2, 1560, 240, 735, 255);
    Command2->setCursor(hand);
    Command2->Enabled(false);

    Text1 = new tk::TextBox(QStringLiteral("8"), Frame2);
    tk::Move(Text1, 840, 210, 375, 285);
    setBackground(Text1, colours::tooltipBackground());
    Text1->MaxLength(2);

    Label2 = new tk::Label(QStringLiteral("Font:"), Frame2);
    tk::Move(Label2, 120, 660, 495, 255);

    Label1 = new tk::Label(QStringLiteral("Font Size:"), Frame2);
    tk::Move(Label1, 120, 240, 735, 255);

    Frame1 = new tk::Frame(this);
    tk::Move(Frame1, 240, 4800, 9255, 255);

    File1 = new tk::FileListBox(this, tk::FirstFolder::Given);
    tk::Move(File1, 2880, 240, 6615, 4575);
    setBackground(File1, colours::tooltipBackground());

    Command1 = new tk::CommandButton(QStringLiteral("Seleziona cartella >>>"), this);
    tk::Move(Command1, 240, 4155, 2535, 615);
    Command1->setCursor(hand);

    List1 = new tk::ListBox(this);
    tk::Move(List1, 2880, 5640, 6615, 1740);
    List1->setFont(makeFont("Arial", 8.25));
    setBackground(List1, colours::tooltipBackground());

    Command4 = new tk::CommandButton(QStringLiteral("Aggiungi alla lista >>>"), this);
    tk::Move(Command4, 240, 5640, 2535, 255);
    Command4->setCursor(hand);

    Dir1 = new tk::DirListBox(this, tk::FirstFolder::Given);
    tk::Move(Dir1, 240, 1080, 2535, 3015);
    setBackground(Dir1, colours::desktop());
    const QCursor penHand = pictures::penHandPointer();
    Dir1->viewport()->setCursor(penHand);
    Dir1->setCursor(penHand);

    Label7 = new tk::Label(QStringLiteral("?"), this);
    tk::Move(Label7, 2880, 0, 255, 255);
    Label7->setFont(makeFont("MS Sans Serif", 12, true));
    setTextColour(Label7, Qt::white);
    Label7->setTransparent(true);
    Label7->setCursor(hand);

    Image1 = new tk::Image(this);
    tk::Move(Image1, 240, 120, 2250, 1050);
    Image1->setTransparent(true);
    Image1->setPixmap(pictures::logo());
    Image1->setCursor(hand);
    Image1->setToolTip(QString::fromUtf8(identity::creditLine));

    Label6 = new tk::Label(QStringLiteral("="), this);
    tk::Move(Label6, 9000, -15, 255, 615);
    Label6->setFont(makeFont("Arial", 12, true));
    setTextColour(Label6, colours::inactiveCaption());
    Label6->setTransparent(true);

    Label5 = new tk::Label(QStringLiteral("Titolo :"), this);
    tk::Move(Label5, 2280, 5280, 615, 375);
    Label5->setTransparent(true);

    Label4 = new tk::Label(QStringLiteral("-"), this);
    tk::Move(Label4, 8760, -120, 255, 615);
    Label4->setFont(makeFont("Arial", 24));
    setTextColour(Label4, colours::desktop());
    Label4->setTransparent(true);
    Label4->setCursor(hand);
    Label4->setToolTip(QStringLiteral("Riduci a icona"));

    Label3 = new tk::Label(QStringLiteral("x"), this);
    tk::Move(Label3, 9240, -45, 255, 495);
    Label3->setFont(makeFont("Arial", 14.25, true));
    setTextColour(Label3, colours::desktop());
    Label3->setTransparent(true);
    Label3->setCursor(hand);
    Label3->setToolTip(QStringLiteral("Chiudi"));

    setObjectName(QStringLiteral("Form1"));
    const std::pair<QWidget *, const char *> names[] = {
        {Command5, "Command5"}, {Text2, "Text2"},   {Frame2, "Frame2"},     {Combo1, "Combo1"}, {Command2, "Command2"},
        {Text1, "Text1"},       {Label2, "Label2"}, {Label1, "Label1"},     {Frame1, "Frame1"}, {File1, "File1"},
        {Command1, "Command1"}, {List1, "List1"},   {Command4, "Command4"}, {Dir1, "Dir1"},     {Label7, "Label7"},
        {Image1, "Image1"},     {Label6, "Label6"}, {Label5, "Label5"},     {Label4, "Label4"}, {Label3, "Label3"}};
    for (const auto &[w, name] : names)
        w->setObjectName(QString::fromLatin1(name));

    // Labels and the logo lie on their container's surface, beneath every other
    // control; among themselves the later one is on top.
    const QList<QWidget *> graphical{Label2, Label1, Label7, Image1, Label6, Label5, Label4, Label3};
    for (auto it = graphical.crbegin(); it != graphical.crend(); ++it)
        (*it)->lower();

    for (QWidget *w : {static_cast<QWidget *>(Frame2), static_cast<QWidget *>(Frame1)})
        w->setFocusPolicy(Qt::NoFocus);
    for (QWidget *w : graphical)
        w->setFocusPolicy(Qt::NoFocus);

    // What a screen reader calls the controls: the boxes by their labels, the lists by
    // what they hold, the glyphs and the logo by what they do.
    Label5->setBuddy(Text2);
    Label1->setBuddy(Text1);
    Label2->setBuddy(Combo1);
    Text2->setAccessibleName(QStringLiteral("Titolo"));
    Text1->setAccessibleName(QStringLiteral("Font Size"));
    Combo1->setAccessibleName(QStringLiteral("Font"));
    Combo1->lineEdit()->setAccessibleName(QStringLiteral("Font"));
    Dir1->setAccessibleName(QStringLiteral("Cartelle"));
    File1->setAccessibleName(QStringLiteral("File"));
    List1->setAccessibleName(QStringLiteral("Lista di stampa"));
    Label6->setAccessibleName(QStringLiteral("Decorazione"));
    Label4->setKeyboardAction(QStringLiteral("Riduci a icona"));
    Label3->setKeyboardAction(QStringLiteral("Chiudi"));
    Label7->setKeyboardAction(QStringLiteral("Informazioni su Tabulino"));
    Image1->setKeyboardAction(QStringLiteral("Crediti"));
    Image1->setAccessibleDescription(QString::fromUtf8(identity::creditLine));

    // F1 opens the about window, as the "?" glyph does.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { tk::dispatch([&] { Label7_Click(); }); });

    // Tab order: the focusable controls by their tab positions, then the glyphs and
    // the logo, which the keyboard reaches after them.
    const QList<QWidget *> tabOrder{Dir1,     Command4, List1, Command5, Command1, File1,  Text1,
                                    Command2, Combo1,   Text2, Label3,   Label4,   Label7, Image1};
    for (qsizetype i = 0; i + 1 < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
    Dir1->setFocus(Qt::OtherFocusReason);
}

void Form1::connectHandlers()
{
    auto on = [this](auto *sender, auto signal, void (Form1::*handler)()) {
        connect(sender, signal, this, [this, handler] { tk::dispatch([&] { (this->*handler)(); }); });
    };
    // Handlers of the folders and the print list wait for the reads they depend on
    // and run in the order asked (toolkit/work.h). The settings boxes read no folder
    // and the user types into them meanwhile, so their handlers run at once, as do
    // the window's own labels and the logo; so does opening a folder in the tree,
    // whose newer read supersedes an older one.
    tk::ReadTrack *tree = &Dir1->reads();
    tk::ReadTrack *files = &File1->reads();
    connect(Command1, &tk::CommandButton::Click, this, [this, tree, files] {
        tk::runSuperseding(this, *files, {tree}, [this] { Command1_Click(); });
    });
    connect(Command4, &tk::CommandButton::Click, this, [this, files] {
        // "Stampa" is enabled as the very first step, which reads nothing: a click on
        // it right after this one is not lost while the block waits for a read.
        Command2->Enabled(true);
        tk::runInOrder(this, {files}, [this] { Command4_Click(); });
    });
    connect(Command5, &tk::CommandButton::Click, this,
            [this, files] { tk::runInOrder(this, {files}, [this] { Command5_Click(); }); });
    connect(Command2, &tk::CommandButton::Click, this, [this, files] {
        // The settings as the boxes hold them at the click, as with instant reads.
        tk::runInOrder(this, {files},
                       [this, settings = printing::PrintSettings{Combo1->Text(), Text1->Text(), Text2->Text()}] {
                           print(settings);
                       });
    });
    on(Combo1, &tk::ComboBox::Click, &Form1::Combo1_Click);
    on(Text1, &tk::TextBox::LostFocus, &Form1::Text1_LostFocus);
    on(Text2, &tk::TextBox::GotFocus, &Form1::Text2_GotFocus);
    on(Text2, &tk::TextBox::Click, &Form1::Text2_Click);
    on(Label3, &tk::Label::Click, &Form1::Label3_Click);
    on(Label4, &tk::Label::Click, &Form1::Label4_Click);
    on(Label7, &tk::Label::Click, &Form1::Label7_Click);
    on(Image1, &tk::Label::Click, &Form1::Image1_Click);
}

void Form1::Rounded()
{
    const int w = tk::CLng(Width() / tk::Screen::TwipsPerPixelX());
    const int h = tk::CLng(Height() / tk::Screen::TwipsPerPixelY());
    region::setOutline(this, region::roundedRect(QSize(w, h), 40));
}

void Form1::Form_Load()
{
    Rounded();
    Combo1->AddItem(QStringLiteral("Times New Roman"));
    Combo1->AddItem(QStringLiteral("MS Sans Serif"));
    Combo1->AddItem(QStringLiteral("Arial"));
}

void Form1::Form_MouseDown(int button, int, float x, float y)
{
    if (button == 1) {
        GrabX = x;
        GrabY = y;
        Dragging = true;
    }
    MousePointer(tk::vbSizeAll);
}

void Form1::Form_MouseMove(int, int, float x, float y)
{
    if (Dragging)
        Move((Left() + x) - GrabX, (Top() + y) - GrabY);
}

void Form1::Form_MouseUp(int button, int, float, float)
{
    if (button == 1)
        Dragging = false;
    MousePointer(tk::vbDefault);
}

void Form1::mousePressEvent(QMouseEvent *e)
{
    const QPointF p = e->position();
    Form_MouseDown(mouseButton(e->button()), 0, float(p.x()) * tk::Screen::TwipsPerPixelX(),
                   float(p.y()) * tk::Screen::TwipsPerPixelY());
}

void Form1::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF p = e->position();
    Form_MouseMove(0, 0, float(p.x()) * tk::Screen::TwipsPerPixelX(), float(p.y()) * tk::Screen::TwipsPerPixelY());
}

void Form1::mouseReleaseEvent(QMouseEvent *e)
{
    Form_MouseUp(mouseButton(e->button()), 0, 0, 0);
}

void Form1::Command1_Click()
{
    File1->FileName(Dir1->Path());
}

void Form1::Command2_Click()
{
    print({Combo1->Text(), Text1->Text(), Text2->Text()});
}

void Form1::print(const printing::PrintSettings &settings)
{
    // One print at a time: a second one is refused, not queued.
    if (m_printJobs->busy())
        throw tk::Error(QStringLiteral("Stampa già in corso: attendi che il documento precedente "
                                       "sia arrivato alla stampante."));
    if (tk::MsgBox(QString::fromUtf16(printing::ConfirmPrompt), tk::vbYesNo, QStringLiteral("Tabulino")) == tk::vbNo)
        return;
    printing::PrintDocument doc = printing::makeDocument(settings, List1->Lines());
    // Sent off the window's thread: the window keeps answering while the service
    // works. A failure is shown even if the window has been closed meanwhile.
    m_printJobs->start(std::move(doc), [this] { printEnded(); }, &tk::showFailure);
    m_printBusy.emplace();
}

void Form1::printEnded()
{
    m_printBusy.reset();
}

void Form1::Command4_Click()
{
    // First of all: "Stampa" stays enabled even when a read below fails.
    Command2->Enabled(true);
    // The block names the folder whose files it holds: the file list's own, which
    // may differ from the tree's when a read failed or the tree moved on since.
    List1->AddLines(listing::folderBlock(File1->Path(), File1->Items()));
}

void Form1::Command5_Click()
{
    List1->Clear();
}

void Form1::Combo1_Click()
{
    List1->Height(1780);
    List1->FontName(Combo1->Text());
}

void Form1::Text1_LostFocus()
{
    List1->FontSize(printing::fontSizeFromText(Text1->Text()));
}

void Form1::Text2_GotFocus()
{
    Text2->Text(QString());
}

void Form1::Text2_Click()
{
    Text2->Text(QString());
}

void Form1::Label3_Click()
{
    Unload();
}

void Form1::Label4_Click()
{
    WindowState(1);
}

void Form1::Label7_Click()
{
    // Loaded anew after each close, so centred each time it is loaded.
    if (!m_about) {
        m_about = new Form2;
        m_about->centreOnScreen();
    }
    m_about->Show();
}

void Form1::Image1_Click()
{
    tk::MsgBox(QString::fromUtf8(identity::webAddress) + QStringLiteral("\r\n")
                   + QString::fromUtf8(identity::creditLine),
               tk::vbInformation, QStringLiteral("Tabulino"));
}
