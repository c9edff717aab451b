/*
 * Paints icons and the logo with QPainter onto transparent square pixmaps, every coordinate a
 * fraction of size, so one drawing serves any pixel size. drawIcon strokes outlines in kInk with a
 * pen width of size/12. drawLogo fills a rounded square in the accent colour and strokes an N path
 * in white. productIcon collects drawLogo at six sizes into one QIcon.
 */
#include "gui/widgets/Icons.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tq520 {

namespace {
const QColor kInk(70, 90, 110);
const QColor kAccent(0, 122, 153);
}  // namespace

QIcon drawIcon(IconKind kind, int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // Example: the default size 40 gives a pen about 3.3 px wide.
  QPen pen(kInk, s / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  switch (kind) {
    case IconKind::Info: {
      p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
      p.setBrush(kInk);
      p.drawEllipse(QPointF(s * 0.5, s * 0.3), s * 0.04, s * 0.04);
      p.drawLine(QPointF(s * 0.5, s * 0.45), QPointF(s * 0.5, s * 0.72));
      break;
    }
    case IconKind::Options: {
      // A gear: eight teeth around a ring.
      const QPointF c(s / 2, s / 2);
      for (int i = 0; i < 8; ++i) {
        // Each step turns by 45 degrees; each tooth runs from radius 0.28s to 0.42s, just outside
        // the 0.26s ring.
        const double a = i * M_PI / 4;
        p.drawLine(c + QPointF(std::cos(a) * s * 0.28, std::sin(a) * s * 0.28),
                   c + QPointF(std::cos(a) * s * 0.42, std::sin(a) * s * 0.42));
      }
      p.drawEllipse(c, s * 0.26, s * 0.26);
      p.drawEllipse(c, s * 0.09, s * 0.09);
      break;
    }
    case IconKind::Close: {
      // A power symbol: an open ring and a bar.
      const QRectF r(s * 0.18, s * 0.2, s * 0.64, s * 0.64);
      // Qt measures arc angles in sixteenths of a degree. Starting at 120 degrees with a span of
      // 300 ends at 60, leaving a 60-degree gap at the top where the bar stands.
      p.drawArc(r, 120 * 16, 300 * 16);
      p.drawLine(QPointF(s * 0.5, s * 0.1), QPointF(s * 0.5, s * 0.5));
      break;
    }
    case IconKind::DataMap: {
      // A grid of four by four cells, three of them filled: the memory with its users.
      p.setPen(Qt::NoPen);
      // Four cells of 0.2s plus three gaps of 0.04s make 0.92s; with the 0.08s left margin the
      // grid ends exactly at s.
      const qreal cell = s * 0.2, gap = s * 0.04, left = s * 0.08;
      const QColor fills[] = {QColor(74, 144, 217), QColor(93, 184, 93), QColor(217, 48, 37)};
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          const int k = r * 4 + c;
          // k = r*4+c, so cells 1, 6 and 11 are row 0 column 1, row 1 column 2 and row 2 column 3,
          // a diagonal; every other cell is grey.
          const QColor fill = k == 1 ? fills[0] : k == 6 ? fills[1] : k == 11 ? fills[2] : QColor(190, 196, 204);
          p.setBrush(fill);
          p.drawRect(QRectF(left + c * (cell + gap), left + r * (cell + gap), cell, cell));
        }
      break;
    }
  }
  return QIcon(pm);
}

QPixmap drawLogo(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
  // A stylised N of three strokes.
  QPen pen(Qt::white, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  QPainterPath n;
  n.moveTo(s * 0.28, s * 0.74);
  n.lineTo(s * 0.28, s * 0.26);
  n.lineTo(s * 0.72, s * 0.74);
  n.lineTo(s * 0.72, s * 0.26);
  // The brush is cleared so that the open path is only stroked, not filled.
  p.setBrush(Qt::NoBrush);
  p.drawPath(n);
  return pm;
}

QIcon productIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 256}) icon.addPixmap(drawLogo(size));
  return icon;
}

}  // namespace tq520
