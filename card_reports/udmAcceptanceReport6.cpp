/*
 * Collects one row per card service from a stored procedure, builds an Excel act from the rows and
 * stores the workbook in the database. CountItem gathers the rows and also the card count, client
 * and contract; the build handlers turn these into cells, DoAfterBuild draws the act number, and
 * StoreActFile journals the lot. The steps must run as collect, build, store, because each leaves
 * its results in members the next one reads. ShowAct takes this path for screen and printer, while
 * DoSave joins it after the base class has saved a file.
 */
#include "udmAcceptanceReport6.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "LangPack.h"
#include "uINIConfig.h"
#include "uLongPathFilesFunctions.h"

TdmAcceptanceReport6::TdmAcceptanceReport6(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseCardReportDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  // CountItem appends its records by position, so these fields must stay in the order of its value
  // list. The first two values there, the card number and Keys[1], go to fields that DS already
  // has.
  AddField(DS, "service_id", ftFloat);
  AddField(DS, "service_name", ftString, 200);
  AddField(DS, "date_received", ftString, 20);
  AddField(DS, "service_limit", ftString, 200);
  AddField(DS, "card_holder", ftString, 200);
  AddField(DS, "client_name", ftString, 200);
  AddField(DS, "current_date", ftDate);
  AddField(DS, "name_state", ftString, 200);
  AddField(DS, "Type_limit", ftString, 200);
  AddField(DS, "Card_price", ftFloat);
  AddField(DS, "PIN_COD", ftString, 200);
  AddField(DS, "amount_purse", ftFloat);
  AddField(DS, "scheme_name", ftString, 20);
  AddField(DS, "client_key", ftString, 40);
  ospAcceptanceReport = NewCardProc("ospAcceptanceReport", "CARDS_PACK.ACCEPTANCE_REPORT");
  ospEmitentInfo = NewCardProc("ospEmitentInfo", "PARAM_PACK.INF_EMITENT");
  ospGetActNumber = NewCardProc("ospGetActNumber", "CARDS_PACK.GET_ACT_NUM");
  ospAddAct6File = NewCardProc("ospAddAct6File", "CARDS_PACK.ADD_ACT_FILE");
  ospGetClientInfo = NewCardProc("ospGetClientInfo", "PARAM_PACK.INF_OF_CLIENT");

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  EXLReport = exlrptMain;
  exlrptMain->Bands().Add(xlrbtTitle, "A1:I2");
  // The client band encloses the card band of level 2. Both start a new group when their key
  // changes, so they depend on the sort order set in Prepare.
  TEXLReportBand& client = exlrptMain->Bands().Add(xlrbtGroupHeader, "A3:I17", 1);
  client.KeyField = "client_key";
  client.SetFooter(&exlrptMain->Bands().Add(xlrbtGroupFooter, "A20:I29", 1));
  exlrptMain->Bands().Add(xlrbtGroupHeader, "A18:I18", 2).KeyField = "GRAFNUM";
  exlrptMain->Bands().Add(xlrbtMasterData, "A19:I19");
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) { exlrptMainBeforeBuild(); };
  exlrptMain->OnGetFieldValue = [this](TEXLReport*, const std::string& name, Variant& value) {
    return exlrptMainGetFieldValue(name, value);
  };
}

void TdmAcceptanceReport6::AfterCreate() {
  TEXLBaseCardReportDM::AfterCreate();
  exlrptMain->SetTemplSheet("AcceptanceReport6");
  for (const char* name : {"sysdate", "firm_of_emitent", "unit", "Limit"}) SetDictField(name, "");
  CardCount = 0;
  // -1 stands for "not known yet"; CountItem replaces it from the first card that returns rows.
  ActClientID = -1;
  ActClientWho = -1;
}

void TdmAcceptanceReport6::AddResFields() {
  TEXLBaseCardReportDM::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 3, 10, 12, 13});
}

void TdmAcceptanceReport6::Prepare() {
  // The flag is read ahead of the base call and kept in Rules, so that the PIN values in the rows
  // and the collapsing of column D in DoAfterBuild follow one and the same answer.
  Rules.PinView = IsPinView();
  // client_key keeps two clients of the same name apart, and GRAFNUM keeps the rows of a card
  // together for its group band.
  DS->SetIndexFieldNames("client_name;client_key;GRAFNUM;service_id");
  TEXLBaseCardReportDM::Prepare();
  // One act, one client: cards of several clients would be journalled as
  // the first client's act.
  std::map<std::string, std::string> clients;
  // The map is keyed by client_key, so clients sharing a name still count as two. Keys K1 and K2
  // with names A and B raise with "A [K1], B [K2]".
  for (DS->First(); !DS->Eof(); DS->Next())
    clients.emplace(DS->FieldByName("client_key")->AsString(), DS->FieldByName("client_name")->AsString());
  // The loop above leaves DS at its end; the build has to start from the first row.
  DS->First();
  if (clients.size() > 1) {
    std::string names;
    for (const auto& [key, name] : clients) names += (names.empty() ? "" : ", ") + name + " [" + key + "]";
    throw Exception("TdmAcceptanceReport6.Prepare: " +
                    Format(TranslateAplText(rstr_PD_ActOfSeveralClients), {Variant(names)}));
  }
}

void TdmAcceptanceReport6::CountItem(TDBItem* Item) {
  TEXLBaseCardReportDM::CountItem(Item);
  TOraStoredProc* p = OpenCardProc(Item, "P_GRAF_NUMBER");
  p->ParamByName("P_SHOW_LIMIT_KIND")->SetAsFloat(1);
  p->ParamByName("P_PRINT_CONTRACT_TYPE")->SetAsFloat(GetPrintContractType() ? 1 : 0);
  p->ParamByName("P_PURSE_DETAILS")->SetAsFloat(1);
  p->Open();
  // A card without rows is not counted. CardCount counts cards, not rows: a card with three
  // services adds three rows and one to the count.
  if (p->Eof()) return;
  ++CardCount;
  // The first card with rows names the client for the whole act. That holds because Prepare
  // refuses rows with more than one client key.
  if (ActClientID == -1) ActClientID = p->FieldByName("CLIENT_ID")->AsInteger();
  if (ActClientWho == -1) ActClientWho = p->FieldByName("WHO")->AsInteger();
  for (; !p->Eof(); p->Next()) {
    auto value = [p](const char* name) { return p->FieldByName(name)->Value(); };
    // Card_price is the report's own ActCardPrice, the same in every row, and not a value of the
    // procedure. The limit is stored as finished text with its unit, which is why its field is a
    // string.
    DS->AppendRecord({GraphicNumberCell(Item->Keys[0].AsString()), Item->Keys[1], value("SERVICE_ID"),
                      value("SERVICE_NAME"), Variant(DateToStr(p->FieldByName("DATE_RECEIVED")->AsDateTime())),
                      Variant(FormatDigitsValueUnit(this, p->FieldByName("SERVICE_ID")->AsInteger(),
                                                    p->FieldByName("TYPE_LIMIT")->AsString(),
                                                    p->FieldByName("SERVICE_LIMIT")->AsFloat())),
                      value("CARD_HOLDER"), value("CLIENT_NAME"), value("CURRENT_DATE"), value("NAME_STATE"),
                      value("TYPE_LIMIT"), Variant(ActCardPrice), Rules.Pin(p, "PIN_COD"),
                      Variant(p->FieldByName("AMOUNT_PURSE")->AsFloat()), value("SCHEME_NAME"),
                      Variant(TCardActRules::ClientKey(p))});
    // Each row overwrites the last, so the contract of the last row read is the one printed for
    // DOGOVOR_CLIENT.
    LastContract = p->FieldByName("DOGOVOR_CLIENT")->AsString();
  }
}

// Every call runs the procedure again, so call it once per build and read the ActNumber member
// afterwards.
int TdmAcceptanceReport6::GetActNumber() {
  ospGetActNumber->ExecProc();
  return ospGetActNumber->ParamByName("RESULT")->AsInteger();
}

// Without an invoice number the text is empty whatever the date says. The setter trims the number,
// so one made of blanks counts as none.
std::string TdmAcceptanceReport6::GetGoodsInvoiceText() const {
  if (GoodsInvoiceNum.empty()) return {};
  return Format("товарная накладная №%s от %s г.",
                {Variant(GoodsInvoiceNum), Variant(FormatDateTime("dd.mm.yyyy", GoodsInvoiceDate))});
}

// Gives empty text when the procedure is closed, has no row or lacks the column, so that the cell
// stays blank instead of failing the build.
std::string TdmAcceptanceReport6::Issuer(const char* Field) {
  if (!ospEmitentInfo->Active() || ospEmitentInfo->IsEmpty() || !ospEmitentInfo->FindField(Field)) return {};
  return ospEmitentInfo->FieldByName(Field)->AsString();
}

// Guards against a closed or empty result only; the column itself has to exist.
std::string TdmAcceptanceReport6::Buyer(const char* Field) {
  if (!ospGetClientInfo->Active() || ospGetClientInfo->IsEmpty()) return {};
  return ospGetClientInfo->FieldByName(Field)->AsString();
}

// Opens both information procedures and leaves them open, because Issuer and Buyer read them
// later, while the cells are being filled.
void TdmAcceptanceReport6::exlrptMainBeforeBuild() {
  SetDictField("unit", "(" + PARAM_PACK->ExecProc("GET_MAIN_MES", {}).AsString() + ")");
  SetDictField("EmitentSignPerson", GetEmitentSignPerson());
  SetDictField("EmitentSignPosition", GetEmitentSignPosition());
  SetDictField("ClientSignPerson", GetClientSignPerson());
  SetDictField("ClientSignPosition", GetClientSignPosition());
  SetDictField("Limit", TranslateAplText(rrstrTypeLimit) + " (" + TranslateAplText(rrstrType) + "/" +
                            TranslateAplText(rrstrLimitKind) + ")");
  // Open does nothing on an active data set, so without Close a second build would show the rows
  // of the first.
  ospEmitentInfo->Close();
  ospEmitentInfo->Open();
  SetDictField("firm_of_emitent", Issuer("FIRM_NAME"));
  ospGetClientInfo->Close();
  ospGetClientInfo->ParamByName("P_CLIENT_ID")->SetAsFloat(ActClientID);
  ospGetClientInfo->ParamByName("P_WHO")->SetAsFloat(ActClientWho);
  ospGetClientInfo->Open();
}

// Names are compared in upper case, so the template may spell them in any case. An unknown name
// returns false with Value untouched. A blank contract gives a line to be filled in by hand.
bool TdmAcceptanceReport6::exlrptMainGetFieldValue(const std::string& FieldName, Variant& Value) {
  const std::string name = UpperCase(FieldName);
  if (name == "GOODSINVOICE") Value = GetGoodsInvoiceText();
  else if (name == "ADDRESSSELLER") Value = Issuer("ADDRESS");
  else if (name == "TINSELLER") Value = Issuer("INN");
  else if (name == "KPPSELLER") Value = Issuer("KPP");
  else if (name == "ADDRESSBUYER") Value = Buyer("ADDRESS");
  else if (name == "TINBUYER") Value = Buyer("INN");
  else if (name == "KPPBUYER") Value = Buyer("KPP");
  else if (name == "DOGOVOR_CLIENT")
    Value = !Trim(LastContract).empty() ? LastContract
                                        : TranslateAplText(rrstrNomber) + "_________________" +
                                              LowerCase(TranslateAplText(rrstrDateFrom)) + "________________20__";
  else if (name == "CARDSAMOUNT") Value = CardCount;
  else return false;
  return true;
}

void TdmAcceptanceReport6::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  TEXLBaseCardReportDM::DoAfterBuild(Sender, Sheet, Row, Col);
  // The number is drawn only once the sheet has been built, so a build that fails earlier uses
  // none up. StoreActFile later journals the same number.
  ActNumber = GetActNumber();
  Sheet.Range("B2").SetValue(TXLValue(TranslateAplText(rrstr_ActOfSmartCard) + " " + TranslateAplText(rstr_PD_Nomber) +
                                      IntToStr(ActNumber)));
  if (!Rules.PinView) TCardActRules::CollapseColumns(Sheet, {"D"});
}

// Expects ActNumber, CardCount and the client to be set by the build that produced the file.
void TdmAcceptanceReport6::StoreActFile(const std::string& File, const std::string& ReportFileName) {
  std::ifstream in(File, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The file is read before the transaction starts, so a file that cannot be opened raises here
  // with nothing to roll back.
  if (!in.good() && !in.eof()) throw Exception("TdmAcceptanceReport6.StoreActFile: cannot read \"" + File + "\"");
  TOraSession* session = ospAddAct6File->Session();
  session->StartTransaction();
  try {
    ospAddAct6File->ParamByName("P_CLIENT_ID")->SetAsFloat(ActClientID);
    ospAddAct6File->ParamByName("P_WHO")->SetAsFloat(ActClientWho);
    ospAddAct6File->ParamByName("P_ACT_NUMBER")->SetAsFloat(ActNumber);
    ospAddAct6File->ParamByName("P_AMOUNT_CARDS")->SetAsFloat(CardCount);
    ospAddAct6File->ParamByName("P_REPORT_FILE_NAME")->SetAsString(ReportFileName);
    ospAddAct6File->ParamByName("P_COMMENTARY")->SetAsString(JournalComment);
    ospAddAct6File->ParamByName("P_GOODS_INVOICE_NUM")->SetAsString(GoodsInvoiceNum);
    ospAddAct6File->ParamByName("P_GOODS_INVOICE_DATE")->SetAsDateTime(GoodsInvoiceDate);
    TOraParam* file = ospAddAct6File->ParamByName("P_REPORT_FILE");
    file->SetParamType(ptInput);
    file->SetAsBlob(bytes);
    ospAddAct6File->ExecProc();
    session->Commit();
  } catch (const Exception& e) {
    // The rollback comes before the new exception, so the session is not left inside a transaction
    // when the caller gets the error.
    session->Rollback();
    throw Exception(TranslateAplText(rstr_PD_SaveningFatalError) + "\r\n" + e.Message());
  }
}

bool TdmAcceptanceReport6::DoSave() {
  // When the base class saves nothing, nothing is journalled either.
  if (!TEXLBaseCardReportDM::DoSave()) return false;
  try {
    StoreActFile(SavedFileName, ExtractFileName(SavedFileName));
  } catch (...) {
    // Not journalled, not delivered.
    DeleteFile(SavedFileName);
    // The name is cleared along with the file, so that nothing later picks up a path that no
    // longer exists.
    SavedFileName.clear();
    throw;
  }
  return true;
}

// Returns true also for an empty act, and false after an error, which it has already reported
// itself.
bool TdmAcceptanceReport6::ShowAct() {
  try {
    ApplyPrintSettings();
    if (!Prepared) FillStandardFields();
    BeforeShow();
    // Tested before the build, because the build draws an act number.
    if (IsEmpty()) {
      ReportIsEmpty();
      return true;
    }
    // A file of this run only, created exclusively: no other run can
    // take its name or write it before it is journalled.
    const std::string folder = RunTempFolder(GetReportTempFolder());
    // Only the bare name is kept, without folder and extension, since the file goes into the run's
    // own folder.
    std::string base = ChangeFileExt(ExtractFileName(ActFileName.empty() ? "Act.xlsx" : ActFileName), "");
    // A separator left in the name would point to another folder. The unsigned cast matters for
    // non-Latin letters: their bytes can be negative as plain char and would pass for control
    // characters.
    for (char& c : base)
      if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < ' ') c = '_';
    std::string file = folder + base + "_XXXXXX.xlsx";
    // mkstemps needs the six X right before the suffix, whose length is the 5 of ".xlsx". It
    // writes the real name back into file, for example Act_a1B2c3.xlsx.
    const int fd = mkstemps(file.data(), 5);
    if (fd < 0) throw Exception("TdmAcceptanceReport6.Show: cannot create a file in \"" + folder + "\": " +
                                std::strerror(errno));
    // Only the created name is needed; the build writes to the file by its path.
    close(fd);
    try {
      BuildReportToLongPath(*EXLReport, file, GetReportTempFolder());
      // The journal gets the user's file name when there is one, not the random one on disk.
      StoreActFile(file, ExtractFileName(ActFileName.empty() ? file : ActFileName));
    } catch (...) {
      DeleteFile(file);
      throw;
    }
    const TEXLReportSettings& settings = EXLReportSettings();
    if (!AutoPrint) {
      // The file stays on disk in this branch, because the viewer still has to read it.
      if (EXLCommandRunner()(settings.ViewerCommand, {file}, false) != 0)
        throw Exception("TdmAcceptanceReport6.Show: the viewer command could not be started: " + settings.ViewerCommand);
    } else {
      const TStringList& printers = SystemPrinters();
      // An index outside the list gives an empty printer name.
      const std::string printer =
          PrinterIndex >= 0 && PrinterIndex < printers.Count() ? printers[PrinterIndex] : std::string();
      const int status = EXLCommandRunner()(settings.PrintCommand, {file, IntToStr(Copies), printer}, true);
      // Deleted before the status is tested, so a failed print leaves no copy behind either.
      DeleteFile(file);
      if (status != 0) throw Exception("TdmAcceptanceReport6.Show: the print command failed");
    }
    AfterShow();
    return true;
  } catch (const Exception& e) {
    // A break by the user returns false without a message.
    if (!IsUserBreak(e)) ShowMsg(e.Message(), mkError);
    return false;
  }
}

// The result can be dropped, since ShowAct has already shown the error.
void TdmAcceptanceReport6::Show() { ShowAct(); }

bool TdmAcceptanceReport6::ShowInSeries(int, int) { return ShowAct(); }
