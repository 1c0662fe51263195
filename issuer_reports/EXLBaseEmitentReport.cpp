/*
 * Recreates DS and sets the procedure's shared parameters in Prepare, then reopens the procedure
 * for each counted item and copies its cursor into DS, the data set exlrptMain builds the sheet
 * from. During the build the handlers bound in the constructor settle numeric texts,
 * flag-dependent formats and kept template text cell by cell; hiding rows and clearing the flag
 * column wait for DoAfterBuild. SetByGroup has to come before SetTitle, BeforeFillFields and
 * Prepare, since all three read FByGroup.
 */
#include "EXLBaseEmitentReport.h"

#include <algorithm>

#include "LangPack.h"
#include "SysUtils.h"

// Zero and negative values get no plus: 12.5 gives "+12.5", 0 gives "0" and -3 gives "-3".
std::string SignedText(double Value) { return (Value > 0 ? "+" : "") + FloatToStr(Value); }

TEXLBaseEmitentReportDM::TEXLBaseEmitentReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                                 TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseMGComReport_ZKDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  DS = new TClientDataSet(this);
  DS->SetName("DS");
  AddField(DS, "ID", ftFloat)->Required = true;
  AddField(DS, "NAME", ftString, 60);
  AddField(DS, "FIRM_NAME", ftString, 100);
  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { BeforeBuild(); };
  exlrptMain->OnGetFieldValue = [this](TEXLReport*, const std::string& Name, Variant& Value) {
    if (!FNumericFields.count(UpperCase(Name))) return false;
    const std::string text = Trim(VarToStr(Value));
    double number = 0;
    // The empty test comes first because text[0] is read next. The plus is cut off before parsing,
    // so "+12.5" becomes 12.5; a text that is no number leaves Value untouched.
    if (text.empty() || !TryStrToFloat(text[0] == '+' ? text.substr(1) : text, number)) return false;
    Value = number;
    return true;
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    FormatCell(b, v, s, c, r, t);
  };
}

TField* TEXLBaseEmitentReportDM::AddField(TDataSet* DataSet, const std::string& Name, TFieldType Type, int Size) {
  TField* field = CreateFieldOfType(this, Type, Size);
  field->SetFieldName(Name);
  field->SetDataSet(DataSet);
  return field;
}

void TEXLBaseEmitentReportDM::AddFields(TDataSet* DataSet, std::initializer_list<TFieldDecl> Fields) {
  for (const TFieldDecl& f : Fields) AddField(DataSet, f.Name, f.Type, f.Size);
}

// Header and footer share the Group number and are tied by SetFooter; an empty FooterRange makes a
// group without a footer.
void TEXLBaseEmitentReportDM::AddGroup(int Group, const std::string& HeaderRange, const std::string& KeyField,
                                       const std::string& FooterRange) {
  TEXLReportBand& header = exlrptMain->Bands().Add(xlrbtGroupHeader, HeaderRange, Group);
  header.KeyField = KeyField;
  if (!FooterRange.empty()) header.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, FooterRange, Group));
}

void TEXLBaseEmitentReportDM::DataModuleCreate() {
  TEXLBaseMGComReport_ZKDM::DataModuleCreate();
  NameField = GetParam("USE_NAME_FOR_REPORT")->GetAsBoolean() ? "NAME_FOR_REPORT" : "Firm_Name";
}

void TEXLBaseEmitentReportDM::AfterCreate() {
  TEXLBaseMGComReport_ZKDM::AfterCreate();
  exlrptMain->SetDataSet(DS);
  SetTemplateFile("EmitentReport.xlsx");
  SetDictField("EmitentItogName", "");
  // Every report opens its procedure itself.
  OpenModes = TOpenModes{};
  // A report with one query for all items has to set SingleQuery after calling this method, which
  // puts it back to false.
  SingleQuery = false;
}

void TEXLBaseEmitentReportDM::SetByGroup(bool Value) {
  FByGroup = Value;
  SummarySet.set(Value ? 10 : 3);
}

void TEXLBaseEmitentReportDM::SetTitle(const std::string& Value) {
  TEXLBaseMGComReport_ZKDM::SetTitle(Value + " (" + TranslateAplText(FByGroup ? rstrEmitentGroups : rstrEmitents) +
                                     ")");
}

void TEXLBaseEmitentReportDM::BeforeFillFields() {
  TEXLBaseMGComReport_ZKDM::BeforeFillFields();
  SetDictField("EmitentItogName", TranslateAplText(FByGroup ? rrstrTotalGroup : rrstrTotalEmitent) + ":");
}

void TEXLBaseEmitentReportDM::Prepare() {
  TEXLBaseMGComReport_ZKDM::Prepare();
  // A fresh DS keeps the rows of an earlier run out of this one; it must be open before CountItem
  // appends to it.
  DS->Close();
  DS->CreateDataSet();
  TOraStoredProc* proc = GetReportProc();
  proc->PrepareSQL();
  // Procedures differ in their parameter names, so a name the procedure lacks is passed over, and
  // both spellings of the flag and of each date get the same value.
  auto set = [proc](const char* Name, const Variant& Value) {
    if (TOraParam* p = proc->FindParam(Name)) p->SetValue(Value);
  };
  const Variant group(FByGroup ? 1 : 0);
  set("IS_GROUP", group);
  set("P_IS_GROUP", group);
  set("PDATEOFSTART", Variant(BeginDate));
  set("PDATEOFEND", Variant(EndDate));
  set("P_DATE_OF_START", Variant(BeginDate));
  set("P_DATE_OF_END", Variant(EndDate));
  set("P_ONLINE_TRN_TYPE", Variant(OnlineTrnType));
  if (!SingleQuery) DoCountData();
  Screen->Cursor = crDefault;
}

std::unique_ptr<TDBItem> TEXLBaseEmitentReportDM::MakeItem(TDataSet*, TDataSet* ADataSet) {
  // CountItem and CopyRow read these keys by position, so their order must not change.
  const Variant keys =
      VarArrayOf({ADataSet->FieldByName("ID")->AsInteger(), ADataSet->FieldByName("Caption")->AsString(),
                  ADataSet->FieldByName(NameField)->AsString(), ADataSet->FieldByName("NAME")->AsString()});
  return TDBItem::CreateWithName(keys, ADataSet->FieldByName("Caption")->AsString());
}

// The period and the group flag stay as Prepare set them; the ID and the report's own parameters
// are set here for each item. The procedure is closed first so that Open runs it again with the
// new values.
void TEXLBaseEmitentReportDM::CountItem(TDBItem* Item) {
  TEXLBaseMGComReport_ZKDM::CountItem(Item);
  TOraStoredProc* proc = GetReportProc();
  proc->Close();
  for (const char* name : {"PID_EMITENT", "P_ID_EMITENT", "P_EMITENT"})
    if (TOraParam* p = proc->FindParam(name)) p->SetAsInteger(Item->Keys[0].AsInteger());
  SetReportParams(proc, Item);
  proc->Open();
  for (proc->First(); !proc->Eof(); proc->Next()) AppendRow(Item, proc);
}

void TEXLBaseEmitentReportDM::AppendRow(TDBItem* Item, TOraStoredProc* Proc) {
  DS->Append();
  CopyRow(Item, Proc);
  DS->Post();
}

// NAME in DS takes the item's caption, not its NAME key. The loop skips the three item fields so
// that cursor columns of the same names cannot overwrite them; a field with no matching cursor
// column is left as it is.
void TEXLBaseEmitentReportDM::CopyRow(TDBItem* Item, TCustomOraQuery* Cursor) {
  DS->FieldByName("ID")->SetAsInteger(Item->Keys[0].AsInteger());
  DS->FieldByName("NAME")->SetAsString(Item->Keys[1].AsString());
  DS->FieldByName("FIRM_NAME")->SetAsString(Item->Keys[2].AsString());
  for (TField* field : DS->Fields()) {
    if (SameText(field->FieldName(), "ID") || SameText(field->FieldName(), "NAME") ||
        SameText(field->FieldName(), "FIRM_NAME"))
      continue;
    if (TField* source = Cursor->FindField(field->FieldName())) field->SetValue(source->Value());
  }
}

void TEXLBaseEmitentReportDM::AddNumericDictField(const std::string& Name) {
  FNumericFields.insert(UpperCase(Name));
}

void TEXLBaseEmitentReportDM::SetFlagColumn(const std::string& Flag, const std::string& Amount,
                                            std::vector<std::string> BandNames) {
  FFlagCol = GetColumnNumber(Flag);
  FAmountCol = GetColumnNumber(Amount);
  FFlagBands = std::move(BandNames);
}

// The flag cell triggers the call, but the amount cell of the same row gets the format: "1" gives
// kind 3 (cost), anything else, an empty cell included, kind 1 (amount). FFlagCol 0 means no flag
// column was set.
void TEXLBaseEmitentReportDM::FormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                         int Row, int) {
  if (FFlagCol == 0 || Col != FFlagCol) return;
  const std::string name = Band->DisplayName();
  if (std::find(FFlagBands.begin(), FFlagBands.end(), name) == FFlagBands.end()) return;
  FormatOutputCell(Sheet, Row, FAmountCol, VarToStr(Value) == "1" ? 3 : 1);
}

// The flag column is emptied only now because FormatCell needs its values during the build.
// RowsToHide is cleared so that the next build does not hide the same row numbers.
void TEXLBaseEmitentReportDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseMGComReport_ZKDM::DoAfterBuild(Sender, Sheet, Row, Col);
  for (int row : RowsToHide) HideRows(Sheet, row, row);
  RowsToHide.clear();
  if (FFlagCol > 0) {
    const std::string letters = GetColumnName(FFlagCol);
    Sheet.Range(letters + ":" + letters).ClearContents();
  }
}

void TEXLBaseEmitentReportDM::KeepTemplateText(const std::string& Range) {
  if (FKeptAreas.empty())
    exlrptMain->OnSetCellValue = [this](TEXLReportBand* b, int t, int o, int c, Variant& v) {
      DoSetCellValue(b, t, o, c, v);
    };
  FKeptAreas.push_back(ParseArea(Range));
}

// The match is on the template row, not the output row. The bounds belong to the area: for C8:K8,
// row 8 and columns 3 to 11 get the template's own cell in place of the computed value.
void TEXLBaseEmitentReportDM::DoSetCellValue(TEXLReportBand*, int TemplateRow, int, int Col, Variant& Value) {
  for (const TXLArea& area : FKeptAreas)
    if (TemplateRow >= area.Row1 && TemplateRow <= area.Row2 && Col >= area.Col1 && Col <= area.Col2)
      Value = XLValueToVariant(exlrptMain->TemplateSheet().Value(TemplateRow, Col));
}

void TEXLBaseEmitentReportDM::FormatOutputCell(TWorksheet& Sheet, int Row, int Col, int Kind) {
  Sheet.Cells(Row, Col).SetNumberFormat(Kind == 1   ? GetAmountFormat()
                                        : Kind == 2 ? GetCurrencyFormat()
                                                    : GetCostFormat());
}

// A span that is reversed or starts below row 1 is ignored. Height 0 hides the rows without
// shifting those beneath, so other row numbers stay valid.
void TEXLBaseEmitentReportDM::HideRows(TWorksheet& Sheet, int Row1, int Row2) {
  if (Row1 < 1 || Row2 < Row1) return;
  TXLRange(Sheet, TXLArea{Row1, 1, Row2, 1}).EntireRow().SetRowHeight(0);
}

void TEXLBaseEmitentReportDM::DeleteBandIfAny(const std::string& Name) {
  if (FindBand(Name)) DeleteBand(Name);
}
