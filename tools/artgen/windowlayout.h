#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace artwork {

// The main window's controls as the pictures need them: places converted from twips
// to pixels at 96 dpi, with the frame's children moved to window coordinates.
struct WindowControl {
    QString name;
    QString kind;
    QString caption;
    QRect rect; // pixels, relative to the window's client area
};

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kWindowWidth = 659;
inline constexpr int kWindowHeight = 506;

const QList<WindowControl> &windowControls();
QRect controlRect(const QString &name); // empty for an unknown name

} // namespace artwork
