#pragma once

/** Where the editors write the user impulse response's name over the cabinet: the field's
    centre as shares of the editor's width and height, and its size in pixels. The display
    configuration generator (tools/displayconfig) reads these numbers too: the user cabinet's
    picture carries a blank plate under the name. */
namespace irnamefield
{
struct Place
{
    float x, y;
    int width, height;
};

inline constexpr Place krFamily { 0.7207f, 0.7415f, 200, 24 };
inline constexpr Place tvb550 { 0.7194f, 0.7401f, 150, 24 };
} // namespace irnamefield
