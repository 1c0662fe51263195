/*
 * Holds a word-processing file in memory as a map from zip entry name to contents, and edits,
 * saves, shows and prints it from there. AddDocument fills the map, ReplaceAll parses and rewrites
 * the XML parts that carry text, and SaveAs packs the map into a new archive. Showing and printing
 * both work on a numbered temporary copy written through SaveAs, so later replacements do not
 * reach a copy already handed to the viewer. An empty map means there is no document.
 */
#include "WordApplication.h"

#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

#include "EXLReport.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {

// Accepts the body and names such as word/header1.xml or word/footer2.xml. Relationship files,
// which lie under word/_rels/, and footnotes do not match the prefixes and stay untouched.
bool IsTextPart(const std::string& Name) {
  return Name == "word/document.xml" || (Name.rfind("word/header", 0) == 0 && Name.size() > 4 &&
                                         Name.compare(Name.size() - 4, 4, ".xml") == 0) ||
         (Name.rfind("word/footer", 0) == 0 && Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".xml") == 0);
}

// A replacement as the document can carry it: bytes that are not UTF-8 as
// U+FFFD; a vertical tab, a line feed, a carriage return or CR LF as one
// line break ('\n'); other control characters (but the tab) and DEL dropped (XML
// forbids them even as references).
std::string DocumentText(const std::string& Text) {
  const std::string text = Utf8Repaired(Text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The CR of a CR LF is skipped and the LF that follows gives the break, so "a\r\nb" becomes
    // "a\nb" with one break.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (c == '\v' || c == '\n' || c == '\r') {
      out += '\n';
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      continue;
    } else if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(text[i + 2]) == 0xBE || static_cast<unsigned char>(text[i + 2]) == 0xBF)) {
      i += 2;  // U+FFFE and U+FFFF are no XML characters
    } else {
      out += text[i];
    }
  }
  return out;
}

// Sets a text node's text; its line breaks become breaks of the run
// (<w:br/>) between text nodes of their own.
void SetRunText(pugi::xml_node Text, const std::string& Value) {
  size_t start = 0, end = Value.find('\n');
  Text.text().set(Value.substr(0, end).c_str());
  // Without this attribute a word processor may drop spaces at the ends of the text, which matter
  // where a sentence is split between runs.
  if (!Text.attribute("xml:space")) Text.append_attribute("xml:space") = "preserve";
  pugi::xml_node run = Text.parent(), after = Text;
  while (end != std::string::npos) {
    start = end + 1;
    end = Value.find('\n', start);
    // The insertion point moves on with each new node, which keeps the order: "a\nb" gives a text
    // "a", a break and a text "b" in the same run.
    after = run.insert_child_after("w:br", after);
    after = run.insert_child_after("w:t", after);
    after.append_attribute("xml:space") = "preserve";
    after.text().set(Value.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
  }
}

// Replaces in one paragraph: its text runs read as one text.
int ReplaceInParagraph(pugi::xml_node Paragraph, const std::string& Find, const std::string& Text) {
  const std::string Replacement = DocumentText(Text);
  size_t breaks = 0;
  for (char c : Replacement) breaks += c == '\n';
  int count = 0;
  for (size_t from = 0;;) {
    // The texts are collected again after each replacement, because SetRunText may have added
    // nodes and the old start offsets no longer hold.
    std::vector<pugi::xml_node> texts;
    std::vector<size_t> starts;
    std::string whole;
    for (pugi::xpath_node t : Paragraph.select_nodes(".//w:t")) {
      texts.push_back(t.node());
      starts.push_back(whole.size());
      whole += t.node().text().get();
    }
    const size_t at = whole.find(Find, from);
    // An empty search text would be found at any position, so it ends the loop with nothing
    // replaced.
    if (at == std::string::npos || Find.empty()) return count;
    const size_t end = at + Find.size();
    // Finds the nodes holding the first and last byte of the match. With the texts "Dear NA" and
    // "ME!" and the search text "NAME", at is 5, end is 9 and the starts are 0 and 7, so first is
    // 0 and last is 1. The head is "Dear " and the tail is "!".
    size_t first = 0, last = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
      if (starts[i] <= at) first = i;
      if (starts[i] < end) last = i;
    }
    const std::string firstText = texts[first].text().get(), lastText = texts[last].text().get();
    std::string head = firstText.substr(0, at - starts[first]);
    std::string tail = lastText.substr(end - starts[last]);
    for (size_t i = first; i <= last; ++i) {
      // The first node takes the whole replacement and so gives it its formatting; nodes between
      // first and last become empty, and the last keeps its tail.
      std::string value = i == first ? head + Replacement : "";
      if (i == last) value += tail;
      SetRunText(texts[i], value);
    }
    // The search goes on behind the inserted text, so a replacement that contains the search text
    // is not replaced again. "a\nb" has three bytes but adds two to the joined text, hence from =
    // at + 3 - 1.
    from = at + Replacement.size() - breaks;  // the breaks are no text of the runs
    ++count;
  }
}

}  // namespace

bool TWordApplication::AddDocument(const std::string& TemplateFile) {
  // The former document goes first, so a failed load leaves none rather than the old one.
  FParts.clear();
  int error = 0;
  zip_t* archive = zip_open(TemplateFile.c_str(), ZIP_RDONLY, &error);
  if (!archive) return false;
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) continue;
    const std::string name = stat.name;
    if (!name.empty() && name.back() == '/') continue;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!file) continue;
    std::string data(static_cast<size_t>(stat.size), '\0');
    const zip_int64_t read = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    // A part read short would make a damaged document, so the whole load fails.
    if (read != static_cast<zip_int64_t>(stat.size)) {
      zip_close(archive);
      FParts.clear();
      return false;
    }
    FParts[name] = std::move(data);
  }
  zip_close(archive);
  if (!FParts.count("word/document.xml")) {
    FParts.clear();
    return false;
  }
  return true;
}

int TWordApplication::ReplaceAll(const std::string& Find, const std::string& Replacement) {
  int count = 0;
  for (auto& [name, data] : FParts) {
    if (!IsTextPart(name)) continue;
    pugi::xml_document xml;
    // The whitespace flag keeps a text node that holds just a space; the default parsing would
    // drop it and join the words around it. A part that does not parse is passed over.
    if (!xml.load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_ws_pcdata_single)) continue;
    int here = 0;
    for (pugi::xpath_node p : xml.select_nodes("//w:p")) here += ReplaceInParagraph(p.node(), Find, Replacement);
    // A part without a match keeps its original bytes instead of being written anew by the XML
    // library.
    if (here == 0) continue;
    std::ostringstream out;
    xml.save(out, "", pugi::format_raw);
    data = out.str();
    count += here;
  }
  return count;
}

void TWordApplication::SaveAs(const std::string& FileName) {
  if (FParts.empty()) throw Exception("The word processor has no document to save");
  const fs::path target(FileName);
  // The temporary file lies in the target's own folder so that the rename stays within one file
  // system and readers do not meet a half-written target.
  const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".tmp");
  std::error_code ignored;
  fs::remove(temp, ignored);
  int error = 0;
  zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // A failure is told with the system's own reason ("No space left on device").
  auto fail = [&](const std::string& reason) {
    throw Exception("\"" + FileName + "\" cannot be written" + (reason.empty() ? "" : ": " + reason));
  };
  if (!archive) {
    zip_error_t reason;
    zip_error_init_with_code(&reason, error);
    const std::string text = zip_error_strerror(&reason);
    zip_error_fini(&reason);
    fail(text);
  }
  // The content types first, as readers expect.
  std::vector<const std::string*> order;
  if (FParts.count("[Content_Types].xml")) order.push_back(&FParts.find("[Content_Types].xml")->first);
  for (const auto& [name, data] : FParts)
    if (name != "[Content_Types].xml") order.push_back(&name);
  bool ok = true;
  for (const std::string* name : order) {
    const std::string& data = FParts.at(*name);
    // The final 0 means the library neither copies nor frees the buffer. It reads the data during
    // zip_close, so FParts must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (!source || zip_file_add(archive, name->c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      // A source belongs to the archive once it is added; when adding fails it is still ours to
      // free.
      if (source) zip_source_free(source);
      ok = false;
      break;
    }
  }
  if (!ok || zip_close(archive) != 0) {
    // A failed zip_close leaves the archive open. The reason is copied before zip_discard frees
    // the archive that owns the string.
    const std::string reason = zip_strerror(archive);
    zip_discard(archive);
    fs::remove(temp, ignored);
    fail(reason);
  }
  std::error_code moved;
  fs::rename(temp, target, moved);
  if (moved) {
    fs::remove(temp, ignored);
    fail(moved.message());
  }
}

std::string TWordApplication::TempCopy() {
  const std::string folder =
      EXLReportSettings().TempDir.empty() ? fs::temp_directory_path().string() : EXLReportSettings().TempDir;
  char name[64];
  static int counter = 0;
  // The process id separates running programs and the counter separates copies within one of them.
  std::snprintf(name, sizeof name, "zk_document_%d_%d.docx", static_cast<int>(::getpid()), ++counter);
  const std::string file = (fs::path(folder) / name).string();
  SaveAs(file);
  return file;
}

void TWordApplication::SetVisible(bool Visible) {
  // The viewer starts on the change from hidden to shown, if there is a document, and is not
  // waited for.
  if (Visible && !FVisible && !FParts.empty()) EXLCommandRunner()(EXLReportSettings().ViewerCommand, {TempCopy()}, false);
  FVisible = Visible;
}

void TWordApplication::PrintOut(int Copies, const std::string& Printer) {
  // Without a document, TempCopy raises through SaveAs before the print command is run.
  const int status =
      EXLCommandRunner()(EXLReportSettings().PrintCommand, {TempCopy(), IntToStr(Copies), Printer}, true);
  if (status != 0) throw Exception("The document was not printed (the print command ended with " + IntToStr(status) + ")");
}

void TWordApplication::Quit() {
  FParts.clear();
  FVisible = false;
}
