#pragma once
// What a module page implements to follow a clean. A clean calls the four
// operations added here on the main queue only: progress and showPercent while
// it runs, then exactly one of done or installErrorAndDeleteFile. The three
// inherited operations come only to a receiver that handed itself to the
// helper tool directly (the Shredder and Extensions pages), on the
// connection's queue.
#include <cstdint>
#include <string>
#include <vector>

#include "cleaning/delete_files_progress_protocol.h"

namespace cleaning {

class CleanProtocol : public DeleteFilesProgressProtocol {
 public:
  // One item is gone: its path or URL string, and its size or 0.
  virtual void progress(const std::string& text, int64_t size) = 0;
  // The fraction of the clean done so far.
  virtual void showPercent(float value) = 0;
  // The clean has ended: whether everything went, the URL strings that could
  // not be removed, and the number and bytes of what was removed.
  virtual void done(bool result, const std::vector<std::string>& errorFiles, int64_t number,
                    int64_t size) = 0;
  // The helper tool could not be installed or authorised: the reason's text
  // (helperFailureMessage(), English, its first line the key of its
  // translation), and the number and bytes of what was removed without it.
  virtual void installErrorAndDeleteFile(const std::string& message, int64_t number, int64_t size) = 0;
};

}  // namespace cleaning
