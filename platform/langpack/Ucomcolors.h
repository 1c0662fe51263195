// The colours of the maker's windows (LangPack's unit Ucomcolors), as
// 0x00BBGGRR values of the class library's TColor.
#pragma once

#include <cstdint>

constexpr std::int32_t clHotCaption = 0x00993300;      // a chosen filter button, report headers
constexpr std::int32_t clPaleBackground = 0x00F7EFE6;  // header and hint boxes
constexpr std::int32_t clNotRecord = 0x00E6E6E6;       // cells of an empty data set
constexpr std::int32_t clMainBackground = 0x00FFFFFF;  // the mark column
constexpr std::int32_t clDisabled = 0x00E0E0E0;        // disabled edits
