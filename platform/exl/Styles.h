// Cell styles of a workbook: number formats, fonts, fills, borders and the
// cell formats (xf) that combine them. Cells carry an xf id. A style change
// makes a new xf (or finds an equal one), so equal styles share one id and
// ids read from a file keep their numbers.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

struct TXLColor {
  enum TKind : uint8_t { None, Auto, Rgb, Indexed, Theme };
  TKind Kind = None;
  uint32_t Value = 0;  // ARGB for Rgb, the index for Indexed and Theme
  double Tint = 0;

  static TXLColor FromRgb(uint32_t argb) { return {Rgb, argb, 0}; }
  static TXLColor FromIndex(int index) { return {Indexed, uint32_t(index), 0}; }
  // The colour as the automation interface gives it: red + green * 256 +
  // blue * 65536; palette and theme colours resolve through their tables.
  int AsBgr() const;
  auto operator<=>(const TXLColor&) const = default;
};

struct TXLFont {
  std::string Name = "Calibri";
  double Size = 11;
  bool Bold = false, Italic = false, Strike = false;
  std::string Underline;  // "", "single", "double", ...
  std::string VertAlign;
  TXLColor Color;
  int Family = 0, Charset = -1;
  std::string Scheme;
  auto operator<=>(const TXLFont&) const = default;
};

struct TXLFill {
  std::string Pattern = "none";
  TXLColor Fg, Bg;
  std::string Gradient;  // a gradient fill kept as its XML
  auto operator<=>(const TXLFill&) const = default;
};

struct TXLBorderEdge {
  std::string Style;  // "", "thin", "medium", "dashed", ...
  TXLColor Color;
  auto operator<=>(const TXLBorderEdge&) const = default;
};

struct TXLBorder {
  TXLBorderEdge Left, Right, Top, Bottom, Diagonal;
  bool DiagonalUp = false, DiagonalDown = false;
  auto operator<=>(const TXLBorder&) const = default;
};

// Optional attributes keep "absent" apart from their default so a file
// reads back as it was written.
enum class TXLFlag : int8_t { Absent = -1, Off = 0, On = 1 };

struct TXLAlignment {
  std::string Horizontal, Vertical;
  TXLFlag WrapText = TXLFlag::Absent, ShrinkToFit = TXLFlag::Absent;
  int Indent = 0, TextRotation = 0, ReadingOrder = 0;
  auto operator<=>(const TXLAlignment&) const = default;
};

struct TXLXf {
  uint32_t NumFmt = 0, Font = 0, Fill = 0, Border = 0, XfId = 0;
  bool HasAlignment = false;
  TXLAlignment Alignment;
  std::string Protection;  // the <protection> element as XML
  TXLFlag ApplyNumberFormat = TXLFlag::Absent, ApplyFont = TXLFlag::Absent,
          ApplyFill = TXLFlag::Absent, ApplyBorder = TXLFlag::Absent,
          ApplyAlignment = TXLFlag::Absent, ApplyProtection = TXLFlag::Absent,
          QuotePrefix = TXLFlag::Absent;
  auto operator<=>(const TXLXf&) const = default;
};

// A list of style parts with a lookup of equal parts. Parts read from a file
// keep their positions even when two are equal; the lookup is built at the
// first addition.
template <class T>
class TXLStyleTable {
 public:
  const T& operator[](uint32_t id) const { return FItems.at(id); }
  size_t size() const { return FItems.size(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }
  void clear() { FItems.clear(), FIndex.clear(), FIndexed = 0; }
  void Append(const T& item) { FItems.push_back(item); }

  uint32_t Add(const T& item) {
    for (; FIndexed < FItems.size(); ++FIndexed) FIndex.emplace(FItems[FIndexed], uint32_t(FIndexed));
    auto [it, added] = FIndex.emplace(item, uint32_t(FItems.size()));
    if (added) FItems.push_back(item), FIndexed = FItems.size();
    return it->second;
  }

 private:
  std::vector<T> FItems;
  std::map<T, uint32_t> FIndex;
  size_t FIndexed = 0;
};

class TXLStyles {
 public:
  TXLStyles();  // the minimal style sheet of a new workbook
  TXLStyles(const TXLStyles& other);
  TXLStyles& operator=(const TXLStyles& other);

  // Reads styles.xml; raises EEXLError with the reason.
  void Load(const pugi::xml_document& doc);
  std::string Save() const;

  const TXLXf& Xf(uint32_t id) const;
  const TXLFont& Font(uint32_t id) const { return FFonts[id]; }
  const TXLFill& Fill(uint32_t id) const { return FFills[id]; }
  const TXLBorder& Border(uint32_t id) const { return FBorders[id]; }
  size_t XfCount() const { return FXfs.size(); }

  // The format code of a number format id (built-in ones included);
  // "General" for an unknown id.
  std::string NumFmtCode(uint32_t id) const;
  // The id of a format code, added when new.
  uint32_t NumFmtId(std::string_view code);

  uint32_t AddFont(const TXLFont& font) { return FFonts.Add(font); }
  uint32_t AddFill(const TXLFill& fill) { return FFills.Add(fill); }
  uint32_t AddBorder(const TXLBorder& border) { return FBorders.Add(border); }
  uint32_t AddXf(const TXLXf& xf) { return FXfs.Add(xf); }

 private:
  friend class TXLStyleImport;
  std::map<uint32_t, std::string> FNumFmts;  // custom formats by id
  TXLStyleTable<TXLFont> FFonts;
  TXLStyleTable<TXLFill> FFills;
  TXLStyleTable<TXLBorder> FBorders;
  TXLStyleTable<TXLXf> FXfs;
  // Parts kept as they were read: cellStyleXfs, cellStyles, dxfs,
  // tableStyles, colors, extLst.
  pugi::xml_document FRaw;
};

// Brings cell formats of one workbook into another: a format, its number
// format, font, fill and border are found in the target's tables or added
// there, so equal styles share one id. A part equal to the target's part of
// the same id keeps its id (a workbook read from the same file maps onto
// itself). Formats met before are answered from memory.
class TXLStyleImport {
 public:
  TXLStyleImport(const TXLStyles& from, TXLStyles& to);
  // The target's id of the source's cell format; an unknown id is format 0,
  // as it shows.
  uint32_t Xf(uint32_t id);

 private:
  uint32_t NumFmt(uint32_t id);
  template <class T>
  static uint32_t Part(const TXLStyleTable<T>& from, TXLStyleTable<T>& to, uint32_t id);

  const TXLStyles& FFrom;
  TXLStyles& FTo;
  uint32_t FStyleXfs;          // the target's named cell styles
  std::vector<uint32_t> FXfs;  // by source id; Unmapped until met
  static constexpr uint32_t Unmapped = UINT32_MAX;
};
