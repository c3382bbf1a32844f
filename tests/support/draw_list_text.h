// Draw lists as text, one line a command ("set_int u_skinning_enabled 0"), so tests
// can compare whole recorded sequences and print readable differences.
#pragma once

#include "engine/render/draw_list.h"

#include <memory>
#include <string>
#include <vector>

namespace zorl::test {

// Numbers are printed with %g; matrices as "mat4" followed by their 16 values in
// column order; a shader or texture as "null" or "shader"/"texture".
std::string describe(const ::zorl::draw_command& command);
std::vector<std::string> describe(const ::zorl::draw_list& list);

// A non-null pointer to an incomplete engine type (a shader, a texture) for tests
// that only record it: nothing is made and it must never be dereferenced. Its
// lifetime is that of a hidden int, which a weak pointer can watch.
template <class T>
std::shared_ptr<T> stand_in()
{
    auto owner = std::make_shared<int>(0);
    return std::shared_ptr<T>(owner, reinterpret_cast<T*>(owner.get()));
}

} // namespace zorl::test
