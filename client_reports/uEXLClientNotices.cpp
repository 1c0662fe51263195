/*
 * Writes one row for each notice that the stored procedure returns for a client, grouped under
 * that client. MakeItem keeps the client's ID, display name and contact person in the item's keys,
 * SetItemParams passes the chosen notice state, and ProcessItemData joins those keys with the
 * notice rows in DS. The manager's name comes from an output parameter of the same call, not from
 * the rows. A client without notices adds nothing to DS.
 */
#include "uEXLClientNotices.h"

#include "LangPack.h"
#include "Ora.h"
#include "SysUtils.h"
#include "uAmountCardReportParts.h"

using namespace AmountCardReport;

TEXLClientNotices::TEXLClientNotices(TComponent* AOwner, TOraSession* ASession, const std::string& ASchema,
                                     TDataSet* ADataSet, int X, int Y, int Z)
    : TEXLBaseAmountRep(AOwner, ASession, ASchema, ADataSet, X, Y, Z) {
  ospGET_CLIENT_NOTICES = new TOraStoredProc(this);
  ospGET_CLIENT_NOTICES->SetName("ospGET_CLIENT_NOTICES");
  ospGET_CLIENT_NOTICES->SetStoredProcName("OWNER.BALANCEPACK.GET_CLIENT_NOTICES");
  AddField(this, DS, "ID", ftInteger);
  AddField(this, DS, "NAME", ftString, 255);
  AddField(this, DS, "CONTACT_FACE", ftString, 255);
  AddField(this, DS, "PHONE_NUM", ftString, 255);
  AddField(this, DS, "NOTICE_DATA_PLANE", ftDateTime);
  AddField(this, DS, "CREATOR_NAME", ftString, 255);
  AddField(this, DS, "NOTICE_DATA_CLOSE", ftString, 100);
  AddField(this, DS, "NOTICER_NAME", ftString, 255);
  AddField(this, DS, "NOTICE_DESCRIPTION", ftString, 255);
  AddField(this, DS, "NOTICE_COMMENT", ftString, 255);
  AddField(this, DS, "NOTICE_DESC", ftString, 255);
  AddField(this, DS, "NOTICE_CONTACT_FACE", ftString, 255);
  AddField(this, DS, "MANAGER", ftString, 100);

  exlrptMain = new TEXLReport(this);
  exlrptMain->SetName("exlrptMain");
  exlrptMain->Bands().Add(xlrbtTitle, "A1:J7");
  // The group changes with ID. ProcessItemData appends all the notices of one item in a single
  // run, which keeps a client's rows together.
  AddGroup(exlrptMain, 1, "A9:J9", "ID");
  exlrptMain->Bands().Add(xlrbtMasterData, "A11:J11");
  exlrptMain->Bands().Add(xlrbtSummary, "A14:J21");
  // The date and the employee of the notification mean nothing while the
  // report lists the clients not yet notified.
  exlrptMain->OnBeforeBuild = [this](TEXLReport* Sender) {
    // NoticeState is read when the build starts, so it may be set after construction. A width of 0
    // hides the columns without shifting the letters of those to the right.
    if (NoticeState == 0) Sender->Sheet().Range("E:F").SetColumnWidth(0);
  };
}

void TEXLClientNotices::AfterCreate() {
  EXLReport = exlrptMain;
  exlrptMain->SetDataSet(DS);
  TEXLBaseAmountRep::AfterCreate();
  exlrptMain->SetTemplSheet("ClientNotices");
  // Translated once here and reused by ProcessItemData for every client.
  ManagerCaption = TranslateAplText(rrstrManager);
}

void TEXLClientNotices::AddResFields() {
  TEXLBaseAmountRep::AddResFields();
  SetResGroups(ResGroups + TCaptionGroups{1, 2, 3});
}

void TEXLClientNotices::PrepareData() {
  // Set before the base PrepareData, so the base already finds the flag.
  SummarySet.set(8);
  TEXLBaseAmountRep::PrepareData();
}

std::unique_ptr<TDBItem> TEXLClientNotices::MakeItem(TDataSet*, TDataSet* ADataSet) {
  auto field = [ADataSet](const char* name) { return ADataSet->FieldByName(name); };
  const std::string id = field("ID")->AsString();
  return std::make_unique<TDBItem>(VarArrayOf({field("ID")->AsInteger(),
                                               "[" + id + "] " + field(NameField.c_str())->AsString(),
                                               field("CONTACT_FACE")->AsString()}));
}

void TEXLClientNotices::SetItemParams(TDBItem* Item) {
  TEXLBaseAmountRep::SetItemParams(Item);
  ospGET_CLIENT_NOTICES->ParamByName("P_STATE")->SetAsFloat(NoticeState);
}

void TEXLClientNotices::ProcessItemData(TDBItem* Item) {
  const std::string managerName = VarToStr(ospGET_CLIENT_NOTICES->ParamByName("P_MANAGER_NAME")->Value());
  // Stays empty when the manager is not asked for or the procedure gives no name, so a caption
  // never stands alone.
  const std::string manager = ShowManager && !managerName.empty() ? ManagerCaption + ": " + managerName : "";
  const std::string contact = VarToStr(Item->Keys[2]);
  TDataSet* cursor = ospGET_CLIENT_NOTICES;
  for (cursor->First(); !cursor->Eof(); cursor->Next()) {
    DS->Append();
    DS->FieldByName("ID")->SetValue(Item->Keys[0]);
    DS->FieldByName("NAME")->SetValue(Item->Keys[1]);
    DS->FieldByName("CONTACT_FACE")->SetAsString(contact);
    for (const char* name : {"PHONE_NUM", "CREATOR_NAME", "NOTICE_DATA_CLOSE", "NOTICER_NAME", "NOTICE_COMMENT",
                             "NOTICE_DESC"})
      DS->FieldByName(name)->SetAsString(Text(cursor, name));
    // Copied as a variant, not through text, so the field keeps a date and a null stays null.
    DS->FieldByName("NOTICE_DATA_PLANE")->SetValue(cursor->FieldByName("NOTICE_DATA_PLANE")->Value());
    // The centre's own notice types (from 100 up) are not in the language package.
    const std::string description = Text(cursor, "NOTICE_DESCRIPTION");
    // The type decides, not the text: 99 is translated, 100 is shown as it came.
    DS->FieldByName("NOTICE_DESCRIPTION")
        ->SetAsString(Num(cursor, "notice_type") < 100 ? TranslateAplText(description) : description);
    const std::string face = Text(cursor, "NOTICE_CONTACT_FACE");
    // The contact person of the notice is shown only where it differs from the client's own, which
    // already stands in CONTACT_FACE.
    DS->FieldByName("NOTICE_CONTACT_FACE")->SetAsString(face != contact ? face : "");
    DS->FieldByName("MANAGER")->SetAsString(manager);
    DS->Post();
  }
}
