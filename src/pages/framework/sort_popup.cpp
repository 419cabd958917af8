#include "pages/framework/sort_popup.h"

#include <QAction>
#include <QMenu>

#include "model/language_bundle.h"

namespace pages {
namespace {

QString L(const char* english) { return QString::fromStdString(model::LanguageBundle::localized(english)); }

}  // namespace

SortPopup::SortPopup(bool withDate, QWidget* parent) : QToolButton(parent), menu_(new QMenu(this)) {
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
  add(5);
  add(6);
  retitle();
}

void SortPopup::retitle() {
  for (QAction* action : actions_) {
    switch (action->data().toInt()) {
      case 0: action->setText(L("Name")); break;
      case 1: action->setText(L("Size")); break;
      case 2: action->setText(L("Date")); break;
      case 5: action->setText(L("Ascending")); break;
      case 6: action->setText(L("Descending")); break;
      default: break;
    }
  }
  // The button shows the marked key, or "Name" before any choice.
  QString title = L("Name");
  for (QAction* action : actions_)
    if (action->isChecked() && action->data().toInt() <= kLastKeyTag) title = action->text();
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
