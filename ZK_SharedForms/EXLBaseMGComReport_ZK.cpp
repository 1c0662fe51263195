/*
 * Joins report building to the parameter module, the per-item stored procedure and the legend.
 * DataModuleCreate looks for the module, and GetParam and GetTemplateFolder have fallbacks when
 * there is none. AfterCreate hooks the virtual SetItemParams and ProcessItemData into the item
 * loop. PrepareData lets the report choose elements in SummarySet, which WriteLegend then turns
 * into the SummaryDataInfo fields.
 */
#include "EXLBaseMGComReport_ZK.h"

#include "LangPack.h"
#include "uEXLInt.h"
#include "uPickerLibInt.h"

void TEXLBaseMGComReport_ZKDM::DataModuleCreate() {
  // Module and folder parameter are looked up before the inherited creation, so GetParam and
  // GetTemplateFolder already answer from them if it asks.
  GetIntParamDM(ParamDM, Session, Schema);
  if (ParamDM) {
    try {
      TemplateFolderParam = ParamDM->GetParams()->FindParam("COM_SETTINGS&RepTmpltFldr");
    } catch (const Exception&) {
      TemplateFolderParam = nullptr;  // a module without its parameters: the default folder
    }
  }
  TEXLBaseKalvorReport::DataModuleCreate();
}

TMyParam* TEXLBaseMGComReport_ZKDM::GetParam(const std::string& Name) {
  if (ParamDM) return ParamDM->ParamByName(Name);
  // Without a module the parameter is created at the first request and found again later, so
  // callers get a valid pointer and the same object for the same name.
  TMyParam* empty = FEmptyParams.FindParam(Name);
  return empty ? empty : FEmptyParams.AddParam(ptUnknown, Name);
}

std::string TEXLBaseMGComReport_ZKDM::GetTemplateFolder() {
  return TemplateFolderParam ? TemplateFolderParam->GetAsString() : TEXLBaseKalvorReport::GetTemplateFolder();
}

void TEXLBaseMGComReport_ZKDM::AfterCreate() {
  TEXLBaseKalvorReport::AfterCreate();
  // All twelve fields start as empty text, so a shorter legend leaves the remaining ones defined
  // and blank.
  for (int n = 1; n <= 12; ++n) SetDictField("SummaryDataInfo" + std::to_string(n), "");
  OnSetParams = [this](TDBItem* item, TCustomOraQuery*) { SetItemParams(item); };
  OnAfterOpen = [this](TDBItem* item, TCustomOraQuery*) { ProcessItemData(item); };
}

TOraStoredProc* TEXLBaseMGComReport_ZKDM::GetspProc() {
  // A descendant whose GetDefaultQueryClass answers another class fails here, before the cast
  // could yield a null pointer.
  Assert(GetDefaultQueryClass() == TOraStoredProc::StaticClass(),
         "TEXLBaseMGComReportDM.GetspProc: FDefaultQuery: TCustomOraQuery not is TOraStoredProc\r\n"
         "Reload the function GetWorkQuery(or GetspProc) (GetWorkQuery - is new function)");
  return dynamic_cast<TOraStoredProc*>(GetWorkQuery());
}

void TEXLBaseMGComReport_ZKDM::Prepare() {
  BeforePrepare();
  TEXLBaseKalvorReport::Prepare();
}

void TEXLBaseMGComReport_ZKDM::PrepareData() {
  TEXLBaseKalvorReport::PrepareData();
  // Must precede WriteLegend, which reads the elements added here.
  SetSummaryInfo();
  WriteLegend();
}

// The notes (elements 0, 18, 1, 2, 13) under the note heading, then the
// symbols (3, 19, 17, 4 ... 12, 16) under their heading, which takes the
// note heading's place when no note was written. Twelve lines at most.
void TEXLBaseMGComReport_ZKDM::WriteLegend() {
  // The number of the next free line. It goes on counting past 12, where the text is dropped.
  int n = 1;
  auto line = [&](const std::string& text) {
    if (n <= 12) SetDictField("SummaryDataInfo" + std::to_string(n), text);
    ++n;
  };
  auto element = [&](int e, const TResString& text, bool semicolon = true) {
    if (SummarySet.test(e)) line(text.Text() + (semicolon ? ";" : ""));
  };
  if (SummarySet.none()) return;
  line(rrstrNote);
  if (SummarySet.test(0)) line((Mark != 0 ? rrstr_smb_SignsOfValues1 : rrstr_smb_SignsOfValues2).Text() + ";");
  element(18, rrstrOnlineNotConfirmedInfo, false);
  element(1, rrstr_smb_DscntAsOperationPart, false);
  element(2, rrstr_smb_TotalDatasOfPOSInGroup);
  element(13, rrstr_smb_CardDatasOfReportDate);
  bool symbols = false;
  // Repeats the elements written below the symbols heading. One added there but not here would not
  // appear when set alone.
  for (int e : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 19}) symbols = symbols || SummarySet.test(e);
  if (!symbols) return;
  if (n == 2) n = 1;
  line(rrstrSymbols + ":");
  element(3, rrstr_smb_Emitent);
  element(19, rrstr_smb_ClientGroup);
  element(17, rrstr_smb_ImportIDClientIDName);
  element(4, rrstr_smb_FilialOfEmitent);
  element(5, rrstr_smb_POSGroup);
  element(6, rrstr_smb_POS);
  element(7, rrstr_smb_long_Client, false);
  element(8, rrstr_smb_Client);
  element(9, rrstr_smb_Worker);
  element(10, rrstr_smb_EmitentGroup);
  element(11, rrstr_smb_POSOfTerminal);
  element(15, rrstr_smb_DiscountTarif);
  element(14, rrstr_smb_CardGroup);
  element(12, rrstr_smb_POSOfEmitent);
  // One element may take several lines here, or none when the list is empty.
  if (SummarySet.test(16)) {
    const std::unique_ptr<TStringList> lines = GetSummaryLines();
    for (int i = 0; i < lines->Count(); ++i) line((*lines)[i] + ";");
  }
}

void TEXLBaseMGComReport_ZKDM::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseKalvorReport::DoAfterBuild(Sender, Sheet, Row, Col);
  if (DoAutoFitColumn) AutoFitColumns(Sheet.Range(AutoFitColumn + "1"));
}
