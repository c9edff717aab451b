/*
 * Draws the data memory as a grid of kCell-pixel squares, one per byte, each coloured by its
 * ByteUse, with labels every fourth column, each row labelled with its first position, and six
 * legend swatches beneath. setMap computes the uses once. paintMap, byteAt, cellRect and hoverText
 * all read them through the same position arithmetic, so changing kLeft, kTop or kCell moves
 * drawing and hit-testing together. The selection is one flag per byte, outlined over the cells.
 * DataMapArea wraps the view in a frameless scroll area that can scroll a byte into view.
 */
#include "gui/tools/DataMapView.hpp"

#include <algorithm>

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "core/flow/MapText.hpp"
#include "core/text/TextTable.hpp"
#include "gui/widgets/AppLook.hpp"
#include "gui/widgets/QtText.hpp"

namespace tq520 {

namespace {

constexpr int kCell = 14;
constexpr int kLeft = 40;  // room for the row labels
constexpr int kTop = 18;   // room for the column labels
constexpr int kColumns = flow::kMapColumns;
constexpr int kRows = flow::kMemoryBytes / kColumns;
constexpr int kGridWidth = kColumns * kCell, kGridHeight = kRows * kCell;
// The legend starts 12 pixels below the grid and takes two rows kLegendPitch apart.
constexpr int kLegendTop = kTop + kGridHeight + 12;
constexpr int kLegendPitch = 20;

constexpr int kWrittenByLoRaWAN = 3265, kWrittenByModbus = 3266, kReadUnwritten = 3267,
              kConflictLegend = 3268, kFree = 3269, kAlsoRead = 3270;

QColor colour(flow::ByteFill fill) { return QColor::fromRgb(flow::fill_colour(fill)); }

void drawCell(QPainter& p, const QRect& r, flow::ByteFill fill, bool dot) {
  p.fillRect(r, colour(fill));
  p.setPen(QColor(200, 200, 200));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  if (dot) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(32, 32, 32));
    p.drawEllipse(QPointF(r.center()) + QPointF(0.5, 0.5), 2.5, 2.5);
    p.setBrush(Qt::NoBrush);
  }
}

}  // namespace

// uses_ starts with one empty use per byte, so colours and hover texts index safely before any map
// is set; the widget paints its whole area, hence opaque painting.
DataMapView::DataMapView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DataMapView"));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  uses_.resize(flow::kMemoryBytes);
}

// The map is kept only as a pointer, while uses_ is computed from it now; a new map also drops the
// selection.
void DataMapView::setMap(const flow::DataMap* map, const TextTable* texts) {
  map_ = map;
  texts_ = texts;
  uses_ = map ? flow::byte_uses(*map) : std::vector<flow::ByteUse>(flow::kMemoryBytes);
  clearSelection();
  update();
}

void DataMapView::select(std::int64_t firstBit, std::int64_t lastBit) {
  // Bits become bytes by dividing by 8: bits 10 through 17 outline bytes 1 and 2.
  if (lastBit < firstBit) return clearSelection();
  selectBytes({{static_cast<int>(firstBit / 8), static_cast<int>(lastBit / 8)}});
}

// Replaces the previous selection. Each range is clamped to the memory: a first below 0 starts at
// 0, a last past the end stops at the last byte, and an inverted range outlines nothing.
void DataMapView::selectBytes(const std::vector<std::pair<int, int>>& ranges) {
  selected_.assign(flow::kMemoryBytes, false);
  for (const auto& [first, last] : ranges)
    for (int b = std::max(first, 0); b <= last && b < flow::kMemoryBytes; ++b)
      selected_[static_cast<std::size_t>(b)] = true;
  update();
}

void DataMapView::clearSelection() {
  selected_.assign(flow::kMemoryBytes, false);
  update();
}

bool DataMapView::isSelected(int position) const {
  return position >= 0 && position < flow::kMemoryBytes && selected_[static_cast<std::size_t>(position)];
}

QColor DataMapView::byteColour(int position) const {
  if (position < 0 || position >= flow::kMemoryBytes) return {};
  return colour(uses_[static_cast<std::size_t>(position)].fill);
}

QString DataMapView::hoverText(int position) const {
  // Empty without texts; a missing map is described as an empty DataMap.
  if (position < 0 || position >= flow::kMemoryBytes || !texts_) return {};
  static const flow::DataMap kEmpty;
  return qs(flow::byte_text(*texts_, map_ ? *map_ : kEmpty,
                            uses_[static_cast<std::size_t>(position)], position));
}

// Points left of or above the grid give -1; otherwise integer division finds the cell: (68, 50) is
// column 2, row 2, so position 2 * kColumns + 2.
int DataMapView::byteAt(const QPoint& p) const {
  if (p.x() < kLeft || p.y() < kTop) return -1;
  const int c = (p.x() - kLeft) / kCell, r = (p.y() - kTop) / kCell;
  if (c >= kColumns || r >= kRows) return -1;
  return r * kColumns + c;
}

QRect DataMapView::cellRect(int position) const {
  return {kLeft + (position % kColumns) * kCell, kTop + (position / kColumns) * kCell, kCell, kCell};
}

// Grid and labels, then two legend rows and a small margin; paintMap and the saved picture use
// this size.
QSize DataMapView::sizeHint() const {
  return {kLeft + kGridWidth + 8, kLegendTop + 2 * kLegendPitch + 4};
}

void DataMapView::paintMap(QPainter& p) const {
  // Fills just the sizeHint area, so drawing onto an image of that size needs no other background.
  p.fillRect(QRect(QPoint(0, 0), sizeHint()), kPanelWhite);
  QFont small = appFont(9);
  p.setFont(small);
  p.setPen(kLabelGrey);
  for (int c = 0; c < kColumns; c += 4)
    p.drawText(QRect(kLeft + c * kCell - 10, 0, kCell + 20, kTop - 2),
               Qt::AlignHCenter | Qt::AlignBottom, QString::number(c));
  for (int r = 0; r < kRows; ++r)
    p.drawText(QRect(0, kTop + r * kCell, kLeft - 5, kCell), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(r * kColumns));
  for (int b = 0; b < flow::kMemoryBytes; ++b) {
    const flow::ByteUse& u = uses_[static_cast<std::size_t>(b)];
    // The dot marks a byte that is also read; Free and Unwritten bytes never get one.
    const bool dot = u.read && u.fill != flow::ByteFill::Free && u.fill != flow::ByteFill::Unwritten;
    drawCell(p, cellRect(b), u.fill, dot);
  }
  // The selected bytes, each outlined, so a range across rows reads as one.
  p.setPen(QPen(QColor(0, 0, 0), 2));
  for (int b = 0; b < flow::kMemoryBytes; ++b)
    if (selected_[static_cast<std::size_t>(b)]) p.drawRect(cellRect(b).adjusted(1, 1, -1, -1));
  // Without texts the legend is left out.
  if (!texts_) return;
  const struct {
    int text;
    flow::ByteFill fill;
    bool dot;
  } legend[] = {{kWrittenByLoRaWAN, flow::ByteFill::LoRaWAN, false},
                {kWrittenByModbus, flow::ByteFill::Modbus, false},
                {kReadUnwritten, flow::ByteFill::Unwritten, false},
                {kConflictLegend, flow::ByteFill::Conflict, false},
                {kFree, flow::ByteFill::Free, false},
                {kAlsoRead, flow::ByteFill::Free, true}};
  p.setFont(appFont(11));
  // Six entries in two rows of three, each a third of the grid wide; a label that does not fit is
  // cut with an ellipsis.
  const int pitch = kGridWidth / 3;
  for (int i = 0; i < 6; ++i) {
    const int x = kLeft + (i % 3) * pitch, y = kLegendTop + (i / 3) * kLegendPitch;
    drawCell(p, QRect(x, y, kCell, kCell), legend[i].fill, legend[i].dot);
    p.setPen(QColor(32, 32, 32));
    const QString text = qs(texts_->text(legend[i].text));
    const QRect room(x + kCell + 6, y - 3, pitch - kCell - 12, kCell + 6);
    p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(text, Qt::ElideRight, room.width()));
  }
}

void DataMapView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The widget may be larger than the picture, so its whole rect is filled first.
  p.fillRect(rect(), kPanelWhite);
  paintMap(p);
}

// Tooltips are handled per byte: off the grid the tip is hidden; on it, the tip is tied to the
// cell's rect so it goes away once the pointer leaves that byte. The event counts as handled
// either way.
bool DataMapView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const int b = byteAt(help->pos());
    if (b < 0) {
      QToolTip::hideText();
      e->ignore();
    } else {
      QToolTip::showText(help->globalPos(), hoverText(b), this, cellRect(b));
    }
    return true;
  }
  return QWidget::event(e);
}

DataMapArea::DataMapArea(DataMapView* view, QWidget* parent) : QScrollArea(parent), view_(view) {
  setObjectName(QStringLiteral("SA_Memory"));
  setFrameShape(QFrame::NoFrame);
  setWidget(view_);
}

QSize DataMapArea::sizeHint() const {
  // The frame is counted on both sides.
  const int frame = 2 * frameWidth();
  return view_->sizeHint() + QSize(frame, frame);
}

void DataMapArea::showByte(int position) {
  const QRect cell = view_->cellRect(position);
  // Asks for a margin of four cells' width and height around the cell's centre.
  ensureVisible(cell.center().x(), cell.center().y(), cell.width() * 4, cell.height() * 4);
}

}  // namespace tq520
