/*
 * Builds a tiny TrueType font in memory, damages it in one way per case, and expects
 * font_face_usable to turn the result down. face_tables makes the sound tables, an optional damage
 * function edits them by byte offset, and assemble writes a directory that matches their final
 * sizes, so the damage stays in the table it was meant for. Two tests also take a face through
 * load_font and an ImGui frame. The offsets in the cases rely on the exact layout face_tables
 * writes, so the two must change together.
 */
#include "game/main/ui/font_check.h"
#include "game/main/ui/ui_fonts.h"

#include "tests/support/cuts.h"
#include "tests/support/imgui_frame.h"
#include "tests/support/paths.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace {

using vessarine::ui::font_face_usable;

// The test face maps just 'A' and 'B' of this range and still passes, so characters a face lacks
// are no reason to refuse it.
const vessarine::ui::codepoint_ranges latin = {{0x20, 0xff}};

// Appends big-endian, as TrueType stores numbers. Higher bits are dropped, so a negative value
// cast to unsigned comes out as 16-bit two's complement: -400 is written as fe 70.
void put16(std::string& s, std::uint32_t v)
{
    s += char((v >> 8) & 255);
    s += char(v & 255);
}

void put32(std::string& s, std::uint32_t v)
{
    put16(s, v >> 16);
    put16(s, v & 0xffff);
}

// Overwrites bytes in place and does not grow the string, so at + 1 must lie inside it.
void set16(std::string& s, std::size_t at, std::uint32_t v)
{
    s[at] = char((v >> 8) & 255);
    s[at + 1] = char(v & 255);
}

void set32(std::string& s, std::size_t at, std::uint32_t v)
{
    set16(s, at, v >> 16);
    set16(s, at + 2, v & 0xffff);
}

// A small TrueType face: glyph 0 empty, glyph 1 a square (100, 0)-(500, 600) for 'A',
// glyph 2 that square moved 50 units right as a composite, for 'B'. Tables are made
// as maps from tag to bytes, so a case can damage one before they are put together.
using tables = std::map<std::string, std::string>;

tables face_tables()
{
    tables t;
    std::string square;
    put16(square, 1); // contours
    for (int v : {100, 0, 500, 600})
        put16(square, std::uint32_t(v));
    put16(square, 3);                 // last point
    put16(square, 0);                 // no instructions
    square += std::string(4, '\x01'); // on the curve, 16-bit deltas
    // Deltas from point to point: x runs 100, 500, 500, 100 and y runs 0, 0, 600, 600, which gives
    // the four corners of the box above.
    for (int dx : {100, 400, 0, -400})
        put16(square, std::uint32_t(dx));
    for (int dy : {0, 0, 600, 0})
        put16(square, std::uint32_t(dy));
    std::string moved;
    put16(moved, 0xffff); // a composite
    // The box is the square's with 50 added to both x values, matching the offset written below.
    for (int v : {150, 0, 550, 600})
        put16(moved, std::uint32_t(v));
    put16(moved, 0x0003); // 16-bit arguments that are x and y offsets
    put16(moved, 1);
    put16(moved, 50);
    put16(moved, 0);
    t["glyf"] = square + moved;
    std::string loca;
    // Glyph g spans entry g to entry g + 1. The entries are 0, 0, 34 and 52, so glyph 0 is empty,
    // the square takes 34 bytes and the composite 18.
    for (std::uint32_t at : {0u, 0u, std::uint32_t(square.size()), std::uint32_t(square.size() + moved.size())})
        put32(loca, at);
    t["loca"] = loca;

    std::string head(54, '\0');
    set32(head, 0, 0x00010000);
    set32(head, 12, 0x5f0f3cf5);
    set16(head, 18, 1000); // units per em
    set16(head, 50, 1);    // long loca offsets
    t["head"] = head;
    std::string maxp;
    put32(maxp, 0x00005000);
    put16(maxp, 3);
    t["maxp"] = maxp;
    std::string hhea(36, '\0');
    set32(hhea, 0, 0x00010000);
    set16(hhea, 4, 800);
    set16(hhea, 6, std::uint32_t(-200));
    set16(hhea, 34, 3); // long metrics
    t["hhea"] = hhea;
    std::string hmtx;
    for (int g = 0; g < 3; ++g) {
        // Four bytes for each glyph, an advance of 600 and a left bearing of 100, so the three
        // metrics need 12 bytes.
        put16(hmtx, 600);
        put16(hmtx, 100);
    }
    t["hmtx"] = hmtx;

    // One Windows Unicode record, format 4: 'A'-'B' by delta to glyphs 1-2, then the end segment.
    std::string map;
    put16(map, 4);
    put16(map, 32); // length
    put16(map, 0);
    put16(map, 4); // two segments
    put16(map, 4); // search range
    put16(map, 1); // entry selector
    put16(map, 0); // range shift
    put16(map, 'B');
    put16(map, 0xffff);
    put16(map, 0);
    put16(map, 'A');
    put16(map, 0xffff);
    // The delta is added modulo 65536: 65 + 0xffc0 wraps to 1 for 'A', and 'B' gives 2.
    put16(map, std::uint32_t(1 - 'A') & 0xffff);
    put16(map, 1);
    put16(map, 0);
    put16(map, 0);
    std::string cmap;
    put16(cmap, 0);
    put16(cmap, 1);
    put16(cmap, 3);
    put16(cmap, 1);
    // The subtable starts right after this 12-byte header, which is why the cases address its
    // fields as 12 plus an offset.
    put32(cmap, 12);
    t["cmap"] = cmap + map;
    return t;
}

// The file: the table directory, then the tables in tag order, unpadded.
std::string assemble(const tables& t)
{
    std::string out;
    put32(out, 0x00010000);
    put16(out, std::uint32_t(t.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    // Offsets count from the start of the file. With seven tables the directory ends at 124, where
    // cmap starts; cmap is 44 bytes long, so glyf follows at 168.
    std::size_t at = 12 + 16 * t.size();
    std::string body;
    for (const auto& [tag, bytes] : t) {
        out += tag;
        put32(out, 0);
        put32(out, std::uint32_t(at));
        put32(out, std::uint32_t(bytes.size()));
        at += bytes.size();
        body += bytes;
    }
    return out + body;
}

// Every call starts from fresh tables, so damage does not carry over between cases. An empty
// function leaves the face sound.
std::string face(const std::function<void(tables&)>& damage = {})
{
    tables t = face_tables();
    if (damage)
        damage(t);
    return assemble(t);
}

// The square's bytes start the glyf table; the composite follows at offset 34.
constexpr std::size_t composite_at = 34;

TEST(font_check, a_sound_face_passes_and_builds_the_atlas)
{
    const std::string bytes = face();
    ASSERT_TRUE(font_face_usable(bytes, latin));

    zorl::test::temp_dir dir;
    const std::string path = dir.write("face.ttf", bytes).string();
    zorl::test::imgui_frame imgui;
    ImFont* font = vessarine::ui::load_font(ImGui::GetIO().Fonts, path, 20);
    ASSERT_NE(font, nullptr);
    imgui.begin();
    EXPECT_GT(font->FindGlyphNoFallback('A')->AdvanceX, 0.0f);
    // FindGlyphNoFallback gives null for a missing character instead of a substitute, so this
    // shows that the composite itself was loaded.
    EXPECT_NE(font->FindGlyphNoFallback('B'), nullptr);
    imgui.end();
}

TEST(font_check, faces_whose_tables_would_lead_the_rasteriser_astray_are_refused)
{
    // Some values sit just past a limit. The line height is 800 + 200 = 1000, so a box top of 6000
    // is six of them. Moving the composite by 32700 puts its right edge at 500 + 32700 = 33200,
    // above the 16-bit maximum of 32767. A delta of 50 - 'A' maps 'A' to glyph 50 of 3.
    const struct {
        const char* what;
        std::function<void(tables&)> damage;
    } cases[] = {
        {"a glyph past the end of glyf", [](tables& t) { set32(t["loca"], 12, std::uint32_t(t["glyf"].size() + 40)); }},
        {"glyph offsets going backwards", [](tables& t) { set32(t["loca"], 4, 40); }},
        {"more points than the glyph holds", [](tables& t) { set16(t["glyf"], 10, 200); }},
        {"instructions longer than the glyph", [](tables& t) { set16(t["glyf"], 12, 0xffff); }},
        {"a box upside down", [](tables& t) { set16(t["glyf"], 2, 700); }},
        {"an outline above its box", [](tables& t) { set16(t["glyf"], 8, 500); }},
        {"a box of six line heights", [](tables& t) { set16(t["glyf"], 8, 6000); }},
        {"a composite of itself", [](tables& t) { set16(t["glyf"], composite_at + 12, 2); }},
        {"a composite of a glyph past the count", [](tables& t) { set16(t["glyf"], composite_at + 12, 9); }},
        {"a composite matched by points", [](tables& t) { set16(t["glyf"], composite_at + 10, 0x0001); }},
        {"a composite moved past 16 bits", [](tables& t) { set16(t["glyf"], composite_at + 14, 32700); }},
        {"a composite cut short",
         [](tables& t) {
             t["glyf"].resize(t["glyf"].size() - 2);
             // The end of the last glyph moves with the cut, so its range still fits glyf and the
             // missing second argument is what has to be noticed.
             set32(t["loca"], 12, std::uint32_t(t["glyf"].size()));
         }},
        {"horizontal metrics shorter than their count", [](tables& t) { t["hmtx"].resize(8); }},
        {"no long horizontal metrics", [](tables& t) { set16(t["hhea"], 34, 0); }},
        {"ascent equal to descent", [](tables& t) { set16(t["hhea"], 4, std::uint32_t(-200)); }},
        {"head cut short", [](tables& t) { t["head"].resize(40); }},
        {"glyph offsets of an unknown kind", [](tables& t) { set16(t["head"], 50, 2); }},
        {"no glyphs", [](tables& t) { set16(t["maxp"], 4, 0); }},
        {"a character map past its table", [](tables& t) { set32(t["cmap"], 8, 4000); }},
        {"a character map of format 2", [](tables& t) { set16(t["cmap"], 12, 2); }},
        {"search fields that leave the segments", [](tables& t) { set16(t["cmap"], 12 + 8, 0x7ff0); }},
        {"a glyph array past the table", [](tables& t) { set16(t["cmap"], 12 + 28, 0x7000); }},
        {"a character mapped past the glyph count",
         [](tables& t) { set16(t["cmap"], 12 + 24, std::uint32_t(50 - 'A') & 0xffff); }},
        {"no Unicode character map", [](tables& t) { set16(t["cmap"], 4, 1); }},
        {"outlines in CFF",
         [](tables& t) {
             // The bytes are still there under the other tag; what the face lacks is a glyf table.
             t["CFF "] = t["glyf"];
             t.erase("glyf");
         }},
        {"no horizontal header", [](tables& t) { t.erase("hhea"); }},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(font_face_usable(face(c.damage), latin)) << c.what;

    std::string past_the_file = face();
    // A directory entry holds tag, checksum, offset and length, four bytes each, so the length is
    // 12 bytes into the entry. This is patched after assembly, since assemble would write the true
    // size.
    set32(past_the_file, 12 + 16 * 1 + 12, 1u << 30); // glyf (second by tag): its length
    EXPECT_FALSE(font_face_usable(past_the_file, latin));
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    std::string empty_collection("ttcf\0\1\0\0\0\0\0\0\0\0\0\0", 16);
    EXPECT_FALSE(font_face_usable(empty_collection, latin));
    // A glyph the atlas is not asked for may be odd: only what it draws must fit.
    EXPECT_TRUE(font_face_usable(face([](tables& t) { set16(t["glyf"], 8, 6000); }), {{'a', 'z'}}));
}

TEST(font_check, every_cut_of_a_face_is_refused)
{
    // The file has no padding and ends with the last byte of maxp, so losing a single byte already
    // leaves a table that reaches past the end.
    zorl::test::for_each_cut(face(), [](std::string_view cut) { EXPECT_FALSE(font_face_usable(cut, latin)); });
}

TEST(font_check, a_refused_face_leaves_a_null_font_and_the_atlas_builds)
{
    zorl::test::temp_dir dir;
    const std::string path = dir.write("bad.ttf", face([](tables& t) { set32(t["loca"], 12, 4000); })).string();
    zorl::test::imgui_frame imgui;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // The default font gives the atlas something to build, and the count of 1 below then shows
    // that the refused face added no entry.
    atlas->AddFontDefault();
    EXPECT_EQ(vessarine::ui::load_font(atlas, path, 20), nullptr);
    imgui.begin(); // the running client's next frame
    EXPECT_EQ(atlas->Fonts.Size, 1);
    imgui.end();
}

} // namespace
