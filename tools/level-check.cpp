// level-check: reads level files as the game does and prints, for each, the error
// that stops its load or every problem validation finds, one a line, in the texts
// the game prints them with.
//
//   level-check [--data FOLDER] FILE...
//
// With --data, the game data in FOLDER (items, the content catalogue) is loaded first
// and model and music files are looked for below it; without it, monster kinds and
// item ids are checked against empty tables and no file is looked for. With more
// than one file each block begins with the file's name and a colon.
//
// Exit status: 0 when every level loaded without problems, 1 when one has problems,
// 2 when one could not be loaded or the command line is wrong.
#include "engine/console.h"
#include "game/data/game_data.h"
#include "game/level/level_reader.h"
#include "game/level/level_validation.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

void say(const std::string& text) { std::cout << zorl::console_clean(text) << '\n'; }

int usage()
{
    std::cerr << "usage: level-check [--data FOLDER] FILE...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string data_folder;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data") {
            if (++i == argc)
                return usage();
            data_folder = argv[i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty())
        return usage();

    if (!data_folder.empty()) {
        // The loaders report on the console; their lines go to standard error so
        // that standard output holds only what the levels say.
        std::cout.flush();
        std::fflush(stdout);
        const int saved = ::dup(1);
        ::dup2(2, 1);
        vessarine::load_game_data(data_folder);
        std::cout.flush();
        std::fflush(stdout);
        if (saved >= 0) {
            ::dup2(saved, 1);
            ::close(saved);
        }
    }

    int status = 0;
    for (const std::string& file : files) {
        if (files.size() > 1)
            say(file + ":");
        try {
            const vessarine::level level = vessarine::load_level(file);
            const std::vector<std::string> problems = vessarine::validate_level(level, data_folder);
            for (const std::string& problem : problems)
                say(problem);
            if (!problems.empty() && status == 0)
                status = 1;
        } catch (const std::exception& error) {
            say(error.what());
            status = 2;
        }
    }
    return status;
}
