#pragma once
// One row of the scan-all module list (and of the Privacy browser list):
// the module's title, description, size text, a progress bar and a Review
// button. The list that fills the row sets `moduleIndex` and `selectEvent`
// each time; a press of the button reports the index set last. Owned by its
// list through Qt's parent; main thread only.
#include <cstdint>
#include <functional>

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pages::status {

class SystemStatusCellView : public QWidget {
  Q_OBJECT

 public:
  explicit SystemStatusCellView(QWidget* parent = nullptr);

  QPushButton* categoryReviewBtn = nullptr;
  QLabel* categoryTitle = nullptr;
  QLabel* categoryDescription = nullptr;
  QLabel* categorySize = nullptr;
  QProgressBar* progressIndicator = nullptr;
  int64_t status = 0;
  int64_t moduleIndex = 0;
  std::function<void(int64_t)> selectEvent;

  // The Review button's action.
  void converToNewView();
};

}  // namespace pages::status
