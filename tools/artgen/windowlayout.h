#pragma once

#include <QRect>
#include <QString>

namespace artwork {

// The main window's size and the places of the controls the about picture marks, in
// pixels relative to the client area (the designed twips at 96 dpi, the frame's
// children moved to window coordinates).
inline constexpr int kWindowWidth = 659;
inline constexpr int kWindowHeight = 506;

QRect controlRect(const QString &name); // empty for an unknown name

} // namespace artwork
