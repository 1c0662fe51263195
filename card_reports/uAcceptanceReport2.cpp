/*
 * Prints a card transfer act per client, with proxy and signature lines, optional client details,
 * a card count and totals by service. CountItem reads one card at a time into DS and at the same
 * time keeps two side tables, the cards per client and the remainder per client and service. Just
 * before the build the records are renumbered in client order, and each client's totals are tied
 * to the number of its last record. The master link between DS and cdsTotal then makes the totals
 * appear once, below the client's purses. The steps depend on each other: counts and totals are
 * complete only after all cards are read.
 */
#include "uAcceptanceReport2.h"

#include <vector>

#include "LangPack.h"
#include "uINIConfig.h"

namespace {

constexpr int ColA = 1, ColF = 6;
// The last row of the client footer: the act's page ends after it.
constexpr int ClientFooterLastRow = 33;

}  // namespace

TdmAcceptanceReport2::TdmAcceptanceReport2(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // CountItem lists its values in exactly this order after the base's two, 25 in all. A field
  // added here needs a value at the same position there.
  AddField(DS, "service_id", ftFloat);
  AddField(DS, "service_name", ftString, 512);
  AddField(DS, "date_received", ftString, 20);
  AddField(DS, "service_limit", ftString, 20);
  AddField(DS, "card_holder", ftString, 512);
  AddField(DS, "client_name", ftString, 512);
  AddField(DS, "CURRENT_DATE", ftString, 100);
  AddField(DS, "NAME_STATE", ftString, 100);
  AddField(DS, "TYPE_LIMIT", ftString, 100);
  AddField(DS, "DOGOVOR_CLIENT", ftString, 50);
  AddField(DS, "PIN_COD", ftString, 8);
  AddField(DS, "cardCount", ftString, 50);
  AddField(DS, "amount_purse", ftFloat);
  AddField(DS, "client_id", ftInteger);
  AddField(DS, "SHORT_EM_FIRM_NAME", ftString, 40);
  AddField(DS, "ID", ftInteger);
  AddField(DS, "City", ftString, 40);
  AddField(DS, "PassedReceivedTK", ftString, 200);
  AddField(DS, "PIN_COD_ONLINE", ftString, 20);
  AddField(DS, "ADRESS", ftString, 512);
  AddField(DS, "INN", ftString, 20);
  AddField(DS, "KPP", ftString, 20);
  AddField(DS, "client_key", ftString, 40);

  cdsClietnCard = new TClientDataSet(this);
  cdsClietnCard->SetName("cdsClietnCard");
  // Despite its name this field holds the client key, so clients with the same name are counted
  // apart.
  AddField(cdsClietnCard, "Client", ftString, 150);
  AddField(cdsClietnCard, "Count", ftInteger);
  // One record per client and service. MasterID is the ID of the DS record under which the total
  // is printed.
  cdsTotal = new TClientDataSet(this);
  cdsTotal->SetName("cdsTotal");
  AddField(cdsTotal, "Client_Name", ftString, 512);
  AddField(cdsTotal, "Service_name", ftString, 512);
  AddField(cdsTotal, "Remainder", ftFloat);
  AddField(cdsTotal, "service_id", ftInteger);
  AddField(cdsTotal, "client_id", ftInteger);
  AddField(cdsTotal, "MasterID", ftInteger);
  AddField(cdsTotal, "client_key", ftString, 40);
  // Makes DS the master of cdsTotal; the link itself is switched on in exlrptMainBeforeBuild.
  DataSource1 = new TDataSource(this);
  DataSource1->SetName("DataSource1");
  DataSource1->SetDataSet(DS);

  stprocAcceptanceReport2 = NewCardProc("stprocAcceptanceReport2", "CARDS_PACK.ACCEPTANCE_REPORT");
  stprocEmitentInfo = NewCardProc("stprocEmitentInfo", "PARAM_PACK.INF_EMITENT");
  ospClientInfo = NewCardProc("ospClientInfo", "PARAM_PACK.INF_OF_CLIENT");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  TEXLReportBand& client = exlrptMain->Bands().Add(xlrbtGroupHeader, "A1:K11", 1);
  client.KeyField = "client_key";
  client.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A18:K33", 1));
  exlrptMain->Bands().Add(xlrbtMasterData, "A13:K13");
  // The two detail bands draw on cdsTotal, so they repeat for the totals that belong to the
  // current DS record.
  exlrptMain->Bands().Add(xlrbtDetailHeader, "A15:K16").DataSet = cdsTotal;
  exlrptMain->Bands().Add(xlrbtDetailData, "A17:K17").DataSet = cdsTotal;
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  exlrptMain->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    exlrptMainFormatCell(b, v, s, c, r, t);
  };
}

void TdmAcceptanceReport2::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("AcceptanceReport2");
  cdsClietnCard->CreateDataSet();
  cdsTotal->CreateDataSet();
  LastCardNum = 0;
  // CountItem raises the counter before using it, so the first record gets number 0.
  RowCounter = -1;
  for (const char* name : {"sysdate", "firm_of_emitent", "Limit", "PassedReceivedTK", "ProxyNum", "ProxyDate",
                           "ProxyReceived", "firm_adress", "firm_inn", "firm_kpp"})
    SetDictField(name, "");
}

void TdmAcceptanceReport2::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{3, 9, 12, 13, 20});
}

std::string TdmAcceptanceReport2::GetProxyNumText() const {
  // Without a client signature or a number the act shows nine underscores to be filled in by hand.
  // A number is printed without the blanks around it.
  return UseClientSign && !Trim(ProxyNum).empty() ? Trim(ProxyNum) : std::string(9, '_');
}

std::string TdmAcceptanceReport2::GetProxyDateText() const {
  // A proxy date never chosen (the page keeps none until one is stored)
  // stays a blank to fill in, not 30.12.1899.
  return UseClientSign && ProxyDate.Value > 0 ? DateToStr(ProxyDate) : std::string(10, '_');
}

std::string TdmAcceptanceReport2::GetProxyDeliveredText() const {
  return UseClientSign && !Trim(ProxyDelivered).empty() ? Trim(ProxyDelivered) : std::string(31, '_');
}

std::string TdmAcceptanceReport2::GetClientSignPersonFramed() const {
  // No text at all, not even the slashes, when UseClientSign is off. With it on and no name known,
  // 33 spaces between the slashes leave room for one.
  if (!UseClientSign) return {};
  const std::string person = GetClientSignPerson();
  return "/" + (person.empty() ? std::string(33, ' ') : person) + "/";
}

std::string TdmAcceptanceReport2::GetEmitentSignPersonFramed() const {
  // The issuer's name follows the same UseClientSign switch as the client's.
  if (!UseClientSign) return {};
  const std::string person = GetEmitentSignPerson();
  return "/" + (person.empty() ? std::string(33, ' ') : person) + "/";
}

void TdmAcceptanceReport2::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item, "P_GRAF_NUMBER");
  p->ParamByName("P_SHOW_LIMIT_KIND")->SetAsFloat(ShowLimitKind ? 1 : 0);
  p->ParamByName("P_PRINT_CONTRACT_TYPE")->SetAsFloat(GetPrintContractType() ? 1 : 0);
  p->ParamByName("P_PURSE_DETAILS")->SetAsFloat(PurseDetails ? 1 : 0);
  p->Open();
  // Kept across the rows of this card only. They stay empty when ShowDetails is off.
  std::string lastClient, address, inn, kpp;
  const double card = GraphicNumberValue(Item->Keys[0].AsString());
  std::vector<Variant> touched;  // the totals this card's purses moved
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    const std::string key = TCardActRules::ClientKey(p);
    const std::string clientName = p->FieldByName("CLIENT_NAME")->AsString();
    // The client's details are fetched when the key changes, not for each purse: a card with five
    // purses of one client costs one query.
    if (ShowDetails && key != lastClient) {
      lastClient = key;
      ospClientInfo->Close();
      ospClientInfo->ParamByName("P_CLIENT_ID")->SetAsFloat(p->FieldByName("CLIENT_ID")->AsFloat());
      ospClientInfo->ParamByName("P_WHO")->SetAsFloat(p->FieldByName("WHO")->AsFloat());
      ospClientInfo->ParamByName("P_ANOTHER_IS_BUYER")->SetAsFloat(0);
      ospClientInfo->ParamByName("P_IS_BELAR")->SetAsFloat(0);
      ospClientInfo->Open();
      // A client without a record clears the three texts, so the details of the previous client do
      // not carry over.
      const bool found = !ospClientInfo->IsEmpty();
      address = found ? ospClientInfo->FieldByName("address")->AsString() : std::string();
      inn = found ? ospClientInfo->FieldByName("inn")->AsString() : std::string();
      kpp = found ? ospClientInfo->FieldByName("kpp")->AsString() : std::string();
      ospClientInfo->Close();
    }
    ++RowCounter;
    // Without purse details the record keeps its card and client data, but the service becomes 0
    // and the purse texts become empty.
    const int serviceId = PurseDetails ? p->FieldByName("SERVICE_ID")->AsInteger() : 0;
    const double amount = PurseDetails ? p->FieldByName("AMOUNT_PURSE")->AsFloat() : 0;
    const std::string shortName = p->FieldByName("SHORT_EM_FIRM_NAME")->AsString();
    // Two values are provisional: the card count is blank until Prepare fills it, and the ID taken
    // from RowCounter is replaced when the records are put in client order.
    DS->AppendRecord(
        {GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], Variant(serviceId),
         Variant(PurseDetails ? p->FieldByName("SERVICE_NAME")->AsString() : std::string()),
         Variant(DateToStr(p->FieldByName("DATE_RECEIVED")->AsDateTime())),
         Variant(PurseDetails ? FormatDigitsValueUnit(this, p->FieldByName("SERVICE_ID")->AsInteger(),
                                                      p->FieldByName("TYPE_LIMIT")->AsString(),
                                                      p->FieldByName("SERVICE_LIMIT")->AsFloat())
                              : std::string()),
         value("CARD_HOLDER"), value("CLIENT_NAME"), Variant(p->FieldByName("CURRENT_DATE")->AsString()),
         value("NAME_STATE"), Variant(PurseDetails ? p->FieldByName("TYPE_LIMIT")->AsString() : std::string()),
         value("DOGOVOR_CLIENT"), Rules.Pin(p, "PIN_COD"), Variant(std::string()), Variant(amount),
         Variant(p->FieldByName("CLIENT_ID")->AsInteger()), Variant(shortName), Variant(RowCounter),
         Variant(TranslateAplText(rstr_ShortCity) + p->FieldByName("CITY_NAME")->AsString()),
         Variant(Format(TranslateAplText(rrstrPassedReceivedTK), {Variant(shortName), Variant(clientName)})),
         Rules.Pin(p, "PIN_COD_ONLINE"), Variant(address), Variant(inn), Variant(kpp), Variant(key)});
    if (ShowCardsCount == 1) {
      if (cdsClietnCard->Locate("Client", Variant(key))) {
        // Counts a card once although it has a row per purse. For card 5 with two purses and then
        // card 6 of the same client, the count goes 1, stays 1, then becomes 2. This relies on the
        // rows of a card coming one after another.
        if (p->FieldByName("GRAF_NUMBER")->AsFloat() != LastCardNum) {
          cdsClietnCard->Edit();
          cdsClietnCard->FieldByName("Count")->SetAsInteger(cdsClietnCard->FieldByName("Count")->AsInteger() + 1);
          cdsClietnCard->Post();
        }
      } else {
        cdsClietnCard->AppendRecord({Variant(key), Variant(1)});
      }
    }
    if (ShowTotalRemainder) {
      const Variant service(p->FieldByName("SERVICE_ID")->AsInteger());
      // The same pair can be noted twice when two purses share client and service. That does no
      // harm: if the first pass below deletes the total, the second Locate finds nothing.
      touched.push_back(VarArrayOf({Variant(key), service}));
      // Adds to the total the earlier cards left, or starts a new one. A remainder of 30 met by a
      // purse of -30 becomes 0 and is deleted after the loop; a later card can start the total
      // again.
      if (cdsTotal->Locate("client_key;service_id", touched.back())) {
        cdsTotal->Edit();
        cdsTotal->FieldByName("Remainder")->SetAsFloat(cdsTotal->FieldByName("Remainder")->AsFloat() +
                                                      p->FieldByName("AMOUNT_PURSE")->AsFloat());
        cdsTotal->Post();
      } else {
        cdsTotal->AppendRecord({value("CLIENT_NAME"), value("SERVICE_NAME"),
                                Variant(p->FieldByName("AMOUNT_PURSE")->AsFloat()), service,
                                Variant(p->FieldByName("CLIENT_ID")->AsInteger()), Variant(RowCounter), Variant(key)});
      }
    }
    // Set after the comparison above, so the first row of a card still sees the number of the card
    // before.
    LastCardNum = card;
  }
  p->Close();
  // A total the card brought to nothing goes; the others kept a remainder
  // after the cards before.
  for (const Variant& total : touched)
    if (cdsTotal->Locate("client_key;service_id", total) && cdsTotal->FieldByName("Remainder")->AsFloat() == 0)
      cdsTotal->Delete();
}

void TdmAcceptanceReport2::Prepare() {
  Rules.PinView = IsPinView();  // once per run: every row of the act follows it
  // No index while the cards are read, which keeps the records in reading order. The client order
  // is made later, in exlrptMainBeforeBuild.
  DS->SetIndexFieldNames("");
  TEXLBaseCardReportDM::Prepare();
  SetDictField("EmitentSignPerson", GetEmitentSignPersonFramed());
  SetDictField("EmitentSignPosition", GetEmitentSignPosition());
  SetDictField("ClientSignPerson", GetClientSignPersonFramed());
  SetDictField("ClientSignPosition", GetClientSignPosition());
  if (ShowCardsCount == 1) {
    // The number of cards is final only now, so it is written to each record of the client in a
    // pass of its own. A client missing from the count table gets 0.
    for (DS->First(); !DS->Eof(); DS->Next()) {
      const bool found = cdsClietnCard->Locate("Client", DS->FieldByName("client_key")->Value());
      DS->Edit();
      DS->FieldByName("cardCount")->SetAsString(TranslateAplText(rrstrTotalTKPassed) + " " +
                                                IntToStr(found ? cdsClietnCard->FieldByName("Count")->AsInteger() : 0));
      DS->Post();
    }
    DS->First();
  }
}

// The client's totals (cdsTotal indexed on client_key) under the client's
// last row.
void TdmAcceptanceReport2::SetTotalsMaster(int MasterID, const std::string& ClientKey) {
  // True on the first change of client, when no client has been finished yet.
  if (ClientKey.empty() || MasterID == -1) return;
  // The range works on the current index, so the caller must have set it to client_key. Equal
  // bounds select exactly this client's totals, and writing MasterID, which is not in that index,
  // does not push a record out of the range.
  cdsTotal->SetRange({Variant(ClientKey)}, {Variant(ClientKey)});
  for (cdsTotal->First(); !cdsTotal->Eof(); cdsTotal->Next()) {
    cdsTotal->Edit();
    cdsTotal->FieldByName("MasterID")->SetAsInteger(MasterID);
    cdsTotal->Post();
  }
}

void TdmAcceptanceReport2::exlrptMainBeforeBuild() {
  Rules.PageBreakRows.clear();
  SetNumberFormat("F13;F17", "", 1);
  SetDictField("sysdate", DateTimeToStr(Now()));
  SetDictField("Limit", TranslateAplText(rrstrTypeLimit) + " (" + TranslateAplText(rrstrType) +
                            (ShowLimitKind ? "/" + TranslateAplText(rrstrLimitKind) : std::string()) + ")");
  stprocEmitentInfo->Close();
  stprocEmitentInfo->Open();
  const bool issuer = !stprocEmitentInfo->IsEmpty();
  auto firm = [&](const char* name) { return issuer ? stprocEmitentInfo->FieldByName(name)->AsString() : std::string(); };
  DS->First();
  // The short name comes from the first record, hence the DS->First() before it. With no records
  // the full name is used even if ShortName is set.
  SetDictField("firm_of_emitent", ShortName != 0 && !DS->IsEmpty() ? DS->FieldByName("SHORT_EM_FIRM_NAME")->AsString()
                                                                    : firm("FIRM_NAME"));
  SetDictField("firm_adress", firm("ADDRESS"));
  SetDictField("firm_inn", firm("INN"));
  SetDictField("firm_kpp", firm("KPP"));
  stprocEmitentInfo->Close();
  SetDictField("ProxyNum", GetProxyNumText());
  SetDictField("ProxyDate", GetProxyDateText());
  SetDictField("ProxyReceived", GetProxyDeliveredText());
  TWorksheet& sheet = exlrptMain->Sheet();
  auto width = [&sheet](const char* Column, double Width) {
    sheet.Range(std::string(Column) + "1").EntireColumn().SetColumnWidth(Width);
  };
  // Column F goes when the remainder is not wanted, and E gets a new width in its place.
  if (!ShowRemainder) {
    width("F", 0);
    width("E", 43);
  }
  // Ids in client order (a client's rows as they were read), the totals of
  // each client after its last row.
  cdsTotal->SetMasterSource(nullptr);
  cdsTotal->SetIndexFieldNames("client_key");
  // The key comes after the name so that two clients with the same name do not interleave, which
  // would split their groups and totals.
  DS->SetIndexFieldNames("client_name;client_key");
  int id = 0;
  std::string client;
  int last = -1;
  // Numbers the records and closes a client whenever the key changes. With three records for the
  // first client and two for the second, the IDs run from 0 to 4, the first client's totals get
  // MasterID 2 and the second's get 4.
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const std::string key = DS->FieldByName("client_key")->AsString();
    if (key != client) {
      SetTotalsMaster(last, client);
      client = key;
    }
    last = id;
    DS->Edit();
    // ID is not part of the active index, so posting it leaves the loop's order alone.
    DS->FieldByName("ID")->SetAsInteger(id++);
    DS->Post();
  }
  // The last client has no following record to close it, so it is closed here.
  SetTotalsMaster(last, client);
  cdsTotal->CancelRange();
  cdsTotal->SetIndexFieldNames("");
  // Sorting by the new numbers keeps the client order just made and fixes the order of records
  // with equal keys.
  DS->SetIndexFieldNames("ID");
  DS->First();
  if (ShowTotalRemainder) {
    // MasterID leads the index because the master link selects on it; service_id orders the lines
    // within a client. Only the last record of a client has a matching ID, so the totals print
    // once.
    cdsTotal->SetIndexFieldNames("MasterID;service_id");
    cdsTotal->SetMasterSource(DataSource1);
    cdsTotal->SetMasterFields("ID");
  } else {
    // Without totals the two bands are removed altogether. FindBand guards a repeated build, in
    // which they are already gone.
    for (const char* band : {"DetailHeader", "DetailData"})
      if (FindBand(band)) DeleteBand(band);
  }
  if (!IsOnline) width("I", 0);
  // E, F and G hold purse data, which CountItem left empty or 0 in this mode.
  if (!PurseDetails)
    for (const char* column : {"E", "F", "G"}) width(column, 0);
}

void TdmAcceptanceReport2::exlrptMainFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                                int Row, int TemplateRow) {
  // Remembers where the client's act ends, once per footer thanks to the column test. DoAfterBuild
  // puts the page breaks after these rows.
  if (Col == ColA && TemplateRow == ClientFooterLastRow && Band->BandType() == xlrbtGroupFooter)
    Rules.PageBreakRows.push_back(Row);
  // Row 8 of the template stands for the whole block of client details: one row above it and two
  // below are hidden with it. Output row 48 thus hides rows 47 to 50.
  if (TemplateRow == 8 && Col == ColF && !ShowDetails)
    Sheet.Range("A" + IntToStr(Row - 1) + ":A" + IntToStr(Row + 2)).EntireRow().SetHidden(true);
  // The value in column A picks the number format of column F in the same row, both for purse
  // lines and for totals. It is compared as text, so a numeric 1 matches too.
  if ((Band->BandType() == xlrbtMasterData || Band->BandType() == xlrbtDetailData) && Col == ColA &&
      VarToStr(Value) == "1")
    FormatOutputCell(Sheet, Row, ColF, 3);
}

void TdmAcceptanceReport2::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // Column A was needed by the format handler during the build and has no place in the finished
  // act.
  Sheet.Range("A:A").ClearContents();
  Rules.AddPageBreaks(Sheet);
  // The PIN values were already blanked as the rows were read; here their two columns are closed
  // as well.
  if (!Rules.PinView) TCardActRules::CollapseColumns(Sheet, {"H", "I"});
}
