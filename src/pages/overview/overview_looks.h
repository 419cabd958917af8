#pragma once
// What an overview pair shows, kept apart from the widgets: the bottom
// button's look, the running percentage, and the latest progress text.
// Plain C++, no Qt; each object belongs to one page (main thread).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pages {

// The bottom button's look. The page records the look with every title it
// sets, and decides on the look, never on the title: a language switch, or
// the "Re-View" title a scan of all modules leaves, must not turn opening the
// results into a new scan.
enum class OverviewLook { scan, scanning, review };

// The look a module's scan state gives on appearance: 1 scanning, -1 results
// ready, anything else (0, absent) never scanned.
OverviewLook lookOfState(std::optional<int64_t> state);
// The English title (the language table's key) of a look.
std::string_view titleOfLook(OverviewLook look);

// The running fraction of one scan and the whole percentage it shows,
// wholeScanPercent(). A million increments change the
// label only about a hundred times: add() says when the whole number moved.
class ScanPercent {
 public:
  // A new scan: the fraction starts at 0. The shown number stays (the label
  // keeps its text until the first increment).
  void restart() { fraction_ = 0; }
  // The label was emptied: the next increment shows its number whatever it is.
  void forgetShown() { shown_.reset(); }
  // Adds the increment; the whole percentage when it differs from the one
  // shown last (and is from now on the one shown), nothing otherwise.
  std::optional<int64_t> add(double increment);

  double fraction() const { return fraction_; }

 private:
  double fraction_ = 0;
  std::optional<int64_t> shown_;
};

// The progress line of a scan that may post a text per file: each text is
// only stored; the page shows the latest one on a timer tick. store() says
// when a tick must be armed (the first text since the last take()).
class LatestText {
 public:
  bool store(std::string text);
  // The text stored since the last take(), if any.
  std::optional<std::string> take();
  void clear() { pending_.reset(); }

 private:
  std::optional<std::string> pending_;
};

}  // namespace pages
