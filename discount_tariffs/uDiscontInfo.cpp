#include "uDiscontInfo.h"

#include "DBCtrls.h"
#include "Graphics.h"
#include "SysUtils.h"
#include "uComFormGFG.h"
#include "uDisInfoFilter.h"

TfmDiscontInfo::TfmDiscontInfo(const char* AMode, IServiceHost* AHost, const char* AServiceGUID,
                               const char* AIconName)
    : TMainBaseForm(AMode, AHost, AServiceGUID, AIconName) {
  SetName("fmDiscontInfo");
  SetCaption("Информация по скидкам");
  OraQuery1->SetSQLText(
      "SELECT V.*, '[' || CAST(V.ID AS VARCHAR(16)) || '] ' || V.NAME AS Client_Full_Name\n"
      "FROM &SHEMA.v_bglclient V\n"
      "ORDER BY V.ID");
  dsClients = Designed<TDataSource>(this, "dsClients");
  dsClients->SetDataSet(OraQuery1);
  grdClients = Designed<TDBGrid>(this, "grdClients", this);
  grdClients->SetDataSource(dsClients);
  grdClients->ReadOnly = true;
  grdClients->SetHint("Клиенты");
  Designed<TDBNavigator>(this, "navClients", this)->SetDataSource(dsClients);

  auto radio = [this](const char* Name, const char* Caption, std::initializer_list<const char*> Items) {
    auto* group = Designed<TRadioGroup>(this, Name, this);
    group->SetCaption(Caption);
    for (const char* item : Items) group->Items().Add(item);
    group->SetItemIndex(0);
    group->OnClick = [this](TObject*) { ApplyClientFilter(); };
    return group;
  };
  rgClientKind = radio("rgClientKind", "  Клиенты  ", {"Фирмы", "Частные лица", "Все"});
  rgClientState = radio("rgClientState", "  Состояние клиентов  ", {"В работе", "Не в работе", "Все"});
  gbFirmType = Designed<TGroupBox>(this, "gbFirmType", this);
  gbFirmType->SetCaption("Тип фирмы");
  auto check = [this](const char* Name, const char* Caption, bool Checked) {
    auto* box = Designed<TCheckBox>(this, Name, gbFirmType);
    box->SetCaption(Caption);
    box->SetChecked(Checked);
    box->Font.Color = Checked ? clBlue : clBlack;
    box->OnClick = [this, box](TObject*) {
      box->Font.Color = box->Checked() ? clBlue : clBlack;
      ApplyClientFilter();
    };
    return box;
  };
  chkTypeClient = check("chkTypeClient", "Клиент", true);
  chkTypeConsignee = check("chkTypeConsignee", "Грузополучатель", false);
  chkTypeBuyer = check("chkTypeBuyer", "Покупатель", false);

  alDiscontInfo = Designed<TActionList>(this, "alDiscontInfo");
  actView = Designed<TAction>(this, "actView");
  actView->SetActionList(alDiscontInfo);
  actView->SetCaption("Просмотр");
  actView->SetHint("Информация по скидкам");
  actView->OnUpdate = [this](TObject*) { actView->SetEnabled(OraQuery1->Active() && !OraQuery1->IsEmpty()); };
  actView->OnExecute = [this](TObject*) {
    ShowClientDiscounts(Session, Shema, OraQuery1->FieldByName("WHO")->AsInteger(),
                        OraQuery1->FieldByName("ID")->AsFloat(), OraQuery1->FieldByName("Client_Full_Name")->AsString());
  };
  grdClients->OnDblClick = [this](TObject*) {
    actView->Update();
    if (actView->Enabled()) actView->Execute();
  };
}

void TfmDiscontInfo::FormShow(TObject* Sender) {
  TMainBaseForm::FormShow(Sender);
  if (!OraQuery1->Active()) OraQuery1->Open();
  ApplyClientFilter();
  // The firm types as the operator left them (a restored box filters anew).
  LoadGroupBoxChecks(Shema, Name(), *gbFirmType);
}

void TfmDiscontInfo::FormDestroy(TObject* Sender) {
  SaveGroupBoxChecks(Shema, Name(), *gbFirmType);
  TMainBaseForm::FormDestroy(Sender);
}

// Kind and state, then the firm type while firms are shown: the checked
// types, type 3 too for every client; none checked shows no firm.
void TfmDiscontInfo::ApplyClientFilter() {
  std::string filter;
  auto add = [&filter](const std::string& Term) {
    if (!Term.empty()) filter += (filter.empty() ? "" : " AND ") + Term;
  };
  const int state = rgClientState->ItemIndex(), kind = rgClientKind->ItemIndex();
  add(state == 0 ? "IN_WORK=1" : state == 1 ? "IN_WORK=0" : "");
  add(kind == 0 ? "WHO=1" : kind == 1 ? "WHO=0" : "");
  gbFirmType->SetVisible(kind != 1);
  if (kind != 1) {
    std::string types;
    for (auto [box, value] : {std::pair{chkTypeClient, 0}, {chkTypeConsignee, 1}, {chkTypeBuyer, 2}})
      if (box->Checked()) types += " OR (CLIENTTYPE = " + std::to_string(value) + ")";
    if (kind == 2) types += " OR (CLIENTTYPE = 3)";
    add(types.empty() ? "(CLIENTTYPE = 123)" : "(" + types.substr(4) + ")");
  }
  OraQuery1->SetFiltered(false);
  OraQuery1->SetFilter(filter);
  OraQuery1->SetFiltered(!filter.empty());
}
