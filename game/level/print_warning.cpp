#include "game/level/print_warning.h"

#include "engine/console.h"

namespace vessarine {

void print_warning(const char* message, const std::string& subject, const char* piece, const char* detail)
{
    // The subject and the detail come from level files and exception texts: the
    // console helper drops their control characters.
    zorl::console_red({message ? message : "", subject, piece ? piece : "", detail ? detail : ""});
}

} // namespace vessarine
