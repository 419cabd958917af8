#include "pages/modules/shredder/shredder_bottom_detail_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>

#include "cleaning/shred_service.h"
#include "model/page_table.h"
#include "model/services.h"
#include "pages/framework/clean_end.h"
#include "pages/framework/dialogs.h"
#include "pages/modules/shredder/shred_run_end.h"
#include "pages/modules/shredder/shred_table_view.h"
#include "pages/modules/shredder/shredder_top_detail_controller.h"
#include "platform/core/dispatch.h"
#include "settings/setting_info.h"
#include "settings/ui_info.h"
#include "settings/usage_event.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/right_split_controller.h"

namespace pages {
namespace {

using cleaning::ShredService;

using settings::L;

constexpr int64_t kModule = ShredService::moduleIndex;
// At most this many failed paths are listed in the end alert.
constexpr size_t kListedShredFailures = 20;

bool selectionEmpty() { return ShredService::shredFile().empty() && ShredService::shredDict().empty(); }

QString failureText(const std::vector<std::string>& failed) {
  QString text = QString::fromStdString(settings::SettingInfo::localizedValueOf("delete_fail_shred_title"));
  for (size_t i = 0; i < failed.size() && i < kListedShredFailures; ++i) {
    const std::string path = model::Services::handleString(failed[i]);
    text += "\n" + QString::fromStdString(path.empty() ? failed[i] : path);
  }
  if (failed.size() > kListedShredFailures) text += QStringLiteral("\n…");
  return text;
}

}  // namespace

ShredderBottomDetailController::ShredderBottomDetailController(QWidget* parent) : RightBottomViewController(parent) {
  setObjectName("Shredder Detail");
  backBtn_ = new QPushButton(this);
  backBtn_->setObjectName("backBtn");
  totalSize_ = new QLabel(this);
  totalSize_->setObjectName("totalSize");
  totalSize_->setTextFormat(Qt::PlainText);
  totalSize_->setMinimumWidth(40);
  totalSize_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  selectItemNumberAndSizeLabel_ = new QLabel(this);
  selectItemNumberAndSizeLabel_->setObjectName("selectItemNumberAndSizeLabel");
  shredBtn_ = new QPushButton(this);
  shredBtn_->setObjectName("shredBtn");
  shredBtn_->setMinimumSize(140, 40);
  connect(backBtn_, &QPushButton::clicked, this, [this] { backClick(); });
  connect(shredBtn_, &QPushButton::clicked, this, [this] { shredAction(); });

  auto* texts = new QVBoxLayout();
  texts->addWidget(selectItemNumberAndSizeLabel_);
  texts->addWidget(totalSize_);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(20, 8, 20, 8);
  layout->addWidget(backBtn_);
  layout->addSpacing(12);
  layout->addLayout(texts, 1);
  layout->addWidget(shredBtn_);
}

void ShredderBottomDetailController::viewWillAppear() {
  RightBottomViewController::viewWillAppear();
  totalSize_->hide();
  updateSelectItemAndTotalSize();
  backBtn_->setText(L("Back"));
  settings::UIUtil::setBtnAttribute(shredBtn_, L("Shred"), settings::UIInfo::nsMyUI("detail_scan_button_font"));
  shredBtn_->setEnabled(!selectionEmpty() && !scanning_);
}

void ShredderBottomDetailController::writeSelectionLine(LineFormat format) {
  const QString files = QString::number(ShredService::shredFile().size());
  const QString folders = QString::number(ShredService::shredDict().size());
  const QString line = format == LineFormat::afterAdding
                           ? files + " " + L("File") + " , " + folders + " " + L("Folder Selected")
                           : files + L("File") + "/" + folders + " " + L("Folder Selected");
  selectItemNumberAndSizeLabel_->setText(line);
}

void ShredderBottomDetailController::updateShredButtonStatus() {
  shredBtn_->setEnabled(!selectionEmpty() && !scanning_);
}

void ShredderBottomDetailController::backClick() {
  if (auto* bottomHalf = rightBottomTabSwitchController())
    bottomHalf->transitionDetailOrOverview("Shredder Overview", shell::TransitionOption::slideRight);
  settings::UsageReporter::report(settings::UsageEvent::backButton, settings::UsageEvent::getBackButtonName(kModule));
}

void ShredderBottomDetailController::shredAction() {
  if (selectionEmpty() || scanning_) return;
  const DialogText question{L("Confirmation"),
                            QString::fromStdString(settings::SettingInfo::localizedValueOf("delete_shred_title")),
                            {L("Confirm"), L("Cancel")},
                            {},
                            true};
  if (Dialogs::current().runModal(this, question) == 0) {
    shredBtn_->setText(L("Shredding"));
    scanning_ = true;
    shredBtn_->setEnabled(false);
    // shred() reads the selection now, on this queue.
    processed_.clear();
    runFolders_.clear();
    size_t entries = ShredService::shredFile().size();
    for (const auto& [folder, files] : ShredService::shredDict()) {
      runFolders_.insert(folder);
      entries += files.size();
    }
    processed_.reserve(entries);
    ShredService::shred(cleanReceiver());
  }
  settings::UsageReporter::report(settings::UsageEvent::cleanButton, settings::UsageEvent::getCleanButtonName(kModule));
}

void ShredderBottomDetailController::showStatus(const QString& text) {
  totalSize_->setText(text);
  totalSize_->show();
}

void ShredderBottomDetailController::helperProcessedBatch(const std::vector<std::pair<std::string, int64_t>>& batch) {
  if (!scanning_ || tallying_ || batch.empty()) return;
  for (const auto& [url, size] : batch) processed_.insert(url);
  const std::string& last = batch.back().first;
  const std::string path = model::Services::handleString(last);
  showStatus(QString::fromStdString(path.empty() ? last : path));
}

void ShredderBottomDetailController::helperInstallFail(const std::string& error) {
  if (!scanning_ || tallying_) return;
  shredBtn_->setText(L("Shred"));
  scanning_ = false;
  shredBtn_->setEnabled(!selectionEmpty());
  processed_.clear();
  ShredService::shred().clear();
  showPopup(L("Error"), QString::fromStdString(helperFailureMessage(error)));
}

void ShredderBottomDetailController::helperFinished(bool /*result*/, const std::vector<std::string>& /*errorFiles*/) {
  // Only the reports count: an entry is shredded when the helper said so.
  if (!scanning_ || tallying_) return;
  tallying_ = true;
  // The tally goes over the whole run (it may hold a million strings) on a
  // global queue, which also frees the run's containers; the run stays
  // "going" (Shred disabled) until its end comes back here.
  struct Run {
    std::vector<std::string> sent;
    std::map<std::string, int64_t> sizes;
    std::unordered_set<std::string> processed;
    std::vector<std::string> pickedFiles;
  };
  auto run = std::make_shared<Run>(Run{std::exchange(ShredService::shred(), {}),
                                       std::exchange(ShredService::shredFilePathAndSize(), {}),
                                       std::exchange(processed_, {}), ShredService::shredFile()});
  platform::dispatch::globalQueue()->async([page = QPointer(this), run = std::move(run)]() mutable {
    auto tally =
        std::make_shared<ShredRunTally>(tallyShredRun(run->sent, run->sizes, run->processed, run->pickedFiles));
    run.reset();
    platform::dispatch::mainQueue()->async([page, tally] {
      if (page) page->shredRunEnded(std::move(*tally));
    });
  });
}

void ShredderBottomDetailController::shredRunEnded(ShredRunTally tally) {
  auto end = std::make_shared<const ShredRunEnd>(
      shredRunEnd(std::move(tally), runFolders_, ShredService::shredFile(), ShredService::shredDict()));
  runFolders_.clear();
  ShredService::shredFile() = end->filesLeft;
  // Removing a folder whose million files are gone, or reading a kept one
  // again, takes the kernel a good part of a second: not on this queue.
  std::vector<std::string> remove;
  const std::unordered_set<std::string> kept(end->foldersKept.begin(), end->foldersKept.end());
  for (const auto& [folder, files] : ShredService::shredDict())
    if (kept.count(folder) == 0) remove.push_back(folder);
  platform::dispatch::globalQueue()->async(
      [page = QPointer(this), end, remove = std::move(remove), keep = end->foldersKept]() mutable {
        auto outcomes = ShredService::removeShreddedFolders(remove, keep);
        platform::dispatch::mainQueue()->async(
            [page, end, remove = std::move(remove), outcomes = std::move(outcomes)]() mutable {
              if (page) {
                page->foldersSettled(*end, std::move(outcomes), remove);
                return;
              }
              ShredService::applyFolderOutcomes(std::move(outcomes), remove);
            });
      });
}

void ShredderBottomDetailController::foldersSettled(const ShredRunEnd& end,
                                                    std::vector<ShredService::FolderOutcome> outcomes,
                                                    const std::vector<std::string>& meantToGo) {
  ShredService::applyFolderOutcomes(std::move(outcomes), meantToGo);
  shredBtn_->setText(L("Shred"));
  scanning_ = false;
  tallying_ = false;

  auto* topHalf = rightTopTabSwitchController();
  const auto index = model::PageTable::childIndex("Shredder Detail");
  if (topHalf != nullptr && index)
    if (auto* list = qobject_cast<ShredderTopDetailController*>(topHalf->childViewController(*index)))
      list->reloadTable();
  updateSelectItemAndTotalSize();
  updateShredButtonStatus();

  const bool failed = !end.failed.empty();
  if (!failed) showStatus(L("Shred Done"));
  if ((!failed || end.shreddedNumber > 0) && determineCurrentView(kModule)) {
    auto* half = rightBottomTabSwitchController();
    if (auto* split = half ? qobject_cast<shell::RightSplitController*>(half->parentViewController()) : nullptr)
      split->cleanDoneViewTransition(true, kModule, end.shreddedSize, end.shreddedNumber);
  }
  if (!failed) return;
  showStatus(QString::fromStdString(settings::SettingInfo::localizedValueOf("delete_fail_shred_title")));
  Dialogs::current().runModal(this,
                              DialogText{L("Error"), failureText(end.failed), {L("OK")}, QStringLiteral("AppIcon")});
}

}  // namespace pages
