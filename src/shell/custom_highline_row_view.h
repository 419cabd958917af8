#pragma once
// CustomHighlineRowView is the row background of the application's lists: a
// selected row is painted in one flat colour the list picks from the theme,
// an unselected row paints nothing, so the list's own background shows. The
// row's cell sits on top of it and stays readable on the colour.
//
// Lists made of row widgets (the sidebar) create one per row, set its colour
// once and flip `isSelected` as the selection changes; the row view ignores
// the mouse, so clicks reach the list. Lists drawn by an item view paint
// their rows with draw(). White until a colour is set; a new colour shows
// at the next repaint (the next selection change). GUI thread only.
#include <QColor>
#include <QWidget>

class QPainter;

namespace shell {

class CustomHighlineRowView : public QWidget {
  Q_OBJECT

 public:
  explicit CustomHighlineRowView(QWidget* parent = nullptr);

  const QColor& tableSelectColor() const { return tableSelectColor_; }
  // Stores the colour; asks for no repaint.
  void setTableSelectColor(const QColor& tableSelectColor) { tableSelectColor_ = tableSelectColor; }

  bool isSelected() const { return selected_; }
  // Repaints when the state changes.
  void setSelected(bool selected);

  // The row's cell, laid over the whole row; the row view owns it.
  void setCell(QWidget* cell);
  QWidget* cell() const { return cell_; }

  // Paints one row's background into `rect`: the flat colour, replacing what
  // is there, when selected; nothing otherwise.
  static void draw(QPainter& painter, const QRect& rect, bool selected, const QColor& tableSelectColor);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor tableSelectColor_ = Qt::white;
  bool selected_ = false;
  QWidget* cell_ = nullptr;
};

}  // namespace shell
