#pragma once

#include <QRegion>

class QSize;
class QWidget;

// Window outlines: a rectangle with rounded corners, given to a window once.
namespace region {

// The rectangle from (0, 0) of `size` pixels, each corner rounded by an ellipse of
// `corner` x `corner` pixels (at most the rectangle's width and height).
QRegion roundedRect(const QSize &size, int corner);

// Makes `outline` the window's visible and clickable area, in coordinates from the
// window's top-left corner. An empty region removes any outline.
void setOutline(QWidget *window, const QRegion &outline);

} // namespace region
