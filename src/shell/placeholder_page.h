#pragma once
// A stand-in for a module page that is still to be written: the top half
// shows the module's title and description in the chosen language, the
// bottom half only the page background. It re-reads its texts each time it
// is shown, as every page does. Made by the page factory; lives in its half.
#include <cstdint>
#include <string>

#include "shell/view_controller.h"

class QLabel;

namespace shell {

class PlaceholderPage : public ViewController {
  Q_OBJECT

 public:
  PlaceholderPage(std::string pageName, bool top, QWidget* parent = nullptr);

  const std::string& pageName() const { return pageName_; }
  void viewWillAppear() override;

 private:
  std::string pageName_;
  bool top_;
  QLabel* title_ = nullptr;
  QLabel* description_ = nullptr;
};

}  // namespace shell
