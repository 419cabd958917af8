#include "pages/framework/sort_popup.h"

#include <QAction>
#include <QMenu>

#include "settings/widgets/localized_text.h"

namespace pages {
namespace {

using settings::L;

}  // namespace

SortPopup::SortPopup(bool withDate, QWidget* parent, SortDirectionTags directions)
    : QToolButton(parent), directions_(directions), menu_(new QMenu(this)) {
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setMenu(menu_);
  auto add = [this](int tag) {
    QAction* action = menu_->addAction(QString());
    action->setCheckable(true);
    action->setData(tag);
    connect(action, &QAction::triggered, this, [this, tag] { emit itemChosen(tag); });
    actions_.push_back(action);
  };
  add(0);
  add(1);
  if (withDate) add(2);
  menu_->addSeparator();
  add(directions_.ascending);
  add(directions_.descending);
  retitle();
}

void SortPopup::retitle() {
  for (QAction* action : actions_) {
    const int tag = action->data().toInt();
    if (tag == directions_.ascending) action->setText(L("Ascending"));
    else if (tag == directions_.descending) action->setText(L("Descending"));
    else if (tag == 0) action->setText(L("Name"));
    else if (tag == 1) action->setText(L("Size"));
    else if (tag == 2) action->setText(L("Date"));
  }
  // The button shows the marked key, or "Name" before any choice.
  QString title = L("Name");
  for (QAction* action : actions_)
    if (action->isChecked() && action->data().toInt() < directions_.ascending) title = action->text();
  setText(title);
}

std::vector<SortMenuItem> SortPopup::items() const {
  std::vector<SortMenuItem> items;
  for (QAction* action : actions_) items.push_back({action->data().toInt(), action->isChecked()});
  return items;
}

void SortPopup::setItems(const std::vector<SortMenuItem>& items) {
  for (const SortMenuItem& item : items)
    if (QAction* action = actionWithTag(item.tag)) action->setChecked(item.on);
  retitle();
}

QAction* SortPopup::actionWithTag(int tag) const {
  for (QAction* action : actions_)
    if (action->data().toInt() == tag) return action;
  return nullptr;
}

void SortPopup::choose(int tag) { emit itemChosen(tag); }

}  // namespace pages
