#pragma once
// A shred run in request-sized pieces. One message to the relay and on to
// the helper holds at most 32 MiB and 2^20 values, and the helper answers
// with the failed strings in one message too, so a run of hundreds of
// thousands of files cannot go as one request. The run is cut into chunks
// well inside both bounds and sent one chunk at a time, each with a receiver
// of its own; the run's receiver hears every processed() as it comes and
// one end for the whole run: finished() with the failures of all chunks, or
// installFail() when the helper could not be reached for the first chunk.
// When it cannot be reached for a later chunk, the run ends with finished()
// (false) naming every string of that chunk and the ones after it.
//
// Any thread; the receiver's calls come on the connection's queue (or a
// queue of the client's own), one at a time.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "cleaning/delete_files_progress_protocol.h"

namespace cleaning {

struct ShredChunkBounds {
  size_t maxEntries = size_t{1} << 18;
  size_t maxBytes = size_t{8} << 20;  // of string bytes in one chunk
};

// The strings in order, cut before an entry that would pass either bound.
// Never empty: an empty run is one empty chunk (the helper still answers).
std::vector<std::vector<std::string>> shredChunks(std::vector<std::string> strings, ShredChunkBounds bounds = {});

// Sends the chunks as shred requests (kind 2), each after the previous one
// has ended.
void sendShredChunks(std::vector<std::vector<std::string>> chunks,
                     std::shared_ptr<DeleteFilesProgressProtocol> receiver);

}  // namespace cleaning
