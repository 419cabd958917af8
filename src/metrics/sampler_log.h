#pragma once
// The one-line reports the samplers print when a platform read fails. They go
// to standard output, never to the user; the sampler then carries on with
// zero or default figures.
#include <string_view>

namespace metrics {

// Prints "<level> - <sourceFile>:<rest>" and a line break, in one write;
// the source file (`__FILE__`) named relative to the repository.
void printSamplerLine(std::string_view level, std::string_view sourceFile, std::string_view rest);

}  // namespace metrics
