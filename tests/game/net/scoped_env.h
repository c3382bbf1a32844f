// Sets or clears one environment variable for the life of the object.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace vessarine::test {

class scoped_env {
public:
    scoped_env(const char* name, std::optional<std::string> value) : name_(name)
    {
        // Copied into old_ before the variable changes, because setenv may invalidate the pointer
        // getenv returned. A variable that was set to "" is restored as "", not removed.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~scoped_env()
    {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    // Kept as a bare pointer and used again by the destructor, so the text must outlive the
    // object.
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace vessarine::test
