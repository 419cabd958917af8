#pragma once
// PrivacyCellView paints the rows of the Privacy trace outline (no widget
// per row): check box, icon, the translated kind name or the trace's text,
// size, date, path, and, while the pointer is over a row that has one, the
// button the row's link rule gives it (reveal the file, or open the web
// address). Kind rows and entry rows differ only by their nodes' data.
//
// While the boxes are off (a clean runs) they are painted greyed; the page
// ignores clicks on them. Owned by the outline view; GUI thread only.
#include <string>

#include "model/folder_info.h"
#include "pages/framework/detail_cell_view.h"

namespace pages {

class PrivacyDetailDD;
struct LinkRule;

class PrivacyCellView : public DetailCellView {
  Q_OBJECT

 public:
  explicit PrivacyCellView(QObject* parent = nullptr);

  void setBoxesEnabled(bool enabled) { boxesEnabled_ = enabled; }
  bool boxesEnabled() const { return boxesEnabled_; }

  // The button of the hovered row: acts on that row's link rule (the path
  // the outline passes is not used: a web address has none).
  void showFolder(const std::string& path, QWidget* parent) override;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  // The node's name, translated (kind names have entries).
  QString titleOf(const model::FolderInfo& node) const override;
  QString tipOf(const model::FolderInfo& node) const override;
  // Dates and sizes are written in the larger size style here: their columns
  // take room from the name and path.
  Layout rowLayout(const QRect& row) const override;

 private:
  TextStyle title_, small_;
  bool boxesEnabled_ = true;
};

}  // namespace pages
