// The Shredder, Extensions and Privacy pages at scale, offscreen. Prints the
// time of each step a user can trigger and what it did.
#include "toolpages_bench.h"

#include "offscreen_app.h"
#include "shell/main_queue_bridge.h"

int main(int argc, char** argv) {
  bench::MainQueueApp app(argc, argv);
  shell::MainQueueBridge mainQueue;
  toolbench::shredRunFigures();
  return 0;
}
