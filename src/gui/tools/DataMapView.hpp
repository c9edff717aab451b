#pragma once
// The picture of the data memory: 1536 bytes in 32 rows of 48, each coloured by what
// touches it, position labels on the edges, a legend below. Hovering a byte shows its
// sources; a selection (the bytes of a finding) is outlined.
#include <cstdint>
#include <vector>

#include <QScrollArea>
#include <QWidget>

#include "core/flow/DataMap.hpp"

namespace tq520 {

class TextTable;

class DataMapView : public QWidget {
  Q_OBJECT
 public:
  explicit DataMapView(QWidget* parent = nullptr);

  // The map to draw (kept by the caller while shown) and the texts of the legend and the
  // hover; a null map draws an empty memory.
  void setMap(const flow::DataMap* map, const TextTable* texts);
  // Outlines the bytes holding the bits firstBit .. lastBit; an empty range clears.
  void select(std::int64_t firstBit, std::int64_t lastBit);
  // Outlines several stretches of bytes at once: first and last position of each.
  void selectBytes(const std::vector<std::pair<int, int>>& ranges);
  void clearSelection();
  bool isSelected(int position) const;

  QColor byteColour(int position) const;
  QString hoverText(int position) const;
  // The byte under a point of the widget, or -1.
  int byteAt(const QPoint& p) const;
  QRect cellRect(int position) const;

  // The whole picture (grid, labels, legend) at the widget's size, for the screen and PNG.
  void paintMap(QPainter& painter) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  const flow::DataMap* map_ = nullptr;
  const TextTable* texts_ = nullptr;
  std::vector<flow::ByteUse> uses_;
  std::vector<bool> selected_ = std::vector<bool>(flow::kMemoryBytes);  // outlined bytes
};

// The picture of the data memory in an area that asks for the whole picture and scrolls
// it where the screen has less room (a small laptop at a large scale), so that the tool
// windows fit the screen as the other dialogs do.
class DataMapArea final : public QScrollArea {
 public:
  // Holds view, frameless, with the object name "SA_Memory".
  DataMapArea(DataMapView* view, QWidget* parent);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {160, 120}; }
  // Scrolls the first of the bytes at position into view, with some room around it.
  void showByte(int position);

 private:
  DataMapView* view_;
};

}  // namespace tq520
