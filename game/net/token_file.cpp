/*
 * Keeps the sign-in token in a file under the configuration folder and reads the claims written
 * inside it. Saving, loading and forgetting all go through token_path, and an empty path makes
 * each of them do nothing or return empty text. The claim readers work on the token text alone:
 * token_claims decodes its middle part, token_subject and token_expiry each pick one member, and
 * token_usable compares the expiry with the caller's clock. Unreadable input gives null, empty
 * text or 0, not an error.
 */
#include "game/net/token_file.h"

#include "engine/files.h"
#include "game/main/folders.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace vessarine::net {

namespace {

constexpr const char* token_name = "token";
// A token is a few hundred bytes; a bigger file is not one of ours.
constexpr std::size_t largest_token_file = 1 << 20;

// Makes every missing folder of the path with mode 0700; the last folder is
// tightened to 0700 when it is ours and others may look in. False when it cannot
// be made or opened.
bool make_token_folder(const std::filesystem::path& folder)
{
    std::filesystem::path partial;
    for (const auto& piece : folder) {
        partial /= piece;
        // An existing prefix is fine, so the loop can start from the root. EEXIST also covers a
        // plain file in the way, which the O_DIRECTORY open below turns into a failure.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // Checking and tightening through one descriptor keeps both on the same folder, even if the
    // path is renamed in between.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        ::fchmod(descriptor, 0700);
    ::close(descriptor);
    return true;
}

// Maps one character of the URL-safe base64 alphabet to its six bits; anything else, "=" padding
// included, gives -1 and makes token_claims return null.
int base64url_value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

} // namespace

std::filesystem::path token_path()
{
    const auto base = vessarine::config_base();
    if (base.empty())
        return {};
    return base / "vessarine" / token_name;
}

void save_token(std::string_view token)
{
    const auto path = token_path();
    if (path.empty() || !make_token_folder(path.parent_path()))
        return;
    zorl::files::replace_file(path.string(), token, zorl::files::file_access::owner_only);
}

void forget_token()
{
    const auto path = token_path();
    if (!path.empty())
        ::unlink(path.c_str());
}

std::string load_token()
{
    const auto path = token_path();
    if (path.empty())
        return {};
    // O_NOFOLLOW makes the open fail when the token file itself is a symbolic link, which then
    // counts as having no token.
    const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return {};
    std::string text;
    char piece[4096];
    // Stops at the first newline, at the end of the file or on a read error. The limit is tested
    // before each read, so the text can pass it by less than one piece.
    while (text.size() < largest_token_file) {
        const ssize_t got = ::read(file, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(piece, static_cast<std::size_t>(got));
        if (text.find('\n') != std::string::npos)
            break;
    }
    ::close(file);
    // Only the first line is the token, so the newline and whatever was read after it are cut off.
    const auto newline = text.find('\n');
    if (newline != std::string::npos)
        text.resize(newline);
    return text;
}

nlohmann::json token_claims(std::string_view token)
{
    const auto first = token.find('.');
    if (first == std::string_view::npos || first + 1 == token.size())
        return nullptr;
    // The second dot must be there, but the text after it is not examined: the claims are what the
    // token says, with no signature checked here.
    const auto second = token.find('.', first + 1);
    if (second == std::string_view::npos)
        return nullptr;
    const auto middle = token.substr(first + 1, second - first - 1);

    std::string decoded;
    decoded.reserve(middle.size() * 3 / 4);
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : middle) {
        const int value = base64url_value(c);
        if (value < 0)
            return nullptr;
        // Six bits enter per character and a byte leaves once eight are held. For "eyJ" the values
        // 30, 50 and 9 give 1970 >> 4 = 123, "{", and then a double quote. Old bits shifted off
        // the top were already written, and fewer than eight left at the end are ignored.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            decoded.push_back(static_cast<char>((bits >> held) & 0xff));
        }
    }
    auto claims = nlohmann::json::parse(decoded, nullptr, false);
    if (claims.is_discarded())
        return nullptr;
    return claims;
}

std::string token_subject(std::string_view token)
{
    const auto claims = token_claims(token);
    if (!claims.is_object())
        return {};
    const auto sub = claims.find("sub");
    if (sub == claims.end() || !sub->is_string())
        return {};
    return sub->get<std::string>();
}

std::int64_t token_expiry(std::string_view token)
{
    const auto claims = token_claims(token);
    if (!claims.is_object())
        return 0;
    const auto exp = claims.find("exp");
    if (exp == claims.end())
        return 0;
    // The unsigned case must come first, because is_number_integer is true for unsigned values too
    // and a huge one would turn negative; here it is capped instead. A fractional number falls
    // through to 0.
    if (exp->is_number_unsigned()) {
        const auto value = exp->get<std::uint64_t>();
        constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        return static_cast<std::int64_t>(value > largest ? largest : value);
    }
    if (exp->is_number_integer())
        return exp->get<std::int64_t>();
    return 0;
}

bool token_usable(std::string_view token, std::int64_t now_seconds)
{
    if (token.empty())
        return false;
    // The 60 seconds keep a token from running out just after it is chosen: with an expiry of 1000
    // it is usable at 939 but no longer at 940.
    const auto expiry = token_expiry(token);
    // An expiry that could not be read is 0 and never usable. expiry > now + 60,
    // written so that a now near the top cannot overflow.
    return expiry > 0 && expiry - 60 > now_seconds;
}

} // namespace vessarine::net
