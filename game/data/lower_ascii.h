// ASCII lower-casing for names the data files and bundles compare without regard to
// case (item ids, model stems, clip names, bundle paths). Bytes outside A to Z,
// UTF-8 included, are kept as they are.
#pragma once

#include <string>

namespace vessarine {

inline std::string lower_ascii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace vessarine
