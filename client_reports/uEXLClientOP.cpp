#include "uEXLClientOP.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLClientOP::TEXLClientOP(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema, TDataSet* ADataSet,
                           int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CLIENT_OI = new TOraStoredProc(this);
  ospGET_CLIENT_OI->SetName("ospGET_CLIENT_OI");
  ospGET_CLIENT_OI->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_OI");
  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "NAME", ftString, 255);
  AddField(this, DS, "SERVICE_ID", ftInteger);
  AddField(this, DS, "SERVICE_NAME", ftString, 40);
  AddField(this, DS, "DATE_OF", ftDateTime);
  AddField(this, DS, "CARD_NUMBER", ftString, 100);
  AddField(this, DS, "AMOUNT", ftFloat);
  AddField(this, DS, "OPERATION_ID", ftInteger);
  AddField(this, DS, "OPERATION_NAME", ftString, 255);
  AddField(this, DS, "TypeOI", ftFloat);
  AddField(this, DS, "TypeOIName", ftString, 200);
  // These fields are calculated: ProcessItemData does not write them, DSCalcFields fills them from
  // OPERATION_ID and AMOUNT.
  for (const char* name : {"SUM_FORMED", "SUM_REALIZED", "SUM_RETURN"})
    AddField(this, DS, name, ftFloat)->SetFieldKind(fkCalculated);
  DS->OnCalcFields = [this](TDataSet* DataSet) { DSCalcFields(DataSet); };

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtTitle, "A1:H7");
  AddGroup(ExlRep, 1, "A8:H9", "TypeOI");
  AddGroup(ExlRep, 2, "A10:H11", "ID");
  // The service's footer closes each service of a client.
  TEXLReportBand& service = ExlRep->Bands().Add(xlrbtGroupHeader, "A13:H13", 3);
  service.KeyField = "SERVICE_ID";
  service.SetFooter(&ExlRep->Bands().Add(xlrbtGroupFooter, "A17:I21", 2));
  ExlRep->Bands().Add(xlrbtMasterData, "A15:I15");
  ExlRep->Bands().Add(xlrbtSummary, "A22:H29");
  ExlRep->OnFormatCell = [this](TEXLReportBand* b, const Variant& v, TWorksheet& s, int c, int r, int) {
    // Column 9 is I, which is why the detail and service footer bands reach one column further
    // than the others. Its value sets the format of F on the same row. The test for a null band
    // must stay before the calls on it.
    if (c == 9 && b && (b->BandType() == xlrbtMasterData || b->DisplayName() == GetGroupFooterNameEx(2, 3)))
      FormatByCurrency(*this, s, r, "F", "F", v);
  };
  ExlRep->OnAfterBuild = [](TEXLReport*, TWorksheet& s, int, int) { ClearColumn(s, "I"); };
}

void TEXLClientOP::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet("ClientOP");
  // With this mode the engine only executes the procedure, and ProcessItemData has to open the
  // rows itself.
  OpenModes = TOpenModes{omExecute};
}

void TEXLClientOP::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3, 7, 9, 10, 11, 12});
}

void TEXLClientOP::PrepareData() {
  // The flag has to be set before the base PrepareData runs.
  SummarySet.set(8);
  TEXLBaseAmountRep::PrepareData();
}

void TEXLClientOP::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  // The value goes to the procedure unchanged. No row is filtered by type on this side.
  ospGET_CLIENT_OI->ParamByName("P_TYPE_OI")->SetAsInteger(TypeOI);
}

// The procedure is executed by the engine; its rows are read here.
void TEXLClientOP::ProcessItemData(TDBItem* Item) {
  TDataSet* cursor = ospGET_CLIENT_OI;
  // Open does nothing on a data set that is already open, so without Close the rows of the
  // previous client could be read again.
  cursor->Close();
  cursor->Open();
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const double type = Num(cursor, "TypeOI");
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("NAME")->SetAsString(Item->GetCaption());
    DS->FieldByName("SERVICE_ID")->SetAsInteger(static_cast<int>(Num(cursor, "SERVICE_ID")));
    DS->FieldByName("SERVICE_NAME")->SetAsString(Text(cursor, "SERVICE_NAME"));
    DS->FieldByName("DATE_OF")->SetValue(cursor->FieldByName("DATE_OF")->Value());
    DS->FieldByName("CARD_NUMBER")->SetAsString(Text(cursor, "CARD_NUMBER"));
    DS->FieldByName("AMOUNT")->SetAsFloat(Num(cursor, "AMOUNT"));
    DS->FieldByName("OPERATION_ID")->SetAsInteger(static_cast<int>(Num(cursor, "OPERATION_ID")));
    DS->FieldByName("OPERATION_NAME")->SetAsString(Text(cursor, "OPERATION_NAME"));
    DS->FieldByName("TypeOI")->SetAsFloat(type);
    // The caption follows the type of the row, not the TypeOI option, because with option 2 both
    // types can come in one call. Any type other than 0 gets the write-off caption.
    DS->FieldByName("TypeOIName")
        ->SetAsString(TranslateAplText(type == 0 ? rrstrDefferedReplenishments : rrstrDefferedRetirement));
    DS->Post();
  }
}

void TEXLClientOP::DSCalcFields(TDataSet* DataSet) {
  const int operation = DataSet->FieldByName("OPERATION_ID")->AsInteger();
  const double amount = DataSet->FieldByName("AMOUNT")->AsFloat();
  // An amount lands in one sum at most: operation 61 with amount 20 gives SUM_RETURN 20 and 0 in
  // the other two. A code outside these six leaves all three at 0.
  const bool formed = operation == 50 || operation == 60, returned = operation == 51 || operation == 61,
             realized = operation == 52 || operation == 62;
  DataSet->FieldByName("SUM_FORMED")->SetAsFloat(formed ? amount : 0);
  DataSet->FieldByName("SUM_RETURN")->SetAsFloat(returned ? amount : 0);
  DataSet->FieldByName("SUM_REALIZED")->SetAsFloat(realized ? amount : 0);
}
