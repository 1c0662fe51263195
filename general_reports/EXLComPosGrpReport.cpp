/*
 * Collects a client's turnover per chosen outlet group and prints it grouped by client, card and
 * outlet group. The list of group IDs is parsed in Prepare; CountItem then asks which of them
 * served the client and runs the base's step for those, passing the position in the list through
 * FGroupIndex. SetItemParams and ProcessItemData both get their procedure from GetWorkQuery, so
 * FCardDetail must not change in between. Free functions check the list and find the served groups
 * without needing the class.
 */
#include "EXLComPosGrpReport.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

void LoadPosGroups(const std::string& Text, TStringList& Ids) {
  // A blank list stops the run with a message; otherwise "12,15" becomes two entries.
  if (Trim(Text).empty()) throw Exception(TranslateAplText(rstrNotSetPOSGroupList));
  Ids.Clear();
  Ids.SetCommaText(Text);
}

TOraQuery* NewServedGroupsQuery(TComponent* Owner) {
  auto* query = new TOraQuery(Owner);
  query->SetName("oqServedGroups");
  // DISTINCT folds a client's many operations in a group into one row, and both ends of the period
  // are included.
  query->SetSQLText(
      "SELECT DISTINCT gi.ID_GROUP FROM &SHEMA.V_SERVICING_TRN v\r\n"
      "JOIN &SHEMA.POS_GROUP_ITEM gi ON gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS\r\n"
      "WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO\r\n"
      "AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND");
  return query;
}

std::set<int> ServedGroups(TOraQuery* Query, double Client, int Who, TDateTime Begin, TDateTime End) {
  // The query is reused from client to client, so it is closed before new parameters are set and
  // opened again.
  Query->Close();
  Query->ParamByName("PID_CLIENT")->SetAsFloat(Client);
  Query->ParamByName("PWHO")->SetAsInteger(Who);
  Query->ParamByName("PDATEOFSTART")->SetAsDateTime(Begin);
  Query->ParamByName("PDATEOFEND")->SetAsDateTime(End);
  Query->Open();
  std::set<int> served;
  for (TField* group = Query->FieldByName("ID_GROUP"); !Query->Eof(); Query->Next()) served.insert(group->AsInteger());
  Query->Close();
  return served;
}

TEXLComPosGrpReportDM::TEXLComPosGrpReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  auto proc = [this](const char* name, const std::string& routine) {
    auto* p = new TOraStoredProc(this);
    p->SetName(name);
    p->SetStoredProcName("OWNER.BALANCEPACK." + routine);
    // Rows can be read just once, forward; ProcessItemData makes a single pass and must not go
    // back.
    p->SetUnidirectional(true);
    return p;
  };
  ospGetClientGrpPosBalance = proc("ospGetClientGrpPosBalance", "GET_CLIENT_GRPOS_BALANSE");
  ospGetClientGrpPosCardBalance = proc("ospGetClientGrpPosCardBalance", "GET_CLIENT_GRPOS_CARD_BALANCE");
  oqServedGroups = NewServedGroupsQuery(this);

  DS->FieldByName("Name")->SetSize(120);
  // The field order, after the inherited ID and Name, is the order of values in ProcessItemData's
  // AppendRecord.
  AddField(DS, "ID_GROUP", ftFloat);
  AddField(DS, "GROUP_NAME", ftString, 120);
  AddField(DS, "FIRM_NAME", ftString, 120);
  AddField(DS, "FIRM_INN", ftString, 20);
  AddField(DS, "GRAF_NUM", ftString, 40);
  AddField(DS, "POS_FULL_NAME", ftString, 100);
  AddField(DS, "POS_ADDRESS", ftString, 100);
  for (const char* name : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"}) AddField(DS, name, ftFloat);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:I7");
  AddGroup(1, "A9:I9", "ID", "A22:I23");
  AddGroup(2, "A11:I11", "Graf_Num", "A19:I20");
  AddGroup(3, "A13:J13", "ID_GROUP", "A17:I18");
  exlrptMain->Bands().Add(xlrbtMasterData, "A15:I15");
  exlrptMain->Bands().Add(xlrbtSummary, "A25:I37");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
}

void TEXLComPosGrpReportDM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ComPosGrpPOS");
  // Rows arrive by client and outlet group, but the report nests the group inside the card; the
  // index puts them in the order of the three band groups.
  DS->SetIndexFieldNames("ID;Graf_Num;ID_Group");
  FPosGroupList.clear();
  FGroupIds.Clear();
}

void TEXLComPosGrpReportDM::SetCardDetail(bool Value) {
  FCardDetail = Value;
  if (!Value && FindBand("GroupHeader2")) DeleteBand("GroupHeader2");
}

void TEXLComPosGrpReportDM::SetReportParams(const TStringList& Params) {
  TEXLBaseComReportDM::SetReportParams(Params);
  // Checked up front because Values returns an empty text for a missing name, which says nothing
  // of the cause.
  for (const char* name : {"CardDetail", "PosGrpList"})
    Assert(Params.IndexOfName(name) >= 0, Title + ": parameter \"" + name + "\" not found");
  SetCardDetail(StrToInt(Params.Values("CardDetail")) != 0);
  SetPosGroupList(Params.Values("PosGrpList"));
}

TCustomOraQuery* TEXLComPosGrpReportDM::GetWorkQuery() {
  return FCardDetail ? ospGetClientGrpPosCardBalance : ospGetClientGrpPosBalance;
}

void TEXLComPosGrpReportDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 10, 11, 12});
}

void TEXLComPosGrpReportDM::PrepareData() {
  SummarySet.set(0).set(1).set(5).set(8);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComPosGrpReportDM::Prepare() {
  // Comes first so that an empty list fails before the base prepares anything.
  LoadPosGroups(FPosGroupList, FGroupIds);
  TEXLBaseComReportDM::Prepare();
}

// A group where the client was not served gives no rows: its routine is
// not called (a client then costs one query, not one per group).
void TEXLComPosGrpReportDM::CountItem(TDBItem* Item) {
  const std::set<int> served = ServedGroups(oqServedGroups, Item->GetID(), ClientKind, BeginDate, EndDate);
  // With the list 5,8,9 and only 8 served, the base's step runs once, with FGroupIndex 1. The
  // index is a member because SetItemParams looks up the group ID by it.
  for (FGroupIndex = 0; FGroupIndex < FGroupIds.Count(); ++FGroupIndex)
    if (served.count(StrToInt(Trim(FGroupIds[FGroupIndex])))) TEXLBaseComReportDM::CountItem(Item);
}

void TEXLComPosGrpReportDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  TCustomOraQuery* query = GetWorkQuery();
  query->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(FSeparateIBSTrn ? 1 : 0);
  query->ParamByName("PID_GROUP")->SetAsInteger(StrToInt(Trim(FGroupIds[FGroupIndex])));
  // The two procedures name this switch differently, so the name follows the same flag as
  // GetWorkQuery.
  query->ParamByName(FCardDetail ? "P_GRPCARDSERV" : "P_GRPSERV")->SetAsInteger(0);
  if (FPosDetail) query->ParamByName("P_POSDETAIL")->SetAsInteger(1);
}

void TEXLComPosGrpReportDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  // FindField gives null when the cursor has no card number column, and the rows then carry an
  // empty text.
  TField* grafNum = cursor->FindField("GRAF_NUM");
  const Variant group = cursor->ParamByName("PID_GROUP")->Value();
  const std::string groupName =
      Format("[%s] %s", {VarToStr(group), cursor->ParamByName("PGROUPNAME")->Value().AsString()});
  for (; !cursor->Eof(); cursor->Next())
    DS->AppendRecord({Item->Keys[0], Item->Keys[1], group, groupName, cursor->ParamByName("PFIRM_NAME")->Value(),
                      cursor->ParamByName("PFIRM_INN")->Value(), grafNum ? grafNum->AsString() : "",
                      FPosDetail ? cursor->FieldByName("POS_FULL_NAME")->Value() : Null,
                      FPosDetail ? cursor->FieldByName("POS_ADDRESS")->Value() : Null,
                      cursor->FieldByName("AMOUNT")->AsFloat(), cursor->FieldByName("BEFORE_SUMPRICE")->AsFloat(),
                      cursor->FieldByName("DISCONT")->AsFloat(), cursor->FieldByName("AFTER_SUMPRICE")->AsFloat()});
}

void TEXLComPosGrpReportDM::exlrptMainBeforeBuild(TEXLReport*) {
  for (const char* range : {"G15:I15", "G18:I18", "G20:I20", "G23:I23", "G25:I25"}) SetNumberFormat(range, "", 3);
  if (FPosDetail) return;
  TWorksheet& output = exlrptMain->Sheet();
  // Without outlet detail columns E and F are hidden, and the widened D shows the group, firm and
  // INN in one cell, so the separate group header is dropped.
  output.Range("E:F").SetColumnWidth(0);
  output.Range("D:D").SetColumnWidth(60);
  exlrptMain->TemplateSheet().Range("D15:D15").SetValue(
      TXLValue(std::string("#DS.Group_Name    #DS.Firm_Name #DS.Firm_INN")));
  if (FindBand("GroupHeader3")) DeleteBand("GroupHeader3");
}
