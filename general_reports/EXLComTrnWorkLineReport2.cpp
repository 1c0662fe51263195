/*
 * Builds a servicing report for one terminal, grouped by client or client card, terminal, service
 * and shift. SetItemParams narrows the query and asks the engine only to execute it, so
 * ProcessItemData opens, reads and closes the cursor itself. ServiceId and CardFilter act twice:
 * they shape the rows and also fill the helper fields that name the chosen service and card. A
 * flag in column K steers the format of column G and is cleared after the build.
 */
#include "EXLComTrnWorkLineReport2.h"

#include <cmath>

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

namespace {

constexpr int ColG = 7, ColK = 11;

}  // namespace

TEXLComTrnWorkLineReportDM2::TEXLComTrnWorkLineReportDM2(TComponent* AOwner, TOraSession* ASession,
                                                         const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                         int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetClientTrnWorkLine = new TOraStoredProc(this);
  ospGetClientTrnWorkLine->SetName("ospGetClientTrnWorkLine");
  ospGetClientTrnWorkLine->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_TRN_WORKLINE_2");

  // The record in ProcessItemData lists its values in exactly this order, after the two item keys.
  // SERVICE_ID comes last and takes the cursor's ID_SERVICE.
  AddField(DS, "DATEOF", ftDateTime);
  AddField(DS, "CARDGRAFNUM", ftString, 40);
  AddField(DS, "SERVICE_NAME", ftString, 40);
  AddField(DS, "OPERATION", ftString, 40);
  for (const char* name : {"AMOUNT", "AFTER_PRICE", "AFTER_SUMPRICE"}) AddField(DS, name, ftFloat);
  AddField(DS, "WORK_NAME", ftString, 89);
  AddField(DS, "ID_WORKLINE", ftFloat);
  AddField(DS, "TERMINAL", ftFloat);
  AddField(DS, "CLIENT_CARD", ftString, 60);
  AddField(DS, "Param_Service_Name", ftString, 40);
  AddField(DS, "Param_CardGrafNum", ftString, 40);
  AddField(DS, "SERVICE_ID", ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  TEXLReportBands& bands = exlrptMain->Bands();
  // Adds a group header and sets its key in one step; the groups nest in the order of their
  // numbers, 1 being the outermost.
  auto header = [&bands](int group, const char* range, const char* key) -> TEXLReportBand& {
    TEXLReportBand& band = bands.Add(xlrbtGroupHeader, range, group);
    band.KeyField = key;
    return band;
  };
  header(1, "A1:J12", "CLIENT_CARD");
  header(2, "A14:J14", "TERMINAL");
  TEXLReportBand& service = header(3, "A16:J17", "SERVICE_NAME");
  // The footer has number 1 but belongs to header 3, which gives the display name "GroupFooter1 -
  // GH3" tested in OnFormatCell. Renumbering either band would stop the subtotal from being
  // formatted.
  service.SetFooter(&bands.Add(xlrbtGroupFooter, "A21:J22", 1));
  header(4, "A18:J18", "ID_WORKLINE");
  bands.Add(xlrbtMasterData, "A19:J19");
  bands.Add(xlrbtSummary, "A23:J33");
  exlrptMain->Dictionary().Add("Service_Name");
  exlrptMain->Dictionary().Add("CardGrafNum");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("I19;I21", "", 3);
    SetNumberFormat("H19", "", 2);
  };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col, int Row,
                                    int) {
    // The flag "1" in K gives G format 3 and anything else gives 1, for detail rows and service
    // subtotals alike.
    if (Col == ColK && (Band->BandType() == xlrbtMasterData || Band->DisplayName() == "GroupFooter1 - GH3"))
      FormatOutputCell(Sheet, Row, ColG, VarToStr(Value) == "1" ? 3 : 1);
  };
}

void TEXLComTrnWorkLineReportDM2::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ComTrnWorkLine_2");
}

void TEXLComTrnWorkLineReportDM2::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 4, 9, 10, 11, 12});
}

void TEXLComTrnWorkLineReportDM2::PrepareData() {
  SummarySet.set(0).set(1).set(8);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComTrnWorkLineReportDM2::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  // Replaces the open modes after the base call, so that the engine executes the procedure without
  // reading it.
  OpenModes = TOpenModes{omExecute};
  TCustomOraQuery* query = GetWorkQuery();
  query->ParamByName("P_TERMINAL")->SetAsInteger(TerminalId);
  query->ParamByName("P_EMITENT")->SetAsInteger(TerminalIssuer);
  // With 0 the parameter is left untouched instead of being sent as a service with ID 0.
  if (ServiceId != 0) query->ParamByName("P_ID_SERVICE")->SetAsInteger(ServiceId);
}

// The procedure is executed by the engine; its rows are read here.
void TEXLComTrnWorkLineReportDM2::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  // Executing may already have left the cursor open, so it is opened only when inactive.
  if (!cursor->Active()) cursor->Open();
  // The ID is rounded to an integer so that the group key contains plain digits.
  const std::string client = IntToStr(int64_t(std::llround(Item->GetID()))) + "_";
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const std::string card = cursor->FieldByName("CARDGRAFNUM")->AsString();
    // For client 17 and card 505, CLIENT_CARD is "17_505" with CardFilter, giving each card its
    // own top group, and "17_" without it, keeping the client's cards together. The service and
    // card helper fields stay empty when their filter is off.
    DS->AppendRecord({Item->Keys[0], Item->Keys[1], cursor->FieldByName("DATEOF")->Value(), card,
                      cursor->FieldByName("SERVICE_NAME")->Value(), cursor->FieldByName("OPERATION")->Value(),
                      cursor->FieldByName("AMOUNT")->AsFloat(), cursor->FieldByName("AFTER_PRICE")->AsFloat(),
                      cursor->FieldByName("AFTER_SUMPRICE")->AsFloat(), cursor->FieldByName("WORK_NAME")->Value(),
                      cursor->FieldByName("ID_WORKLINE")->Value(), cursor->FieldByName("TERMINAL")->Value(),
                      client + (CardFilter ? card : std::string()),
                      ServiceId != 0 ? cursor->FieldByName("SERVICE_NAME")->AsString() : std::string(),
                      CardFilter ? card : std::string(), cursor->FieldByName("ID_SERVICE")->Value()});
  }
  // Leaves the query inactive, so the Active test starts afresh for the next client.
  cursor->Close();
}

void TEXLComTrnWorkLineReportDM2::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseComReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // K served only the cell handler, so its contents are removed once formatting is done.
  Sheet.Range("K:K").ClearContents();
}
