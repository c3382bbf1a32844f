// A name comparison that treats an empty first name as never matching anything.
#pragma once

#include <string>

namespace vessarine {

// True when a is empty, or the lengths differ, or the bytes differ; so two empty
// names count as different.
bool names_differ(const std::string& a, const std::string& b);

} // namespace vessarine
