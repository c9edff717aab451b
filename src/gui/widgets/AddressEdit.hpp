#pragma once
// An IPv4 address as four boxes, one per octet, with dots between them. The dot key
// never types a dot: it moves on to the next box, from the last box to the first box
// of the address edit set as next, when that box is enabled and shown; otherwise it
// does nothing.
#include <QWidget>
#include <array>
#include <string>

class QLineEdit;

namespace tq520 {

class AddressEdit final : public QWidget {
  Q_OBJECT
 public:
  struct Geometry {
    int boxWidth;  // width of one box
    int pitch;     // from one box to the next (the dot stands in the gap)
    int height;
  };

  // The boxes are named namePrefix1 to namePrefix4.
  AddressEdit(QWidget* parent, const QString& namePrefix, Geometry geometry);

  QLineEdit* box(int i) const { return boxes_[static_cast<std::size_t>(i)]; }
  const std::array<QLineEdit*, 4>& boxes() const { return boxes_; }
  // Where the dot key goes from the last box (null: nowhere).
  void setNext(AddressEdit* next) { next_ = next; }
  // The four texts joined with ".".
  std::string text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::array<QLineEdit*, 4> boxes_{};
  AddressEdit* next_ = nullptr;
};

}  // namespace tq520
