#pragma once
// DuplicateTabSwitchController is the kind tab controller inside the
// Duplicate result page: child 0 the kind chart page ("All"), child 1 the
// group list page ("Other Kind"). Its three statics say which child is shown
// and which kind word was chosen last; the group list page reads the kind
// word at each reload. The statics live for the whole run; the result page
// moves them off a kind that a scan or a clean left without groups when it
// comes back on screen.
//
// Made by the Duplicate result page, owned by it; main thread only.
#include <map>
#include <string>

#include "shell/tab_switch_controller.h"

namespace pages {

class DuplicateTabSwitchController : public shell::TabSwitchController {
  Q_OBJECT

 public:
  explicit DuplicateTabSwitchController(QWidget* parent = nullptr);

  static const std::map<std::string, int64_t>& chilrenDict();
  static std::string currentToName;  // "All" at start
  static std::string currentToKind;  // "" at start
  static void resetForTesting();

  // From the child named `from` to the child named `to` ("All" or "Other
  // Kind"), recording `toKind`. A move from one kind to another keeps the
  // group list page and reloads it on its first group.
  void rootTransitionChildren(std::string from, std::string to, std::string toKind,
                              shell::TransitionOption option);
};

}  // namespace pages
