#pragma once
// LanguageController is the language page of the "Configure" window: a menu
// of the six interface languages titled with their English names. Choosing
// one stores it through SwitchLanguageService and posts
// "<File Name>changeLanguage", on which the shell relabels its pages. The
// page keeps no state; whoever shows the window owns it. It reports no usage
// event and does not close its window.
#include <QWidget>

class QLabel;
class QMenu;
class QObject;
class QPushButton;

namespace settings {

class LanguageController : public QWidget {
  Q_OBJECT

 public:
  explicit LanguageController(QWidget* parent = nullptr);

  // The menu whose items send changeLanguageAction.
  QMenu* languageMenu() const { return menu_; }

  // `sender` must be a menu item (QAction); anything else is ignored. An item
  // whose title is not one of the six stores nothing, yet the notification is
  // still posted.
  void changeLanguageAction(QObject* sender);

 protected:
  // QEvent::LanguageChange: the texts again, in the language now chosen.
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  QMenu* menu_;
  QLabel* prompt_;
  QPushButton* chooser_;
};

}  // namespace settings
