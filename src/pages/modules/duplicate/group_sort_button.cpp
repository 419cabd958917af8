#include "pages/modules/duplicate/group_sort_button.h"

#include <QAction>
#include <QMenu>

#include "model/language_bundle.h"

namespace pages::duplicate {
namespace {

QString L(const char* english) { return QString::fromStdString(model::LanguageBundle::localized(english)); }

}  // namespace

GroupSortButton::GroupSortButton(const GroupSortTags& tags, QWidget* parent)
    : QToolButton(parent), tags_(tags), menu_(new QMenu(this)) {
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setMenu(menu_);
  for (const SortMenuItem& item : initialSortItems(tags_)) {
    if (item.tag == tags_.ascendingTag) menu_->addSeparator();
    QAction* action = menu_->addAction(QString());
    action->setCheckable(true);
    action->setChecked(item.on);
    action->setData(item.tag);
    connect(action, &QAction::triggered, this, [this, tag = item.tag] { emit itemChosen(tag); });
    actions_.push_back(action);
  }
  retitle();
}

void GroupSortButton::retitle() {
  QString title;
  for (QAction* action : actions_) {
    const int tag = action->data().toInt();
    if (tag == 0) action->setText(L("Name"));
    else if (tag == 1) action->setText(L("Size"));
    else if (tag == tags_.ascendingTag) action->setText(L("Ascending"));
    else action->setText(L("Descending"));
    if (action->isChecked() && tag <= tags_.lastKeyTag) title = action->text();
  }
  setText(title.isEmpty() ? L("Name") : title);
}

std::vector<SortMenuItem> GroupSortButton::items() const {
  std::vector<SortMenuItem> items;
  for (QAction* action : actions_) items.push_back({action->data().toInt(), action->isChecked()});
  return items;
}

void GroupSortButton::setItems(const std::vector<SortMenuItem>& items) {
  for (const SortMenuItem& item : items)
    if (QAction* action = actionWithTag(item.tag)) action->setChecked(item.on);
  retitle();
}

QAction* GroupSortButton::actionWithTag(int tag) const {
  for (QAction* action : actions_)
    if (action->data().toInt() == tag) return action;
  return nullptr;
}

}  // namespace pages::duplicate
