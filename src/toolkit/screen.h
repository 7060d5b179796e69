#pragma once

namespace tk {

// The layout unit: 1440 twips to the inch, so 15 to a pixel at 96 dpi.
namespace Screen {
float twipsPerPixelX();
float twipsPerPixelY();
// Overrides the screen's values (tests of other resolutions); 0 restores them.
void setTwipsPerPixel(float x, float y);
} // namespace Screen

int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);

} // namespace tk
