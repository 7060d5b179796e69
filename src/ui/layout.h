#pragma once

// Where each control of the main window sits, in twips (1440 to an inch), as it was
// drawn. The one place for these numbers: the window lays itself out from this table
// (turned into the screen's pixels by layoutpixels.h), and the artwork generator draws
// the about picture's arrows from it.

#include <string_view>

namespace layout {

// The main window's size, its outline included.
inline constexpr int WindowWidth = 9885;
inline constexpr int WindowHeight = 7590;

struct Place
{
    std::string_view name; // the control's object name
    bool inPrintSettings; // placed in the print settings frame, else in the window
    int left, top, width, height;
};

// The print list's height once a font is chosen in the font box: each choice sets it,
// 40 twips taller than the drawn 1740, and a size change leaves it.
inline constexpr int PrintListHeightOnFontChoice = 1780;

// The about window's size and the place of its picture, border included.
inline constexpr int AboutWidth = 10110;
inline constexpr int AboutHeight = 7830;
inline constexpr Place AboutPicture{"logo", false, 120, 120, 9945, 7650};

// In the order the controls are made, which is also their stacking order.
inline constexpr Place Places[] = {
    {"clearListButton", false, 240, 6000, 2535, 255},
    {"titleBox", false, 2880, 5160, 6615, 375},
    {"printSettingsFrame", false, 240, 6240, 2535, 1215},
    {"fontBox", true, 840, 600, 1455, 315},
    {"printButton", true, 1560, 240, 735, 255},
    {"fontSizeBox", true, 840, 210, 375, 285},
    {"fontLabel", true, 120, 660, 495, 255},
    {"fontSizeLabel", true, 120, 240, 735, 255},
    {"ruleFrame", false, 240, 4800, 9255, 255},
    {"fileList", false, 2880, 240, 6615, 4575},
    {"selectFolderButton", false, 240, 4155, 2535, 615},
    {"printList", false, 2880, 5640, 6615, 1740},
    {"appendButton", false, 240, 5640, 2535, 255},
    {"folderTree", false, 240, 1080, 2535, 3015},
    {"aboutLabel", false, 2880, 0, 255, 255},
    {"logo", false, 240, 120, 2250, 1050},
    {"decorationLabel", false, 9000, -15, 255, 615},
    {"titleLabel", false, 2280, 5280, 615, 375},
    {"minimiseLabel", false, 8760, -120, 255, 615},
    {"closeLabel", false, 9240, -45, 255, 495},
};

// The place of the control named `name`; null if there is none.
constexpr const Place *find(std::string_view name)
{
    for (const Place &p : Places)
        if (p.name == name)
            return &p;
    return nullptr;
}

} // namespace layout
