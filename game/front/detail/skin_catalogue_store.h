// The process-wide store behind game/front/skin_catalogue.h: the tables of the first
// load and whether a load has happened. skin_catalogue.cpp alone fills it; the test
// support empties it between tests that each load a catalogue of their own. Main
// thread only.
#pragma once

#include "game/front/skin_catalogue.h"

namespace vessarine::skin_catalogue::detail {

struct catalogue {
    bool loaded = false;
    tables contents;
};

catalogue& the_catalogue();

} // namespace vessarine::skin_catalogue::detail
