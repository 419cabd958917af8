#pragma once
// Module scans that a test drives, in place of the product's services:
// installed with metrics::SystemStatusService::setModuleScansForTesting, so
// every scan start through the service (a page's, the scan of all modules)
// meets them. A scripted module's scan posts its steps (progress text, bytes,
// increment) on the main queue as soon as it starts and then runs until the
// test calls finish(); its done comes on the main queue. Modules without a
// script have no scan. Main queue's thread only; make it inside a
// PageFixture (its end resets the scan table).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pagetest {

class ScriptedScans {
 public:
  struct Step {
    std::string text;
    int64_t bytes = 0;
    float increment = 0;
  };
  // `count` steps whose increments add up to exactly 1.
  static std::vector<Step> evenSteps(int count, const std::string& text = "scanning");

  ScriptedScans();

  // Gives the module a scan that reports `steps` when it starts. Replaces
  // any script the module had; call while none of them runs.
  void script(int64_t moduleIndex, std::vector<Step> steps);
  // Ends the module's running scan, or its next one at its start.
  void finish(int64_t moduleIndex);

  // How many times the module's scan has started.
  int starts(int64_t moduleIndex) const;
  // How many of those starts have had all their steps run on the main queue:
  // what a test waits for before it looks at what the steps show, as the
  // starts come from background queues at no set time.
  int reported(int64_t moduleIndex) const;
  bool running(int64_t moduleIndex) const;

 private:
  struct State;
  void install();
  std::shared_ptr<State> state_;
};

}  // namespace pagetest
