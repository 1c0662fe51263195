// TStringList as the class library has it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Classes.h"
#include "RtlInternal.h"
#include "SysUtils.h"

// Both ways of copying go through Assign, so object pointers end up shared between the lists and
// are not cloned.
TStringList::TStringList(const TStringList& other) : TObject(other) { Assign(other); }

TStringList& TStringList::operator=(const TStringList& other) {
  Assign(other);
  return *this;
}

TStringList::~TStringList() {
  // The handler is dropped first so that it cannot run on a list being torn down, whatever the
  // destructors of owned objects do.
  OnChange = nullptr;
  for (Item& item : FItems) ReleaseObject(item.Object);
}

// --- helpers -------------------------------------------------------------------------

int TStringList::CompareStrings(const std::string& a, const std::string& b) const {
  // The order of a sorted list, the search in Find and the lookup of names all rest on this
  // comparison. With case ignored, "Ab" and "ab" are equal and count as duplicates.
  return FCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange(this);
}

void TStringList::EndUpdate() {
  // A surplus EndUpdate is ignored instead of driving the count below zero. The closing one
  // notifies even if nothing changed in between.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

// Guards the calls that put a text at a position the caller picks: Find's binary search would miss
// items standing out of order.
void TStringList::CheckNotSorted() const {
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
}

void TStringList::ReleaseObject(TObject* object) {
  if (OwnsObjects) delete object;
}

// Does not check the index, which must lie in 0..Count(): AddObject takes it from Count() or Find,
// InsertObject checks it first. The Item copies the text before the vector moves, so s may refer
// to a text already in this list.
int TStringList::InsertItem(int index, const std::string& s, TObject* object) {
  FItems.insert(FItems.begin() + index, Item{s, object});
  Changed();
  return index;
}

// --- items ---------------------------------------------------------------------------

const std::string& TStringList::Strings(int index) const {
  CheckIndex(index);
  return FItems[static_cast<size_t>(index)].Text;
}

void TStringList::SetStrings(int index, const std::string& s) {
  CheckNotSorted();
  CheckIndex(index);
  FItems[static_cast<size_t>(index)].Text = s;
  Changed();
}

TObject* TStringList::Objects(int index) const {
  CheckIndex(index);
  return FItems[static_cast<size_t>(index)].Object;
}

void TStringList::SetObjects(int index, TObject* object) {
  // Allowed on a sorted list too, since objects play no part in the order.
  CheckIndex(index);
  TObject*& slot = FItems[static_cast<size_t>(index)].Object;
  if (slot != object) ReleaseObject(slot);  // an owned object replaced is freed, not leaked
  slot = object;
  Changed();
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const std::string& s, TObject* object) {
  // An unsorted list appends and never looks at Duplicates. In a sorted one with dupAccept, Find
  // gives the first of the equal strings, so a new equal item lands before the older ones.
  if (!FSorted) return InsertItem(Count(), s, object);
  int index;
  if (Find(s, index)) {
    switch (Duplicates) {
      case TDuplicates::dupIgnore:
        return index;
      case TDuplicates::dupError:
        throw EStringListError("String list does not allow duplicates");
      case TDuplicates::dupAccept:
        break;
    }
  }
  return InsertItem(index, s, object);
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, TObject* object) {
  CheckNotSorted();
  if (index < 0 || index > Count())
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  InsertItem(index, s, object);
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  TObject* object = FItems[static_cast<size_t>(index)].Object;
  // Erased before the object is freed, so code run by the object's destructor no longer finds it
  // in the list. Clear keeps the same order by swapping the items out first.
  FItems.erase(FItems.begin() + index);
  ReleaseObject(object);
  Changed();
}

void TStringList::Clear() {
  if (FItems.empty()) return;
  std::vector<Item> items;
  items.swap(FItems);
  for (Item& item : items) ReleaseObject(item.Object);
  Changed();
}

// Exchanging or moving would break the order Find relies on, so a sorted
// list refuses them.
void TStringList::Exchange(int a, int b) {
  CheckNotSorted();
  CheckIndex(a);
  CheckIndex(b);
  std::swap(FItems[static_cast<size_t>(a)], FItems[static_cast<size_t>(b)]);
  Changed();
}

void TStringList::Move(int from, int to) {
  // `to` is the index the item has afterwards; the items between shift by one. From a b c d,
  // Move(0, 2) gives b c a d and Move(2, 0) gives c a b d.
  if (from == to) return;
  CheckNotSorted();
  CheckIndex(from);
  CheckIndex(to);
  auto first = FItems.begin();
  if (from < to)
    std::rotate(first + from, first + from + 1, first + to + 1);
  else
    std::rotate(first + to, first + from, first + from + 1);
  Changed();
}

// --- search and order ------------------------------------------------------------

int TStringList::IndexOf(const std::string& s) const {
  if (FSorted) {
    int index;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(FItems[static_cast<size_t>(i)].Text, s) == 0) return i;
  return -1;
}

int TStringList::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)].Object == object) return i;
  return -1;
}

bool TStringList::Find(const std::string& s, int& index) const {
  // Needs the items in CompareStrings order. On a miss lo ends where s would have to be inserted:
  // for "b" in {a, c}, item 0 is smaller so lo becomes 1, item 1 is larger so hi becomes 0, and
  // index is 1.
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = CompareStrings(FItems[static_cast<size_t>(mid)].Text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      // After a match with dupAccept the search goes on to the left for the first equal string;
      // otherwise setting lo to mid, now above hi, ends the loop.
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (Duplicates != TDuplicates::dupAccept) lo = mid;  // any match will do
      }
    }
  }
  index = lo;  // with duplicates accepted: the first of the equal strings
  return found;
}

void TStringList::Sort() {
  // Stable, so strings that compare equal keep their relative order. FSorted is not set here: a
  // later Add to an unsorted list appends again.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.Text, b.Text) < 0; });
  Changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  if (FSorted || Count() < 2) return;
  // The comparer works on positions, so the items are exchanged in place
  // (quick sort, as the class library sorts).
  auto swapItems = [this](int i, int j) { std::swap(FItems[static_cast<size_t>(i)], FItems[static_cast<size_t>(j)]); };
  std::function<void(int, int)> quickSort = [&](int l, int r) {
    while (l < r) {
      // p is the pivot's position, not a copy of it, because compare takes positions only. The two
      // scans have no bounds test and rely on the pivot to stop them, so compare must be
      // consistent, give 0 for an item against itself and leave the list unchanged.
      int i = l, j = r, p = l + (r - l) / 2;
      while (i <= j) {
        while (compare(*this, i, p) < 0) ++i;
        while (compare(*this, j, p) > 0) --j;
        if (i <= j) {
          if (i != j) swapItems(i, j);
          // The exchange may have moved the pivot itself, so p follows it to its new place.
          if (p == i)
            p = j;
          else if (p == j)
            p = i;
          ++i;
          --j;
        }
      }
      if (l < j) quickSort(l, j);
      l = i;
    }
  };
  quickSort(0, Count() - 1);
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (value == FSorted) return;
  // The items must be in order before the flag lets Find search them. Equal strings already
  // present stay, whatever Duplicates says, and switching off keeps the current order.
  if (value) Sort();
  FSorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == FCaseSensitive) return;
  FCaseSensitive = value;
  // The items still stand in the order of the old comparison, which Find can no longer search.
  if (FSorted) Sort();
}

// --- copies ------------------------------------------------------------------------

void TStringList::Assign(const TStringList& other) {
  // Without this test, Clear would empty the source as well. OnChange and OwnsObjects are not
  // taken over; they stay as this list has them.
  if (&other == this) return;
  BeginUpdate();
  Clear();
  FItems = other.FItems;  // object pointers are shared, not copied
  FSorted = other.FSorted;
  FCaseSensitive = other.FCaseSensitive;
  Duplicates = other.Duplicates;
  NameValueSeparator = other.NameValueSeparator;
  Delimiter = other.Delimiter;
  QuoteChar = other.QuoteChar;
  StrictDelimiter = other.StrictDelimiter;
  LineBreak = other.LineBreak;
  Changed();
  EndUpdate();
}

void TStringList::AddStrings(const TStringList& other) {
  BeginUpdate();
  std::vector<Item> items = other.FItems;  // other may be this list
  for (const Item& item : items) AddObject(item.Text, item.Object);
  EndUpdate();
}

// --- Name=Value ----------------------------------------------------------------------

std::string TStringList::Names(int index) const {
  const std::string& s = Strings(index);
  // Splits at the first separator: with "=", the line "a=b=c" has the name "a" and, in
  // ValueFromIndex, the value "b=c". A line without a separator gives an empty string in both.
  size_t sep = s.find(NameValueSeparator);
  return sep == std::string::npos ? std::string() : s.substr(0, sep);
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& s = Strings(index);
  size_t sep = s.find(NameValueSeparator);
  return sep == std::string::npos ? std::string() : s.substr(sep + 1);
}

int TStringList::IndexOfName(const std::string& name) const {
  // Linear even when sorted, because the order is that of whole lines, not of names. The first
  // match wins.
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = FItems[static_cast<size_t>(i)].Text;
    size_t sep = s.find(NameValueSeparator);
    if (sep != std::string::npos && CompareStrings(s.substr(0, sep), name) == 0) return i;
  }
  return -1;
}

std::string TStringList::Values(const std::string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValues(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  // Built before the list changes, so name and value may refer to texts stored in it. An empty
  // value removes the line instead of storing "name=".
  std::string line = name + NameValueSeparator + value;
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i < 0) {
    Add(line);
  } else if (!FSorted) {
    SetStrings(i, line);
  } else {  // a sorted list keeps its order: the line goes where it now belongs
    BeginUpdate();
    TObject* object = FItems[static_cast<size_t>(i)].Object;
    // Erased directly and not through Delete, which would free an owned object that is about to be
    // added again.
    FItems.erase(FItems.begin() + i);
    AddObject(line, object);
    EndUpdate();
  }
}

// --- delimited text ------------------------------------------------------------------

std::string TStringList::DelimitedText() const {
  // Unquoted, a single empty item would give an empty text, which SetDelimitedText reads as no
  // items at all.
  if (Count() == 1 && FItems[0].Text.empty()) return std::string(2, QuoteChar);
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = FItems[static_cast<size_t>(i)].Text;
    bool quote = std::any_of(s.begin(), s.end(), [this](char c) {
      return c == QuoteChar || c == Delimiter || c == '\0' ||
             (!StrictDelimiter && static_cast<unsigned char>(c) <= ' ');
    });
    if (i > 0) out += Delimiter;
    out += quote ? QuotedStr(s, QuoteChar) : s;
  }
  return out;
}

void TStringList::SetDelimitedText(std::string_view text) {
  auto isBlank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
  auto skipBlanks = [&](size_t& p) {
    if (!StrictDelimiter)
      while (p < text.size() && isBlank(text[p])) ++p;
  };
  BeginUpdate();
  Clear();
  size_t p = 0;
  skipBlanks(p);
  // Each round takes one item, quoted or plain, and then at most one delimiter. With a comma as
  // delimiter, "a b,c" gives a, b and c, but "a b" and c in strict mode; "a,,b" has an empty item
  // in the middle.
  while (p < text.size()) {
    if (text[p] == QuoteChar) {
      Add(rtl_detail::ExtractQuotedStr(text, p, QuoteChar));
    } else {
      size_t start = p;
      while (p < text.size() && text[p] != Delimiter && (StrictDelimiter || !isBlank(text[p]))) ++p;
      Add(std::string(text.substr(start, p - start)));
    }
    skipBlanks(p);
    if (p < text.size() && text[p] == Delimiter) {
      if (p + 1 == text.size()) Add(std::string());  // a trailing delimiter ends with an empty item
      ++p;
      skipBlanks(p);
    }
  }
  EndUpdate();
}

namespace {

// Switches a list to comma text settings for one call.
class TCommaTextScope {
 public:
  explicit TCommaTextScope(const TStringList& list)
      : FList(const_cast<TStringList&>(list)),
        FDelimiter(list.Delimiter),
        FQuote(list.QuoteChar),
        FStrict(list.StrictDelimiter) {
    FList.Delimiter = ',';
    FList.QuoteChar = '"';
    FList.StrictDelimiter = false;
  }
  // Runs on an exception as well, so the list's own settings come back however the call ends.
  ~TCommaTextScope() {
    FList.Delimiter = FDelimiter;
    FList.QuoteChar = FQuote;
    FList.StrictDelimiter = FStrict;
  }

 private:
  TStringList& FList;
  char FDelimiter, FQuote;
  bool FStrict;
};

}  // namespace

std::string TStringList::CommaText() const {
  // The scope changes the list's own fields during the call, although the method is const; the
  // result is built before they are put back.
  TCommaTextScope scope(*this);
  return DelimitedText();
}

void TStringList::SetCommaText(std::string_view text) {
  TCommaTextScope scope(*this);
  SetDelimitedText(text);
}

// --- lines -------------------------------------------------------------------------

std::string TStringList::Text() const {
  size_t size = 0;
  for (const Item& item : FItems) size += item.Text.size() + LineBreak.size();
  std::string out;
  out.reserve(size);
  for (const Item& item : FItems) {
    out += item.Text;
    // The last item gets its break too. SetText takes that break as the end of the item, not as
    // the start of another empty one, so the count survives a round trip.
    out += LineBreak;
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  BeginUpdate();
  Clear();
  // The platform's own line breaks split at CR LF, LF or CR; any other
  // LineBreak splits at itself.
  bool standard = LineBreak == "\r\n" || LineBreak == "\n" || LineBreak.empty();
  size_t p = 0;
  while (p < text.size()) {
    size_t end = standard ? text.find_first_of("\r\n", p) : text.find(LineBreak, p);
    if (end == std::string_view::npos) end = text.size();
    Add(std::string(text.substr(p, end - p)));
    p = end;
    if (!standard) {
      p = std::min(p + LineBreak.size(), text.size());
      continue;
    }
    // CR LF is consumed as one break, so "a\r\nb" gives two items, while "a\n\nb" keeps an empty
    // one in between.
    if (p < text.size() && text[p] == '\r') ++p;
    if (p < text.size() && text[p] == '\n') ++p;
  }
  EndUpdate();
}

// --- files -------------------------------------------------------------------------

void TStringList::LoadFromFile(const std::string& fileName) {
  std::FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  // Thrown before SetText is reached, so a failed read leaves the list as it was.
  if (failed) throw EInOutError("Cannot read file \"" + fileName + "\"");
  std::string_view text = data;
  // A UTF-8 byte order mark would otherwise become part of the first item.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  SetText(text);
}

// The text goes to a temporary file next to the target that then replaces
// it, so a failed write never leaves a half-written file behind.
void TStringList::SaveToFile(const std::string& fileName) const {
  static std::atomic<unsigned> counter{0};
  // Process id and counter keep the names of parallel saves apart, and O_EXCL refuses a name
  // already taken. Being in the same directory as the target keeps the rename within one file
  // system.
  std::string temp = fileName + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  std::string data = Text();
  size_t done = 0;
  int error = 0;
  while (done < data.size()) {
    // write may take only part of the data, so the loop carries on from `done`; a call interrupted
    // by a signal is repeated.
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // close may be the first call to report a write error. An earlier error is kept, as it is the
  // one to show.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), fileName.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(error));
  }
}
