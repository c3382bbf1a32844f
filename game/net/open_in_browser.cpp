#include "game/net/open_in_browser.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace vessarine::net {

namespace {

// Every place the PATH search would try, worked out before the fork: between
// fork and exec only async-signal-safe calls may run, and the library's own
// PATH search is not one of them.
std::vector<std::string> xdg_open_candidates()
{
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/bin:/usr/bin";
    std::vector<std::string> candidates;
    while (true) {
        const auto colon = rest.find(':');
        const auto dir = rest.substr(0, colon);
        candidates.push_back((dir.empty() ? std::string(".") : std::string(dir)) + "/xdg-open");
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return candidates;
}

bool starts_with_host(std::string_view rest, std::string_view host)
{
    return rest.starts_with(host) &&
        (rest.size() == host.size() || rest[host.size()] == ':' || rest[host.size()] == '/' ||
         rest[host.size()] == '?');
}

} // namespace

bool is_browser_url(std::string_view url)
{
    for (const unsigned char c : url)
        if (c <= 0x20 || c == 0x7f)
            return false;
    if (url.starts_with("https://"))
        return url.size() > 8;
    if (!url.starts_with("http://"))
        return false;
    const auto rest = url.substr(7);
    return starts_with_host(rest, "127.0.0.1") || starts_with_host(rest, "localhost") ||
        starts_with_host(rest, "[::1]");
}

bool is_site_address(std::string_view url, std::string_view site)
{
    while (!site.empty() && site.back() == '/')
        site.remove_suffix(1);
    if (site.empty() || !url.starts_with(site))
        return false;
    const std::string_view rest = url.substr(site.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool open_in_browser(std::string_view url, std::string_view site, int* outcome)
{
    if (outcome)
        *outcome = -1;
    if (!is_site_address(url, site) || !is_browser_url(url))
        return false;
    const std::string address(url);
    const auto candidates = xdg_open_candidates();
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(address.c_str()), nullptr};
    int watch[2] = {-1, -1};
    if (outcome && ::pipe2(watch, O_CLOEXEC) != 0)
        return false;

    const pid_t child = ::fork();
    if (child < 0) {
        if (outcome) {
            ::close(watch[0]);
            ::close(watch[1]);
        }
        return false;
    }
    if (child == 0) {
        // The child: a session of its own, a grandchild for the browser, and out.
        // Only async-signal-safe calls from here on.
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        if (!outcome) {
            for (const auto& candidate : candidates)
                ::execve(candidate.c_str(), argv, environ);
            ::_exit(0);
        }
        // Watched: the grandchild waits for xdg-open and says how it ended. The pipe is
        // close-on-exec, so xdg-open and the browser never hold it.
        const pid_t opener = ::fork();
        if (opener == 0) {
            for (const auto& candidate : candidates)
                ::execve(candidate.c_str(), argv, environ);
            ::_exit(127);
        }
        int status = 0;
        pid_t ended = opener;
        while (opener > 0 && (ended = ::waitpid(opener, &status, 0)) < 0 && errno == EINTR) {}
        const char failed = opener > 0 && ended == opener && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
        (void)::write(watch[1], &failed, 1);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (outcome) {
        ::close(watch[1]);
        *outcome = watch[0];
    }
    return true;
}

} // namespace vessarine::net
