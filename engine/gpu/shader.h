// One linked OpenGL program of a vertex and a fragment stage, given as two GLSL
// sources or as two file paths read through the file layer. Compiling reports
// every failure as a red console line and never throws; every shadow sampler of a
// freshly linked program reads texture unit 15 until draw code sets it.
// Shared by everything that draws with it (make_shared); needs the GL context
// current for compile, use and uniform_location.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zorl {

class shader {
public:
    static constexpr int source_files = 0;   // the two strings are paths for files::read
    static constexpr int source_strings = 1; // the two strings are the GLSL text itself

    // Keeps the two sources (any other kind leaves both empty). Touches no GL.
    shader(const std::string& vertex, const std::string& fragment, int source_kind);
    ~shader();
    shader(const shader&) = delete;
    shader& operator=(const shader&) = delete;

    // Builds a new program from the kept sources and empties the uniform cache.
    void compile();
    // Makes the program current; one that failed to link is never made current
    // (program 0 is, so a broken shader draws nothing rather than with a stale one).
    void use() const;
    uint32_t id() const { return program_; }

    // The location, -1 when the program has no such active uniform (or did not
    // link). Answers, misses included, are cached: after the first ask a name costs
    // one hash lookup.
    // Takes a view so that the draw state's per-command lookups make no string.
    int uniform_location(std::string_view name);

private:
    uint32_t program_ = 0;
    struct name_hash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, int32_t, name_hash, std::equal_to<>> uniform_cache_;
    std::string vertex_source_;
    std::string fragment_source_;
    bool linked_ = false;
};

} // namespace zorl
