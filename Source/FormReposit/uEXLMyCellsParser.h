// Cell templates such as "#DS.Group_Name    #DS.Firm_Name #DS.Firm_INN":
// text mixed with references (marker, data set component of the module,
// ".", field). A parser reads the cells of a block once and then gives each
// cell's value for the current records of the data sets.
#pragma once

#include <string>
#include <vector>

#include "Classes.h"
#include "DB.h"
#include "Excel.h"

class TMyCellsParserItem : public TCollectionItem {
  ZK_CLASS(TMyCellsParserItem, TCollectionItem)

 public:
  // Takes the marker of the parser it belongs to ("#" without one).
  explicit TMyCellsParserItem(TCollection* Collection);

  int Row = -1, Col = -1;
  char Marker = '#';
  TComponent* Owner = nullptr;  // where the data sets are looked up

  const std::string& SourceText() const { return FSourceText; }
  // The text with every reference replaced by "~"; empty without references.
  const std::string& WorkText() const { return FWorkText; }
  int LeadingBlanks() const { return FLeadingBlanks; }
  const std::vector<TField*>& Fields() const { return FFields; }
  const std::vector<size_t>& Positions() const { return FPositions; }  // of each "~" in WorkText

  // Resolves the references; a missing owner, data set or field fails an
  // assertion naming it.
  void SetText(const std::string& Text);
  void Clear();
  static bool IsFieldChar(char C);
  // The value for the current records: Unassigned for a cell without
  // references; a single reference keeps its field's type (a number stays a
  // number); anything else is text, after LeadingBlanks blanks.
  Variant GetValue() const;

 private:
  void PrepareWorkText(const std::string& Text);
  TDataSet* FindDataSet(const std::string& Name) const;

  std::string FSourceText, FWorkText;
  int FLeadingBlanks = 0;
  std::vector<TField*> FFields;
  std::vector<size_t> FPositions;
};

class TMyCellsParser : public TCollection {
  ZK_CLASS(TMyCellsParser, TCollection)

 public:
  char Marker = '#';

  TMyCellsParserItem* Items(int Index) const { return static_cast<TMyCellsParserItem*>(TCollection::Items(Index)); }
  TMyCellsParserItem& AddItem(TComponent* Owner, const std::string& Text);
  // An item per cell of the range's first area, row by row; a cell whose
  // value has no text (an error) counts as empty.
  void ParseRange(TComponent* Owner, const TXLRange& Range);
  // ParseRange, noting the sheet column of the first cell whose text equals
  // NameText, respectively AmountText (ignoring case); each column is set
  // only while it is still 0.
  void ParseRangeFindCols(TComponent* Owner, const TXLRange& Range, const std::string& NameText,
                          const std::string& AmountText, int& NameCol, int& AmountCol);
};
