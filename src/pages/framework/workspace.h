#pragma once
// What a page asks of the desktop: showing a file in the file manager.
// The product asks a FileManager1 service on the session bus
// (org.freedesktop.FileManager1.ShowItems) without waiting for it, and opens
// the containing folder with `xdg-open` (argv, never a shell) when no such
// service answers. Tests replace the whole object (FakeWorkspace) or, to
// test the product one, its bus call and process launch.
//
// Main thread only. The instance installed by setCurrentForTesting() is not
// owned; passing nullptr restores the product workspace.
#include <string>

namespace pages {

class Workspace {
 public:
  virtual ~Workspace() = default;

  // Shows `path` (a plain absolute path) selected in the file manager.
  // False when the path does not exist (checked without following a link at
  // its end) or nothing could be started.
  virtual bool revealFile(const std::string& path) = 0;

  static Workspace& current();
  static void setCurrentForTesting(Workspace* workspace);
};

}  // namespace pages
