/*
 * Builds the tariff turnover reports, eight variants that differ in the order and depth of
 * grouping by client, service and outlet. A constant layout record gives a variant its procedure,
 * sheet, bands, group keys and format columns, and one module class turns it into dataset fields,
 * bands and callbacks. Prepare recreates DS and counts the items; for a tariff, SetItemParams
 * fills the parameters and ProcessItemData copies the cursor into DS. During the build the service
 * id in a helper column selects the quantity format, and the column is emptied afterwards. A new
 * variant thus needs a layout and a constructor, not new logic.
 */
#include "uEXLBaseRep_RebateDesk.h"

#include "LangPack.h"
#include "SysUtils.h"
#include "uComFunctions.h"
#include "uDTarifWords.h"
#include "uParams.h"
#include "uRebateDeskTexts.h"

// ---------------------------------------------------------------------------
// The base

TEXLBaseRep_RebateDesk::TEXLBaseRep_RebateDesk(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseMGComReport_ZKDM(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  DS = new TClientDataSet(this);
  DS->SetName("DS");
}

void TEXLBaseRep_RebateDesk::AfterCreate() {
  TEXLBaseMGComReport_ZKDM::AfterCreate();
  // Reset on creation, so a caller that wants another value must set it after AfterCreate and
  // before the items are counted.
  SeparateFixPrice = 0;
  SetTemplateFile("RebateDesk_Report.xlsx");
  SetDictField("DateCaption", "");
}

void TEXLBaseRep_RebateDesk::Prepare() {
  TEXLBaseMGComReport_ZKDM::Prepare();
  DS->Close();
  // DS is created only if it has fields or the report reads from it. A module that does not use DS
  // skips this, as a client dataset without field definitions cannot be created.
  if (DS->FieldCount() > 0 || (EXLReport && EXLReport->DataSet() == DS)) DS->CreateDataSet();
  DoCountData();
  Screen->Cursor = crDefault;
}

// Later code reads the keys by position: 0 is the id sent to the query, 2 the full name and 3 the
// description. A new key belongs at the end, or those indexes shift.
std::unique_ptr<TDBItem> TEXLBaseRep_RebateDesk::MakeItem(TDataSet*, TDataSet* ADataSet) {
  auto field = [ADataSet](const char* Name) { return ADataSet->FieldByName(Name); };
  const Variant keys = VarArrayOf({field("ID_DTARIF")->AsFloat(), field("NAME")->AsString(),
                                   field("FULLNAME")->AsString(), field("DESCRIPTION")->AsString(),
                                   field("COMP_ROUND")->AsString(), field("COMP_TYPE")->AsString(),
                                   field("COMP_SEND_SELF")->AsInteger(), field("COMP_SEND_FORIENG")->AsInteger(),
                                   field("ID_DTARIF_PARAM")->AsFloat()});
  return TDBItem::CreateWithName(
      keys, AnsiLowerCase(TranslateAplText(rdt::rstr_tarif)) + " " + field("FULLNAME")->AsString());
}

void TEXLBaseRep_RebateDesk::SetSummaryInfo() {
  TEXLBaseMGComReport_ZKDM::SetSummaryInfo();
  SummarySet.set(15);
}

// A parameter is set only if the item's query has it, so modules with different queries can share
// this method. Overrides call it first and then add their own parameters.
void TEXLBaseRep_RebateDesk::SetItemParams(TDBItem* Item) {
  TEXLBaseMGComReport_ZKDM::SetItemParams(Item);
  TCustomOraQuery* query = GetWorkQuery();
  if (TOraParam* p = query->FindParam("P_ID_DTARIF")) p->SetAsFloat(Item->Keys[0].AsDouble());
  if (TOraParam* p = query->FindParam("P_START")) p->SetAsDateTime(BeginDate);
  if (TOraParam* p = query->FindParam("P_FINISH")) p->SetAsDateTime(EndDate);
  if (TOraParam* p = query->FindParam("P_SEP_FIX_PRICE")) p->SetAsInteger(SeparateFixPrice);
}

// ---------------------------------------------------------------------------
// The modules

TEXLRebateDeskTurnover::TEXLRebateDeskTurnover(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                               TDataSet* ADataSet, const TDTarifTurnoverLayout& ALayout)
    : TEXLBaseRep_RebateDesk(AOwner, ASession, ASchema, ADataSet), Layout(ALayout) {
  // Creates a field owned by the module and attaches it to DS; the set must be complete before
  // Prepare creates the dataset.
  auto add = [this](const char* Name, TFieldType Type, int Size = 0) {
    TField* field = CreateFieldOfType(this, Type, Size);
    field->SetFieldName(Name);
    field->SetDataSet(DS);
  };
  add("ID_DTARIF", ftFloat);
  add("DTARIF_FULLNAME", ftString, 500);
  add("DTARIF_DESCR", ftString, 500);
  // ProcessItemData tests the same flag before it writes these two fields. The conditions must
  // stay equal, or FieldByName would fail on a missing column.
  if (Layout.WithClients) {
    add("CLIENT_FIELDFORFIND", ftString, 100);
    add("CLIENT_FULLNAME", ftString, 200);
  }
  add("SERVICE_ID", ftFloat);
  add("SERVICE_NAME", ftString, 100);
  add("POS_FIELDFORFIND", ftString, 100);
  add("POS_FULLNAME", ftString, 200);
  add("AMOUNT", ftFloat);
  add("SUMPRICE", ftFloat);

  spTurnover = new TOraStoredProc(this);
  spTurnover->SetName("spTurnover");
  spTurnover->SetStoredProcName(std::string("OWNER.REBATEDESK_PACK.") + Layout.Procedure);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, Layout.Title);
  // Links a group header to the footer of the same number. The numbers run from the outermost
  // level, the tariff, inwards.
  auto group = [this](int Number, const char* Header, const char* Key, const char* Footer) {
    TEXLReportBand& header = ExlRep->Bands().Add(xlrbtGroupHeader, Header, Number);
    header.KeyField = Key;
    header.SetFooter(&ExlRep->Bands().Add(xlrbtGroupFooter, Footer, Number));
  };
  group(1, Layout.Group1, "ID_DTARIF", Layout.Footer1);
  group(2, Layout.Group2, Layout.Group2Field, Layout.Footer2);
  // A null Group3Field marks a two-level layout; its Group3 and Footer3 are null as well and must
  // not reach the band list.
  if (Layout.Group3Field) group(3, Layout.Group3, Layout.Group3Field, Layout.Footer3);
  ExlRep->Bands().Add(xlrbtMasterData, Layout.Detail);
  ExlRep->Bands().Add(xlrbtSummary, Layout.Summary);
  ExlRep->OnBeforeBuild = [this](TEXLReport*) { SetNumberFormat(Layout.CostRange, "", 3); };
  // Cells of every band are passed on, because FormatCell also treats some group footers and
  // chooses the bands itself.
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    FormatCell(b, v, s, c, r);
  };
}

// The flags have served FormatCell by now, so the helper column is emptied; a FlagColumn of "O"
// gives the range "O:O".
void TEXLRebateDeskTurnover::DoAfterBuild(TEXLReport* Sender, TWorksheet& Sheet, int Row, int Col) {
  const std::string flag = Layout.FlagColumn;
  Sheet.Range(flag + ":" + flag).ClearContents();
  TEXLBaseRep_RebateDesk::DoAfterBuild(Sender, Sheet, Row, Col);
}

void TEXLRebateDeskTurnover::AfterCreate() {
  // The report and its dataset are assigned before the inherited AfterCreate, so they are in place
  // while it runs. Prepare later compares this dataset with DS.
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseRep_RebateDesk::AfterCreate();
  ExlRep->SetTemplSheet(Layout.Sheet);
  // The items open the procedure themselves.
  OpenModes = TOpenModes{omOpen};
}

void TEXLRebateDeskTurnover::AddResFields() {
  TEXLBaseRep_RebateDesk::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 4, 9, 10, 11});
}

void TEXLRebateDeskTurnover::SetSummaryInfo() {
  TEXLBaseRep_RebateDesk::SetSummaryInfo();
  SummarySet.set(6);
  // The client flag of the summary is raised only for layouts that have client columns.
  if (Layout.WithClients) SummarySet.set(8);
}

// The client type is read anew for each run, so a changed report parameter takes effect; with no
// parameter list or no such entry it is 0.
void TEXLRebateDeskTurnover::BeforePrepare() {
  TEXLBaseRep_RebateDesk::BeforePrepare();
  TMyParam* param = ReportParams ? ReportParams->FindParam("CLNTOfDTar") : nullptr;
  PTypeClient = param ? param->GetAsInteger() : 0;
}

void TEXLRebateDeskTurnover::SetItemParams(TDBItem* Item) {
  TEXLBaseRep_RebateDesk::SetItemParams(Item);
  // Set directly on spTurnover, and required: each layout's procedure must have this parameter, as
  // ParamByName raises an error when it is missing.
  spTurnover->ParamByName("PTYPE_CLIENT")->SetAsInteger(PTypeClient);
}

void TEXLRebateDeskTurnover::ProcessItemData(TDBItem* Item) {
  TEXLBaseRep_RebateDesk::ProcessItemData(Item);
  TDataSet* cursor = spTurnover;
  // Prepared once ahead of the loop, with a space in place of CR LF, because each row of the
  // tariff repeats the same text.
  const std::string description = StringReplace(Item->Keys[3].AsString(), "\r\n", " ");
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    auto in = [cursor](const char* Name) { return cursor->FieldByName(Name); };
    DS->Append();
    DS->FieldByName("ID_DTARIF")->SetAsFloat(Item->Keys[0].AsDouble());
    DS->FieldByName("DTARIF_FULLNAME")->SetAsString(Item->Keys[2].AsString());
    DS->FieldByName("DTARIF_DESCR")->SetAsString(description);
    if (Layout.WithClients) {
      // The group key combines WHO with the client id, so equal ids under different WHO values do
      // not fall into one group. The readable caption is a separate field, such as "[15] Name" for
      // client 15.
      DS->FieldByName("CLIENT_FIELDFORFIND")->SetAsString(MakeClientRowKey(in("WHO")->AsFloat(), in("CLIENT_ID")->AsFloat()));
      DS->FieldByName("CLIENT_FULLNAME")->SetAsString("[" + in("CLIENT_ID")->AsString() + "] " +
                                                      in("CLIENT_NAME")->AsString());
    }
    DS->FieldByName("SERVICE_ID")->SetValue(in("SERVICE_ID")->Value());
    DS->FieldByName("SERVICE_NAME")->SetValue(in("SERVICE_NAME")->Value());
    // The outlet key is likewise made of two parts, the emitent id and the outlet id.
    DS->FieldByName("POS_FIELDFORFIND")->SetAsString(MakePOSRowKey(in("POS_EMITENT_ID")->AsFloat(), in("POS_ID")->AsFloat()));
    DS->FieldByName("POS_FULLNAME")->SetValue(in("POS_FULLNAME")->Value());
    DS->FieldByName("AMOUNT")->SetValue(in("AMOUNT")->Value());
    DS->FieldByName("SUMPRICE")->SetValue(in("SUMPRICE")->Value());
    DS->Post();
  }
}

// The lines of one service: the money service shows its quantity with the
// cost digits, the others with the amount digits.
void TEXLRebateDeskTurnover::FormatCell(TEXLReportBand* Band, const Variant& Value, TWorksheet& Sheet, int Col,
                                        int Row) {
  // Acts only when the flag cell itself is written; the quantity cell it formats is in the same
  // row.
  if (!Band || Col != GetColumnNumber(Layout.FlagColumn)) return;
  bool formatted = Band->BandType() == xlrbtMasterData;
  // Detail rows are formatted in any case, a footer only if its bit is set. With F2 | F3, that is
  // 4 + 8 = 12, group 1 tests bit 2 and fails, while groups 2 and 3 test 4 and 8 and pass if the
  // band's name matches.
  for (int group = 1; group <= 3 && !formatted; ++group)
    formatted = (Layout.FormattedFooters & (1 << group)) && Band->DisplayName() == GetGroupFooterName(group);
  if (!formatted) return;
  const bool money = VarToStr(Value) == "1";
  Sheet.Cells(Row, GetColumnNumber(Layout.AmountColumn)).SetNumberFormat(money ? GetCostFormat() : GetAmountFormat());
}

namespace {

// The bit number equals the group number, as the loop in FormatCell shifts by it.
constexpr int F2 = 1 << 2, F3 = 1 << 3;

// Three levels: group headers 10-11, 13, 15, detail 17 (flag O, amount I).
constexpr TDTarifTurnoverLayout Three(const char* Procedure, const char* Sheet, const char* Group2, const char* Group3,
                                      const char* Footer3, const char* Footer2, int Formatted) {
  // The values are positional and must follow the order of the structure's fields. Footers are
  // listed from the innermost outwards, so Footer3 stands before Footer2 and the tariff footer
  // A24:N25 comes last.
  return {Procedure, Sheet, true, Group2, Group3, "A1:O8", "A10:N11", "A13:N13", "A15:N15", "A17:O17",
          Footer3, Footer2, "A24:N25", "A27:N40", "J17:J28", "O", "I", Formatted};
}

// Services are the detail level here, so a footer sums different services and has no single flag;
// the mask is 0 and the footers stop at column N.
const TDTarifTurnoverLayout OfClient_POS_SRV = Three("DTrfBlns_CL_POS_SRV", "DTarifTurnOver_CLNT_POS_SRV",
                                                     "CLIENT_FIELDFORFIND", "POS_FIELDFORFIND", "A19:N19", "A21:N22", 0);
// The service is the third level, so its footer covers one service and can follow that service's
// format. For this the footer range reaches O, where the flag stands.
const TDTarifTurnoverLayout OfClient_SRV_POS = Three("DTrfBlns_CL_SRV_POS", "DTarifTurnOver_CLNT_SRV_POS",
                                                     "CLIENT_FIELDFORFIND", "SERVICE_ID", "A19:O19", "A21:N22", F3);
const TDTarifTurnoverLayout OfPOS_SRV_CL = Three("DTRFBLNS_POS_SRV_CL", "DTarifTurnOver_POS_SRV_CL",
                                                 "POS_FIELDFORFIND", "SERVICE_ID", "A19:O19", "A21:N22", F3);
// Services are again the detail, hence no formatted footers.
const TDTarifTurnoverLayout OfPOS_CL_SRV = Three("DTRFBLNS_POS_CL_SRV", "DTarifTurnOver_POS_CL_SRV",
                                                 "POS_FIELDFORFIND", "CLIENT_FIELDFORFIND", "A19:N19", "A21:N22", 0);
// With the service as the second level, both inner footers belong to a single service. Both ranges
// therefore extend to O and both bits are set.
const TDTarifTurnoverLayout OfSRV_POS_CL = Three("DTRFBLNS_SRV_POS_CL", "DTarifTurnOver_SRV_POS_CL", "SERVICE_ID",
                                                 "POS_FIELDFORFIND", "A19:O19", "A21:O22", F2 | F3);
const TDTarifTurnoverLayout OfSRV_CL_POS = Three("DTRFBLNS_SRV_CL_POS", "DTarifTurnOver_SRV_CL_POS", "SERVICE_ID",
                                                 "CLIENT_FIELDFORFIND", "A19:O19", "A21:O22", F2 | F3);
// Two levels: group headers 10-11 and 13, detail 15 (flag N, amount H).
const TDTarifTurnoverLayout OfPOS_SRV = {"DTRFBLNS_POS_SRV", "DTarifTurnOver_POS_SRV", false, "POS_FIELDFORFIND",
                                         nullptr, "A1:N8", "A10:M11", "A13:M13", nullptr, "A15:N15", nullptr,
                                         "A17:M17", "A19:M20", "A22:M35", "I15:I23", "N", "H", 0};
// The service group's footer A17:N18 includes flag column N and has its bit set; in the layout
// above, services are the detail and its footer ends at M.
const TDTarifTurnoverLayout OfSRV_POS = {"DTRFBLNS_SRV_POS", "DTarifTurnOver_SRV_POS", false, "SERVICE_ID",
                                         nullptr, "A1:N8", "A10:M11", "A13:M13", nullptr, "A15:N15", nullptr,
                                         "A17:N18", "A20:M21", "A23:M36", "I15:I24", "N", "H", F2};

}  // namespace

// The three integer arguments are accepted for the common constructor signature and ignored, so
// the base constructor falls back on its own defaults for them.
#define ZK_DTARIF_TURNOVER(Name, Layout)                                                                   \
  Name::Name(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet, int, \
             int, int)                                                                                     \
      : TEXLRebateDeskTurnover(AOwner, ASession, ASchema, ADataSet, Layout) {}

// The suffix of a class name and its layout gives the grouping order below the tariff, with the
// last part as the detail level. Pairing a class with another layout would compile and silently
// produce the other report.
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfClient_POS_SRV, OfClient_POS_SRV)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfClient_SRV_POS, OfClient_SRV_POS)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfPOS_SRV, OfPOS_SRV)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfPOS_SRV_CL, OfPOS_SRV_CL)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfPOS_CL_SRV, OfPOS_CL_SRV)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfSRV_POS, OfSRV_POS)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfSRV_POS_CL, OfSRV_POS_CL)
ZK_DTARIF_TURNOVER(TEXLRebateDesk_OfSRV_CL_POS, OfSRV_CL_POS)
