/*
 * Keeps the ticked reports of a run and collects, per kind of result, the text lines from which
 * the closing summary is built. Each filed line goes through Slot, which picks the list, and Add,
 * which decides between a flat line and a grouped one. TakeSummary then moves the lines into the
 * caller's list and empties its own, so a second call adds nothing until new results are filed.
 */
#include "uDecoratedMainBaseForm1_Items.h"

#include "LangPack.h"
#include "SysUtils.h"

// --- TRepCaptionItem / TRepCaptionItemList --------------------------------------------

TRepCaptionItem::TRepCaptionItem(std::string AReportGUID, std::string ACaption, int AItemIndex, int AReportIndex)
    : ItemIndex(AItemIndex), ReportIndex(AReportIndex), ReportGUID(std::move(AReportGUID)),
      Caption(std::move(ACaption)) {}

std::string TRepCaptionItem::GetIndexedCaption() const { return Format("[%d] %s", {ItemIndex, Caption}); }

TRepCaptionItem* TRepCaptionItemList::Add(int AItemIndex, int AReportIndex, const std::string& ACaption,
                                          const std::string& AGUID) {
  // The constructor takes the GUID before the caption, the reverse of this method; both are
  // strings, so a swap would still compile.
  FItems.push_back(std::make_unique<TRepCaptionItem>(AGUID, ACaption, AItemIndex, AReportIndex));
  // The list keeps ownership. The pointer stays good as the list grows, since the vector moves
  // only the owning pointers, not the items.
  return FItems.back().get();
}

TRepCaptionItem* TRepCaptionItemList::GetItem(int i) const {
  Assert(i >= 0 && i < Count(), "TRepCaptionItemList.GetItem: index " + std::to_string(i) + " out of range");
  return FItems[static_cast<size_t>(i)].get();
}

// --- TReportResults -------------------------------------------------------------------

const std::string TReportResults::Separator = " " + std::string(45, '.') + "  ";

TReportResults::TReportResults() {
  for (TReportResultKind kind : {rrkSaved, rrkNotSaved}) {
    // Equal lines must survive sorting, so that two saves with the same text still show as two.
    Slot(kind).Lines.Duplicates = TDuplicates::dupAccept;
    Slot(kind).Lines.SetSorted(true);
  }
}

TReportResults::TSlot& TReportResults::Slot(int Kind) {
  // The range check keeps an unknown number from indexing past the array: 7 lands in slot 0, the
  // general list.
  return FSlots[Kind >= rrkNotCreated && Kind <= rrkRefused ? static_cast<size_t>(Kind) : 0];
}

const TReportResults::TSlot& TReportResults::Slot(int Kind) const {
  return const_cast<TReportResults*>(this)->Slot(Kind);
}

void TReportResults::Clear() {
  for (TSlot& slot : FSlots) {
    slot.Lines.Clear();
    slot.LastHeader.clear();
  }
  FLostReason.clear();
  FNotMade.clear();
}

void TReportResults::SetConnectionLost(const std::string& Reason, std::vector<std::pair<std::string, int>> NotMade) {
  FLostReason = Reason;
  FNotMade = std::move(NotMade);
}

int TReportResults::NotMadeCount() const {
  int count = 0;
  for (const auto& [caption, reports] : FNotMade) count += reports;
  return count;
}

bool TReportResults::Empty() const {
  for (const TSlot& slot : FSlots)
    if (slot.Lines.Count() > 0) return false;
  return FNotMade.empty();
}

void TReportResults::Add(int Kind, const TRepCaptionItem& Item, const std::string& Text, bool PerRecord) {
  TSlot& slot = Slot(Kind);
  const std::string trimmed = Trim(Text);
  const std::string tag = trimmed.empty() ? "" : "<" + trimmed + ">";
  // Slots are compared, not kinds, so an unknown number counts as flat too. Sorting would tear
  // record lines from their header, so the two sorted lists are never grouped.
  const bool flat = &slot == &Slot(rrkGeneral) || &slot == &Slot(rrkSaved) || &slot == &Slot(rrkNotSaved);
  if (!PerRecord || flat) {
    slot.Lines.Add(Item.Caption + "\t" + Item.RecordCaption + " " + tag);
    // Makes the next grouped line write its header again, as this line now stands between.
    slot.LastHeader.clear();
    return;
  }
  const std::string header = Item.Caption + " " + tag;
  // Records 1 and 2 of report A with one reason give a header and two indented lines; a different
  // header in between makes A's header appear again.
  if (slot.Lines.Count() == 0 || slot.LastHeader != header) slot.Lines.Add(header);
  slot.Lines.Add("\t" + Item.RecordCaption);
  slot.LastHeader = header;
}

void TReportResults::TakeSummary(TStringList& Lines) {
  struct TSection {
    TReportResultKind Kind;
    const TResString* Title;  // none for the general list
  };
  // This order is the order of the summary, not that of the enum.
  static const TSection sections[] = {
      {rrkGeneral, nullptr},           {rrkSaved, &rstrSavedReps},
      {rrkNotSaved, &rstrNotSaved},    {rrkNoData, &rstrNoDataOnReps},
      {rrkNotCreated, &rstrRepsIsNotCreated}, {rrkRefused, &rstrRefusedRepsCreation},
  };
  for (const TSection& section : sections) {
    TSlot& slot = Slot(section.Kind);
    if (slot.Lines.Count() == 0) continue;
    Lines.Add("");
    Lines.Add(section.Title ? Separator + TranslateAplText(*section.Title) + ":" : Separator);
    for (int i = 0; i < slot.Lines.Count(); ++i) Lines.Add(slot.Lines[i]);
    slot.Lines.Clear();
    slot.LastHeader.clear();
  }
  // A lost connection that left nothing unmade adds no section.
  if (FNotMade.empty()) return;
  Lines.Add("");
  Lines.Add(Separator + TranslateAplText(rstrNotMadeConnectionLost) + ": " + std::to_string(NotMadeCount()));
  Lines.Add(Format(TranslateAplText(rstr_fmt_ConnectionLost), {FLostReason}));
  for (const auto& [caption, reports] : FNotMade) Lines.Add(caption + "\t" + std::to_string(reports));
  FLostReason.clear();
  FNotMade.clear();
}
