/*
 * Loads a workbook from an xlsx package (a zip archive of XML parts) and saves one back. Reading
 * takes the shared strings and styles named by the workbook part's relationships first, then fills
 * the listed sheets, whose cells refer to those strings by position. Saving builds the parts in
 * memory, deflates the large ones on several threads and lets libzip write a temporary file that
 * is renamed over the target at the end. Sheet elements the model does not take apart travel as
 * stored XML from reading to writing. A required part that is missing or broken raises EEXLError
 * naming the file and the part.
 */
#include "XlsxIO.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include "Decimal.h"
#include "SysUtils.h"
#include "Workbook.h"

namespace fs = std::filesystem;

namespace {

const char* MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* PackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* XmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// ===========================================================================
// Reading

class TPackageReader {
 public:
  explicit TPackageReader(const std::string& fileName) : FFileName(fileName) {
    std::error_code ec;
    // The error_code overload does not throw, so a missing file, a folder or a path that cannot be
    // examined all end in the same "not found" message instead of a filesystem exception.
    if (!fs::is_regular_file(fileName, ec))
      throw EEXLError("Workbook file " + Quoted(fileName) + " not found");
    int error = 0;
    FZip = zip_open(fileName.c_str(), ZIP_RDONLY, &error);
    if (!FZip) {
      zip_error_t ze;
      zip_error_init_with_code(&ze, error);
      // The text is copied into a std::string because zip_error_fini releases what
      // zip_error_strerror points to.
      std::string reason = error == ZIP_ER_NOZIP ? "not a zip archive" : zip_error_strerror(&ze);
      zip_error_fini(&ze);
      throw EEXLError("Workbook file " + Quoted(fileName) + " cannot be read: " + reason);
    }
  }
  // Discards instead of closing: the archive was opened for reading, so there is nothing to write
  // back. When the constructor throws, this does not run, and no archive is open at that point.
  ~TPackageReader() { zip_discard(FZip); }
  TPackageReader(const TPackageReader&) = delete;
  TPackageReader& operator=(const TPackageReader&) = delete;

  // Returns the whole unpacked part, or nullopt when the package has no entry of that name. An
  // entry that exists but cannot be opened or unpacked raises, so a caller that treats nullopt as
  // "optional part absent" does not hide a damaged file.
  std::optional<std::string> Read(const std::string& name) {
    zip_stat_t st;
    if (zip_stat(FZip, name.c_str(), 0, &st) != 0) return std::nullopt;
    zip_file_t* f = zip_fopen_index(FZip, st.index, 0);
    if (!f) Fail(name, "cannot be opened");
    std::string data(st.size, '\0');
    zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    // A short read counts as damage too: the string was sized from the directory entry, and a
    // missing tail would otherwise stay as zero bytes in the XML.
    if (n < 0 || zip_uint64_t(n) != st.size) Fail(name, "cannot be unpacked");
    return data;
  }

  // The part parsed as XML; raises for a missing part when required.
  bool Xml(const std::string& name, pugi::xml_document& doc, bool required = true) {
    // With required false, a missing part gives false and leaves doc empty, while broken XML
    // raises in both cases.
    std::optional<std::string> data = Read(name);
    if (!data) {
      if (required) Fail(name, "is missing");
      return false;
    }
    // By default pugixml drops text that is only white space. parse_ws_pcdata_single keeps it
    // where it is the sole child, so a cell text such as <t> </t> still reads as one space.
    // load_buffer parses its own copy, so data may go out of scope afterwards.
    pugi::xml_parse_result r = doc.load_buffer(data->data(), data->size(),
                                               pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r)
      Fail(name, std::string("has broken XML (") + r.description() + " at offset " +
                     std::to_string(r.offset) + ")");
    return true;
  }

  [[noreturn]] void Fail(const std::string& part, const std::string& what) const {
    throw EEXLError("Workbook file " + Quoted(FFileName) + ": part " + part + " " + what);
  }
  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
  zip_t* FZip = nullptr;
};

// Target is a path from the package root without a leading slash, ready for TPackageReader::Read.
struct TRelationship {
  std::string Type, Target;
};

// The relationships of a part, targets resolved to package paths.
std::map<std::string, TRelationship> ReadRelationships(TPackageReader& pkg, const std::string& part) {
  // For "xl/workbook.xml" dir is "xl/" and the relationships are looked for in
  // "xl/_rels/workbook.xml.rels". A part without a slash gives an empty dir, since npos + 1 is 0.
  std::string dir = part.substr(0, part.rfind('/') + 1);
  std::string relsName = dir + "_rels/" + part.substr(dir.size()) + ".rels";
  std::map<std::string, TRelationship> rels;
  pugi::xml_document doc;
  // A part without relationships has no such file, so its absence gives an empty map and no error.
  if (!pkg.Xml(relsName, doc, false)) return rels;
  for (pugi::xml_node r : doc.child("Relationships").children("Relationship")) {
    std::string target = r.attribute("Target").as_string();
    // External targets are addresses outside the package and cannot be resolved to a part.
    if (std::string_view(r.attribute("TargetMode").as_string()) == "External") continue;
    // A target with a leading slash counts from the package root, any other from the folder of the
    // part. From "xl/worksheets/sheet1.xml" the target "../drawings/drawing1.xml" becomes
    // "xl/drawings/drawing1.xml"; lexically_normal removes the "..", which a lookup by entry name
    // would not understand.
    fs::path resolved = target.starts_with("/") ? fs::path(target.substr(1)) : fs::path(dir) / target;
    rels[r.attribute("Id").as_string()] = {r.attribute("Type").as_string(),
                                           resolved.lexically_normal().generic_string()};
  }
  return rels;
}

// Compares only the end of the type, so the same kind of relationship is recognised whichever
// namespace address stands before it.
bool TypeIs(const TRelationship& r, std::string_view suffix) {
  return std::string_view(r.Type).ends_with(suffix);
}

// Looks for any attribute ending in ":id", because a file may bind the relationships namespace to
// a prefix other than "r". The colon keeps attributes such as sheetId from matching. Without one
// the result is "", which the callers then fail to find among the relationships.
const char* RelId(const pugi::xml_node& n) {
  for (pugi::xml_attribute a : n.attributes())
    if (std::string_view(a.name()).ends_with(":id")) return a.value();
  return "";
}

// The cast is needed because isxdigit is undefined for negative values, which bytes of UTF-8 text
// have where char is signed.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Text of the file with its _xHHHH_ escapes (characters XML cannot carry)
// turned back into characters.
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape is seven bytes, from s[i] to s[i + 6], so i + 6 has to lie inside the text.
    // Anything that does not match in full is copied as it stands.
    if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_' &&
        IsHex(s[i + 2]) && IsHex(s[i + 3]) && IsHex(s[i + 4]) && IsHex(s[i + 5])) {
      unsigned cp = unsigned(std::stoul(std::string(s.substr(i + 2, 4)), nullptr, 16));
      // The code is written as UTF-8 in one, two or three bytes; four hex digits cannot need more.
      // For _x20AC_ the bytes are E2 82 AC.
      if (cp < 0x80) {
        out += char(cp);
      } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6)), out += char(0x80 | (cp & 0x3F));
      } else {
        out += char(0xE0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
      }
      // Together with the loop's own step this passes the whole escape, and the decoded character
      // is not scanned again. So "_x005F_x0041_" gives the literal text "_x0041_" and not "A",
      // which undoes what AppendEscaped writes for such a text.
      i += 6;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A string item holds either one plain t or a series of formatted runs r. The runs are joined and
// their formatting is dropped; text under other children, such as phonetic hints, is left out. A
// null node gives an empty string.
std::string InnerText(const pugi::xml_node& n) {
  if (pugi::xml_node t = n.child("t")) return Unescape(t.text().get());
  std::string text;
  for (pugi::xml_node r : n.children("r")) text += r.child("t").text().get();
  return Unescape(text);
}

// Parts of a sheet this model does not hold cell by cell and keeps as XML.
// Parts that point to other package parts (drawings, comments, tables,
// hyperlinks) are not carried.
constexpr const char* KeptSheetParts[] = {
    "sheetPr", "sheetViews", "sheetFormatPr", "sheetCalcPr", "sheetProtection",
    "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
    "customSheetViews", "phoneticPr", "conditionalFormatting", "dataValidations",
    "printOptions", "pageMargins", "pageSetup", "headerFooter", "customProperties",
    "cellWatches", "ignoredErrors", "smartTags", "extLst"};

// A name accepted here is stored by TXlsxReader::ReadSheet but reaches the saved file only if
// TSheetXmlWriter::WriteHead or WriteTail also lists it, so the two places have to change
// together.
bool IsKeptPart(std::string_view name) {
  for (const char* p : KeptSheetParts)
    if (name == p) return true;
  return false;
}

}  // namespace

// Fills a workbook from a package; a friend of the sheet for direct loading.
class TXlsxReader {
 public:
  TXlsxReader(TWorkbook& book, TPackageReader& pkg) : FBook(book), FPkg(pkg) {}

  void Run() {
    std::string workbookPart = "xl/workbook.xml";
    for (const auto& [id, rel] : ReadRelationships(FPkg, "_rels/.rels"))  // root relationships
      if (TypeIs(rel, "/officeDocument")) workbookPart = rel.Target;
    pugi::xml_document wb;
    FPkg.Xml(workbookPart, wb);
    pugi::xml_node root = wb.child("workbook");
    if (!root) FPkg.Fail(workbookPart, "has no workbook element");
    // The map is keyed by relationship Id, which is what the sheet elements below refer to.
    auto rels = ReadRelationships(FPkg, workbookPart);

    // This pass has to end before the first sheet is read: a cell of type "s" holds only a
    // position in FSharedStrings, and the relationships come in the order of their Ids, not in the
    // order they are needed.
    for (const auto& [id, rel] : rels) {
      if (TypeIs(rel, "/sharedStrings")) ReadSharedStrings(rel.Target);
      else if (TypeIs(rel, "/styles")) ReadStyles(rel.Target);
      else if (TypeIs(rel, "/theme")) FBook.ThemeXml = FPkg.Read(rel.Target).value_or("");
    }
    // Both elements are kept as text and go back into the workbook part when
    // TPackageWriter::WorkbookXml builds it.
    FBook.WorkbookPrXml = NodeXml(root.child("workbookPr"));
    FBook.BookViewsXml = NodeXml(root.child("bookViews"));

    for (pugi::xml_node s : root.child("sheets").children("sheet")) {
      auto rel = rels.find(RelId(s));
      std::string name = s.attribute("name").as_string();
      if (rel == rels.end()) FPkg.Fail(workbookPart, "names no part for sheet " + Quoted(name));
      // The sheet is added before its type is looked at, so one that is not a worksheet, such as a
      // chart sheet, stays in the book as an empty sheet. That keeps the positions right for
      // localSheetId below, which counts sheets in this list.
      TWorksheet& sheet = FBook.AddSheet(name);
      // Any state other than "visible" counts as hidden, including "veryHidden", and is saved as
      // plain "hidden".
      sheet.Hidden = std::string_view(s.attribute("state").as_string("visible")) != "visible";
      if (TypeIs(rel->second, "/worksheet")) ReadSheet(sheet, rel->second.Target);
    }
    if (FBook.SheetCount() == 0) FPkg.Fail(workbookPart, "lists no sheets");

    for (pugi::xml_node n : root.child("definedNames").children("definedName")) {
      pugi::xml_attribute local = n.attribute("localSheetId");
      // A name without localSheetId belongs to the whole workbook and gets -1; the writer leaves
      // the attribute out for negative values.
      FBook.Names().push_back({n.attribute("name").as_string(), n.text().get(),
                               local ? local.as_int() : -1, n.attribute("hidden").as_bool()});
    }
  }

 private:
  // An absent element gives an empty string, which the writer takes as the sign to put a default
  // in its place. format_raw adds no indentation or line breaks.
  static std::string NodeXml(const pugi::xml_node& n) {
    if (!n) return {};
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return out.str();
  }

  void ReadSharedStrings(const std::string& part) {
    pugi::xml_document doc;
    FPkg.Xml(part, doc);
    // Position n in the file's table maps to whatever index the workbook's own table returned, so
    // each si has to add exactly one entry here, even when its text is empty.
    for (pugi::xml_node si : doc.child("sst").children("si"))
      FSharedStrings.push_back(FBook.Strings().Add(InnerText(si)));
  }

  void ReadStyles(const std::string& part) {
    pugi::xml_document doc;
    FPkg.Xml(part, doc);
    // Load raises without knowing which file it works on; the error is raised again with the file
    // and part named.
    try {
      FBook.Styles().Load(doc);
    } catch (const std::exception& e) {
      FPkg.Fail(part, e.what());
    }
  }

  void ReadSheet(TWorksheet& sheet, const std::string& part) {
    pugi::xml_document doc;
    FPkg.Xml(part, doc);
    pugi::xml_node root = doc.child("worksheet");
    if (!root) FPkg.Fail(part, "has no worksheet element");
    // Holds the kept elements as children and the root's namespace declarations as attributes. The
    // writer prints from this node later, so it belongs to the sheet and outlives doc.
    pugi::xml_node parts = sheet.FParts.child("parts");
    // Kept elements may use prefixes declared on the root, and mc:Ignorable names such prefixes.
    // Without these attributes the saved sheet could hold undeclared prefixes and not parse.
    for (pugi::xml_attribute a : root.attributes())
      if (std::string_view(a.name()).starts_with("xmlns:") || std::string_view(a.name()) == "mc:Ignorable")
        parts.append_attribute(a.name()) = a.value();
    for (pugi::xml_node n : root.children()) {
      std::string_view name = n.name();
      if (name == "cols") ReadColumns(sheet, n);
      else if (name == "sheetData") ReadCells(sheet, n, part);
      else if (name == "mergeCells") ReadMerges(sheet, n, part);
      else if (name == "rowBreaks" || name == "colBreaks") ReadBreaks(sheet, n, name == "rowBreaks");
      else if (name == "drawing") ReadShapes(sheet, part, RelId(n));
      else if (IsKeptPart(name)) parts.append_copy(n);
    }
    if (pugi::xml_node setup = parts.child("pageSetup"))  // its printer settings part is not kept
      for (pugi::xml_attribute a = setup.first_attribute(); a;) {
        // The next attribute is taken first, because removing the current one would end the walk.
        pugi::xml_attribute next = a.next_attribute();
        if (std::string_view(a.name()).ends_with(":id")) setup.remove_attribute(a);
        a = next;
      }
    // Read from the kept parts after the loop. When the sheet has no sheetFormatPr the node is
    // null and each attribute falls back to the default given here.
    pugi::xml_node format = parts.child("sheetFormatPr");
    double rowHeight = format.attribute("defaultRowHeight").as_double(15);
    double colWidth = format.attribute("defaultColWidth").as_double(0);
    if (colWidth == 0) {  // from the base width in characters: padded, whole 8 pixels
      double base = format.attribute("baseColWidth").as_double(8);
      // Seven pixels a character plus five of padding, rounded up to a multiple of 8. The usual
      // base of 8 gives 8 * 7 + 5 = 61, so 64 pixels; the next line turns that back into
      // characters, cut to 1/256: 64 / 7 gives 2340 / 256 = 9.140625.
      double pixels = std::ceil((base * 7 + 5) / 8) * 8;
      colWidth = std::trunc(pixels / 7 * 256) / 256;
    }
    sheet.SetDefaults(rowHeight, colWidth);
  }

  // The local name of an element, without its namespace prefix.
  static std::string_view LocalName(const pugi::xml_node& n) {
    std::string_view name = n.name();
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
  }
  // Returns the first match or a null node. Calls on a null node give null nodes and empty text
  // again, so lookups can be chained without a test at each step.
  static pugi::xml_node Child(const pugi::xml_node& n, std::string_view local) {
    for (pugi::xml_node c : n.children())
      if (LocalName(c) == local) return c;
    return {};
  }

  // The shapes of the sheet's drawing (anchored from cell to cell); its
  // pictures, charts and other objects are not carried.
  void ReadShapes(TWorksheet& sheet, const std::string& part, const std::string& id) {
    // The id on the drawing element is resolved through the sheet's own relationships. If it leads
    // nowhere, or the drawing part is absent, the sheet simply has no shapes.
    auto rels = ReadRelationships(FPkg, part);
    auto rel = rels.find(id);
    if (rel == rels.end() || !TypeIs(rel->second, "/drawing")) return;
    pugi::xml_document doc;
    if (!FPkg.Xml(rel->second.Target, doc, false)) return;
    pugi::xml_node root = doc.first_child();
    for (pugi::xml_node anchor : root.children()) {
      if (LocalName(anchor) != "twoCellAnchor") continue;
      pugi::xml_node sp = Child(anchor, "sp");
      if (!sp) continue;
      TXLDrawnShape shape;
      // Markers count rows and columns from 0 and the model from 1, so 4 in the file becomes 5.
      // The clamp keeps the result inside the sheet; a missing marker leaves the shape's initial
      // values.
      auto cell = [](const pugi::xml_node& marker, int& row, int& col) {
        if (!marker) return;
        row = std::clamp(std::atoi(Child(marker, "row").text().get()) + 1, 1, XLMaxRows);
        col = std::clamp(std::atoi(Child(marker, "col").text().get()) + 1, 1, XLMaxCols);
      };
      cell(Child(anchor, "from"), shape.Row, shape.Col);
      cell(Child(anchor, "to"), shape.ToRow, shape.ToCol);
      shape.Name = Child(Child(sp, "nvSpPr"), "cNvPr").attribute("name").as_string();
      if (pugi::xml_node geometry = Child(Child(sp, "spPr"), "prstGeom"))
        shape.Geometry = geometry.attribute("prst").as_string("rect");
      if (pugi::xml_node body = Child(sp, "txBody")) {
        for (pugi::xml_node p : body.children()) {
          if (LocalName(p) != "p") continue;
          // Paragraphs become lines of one text, the form ShapesXml splits again when saving. The
          // break goes in only once there is text, so empty paragraphs at the start leave no
          // lines.
          if (!shape.Text.empty()) shape.Text += "\n";
          for (pugi::xml_node r : p.children())
            if (LocalName(r) == "r") shape.Text += Child(r, "t").text().get();
        }
      }
      sheet.DrawnShapes.push_back(std::move(shape));
    }
  }

  void ReadColumns(TWorksheet& sheet, const pugi::xml_node& cols) {
    for (pugi::xml_node c : cols.children("col")) {
      int first = c.attribute("min").as_int(), last = c.attribute("max").as_int();
      TXLColumn col;
      // Width 0 means that no width of its own was given; the writer then puts out the sheet's
      // default width without customWidth.
      col.Width = c.attribute("customWidth").as_bool() || c.attribute("width") ? c.attribute("width").as_double() : 0;
      col.Style = c.attribute("style").as_uint();
      col.Hidden = c.attribute("hidden").as_bool();
      col.BestFit = c.attribute("bestFit").as_bool();
      col.OutlineLevel = uint8_t(c.attribute("outlineLevel").as_uint());
      // One col element covers the columns min to max, and each gets its own copy, so WriteColumns
      // later has to join equal neighbours again. The limits keep a range that runs past the sheet
      // within it; a range with no valid columns does nothing.
      for (int i = std::max(first, 1); i <= std::min(last, XLMaxCols); ++i) sheet.Column(i) = col;
    }
  }

  void ReadMerges(TWorksheet& sheet, const pugi::xml_node& merges, const std::string& part) {
    for (pugi::xml_node m : merges.children("mergeCell")) {
      try {
        sheet.Merge(ParseArea(m.attribute("ref").as_string()));
      } catch (const EEXLError& e) {
        // ParseArea and Merge know nothing of the file, so their message is raised again with the
        // part named.
        FPkg.Fail(part, e.Message());
      }
    }
  }

  static void ReadBreaks(TWorksheet& sheet, const pugi::xml_node& breaks, bool rows) {
    for (pugi::xml_node b : breaks.children("brk")) {
      // The model keeps the first row or column after the break: id 5 is stored as 6, and
      // WriteBreaks subtracts the 1 again.
      int at = b.attribute("id").as_int() + 1;  // the break lies below row (right of column) id
      if (rows) sheet.AddRowBreak(at);
      else sheet.AddColBreak(at);
    }
  }

  // The cell that carries the text of a shared formula. Its position is kept because the cells
  // that reuse the text need their distance from it.
  struct TSharedFormula {
    int Row, Col;
    std::string Text;
  };

  void ReadCells(TWorksheet& sheet, const pugi::xml_node& data, const std::string& part) {
    // Keyed by the si number, which is valid within one sheet, so the map starts empty for each.
    std::map<int, TSharedFormula> shared;
    int rowNumber = 0;
    for (pugi::xml_node r : data.children("row")) {
      // A row without a number follows the one before it: after row 5 comes 6, and the first is 1.
      rowNumber = r.attribute("r").as_int(rowNumber + 1);
      if (rowNumber < 1 || rowNumber > XLMaxRows) FPkg.Fail(part, "has row number " + std::to_string(rowNumber));
      TXLRow& row = sheet.Row(rowNumber);
      if (r.attribute("customHeight").as_bool() || r.attribute("ht")) row.Height = r.attribute("ht").as_double();
      row.Hidden = r.attribute("hidden").as_bool();
      row.CustomStyle = r.attribute("customFormat").as_bool();
      // A style counts only together with customFormat; without it the row's s value is dropped.
      row.Style = row.CustomStyle ? r.attribute("s").as_uint() : 0;
      row.OutlineLevel = uint8_t(r.attribute("outlineLevel").as_uint());
      int col = 0;
      for (pugi::xml_node c : r.children("c")) {
        if (pugi::xml_attribute ref = c.attribute("r")) {
          TXLArea a;
          try {
            // A cell reference is parsed as an area of one cell and only its column is used; the
            // row comes from the enclosing row element.
            a = ParseArea(ref.value());
          } catch (const EEXLError& e) {
            FPkg.Fail(part, e.Message());
          }
          col = a.Col1;
        } else {
          // A cell without a reference follows its left neighbour, the first one being in column
          // A. TSheetXmlWriter::WriteCell leaves references out on the strength of this same rule,
          // so the two have to agree.
          ++col;
        }
        ReadCell(sheet, c, rowNumber, col, shared);
      }
    }
  }

  void ReadCell(TWorksheet& sheet, const pugi::xml_node& c, int row, int col,
                std::map<int, TSharedFormula>& shared) {
    TXLCell& cell = sheet.Cell(row, col);
    cell.Style = c.attribute("s").as_uint();
    // The type attribute may be left out, which stands for a number.
    std::string_view type = c.attribute("t").as_string("n");
    pugi::xml_node v = c.child("v");
    const char* text = v.text().get();
    if (type == "s") {
      size_t index = v.text().as_uint();
      // Without a value, or with a position beyond the table, the cell keeps its style but gets no
      // text.
      if (v && index < FSharedStrings.size()) {
        cell.Kind = TXLValueKind::String;
        cell.Text = FSharedStrings[index];
      }
    } else if (type == "inlineStr") {
      sheet.SetCachedValue(cell, InnerText(c.child("is")));
    } else if (type == "str") {
      sheet.SetCachedValue(cell, Unescape(text));
    } else if (type == "b") {
      if (v) sheet.SetCachedValue(cell, v.text().as_int() != 0);
    } else if (type == "e") {
      sheet.SetCachedValue(cell, TXLValue::Error(text));
    } else if (v) {
      double number = 0;
      const char* last = text + std::strlen(text);
      auto [end, ec] = std::from_chars(text, last, number);
      // from_chars ignores the locale, so the decimal separator is a point on any system. The
      // number counts only if the whole text was used and fits a double; otherwise, as for "1e999"
      // or a date in text form, the content is kept as a string.
      if (ec == std::errc() && end == last) sheet.SetCachedValue(cell, number);
      else sheet.SetCachedValue(cell, std::string(text));
    }
    pugi::xml_node f = c.child("f");
    if (!f) return;
    std::string formula = f.text().get();
    if (std::string_view(f.attribute("t").as_string()) == "shared") {
      int index = f.attribute("si").as_int();
      // The cell with text defines the shared formula, and later ones carry only its number. With
      // the definition in B2, a cell in B5 asks for the text moved by 3 rows and 0 columns. A
      // number not yet defined leaves the formula empty, so the cell keeps just its cached value.
      if (!formula.empty()) shared[index] = {row, col, formula};
      else if (auto it = shared.find(index); it != shared.end())
        formula = OffsetFormula(it->second.Text, row - it->second.Row, col - it->second.Col);
    }
    if (!formula.empty()) cell.Formula = sheet.StoreFormula(formula, 0);
  }

  TWorkbook& FBook;
  TPackageReader& FPkg;
  std::vector<uint32_t> FSharedStrings;
};

void ReadXlsx(TWorkbook& book, const std::string& fileName) {
  TPackageReader pkg(fileName);
  TXlsxReader(book, pkg).Run();
}

// ===========================================================================
// Writing

namespace {

// Appends text escaped for XML; characters XML cannot carry are written in
// the package's _xHHHH_ form, and an underscore that would read as the start
// of such a form is itself escaped.
// Bytes that are not UTF-8 are written as U+FFFD, so the part stays
// well-formed whatever text reached the cell.
void AppendEscaped(std::string& out, std::string_view s, bool attribute = false) {
  if (Utf8InvalidAt(s) != std::string_view::npos) {
    const std::string repaired = Utf8Repaired(s);
    // Repairs a copy once and starts over. The repaired text has to be valid UTF-8, or this call
    // would not come to an end.
    AppendEscaped(out, repaired, attribute);
    return;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\xEF' && i + 2 < s.size() && s[i + 1] == '\xBF' && (s[i + 2] == '\xBE' || s[i + 2] == '\xBF')) {
      out += "\xEF\xBF\xBD";  // U+FFFE and U+FFFF are no XML characters
      i += 2;
      continue;
    }
    char ch = s[i];
    unsigned char c = ch;
    if (ch == '_' && !attribute && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_' &&
        IsHex(s[i + 2]) && IsHex(s[i + 3]) && IsHex(s[i + 4]) && IsHex(s[i + 5])) {
      out += "_x005F_";
      continue;
    }
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        // Quotes need escaping only inside an attribute, where they would end the value; in
        // element text they stand as they are.
        if (attribute) out += "&quot;";
        else out += ch;
        break;
      default:
        if (c < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') {
          // Seven characters and the closing zero, which fits exactly: byte 07 becomes _x0007_.
          char code[8];
          std::snprintf(code, sizeof code, "_x%04X_", c);
          out += code;
        } else {
          out += ch;
        }
    }
  }
}

void AppendNumber(std::string& out, double v) {
  char buf[32];
  // to_chars gives the shortest text that reads back as the same double, with a decimal point
  // whatever the locale, and writes no closing zero; hence the append up to end.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

// A cell's number as the shortest decimal it stands for: 43356.24 rather
// than the 43356.240000000005 a sum of doubles leaves, as a spreadsheet
// program keeps no more than 15 significant digits; whole numbers are
// written as they are.
void AppendCellNumber(std::string& out, double v) { out += ShortestNumberText(v); }

using namespace std::string_view_literals;

void AppendInt(std::string& out, long long v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

std::string PrintNode(const pugi::xml_node& n) {
  std::ostringstream out;
  n.print(out, "", pugi::format_raw);
  return out.str();
}

// Produces a sheet's XML piece by piece, so a large sheet is never held as
// one text.
TXlsxWriteProgress GWriteProgress;

// The rows of a package's sheets, for the progress of its writing.
struct TRowCount {
  int64_t Done = 0;
  int64_t Total = 0;
};

// Walks through the stages Head, Rows, Tail and Done, one step per call of Next. It keeps
// references to the sheet and its workbook, which have to stay unchanged until the last piece is
// out.
class TSheetXmlWriter {
 public:
  TSheetXmlWriter(const TWorksheet& sheet, TRowCount* count)
      : FSheet(sheet), FBook(sheet.Workbook()), FCount(count) {}

  // FTold is left as it is, so rows written a second time are not added to the progress again.
  void Restart() { FStage = Head, FRow = 0; }

  // Appends the next piece to out; false when the sheet is complete.
  bool Next(std::string& out) {
    switch (FStage) {
      case Head: WriteHead(out), FStage = Rows; return true;
      case Rows:
        // At most 512 rows go into one piece. Blank rows add nothing, so a call may return true
        // with out unchanged; a caller has to go by the result, not by the length.
        for (int n = 0; n < 512 && FRow < FSheet.Rows().size(); ++n, ++FRow) WriteRow(out, FRow);
        // Progress is told once per piece, on the thread that calls Next, and not for rows already
        // counted.
        if (FCount && GWriteProgress && FRow > FTold) {
          FCount->Done += int64_t(FRow - FTold);
          FTold = FRow;
          GWriteProgress(FCount->Done, FCount->Total);
        }
        if (FRow >= FSheet.Rows().size()) FStage = Tail;
        return true;
      case Tail: WriteTail(out), FStage = Done; return true;
      case Done: return false;
    }
    return false;
  }

 private:
  void Part(std::string& out, const char* name) {
    // Prints every kept element of that name, since some, such as conditionalFormatting, may occur
    // several times. With none kept it adds nothing.
    for (pugi::xml_node n : FSheet.Parts().children(name)) out += PrintNode(n);
  }

  void WriteHead(std::string& out) {
    out += XmlDecl;
    out += "<worksheet xmlns=\"";
    out += MainNs;
    out += "\" xmlns:r=\"";
    out += RelNs;
    out += "\"";
    for (pugi::xml_attribute a : FSheet.Parts().attributes()) {
      // Already written above; a second declaration of the same prefix would make the part
      // malformed.
      if (std::string_view(a.name()) == "xmlns:r") continue;
      out += " ";
      out += a.name();
      out += "=\"";
      AppendEscaped(out, a.value(), true);
      out += "\"";
    }
    out += ">";
    Part(out, "sheetPr");
    int lastRow = FSheet.LastRow(), lastCol = FSheet.LastCol();
    out += "<dimension ref=\"";
    // The area is given from A1 whatever cell is filled first, and a sheet without cells gets "A1"
    // alone.
    out += lastRow && lastCol ? "A1:" + CellAddress(lastRow, lastCol) : "A1";
    out += "\"/>";
    Part(out, "sheetViews");
    // The fallback height of 15 is the one ReadSheet assumes when the element is absent.
    if (FSheet.Part("sheetFormatPr")) Part(out, "sheetFormatPr");
    else out += "<sheetFormatPr defaultRowHeight=\"15\"/>";
    WriteColumns(out);
    out += "<sheetData>";
  }

  void WriteColumns(std::string& out) {
    const std::vector<TXLColumn>& cols = FSheet.Columns();
    std::string body;
    // Joins runs of equal columns into one element. If columns 1 to 3 are equal and 4 differs, i
    // is 0 and j stops at 3, giving min 1 and max 3; the next run starts at i = 3. Blank runs are
    // passed over.
    for (size_t i = 0; i < cols.size();) {
      size_t j = i + 1;
      while (j < cols.size() && cols[j] == cols[i]) ++j;
      const TXLColumn& c = cols[i];
      if (!c.IsBlank()) {
        body += "<col min=\"";
        AppendInt(body, long(i + 1));
        body += "\" max=\"";
        AppendInt(body, long(j));
        body += "\"";
        body += " width=\"";
        AppendNumber(body, c.Width ? c.Width : FSheet.DefaultColumnWidth());
        body += "\"";
        if (c.Style) body += " style=\"" + std::to_string(c.Style) + "\"";
        if (c.Hidden) body += " hidden=\"1\"";
        if (c.BestFit) body += " bestFit=\"1\"";
        if (c.Width) body += " customWidth=\"1\"";
        if (c.OutlineLevel) body += " outlineLevel=\"" + std::to_string(c.OutlineLevel) + "\"";
        body += "/>";
      }
      i = j;
    }
    // An empty cols element is not allowed by the format, so the element is written only around
    // content.
    if (!body.empty()) out += "<cols>" + body + "</cols>";
  }

  const std::string& ColumnName(int col) {
    // Letters are made once per column and reused for each row. col counts from 1; the names up to
    // it are filled in on first use. The returned reference holds until a later call enlarges the
    // list.
    if (col > int(FColumnNames.size()))
      for (int c = int(FColumnNames.size()) + 1; c <= col; ++c) FColumnNames.push_back(ColumnLetters(c));
    return FColumnNames[col - 1];
  }

  // (The literals are views: their lengths are known when compiled.)
  void WriteRow(std::string& out, size_t index) {
    const TXLRow& row = FSheet.Rows()[index];
    // Skipped rows leave gaps in the numbering, which is why each written row states its number.
    if (row.IsBlank()) return;
    long rowNumber = long(index + 1);
    out += "<row r=\""sv;
    AppendInt(out, rowNumber);
    out += "\""sv;
    if (row.Height > 0) {
      out += " ht=\""sv;
      AppendNumber(out, row.Height);
      out += "\" customHeight=\"1\""sv;
    }
    if (row.Hidden) out += " hidden=\"1\""sv;
    if (row.CustomStyle) {
      out += " s=\""sv;
      AppendInt(out, row.Style);
      out += "\" customFormat=\"1\""sv;
    }
    if (row.OutlineLevel) out += " outlineLevel=\"" + std::to_string(row.OutlineLevel) + "\"";
    out += ">"sv;
    int previous = 0;
    for (const TXLCell& c : row.Cells) {
      // For cells in A, B and D, the first two go without a reference and D gets one. This depends
      // on row.Cells being in rising column order, as previous starts at 0 and simply takes the
      // last column.
      WriteCell(out, c, rowNumber, c.Col == previous + 1);
      previous = c.Col;
    }
    out += "</row>"sv;
  }

  // A cell right after the one before it in its row (or first in column A)
  // goes without its reference: readers count it on, and the reference is
  // half of what a compressed sheet holds.
  void WriteCell(std::string& out, const TXLCell& c, long row, bool next) {
    if (next) {
      out += "<c"sv;
    } else {
      out += "<c r=\""sv;
      out += ColumnName(c.Col);
      AppendInt(out, row);
      out += "\""sv;
    }
    if (c.Style) {
      out += " s=\""sv;
      AppendInt(out, c.Style);
      out += "\""sv;
    }
    switch (c.Kind) {
      // A plain text cell stores its position in the shared table (t="s"). The text result of a
      // formula is written out in the cell itself (t="str"), and the value below has to follow the
      // same choice.
      case TXLValueKind::String: out += c.Formula ? " t=\"str\""sv : " t=\"s\""sv; break;
      case TXLValueKind::Boolean: out += " t=\"b\""sv; break;
      case TXLValueKind::Error: out += " t=\"e\""sv; break;
      default: break;
    }
    // A cell with neither value nor formula is there for its style, so the element is closed at
    // once.
    if (c.Kind == TXLValueKind::Empty && !c.Formula) {
      out += "/>"sv;
      return;
    }
    out += ">"sv;
    if (c.Formula) {
      out += "<f>"sv;
      AppendEscaped(out, FSheet.FormulaOf(c));
      out += "</f>"sv;
    }
    switch (c.Kind) {
      case TXLValueKind::Number: out += "<v>"sv, AppendCellNumber(out, c.Number), out += "</v>"sv; break;
      case TXLValueKind::Boolean: out += c.Number != 0 ? "<v>1</v>"sv : "<v>0</v>"sv; break;
      case TXLValueKind::String:
        out += "<v>"sv;
        if (c.Formula) AppendEscaped(out, FBook.Strings()[c.Text]);
        else AppendInt(out, c.Text);
        out += "</v>"sv;
        break;
      case TXLValueKind::Error: out += "<v>"sv, AppendEscaped(out, FBook.Strings()[c.Text]), out += "</v>"sv; break;
      // A formula without a result gets its f element and no v.
      case TXLValueKind::Empty: break;
    }
    out += "</c>"sv;
  }

  void WriteBreaks(std::string& out, const char* name, const std::vector<int>& breaks, int max) {
    if (breaks.empty()) return;
    std::string count = std::to_string(breaks.size());
    out += std::string("<") + name + " count=\"" + count + "\" manualBreakCount=\"" + count + "\">";
    for (int b : breaks)
      out += "<brk id=\"" + std::to_string(b - 1) + "\" max=\"" + std::to_string(max) + "\" man=\"1\"/>";
    out += std::string("</") + name + ">";
  }

  void WriteTail(std::string& out) {
    // The format fixes the order of the elements after the cells, and spreadsheet programs may
    // refuse a sheet that breaks it. The names are therefore listed here in that order instead of
    // following the order in which the parts were stored.
    out += "</sheetData>";
    for (const char* name : {"sheetCalcPr", "sheetProtection", "protectedRanges", "scenarios",
                             "autoFilter", "sortState", "dataConsolidate", "customSheetViews"})
      Part(out, name);
    if (!FSheet.Merges().empty()) {
      out += "<mergeCells count=\"" + std::to_string(FSheet.Merges().size()) + "\">";
      for (const TXLArea& m : FSheet.Merges()) out += "<mergeCell ref=\"" + AreaAddress(m) + "\"/>";
      out += "</mergeCells>";
    }
    for (const char* name : {"phoneticPr", "conditionalFormatting", "dataValidations",
                             "printOptions", "pageMargins", "pageSetup", "headerFooter"})
      Part(out, name);
    WriteBreaks(out, "rowBreaks", FSheet.RowBreaks(), XLMaxCols - 1);
    WriteBreaks(out, "colBreaks", FSheet.ColBreaks(), XLMaxRows - 1);
    for (const char* name : {"customProperties", "cellWatches", "ignoredErrors", "smartTags"}) Part(out, name);
    // The id has to match the one AddCharts writes into the sheet's relationships, and the
    // condition has to match the one there and in ChartTypes; otherwise the sheet would point to a
    // drawing that does not exist.
    if (!FSheet.Charts.empty() || !FSheet.DrawnShapes.empty()) out += "<drawing r:id=\"rIdDrawing1\"/>";
    Part(out, "extLst");
    out += "</worksheet>";
  }

  enum TStage { Head, Rows, Tail, Done };
  const TWorksheet& FSheet;
  const TWorkbook& FBook;
  TStage FStage = Head;
  size_t FRow = 0;
  TRowCount* FCount;
  size_t FTold = 0;  // rows already counted in FCount
  std::vector<std::string> FColumnNames;
};

// A part deflated by this program, on several threads: the text is cut into
// pieces of a megabyte, each compressed on its own (primed with the 32 KiB
// before it, so the result is as small as one pass gives) and ended on a
// byte boundary, so that the pieces in order are one deflate stream. libzip
// takes it as it is, with its sizes and checksum.
class TDeflatedPart {
 public:
  static constexpr size_t PieceSize = 1 << 20;
  static constexpr size_t Window = 32 * 1024;
  // Level 3 takes a third of the time of zlib's default 6 for a fifth more
  // bytes; sheets without their cell references are small either way.
  static constexpr int Level = 3;

  // Text from next(out) (false when there is no more) until it ends.
  explicit TDeflatedPart(const std::function<bool(std::string&)>& next) {
    // hardware_concurrency may return 0 when the number is unknown, so at least one worker is
    // assumed, and no more than eight.
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::deque<std::future<TPiece>> running;
    std::string window;  // the end of the text before the piece
    std::string text;
    bool more = true;
    // Runs until the source has ended and the text is used up. If the text ends exactly on a piece
    // boundary, the source may report its end only on the next call; an empty last piece then
    // closes the stream. An empty part works the same way.
    while (more || !text.empty()) {
      while (more && text.size() < PieceSize) more = next(text);
      std::string piece;
      if (text.size() > PieceSize) {  // the rest starts the next piece
        piece.assign(text, 0, PieceSize);
        text.erase(0, PieceSize);
      } else {
        piece = std::move(text);
        // A string that has been moved from may hold anything, and the loop goes on to test and
        // extend text.
        text.clear();
      }
      // True for exactly one piece, the final one, since the loop ends under the same condition.
      const bool last = !more && text.empty();
      std::string before = std::move(window);
      if (piece.size() >= Window) {
        window.assign(piece, piece.size() - Window, Window);
      } else {
        // A piece shorter than the window is filled up with the text before it, so the window
        // still holds the last 32 KiB.
        window = before + piece;
        if (window.size() > Window) window.erase(0, window.size() - Window);
      }
      // The strings are moved into the task, so the thread shares no data with this one. The loop
      // below it takes the oldest result once more tasks are queued than there are workers, which
      // limits the memory held and keeps the pieces in order.
      running.push_back(std::async(std::launch::async, &TDeflatedPart::Deflate, std::move(piece),
                                   std::move(before), last));
      while (running.size() > workers) Take(running);
    }
    while (!running.empty()) Take(running);
  }

  // The source through which libzip reads the finished part. Opening goes back to the start, so
  // the part can be read more than once; a read at the end returns 0.
  static zip_int64_t Callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* self = static_cast<TDeflatedPart*>(state);
    switch (cmd) {
      case ZIP_SOURCE_OPEN: self->FOffset = 0; return 0;
      case ZIP_SOURCE_READ: {
        const zip_uint64_t n = std::min<zip_uint64_t>(len, self->FData.size() - self->FOffset);
        std::memcpy(data, self->FData.data() + self->FOffset, n);
        self->FOffset += n;
        return zip_int64_t(n);
      }
      case ZIP_SOURCE_CLOSE: return 0;
      // Tells libzip that the data is already deflated, with the size and checksum of the plain
      // text, so it has no need to compress it again. Each value counts only if its bit is set in
      // valid.
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = self->FSize;
        st->comp_size = self->FData.size();
        st->crc = self->FCrc;
        st->comp_method = ZIP_CM_DEFLATE;
        st->mtime = std::time(nullptr);
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME;
        return sizeof(*st);
      }
      case ZIP_SOURCE_ERROR: {
        zip_error_t error;
        zip_error_init_with_code(&error, ZIP_ER_INTERNAL);
        const zip_int64_t n = zip_error_to_data(&error, data, len);
        zip_error_fini(&error);
        return n;
      }
      // Nothing is released here, because the object belongs to TPackageWriter::FParts.
      case ZIP_SOURCE_FREE: return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default: return -1;
    }
  }

 private:
  struct TPiece {
    std::string Data;
    uLong Crc = 0;
    size_t Size = 0;
  };

  // Compresses one piece on a worker thread. It is static and works on its own copies, so it needs
  // no locking. Errors are thrown and reach the writing thread when Take asks for the result.
  static TPiece Deflate(std::string text, std::string before, bool last) {
    TPiece piece;
    piece.Size = text.size();
    piece.Crc = crc32(0L, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
    z_stream z{};
    // Negative window bits ask for raw deflate without the zlib header and trailer, which is the
    // form a zip entry holds; 15 stands for the 32 KiB of Window.
    if (deflateInit2(&z, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw EEXLError("the workbook cannot be compressed: out of memory");
    // Lets the piece refer back to the text before it. An unpacker has that text in its window
    // when it gets here, as it reads the pieces as one stream.
    if (!before.empty())
      deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(before.data()), uInt(before.size()));
    // The bound covers the compressed text in one call; the extra bytes leave room for the marker
    // that a sync flush adds.
    piece.Data.resize(deflateBound(&z, uLong(text.size())) + 16);
    z.next_in = reinterpret_cast<Bytef*>(text.data());
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(piece.Data.data());
    z.avail_out = uInt(piece.Data.size());
    // A sync flush ends the piece on a byte boundary without marking the end of the stream, so the
    // next can be appended directly. Only the last piece is finished; an end mark in an earlier
    // one would make unpackers stop there.
    const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done = last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
    // Cut to the bytes really written; the spare zeros would otherwise land in the middle of the
    // stream.
    piece.Data.resize(piece.Data.size() - z.avail_out);
    deflateEnd(&z);
    if (!done) throw EEXLError("the workbook cannot be compressed");
    return piece;
  }

  void Take(std::deque<std::future<TPiece>>& running) {
    // get waits for the oldest piece and rethrows its error. Results have to be taken in the order
    // they were started, for both the data and the checksum depend on it.
    TPiece piece = running.front().get();
    running.pop_front();
    FData += piece.Data;
    // Works out the checksum of the joined text from the two checksums and the length of the
    // second text, so the text itself need not be kept.
    FCrc = FSize == 0 && piece.Size == 0 ? piece.Crc : crc32_combine(FCrc, piece.Crc, z_off_t(piece.Size));
    FSize += piece.Size;
  }

  std::string FData;
  uLong FCrc = 0;
  uint64_t FSize = 0;
  size_t FOffset = 0;
};

class TPackageWriter {
 public:
  TPackageWriter(const TWorkbook& book, const std::string& fileName)
      : FBook(book), FTarget(fileName) {}

  void Write() {
    fs::path dir = FTarget.has_parent_path() ? FTarget.parent_path() : fs::path(".");
    // The temporary name keeps within the 255 bytes of a file name even for
    // a target name at that limit: its own name is cut on a character edge.
    std::string own = FTarget.filename().string();
    if (own.size() > 200) {
      size_t cut = 200;
      while (cut > 0 && (static_cast<unsigned char>(own[cut]) & 0xC0) == 0x80) --cut;
      own.resize(cut);
    }
    // The file is made in the target's own folder, since a rename cannot cross file systems. With
    // the dot and the suffix a cut name has at most 208 bytes.
    std::string pattern = (dir / ("." + own + ".XXXXXX")).string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) Fail(std::string("cannot create a file in its folder: ") + std::strerror(errno));
    // A workbook is an ordinary document: the mode a new file gets from the
    // user's umask, not the private mode of a temporary file.
    mode_t mask = umask(0);
    // The umask can be read only by setting it, so the old value is put back at once. With 022 the
    // file gets mode 0644 instead of the 0600 mkstemp gives.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    // mkstemp has replaced the X's in pattern, so this is the real name.
    FTemp = pattern;
    try {
      Build();
      std::error_code ec;
      // The target is replaced only after the archive was written and closed without error; until
      // then an existing workbook stays untouched.
      fs::rename(FTemp, FTarget, ec);
      if (ec) Fail("cannot be moved into place: " + ec.message());
    } catch (...) {
      std::error_code ec;
      // The error code goes unused so that a failed removal does not take the place of the error
      // being reported.
      fs::remove(FTemp, ec);
      throw;
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EEXLError("Workbook file " + Quoted(FTarget.string()) + " " + what);
  }

  void Build() {
    int error = 0;
    FZip = zip_open(FTemp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!FZip) Fail("cannot be created");
    try {
      AddParts();
      // libzip reads the sources and writes the archive here, not when the parts are added. FTexts
      // and FParts therefore have to live until this call returns.
      if (zip_close(FZip) != 0) {
        Fail(std::string("cannot be written: ") + zip_strerror(FZip));
      }
      FZip = nullptr;
    } catch (...) {
      // A failed zip_close leaves the archive open, so it still has to be discarded. After a
      // successful one FZip is null and must not be touched.
      if (FZip) zip_discard(FZip);
      FZip = nullptr;
      throw;
    }
  }

  void AddText(const std::string& name, std::string text) {
    // Takes the text by value because it has to outlive the call. From 64 KiB on it goes through
    // TDeflatedPart, whose source hands over the whole text at the first call and reports the end
    // at the second.
    if (text.size() >= 64 * 1024) {  // a large part, such as the shared strings
      bool given = false;
      AddDeflated(name, [&](std::string& out) {
        if (given) return false;
        out += text;
        return given = true;
      });
      return;
    }
    // libzip is given a pointer, not a copy (the final 0 also says it must not free it). Each
    // string sits in its own allocation, because growing the vector would move short strings along
    // with their characters.
    FTexts.push_back(std::make_unique<std::string>(std::move(text)));
    zip_source_t* src = zip_source_buffer(FZip, FTexts.back()->data(), FTexts.back()->size(), 0);
    const zip_int64_t index = src ? zip_file_add(FZip, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
      // Once zip_file_add succeeds the archive owns the source; it is freed here only when that
      // did not happen.
      if (src) zip_source_free(src);
      Fail("cannot take part " + name);
    }
    // At the level of the large parts: libzip's own default is the slowest.
    if (zip_set_file_compression(FZip, zip_uint64_t(index), ZIP_CM_DEFLATE, TDeflatedPart::Level) != 0)
      Fail("cannot take part " + name);
  }

  void AddSheet(const std::string& name, const TWorksheet& sheet) {
    // The writer may live on the stack, since AddDeflated draws the whole text from it before
    // returning. What stays in memory is the compressed part.
    TSheetXmlWriter writer(sheet, &FRows);
    AddDeflated(name, [&](std::string& out) { return writer.Next(out); });
  }

  // A part compressed here, while the next one is made.
  void AddDeflated(const std::string& name, const std::function<bool(std::string&)>& next) {
    // The part is compressed in this constructor and kept in FParts, because libzip reads it
    // through Callback only when the archive is closed.
    FParts.push_back(std::make_unique<TDeflatedPart>(next));
    zip_source_t* src = zip_source_function(FZip, &TDeflatedPart::Callback, FParts.back().get());
    if (!src || zip_file_add(FZip, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      if (src) zip_source_free(src);
      Fail("cannot take part " + name);
    }
  }

  void AddParts() {
    int sheets = FBook.SheetCount();
    bool theme = !FBook.ThemeXml.empty();
    // Each part in the package needs its content type. The conditions and numbering used here have
    // to match the parts added below and in AddCharts.
    std::string types = std::string(XmlDecl) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    if (theme)
      types += "<Override PartName=\"/xl/theme/theme1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>";
    for (int i = 1; i <= sheets; ++i)
      types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) +
               ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    types += ChartTypes();
    types += "</Types>";
    AddText("[Content_Types].xml", types);
    AddText("_rels/.rels", std::string(XmlDecl) + "<Relationships xmlns=\"" + PackageRelNs +
                               "\"><Relationship Id=\"rId1\" Type=\"" + RelNs +
                               "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");

    std::string rels = std::string(XmlDecl) + "<Relationships xmlns=\"" + PackageRelNs + "\">";
    // Sheets take rId1 to rIdN, which WorkbookXml repeats, and the other parts follow. With three
    // sheets the styles are rId4, the shared strings rId5 and the theme rId6.
    for (int i = 1; i <= sheets; ++i)
      rels += "<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"" + RelNs +
              "/worksheet\" Target=\"worksheets/sheet" + std::to_string(i) + ".xml\"/>";
    rels += "<Relationship Id=\"rId" + std::to_string(sheets + 1) + "\" Type=\"" + RelNs +
            "/styles\" Target=\"styles.xml\"/>";
    rels += "<Relationship Id=\"rId" + std::to_string(sheets + 2) + "\" Type=\"" + RelNs +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (theme)
      rels += "<Relationship Id=\"rId" + std::to_string(sheets + 3) + "\" Type=\"" + RelNs +
              "/theme\" Target=\"theme/theme1.xml\"/>";
    rels += "</Relationships>";
    AddText("xl/_rels/workbook.xml.rels", rels);

    AddText("xl/workbook.xml", WorkbookXml());
    AddText("xl/styles.xml", FBook.Styles().Save());
    AddText("xl/sharedStrings.xml", SharedStringsXml());
    if (theme) AddText("xl/theme/theme1.xml", FBook.ThemeXml);
    // Counted over the whole book before any sheet is written, so the total in the progress does
    // not change on the way.
    for (int i = 0; i < sheets; ++i) FRows.Total += int64_t(FBook.Sheet(i).Rows().size());
    for (int i = 0; i < sheets; ++i)
      AddSheet("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", FBook.Sheet(i));
    AddCharts();
  }

  // Charts: a drawing per sheet that has any (drawingN for sheetN), a chart
  // part per chart, numbered over the workbook.
  std::string ChartTypes() const {
    std::string types;
    int chart = 0;
    for (int i = 0; i < FBook.SheetCount(); ++i) {
      // A sheet with shapes alone still gets a drawing part, only no chart parts.
      if (FBook.Sheet(i).Charts.empty() && FBook.Sheet(i).DrawnShapes.empty()) continue;
      types += "<Override PartName=\"/xl/drawings/drawing" + std::to_string(i + 1) +
               ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>";
      for (size_t k = 0; k < FBook.Sheet(i).Charts.size(); ++k)
        types += "<Override PartName=\"/xl/charts/chart" + std::to_string(++chart) +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\"/>";
    }
    return types;
  }

  void AddCharts() {
    const std::string xdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string c = "http://schemas.openxmlformats.org/drawingml/2006/chart";
    // Counts in the same order as ChartTypes. If sheet 1 has two charts and sheet 3 one, drawing1
    // holds chart1 and chart2, and drawing3 holds chart3. The relationship ids start at rId1 again
    // in each drawing.
    int chart = 0;
    for (int i = 0; i < FBook.SheetCount(); ++i) {
      const TWorksheet& sheet = FBook.Sheet(i);
      if (sheet.Charts.empty() && sheet.DrawnShapes.empty()) continue;
      const std::string n = std::to_string(i + 1);
      AddText("xl/worksheets/_rels/sheet" + n + ".xml.rels",
              std::string(XmlDecl) + "<Relationships xmlns=\"" + PackageRelNs +
                  "\"><Relationship Id=\"rIdDrawing1\" Type=\"" + RelNs + "/drawing\" Target=\"../drawings/drawing" +
                  n + ".xml\"/></Relationships>");
      std::string drawing = std::string(XmlDecl) + "<xdr:wsDr xmlns:xdr=\"" + xdr + "\" xmlns:a=\"" + a +
                            "\" xmlns:r=\"" + RelNs + "\" xmlns:c=\"" + c + "\">";
      std::string rels = std::string(XmlDecl) + "<Relationships xmlns=\"" + PackageRelNs + "\">";
      for (size_t k = 0; k < sheet.Charts.size(); ++k) {
        const TXLChart& ch = sheet.Charts[k];
        const std::string id = "rId" + std::to_string(k + 1);
        ++chart;
        auto marker = [](const char* tag, int col, int row) {
          return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
                 std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + tag + ">";
        };
        // Anchors count from 0. A chart at column 3 that is 5 columns wide runs from 2 to 7, the
        // end being the left edge of the first column after it.
        drawing += "<xdr:twoCellAnchor>" + marker("from", ch.Col - 1, ch.Row - 1) +
                   marker("to", ch.Col - 1 + ch.Cols, ch.Row - 1 + ch.Rows) +
                   "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"" + std::to_string(k + 2) +
                   "\" name=\"Chart " + std::to_string(k + 1) +
                   "\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/>"
                   "<a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData uri=\"" + c +
                   "\"><c:chart r:id=\"" + id + "\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/>"
                   "</xdr:twoCellAnchor>";
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + RelNs + "/chart\" Target=\"../charts/chart" +
                std::to_string(chart) + ".xml\"/>";
        AddText("xl/charts/chart" + std::to_string(chart) + ".xml", ChartXml(ch));
      }
      drawing += ShapesXml(sheet);
      AddText("xl/drawings/drawing" + n + ".xml", drawing + "</xdr:wsDr>");
      AddText("xl/drawings/_rels/drawing" + n + ".xml.rels", rels + "</Relationships>");
    }
  }

  // The sheet's shapes as drawing anchors, numbered after its charts.
  static std::string ShapesXml(const TWorksheet& sheet) {
    std::string out;
    // Charts use the ids 2 to count + 1 in the same drawing. With two charts they have 2 and 3,
    // and the first shape, counted up before use, gets 4, so no id occurs twice.
    int id = int(sheet.Charts.size()) + 1;
    auto marker = [](const char* tag, int col, int row) {
      return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
             std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + tag + ">";
    };
    for (const TXLDrawnShape& s : sheet.DrawnShapes) {
      out += "<xdr:twoCellAnchor>" + marker("from", s.Col - 1, s.Row - 1) + marker("to", s.ToCol - 1, s.ToRow - 1) +
             "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(++id) + "\" name=\"";
      AppendEscaped(out, s.Name, true);
      out += "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></a:xfrm>"
             "<a:prstGeom prst=\"";
      AppendEscaped(out, s.Geometry, true);
      out += "\"><a:avLst/></a:prstGeom><a:noFill/><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/>"
             "</a:solidFill></a:ln></xdr:spPr>";
      if (!s.Text.empty()) {
        out += "<xdr:txBody><a:bodyPr/><a:lstStyle/>";
        size_t start = 0;
        // Each line becomes a paragraph, the reverse of ReadShapes: "A\nB" gives two. The loop
        // ends after the piece with no line break behind it, so a text without breaks gives one
        // paragraph.
        for (;;) {
          size_t end = s.Text.find('\n', start);
          out += "<a:p><a:r><a:rPr lang=\"ru-RU\" sz=\"1000\"/><a:t>";
          AppendEscaped(out, std::string_view(s.Text).substr(start, end == std::string::npos ? std::string::npos : end - start));
          out += "</a:t></a:r></a:p>";
          if (end == std::string::npos) break;
          start = end + 1;
        }
        out += "</xdr:txBody>";
      }
      out += "</xdr:sp><xdr:clientData/></xdr:twoCellAnchor>";
    }
    return out;
  }

  std::string BookViews() const {
    pugi::xml_document doc;
    // Without stored views, or if they do not parse, one plain view is written.
    if (FBook.BookViewsXml.empty() || !doc.load_string(FBook.BookViewsXml.c_str()))
      return "<bookViews><workbookView/></bookViews>";
    for (pugi::xml_node v : doc.child("bookViews").children("workbookView"))
      for (const char* a : {"activeTab", "firstSheet"})  // sheets may have been removed
        if (v.attribute(a).as_int() >= FBook.SheetCount()) v.remove_attribute(a);
    return PrintNode(doc.child("bookViews"));
  }

  std::string WorkbookXml() const {
    std::string x = std::string(XmlDecl) + "<workbook xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs + "\">";
    x += FBook.WorkbookPrXml.empty() ? "<workbookPr/>" : FBook.WorkbookPrXml;
    x += BookViews();
    x += "<sheets>";
    for (int i = 0; i < FBook.SheetCount(); ++i) {
      const TWorksheet& s = FBook.Sheet(i);
      x += "<sheet name=\"";
      AppendEscaped(x, s.Name(), true);
      x += "\" sheetId=\"" + std::to_string(i + 1) + "\"";
      if (s.Hidden) x += " state=\"hidden\"";
      // Has to be the id that AddParts gave this sheet in the workbook's relationships.
      x += " r:id=\"rId" + std::to_string(i + 1) + "\"/>";
    }
    x += "</sheets>";
    if (!FBook.Names().empty()) {
      x += "<definedNames>";
      for (const TXLDefinedName& n : FBook.Names()) {
        x += "<definedName name=\"";
        AppendEscaped(x, n.Name, true);
        x += "\"";
        if (n.LocalSheet >= 0) x += " localSheetId=\"" + std::to_string(n.LocalSheet) + "\"";
        if (n.Hidden) x += " hidden=\"1\"";
        x += ">";
        AppendEscaped(x, n.Formula);
        x += "</definedName>";
      }
      x += "</definedNames>";
    }
    // Asks the program that opens the file to calculate all formulas, so the results saved in the
    // cells serve only until then.
    x += "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/></workbook>";
    return x;
  }

  std::string SharedStringsXml() const {
    const TXLStringTable& strings = FBook.Strings();
    std::string x = std::string(XmlDecl) + "<sst xmlns=\"" + MainNs + "\" uniqueCount=\"" +
                    std::to_string(strings.size()) + "\">";
    // Writes the whole table in index order, including strings no cell uses, because WriteCell
    // stores the bare index and a left-out entry would shift all after it.
    for (size_t i = 0; i < strings.size(); ++i) {
      const std::string& s = strings[uint32_t(i)];
      // Without xml:space="preserve" a reader may trim spaces at the ends or change line breaks.
      bool spaces = !s.empty() && (s.front() == ' ' || s.back() == ' ' || s.find('\n') != std::string::npos);
      x += spaces ? "<si><t xml:space=\"preserve\">" : "<si><t>";
      AppendEscaped(x, s);
      x += "</t></si>";
    }
    return x + "</sst>";
  }

  const TWorkbook& FBook;
  fs::path FTarget;
  std::string FTemp;
  zip_t* FZip = nullptr;
  std::vector<std::unique_ptr<std::string>> FTexts;
  std::vector<std::unique_ptr<TDeflatedPart>> FParts;
  TRowCount FRows;
};

}  // namespace

// The callback is shared by all later writes in the process, not tied to one workbook. An empty
// one turns the reports off, as the sheet writer tests it before each call.
void SetXlsxWriteProgress(TXlsxWriteProgress progress) { GWriteProgress = std::move(progress); }

void WriteXlsx(const TWorkbook& book, const std::string& fileName) {
  TPackageWriter(book, fileName).Write();
}
