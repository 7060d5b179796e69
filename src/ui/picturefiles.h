#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>

// The main window's pictures as their files hold them. The build turns them into the
// pixels built into the program (picturepixels.h); the tests check those against them.
namespace picturefiles {

struct Pictures
{
    QList<QImage> icon; // of each size the image with the most colours, in the file's order
    QImage hand;
    QPoint handSpot; // the hand pointer's active point, from its file's directory
    QImage penHand; // the 32 x 32 image
    QImage logo;
};

// Reads tabulino.ico, hand.cur, penhand.ico and logo.gif from `folder`. A picture that
// cannot be read is left null (no icon image, no active point).
Pictures read(const QString &folder);

} // namespace picturefiles
