/*
 * Reads a style sheet into tables of fonts, fills, borders and cell formats, writes them back, and
 * copies cell formats between workbooks. Elements pass through paired Read and Write functions, so
 * a property survives a round trip only when both handle it. Cell formats hold plain positions in
 * the other tables; after loading, entries are appended but not moved, and loading checks the
 * positions once so that later lookups can rely on them. Elements without a table stay as XML in
 * FRaw and are copied out at their place in the element order.
 */
#include "Styles.h"

#include <cstdio>
#include <iterator>
#include <sstream>

#include "XLTypes.h"

namespace {

// The format codes a file may use by id without declaring them.
const std::map<uint32_t, std::string>& BuiltInNumFmts() {
  static const std::map<uint32_t, std::string> formats{
      {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"},
      {9, "0%"}, {10, "0.00%"}, {11, "0.00E+00"}, {12, "# ?/?"}, {13, "# ?\?/??"},
      {14, "mm-dd-yy"}, {15, "d-mmm-yy"}, {16, "d-mmm"}, {17, "mmm-yy"},
      {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"},
      {22, "m/d/yy h:mm"}, {37, "#,##0 ;(#,##0)"}, {38, "#,##0 ;[Red](#,##0)"},
      {39, "#,##0.00;(#,##0.00)"}, {40, "#,##0.00;[Red](#,##0.00)"}, {45, "mm:ss"},
      {46, "[h]:mm:ss"}, {47, "mmss.0"}, {48, "##0.0E+0"}, {49, "@"}};
  return formats;
}
// Lower ids are reserved for built-in formats, so NumFmtId gives out new ids from here on.
constexpr uint32_t FirstCustomNumFmt = 164;

// The default palette: colour index n is palette entry n + 7.
constexpr uint32_t Palette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
// The colours of the default Office theme, tints not applied.
constexpr uint32_t ThemeColors[10] = {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD,
                                      0xC0504D, 0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646};

// Swaps red and blue and leaves green in place: 0x1F497D becomes 0x7D491F. The top byte is
// dropped.
int RgbToBgr(uint32_t rgb) {
  return int(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// A missing attribute must not read as Off: WriteFlag leaves out Absent but writes Off as "0".
TXLFlag ReadFlag(const pugi::xml_node& node, const char* name) {
  pugi::xml_attribute a = node.attribute(name);
  return a ? (a.as_bool() ? TXLFlag::On : TXLFlag::Off) : TXLFlag::Absent;
}
void WriteFlag(pugi::xml_node node, const char* name, TXLFlag flag) {
  if (flag != TXLFlag::Absent) node.append_attribute(name) = flag == TXLFlag::On ? "1" : "0";
}
// A font's <b/>, <i/>, <strike/>: present and not val="0".
bool ReadToggle(const pugi::xml_node& font, const char* name) {
  pugi::xml_node n = font.child(name);
  // The test of n is needed: a missing element has no val either, and as_bool(true) would then
  // make a font without a b element bold.
  return n && n.attribute("val").as_bool(true);
}

// When several are present, the first of rgb, theme, indexed and auto decides the kind. A missing
// element gives Kind None, which WriteColor turns back into no element.
TXLColor ReadColor(const pugi::xml_node& node) {
  TXLColor c;
  if (!node) return c;
  c.Tint = node.attribute("tint").as_double();
  // The alpha byte stays in Value, so FF4F81BD is written back unchanged; AsBgr masks it off.
  if (pugi::xml_attribute a = node.attribute("rgb"))
    c.Kind = TXLColor::Rgb, c.Value = uint32_t(std::stoul(a.value(), nullptr, 16));
  else if (pugi::xml_attribute a = node.attribute("theme"))
    c.Kind = TXLColor::Theme, c.Value = a.as_uint();
  else if (pugi::xml_attribute a = node.attribute("indexed"))
    c.Kind = TXLColor::Indexed, c.Value = a.as_uint();
  else if (node.attribute("auto").as_bool())
    c.Kind = TXLColor::Auto;
  return c;
}

void WriteColor(pugi::xml_node parent, const char* name, const TXLColor& c) {
  if (c.Kind == TXLColor::None) return;
  pugi::xml_node n = parent.append_child(name);
  char rgb[9];
  switch (c.Kind) {
    case TXLColor::Auto: n.append_attribute("auto") = "1"; break;
    case TXLColor::Rgb:
      // The width keeps leading zeros: 0x00FF0000 becomes 00FF0000, not FF0000. With the closing
      // zero that fills the nine characters.
      std::snprintf(rgb, sizeof rgb, "%08X", c.Value);
      n.append_attribute("rgb") = rgb;
      break;
    case TXLColor::Indexed: n.append_attribute("indexed") = c.Value; break;
    case TXLColor::Theme: n.append_attribute("theme") = c.Value; break;
    case TXLColor::None: break;
  }
  // Zero is what a missing tint reads as, so it needs no attribute.
  if (c.Tint != 0) n.append_attribute("tint") = c.Tint;
}

// Raw format adds no indentation or line breaks. The text takes part in comparing fills and cell
// formats, so two elements count as equal only when their XML matches character for character,
// attribute order included.
std::string NodeXml(const pugi::xml_node& node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}
// Parses into a document of its own and copies the nodes over, because they die with that document
// at the end of the function. Text that does not parse adds nothing.
void AppendXml(pugi::xml_node parent, const std::string& xml) {
  pugi::xml_document doc;
  if (doc.load_string(xml.c_str()))
    for (pugi::xml_node n : doc.children()) parent.append_copy(n);
}

TXLFont ReadFont(const pugi::xml_node& n) {
  // Missing elements overwrite the defaults of TXLFont: without name and sz the font gets an empty
  // name and size 0, not Calibri 11. WriteFont leaves such values out, so the gap survives a round
  // trip.
  TXLFont f;
  f.Name = n.child("name").attribute("val").as_string();
  f.Size = n.child("sz").attribute("val").as_double();
  f.Bold = ReadToggle(n, "b");
  f.Italic = ReadToggle(n, "i");
  f.Strike = ReadToggle(n, "strike");
  // A u element without val means single; no u element leaves Underline empty.
  if (pugi::xml_node u = n.child("u")) f.Underline = u.attribute("val").as_string("single");
  f.VertAlign = n.child("vertAlign").attribute("val").as_string();
  f.Color = ReadColor(n.child("color"));
  f.Family = n.child("family").attribute("val").as_int();
  // Charset 0 is a valid value, so absence is -1.
  f.Charset = n.child("charset").attribute("val").as_int(-1);
  f.Scheme = n.child("scheme").attribute("val").as_string();
  return f;
}

void WriteFont(pugi::xml_node parent, const TXLFont& f) {
  pugi::xml_node n = parent.append_child("font");
  // Adds an element and returns its new val attribute, ready to be assigned.
  auto val = [&](const char* name) { return n.append_child(name).append_attribute("val"); };
  if (f.Bold) n.append_child("b");
  if (f.Italic) n.append_child("i");
  if (f.Strike) n.append_child("strike");
  if (!f.Underline.empty()) {
    pugi::xml_node u = n.append_child("u");
    if (f.Underline != "single") u.append_attribute("val") = f.Underline.c_str();
  }
  if (!f.VertAlign.empty()) val("vertAlign") = f.VertAlign.c_str();
  if (f.Size > 0) val("sz") = f.Size;
  WriteColor(n, "color", f.Color);
  if (!f.Name.empty()) val("name") = f.Name.c_str();
  // Family uses 0 for absent, unlike Charset below, where 0 is written.
  if (f.Family) val("family") = f.Family;
  if (f.Charset >= 0) val("charset") = f.Charset;
  if (!f.Scheme.empty()) val("scheme") = f.Scheme.c_str();
}

TXLFill ReadFill(const pugi::xml_node& n) {
  TXLFill f;
  // A gradient takes precedence, and Pattern is emptied so that the default "none" does not linger
  // beside it. The gradient's colours are not parsed; they stay in the text.
  if (pugi::xml_node g = n.child("gradientFill")) {
    f.Pattern.clear();
    f.Gradient = NodeXml(g);
  } else if (pugi::xml_node p = n.child("patternFill")) {
    f.Pattern = p.attribute("patternType").as_string("none");
    f.Fg = ReadColor(p.child("fgColor"));
    f.Bg = ReadColor(p.child("bgColor"));
  }
  return f;
}

void WriteFill(pugi::xml_node parent, const TXLFill& f) {
  pugi::xml_node n = parent.append_child("fill");
  // A fill holds one of the two elements, so patternFill must not follow a gradient.
  if (!f.Gradient.empty()) return AppendXml(n, f.Gradient);
  pugi::xml_node p = n.append_child("patternFill");
  p.append_attribute("patternType") = f.Pattern.c_str();
  WriteColor(p, "fgColor", f.Fg);
  WriteColor(p, "bgColor", f.Bg);
}

// Files may name the side edges start and end; these land in Left and Right and are written back
// as left and right. For the other edges the alias is the same name, so the second lookup changes
// nothing.
TXLBorderEdge ReadEdge(const pugi::xml_node& border, const char* name, const char* alias) {
  pugi::xml_node e = border.child(name);
  if (!e) e = border.child(alias);
  return {e.attribute("style").as_string(), ReadColor(e.child("color"))};
}

void WriteEdge(pugi::xml_node border, const char* name, const TXLBorderEdge& e) {
  // An edge without a style still gets its element, left empty. Its colour is dropped, since such
  // an edge draws no line.
  pugi::xml_node n = border.append_child(name);
  if (e.Style.empty()) return;
  n.append_attribute("style") = e.Style.c_str();
  WriteColor(n, "color", e.Color);
}

TXLBorder ReadBorder(const pugi::xml_node& n) {
  TXLBorder b;
  b.Left = ReadEdge(n, "left", "start");
  b.Right = ReadEdge(n, "right", "end");
  b.Top = ReadEdge(n, "top", "top");
  b.Bottom = ReadEdge(n, "bottom", "bottom");
  b.Diagonal = ReadEdge(n, "diagonal", "diagonal");
  b.DiagonalUp = n.attribute("diagonalUp").as_bool();
  b.DiagonalDown = n.attribute("diagonalDown").as_bool();
  return b;
}

void WriteBorder(pugi::xml_node parent, const TXLBorder& b) {
  pugi::xml_node n = parent.append_child("border");
  if (b.DiagonalUp) n.append_attribute("diagonalUp") = "1";
  if (b.DiagonalDown) n.append_attribute("diagonalDown") = "1";
  WriteEdge(n, "left", b.Left);
  WriteEdge(n, "right", b.Right);
  WriteEdge(n, "top", b.Top);
  WriteEdge(n, "bottom", b.Bottom);
  WriteEdge(n, "diagonal", b.Diagonal);
}

// Missing ids read as 0, the first entry of a table. This function sees one element and not the
// tables, so it checks nothing; Load checks font, fill and border afterwards.
TXLXf ReadXf(const pugi::xml_node& n) {
  TXLXf x;
  x.NumFmt = n.attribute("numFmtId").as_uint();
  x.Font = n.attribute("fontId").as_uint();
  x.Fill = n.attribute("fillId").as_uint();
  x.Border = n.attribute("borderId").as_uint();
  x.XfId = n.attribute("xfId").as_uint();
  x.ApplyNumberFormat = ReadFlag(n, "applyNumberFormat");
  x.ApplyFont = ReadFlag(n, "applyFont");
  x.ApplyFill = ReadFlag(n, "applyFill");
  x.ApplyBorder = ReadFlag(n, "applyBorder");
  x.ApplyAlignment = ReadFlag(n, "applyAlignment");
  x.ApplyProtection = ReadFlag(n, "applyProtection");
  x.QuotePrefix = ReadFlag(n, "quotePrefix");
  if (pugi::xml_node a = n.child("alignment")) {
    // Set even when the element has no attributes, so that WriteXf writes an empty alignment back.
    x.HasAlignment = true;
    x.Alignment.Horizontal = a.attribute("horizontal").as_string();
    x.Alignment.Vertical = a.attribute("vertical").as_string();
    x.Alignment.WrapText = ReadFlag(a, "wrapText");
    x.Alignment.ShrinkToFit = ReadFlag(a, "shrinkToFit");
    x.Alignment.Indent = a.attribute("indent").as_int();
    x.Alignment.TextRotation = a.attribute("textRotation").as_int();
    x.Alignment.ReadingOrder = a.attribute("readingOrder").as_int();
  }
  if (pugi::xml_node p = n.child("protection")) x.Protection = NodeXml(p);
  return x;
}

void WriteXf(pugi::xml_node parent, const TXLXf& x) {
  pugi::xml_node n = parent.append_child("xf");
  n.append_attribute("numFmtId") = x.NumFmt;
  n.append_attribute("fontId") = x.Font;
  n.append_attribute("fillId") = x.Fill;
  n.append_attribute("borderId") = x.Border;
  n.append_attribute("xfId") = x.XfId;
  WriteFlag(n, "quotePrefix", x.QuotePrefix);
  WriteFlag(n, "applyNumberFormat", x.ApplyNumberFormat);
  WriteFlag(n, "applyFont", x.ApplyFont);
  WriteFlag(n, "applyFill", x.ApplyFill);
  WriteFlag(n, "applyBorder", x.ApplyBorder);
  WriteFlag(n, "applyAlignment", x.ApplyAlignment);
  WriteFlag(n, "applyProtection", x.ApplyProtection);
  // The schema puts alignment before protection. Zero numbers and empty texts are left out, as
  // that is how missing attributes read.
  if (x.HasAlignment) {
    pugi::xml_node a = n.append_child("alignment");
    const TXLAlignment& al = x.Alignment;
    if (!al.Horizontal.empty()) a.append_attribute("horizontal") = al.Horizontal.c_str();
    if (!al.Vertical.empty()) a.append_attribute("vertical") = al.Vertical.c_str();
    if (al.TextRotation) a.append_attribute("textRotation") = al.TextRotation;
    WriteFlag(a, "wrapText", al.WrapText);
    if (al.Indent) a.append_attribute("indent") = al.Indent;
    WriteFlag(a, "shrinkToFit", al.ShrinkToFit);
    if (al.ReadingOrder) a.append_attribute("readingOrder") = al.ReadingOrder;
  }
  if (!x.Protection.empty()) AppendXml(n, x.Protection);
}

// Uses Append and not Add because position is id. If fonts 1 and 2 were equal and got merged, font
// 3 would move to 2 and cell formats pointing at 3 would show another font. A missing list leaves
// the table empty.
template <class T, class Read>
void ReadList(const pugi::xml_node& list, const char* item, TXLStyleTable<T>& into, Read read) {
  into.clear();
  for (pugi::xml_node n : list.children(item)) into.Append(read(n));
}

// Table order is file order: the items carry no id of their own, and other elements refer to them
// by position.
template <class T, class Write>
void WriteList(pugi::xml_node root, const char* name, const TXLStyleTable<T>& items, Write write) {
  pugi::xml_node list = root.append_child(name);
  list.append_attribute("count") = items.size();
  for (const T& item : items) write(list, item);
}

// The parts of a style sheet this model keeps as they are, in file order.
constexpr const char* RawParts[] = {"cellStyleXfs", "cellStyles", "dxfs",
                                    "tableStyles", "colors", "extLst"};
// One named style with its format at position 0, where the default XfId of a cell format points.
// The text holds two sibling elements without a root, the layout Load gives FRaw too.
constexpr const char* DefaultRaw =
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
    "builtinId=\"0\"/></cellStyles>";

}  // namespace

// Tint is not applied and alpha is dropped. Both no colour and automatic colour give 0, black.
int TXLColor::AsBgr() const {
  switch (Kind) {
    case Rgb: return RgbToBgr(Value & 0xFFFFFF);
    case Indexed: {
      // Indexes 0 to 7 repeat the colours of 8 to 15, so both 2 and 10 lead to entry 2, red, and
      // the result 255. Index 64 gives 56, one past the table, and so black.
      int index = Value < 8 ? int(Value) : int(Value) - 8;
      return index < 56 ? RgbToBgr(Palette[index]) : 0;
    }
    // Theme colour 4 is 0x4F81BD and comes out as 0xBD814F; indexes past the table give black.
    case Theme: return Value < 10 ? RgbToBgr(ThemeColors[Value]) : 0;
    case None:
    case Auto: return 0;
  }
  return 0;
}

// Positions matter here: the cell format is all zeros and so refers to the first font, fill and
// border. Fill 1 is gray125 because Excel reserves the first two fills for none and gray125.
TXLStyles::TXLStyles() {
  TXLFont font;
  font.Family = 2;
  FFonts.Append(font);
  FFills.Append(TXLFill{});
  FFills.Append(TXLFill{"gray125", {}, {}, {}});
  FBorders.Append(TXLBorder{});
  FXfs.Append(TXLXf{});
  FRaw.load_string(DefaultRaw);
}

// Written out because pugi::xml_document cannot be copied; reset with a document makes a deep
// copy. A new field must be added both here and in the assignment.
TXLStyles::TXLStyles(const TXLStyles& other)
    : FNumFmts(other.FNumFmts),
      FFonts(other.FFonts),
      FFills(other.FFills),
      FBorders(other.FBorders),
      FXfs(other.FXfs) {
  FRaw.reset(other.FRaw);
}

TXLStyles& TXLStyles::operator=(const TXLStyles& other) {
  // reset empties its document before copying, so without this test self-assignment would lose the
  // kept parts.
  if (this == &other) return *this;
  FNumFmts = other.FNumFmts;
  FFonts = other.FFonts;
  FFills = other.FFills;
  FBorders = other.FBorders;
  FXfs = other.FXfs;
  FRaw.reset(other.FRaw);
  return *this;
}

void TXLStyles::Load(const pugi::xml_document& doc) {
  pugi::xml_node root = doc.child("styleSheet");
  if (!root) throw EEXLError("styles.xml has no styleSheet element");
  FNumFmts.clear();
  // An id declared twice keeps the later code. A file may also redeclare a built-in id; NumFmtCode
  // looks here first, so the file's code wins.
  for (pugi::xml_node n : root.child("numFmts").children("numFmt"))
    FNumFmts[n.attribute("numFmtId").as_uint()] = n.attribute("formatCode").as_string();
  ReadList(root.child("fonts"), "font", FFonts, ReadFont);
  ReadList(root.child("fills"), "fill", FFills, ReadFill);
  ReadList(root.child("borders"), "border", FBorders, ReadBorder);
  ReadList(root.child("cellXfs"), "xf", FXfs, ReadXf);
  // Entry 0 must exist in these tables: missing ids read as 0, and Xf falls back to format 0. This
  // has to precede the checks, or a file without fonts would fail on font 0.
  if (FFonts.size() == 0) FFonts.Append(TXLFont{});
  if (FFills.size() == 0) FFills.Append(TXLFill{});
  if (FBorders.size() == 0) FBorders.Append(TXLBorder{});
  if (FXfs.size() == 0) FXfs.Append(TXLXf{});
  // A cell format pointing past the lists is a broken file: refused here, by
  // index, rather than failing wherever the style is first used.
  for (uint32_t i = 0; i < FXfs.size(); ++i) {
    const TXLXf& xf = FXfs[i];
    // Positions count from 0, so with three fonts font 2 passes and font 3 is refused. The number
    // format is not checked because NumFmtCode answers an unknown id with General.
    auto check = [i](const char* what, uint32_t index, size_t count) {
      if (index >= count)
        throw EEXLError("cell format " + std::to_string(i) + " refers to " + what + " " + std::to_string(index) +
                        ", but there are " + std::to_string(count));
    };
    check("font", xf.Font, FFonts.size());
    check("fill", xf.Fill, FFills.size());
    check("border", xf.Border, FBorders.size());
  }
  // Emptied first, as child() finds the first match and parts of an earlier sheet would hide the
  // new ones.
  FRaw.reset();
  pugi::xml_node ns = FRaw.append_child("ns");  // prefixes the kept parts may use
  // mc:Ignorable lists prefixes that must be declared, so it travels with the xmlns: attributes.
  // The plain xmlns does not match; Save writes it itself.
  for (pugi::xml_attribute a : root.attributes())
    if (std::string_view(a.name()).starts_with("xmlns:") || std::string_view(a.name()) == "mc:Ignorable")
      ns.append_attribute(a.name()) = a.value();
  for (const char* name : RawParts)
    if (pugi::xml_node n = root.child(name)) FRaw.append_copy(n);
}

std::string TXLStyles::Save() const {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  pugi::xml_node root = doc.append_child("styleSheet");
  root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  // The FRaw of a new workbook has no ns element; the loop then runs over nothing.
  for (pugi::xml_attribute a : FRaw.child("ns").attributes())
    root.append_attribute(a.name()) = a.value();
  if (!FNumFmts.empty()) {
    pugi::xml_node list = root.append_child("numFmts");
    list.append_attribute("count") = FNumFmts.size();
    for (const auto& [id, code] : FNumFmts) {
      pugi::xml_node n = list.append_child("numFmt");
      n.append_attribute("numFmtId") = id;
      n.append_attribute("formatCode") = code.c_str();
    }
  }
  // The schema fixes the order of these elements. cellStyleXfs belongs between borders and
  // cellXfs, so it is written apart and skipped in the loop over RawParts.
  WriteList(root, "fonts", FFonts, WriteFont);
  WriteList(root, "fills", FFills, WriteFill);
  WriteList(root, "borders", FBorders, WriteBorder);
  auto raw = [&](const char* name) {
    if (pugi::xml_node n = FRaw.child(name)) root.append_copy(n);
  };
  raw("cellStyleXfs");
  WriteList(root, "cellXfs", FXfs, WriteXf);
  for (const char* name : RawParts)
    if (std::string_view(name) != "cellStyleXfs") raw(name);
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

// Ids past the table fall back to format 0, whereas Font, Fill and Border raise through at(). The
// reference points into a vector, so AddXf may invalidate it; copy the format before adding.
const TXLXf& TXLStyles::Xf(uint32_t id) const {
  return id < FXfs.size() ? FXfs[id] : FXfs[0];
}

std::string TXLStyles::NumFmtCode(uint32_t id) const {
  if (auto it = FNumFmts.find(id); it != FNumFmts.end()) return it->second;
  const auto& builtIn = BuiltInNumFmts();
  auto it = builtIn.find(id);
  return it != builtIn.end() ? it->second : "General";
}

uint32_t TXLStyles::NumFmtId(std::string_view code) {
  // Declared formats are searched before built-in ones, so a declared code keeps its id. The
  // comparison is of exact text.
  for (const auto& [id, text] : FNumFmts)
    if (text == code) return id;
  for (const auto& [id, text] : BuiltInNumFmts())
    if (text == code && id != 14) return id;  // 14 shows the locale's date, not its code
  // One above the highest declared id, but at least 164: with 164 and 170 declared the next is
  // 171, with only 50 declared it is 164. The map is sorted, so its last key is the highest.
  uint32_t id = FNumFmts.empty() ? FirstCustomNumFmt
                                 : std::max(FirstCustomNumFmt, FNumFmts.rbegin()->first + 1);
  FNumFmts.emplace(id, std::string(code));
  return id;
}

// ---------------------------------------------------------------------------
// Import

TXLStyleImport::TXLStyleImport(const TXLStyles& from, TXLStyles& to)
    : FFrom(from), FTo(to) {
  // Counted once, as the import adds no named styles. A target without the element counts 0, and
  // XfId then becomes 0.
  auto named = to.FRaw.child("cellStyleXfs").children("xf");
  FStyleXfs = uint32_t(std::distance(named.begin(), named.end()));
}

uint32_t TXLStyleImport::Xf(uint32_t id) {
  if (&FFrom == &FTo) return id;
  if (id >= FFrom.XfCount()) id = 0;
  // Sized to the whole source table at first use; entries already mapped survive a later growth.
  if (id >= FXfs.size()) FXfs.resize(FFrom.XfCount(), Unmapped);
  uint32_t& mapped = FXfs[id];
  if (mapped != Unmapped) return mapped;
  // A copy, translated piece by piece into target ids. Comparing it with target formats makes
  // sense only after that, since until then its numbers refer to the source's tables.
  TXLXf xf = FFrom.FXfs[id];
  xf.NumFmt = NumFmt(xf.NumFmt);
  xf.Font = Part(FFrom.FFonts, FTo.FFonts, xf.Font);
  xf.Fill = Part(FFrom.FFills, FTo.FFills, xf.Fill);
  xf.Border = Part(FFrom.FBorders, FTo.FBorders, xf.Border);
  if (xf.XfId >= FStyleXfs) xf.XfId = 0;  // no such named style in the target: Normal
  // The same position is tried first. If target formats 2 and 5 are equal, Add would answer 2 for
  // source format 5, while this keeps 5.
  mapped = id < FTo.FXfs.size() && FTo.FXfs[id] == xf ? id : FTo.FXfs.Add(xf);
  return mapped;
}

uint32_t TXLStyleImport::NumFmt(uint32_t id) {
  auto code = FFrom.FNumFmts.find(id);
  if (code == FFrom.FNumFmts.end()) return id;  // a built-in format means the same everywhere
  // The same id may carry another code in the target. If 164 is 0.0 in the source and 0.000 in the
  // target, the code is looked up by text and gets a new id when the target lacks it.
  auto same = FTo.FNumFmts.find(id);
  if (same != FTo.FNumFmts.end() && same->second == code->second) return id;
  return FTo.NumFmtId(code->second);
}

// Xf returns early for a single workbook, so from and to are different tables here and item stays
// valid while Add grows the target.
template <class T>
uint32_t TXLStyleImport::Part(const TXLStyleTable<T>& from, TXLStyleTable<T>& to, uint32_t id) {
  const T& item = from[id];
  return id < to.size() && to[id] == item ? id : to.Add(item);
}
