// Asset bundles and sealed blobs as the game folder may hold them. The input is one
// bundle in the assets folder, opened as start-up opens the bundles, and every file it
// indexes is listed and read through the asset source. The input is a sealed blob too,
// opened as is, and as the deciphered payload of a compressed blob (so the fuzzer
// shapes the zlib stream the inflater reads), with the plain length from its first
// four bytes; and sealing it and opening it again gives it back.
#include "fuzz/support/input_file.h"
#include "game/data/asset_bundles.h"
#include "game/data/asset_source.h"
#include "game/data/container_writer.h"
#include "game/data/sealed_blob.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void read_every_file_below(const std::string& folder)
{
    for (const std::string& path : vessarine::list_assets(folder)) {
        if (vessarine::asset_exists(path))
            (void)vessarine::read_asset(path);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    fuzz::write_input("game/assets/input.vsa", data, size);
    const std::string assets = (fuzz::input_folder() / "game/assets").string();
    if (vessarine::open_asset_bundles(assets)) {
        read_every_file_below(assets);
        read_every_file_below((fuzz::input_folder() / "game").string());
        vessarine::drop_asset_bundles();
    }

    (void)vessarine::unseal(std::string(bytes));
    if (size >= 4) {
        std::string blob(vessarine::sealed_magic);
        blob += char(vessarine::sealed_compressed_flag);
        for (int i = 0; i < 8; ++i)
            blob += i < 4 ? char(data[i]) : '\0';
        const std::array<std::uint8_t, 16> nonce{};
        blob.append(16, '\0');
        std::string payload(bytes.substr(4));
        vessarine::apply_blob_keystream(nonce, payload.data(), payload.size());
        (void)vessarine::unseal(blob + payload);
    }
    for (bool compress : {false, true}) {
        if (vessarine::unseal(vessarine::seal_blob(bytes, compress)) != std::string(bytes))
            __builtin_trap();
    }
    return 0;
}
