/*
 * Lists the money movements of each client by account, with consecutive movements of one kind
 * merged into one line between the opening and closing balances. ProcessItemData works in two
 * passes: it copies the client's cursor into DS, giving each row a run number and its account's
 * balances, then folds the rows of a run into one line of DS_2. DS is emptied after each client,
 * while DS_2 gathers the lines of the whole report and feeds the sheet. RunNumber links the two
 * sets and therefore keeps counting from one client to the next.
 */
#include "uEXLAmountClientBalance3.h"

#include <cmath>
#include <map>

#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TdmEXLAmountClientBalance3::TdmEXLAmountClientBalance3(TComponent* AOwner, TOraSession* ASession,
                                                       const std::string& ASchema, TDataSet* ADataSet, int X, int Y,
                                                       int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospBalance = new TOraStoredProc(this);
  ospBalance->SetName("ospBalance");
  ospBalance->SetStoredProcName("OWNER.BALANCEPACK.BALANCE_OF_CLIENT");
  ospAmountClientBalance3 = new TOraStoredProc(this);
  ospAmountClientBalance3->SetName("ospAmountClientBalance3");
  ospAmountClientBalance3->SetStoredProcName("OWNER.BALANCEPACK.AMOUNT_CLIENT_BALANCE_3");
  // DS holds the single movements of the client being processed and is just a working set; the
  // sheet does not read it.
  AddField(this, DS, "ID_CLIENT", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 120);
  AddField(this, DS, "ID_CURRENCY", ftInteger);
  AddField(this, DS, "DATEOF", ftDateTime)->DisplayFormat = "DD.MM.YYYY HH:NN:SS";
  AddField(this, DS, "CURRENCY", ftString, 50);
  AddField(this, DS, "OPERATION", ftString, 50);
  AddField(this, DS, "SUMPRICE", ftFloat)->DisplayFormat = "+#,###.00;-#,###.00;0.00";
  AddField(this, DS, "BALANCE_IN", ftFloat);
  AddField(this, DS, "BALANCE_OUT", ftFloat);
  AddField(this, DS, "RECORD_ID", ftInteger);

  DS_2 = new TClientDataSet(this);
  DS_2->SetName("DS_2");
  AddField(this, DS_2, "ID", ftInteger);
  AddField(this, DS_2, "NAME", ftString, 120);
  AddField(this, DS_2, "ID_CURRENCY", ftInteger);
  // Text here, though DS keeps a date: a merged line shows a span of two moments. Text of this
  // kind need not sort by time, so the index uses RECORD_ID instead.
  AddField(this, DS_2, "DATEOF", ftString, 50);
  AddField(this, DS_2, "CURRENCY", ftString, 50);
  AddField(this, DS_2, "OPERATION", ftString, 50);
  AddField(this, DS_2, "SUMPRICE", ftFloat);
  AddField(this, DS_2, "BALANCE_IN", ftFloat);
  AddField(this, DS_2, "BALANCE_OUT", ftFloat);
  AddField(this, DS_2, "RECORD_ID", ftInteger);

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:G7");
  // Group keys are field names of DS_2, hence ID and not ID_CLIENT. The account group lies inside
  // the client group, and its footer in rows 15 to 17 comes before the client's in row 18.
  AddGroup(ExlRep, 1, "A9:G9", "ID", "A18:G18");
  AddGroup(ExlRep, 2, "A11:G11", "ID_CURRENCY", "A15:H17");
  // This band and the account footer reach to H, one column further than the others, because the
  // format handler takes its value from there.
  ExlRep->Bands().Add(xlrbtMasterData, "A13:H13");
  ExlRep->Bands().Add(xlrbtSummary, "A19:G30");
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // Column 8 is H, a helper column: its value is handed to FormatByCurrency for the money cells
    // of the same row. A movement line has one such cell, F; an account footer has two, D and F.
    if (c != 8 || !b) return;
    if (b->BandType() == xlrbtMasterData) FormatByCurrency(*this, s, r, "F", "F", v);
    else if (b->DisplayName() == GetGroupFooterName(2)) {
      FormatByCurrency(*this, s, r, "D", "D", v);
      FormatByCurrency(*this, s, r, "F", "F", v);
    }
  };
  // H can be cleared only after the build, since the handler above needs its values while cells
  // are being written.
  ExlRep->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "H"); };
  DoAutoFitColumn = true;
  AutoFitColumn = "E";
}

void TdmEXLAmountClientBalance3::AfterCreate() {
  EXLReport = ExlRep;
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("AmountClientBalance3");
  // The merged lines come out by client, account and run, as the groups
  // of the sheet need them.
  DS_2->IndexDefs().Add("DS2Index", "ID;ID_CURRENCY;RECORD_ID");
  // The index is defined and selected before CreateDataSet, so that it is created together with
  // the set. Without this order of lines the groups of the sheet would break up.
  DS_2->SetIndexName("DS2Index");
  DS_2->CreateDataSet();
  ExlRep->SetDataSet(DS_2);
  RunNumber = 0;
  // Replaces the E set in the constructor.
  AutoFitColumn = "D";
}

void TdmEXLAmountClientBalance3::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 10, 11, 12, 13});
}

void TdmEXLAmountClientBalance3::Prepare() {
  // A summary set left by an earlier call is dropped before the base Prepare runs.
  SummarySet.reset();
  TEXLBaseAmountRep::Prepare();
}

void TdmEXLAmountClientBalance3::ProcessItemData(TDBItem* Item) {
  // Expects the procedure to have been run for this client already; an empty cursor adds no lines.
  TDataSet* cursor = ospAmountClientBalance3;
  const int client = static_cast<int>(std::lround(Item->GetID()));
  std::string lastOperation;
  int currency = cursor->IsEmpty() ? 0 : static_cast<int>(Num(cursor, "ID_CURRENCY"));
  double balanceIn = 0, balanceOut = 0;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const std::string operation = Text(cursor, "OPERATION");
    const int id = static_cast<int>(Num(cursor, "ID_CURRENCY"));
    // A change of operation or of account starts a new run. Two top-ups, a write-off and another
    // top-up on one account make three runs, since equal operations merge just when they are
    // neighbours.
    if (operation != lastOperation || id != currency) {
      // Not reset per client: DS_2 is searched by run number alone, so a number used again would
      // add one client's movements to another's line.
      ++RunNumber;
      lastOperation = operation;
      currency = id;
    }
    // The balances are fetched once per account, when its first row appears. Later rows reuse the
    // two local variables, which hold the last account fetched, so the cursor must deliver the
    // rows of an account together.
    if (!DS->Locate("ID_CURRENCY;ID_CLIENT", VarArrayOf({Variant(id), Variant(client)}))) {
      ospBalance->ParamByName("P_CLIENT_ID")->SetAsFloat(Item->GetID());
      ospBalance->ParamByName("P_WHO")->SetAsFloat(Who);
      ospBalance->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
      ospBalance->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
      // At this point currency equals id: either they were equal already or the run check above
      // has just made them so.
      ospBalance->ParamByName("P_SERVICE_ID")->SetAsFloat(currency);
      ospBalance->ParamByName("P_BALANCE_TYPE")->SetAsFloat(1);
      ospBalance->ParamByName("P_ONLY_ACCOUNT")->SetAsFloat(0);
      ospBalance->ParamByName("P_IS_PROCESSING")->SetAsFloat(0);
      ospBalance->ExecProc();
      balanceIn = ospBalance->ParamByName("P_AMOUNT_ON_BEGIN")->AsFloat();
      balanceOut = ospBalance->ParamByName("P_AMOUNT_ON_END")->AsFloat();
    }
    DS->Append();
    DS->FieldByName("ID_CLIENT")->SetAsInteger(client);
    DS->FieldByName("CLIENT_NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("ID_CURRENCY")->SetAsInteger(id);
    DS->FieldByName("DATEOF")->SetValue(cursor->FieldByName("DATEOF")->Value());
    DS->FieldByName("CURRENCY")->SetAsString(Text(cursor, "CURRENCY"));
    DS->FieldByName("OPERATION")->SetAsString(operation);
    DS->FieldByName("SUMPRICE")->SetAsFloat(Num(cursor, "SUMPRICE"));
    DS->FieldByName("BALANCE_IN")->SetAsFloat(balanceIn);
    DS->FieldByName("BALANCE_OUT")->SetAsFloat(balanceOut);
    DS->FieldByName("RECORD_ID")->SetAsInteger(RunNumber);
    DS->Post();
  }
  // Each run becomes one line: its total, from its first to its last moment.
  std::map<int, std::string> firstMoment;
  // Movements of 100 and 50 in run 1 and of -30 in run 2 give two lines: 150 with a span of dates,
  // and -30 with a single moment.
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const int run = DS->FieldByName("RECORD_ID")->AsInteger();
    const std::string moment = FormatDateTime(DateTimeFormat, DS->FieldByName("DATEOF")->AsDateTime());
    if (DS_2->Locate("RECORD_ID", Variant(run))) {
      DS_2->Edit();
      // Only the amount is added up. The balances belong to the account and not to the movement,
      // so those of the run's first row stay.
      DS_2->FieldByName("SUMPRICE")->SetAsFloat(DS_2->FieldByName("SUMPRICE")->AsFloat() +
                                                DS->FieldByName("SUMPRICE")->AsFloat());
      // Rewritten for each further row, so the span ends at the last row of the run that DS
      // delivers.
      DS_2->FieldByName("DATEOF")->SetAsString(firstMoment[run] + " - " + moment);
      DS_2->Post();
    } else {
      firstMoment[run] = moment;
      DS_2->Append();
      DS_2->FieldByName("ID")->SetAsInteger(DS->FieldByName("ID_CLIENT")->AsInteger());
      DS_2->FieldByName("NAME")->SetAsString(DS->FieldByName("CLIENT_NAME")->AsString());
      DS_2->FieldByName("ID_CURRENCY")->SetAsInteger(DS->FieldByName("ID_CURRENCY")->AsInteger());
      DS_2->FieldByName("DATEOF")->SetAsString(moment);
      DS_2->FieldByName("CURRENCY")->SetAsString(DS->FieldByName("CURRENCY")->AsString());
      DS_2->FieldByName("OPERATION")->SetAsString(DS->FieldByName("OPERATION")->AsString());
      DS_2->FieldByName("SUMPRICE")->SetAsFloat(DS->FieldByName("SUMPRICE")->AsFloat());
      DS_2->FieldByName("BALANCE_IN")->SetAsFloat(DS->FieldByName("BALANCE_IN")->AsFloat());
      DS_2->FieldByName("BALANCE_OUT")->SetAsFloat(DS->FieldByName("BALANCE_OUT")->AsFloat());
      DS_2->FieldByName("RECORD_ID")->SetAsInteger(run);
      DS_2->Post();
    }
  }
  // The next client must start with an empty DS, or the second pass would add these movements to
  // DS_2 again.
  DS->EmptyDataSet();
}
