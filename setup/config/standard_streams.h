#pragma once
// Standard input, output and error found closed when the program starts. Left closed, the first
// descriptor the program opened would take the place of one (the line mode's signal pipe on
// descriptor 0 had it read its own wake-ups): each is held by /dev/null instead, and a mode that
// needs a stream that was closed refuses to run.

#include <string>

namespace setup {

// A set of the standard streams.
using Streams = unsigned;
inline constexpr Streams kInput = 1u << 0;
inline constexpr Streams kOutput = 1u << 1;
inline constexpr Streams kError = 1u << 2;

// Called first in main: each of descriptors 0, 1 and 2 that is closed is opened on /dev/null
// (or, without it, on the root directory as a path alone). The ones that were closed.
Streams holdClosedStandardStreams();

// "standard input is closed", "standard input and output are closed", ...
std::string closedText(Streams closed);

}  // namespace setup
