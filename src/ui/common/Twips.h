#pragma once

// The windows' places and sizes are designed in twips; a pixel is 15 twips.
namespace Twips {

inline constexpr int PerPixel = 15;

constexpr int ToPixels(int twips)
{
    return twips / PerPixel;
}

} // namespace Twips
