/*
 * Compares two names, testing only the first for emptiness, since an empty second already differs
 * from a non-empty first.
 */
#include "game/data/names_differ.h"

namespace vessarine {

bool names_differ(const std::string& a, const std::string& b) { return a.empty() || a != b; }

} // namespace vessarine
