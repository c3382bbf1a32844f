// The red console line of the level scene's model and texture caches when a file
// cannot be loaded: print_warning("level: could not load", path, ":", reason).
#pragma once

#include <string>

namespace vessarine {

// One red line: message, subject, piece and detail joined by commas.
void print_warning(const char* message, const std::string& subject, const char* piece, const char* detail);

} // namespace vessarine
