#include "windowlayout.h"

namespace artwork {
namespace {

struct Row {
    const char *name;
    const char *kind;
    bool inFrame2;
    int left, top, width, height; // twips
    const char *caption;
};

// The main window's layout, in twips as designed.
constexpr Row kRows[] = {
    {"Command5", "CommandButton", false, 240, 6000, 2535, 255, "Cancella tutta la lista >"},
    {"Text2", "TextBox", false, 2880, 5160, 6615, 375, "Dai un titolo alla lista"},
    {"Frame2", "Frame", false, 240, 6240, 2535, 1215, ""},
    {"Combo1", "ComboBox", true, 840, 600, 1455, 315, ""},
    {"Command2", "CommandButton", true, 1560, 240, 735, 255, "Stampa"},
    {"Text1", "TextBox", true, 840, 210, 375, 285, "8"},
    {"Label2", "Label", true, 120, 660, 495, 255, "Font:"},
    {"Label1", "Label", true, 120, 240, 735, 255, "Font Size:"},
    {"Frame1", "Frame", false, 240, 4800, 9255, 255, ""},
    {"File1", "FileListBox", false, 2880, 240, 6615, 4575, ""},
    {"Command1", "CommandButton", false, 240, 4155, 2535, 615, "Seleziona cartella >>>"},
    {"List1", "ListBox", false, 2880, 5640, 6615, 1740, ""},
    {"Command4", "CommandButton", false, 240, 5640, 2535, 255, "Aggiungi alla lista >>>"},
    {"Dir1", "DirListBox", false, 240, 1080, 2535, 3015, ""},
    {"Label7", "Label", false, 2880, 0, 255, 255, "?"},
    {"Image1", "Image", false, 240, 120, 2250, 1050, ""},
    {"Label6", "Label", false, 9000, -15, 255, 615, "="},
    {"Label5", "Label", false, 2280, 5280, 615, 375, "Titolo :"},
    {"Label4", "Label", false, 8760, -120, 255, 615, "-"},
    {"Label3", "Label", false, 9240, -45, 255, 495, "x"},
};

// The frame's inside is taken to start at the frame's own top-left corner.
constexpr int kFrame2Left = 240;
constexpr int kFrame2Top = 6240;

QList<WindowControl> build()
{
    QList<WindowControl> controls;
    for (const Row &row : kRows) {
        const int left = row.left + (row.inFrame2 ? kFrame2Left : 0);
        const int top = row.top + (row.inFrame2 ? kFrame2Top : 0);
        controls.append({QString::fromLatin1(row.name), QString::fromLatin1(row.kind),
                         QString::fromUtf8(row.caption),
                         QRect(left / kTwipsPerPixel, top / kTwipsPerPixel,
                               row.width / kTwipsPerPixel, row.height / kTwipsPerPixel)});
    }
    return controls;
}

} // namespace

const QList<WindowControl> &windowControls()
{
    static const QList<WindowControl> controls = build();
    return controls;
}

QRect controlRect(const QString &name)
{
    for (const WindowControl &control : windowControls())
        if (control.name == name)
            return control.rect;
    return {};
}

} // namespace artwork
