#pragma once
// The application's side of the helper tool's progress contract: what one
// file-operation request reports back. The helper tool declares the same three
// calls on its side; the two never share code.
//
// Calls arrive on the connection's queue, never on the main queue: a receiver
// that touches the interface moves there itself.
#include <cstdint>
#include <string>
#include <vector>

namespace cleaning {

class DeleteFilesProgressProtocol {
 public:
  virtual ~DeleteFilesProgressProtocol() = default;
  // The helper tool could not be installed or started; `error` is a decimal code.
  virtual void installFail(const std::string& error) = 0;
  // One file was handled; `url` is the string exactly as it was sent.
  virtual void processed(const std::string& url, int64_t size) = 0;
  // The request is over; `errorFiles` are the strings, as sent, that failed.
  virtual void finished(bool result, const std::vector<std::string>& errorFiles) = 0;
};

// The operation kinds a request carries.
enum class OperaKind : int64_t {
  deleteFiles = 1,
  shredder = 2,
  move = 4,
};

}  // namespace cleaning
