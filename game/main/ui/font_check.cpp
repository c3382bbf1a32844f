#include "game/main/ui/font_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace vessarine::ui {

namespace {

// A glyph may reach this many line heights (ascent - descent) on a side: the
// rasteriser makes a bitmap of the glyph's box at the font's pixel size.
constexpr int max_glyph_lines = 4;
// How deep composite glyphs may nest (fonts use two or three levels).
constexpr int max_composite_depth = 8;

struct table {
    std::size_t offset = 0;
    std::size_t length = 0;
};

struct bounds {
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    bool any = false;
    void add(double x, double y)
    {
        if (!any) {
            x_min = x_max = x;
            y_min = y_max = y;
            any = true;
            return;
        }
        x_min = std::min(x_min, x);
        x_max = std::max(x_max, x);
        y_min = std::min(y_min, y);
        y_max = std::max(y_max, y);
    }
};

struct component {
    std::uint16_t glyph = 0;
    float matrix[6] = {1, 0, 0, 1, 0, 0}; // as the rasteriser builds it
};

struct glyph {
    bool empty = true;                  // no outline data
    std::int16_t box[4] = {0, 0, 0, 0}; // x min, y min, x max, y max from the header
    bool composite = false;
    std::vector<component> parts;
    bounds points; // every point of the outline, control points too, composites resolved
    bounds curve;  // what the outline covers: the points on it and its curves' extremes
    enum { unresolved, resolving, resolved } state = unresolved;
};

class face_reader {
public:
    explicit face_reader(std::string_view bytes)
        : data_(reinterpret_cast<const unsigned char*>(bytes.data()))
        , size_(bytes.size())
    {
    }

    bool check(const codepoint_ranges& ranges)
    {
        return directory() && metrics() && glyphs() && character_map() && drawn_glyphs(ranges);
    }

private:
    std::uint32_t u8(std::size_t at) const { return data_[at]; }
    std::uint32_t u16(std::size_t at) const { return (std::uint32_t(data_[at]) << 8) | data_[at + 1]; }
    std::int32_t s16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const { return (u16(at) << 16) | u16(at + 2); }
    // Whether `count` bytes at `at` of the table lie inside it.
    static bool inside(const table& t, std::uint64_t at, std::uint64_t count) { return at + count <= t.length; }

    bool directory()
    {
        // The first face: a collection names its offset, a plain file starts with it.
        if (size_ < 12)
            return false;
        static const char* const face_tags[] = {"1\0\0\0", "typ1", "OTTO", "\0\1\0\0", "true"};
        std::size_t start = 0;
        if (std::memcmp(data_, "ttcf", 4) == 0) {
            if (size_ < 16)
                return false;
            const std::uint32_t version = u32(4);
            if ((version != 0x00010000 && version != 0x00020000) || u32(8) < 1)
                return false;
            start = u32(12);
        } else if (std::none_of(std::begin(face_tags), std::end(face_tags),
                                [&](const char* tag) { return std::memcmp(data_, tag, 4) == 0; })) {
            return false;
        }
        if (start > size_ || size_ - start < 12)
            return false;
        const std::uint32_t tables = u16(start + 4);
        if ((size_ - start - 12) / 16 < tables)
            return false;
        const auto find = [&](const char* tag, table& out) {
            // The first record with the tag, as the rasteriser looks it up.
            for (std::uint32_t i = 0; i < tables; ++i) {
                const std::size_t record = start + 12 + 16 * std::size_t(i);
                if (std::memcmp(data_ + record, tag, 4) != 0)
                    continue;
                const std::uint64_t offset = u32(record + 8), length = u32(record + 12);
                if (offset + length > size_)
                    return false;
                out = {std::size_t(offset), std::size_t(length)};
                return true;
            }
            return false;
        };
        // Only TrueType outlines: without glyf the rasteriser would parse CFF.
        return find("cmap", cmap_) && find("loca", loca_) && find("head", head_) && find("glyf", glyf_) &&
            find("hhea", hhea_) && find("hmtx", hmtx_) && find("maxp", maxp_);
    }

    bool metrics()
    {
        if (!inside(head_, 0, 54) || !inside(maxp_, 0, 6) || !inside(hhea_, 0, 36))
            return false;
        long_offsets_ = u16(head_.offset + 50);
        if (long_offsets_ > 1 || u16(head_.offset + 18) == 0)
            return false; // loca's kind, units per em
        glyph_count_ = u16(maxp_.offset + 4);
        if (glyph_count_ == 0)
            return false;
        // The pixel scale divides by ascent - descent.
        line_height_ = s16(hhea_.offset + 4) - s16(hhea_.offset + 6);
        if (line_height_ <= 0)
            return false;
        const std::uint32_t long_metrics = u16(hhea_.offset + 34);
        if (long_metrics == 0)
            return false;
        const std::uint64_t needed =
            4ull * long_metrics + (glyph_count_ > long_metrics ? 2ull * (glyph_count_ - long_metrics) : 0);
        return inside(hmtx_, 0, needed);
    }

    bool glyphs()
    {
        const std::uint64_t entry = long_offsets_ ? 4 : 2;
        if (!inside(loca_, 0, entry * (glyph_count_ + 1ull)))
            return false;
        const auto location = [&](std::uint32_t g) -> std::uint64_t {
            const std::size_t at = loca_.offset + std::size_t(entry * g);
            return long_offsets_ ? u32(at) : 2ull * u16(at);
        };
        glyphs_.resize(glyph_count_);
        for (std::uint32_t g = 0; g < glyph_count_; ++g) {
            const std::uint64_t from = location(g), to = location(g + 1);
            if (from > to || to > glyf_.length)
                return false;
            if (from == to)
                continue; // no outline, as for a space
            if (!read_glyph(glyphs_[g], glyf_.offset + std::size_t(from), std::size_t(to - from)))
                return false;
        }
        for (std::uint32_t g = 0; g < glyph_count_; ++g)
            if (!resolve(g, 0))
                return false;
        return true;
    }

    bool read_glyph(glyph& out, std::size_t at, std::size_t length)
    {
        if (length < 10)
            return false;
        out.empty = false;
        const std::int32_t contours = s16(at);
        for (int i = 0; i < 4; ++i)
            out.box[i] = static_cast<std::int16_t>(s16(at + 2 + 2 * std::size_t(i)));
        if (out.box[0] > out.box[2] || out.box[1] > out.box[3])
            return false;
        const std::size_t end = at + length;
        if (contours < 0)
            return read_composite(out, at + 10, end);
        if (contours == 0)
            return true;
        std::size_t p = at + 10;
        if ((end - p) / 2 < std::size_t(contours) + 1)
            return false;
        std::int32_t previous = -1;
        for (std::int32_t c = 0; c < contours; ++c) {
            const std::int32_t last = std::int32_t(u16(p + 2 * std::size_t(c)));
            if (last <= previous)
                return false; // contours end in increasing order
            previous = last;
        }
        const std::size_t points = std::size_t(previous) + 1;
        p += 2 * std::size_t(contours);
        const std::size_t instructions = u16(p);
        p += 2;
        if (end - p < instructions)
            return false;
        p += instructions;

        std::vector<unsigned char> flags(points);
        for (std::size_t i = 0, repeat = 0; i < points; ++i) {
            if (repeat == 0) {
                if (p == end)
                    return false;
                flags[i] = data_[p++];
                if (flags[i] & 8) {
                    if (p == end)
                        return false;
                    repeat = data_[p++];
                }
            } else {
                flags[i] = flags[i - 1];
                --repeat;
            }
        }
        std::vector<std::int16_t> xs(points), ys(points);
        const auto coordinates = [&](std::vector<std::int16_t>& out_values, unsigned short_bit, unsigned same_bit) {
            std::int32_t v = 0;
            for (std::size_t i = 0; i < points; ++i) {
                if (flags[i] & short_bit) {
                    if (p == end)
                        return false;
                    const std::int32_t d = data_[p++];
                    v += (flags[i] & same_bit) ? d : -d;
                } else if (!(flags[i] & same_bit)) {
                    if (end - p < 2)
                        return false;
                    v += s16(p);
                    p += 2;
                }
                out_values[i] = static_cast<std::int16_t>(v); // kept in 16 bits, as the rasteriser does
            }
            return true;
        };
        if (!coordinates(xs, 2, 16) || !coordinates(ys, 4, 32))
            return false;
        for (std::size_t i = 0; i < points; ++i)
            out.points.add(xs[i], ys[i]);

        std::size_t first = 0;
        for (std::int32_t c = 0; c < contours; ++c) {
            const std::size_t last = u16(at + 10 + 2 * std::size_t(c));
            // A lone point off the curve sends the rasteriser on to the point after it,
            // past the outline when it is the glyph's last.
            if (last == first && !(flags[first] & 1))
                return false;
            for (std::size_t i = first; i <= last; ++i) {
                if (flags[i] & 1) {
                    out.curve.add(xs[i], ys[i]);
                    continue;
                }
                // A quadratic piece: its ends are the neighbours on the curve, or the
                // midpoints towards neighbours that are off it.
                const std::size_t before = i == first ? last : i - 1, after = i == last ? first : i + 1;
                const auto end_towards = [&](std::size_t n, double& x, double& y) {
                    x = (flags[n] & 1) ? xs[n] : (double(xs[n]) + xs[i]) / 2;
                    y = (flags[n] & 1) ? ys[n] : (double(ys[n]) + ys[i]) / 2;
                };
                double x0, y0, x1, y1;
                end_towards(before, x0, y0);
                end_towards(after, x1, y1);
                out.curve.add(x0, y0);
                out.curve.add(x1, y1);
                const auto extreme = [](double a, double control, double b, double& value) {
                    const double d = a - 2 * control + b;
                    if (d == 0)
                        return false;
                    const double t = (a - control) / d;
                    if (!(t > 0 && t < 1))
                        return false;
                    value = (1 - t) * (1 - t) * a + 2 * t * (1 - t) * control + t * t * b;
                    return true;
                };
                double e;
                if (extreme(x0, xs[i], x1, e))
                    out.curve.add(e, y0);
                if (extreme(y0, ys[i], y1, e))
                    out.curve.add(x0, e);
            }
            first = last + 1;
        }
        out.state = glyph::resolved;
        return true;
    }

    bool read_composite(glyph& out, std::size_t p, std::size_t end)
    {
        out.composite = true;
        bool more = true;
        while (more) {
            if (end - p < 4)
                return false;
            const std::uint32_t flags = u16(p);
            component part;
            part.glyph = static_cast<std::uint16_t>(u16(p + 2));
            p += 4;
            if (!(flags & 2))
                return false; // point matching: the rasteriser asserts
            if (flags & 1) {
                if (end - p < 4)
                    return false;
                part.matrix[4] = float(s16(p));
                part.matrix[5] = float(s16(p + 2));
                p += 4;
            } else {
                if (end - p < 2)
                    return false;
                part.matrix[4] = float(static_cast<std::int8_t>(data_[p]));
                part.matrix[5] = float(static_cast<std::int8_t>(data_[p + 1]));
                p += 2;
            }
            const auto f2dot14 = [&](std::size_t at) { return float(s16(at)) / 16384.0f; };
            if (flags & 8) {
                if (end - p < 2)
                    return false;
                part.matrix[0] = part.matrix[3] = f2dot14(p);
                part.matrix[1] = part.matrix[2] = 0;
                p += 2;
            } else if (flags & 0x40) {
                if (end - p < 4)
                    return false;
                part.matrix[0] = f2dot14(p);
                part.matrix[1] = part.matrix[2] = 0;
                part.matrix[3] = f2dot14(p + 2);
                p += 4;
            } else if (flags & 0x80) {
                if (end - p < 8)
                    return false;
                for (int i = 0; i < 4; ++i)
                    part.matrix[i] = f2dot14(p + 2 * std::size_t(i));
                p += 8;
            }
            if (part.glyph >= glyph_count_)
                return false;
            out.parts.push_back(part);
            more = (flags & 0x20) != 0;
        }
        return true;
    }

    // The points of a composite are its parts' points moved by their matrices; each
    // moved coordinate is stored in 16 bits and must fit there.
    bool resolve(std::uint32_t g, int depth)
    {
        glyph& current = glyphs_[g];
        if (current.state == glyph::resolved || current.empty || !current.composite)
            return true;
        if (current.state == glyph::resolving || depth > max_composite_depth)
            return false; // a loop
        current.state = glyph::resolving;
        for (const component& part : current.parts) {
            if (!resolve(part.glyph, depth + 1))
                return false;
            const glyph& from = glyphs_[part.glyph];
            if (!move_bounds(from.points, part.matrix, current.points))
                return false;
            if (!move_bounds(from.curve, part.matrix, current.curve))
                return false;
        }
        current.state = glyph::resolved;
        return true;
    }

    // Computed in float as the rasteriser computes it. Every step rises or falls with
    // x and with y alone, so the corners of the bounds bound every moved point.
    static bool move_bounds(const bounds& from, const float* m, bounds& to)
    {
        if (!from.any)
            return true;
        const float sx = float(std::sqrt(m[0] * m[0] + m[1] * m[1]));
        const float sy = float(std::sqrt(m[2] * m[2] + m[3] * m[3]));
        for (const double corner_x : {from.x_min, from.x_max}) {
            for (const double corner_y : {from.y_min, from.y_max}) {
                const float x = float(corner_x), y = float(corner_y);
                const float mx = sx * (m[0] * x + m[2] * y + m[4]);
                const float my = sy * (m[1] * x + m[3] * y + m[5]);
                if (!(std::fabs(mx) < 32767.0f) || !(std::fabs(my) < 32767.0f))
                    return false;
                to.add(std::trunc(mx), std::trunc(my));
            }
        }
        return true;
    }

    bool character_map()
    {
        // The last Unicode encoding record wins, as the rasteriser chooses it.
        if (!inside(cmap_, 0, 4))
            return false;
        const std::uint32_t records = u16(cmap_.offset + 2);
        if (!inside(cmap_, 4, 8ull * records))
            return false;
        std::optional<std::uint64_t> chosen;
        for (std::uint32_t i = 0; i < records; ++i) {
            const std::size_t record = cmap_.offset + 4 + 8 * std::size_t(i);
            const std::uint32_t platform = u16(record), encoding = u16(record + 2);
            if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
                chosen = u32(record + 4);
        }
        if (!chosen || *chosen >= cmap_.length)
            return false;
        map_ = {cmap_.offset + std::size_t(*chosen), cmap_.length - std::size_t(*chosen)};
        if (!inside(map_, 0, 4))
            return false;
        map_format_ = u16(map_.offset);
        switch (map_format_) {
        case 0:
            return inside(map_, 0, 6) && u16(map_.offset + 2) <= map_.length;
        case 6:
            return inside(map_, 0, 10) && inside(map_, 10, 2ull * u16(map_.offset + 8));
        case 12:
        case 13:
            return inside(map_, 0, 16) && inside(map_, 16, 12ull * u32(map_.offset + 12));
        case 4:
            return segment_map();
        default:
            return false; // format 2 makes the rasteriser assert; others map nothing
        }
    }

    bool segment_map()
    {
        if (!inside(map_, 0, 14))
            return false;
        const std::uint32_t doubled = u16(map_.offset + 6);
        segments_ = doubled / 2;
        if (segments_ == 0 || doubled % 2 != 0 || !inside(map_, 0, 16 + 8ull * segments_))
            return false;
        // The binary search walks by these three fields: they must be the ones the
        // segment count gives, or the search leaves the table.
        std::uint32_t power = 1, log = 0;
        while (power * 2 <= segments_) {
            power *= 2;
            ++log;
        }
        if (u16(map_.offset + 8) != 2 * power || u16(map_.offset + 10) != log ||
            u16(map_.offset + 12) != 2 * (segments_ - power))
            return false;
        for (std::uint32_t s = 0; s < segments_; ++s) {
            const std::uint32_t end_code = u16(map_.offset + 14 + 2 * std::size_t(s));
            const std::uint32_t start_code = u16(map_.offset + 16 + 2 * std::size_t(segments_ + s));
            const std::uint64_t range_offset = u16(map_.offset + 16 + 6 * std::size_t(segments_) + 2 * std::size_t(s));
            if (range_offset == 0 || start_code > end_code)
                continue;
            // The glyph of the segment's last code is read from here.
            const std::uint64_t at = 16 + 6ull * segments_ + 2ull * s + range_offset + 2ull * (end_code - start_code);
            if (!inside(map_, at, 2))
                return false;
        }
        return true;
    }

    // The rasteriser's lookup of a code point, on a map already checked.
    std::uint32_t glyph_of(std::uint32_t cp) const
    {
        const std::size_t m = map_.offset;
        switch (map_format_) {
        case 0: {
            const std::int64_t bytes = u16(m + 2);
            return std::int64_t(cp) < bytes - 6 ? u8(m + 6 + cp) : 0;
        }
        case 6: {
            const std::uint32_t first = u16(m + 6), count = u16(m + 8);
            return cp >= first && cp < first + count ? u16(m + 10 + 2 * std::size_t(cp - first)) : 0;
        }
        case 4: {
            if (cp > 0xffff)
                return 0;
            std::uint32_t range = u16(m + 8) >> 1, selector = u16(m + 10), shift = u16(m + 12) >> 1;
            const std::size_t ends = m + 14;
            std::size_t search = ends;
            if (cp >= u16(search + shift * 2))
                search += shift * 2;
            search -= 2;
            while (selector) {
                range >>= 1;
                if (cp > u16(search + range * 2))
                    search += range * 2;
                --selector;
            }
            search += 2;
            const std::size_t item = (search - ends) >> 1;
            const std::uint32_t start = u16(m + 16 + 2 * (segments_ + item)), last = u16(ends + 2 * item);
            if (cp < start || cp > last)
                return 0;
            const std::uint32_t offset = u16(m + 16 + 6 * std::size_t(segments_) + 2 * item);
            if (offset == 0)
                return (cp + std::uint32_t(s16(m + 16 + 4 * std::size_t(segments_) + 2 * item))) & 0xffff;
            return u16(offset + 2 * std::size_t(cp - start) + m + 16 + 6 * std::size_t(segments_) + 2 * item);
        }
        default: { // 12 and 13
            std::int64_t low = 0, high = u32(m + 12);
            while (low < high) {
                const std::int64_t mid = low + ((high - low) >> 1);
                const std::size_t group = m + 16 + std::size_t(mid) * 12;
                const std::uint32_t first = u32(group), last = u32(group + 4);
                if (cp < first) {
                    high = mid;
                } else if (cp > last) {
                    low = mid + 1;
                } else {
                    const std::uint32_t start_glyph = u32(group + 8);
                    return map_format_ == 12 ? start_glyph + (cp - first) : start_glyph;
                }
            }
            return 0;
        }
        }
    }

    // Every glyph the atlas will draw: a real glyph, its outline inside its box, and
    // a box of a size a bitmap can have.
    bool drawn_glyphs(const codepoint_ranges& ranges)
    {
        const double largest = double(max_glyph_lines) * line_height_;
        for (const auto& [first, last] : ranges) {
            for (std::uint64_t cp = first; cp <= last; ++cp) {
                const std::uint32_t g = glyph_of(std::uint32_t(cp));
                if (g == 0)
                    continue; // not in the face: the atlas skips it
                if (g >= glyph_count_)
                    return false;
                const glyph& shape = glyphs_[g];
                if (shape.empty)
                    continue;
                const std::int16_t* b = shape.box;
                if (b[2] - b[0] > largest || b[3] - b[1] > largest)
                    return false;
                // The bitmap is made for the box. The rasteriser clips an outline that
                // leaves it at the sides or the bottom, but one that rises above its top
                // row can make it assert.
                const bounds& c = shape.curve;
                if (c.any && c.y_max > b[3])
                    return false;
            }
        }
        return true;
    }

    const unsigned char* data_;
    std::size_t size_;
    table cmap_, loca_, head_, glyf_, hhea_, hmtx_, maxp_;
    table map_;
    std::uint32_t map_format_ = 0;
    std::uint32_t segments_ = 0;
    std::uint32_t long_offsets_ = 0;
    std::uint32_t glyph_count_ = 0;
    std::int32_t line_height_ = 0;
    std::vector<glyph> glyphs_;
};

} // namespace

bool font_face_usable(std::string_view bytes, const codepoint_ranges& ranges)
{
    return face_reader(bytes).check(ranges);
}

} // namespace vessarine::ui
