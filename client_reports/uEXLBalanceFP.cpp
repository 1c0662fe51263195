/*
 * Turns the movement rows of a client into one DS record per balance, keyed by LINK_GUID, and then
 * removes the balances that came to zero. ProcessItemData adds later movements to the record
 * already there, except that a move of the whole rest gets its own record, whose LINK names the
 * balance it went to. The closing cleanup follows those links backwards. SUM is the working rest
 * that both the move test and the cleanup rely on. DS is shared by the clients, so searches and
 * cleanup run over the records of earlier ones too.
 */
#include "uEXLBalanceFP.h"

#include <cmath>

#include "Decimal.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {
// Currency values keep four decimal places.
double Cur(double Value) { return RoundHalfAway(Value, 4); }
}  // namespace

TEXLBalanceFP::TEXLBalanceFP(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                             TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospBalanceFP = new TOraStoredProc(this);
  ospBalanceFP->SetName("ospBalanceFP");
  ospBalanceFP->SetStoredProcName("OWNER.BALANCEPACK.GET_BALANCE_FP");
  ospGetClientBalance = new TOraStoredProc(this);
  ospGetClientBalance->SetName("ospGetClientBalance");
  ospGetClientBalance->SetStoredProcName("OWNER.BALANCEPACK.BALANCE_OF_CLIENT");
  AddField(this, DS, "CLN_ID", ftInteger);
  AddField(this, DS, "CLN_NAME", ftString, 255);
  AddField(this, DS, "LINK_GUID", ftString, 32);
  AddField(this, DS, "SERVICE_ID", ftFloat);
  AddField(this, DS, "SERVICE_NAME", ftString, 40);
  AddField(this, DS, "DATE_RECORD", ftDateTime);
  for (const char* name : {"PRICE", "AMOUNT"}) AddField(this, DS, name, ftFloat);
  AddField(this, DS, "SUMMA", ftCurrency);
  for (const char* name : {"REALIZ", "AMOUNT_END"}) AddField(this, DS, name, ftFloat);
  AddField(this, DS, "SUM_END", ftCurrency);
  AddField(this, DS, "SUM", ftCurrency);
  AddField(this, DS, "LINK", ftString, 32);
  AddField(this, DS, "balance", ftCurrency);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:K8");
  AddGroup(exlrptMain, 1, "A10:K10", "CLN_ID", "A13:K13");
  exlrptMain->Bands().Add(xlrbtMasterData, "A12:K12");
  exlrptMain->Bands().Add(xlrbtSummary, "A15:K22");
  for (const char* name : {"Date", "BALANCE", "BALANCE_SUM"}) exlrptMain->Dictionary().Add(name);
  exlrptMain->OnBeforeBuild = [this](TEXLReport*) {
    SetNumberFormat("E12;H12;I12", "", 1);
    SetNumberFormat("F12", "", 2);
    SetNumberFormat("J10;G12;J12;J13", "", 3);
  };
}

void TEXLBalanceFP::AfterCreate() {
  EXLReport = exlrptMain;
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetDataSet(DS);
  exlrptMain->SetTemplSheet("BalanceFP");
}

void TEXLBalanceFP::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // Extends the groups set by the base call, so it has to come after it.
  SetResGroups(ResGroups + TCaptionGroups{1, 10, 11, 12, 13, 14});
}

void TEXLBalanceFP::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // The query and the caption take the same BalanceDate, which therefore has to be set before the
  // items are processed.
  ospBalanceFP->ParamByName("P_DATE_OF")->SetAsDateTime(BalanceDate);
  SetDictField("Date", DateTimeToStr(BalanceDate));
}

// The client's money (service 1) at the end of the balance date.
double TEXLBalanceFP::GetClientBalance(int ClientID, int BalanceType) {
  ospGetClientBalance->Close();
  ospGetClientBalance->ParamByName("P_CLIENT_ID")->SetAsInteger(ClientID);
  ospGetClientBalance->ParamByName("P_WHO")->SetAsInteger(Who);
  // Begin and end are the same date, so the amount on end read below is the balance for
  // BalanceDate.
  ospGetClientBalance->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BalanceDate);
  ospGetClientBalance->ParamByName("P_END_DATE")->SetAsDateTime(BalanceDate);
  ospGetClientBalance->ParamByName("P_SERVICE_ID")->SetAsInteger(1);
  ospGetClientBalance->ParamByName("P_BALANCE_TYPE")->SetAsInteger(BalanceType);
  ospGetClientBalance->ParamByName("P_ONLY_ACCOUNT")->SetAsInteger(0);
  ospGetClientBalance->ParamByName("P_IS_PROCESSING")->SetAsInteger(0);
  ospGetClientBalance->ExecProc();
  return Cur(ospGetClientBalance->ParamByName("P_AMOUNT_ON_END")->AsFloat());
}

void TEXLBalanceFP::ProcessItemData(TDBItem* Item) {
  // Fetched once per client and stored with each newly opened balance; the record of a move leaves
  // the field unset.
  const double balance = GetClientBalance(static_cast<int>(Item->Keys[0].AsInteger()), 1);
  TDataSet* cursor = ospBalanceFP;
  // The filter is switched off first because Locate sees just the filtered records. A hit also
  // makes the found record current, which the callers depend on when they read SUM or call Edit.
  auto findBalance = [this](const std::string& Guid) {
    DS->SetFiltered(false);
    return DS->Locate("LINK_GUID", Variant(Guid));
  };
  // Leaves the new record unposted: the caller fills in the remaining fields and has to call Post.
  auto append = [&](TDataSet* Row) {
    DS->Append();
    DS->FieldByName("CLN_ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLN_NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("LINK_GUID")->SetAsString(Text(Row, "LINK_GUID"));
    DS->FieldByName("SERVICE_ID")->SetAsFloat(Num(Row, "SERVICE_ID"));
    DS->FieldByName("SERVICE_NAME")->SetAsString(Text(Row, "SERVICE_NAME"));
  };
  cursor->First();
  while (!cursor->Eof()) {
    const std::string guid = Text(cursor, "LINK_GUID");
    const double summa = Cur(Num(cursor, "SUMMA"));
    // A move of a balance's whole rest into the new balance of the next row.
    if (Num(cursor, "TYPE_RECORD") == 2) {
      cursor->Next();
      const bool hasNext = !cursor->Eof();
      const std::string nextGuid = hasNext ? Text(cursor, "LINK_GUID") : std::string();
      // The next row must open a balance (type 1) for the same amount apart from the sign, so -150
      // here pairs with 150 there.
      const bool nextIsNew = hasNext && Num(cursor, "TYPE_RECORD") == 1 &&
                             std::fabs(Cur(Num(cursor, "SUMMA"))) == std::fabs(summa);
      cursor->Prior();
      // The order matters: findBalance positions DS before SUM is read. A rest of 150 with a summa
      // of -150 gives 0, a move of the whole rest. If a condition fails, the row is handled below
      // as an ordinary movement.
      if (nextIsNew && findBalance(guid) && Cur(DS->FieldByName("SUM")->AsFloat() + summa) == 0) {
        append(cursor);
        DS->FieldByName("DATE_RECORD")->SetValue(cursor->FieldByName("DATE_TRN")->Value());
        DS->FieldByName("PRICE")->SetAsFloat(Num(cursor, "PRICE"));
        DS->FieldByName("AMOUNT")->SetAsFloat(Num(cursor, "AMOUNT"));
        DS->FieldByName("SUMMA")->SetAsCurrency(summa);
        // The source record keeps its own SUM, and this one carries the moved amount, so a
        // non-zero move leaves both out of reach of the SUM = 0 filter. They go later, through
        // LINK, if the new balance is used up.
        DS->FieldByName("SUM")->SetAsCurrency(summa);
        DS->FieldByName("LINK")->SetAsString(nextGuid);
        DS->Post();
        cursor->Next();
        continue;
      }
    }
    // A further movement on a known balance: the quantities and the three money fields grow by its
    // signed values, so a rest of 100 and a movement of -30 leave 70. REALIZ stays as first
    // loaded.
    if (findBalance(guid)) {
      DS->Edit();
      DS->FieldByName("AMOUNT")->SetAsFloat(DS->FieldByName("AMOUNT")->AsFloat() + Num(cursor, "AMOUNT"));
      DS->FieldByName("AMOUNT_END")->SetAsFloat(DS->FieldByName("AMOUNT_END")->AsFloat() + Num(cursor, "AMOUNT"));
      for (const char* name : {"SUMMA", "SUM_END", "SUM"})
        DS->FieldByName(name)->SetAsCurrency(Cur(DS->FieldByName(name)->AsFloat() + summa));
      DS->Post();
    } else {
      append(cursor);
      DS->FieldByName("DATE_RECORD")->SetValue(cursor->FieldByName("DATE_RECORD")->Value());
      DS->FieldByName("PRICE")->SetAsFloat(Num(cursor, "PRICE"));
      DS->FieldByName("AMOUNT")->SetAsFloat(Num(cursor, "AMOUNT"));
      DS->FieldByName("SUMMA")->SetAsCurrency(summa);
      DS->FieldByName("REALIZ")->SetAsFloat(Num(cursor, "REALIZ"));
      DS->FieldByName("AMOUNT_END")->SetAsFloat(Num(cursor, "AMOUNT") - Num(cursor, "REALIZ"));
      // The rest is what was bought less what was sold: 1000 with 400 sold starts both SUM_END and
      // SUM at 600.
      const double rest = Cur(summa - Num(cursor, "REALIZ_SUMM"));
      DS->FieldByName("SUM_END")->SetAsCurrency(rest);
      DS->FieldByName("SUM")->SetAsCurrency(rest);
      DS->FieldByName("balance")->SetAsCurrency(balance);
      DS->Post();
    }
    cursor->Next();
  }

  // Used-up balances go, with the balances moved into them, back along the chain.
  for (;;) {
    // Each pass deletes one zero record and what leads to it, then filters afresh, since the
    // deletions may have taken other zero records too. It ends when no zero record is left.
    DS->SetFiltered(false);
    DS->SetFilter("SUM = 0");
    DS->SetFiltered(true);
    if (DS->IsEmpty()) break;
    DS->Last();
    // The guid has to be read before Delete, which moves DS to another record.
    std::string guid = DS->FieldByName("LINK_GUID")->AsString();
    DS->Delete();
    DS->SetFiltered(false);
    // If A was moved into B and B into C, a used-up C removes the records of B, found by LINK = C,
    // and then those of A, found by LINK = B. The located record is itself deleted in the pass, so
    // the loop comes to an end.
    while (DS->Locate("LINK", Variant(guid))) {
      guid = DS->FieldByName("LINK_GUID")->AsString();
      // A moved balance and the record of its move share one LINK_GUID, so this filter catches
      // both.
      DS->SetFilter("LINK_GUID = '" + guid + "'");
      DS->SetFiltered(true);
      while (!DS->IsEmpty()) {
        DS->First();
        DS->Delete();
      }
      // With the filter still on, the next Locate would search an empty set.
      DS->SetFiltered(false);
    }
  }
  DS->SetFiltered(false);
  DS->First();
}
