// Replays a recorded stream of game-server frames (each a uint32 little-endian body
// length, then the body) into a fresh client, as one frame's decoding pass would
// apply them, and prints the resulting client state, one "name: value" line each.
// The session test leaves such a stream in test-output/client_session.frames.
//
//   client_state_dump FILE
#include "game/net/client.h"
#include "game/net/frame_splitter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: client_state_dump FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "client_state_dump: cannot open the file\n");
        return 1;
    }
    const std::vector<char> stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vessarine::net::frame_splitter splitter;
    splitter.append(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
    vessarine::net::client client;
    std::vector<std::uint8_t> body;
    std::size_t frames = 0;
    while (splitter.next(body)) {
        client.apply_body(body);
        ++frames;
    }
    std::fputs(client.dump_state().c_str(), stdout);
    std::fprintf(stdout, "frames: %zu%s\n", frames,
                 splitter.broken()         ? " (then a bad length)"
                     : splitter.buffered() ? " (then a cut frame)"
                                           : "");
    return 0;
}
