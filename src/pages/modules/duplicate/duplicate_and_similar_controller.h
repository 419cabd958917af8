#pragma once
// DuplicateAndSimilarController is the settings sheet of the Configure
// window: the minimum size of a duplicate in KiB (DuplicateService::size)
// and the similarity threshold (SimilarService::threshold), both in memory
// only and read by the next scans. A pick in the threshold chooser (a
// pull-down button "Threshold:<n>", values 1 to 10 kept in the items' data)
// stores the threshold at once. Save stores the size when it is a whole
// number whose bytes fit in int64 (else the "ERROR" alert, the sheet stays),
// then closes every visible window but the main one, which ends the
// Configure window's modal run. Each showing reads the current values.
//
// Made with its window by the page factory, owned by the window; main thread.
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace pages {

class DuplicateAndSimilarController : public QWidget {
  Q_OBJECT

 public:
  explicit DuplicateAndSimilarController(QWidget* parent = nullptr);

  // Texts and current values; runs at every showing.
  void viewWillAppear();
  // The texts alone, in the language now chosen (an edit in progress stays).
  void retranslate();
  void similarThresholdAction(QAction* sender);
  void saveAction();

  QLineEdit* duplicateText() const { return duplicateText_; }
  QPushButton* sortBtn() const { return sortBtn_; }
  QPushButton* saveBtn() const { return saveBtn_; }
  QMenu* thresholdMenu() const { return menu_; }
  QAction* thresholdItem(int64_t value) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void titleChooser(const QString& value);
  // The wrapped descriptions ask for the height their lines take at the
  // width they have, so the window grows to show them whole.
  void fitDescriptions();

  QLabel* duplicateTitle_;
  QLabel* similarTitle_;
  QLabel* similarDescription_;
  QLabel* duplicateDescriptioon_;
  QLineEdit* duplicateText_;
  QWidget* bottomView_;
  QPushButton* sortBtn_;
  QPushButton* saveBtn_;
  QMenu* menu_;
};

}  // namespace pages
