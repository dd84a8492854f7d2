#pragma once
// The pages of a TIFF: its directories that hold an image of their own, not a reduced-resolution
// copy or a transparency mask of another (NewSubfileType bits 0 and 2), which writers add beside
// a page as previews.
#include <cstdint>
#include <optional>
#include <string>
#include <tiffio.h>

// Makes page nPage (from 1) the TIFF's current directory; nPage 0 asks for the only page and
// refuses a file of several, naming how many it holds, rather than taking one silently. What is
// wrong when the page cannot be had.
std::optional<std::string> ChoosePage(TIFF* t, std::uint32_t nPage);
