// characters/looks.json as the looks table reads it. Whatever the file holds, reading must
// not crash, and what save writes reads back to the same text.
#include "game/front/looks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    vessarine::looks::load_text(text, "fuzz/looks.json");
    const std::string saved = vessarine::looks::save_text();
    if (!saved.empty()) {
        vessarine::looks::load_text(saved, "fuzz/saved.json");
        if (vessarine::looks::save_text() != saved)
            std::abort();
    }
    return 0;
}
