#pragma once
// The bottom page of a list module's overview pair: the Scan / Scanning /
// Review button and the line naming the item being scanned. Its button
// starts the module's scan or, once results are ready, opens the detail
// pages; its done step marks the results ready and, while the module is on
// screen, slides both halves to "<key> Detail" and asks that top page to
// reload (DetailReload). The scan of all modules ends a module through
// scanDone() or systemScanDone(); detail pages' Re-Scan calls scan().
//
// The page records its look (Scan, Scanning, Review) with every title it
// sets and decides on it. Privacy checks for a running browser, once per
// press, before anything starts or opens.
//
// Progress texts arrive once per file: each is only stored, and the line
// shows the latest every 30 ms.
//
// Made by the page factory for the whole run, owned by the bottom half; main
// thread, except scanDone(), which may be called on any thread.
#include <cstdint>
#include <string>

#include <QTimer>

#include "pages/framework/right_bottom_view_controller.h"
#include "pages/overview/overview_looks.h"
#include "pages/overview/overview_members.h"

class QLabel;
class QPushButton;

namespace pages {

class TopOverviewPage;

class BottomOverviewPage : public RightBottomViewController {
  Q_OBJECT

 public:
  explicit BottomOverviewPage(const OverviewMember& member, QWidget* parent = nullptr);

  const OverviewMember& member() const { return member_; }
  OverviewLook look() const { return look_; }

  void viewWillAppear() override;
  // The button's action.
  void scanAction();
  // Starts a scan of the module; nothing while one runs (the service's entry
  // joins a running scan, so a second start would only double the done).
  void scan();
  void progress(const std::string& text, int64_t size);
  // No effect: what the scan gets when the top page cannot be found.
  void percent(float /*increment*/) {}
  // The scan's end; any thread.
  void scanDone();
  // The module's part of the scan of all modules ended while another module
  // was on screen.
  void systemScanDone();
  // The top partner, nullptr when it cannot be found.
  TopOverviewPage* getOverViewController() const;
  // True when no browser runs; else the warning was shown. Members without
  // the browser check always pass.
  bool closeBowser();
  // The folder choice's reset: title "Scan", styled; state and enabled left.
  void showScanTitle();

  QPushButton* scanBtn() const { return scanBtn_; }
  QLabel* pathDesc() const { return pathDesc_; }

 private:
  void startScan();
  void finishScan();
  void openDetail();
  void setLook(OverviewLook look);
  void showLatestText();

  const OverviewMember& member_;
  QPushButton* scanBtn_ = nullptr;
  QLabel* pathDesc_ = nullptr;
  OverviewLook look_ = OverviewLook::scan;
  LatestText latestText_;
  QTimer textTimer_;
};

}  // namespace pages
