/*
 * Turns cell templates into items and evaluates them against the current records of data sets.
 * Setting an item's text scans it once, character by character: each reference is resolved to a
 * field pointer, and a "~" at a remembered position takes its place. GetValue then only splices
 * field values in at those positions, so it can be called again after the data sets move to other
 * records. An item's Owner must be set before its text, because the scan looks the data sets up
 * there.
 */
#include "uEXLMyCellsParser.h"

#include "EXLReport.h"
#include "SysUtils.h"

namespace {

constexpr char RefMark = '~';

std::string CellText(const TXLValue& Value) {
  return Value.IsError() ? std::string() : VarToStr(XLValueToVariant(Value));
}

}  // namespace

// ---------------------------------------------------------------------------
// Item

TMyCellsParserItem::TMyCellsParserItem(TCollection* Collection) : TCollectionItem(Collection) {
  // The marker is copied here, so a parser's Marker has to be set before its items are added.
  if (Collection && Collection->Is<TMyCellsParser>()) Marker = static_cast<TMyCellsParser*>(Collection)->Marker;
}

void TMyCellsParserItem::SetText(const std::string& Text) {
  // The scan starts by clearing the item, so the source text can only be stored after it.
  PrepareWorkText(Text);
  FSourceText = Text;
}

void TMyCellsParserItem::Clear() {
  FSourceText.clear();
  FWorkText.clear();
  FLeadingBlanks = 0;
  FFields.clear();
  FPositions.clear();
}

bool TMyCellsParserItem::IsFieldChar(char C) {
  return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

TDataSet* TMyCellsParserItem::FindDataSet(const std::string& Name) const {
  const std::string where = "TMyCellsParserItem.PrepareWorkText: ";
  Assert(Owner != nullptr, where + Name + ".Owner = nil");
  TComponent* found = Owner->FindComponent(Name);
  Assert(found && found->Is<TDataSet>(), where + "\"" + Owner->Name() + "." + Name + "\" component is not found");
  return static_cast<TDataSet*>(found);
}

void TMyCellsParserItem::PrepareWorkText(const std::string& Text) {
  Clear();
  enum { Leading, Plain, Component, Field } state = Leading;
  std::string name, field;
  TDataSet* dataSet = nullptr;
  bool referenced = false;
  // The extra blank closes a reference that ends the text, so the loop needs no special case after
  // it.
  const std::string text = Text + ' ';
  for (char c : text) {
    if (state == Leading) {
      if (c == ' ') {
        // Leading blanks are counted and kept out of the work text; GetValue puts them back before
        // text but not before a number.
        ++FLeadingBlanks;
        continue;
      }
      state = Plain;
    }
    switch (state) {
      case Leading: break;
      case Plain:
        if (c == Marker) {
          state = Component, name.clear(), referenced = true;
        } else {
          FWorkText += c;
        }
        break;
      case Component:
        if (c == '.') {
          dataSet = FindDataSet(name);
          state = Field, field.clear();
        } else {
          name += c;
        }
        break;
      case Field:
        if (IsFieldChar(c) && c != Marker) {
          field += c;
          break;
        }
        // The first character that cannot belong to a field name ends the reference. "#DS.A,
        // #DS.B" becomes "~, ~" with positions 0 and 3.
        TField* f = dataSet->FindField(field);
        Assert(f != nullptr, "TMyCellsParserItem.PrepareWorkText: \"" + dataSet->Name() + "." + field +
                                 "\" field is not found");
        FFields.push_back(f);
        // Taken before the mark is appended, so it is the index of the mark itself. GetValue goes
        // by these positions and does not search for "~", so a "~" typed in the template stays
        // ordinary text.
        FPositions.push_back(FWorkText.size());
        FWorkText += RefMark;
        if (c == Marker) {
          state = Component, name.clear();
        } else {
          FWorkText += c;
          state = Plain;
        }
        break;
    }
  }
  if (!referenced) FWorkText.clear();
  else if (state == Plain) FWorkText.pop_back();  // the blank appended above
}

Variant TMyCellsParserItem::GetValue() const {
  if (Trim(FWorkText).empty()) return Unassigned;
  Variant value;
  bool built = false;
  size_t from = 0;
  for (size_t i = 0; i < FFields.size(); ++i) {
    std::string piece = FWorkText.substr(from, FPositions[i] - from);
    Variant fieldValue = FFields[i]->Value();
    // Only a field with nothing before it is taken over with its type. As soon as text or a second
    // field joins it the result is a string: values 5 and 7 in "#DS.A #DS.B" give "5 7".
    if (built || !piece.empty())
      value = VarToStr(value) + piece + VarToStr(fieldValue);
    else
      value = fieldValue;
    built = true;
    from = FPositions[i] + 1;
  }
  if (from < FWorkText.size()) value = VarToStr(value) + FWorkText.substr(from);
  bool empty = value.IsEmptyOrNull() || (value.IsStr() && value.AsString().empty());
  // A number is returned bare, since blanks in front would turn it into text. An empty or null
  // result does become text here.
  if (empty || !value.IsNumeric()) value = std::string(FLeadingBlanks, ' ') + VarToStr(value);
  return value;
}

// ---------------------------------------------------------------------------
// Parser

TMyCellsParserItem& TMyCellsParser::AddItem(TComponent* Owner, const std::string& Text) {
  auto* item = new TMyCellsParserItem(this);
  item->Owner = Owner;
  item->SetText(Text);
  return *item;
}

void TMyCellsParser::ParseRange(TComponent* Owner, const TXLRange& Range) {
  // The search below looks only for a column that is still 0, so -1 switches both searches off.
  int nameCol = -1, amountCol = -1;  // nothing to find
  ParseRangeFindCols(Owner, Range, {}, {}, nameCol, amountCol);
}

void TMyCellsParser::ParseRangeFindCols(TComponent* Owner, const TXLRange& Range, const std::string& NameText,
                                        const std::string& AmountText, int& NameCol, int& AmountCol) {
  const TXLArea& area = Range.Area();
  TWorksheet& sheet = Range.Worksheet();
  for (int r = area.Row1; r <= area.Row2; ++r)
    for (int c = area.Col1; c <= area.Col2; ++c) {
      std::string text = CellText(sheet.Value(r, c));
      TMyCellsParserItem& item = AddItem(Owner, text);
      item.Row = r;
      item.Col = c;
      if (NameCol == 0 && SameText(text, NameText)) NameCol = c;
      if (AmountCol == 0 && SameText(text, AmountText)) AmountCol = c;
    }
}
