/*
 * Reports quantities and sums by client, service and price, then adds totals that the bands alone
 * do not produce. ProcessItemData fills DS and, if the closing block is wanted, merges the same
 * rows over all clients in DS_2. Before the build, ExlRepBeforeBuild sums DS into DS_SRV_TOTALS
 * and adds headings and totals to DS_2. During the build ExlRepFormatCell notes the row of each
 * client footer, and ExlRepAfterBuild inserts the service totals there and writes DS_2 below. The
 * order of these steps matters, as each relies on what the one before it collected.
 */
#include "uEXLClientServices.h"

#include <map>

#include "Excel.h"
#include "LangPack.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
constexpr int FooterTotalsRow = 14;  // column D: where a client's service totals go
constexpr int BlockLineRow = 20;     // the line of the block by service and price

// A number field from a text: empty leaves it empty.
void SetNumberText(TField* Field, const std::string& Text) {
  // Null and 0 differ here: a heading line must show blank cells, not zeros.
  if (Text.empty()) Field->Clear();
  else Field->SetAsFloat(StrToFloat(Text));
}
}  // namespace

TdmEXLClientServices::TdmEXLClientServices(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                           TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CLIENT_SERVICES = new TOraStoredProc(this);
  ospGET_CLIENT_SERVICES->SetName("ospGET_CLIENT_SERVICES");
  ospGET_CLIENT_SERVICES->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_SERVICES");
  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 255);
  AddField(this, DS, "ID_SERVICE", ftInteger);
  AddField(this, DS, "SERVICE", ftString, 50);
  for (const char* name : {"AMOUNT", "PRICE", "SUMPRICE"}) AddField(this, DS, name, ftFloat);

  DS_SRV_TOTALS = new TClientDataSet(this);
  DS_SRV_TOTALS->SetName("DS_SRV_TOTALS");
  AddField(this, DS_SRV_TOTALS, "CLIENT_ID_IN_LIST", ftInteger);
  AddField(this, DS_SRV_TOTALS, "ID_CLIENT", ftInteger);
  AddField(this, DS_SRV_TOTALS, "ID_USLUGI", ftInteger);
  AddField(this, DS_SRV_TOTALS, "SERVICE_NAME", ftString, 40);
  AddField(this, DS_SRV_TOTALS, "AMOUNT", ftFloat);
  AddField(this, DS_SRV_TOTALS, "SUMPRICE", ftFloat);

  // Both sets get the same field names because ExlRepBeforeBuild copies the lines of DS_SRV_BANDS
  // into DS_2 field by field.
  auto priceLines = [this](const char* Name, int NameSize) {
    auto* set = new TClientDataSet(this);
    set->SetName(Name);
    AddField(this, set, "ID_USLUGI", ftInteger);
    AddField(this, set, "SERVICE_NAME", ftString, NameSize);
    for (const char* name : {"AMOUNT", "PRICE", "SUMPRICE"}) AddField(this, set, name, ftFloat);
    AddField(this, set, "BAND_LEVEL", ftInteger);
    return set;
  };
  DS_2 = priceLines("DS_2", 50);
  DS_SRV_BANDS = priceLines("DS_SRV_BANDS", 40);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:H7");
  AddGroup(ExlRep, 1, "A9:H9", "ID", "A13:H16");
  ExlRep->Bands().Add(xlrbtMasterData, "A11:I11");
  ExlRep->Bands().Add(xlrbtSummary, "A17:H29");
  ExlRep->OnBeforeBuild = [this](TEXLReport*) { ExlRepBeforeBuild(); };
  // The block's line keeps its cell templates for the block written after the build.
  ExlRep->OnSetCellValue = [this](TEXLReportBand* b, int TemplateRow, int, int Col, Variant& Value) {
    // Columns 4 to 7 are D to G, the same range that ExlRepAfterBuild hands to OutTotalDataSet.
    if (ServiceTotals && b && b->BandType() == xlrbtSummary && TemplateRow == BlockLineRow && Col >= 4 && Col <= 7)
      Value = XLValueToVariant(ExlRep->TemplateSheet().Value(TemplateRow, Col));
  };
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int t) {
    ExlRepFormatCell(b, v, s, c, r, t);
  };
  ExlRep->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) { ExlRepAfterBuild(s); };
}

void TdmEXLClientServices::AfterCreate() {
  // ClientServiceTotals relies on this index for the order of the services within a client.
  DS_SRV_TOTALS->SetIndexFieldNames("CLIENT_ID_IN_LIST;ID_USLUGI");
  DS_SRV_TOTALS->CreateDataSet();
  // BAND_LEVEL stands before PRICE so that each service sorts as heading (0), price lines (1),
  // total (2), whatever order the lines were added in.
  DS_2->SetIndexFieldNames("ID_USLUGI;BAND_LEVEL;PRICE");
  DS_2->CreateDataSet();
  DS_SRV_BANDS->SetIndexFieldNames("ID_USLUGI;PRICE");
  DS_SRV_BANDS->CreateDataSet();
  EXLReport = ExlRep;
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetDataSet(DS);
  ExlRep->SetTemplSheet("ClientServices");
  // Kept so that ExlRepFormatCell can recognise the client footer by comparing pointers. The row
  // list and the client counter start empty with it, since both grow during the build.
  FFooterBand = FindBand(GetGroupFooterName(1));
  FFooterRows.clear();
  ClientNumber = 0;
}

void TdmEXLClientServices::Prepare() {
  // The flag and the caption are set before the base Prepare, so they are in place when it runs.
  SummarySet.set(0);
  SetDictField("SummaryDataInfo3", TranslateAplText(rrstr_cd_smb_FieldNumberOfClients));
  TEXLBaseAmountRep::Prepare();
}

void TdmEXLClientServices::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11});
}

void TdmEXLClientServices::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGET_CLIENT_SERVICES->ParamByName("PNEEDFILTER")->SetAsInteger(FilterByCardGroups ? 1 : 0);
}

void TdmEXLClientServices::ProcessItemData(TDBItem* Item) {
  // The caption without its leading "[ID] ".
  std::string name = Item->GetCaption();
  // For "[15] Alfa" the mark is found at 3 and the name starts at 5, giving "Alfa". A caption
  // without the mark is used whole.
  if (const size_t at = name.find("] "); at != std::string::npos) name = name.substr(at + 2);
  TDataSet* cursor = ospGET_CLIENT_SERVICES;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const int service = static_cast<int>(Num(cursor, "ID_USLUGI"));
    const double amount = Num(cursor, "AMOUNT"), price = Num(cursor, "PRICE"), sum = Num(cursor, "SUMPRICE");
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLIENT_NAME")->SetAsString(name);
    DS->FieldByName("ID_SERVICE")->SetAsInteger(service);
    DS->FieldByName("SERVICE")->SetAsString(Text(cursor, "SERVICE_NAME"));
    DS->FieldByName("AMOUNT")->SetAsFloat(amount);
    DS->FieldByName("PRICE")->SetAsFloat(price);
    DS->FieldByName("SUMPRICE")->SetAsFloat(sum);
    DS->Post();
    // DS is always filled. DS_2 serves only the closing block and stays empty without it.
    if (!ServiceTotals) continue;
    // One line per service and price over all clients: 10 units from one client and 20 from
    // another at the same price become one line of 30. Only price lines are in DS_2 at this stage,
    // so the search cannot hit a heading or a total.
    if (DS_2->Locate("ID_USLUGI;PRICE", VarArrayOf({Variant(service), Variant(price)}))) {
      DS_2->Edit();
      DS_2->FieldByName("AMOUNT")->SetAsFloat(DS_2->FieldByName("AMOUNT")->AsFloat() + amount);
      DS_2->FieldByName("SUMPRICE")->SetAsFloat(DS_2->FieldByName("SUMPRICE")->AsFloat() + sum);
      DS_2->Post();
    } else if (!Text(cursor, "SERVICE_NAME").empty()) {
      DS_2->Append();
      DS_2->FieldByName("ID_USLUGI")->SetAsInteger(service);
      DS_2->FieldByName("SERVICE_NAME")->SetAsString(Text(cursor, "SERVICE_NAME"));
      DS_2->FieldByName("AMOUNT")->SetAsFloat(amount);
      DS_2->FieldByName("PRICE")->SetAsFloat(price);
      DS_2->FieldByName("SUMPRICE")->SetAsFloat(sum);
      DS_2->FieldByName("BAND_LEVEL")->SetAsInteger(1);
      DS_2->Post();
    }
  }
}

// Lines go to a separate set because the caller is walking DS_2 at that moment, and rows added
// there would fall into its index order and be met by the same loop. Level 0 is a heading and 2 a
// total. The numbers come as text so that an empty string can mean no value.
void TdmEXLClientServices::AddServiceBandRow(int Service, int Level, const std::string& Name,
                                             const std::string& Amount, const std::string& Price,
                                             const std::string& Sum) {
  DS_SRV_BANDS->Append();
  DS_SRV_BANDS->FieldByName("ID_USLUGI")->SetAsInteger(Service);
  DS_SRV_BANDS->FieldByName("BAND_LEVEL")->SetAsInteger(Level);
  DS_SRV_BANDS->FieldByName("SERVICE_NAME")->SetAsString(Name);
  SetNumberText(DS_SRV_BANDS->FieldByName("AMOUNT"), Amount);
  SetNumberText(DS_SRV_BANDS->FieldByName("PRICE"), Price);
  SetNumberText(DS_SRV_BANDS->FieldByName("SUMPRICE"), Sum);
  DS_SRV_BANDS->Post();
}

void TdmEXLClientServices::ExlRepBeforeBuild() {
  // The formats are set while the template still has all its rows. The deletion at the end of this
  // method would shift these addresses.
  SetNumberFormat("F11;F20", "", 2);
  SetNumberFormat("G11;G16;G20;G21", "", 3);
  SetNumberFormat("E20", "", 1);

  // The totals of every client and service, the clients numbered as they
  // first occur.
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const int client = DS->FieldByName("ID")->AsInteger(), service = DS->FieldByName("ID_SERVICE")->AsInteger();
    if (DS_SRV_TOTALS->Locate("ID_CLIENT;ID_USLUGI", VarArrayOf({Variant(client), Variant(service)}))) {
      DS_SRV_TOTALS->Edit();
      DS_SRV_TOTALS->FieldByName("AMOUNT")->SetAsFloat(DS_SRV_TOTALS->FieldByName("AMOUNT")->AsFloat() +
                                                       DS->FieldByName("AMOUNT")->AsFloat());
      DS_SRV_TOTALS->FieldByName("SUMPRICE")->SetAsFloat(DS_SRV_TOTALS->FieldByName("SUMPRICE")->AsFloat() +
                                                         DS->FieldByName("SUMPRICE")->AsFloat());
      DS_SRV_TOTALS->Post();
      continue;
    }
    // A client gets the next number only when none of its services is in the set yet. Rows for
    // clients 7, 7, 9 with services 1, 2, 1 give the numbers 1, 1, 2.
    if (!DS_SRV_TOTALS->Locate("ID_CLIENT", Variant(client))) ++ClientNumber;
    int number = ClientNumber;
    // A known client takes the number from its own earlier line, so the result does not depend on
    // its rows being adjacent.
    if (DS_SRV_TOTALS->Locate("ID_CLIENT", Variant(client)))
      number = DS_SRV_TOTALS->FieldByName("CLIENT_ID_IN_LIST")->AsInteger();
    DS_SRV_TOTALS->Append();
    DS_SRV_TOTALS->FieldByName("CLIENT_ID_IN_LIST")->SetAsInteger(number);
    DS_SRV_TOTALS->FieldByName("ID_CLIENT")->SetAsInteger(client);
    DS_SRV_TOTALS->FieldByName("ID_USLUGI")->SetAsInteger(service);
    DS_SRV_TOTALS->FieldByName("SERVICE_NAME")->SetAsString(DS->FieldByName("SERVICE")->AsString());
    DS_SRV_TOTALS->FieldByName("AMOUNT")->SetAsFloat(DS->FieldByName("AMOUNT")->AsFloat());
    DS_SRV_TOTALS->FieldByName("SUMPRICE")->SetAsFloat(DS->FieldByName("SUMPRICE")->AsFloat());
    DS_SRV_TOTALS->Post();
  }
  // The walk above left DS at its end, so it is put back on the first record for the build.
  DS->First();

  if (ServiceTotals && !DS_2->IsEmpty()) {
    // A heading and a total for every service around its price lines.
    DS_2->First();
    int current = DS_2->FieldByName("ID_USLUGI")->AsInteger();
    std::string previousName = DS_2->FieldByName("SERVICE_NAME")->AsString();
    AddServiceBandRow(current, 0, previousName, "", "", "");
    // The totals start with the values of the first record, and the flag below stops the loop from
    // adding that record twice. With amounts 10 and 20 for one service and 5 for the next, the
    // totals written are 30 and 5.
    double amount = DS_2->FieldByName("AMOUNT")->AsFloat(), sum = DS_2->FieldByName("SUMPRICE")->AsFloat();
    bool first = true;
    for (; !DS_2->Eof(); DS_2->Next()) {
      const int service = DS_2->FieldByName("ID_USLUGI")->AsInteger();
      const std::string name = DS_2->FieldByName("SERVICE_NAME")->AsString();
      // The finished service is closed under previousName, since name already belongs to the next
      // one. The sums are then zeroed, and the current record is added to them further down.
      if (service != current) {
        AddServiceBandRow(current, 2, TranslateAplText(rrstrTotal) + " " + previousName, FloatToStr(amount), "",
                          FloatToStr(sum));
        current = service;
        AddServiceBandRow(current, 0, name, "", "", "");
        amount = sum = 0;
      }
      if (!first) {
        amount += DS_2->FieldByName("AMOUNT")->AsFloat();
        sum += DS_2->FieldByName("SUMPRICE")->AsFloat();
      }
      first = false;
      previousName = name;
      // The name moves to the heading, so the price lines are blanked after it has been read.
      // SERVICE_NAME is not part of the index, so the edit does not move the record and the walk
      // goes on undisturbed.
      DS_2->Edit();
      DS_2->FieldByName("SERVICE_NAME")->SetAsString("");
      DS_2->Post();
    }
    // No change of service follows the last one, so its total is written here.
    AddServiceBandRow(current, 2, TranslateAplText(rrstrTotal) + " " + previousName, FloatToStr(amount), "",
                      FloatToStr(sum));
    // The index of DS_2 puts each added line in its place. Copying the numbers as variants keeps
    // the empty ones null.
    for (DS_SRV_BANDS->First(); !DS_SRV_BANDS->Eof(); DS_SRV_BANDS->Next()) {
      DS_2->Append();
      DS_2->FieldByName("ID_USLUGI")->SetAsInteger(DS_SRV_BANDS->FieldByName("ID_USLUGI")->AsInteger());
      DS_2->FieldByName("SERVICE_NAME")->SetAsString(DS_SRV_BANDS->FieldByName("SERVICE_NAME")->AsString());
      for (const char* f : {"AMOUNT", "PRICE", "SUMPRICE"})
        DS_2->FieldByName(f)->SetValue(DS_SRV_BANDS->FieldByName(f)->Value());
      DS_2->FieldByName("BAND_LEVEL")->SetAsInteger(DS_SRV_BANDS->FieldByName("BAND_LEVEL")->AsInteger());
      DS_2->Post();
    }
  }
  // Each deletion pulls the next row up to 19, so three passes remove template rows 19 to 21,
  // including the line of the block.
  if (!ServiceTotals)
    for (int i = 0; i < 3; ++i) DeleteRow(19);
}

void TdmEXLClientServices::ExlRepFormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                            int Row, int TemplateRow) {
  if (!Band) return;
  // Testing one column and one template row records each footer once. The rows are kept in output
  // order, which ExlRepAfterBuild matches with the client numbers.
  if (Band == FFooterBand && Col == 4 && TemplateRow == FooterTotalsRow) FFooterRows.push_back(Row);
  if (Band->BandType() == xlrbtMasterData && Col == 9)
    FormatByCurrency(*this, Sheet, Row, "E", "E", Value);
}

std::map<int, std::vector<TdmEXLClientServices::TTotalLine>> TdmEXLClientServices::ClientServiceTotals() {
  std::map<int, std::vector<TTotalLine>> lines;
  TField* client = DS_SRV_TOTALS->FieldByName("CLIENT_ID_IN_LIST");
  // Lines are appended in index order, so each client's vector is sorted by service. The line of
  // service 1 is marked because its quantity gets another number format.
  for (DS_SRV_TOTALS->First(); !DS_SRV_TOTALS->Eof(); DS_SRV_TOTALS->Next())
    lines[client->AsInteger()].push_back({DS_SRV_TOTALS->FieldByName("SERVICE_NAME")->AsString(),
                                          DS_SRV_TOTALS->FieldByName("AMOUNT")->AsFloat(),
                                          DS_SRV_TOTALS->FieldByName("SUMPRICE")->AsFloat(),
                                          DS_SRV_TOTALS->FieldByName("ID_USLUGI")->AsInteger() == 1});
  return lines;
}

void TdmEXLClientServices::ExlRepAfterBuild(TWorksheet& Sheet) {
  ClearColumn(Sheet, "I");
  // The totals lines of every client are gathered first and inserted by one
  // edit of the sheet: a long report is not moved once per line.
  TXLRowInserts inserts;
  FTotalLines.clear();
  const auto totals = ClientServiceTotals();
  for (size_t i = 0; i < FFooterRows.size(); ++i) {
    // Footer i, counted from 0, belongs to client number i + 1. This holds only while the report
    // prints the clients in the order in which ExlRepBeforeBuild numbered them.
    const auto client = totals.find(static_cast<int>(i) + 1);
    if (client == totals.end()) continue;
    for (const TTotalLine& line : client->second) {
      // Each insert and its line are added together, so both lists share one index. Footers at
      // rows 12 and 18 with two lines and one line give the inserts 12, 12, 18.
      inserts.Add(FFooterRows[i]);
      FTotalLines.push_back(line);
    }
  }
  inserts.Apply(Sheet);
  for (int i = 0; i < inserts.Lines(); ++i) {
    const TTotalLine& line = FTotalLines[size_t(i)];
    // The row is asked for after Apply, because the noted footer rows do not count the lines
    // inserted above them.
    const std::string r = IntToStr(inserts.Row(i));
    Sheet.Range("D" + r).SetValue(TXLValue(TranslateAplText(rrstrTotal) + " " + line.Service + ":"));
    Sheet.Range("E" + r).SetValue(TXLValue(line.Amount));
    Sheet.Range("G" + r).SetValue(TXLValue(line.Sum));
    SetNumberFormat("G" + r, "", 3);
    SetNumberFormat("E" + r, "", line.Main ? 3 : 1);
  }
  const int inserted = inserts.Lines();
  FTotalLines.clear();
  if (!ServiceTotals) return;
  // The row found does not include the inserted lines, which all lie above the summary, so their
  // count is added: row 40 with 3 lines becomes D43:G43. If no row is found, the block is not
  // written.
  const int row = GetRowInReport(BlockLineRow, GetBandByType(xlrbtSummary, 1));
  if (row > 0) OutTotalDataSet(DS_2, "D" + IntToStr(row + inserted) + ":G" + IntToStr(row + inserted), false);
}
