// release_notes.json as a data file may hold anything: reading must not crash or
// throw, every note read has an id, and marking the new ones stays within 0..3.
#include "game/ui/release_notes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vessarine::release_notes notes;
    notes.notes = vessarine::parse_release_notes(text);
    for (const auto& note : notes.notes)
        if (note.id.empty())
            std::abort();
    notes.mark_new("");
    if (notes.new_count > 3 || notes.is_shown() != !notes.notes.empty())
        std::abort();
    return 0;
}
