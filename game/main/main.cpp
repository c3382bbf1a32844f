// The client's entry point: hands over to play at once. An engine that cannot start
// leaves play by an exception; its message goes to standard error and the process
// ends with a non-zero status.
#include "game/main/play.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    try {
        return vessarine::play(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
