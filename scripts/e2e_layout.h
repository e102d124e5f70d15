#pragma once
// Every pixel position that the end-to-end walks (scripts/e2e_walk.sh)
// use, in one place: window pixels at 100 % under Xvfb with the Carlito
// font (metric-compatible with Calibri), read off the walks' screenshots.
// A change of layout means new numbers here; E2E_MEASURE=1 stops the
// explorer walk after its first screenshot (explorer-measure.png) to read
// them off. What the keyboard can reach, the walks reach by keyboard and
// need no position for: the mirror window's one button has the focus.

namespace e2elayout {

struct Point {
    int x;
    int y;
};

// The explorer at its first size (677 x 522).
inline constexpr Point ADDRESS_FIELD{300, 20};
inline constexpr Point DOWNLOAD_ICON{637, 20};
// Two points on the Name column's title, far enough apart that two clicks
// in a row are two clicks and not a double-click.
inline constexpr Point NAME_TITLE{24, 81};
inline constexpr Point NAME_TITLE_AGAIN{64, 81};
// The table's rows: the middle of the name of row `i`.
inline constexpr int ROW_X = 60;
inline constexpr int ROW0_Y = 97;
inline constexpr int ROW_PITCH = 15;
inline constexpr Point row(int i) { return {ROW_X, ROW0_Y + i * ROW_PITCH}; }

} // namespace e2elayout
