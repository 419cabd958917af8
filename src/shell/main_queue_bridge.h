#pragma once
// Plugs the platform's main queue into the Qt event loop for its lifetime:
// every main-queue task then runs on the GUI thread, between Qt events. The
// application holds one while its event loop runs; widget tests hold one
// too. On destruction the main queue goes back to its own run loop, so a
// task posted after the event loop has gone is kept, not run.
namespace shell {

class MainQueueBridge {
 public:
  // Call on the GUI thread, with the QCoreApplication made.
  MainQueueBridge();
  ~MainQueueBridge();
  MainQueueBridge(const MainQueueBridge&) = delete;
  MainQueueBridge& operator=(const MainQueueBridge&) = delete;
};

}  // namespace shell
