#pragma once

#include <QObject>
#include <QtMath>
#include <functional>

// Report geometry is kept in millimetres. Designs drawn in screen pixels
// (96 per inch, the report's 100 % zoom) convert through these helpers.
namespace Rp {

constexpr double kScreenDpi = 96.0;
constexpr double kMmPerInch = 25.4;

inline double PxToMm(double px) { return px * kMmPerInch / kScreenDpi; }
inline int MmToPx(double mm) { return qRound(mm * kScreenDpi / kMmPerInch); }
inline double PtToMm(double pt) { return pt * kMmPerInch / 72.0; }
// A font height in pixels (the designer's negative sizes) as points.
inline double PxToPt(double px) { return px * 72.0 / kScreenDpi; }

} // namespace Rp

enum class TRpOrientation { poPortrait, poLandscape };

// Horizontal alignment of a text inside its box.
enum class TRpAlignment { taLeftJustify, taRightJustify, taCenter };

// How an item sits against its band: where it was put, flush with the band's
// left or right edge, or across the band's whole width.
enum class TRpBandAlign { baNone, baLeft, baRight, baWidth };

enum class TRpBandKind { bkPageHeader, bkColumnHeader, bkDetail, bkPageFooter };

using TRpNotifyEvent = std::function<void(QObject *Sender)>;
