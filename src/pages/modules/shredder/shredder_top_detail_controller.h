#pragma once
// The top half of the Shredder's result pair ("Shredder Detail"): the list
// of what the user picked for shredding, "Add Files" (an open panel for
// files and folders under the home folder) and "Deselect" (drops the
// highlighted row). The selection is ShredService's; the page keeps no copy
// and tells the bar below (ShredderBottomDetailController) after each
// change.
//
// A panel run is checked and walked on a global queue (a picked folder of
// hundreds of thousands of files must not freeze the window); each pick is
// added to the selection in a main-queue step of its own, in the panel's
// order. The first pick outside the home folder, or that is a link, ends
// the run with one refusal.
//
// Made by the page factory; lives with the window. Main thread only.
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "cleaning/shred_service.h"
#include "pages/framework/right_top_view_controller.h"

class QProgressBar;
class QPushButton;

namespace pages {

class ShredListModel;
class ShredTableView;
class ShredderBottomDetailController;

class ShredderTopDetailController : public RightTopViewController {
  Q_OBJECT

 public:
  explicit ShredderTopDetailController(QWidget* parent = nullptr);

  void viewWillAppear() override;

  ShredTableView* shredTableView() const { return shredTableView_; }
  QProgressBar* reloadLogo() const { return reloadLogo_; }
  QPushButton* addFileBtn() const { return addFileBtn_; }
  QPushButton* deselectBtn() const { return deselectBtn_; }

  void addFileAction();
  void deselectFileAction();
  // The panel's answer: plain paths in the panel's order.
  void addPicked(const std::vector<QString>& paths);
  // Rereads the selection into the list.
  void reloadTable();

 private:
  void setBusy(bool busy);
  // `walked`: the folder's files, for a folder.
  void addStep(const std::string& path, const std::optional<cleaning::ShredService::FolderFiles>& walked);
  // `link`: the pick that was refused for being a link; none: for lying
  // outside the home folder.
  void refuseStep(const std::optional<std::string>& link);
  ShredderBottomDetailController* bar() const;

  ShredTableView* shredTableView_ = nullptr;
  ShredListModel* model_ = nullptr;
  QProgressBar* reloadLogo_ = nullptr;
  QPushButton* addFileBtn_ = nullptr;
  QPushButton* deselectBtn_ = nullptr;
};

}  // namespace pages
