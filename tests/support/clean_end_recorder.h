#pragma once
// A clean's receiver that only records how the clean ended, for engine tests
// that clean through the module clean. Every call comes on the main queue.
// Header-only: binaries that include it already link the cleaning layer.
#include <cstdint>
#include <string>
#include <vector>

#include "cleaning/clean_protocol.h"

namespace testsupport {

class CleanEndRecorder final : public cleaning::CleanProtocol {
 public:
  void installFail(const std::string&) override {}
  void processed(const std::string&, int64_t) override {}
  void finished(bool, const std::vector<std::string>&) override {}
  void progress(const std::string&, int64_t) override {}
  void showPercent(float) override {}
  void done(bool, const std::vector<std::string>&, int64_t n, int64_t) override { number = n, ended = true; }
  void installErrorAndDeleteFile(const std::string&, int64_t, int64_t) override { ended = true; }

  bool ended = false;
  int64_t number = -1;
};

}  // namespace testsupport
