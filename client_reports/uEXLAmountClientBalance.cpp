/*
 * Builds three client balance reports that share one pattern: the constructor sets up a stored
 * procedure, the fields of DS and the bands, SetItemParams fills the parameters for a client, and
 * ProcessItemData copies the procedure's rows to DS. In each sheet the column right of the visible
 * ones is a helper: its value tells FormatByCurrency how to format the sums of the same row, and
 * the column is cleared once the sheet is built. The first report also filters rows and keeps
 * running sums.
 */
#include "uEXLAmountClientBalance.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

// Sets the parameter when the procedure has it.
void SetIfPresent(TOraStoredProc* Proc, const char* Name, const Variant& Value) {
  // A parameter the procedure does not have is skipped silently, so a misspelt name passes without
  // notice.
  if (TOraParam* p = Proc->FindParam(Name)) p->SetValue(Value);
}

}  // namespace

// --- report 2 -----------------------------------------------------------------------------------------------

TEXLAmountClientBalance::TEXLAmountClientBalance(TComponent* AOwner, TOraSession* ASession,
                                                 const std::string& ASchema, TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  SP_Pl_Inf = new TOraStoredProc(this);
  SP_Pl_Inf->SetName("SP_Pl_Inf");
  SP_Pl_Inf->SetStoredProcName("OWNER.CARD_BALANCE_PACK.PL_INFO");
  AddField(this, DS, "ID_CLIENT", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 120);
  AddField(this, DS, "ID_CURRENCY", ftInteger);
  AddField(this, DS, "DATEOF", ftDateTime)->DisplayFormat = "DD.MM.YY HH:MM:SS";
  AddField(this, DS, "CURRENCY", ftString, 40);
  AddField(this, DS, "OPERATION", ftString, 50);
  AddField(this, DS, "MARK", ftInteger);
  // The three sections apply to positive, negative and zero values: a positive sum shows its plus
  // sign and zero appears as 0.00.
  AddField(this, DS, "SUMPRICE", ftFloat)->DisplayFormat = "+#,###.00;-#,###.00;0.00";
  AddField(this, DS, "PL_INF", ftString, 100);
  AddField(this, DS, "Amount_Add", ftFloat);
  AddField(this, DS, "Amount_Disc", ftFloat);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:J7");
  // The footer of group 1 closes each account (the currency header).
  AddGroup(ExlRep, 1, "A8:J9", "ID_CLIENT");
  // The account header is added by hand because its footer is a band of level 1 while the header
  // has level 2; SetFooter joins the two.
  TEXLReportBand& account = ExlRep->Bands().Add(xlrbtGroupHeader, "A10:J12", 2);
  account.KeyField = "ID_CURRENCY";
  account.SetFooter(&ExlRep->Bands().Add(xlrbtGroupFooter, "A15:K15", 1));
  ExlRep->Bands().Add(xlrbtMasterData, "A13:K13");
  ExlRep->Bands().Add(xlrbtSummary, "A16:J26");
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // Column 11 is K, the helper column. Cells of other columns pass through untouched, and so do
    // calls without a band.
    if (c != 11 || !b) return;
    if (b->BandType() == xlrbtMasterData) FormatByCurrency(*this, s, r, "H", "H", v);
    else if (b->BandType() == xlrbtGroupFooter) {
      // The footer has two sums, in G and I, and both take their format from the same K cell.
      FormatByCurrency(*this, s, r, "G", "G", v);
      FormatByCurrency(*this, s, r, "I", "I", v);
    }
  };
  // Clearing has to wait until the build is over, since OnFormatCell needs the values of K while
  // rows are written.
  ExlRep->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "K"); };
  DoAutoFitColumn = true;
  AutoFitColumn = "G";
}

void TEXLAmountClientBalance::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("AmountClientBalance");
}

void TEXLAmountClientBalance::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{7, 10, 11, 12, 13});
}

void TEXLAmountClientBalance::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // The flag goes to the procedure as the integer 1 or 0.
  SP_Pl_Inf->ParamByName("P_WITH_ACCOUNT_CORRECT")->SetAsInteger(WithAccountCorrect ? 1 : 0);
  SP_Pl_Inf->ParamByName("P_GET_PAYMENT_NAME")->SetAsInteger(GetPaymentName ? 1 : 0);
}

// The running sums of top-ups and write-offs start afresh with each
// account (currency), whether its first row is kept or not.
void TEXLAmountClientBalance::ProcessItemData(TDBItem* Item) {
  // The sums are local, so they also start at zero for each client. An ID_CURRENCY of 0 in the
  // first row causes no reset, which does no harm because the sums are still zero.
  double added = 0, discarded = 0;
  int currency = 0;
  TDataSet* cursor = SP_Pl_Inf;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const int id = static_cast<int>(Num(cursor, "ID_CURRENCY"));
    // Only a change from the previous row is noticed, so the procedure must return the rows of one
    // account together; an account that came back later would start again from zero.
    if (id != currency) {
      currency = id;
      added = discarded = 0;
    }
    const int mark = static_cast<int>(Num(cursor, "MARK"));
    // Marks 1, -1 and 0 each depend on their own switch, while -2 passes whatever the switches
    // say. Any other mark is dropped.
    const bool keep = (mark == 1 && ShowAdd) || (mark == -1 && ShowDisc) || (mark == 0 && ShowComp) || mark == -2;
    if (!keep) continue;
    const double sum = Num(cursor, "SUMPRICE");
    // Only kept rows count. Marks 1, -1, 1 with sums 100, 30, 50 give Amount_Add 100, 100, 150 and
    // Amount_Disc 0, 30, 30; with ShowDisc off the middle row is missing and Amount_Disc stays 0.
    // Rows with mark 0 or -2 repeat the sums reached so far.
    if (mark == 1) added += sum;
    if (mark == -1) discarded += sum;
    DS->Append();
    DS->FieldByName("ID_CLIENT")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("ID_CURRENCY")->SetAsInteger(id);
    DS->FieldByName("DATEOF")->SetValue(cursor->FieldByName("DATEOF")->Value());
    DS->FieldByName("CURRENCY")->SetAsString(Text(cursor, "CURRENCY"));
    DS->FieldByName("OPERATION")->SetAsString(Text(cursor, "OPERATION"));
    DS->FieldByName("MARK")->SetAsInteger(mark);
    DS->FieldByName("SUMPRICE")->SetAsFloat(sum);
    DS->FieldByName("PL_INF")->SetAsString(Text(cursor, "PL_INF"));
    // Each row stores the sums including itself, so the last row of an account holds its totals.
    DS->FieldByName("Amount_Add")->SetAsFloat(added);
    DS->FieldByName("Amount_Disc")->SetAsFloat(discarded);
    DS->Post();
  }
}

// --- report 27 ----------------------------------------------------------------------------------------------

TdmEXLAmountClientBalance4::TdmEXLAmountClientBalance4(TComponent* AOwner, TOraSession* ASession,
                                                       const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                       int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospAmountClientBalance4 = new TOraStoredProc(this);
  ospAmountClientBalance4->SetName("ospAmountClientBalance4");
  ospAmountClientBalance4->SetStoredProcName("OWNER.BALANCEPACK.GET_ACC_CLN_BLNS_4");
  AddField(this, DS, "ID_CLIENT", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 120);
  AddField(this, DS, "id_service", ftInteger);
  AddField(this, DS, "service", ftString, 40);
  AddField(this, DS, "summa_plus", ftFloat);
  AddField(this, DS, "summa_minus", ftFloat);
  // Clients are processed one after another, but the sheet groups by service. The index brings the
  // rows of one service together across clients and orders them by client within it; its first
  // field must stay the key of group 1.
  DS->IndexDefs().Add("DSIndex1", "id_service;ID_CLIENT");
  DS->SetIndexName("DSIndex1");

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:G7");
  // The header range ends at G, while the footer and the detail band reach H because they need the
  // helper column.
  AddGroup(ExlRep, 1, "A9:G9", "id_service", "A13:H13");
  ExlRep->Bands().Add(xlrbtMasterData, "A11:H11");
  ExlRep->Bands().Add(xlrbtSummary, "A15:G21");
  // The texts are translated when a build starts, so they follow the language in force then and
  // not the one at construction.
  ExlRep->OnBeforeBuild = [this](TEXLReport*) {
    SetDictField("SummaryDataInfo1", TranslateAplText(rrstrNote));
    SetDictField("SummaryDataInfo2", TranslateAplText(rrstr_smb_Client));
  };
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // Column 8 is H. Detail rows and the footer of group 1 share one layout, so a single call
    // formats D to F for both.
    if (c == 8 && b && (b->BandType() == xlrbtMasterData || b->DisplayName() == GetGroupFooterName(1)))
      FormatByCurrency(*this, s, r, "D", "F", v);
  };
  // H is emptied only now, after the format of every row has been taken from it.
  ExlRep->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "H"); };
}

void TdmEXLAmountClientBalance4::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("AmountClientBalance4");
}

void TdmEXLAmountClientBalance4::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 12});
}

void TdmEXLAmountClientBalance4::Prepare() {
  // Drops the summary left by an earlier run before the base prepares the new one.
  SummarySet.reset();
  TEXLBaseAmountRep::Prepare();
}

// The procedure names the period, the kind and the client its own way.
void TdmEXLAmountClientBalance4::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // These four names are tried in addition to whatever the base has set, and a name the procedure
  // lacks is ignored.
  SetIfPresent(ospAmountClientBalance4, "P_DATE_OF_START", Variant(BeginDate));
  SetIfPresent(ospAmountClientBalance4, "P_DATE_OF_END", Variant(EndDate));
  SetIfPresent(ospAmountClientBalance4, "P_WHO", Variant(Who));
  SetIfPresent(ospAmountClientBalance4, "P_ID_CLIENT", Variant(Item->GetID()));
  // P_WITH_CORR is not optional: it is used without a null check, so the procedure must have it.
  ospAmountClientBalance4->ParamByName("P_WITH_CORR")->SetAsFloat(WithCorr ? 1 : 0);
}

void TdmEXLAmountClientBalance4::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospAmountClientBalance4;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("ID_CLIENT")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    // The service number is cut to an integer, as it is the group key and the first field of the
    // index.
    DS->FieldByName("id_service")->SetAsInteger(static_cast<int>(Num(cursor, "id_service")));
    DS->FieldByName("service")->SetAsString(Text(cursor, "service"));
    // Both sums pass through Num and are stored as plain numbers.
    DS->FieldByName("summa_plus")->SetAsFloat(Num(cursor, "summa_plus"));
    DS->FieldByName("summa_minus")->SetAsFloat(Num(cursor, "summa_minus"));
    DS->Post();
  }
}

// --- report 28 ----------------------------------------------------------------------------------------------

TdmEXLAmountClientTurnOver2::TdmEXLAmountClientTurnOver2(TComponent* AOwner, TOraSession* ASession,
                                                         const std::string& ASchema, TDataSet* ADataSet, int X,
                                                         int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospClientTurnOver2 = new TOraStoredProc(this);
  ospClientTurnOver2->SetName("ospClientTurnOver2");
  ospClientTurnOver2->SetStoredProcName("OWNER.BALANCEPACK.GET_ACC_CLN_TRNOVER_2");
  AddField(this, DS, "ID_CLIENT", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 120);
  AddField(this, DS, "date_of", ftDateTime);
  AddField(this, DS, "service", ftString, 40);
  AddField(this, DS, "currency", ftString, 40);
  AddField(this, DS, "summa_plus", ftFloat);
  AddField(this, DS, "summa_minus", ftFloat);
  AddField(this, DS, "ID_USLUGI", ftInteger);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:I7");
  // There are no groups, so each row of DS becomes one detail line. J, the tenth column, lies
  // outside the title and summary ranges and serves as the helper.
  ExlRep->Bands().Add(xlrbtMasterData, "A9:J9");
  ExlRep->Bands().Add(xlrbtSummary, "A11:I16");
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // Only detail rows hold sums to format, in G and H; the check for a band comes before its type
    // is read.
    if (c == 10 && b && b->BandType() == xlrbtMasterData) FormatByCurrency(*this, s, r, "G", "H", v);
  };
  // J can be cleared only after the last detail row has been formatted from it.
  ExlRep->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "J"); };
}

void TdmEXLAmountClientTurnOver2::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("ClientTurnOver2");
}

void TdmEXLAmountClientTurnOver2::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // Extends the groups found in ResGroups, so the call of the base has to come before it.
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 4, 13});
}

void TdmEXLAmountClientTurnOver2::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // The period, Who and the client are set only where the procedure knows the name.
  SetIfPresent(ospClientTurnOver2, "P_DATE_OF_START", Variant(BeginDate));
  SetIfPresent(ospClientTurnOver2, "P_DATE_OF_END", Variant(EndDate));
  SetIfPresent(ospClientTurnOver2, "P_WHO", Variant(Who));
  SetIfPresent(ospClientTurnOver2, "P_ID_CLIENT", Variant(Item->GetID()));
  // Unlike the four above, this parameter must exist in the procedure.
  ospClientTurnOver2->ParamByName("P_WITH_CORR")->SetAsFloat(WithCorr ? 1 : 0);
}

void TdmEXLAmountClientTurnOver2::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospClientTurnOver2;
  // This class sets no index on DS here, so the rows of a client are added in the order the
  // procedure returns them.
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("ID_CLIENT")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("date_of")->SetValue(cursor->FieldByName("date_of")->Value());
    DS->FieldByName("service")->SetAsString(Text(cursor, "service"));
    DS->FieldByName("currency")->SetAsString(Text(cursor, "currency"));
    // The sums are copied as raw values, so a null stays null in DS; a plain number could not keep
    // that difference.
    DS->FieldByName("summa_plus")->SetValue(cursor->FieldByName("summa_plus")->Value());
    DS->FieldByName("summa_minus")->SetValue(cursor->FieldByName("summa_minus")->Value());
    DS->FieldByName("ID_USLUGI")->SetAsInteger(static_cast<int>(Num(cursor, "ID_USLUGI")));
    DS->Post();
  }
}
