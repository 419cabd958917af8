#pragma once
// TabSwitchController is a tab view controller without tabs: it owns a fixed
// list of child pages stacked in one area and shows one of them. Pages are
// switched only by transitions, which slide the new page in over the old
// one; a switch never creates or destroys a page. The storyboard adds the
// pages once; they live as long as the controller.
//
// The switch is logical at once (shownIndex() answers the new page when
// transition() returns) and visual over a short animation; a transition
// that starts while another runs first settles the running one.
#include <cstdint>
#include <optional>

#include <QPointer>

#include "shell/transition_option.h"
#include "shell/view_controller.h"

class QParallelAnimationGroup;

namespace shell {

class TabSwitchController : public ViewController {
  Q_OBJECT

 public:
  explicit TabSwitchController(QWidget* parent = nullptr);

  // Appends a page; the first page added is the one shown.
  void addPage(ViewController* page);
  int64_t pageCount() const { return static_cast<int64_t>(childViewControllers().size()); }
  // The page on screen (or sliding in); -1 while there are no pages.
  int64_t shownIndex() const { return shown_; }
  ViewController* shownPage() const { return childViewController(shown_); }

  // Replaces the page on screen (the child at `fromIndex`) by the child at
  // `toIndex`, sliding as `option` says. False, with nothing changed, when
  // either index names no child. A switch to the page already shown only
  // settles any running animation.
  bool transition(int64_t fromIndex, int64_t toIndex, TransitionOption option);

  struct Transition {
    int64_t from = -1;
    int64_t to = -1;
    TransitionOption option = TransitionOption::none;
  };
  // The last switch asked of this controller, for whoever checks the look of
  // the navigation.
  std::optional<Transition> lastTransition() const { return last_; }

  bool isAnimating() const;
  // Jumps a running slide to its end.
  void finishAnimation();

  // Slide length; zero switches at once.
  static void setAnimationDuration(int milliseconds);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void startSlide(ViewController* from, ViewController* to, TransitionOption option);

  int64_t shown_ = -1;
  std::optional<Transition> last_;
  QPointer<QParallelAnimationGroup> animation_;
  QPointer<ViewController> leaving_;
};

}  // namespace shell
