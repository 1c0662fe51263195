/*
 * Stores a DS record for each cursor record of a client and lays it out as an envelope in a
 * template band. SetItemParams loads the procedure's parameters, ProcessItemData copies its
 * records into DS, and DSCalcFields supplies the printed client number. During the build one
 * callback of ExlRep notes the output row that ends an envelope, and the after-build callback puts
 * a page break below it. SetOtherViewCover has to come before SetFormatCover, which reads that
 * flag when it chooses sheet, band and break row together.
 */
#include "uEXLClientsCover.h"

#include "Excel.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

namespace {

// Characters From..From+62 (counted in characters, not bytes) of the text.
std::string Line63(const std::string& Text, int Index) {
  // Index 0 starts at character 0 and Index 3 at character 189, so the four lines ProcessItemData
  // asks for cover 252 characters. A text of 130 characters gives lines of 63, 63 and 4.
  return Utf8Copy(Text, Index * 63, 63);
}

}  // namespace

TdmEXLClientsCover::TdmEXLClientsCover(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                       TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CLIENTS_COVER = new TOraStoredProc(this);
  ospGET_CLIENTS_COVER->SetName("ospGET_CLIENTS_COVER");
  ospGET_CLIENTS_COVER->SetStoredProcName("OWNER.CLIENTS_PACK.GET_CLIENTS_COVER");
  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "CLIENT_NAME", ftString, 120);
  AddField(this, DS, "ADDRESS", ftString, 255);
  AddField(this, DS, "POMETA", ftString, 100);
  for (const char* name : {"CLIENT_NAME1", "CLIENT_NAME2", "ADDRESS1", "ADDRESS2"}) AddField(this, DS, name, ftString, 255);
  AddField(this, DS, "POST_ZIP", ftString, 7);
  AddField(this, DS, "DOGOVOR", ftString, 70);
  // Calculated, so ProcessItemData does not write it; DSCalcFields does.
  AddField(this, DS, "CLIENT_ID", ftInteger)->SetFieldKind(fkCalculated);
  for (const char* name : {"ADDRESS3", "ADDRESS4", "CLIENT_NAME3", "CLIENT_NAME4"}) AddField(this, DS, name, ftString, 255);
  DS->OnCalcFields = [this](TDataSet* DataSet) { DSCalcFields(DataSet); };

  ExlRep = new TEXLReport(this);
  ExlRep->SetName("ExlRep");
  ExlRep->Bands().Add(xlrbtMasterData, "A1:I7");
  // The test for column 1 notes a row once instead of once per cell. Here t is the template row
  // and r the row on the finished sheet; FBreakRow is read during the build, so a size chosen
  // after construction still counts.
  ExlRep->OnFormatCell = [this](TEXLReportBand*, const Variant&, TWorksheet&, int c, int r, int t) {
    if (c == 1 && t == FBreakRow) FPageBreakRows.push_back(r);
  };
  // Excel puts a horizontal break above the range it is given, hence row + 1: an envelope ending
  // in row 7 breaks at A8. Clearing the list keeps these rows out of the next build.
  ExlRep->OnAfterBuild = [this](TEXLReport*, TWorksheet& s, int, int) {
    for (int row : FPageBreakRows) s.HPageBreaks().Add(s.Range("A" + IntToStr(row + 1)));
    FPageBreakRows.clear();
  };
}

void TdmEXLClientsCover::AfterCreate() {
  EXLReport = ExlRep;
  ExlRep->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  ExlRep->SetTemplSheet(FTemplSheet);
  FPageBreakRows.clear();
}

// FBreakRow must equal the last row of the band, because the break is noted when that template row
// is written: 7 for A1:I7, 15 for A1:H15, 14 for A1:H14. With FOtherViewCover off, Value is
// ignored and the size becomes -1.
void TdmEXLClientsCover::SetFormatCover(int Value) {
  FFormatCover = Value;
  if (!FOtherViewCover) {
    FTemplSheet = "ClientsCover";
    FBreakRow = 7;
    FFormatCover = -1;
    SetBandRange("MasterData", "A1:I7");
  } else if (Value == 0 || Value == 1) {
    FTemplSheet = Value == 0 ? "ClientsOthCover_C4" : "ClientsOthCover_C5";
    FBreakRow = 15;
    SetBandRange("MasterData", "A1:H15");
  } else if (Value == 2) {
    FTemplSheet = "ClientsOthCover_E65";
    FBreakRow = 14;
    SetBandRange("MasterData", "A1:H14");
  } else {
    return;
  }
  ExlRep->SetTemplSheet(FTemplSheet);
}

void TdmEXLClientsCover::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  // The base call has to come first, since the set is extended from what ResGroups holds.
  SetResGroups(ResGroups + TCaptionGroups{1, 9, 10, 11});
}

void TdmEXLClientsCover::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGET_CLIENTS_COVER->ParamByName("P_WITH_TRANZACTION")->SetAsInteger(FWithTranzaction ? 1 : 0);
  ospGET_CLIENTS_COVER->ParamByName("P_BEGIN_DATE")->SetAsDateTime(BeginDate);
  ospGET_CLIENTS_COVER->ParamByName("P_END_DATE")->SetAsDateTime(EndDate);
}

void TdmEXLClientsCover::ProcessItemData(TDBItem* Item) {
  TEXLBaseAmountRep::ProcessItemData(Item);
  TDataSet* cursor = ospGET_CLIENTS_COVER;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    const std::string name = Text(cursor, "CLIENT_FULLNAME"), address = Text(cursor, "ADDRESS");
    std::string nameLines[4], addressLines[4];
    if (FOtherViewCover)
      for (int i = 0; i < 4; ++i) nameLines[i] = Line63(name, i), addressLines[i] = Line63(address, i);
    std::string zip;
    // The code 123456 becomes "$123456", which just fits the 7 characters of POST_ZIP. A blank
    // code gives the same "$//////" as stamp 1, and with other stamps the field stays empty.
    if (FCodeStamp == 0) {
      const std::string code = Text(cursor, "ZIP_ADRESS");
      zip = Trim(code).empty() ? "$//////" : "$" + code;
    } else if (FCodeStamp == 1) {
      zip = "$//////";
    }
    DS->Append();
    DS->FieldByName("ID")->SetAsInteger(static_cast<int>(Item->GetID()));
    DS->FieldByName("CLIENT_NAME")->SetAsString(name);
    DS->FieldByName("ADDRESS")->SetAsString(address);
    DS->FieldByName("POMETA")->SetAsString(FPometa);
    DS->FieldByName("CLIENT_NAME1")->SetAsString(nameLines[0]);
    DS->FieldByName("CLIENT_NAME2")->SetAsString(nameLines[1]);
    DS->FieldByName("ADDRESS1")->SetAsString(addressLines[0]);
    DS->FieldByName("ADDRESS2")->SetAsString(addressLines[1]);
    DS->FieldByName("POST_ZIP")->SetAsString(zip);
    DS->FieldByName("DOGOVOR")->SetAsString(FPrintDogovor ? Text(cursor, "DOGOVOR") : std::string());
    DS->FieldByName("ADDRESS3")->SetAsString(addressLines[2]);
    DS->FieldByName("ADDRESS4")->SetAsString(addressLines[3]);
    DS->FieldByName("CLIENT_NAME3")->SetAsString(nameLines[2]);
    DS->FieldByName("CLIENT_NAME4")->SetAsString(nameLines[3]);
    DS->Post();
  }
}

void TdmEXLClientsCover::DSCalcFields(TDataSet* DataSet) {
  // Unless both flags are set the field gets no value here.
  if (FOtherViewCover && FPrintIDClient) DataSet->FieldByName("CLIENT_ID")->SetValue(DataSet->FieldByName("ID")->Value());
}
