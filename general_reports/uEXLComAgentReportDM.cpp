/*
 * Builds the agent report: each client's turnover by outlet group, with the details of the client
 * and of its consignee. Prepare loads the groups, CountItem turns them into the numeric list
 * GroupIDs, and ProcessItemData reads the client's cursor once, gathers its lines by group and
 * appends them to DS in the order of that list. The layout is settled in exlrptMainBeforeBuild,
 * which drops bands according to HasCardNumbers and POSDetail. POSDetail has to stay the same
 * throughout, as it governs a query parameter, the fields read and the columns shown.
 */
#include "uEXLComAgentReportDM.h"

#include <map>

#include "EXLComPosGrpReport.h"
#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"

TEXLComAgentReportDM::TEXLComAgentReportDM(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseComReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGetClientGrpPosBalance = new TOraStoredProc(this);
  ospGetClientGrpPosBalance->SetName("ospGetClientGrpPosBalance");
  ospGetClientGrpPosBalance->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_GRPOS_BALANSE");
  // Reading forward only is enough, because ProcessItemData copies the rows into its own lists in
  // one pass.
  ospGetClientGrpPosBalance->SetUnidirectional(true);
  ospGetClientAllGrpPosBalance = new TOraStoredProc(this);
  ospGetClientAllGrpPosBalance->SetName("ospGetClientAllGrpPosBalance");
  ospGetClientAllGrpPosBalance->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_ALL_GRPOS_BALANSE");
  ospGetClientAllGrpPosBalance->SetUnidirectional(true);
  ospInfOfClient = new TOraStoredProc(this);
  ospInfOfClient->SetName("ospInfOfClient");
  ospInfOfClient->SetStoredProcName("OWNER.param_pack.inf_of_client");

  // "num" first, then the base's ID and Name.
  TField* id = DS->FieldByName("ID");
  TField* name = DS->FieldByName("Name");
  DS->Fields().Remove(id);
  DS->Fields().Remove(name);
  // Position matters from here on: ProcessItemData appends 22 values in just this field order,
  // from the number through client, group, firm, outlet and the four figures to the consignee.
  AddField(DS, "num", ftInteger);
  id->SetDataSet(DS);
  name->SetDataSet(DS);
  name->SetSize(120);
  for (const char* field : {"inn", "kpp", "address"}) AddField(DS, field, ftString, 100);
  AddField(DS, "ID_GROUP", ftFloat);
  AddField(DS, "GROUP_NAME", ftString, 120);
  AddField(DS, "FIRM_NAME", ftString, 120);
  AddField(DS, "FIRM_INN", ftString, 20);
  AddField(DS, "GRAF_NUM", ftString, 40);
  AddField(DS, "POS_FULL_NAME", ftString, 100);
  AddField(DS, "POS_ADDRESS", ftString, 100);
  for (const char* field : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"}) AddField(DS, field, ftFloat);
  AddField(DS, "ConsigneeID", ftFloat);
  AddField(DS, "ConsigneeName", ftString, 120);
  for (const char* field : {"ConsigneeInn", "ConsigneeKpp", "ConsigneeAddress"}) AddField(DS, field, ftString, 100);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:J7");
  // The groups nest from client through GRAF_NUM to ID_GROUP, so their footers lie in reverse
  // order, at rows 22, 19 and 16.
  AddGroup(1, "A9:J10", "ID", "A22:J23");
  AddGroup(2, "A11:J11", "GRAF_NUM", "A19:J20");
  AddGroup(3, "A13:J13", "ID_GROUP", "A16:J17");
  exlrptMain->Bands().Add(xlrbtMasterData, "A14:J14");
  exlrptMain->Bands().Add(xlrbtSummary, "A24:J35");
  exlrptMain->OnBeforeBuild = [this](TEXLReport* s) { exlrptMainBeforeBuild(s); };
}

void TEXLComAgentReportDM::AfterCreate() {
  TEXLBaseComReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("ComAgentPOS");
  POSGroupList.clear();
  Groups.Clear();
  ClientNo = 0;
  LastClientID = 0;
}

void TEXLComAgentReportDM::AddResFields() {
  TEXLBaseComReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 10, 11, 12, 13});
}

void TEXLComAgentReportDM::PrepareData() {
  SummarySet.set(0).set(1).set(5).set(8);
  TEXLBaseComReportDM::PrepareData();
}

void TEXLComAgentReportDM::Prepare() {
  // The groups have to be loaded before CountItem runs, since it builds GroupIDs from them.
  LoadPosGroups(POSGroupList, Groups);
  HasCardNumbers = false;
  TEXLBaseComReportDM::Prepare();
}

// One query per client gives its turnover in every outlet group; the
// groups of the page are then taken from it in the page's order.
void TEXLComAgentReportDM::CountItem(TDBItem* Item) {
  GroupIDs.clear();
  // The loop only collects ids; when the base method runs, GroupIndex equals Groups.Count(), one
  // past the last group.
  for (GroupIndex = 0; GroupIndex < Groups.Count(); ++GroupIndex)
    GroupIDs.push_back(StrToInt(Trim(Groups[GroupIndex])));
  TEXLBaseComReportDM::CountItem(Item);
}

void TEXLComAgentReportDM::SetItemParams(TDBItem* Item) {
  TEXLBaseComReportDM::SetItemParams(Item);
  TCustomOraQuery* query = GetWorkQuery();
  query->ParamByName("P_SEPARATE_IBS_TRN")->SetAsInteger(0);
  query->ParamByName("P_GRPSERV")->SetAsInteger(0);
  // Without POSDetail the parameter is left unset, not sent as 0. ProcessItemData reads the outlet
  // columns under the same flag.
  if (POSDetail) query->ParamByName("P_POSDETAIL")->SetAsInteger(1);
}

// Returns five values in a fixed order: name, inn, kpp, address and the id of another client. An
// unknown client gives five Nulls, so callers can index the result without checking its size.
std::vector<Variant> TEXLComAgentReportDM::ClientDetails(const Variant& ClientID) {
  ospInfOfClient->Close();
  ospInfOfClient->ParamByName("P_CLIENT_ID")->SetValue(ClientID);
  ospInfOfClient->ParamByName("P_WHO")->SetAsInteger(ClientKind);
  ospInfOfClient->Open();
  std::vector<Variant> details;
  if (!ospInfOfClient->Eof())
    for (const char* field : {"client_name", "inn", "kpp", "address", "another_client_id"})
      details.push_back(ospInfOfClient->FieldByName(field)->Value());
  else
    details.assign(5, Null);
  ospInfOfClient->Close();
  return details;
}

void TEXLComAgentReportDM::ProcessItemData(TDBItem* Item) {
  TEXLBaseComReportDM::ProcessItemData(Item);
  TCustomOraQuery* cursor = GetWorkQuery();
  // The client's lines by group, each group's in the routine's order.
  struct TLine {
    Variant GroupName, FirmName, FirmInn;
    std::string POSName, POSAddress;
    double Figures[4];
  };
  // The map only serves lookup by group id; the output order comes from GroupIDs.
  std::map<int, std::vector<TLine>> lines;
  // FindField gives null when the cursor has no such column, where FieldByName would raise an
  // error.
  TField* grafNum = cursor->FindField("GRAF_NUM");
  for (; !cursor->Eof(); cursor->Next()) {
    TLine line{cursor->FieldByName("GROUP_NAME")->Value(), cursor->FieldByName("FIRM_NAME")->Value(),
               cursor->FieldByName("FIRM_INN")->Value(),
               POSDetail ? cursor->FieldByName("POS_FULL_NAME")->AsString() : "",
               POSDetail ? cursor->FieldByName("POS_ADDRESS")->AsString() : "", {}};
    int i = 0;
    for (const char* field : {"AMOUNT", "BEFORE_SUMPRICE", "DISCONT", "AFTER_SUMPRICE"})
      line.Figures[i++] = cursor->FieldByName(field)->AsFloat();
    lines[cursor->FieldByName("ID_GROUP")->AsInteger()].push_back(std::move(line));
  }
  // A client without lines takes no number and costs no details query.
  if (lines.empty()) return;
  bool detailsRead = false;
  std::vector<Variant> client, consignee;
  for (const int group : GroupIDs) {
    const auto found = lines.find(group);
    // Groups without lines are passed over, and lines of a group not in GroupIDs are never
    // printed.
    if (found == lines.end()) continue;
    if (!detailsRead) {
      detailsRead = true;
      client = ClientDetails(Item->Keys[0]);
      consignee = {Item->Keys[0], Item->Keys[1], client[1], client[2], client[3]};
      // Null or an id below 1 makes the client its own consignee. An id such as 57 is looked up in
      // turn, and its details fill the consignee fields.
      if (!client[4].IsNull() && client[4].AsDouble() >= 1) {
        const std::vector<Variant> other = ClientDetails(client[4]);
        consignee = {client[4], other[0], other[1], other[2], other[3]};
      }
    }
    // A client counted for several groups keeps one number.
    if (Item->GetID() != LastClientID || LastClientID == 0) {
      // Counts only clients with printed lines: ids 12, 12 and 40 get numbers 1, 1 and 2. The test
      // for 0 lets the very first client through whatever its id.
      ++ClientNo;
      LastClientID = Item->GetID();
    }
    // Once set it stays set for the run, so one client whose cursor has the column keeps the card
    // group.
    HasCardNumbers = HasCardNumbers || grafNum;
    const Variant groupID(group);
    for (const TLine& line : found->second) {
      // The id goes into the printed name, so group 7 called North reads "[7] North".
      const std::string groupName = Format("[%s] %s", {VarToStr(groupID), line.GroupName.AsString()});
      std::vector<Variant> record{ClientNo, Item->Keys[0], Item->Keys[1], client[1], client[2], client[3], groupID,
                                  groupName, line.FirmName, line.FirmInn, grafNum ? grafNum->AsString() : "",
                                  line.POSName, line.POSAddress};
      for (double figure : line.Figures) record.push_back(figure);
      record.insert(record.end(), consignee.begin(), consignee.end());
      DS->AppendRecord(record);
    }
  }
}

void TEXLComAgentReportDM::exlrptMainBeforeBuild(TEXLReport*) {
  // Row 14 is the detail line; rows 17, 20 and 22 are the totals of outlet group, card and client,
  // as the constructor placed the bands.
  SetNumberFormat("H14;I14;J14;J17;I17;H17;H20;I20;J20;J22;I22;H22", "", 3);
  // The routine gives no card numbers: the card group would only print
  // empty card headings and totals.
  if (!HasCardNumbers && FindBand("GroupHeader2")) DeleteGroup("GroupHeader2");
  if (!POSDetail) {
    TWorksheet& output = exlrptMain->Sheet();
    // Column G is narrowed to nothing instead of deleted, so the figures keep their columns H to
    // J.
    output.Range("G:G").SetColumnWidth(0);
    output.Range("F:F").SetColumnWidth(60);
    TWorksheet& templ = exlrptMain->TemplateSheet();
    // The line itself now names group and firm, so the separate group heading is dropped below.
    templ.Range("F14").SetValue(TXLValue(std::string("#DS.Group_Name    #DS.Firm_Name #DS.Firm_INN")));
    templ.Range("F7").SetValue(TXLValue(std::string("#resPOSGrp")));
    if (FindBand("GroupHeader3")) DeleteBand("GroupHeader3");
  }
  // Stays empty when there is no procedure or it returns no row; the title is then formatted with
  // an empty name.
  std::string issuer;
  if (TOraStoredProc* proc = GetInfEmitentProc()) {
    proc->Close();
    proc->Open();
    if (!proc->Eof()) issuer = proc->FieldByName("firm_name")->AsString();
    proc->Close();
  }
  SetDictField("Title", Format(TranslateAplText(rstrRepAgentTitle), {issuer}));
}
