#pragma once
// PrivacyBottomDetailController is the bottom half of "Privacy Detail": Back,
// Re-Scan and Clean, the module's total size and the checked size and count.
// Clean asks for confirmation, then the browser gate (the Privacy overview's
// check for a running Google Chrome, Firefox or Safari, one alert at most),
// then runs the Privacy clean (the three browsers' trace cleaners in turn)
// on a global queue. While it runs, Clean and Re-Scan are off and the top
// page's boxes too; Back stays. At its end the top page is reloaded and, per
// pages::privacyCleanEnd, a failure alert names what stayed (those entries
// stay listed and checked) and the clean-done pages show what went, while
// Privacy is still the module on screen. Re-Scan passes the same gate, then
// goes back to the overview and starts its scan.
//
// Made by the page factory for the whole run, owned by the bottom half. Main
// thread only; the clean's work runs on a global queue and comes back in one
// main-queue step.
#include <cstdint>
#include <optional>

#include "pages/framework/right_bottom_view_controller.h"
#include "privacy/privacy_service.h"

class QLabel;
class QPushButton;

namespace pages {

class BottomOverviewPage;
class PrivacyTopDetailController;

class PrivacyBottomDetailController : public RightBottomViewController {
  Q_OBJECT

 public:
  explicit PrivacyBottomDetailController(QWidget* parent = nullptr);

  void viewWillAppear() override;

  void backClick();
  void CleanClick();
  void reScanAction();
  void updateSizeView();
  void updateSelectItemNumberAndSize();
  // True when no browser runs (or the overview cannot be reached); false
  // after the one warning alert.
  bool closeBowser();

  bool isCleaning() const { return cleaning_; }
  QPushButton* backBtn() const { return backBtn_; }
  QPushButton* cleanBtn() const { return cleanBtn_; }
  QPushButton* reScanBtn() const { return reScanBtn_; }
  QLabel* totalSize() const { return totalSize_; }
  QLabel* selectItemNumberAndSizeLabel() const { return selectItemNumberAndSizeLabel_; }

 private:
  void startClean();
  void finishClean(const std::optional<privacy::PrivacyService::CleanResult>& result, int64_t checked);
  PrivacyTopDetailController* topPage() const;
  BottomOverviewPage* overviewPage() const;

  QPushButton* backBtn_;
  QLabel* totalSize_;
  QPushButton* cleanBtn_;
  QLabel* selectItemNumberAndSizeLabel_;
  QPushButton* reScanBtn_;
  bool cleaning_ = false;
};

}  // namespace pages
