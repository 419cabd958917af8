#pragma once
// A view controller: a widget that is one node of the main window's fixed
// controller tree (root, sidebar, right split, the two halves, the pages).
// The tree's parent and children are kept apart from the widget hierarchy,
// because a page's widget sits inside the stack of its half, not inside the
// half's controller. The storyboard builds the tree once; children are owned
// by Qt through their widget parents and live as long as the window.
//
// Life cycle: viewDidLoad() runs once, when the storyboard finishes the
// tree (parents before children, so walks up and down already work);
// viewWillAppear() runs every time the widget is about to come on screen
// (window shown, page switched in) and viewDidAppear() just after. Code may
// also call viewWillAppear() directly to re-read texts. viewDidDisappear()
// runs once each time a shown widget stops being shown: slid out, its half
// switched to another page, the popover closed, the window hidden or closed;
// pages stop their timers and animations there. A minimise by the window
// system is neither a disappearance nor, on return, an appearance.
#include <cstddef>
#include <vector>

#include <QWidget>

namespace shell {

class ViewController : public QWidget {
  Q_OBJECT

 public:
  explicit ViewController(QWidget* parent = nullptr);

  ViewController* parentViewController() const { return parentViewController_; }
  const std::vector<ViewController*>& childViewControllers() const { return children_; }
  // nullptr outside the list.
  ViewController* childViewController(std::ptrdiff_t index) const;
  // Records the child in the tree; where its widget goes is the caller's
  // business.
  void addChildViewController(ViewController* child);

  // Runs viewDidLoad() once for this controller, then for its children.
  void loadViewIfNeeded();
  bool isViewLoaded() const { return loaded_; }

  virtual void viewDidLoad() {}
  virtual void viewWillAppear() {}
  virtual void viewDidAppear() {}
  virtual void viewDidDisappear() {}

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  ViewController* parentViewController_ = nullptr;
  std::vector<ViewController*> children_;
  bool loaded_ = false;
  bool appeared_ = false;
};

}  // namespace shell
