// TRepPosFrm_2: the parameter pages. Each report shows one page of options;
// the factory reads them when the report runs.
#include <array>

#include "LangPack.h"
#include "ClientGroupOncePickers.h"
#include "IssuerPickers.h"
#include "OutletPickers.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "uRepPosFrm_2.h"

namespace {

// The page of each report index.
constexpr std::array<int, OutletReportCount> ReportPages = {0,  1,  2,  3,  19, 4,  5,  7,  8,  9,  10, 11,
                                                            12, 6,  6,  13, 14, 15, 16, 20, 17, 18, 21, 23,
                                                            24, 25, 26, 27, 28, 29, 29, 29, 29, 30, 31, 32};

// The captions of the pages' group boxes, by page.
constexpr std::array<const char*, OutletParamPageCount> PageCaptions = {
    "Оборот по услугам",
    "Оборот по ценам",
    "Оборот по клиентам",
    "Оборот по услугам с учетом смен на терминале",
    "Оборот по обслуживаниям",
    "Оборот по клиентам-2",
    "Оборот по обслуживаниям",
    "Кредитование на ТО",
    "Оборот по клиентам-3",
    "Отчет по операторским картам",
    "Отчет по обслуживанию-2",
    "",
    "Отчет по обслуживанию-3",
    "Отчет по обслуживанию-3",
    "  История тарифов терминалов  ",
    "  Акт сверки  ",
    "  Оборот по услугам в разрезе схем обслуживания  ",
    "  Заблокированные эмитенты  ",
    "Оборот по клиентам с отображением НДС",
    "Оборот по ценам с учетом смен на терминале",
    "Дневные обороты с учетом смен на терминале",
    "Отчет агента",
    "",
    "Оборот по картам",
    "Оборот групп клиентов по группам ТО",
    "Транзакции карт",
    "Оборот по эмитентам",
    "Оборот по клиентам с учетом смен на терминале",
    "Оборот по услугам-2",
    "Отчет агента",
    "Отчет агента (форма 6)",
    "Оборот по эмитентам-2",
    "Отчет по скидкам на ТО"};

// Places the controls of one page on its group box.
class TPageBuilder {
 public:
  // Holds two bare pointers and owns neither, so a builder can be copied and reassigned freely.
  TPageBuilder(TRepPosFrm_2* Form, TWinControl* Parent) : FForm(Form), FParent(Parent) {}
  // Returns a second builder for a nested box; the one it is called on keeps placing controls on
  // its own parent.
  TPageBuilder In(TWinControl* Parent) const { return TPageBuilder(FForm, Parent); }

  // The form is the owner and so frees the control; FParent only decides where it is shown. An
  // empty name skips SetName, which lets the many labels and boxes that no code looks up stay
  // unnamed under one owner.
  template <class T>
  T* Make(const std::string& Name) const {
    auto* control = new T(FForm);
    if (!Name.empty()) control->SetName(Name);
    control->SetParent(FParent);
    return control;
  }
  TCheckBox* Check(const char* Name, const char* Caption, bool Checked = false) const {
    auto* box = Make<TCheckBox>(Name);
    box->SetCaption(Caption);
    box->SetChecked(Checked);
    return box;
  }
  // The first item is selected at the start, so callers list the default choice first. Handlers
  // test ItemIndex by position, so inserting an item shifts the meaning of the ones after it.
  TRadioGroup* Radio(const char* Name, const char* Caption, std::initializer_list<const char*> Items) const {
    auto* group = Make<TRadioGroup>(Name);
    group->SetCaption(Caption);
    for (const char* item : Items) group->Items().Add(item);
    group->SetItemIndex(0);
    return group;
  }
  TRadioButton* Button(const char* Name, const char* Caption, bool Checked = false) const {
    auto* button = Make<TRadioButton>(Name);
    button->SetCaption(Caption);
    button->SetChecked(Checked);
    return button;
  }
  // The box is unnamed and is meant to be handed to In, which places further controls inside it.
  TGroupBox* Box(const char* Caption) const {
    auto* box = Make<TGroupBox>("");
    box->SetCaption(Caption);
    return box;
  }
  TEdit* Edit(const char* Name, int MaxLength) const {
    auto* edit = Make<TEdit>(Name);
    edit->MaxLength = MaxLength;
    return edit;
  }
  TEditPanel* Panel(const char* Name) const { return Make<TEditPanel>(Name); }
  TLabel* Label(const char* Caption) const {
    auto* label = Make<TLabel>("");
    label->SetCaption(Caption);
    return label;
  }

 private:
  TRepPosFrm_2* FForm;
  TWinControl* FParent;
};

// The names of the picked items joined by "; ", or "all" for an all-items list.
std::string ListText(const TDBItemList& List) {
  // The All flag wins over the items: a list with All set shows the word for "all" even if it also
  // holds names.
  if (List.All) return TranslateAplText(rstrAll);
  std::string text;
  // The separator goes before each name but the first: A and B give "A; B", and an empty list
  // gives an empty text.
  for (const auto& item : List.Items()) text += (text.empty() ? "" : "; ") + item->Name;
  return text;
}

}  // namespace

// Turns a report index into a page number; the two often differ. Report 4 has page 19, reports 13
// and 14 share page 6, and reports 29 to 32 share page 29. An index outside the table falls back
// to page 0 instead of reading past the array.
int TRepPosFrm_2::ParamPageOf(int ReportIndex) {
  if (ReportIndex < 0 || ReportIndex >= OutletReportCount) return 0;
  return ReportPages[size_t(ReportIndex)];
}

// All sheets are made first, then filled, so the filling can go in any page order. The click
// handlers call the lst... accessors when clicked and do not keep their result, because the lists
// are created after the pages. Start values are left to InitParamPageValues, which must come
// later.
void TRepPosFrm_2::CreateParamPages() {
  std::vector<TPageBuilder> pages;
  for (int n = 0; n < OutletParamPageCount; ++n) {
    auto* sheet = new TTabSheet(this);
    sheet->SetName("tsParam" + std::to_string(n));
    sheet->SetPageControl(ParamPageControl);
    auto* box = new TGroupBox(this);
    box->SetName("gbParam" + std::to_string(n));
    box->SetParent(sheet);
    box->Align = alClient;
    box->SetCaption(PageCaptions[size_t(n)]);
    ParamPages[size_t(n)] = sheet;
    // Added in page order, so pages[n] places controls on the group box of page n.
    pages.emplace_back(this, box);
  }

  // A working copy that is pointed at one page after another. Handlers must not capture it by
  // reference, since it ends with this method.
  TPageBuilder p = pages[0];
  CheckBox1 = p.Check("CheckBox1", "Отображать общий итог по услугам");
  CheckBoxGoodTrn = p.Check("CheckBoxGoodTrn", "Учитывать товарные транзакции");
  CheckBoxSORT_TYPE_CLIENT = p.Check("CheckBoxSORT_TYPE_CLIENT", "Группировать по типу клиента");
  CheckBoxPriceTerm = p.Check("CheckBoxPriceTerm", "По ценам терминала");
  chbSRVShowPOSAddress = p.Check("chbSRVShowPOSAddress", "Отображать адрес ТО");
  TPageBuilder clients = p.In(p.Box(" Выбор клиентов "));
  edpnlPosTurnoverClients = clients.Panel("edpnlPosTurnoverClients");
  chbAnotherEmitentClients = clients.Check("chbAnotherEmitentClients", "Учитывать клиентов других эмитентов", true);
  chbIncSelfClients = clients.Check("chbIncSelfClients", "Учитывать своих клиентов", true);
  chkSepareteReport0 = p.Check("chkSepareteReport0", "Разделять (группы) ТО по отчетам");
  chkSeparateFixPrice1 = p.Check("chkSeparateFixPrice1", "Разбивать транзакции по ФЦ");
  chkUseDiscontFP1 = p.Check("chkUseDiscontFP1", "По ФЦ скидкой считать разницу между ценами клиента и ТО");
  TPageBuilder issuers = p.In(p.Box("Группа эмитентов"));
  rbtnAllClientsForGroupEmitents = issuers.Button("rbtnAllClientsForGroupEmitents", "Все", true);
  rbtnClientsForGroupEmitents = issuers.Button("rbtnClientsForGroupEmitents", "Выбрать");
  edpanGroupEmitent = issuers.Panel("edpanGroupEmitent");
  // Starts disabled to agree with the "Все" button, which starts checked.
  edpanGroupEmitent->SetEnabled(false);
  edpanGroupEmitent->CanDelete = false;
  chkEmitentDetails = p.Check("chkEmitentDetails", "Детализация по эмитентам");
  chkShowPOSCurrency1 = p.Check("chkShowPOSCurrency1", "Отображать данные по валюте ТО");
  chbShowServiceWithoutTrn = p.Check("chbShowServiceWithoutTrn", "Отображать услуги без обслуживаний");
  // Goods transactions are counted by the goods module, which has no overall total by services.
  CheckBoxGoodTrn->OnClick = [this](TObject*) {
    // Runs on either change of the box, so switching goods transactions off makes the total
    // available again but does not bring its tick back.
    CheckBox1->SetChecked(false);
    CheckBox1->SetEnabled(!CheckBoxGoodTrn->Checked());
  };
  edpnlPosTurnoverClients->OnClick = [this](TObject*) {
    // The picker works directly on the page's own list, and the text is rewritten only when it
    // reports success.
    if (PickerLib::GetClientList(Session, Shema, *lstPosTurnoverClients()))
      edpnlPosTurnoverClients->Edit->SetText(ListText(*lstPosTurnoverClients()));
  };
  edpnlPosTurnoverClients->OnDeleteClick = [this](TObject*, bool& Handled) {
    // Deleting the choice means "all clients", not "no clients". Handled is set because the
    // handler does the whole job itself.
    Handled = true;
    lstPosTurnoverClients()->Clear();
    // Set after Clear, so it holds whatever Clear does to the flag.
    lstPosTurnoverClients()->All = true;
    edpnlPosTurnoverClients->Edit->SetText(TranslateAplText(rstrAll));
  };

  p = pages[1];
  CheckBoxPriceTotal = p.Check("CheckBoxPriceTotal", "Подводить итог по ценам");
  CheckBoxPriceTerm_2 = p.Check("CheckBoxPriceTerm_2", "По ценам терминала");
  chbAmountSummary = p.Check("chbAmountSummary", "Подводить итог по количеству");
  chbPriceShowPOSAddress = p.Check("chbPriceShowPOSAddress", "Отображать адрес ТО");
  chkSeparateFixPrice2 = p.Check("chkSeparateFixPrice2", "Разбивать транзакции по ФЦ");
  chkUseDiscontFP2 = p.Check("chkUseDiscontFP2", "По ФЦ скидкой считать разницу между ценами клиента и ТО");
  TPageBuilder priceClients = p.In(p.Box(" Выбор клиентов "));
  // Same behaviour as the client panel of page 0, but with its own list, so a choice made for one
  // report does not change the other.
  edpanClientSelect = priceClients.Panel("edpanClientSelect");
  chkIncludeOtherClients = priceClients.Check("chkIncludeOtherClients", "Учитывать клиентов других эмитентов", true);
  chkIncludeSelfClients = priceClients.Check("chkIncludeSelfClients", "Учитывать своих клиентов", true);
  chkEmitentDetalization1 = p.Check("chkEmitentDetalization1", "Детализация по эмитентам");
  edpanClientSelect->OnClick = [this](TObject*) {
    if (PickerLib::GetClientList(Session, Shema, *lstPriceClients()))
      edpanClientSelect->Edit->SetText(ListText(*lstPriceClients()));
  };
  edpanClientSelect->OnDeleteClick = [this](TObject*, bool& Handled) {
    Handled = true;
    lstPriceClients()->Clear();
    lstPriceClients()->All = true;
    edpanClientSelect->Edit->SetText(TranslateAplText(rstrAll));
  };

  p = pages[2];
  boxSort = p.Radio("boxSort", "Сортировать по", {"Услуге", "Клиенту"});
  chkShowTrn = p.Check("chkShowTrn", "Показывать транзакции", true);
  CB_FE240 = p.Check("CB_FE240", "Выделить по \"FE240\"");
  chbPriceGroup = p.Check("chbPriceGroup", "Разбивать по ценам");
  TPageBuilder turnoverClients = p.In(p.Box(" Выбор клиентов "));
  panSelClient = turnoverClients.Panel("panSelClient");
  chkAllowExtClients1 = turnoverClients.Check("chkAllowExtClients1", "Учитывать клиентов других эмитентов", true);
  chkAllowIntClients1 = turnoverClients.Check("chkAllowIntClients1", "Учитывать своих клиентов", true);
  chkShowVAT = p.Check("chkShowVAT", "Отображать НДС");
  chkShowCardHolder = p.Check("chkShowCardHolder", "Показывать держателей карт");
  chkShowSRVTotal = p.Check("chkShowSRVTotal", "Отображать общий итог по услугам");
  chkTurnoverByClientTermPrice = p.Check("chkTurnoverByClientTermPrice", "По ценам терминала");
  chkShowDetailPOS = p.Check("chkShowDetailPOS", "Отображать детализацию по терминалам");
  // The price split only without transactions and FE240; card holders only with transactions.
  auto turnoverRules = [this] {
    // With either box ticked the price split is disabled and also unticked, so a hidden earlier
    // choice cannot reach the report.
    const bool prices = !chkShowTrn->Checked() && !CB_FE240->Checked();
    chbPriceGroup->SetEnabled(prices);
    if (!prices) chbPriceGroup->SetChecked(false);
    chkShowCardHolder->SetEnabled(chkShowTrn->Checked());
    if (!chkShowTrn->Checked()) chkShowCardHolder->SetChecked(false);
    // The client choice applies to the own clients, so without them the panel has nothing to
    // select.
    panSelClient->SetEnabled(chkAllowIntClients1->Checked());
  };
  // The rules are copied into each handler. They capture only the form, so they remain valid after
  // this method returns.
  chkShowTrn->OnClick = [turnoverRules](TObject*) { turnoverRules(); };
  CB_FE240->OnClick = [turnoverRules](TObject*) { turnoverRules(); };
  // One of the two client kinds stays checked.
  chkAllowIntClients1->OnClick = [this, turnoverRules](TObject*) {
    // Unticking the own clients while the others are already off ticks the others. If that fires
    // the other box's OnClick, it finds its box ticked and only repeats the rules, so the two
    // handlers do not chase each other.
    if (!chkAllowIntClients1->Checked() && !chkAllowExtClients1->Checked()) chkAllowExtClients1->SetChecked(true);
    turnoverRules();
  };
  chkAllowExtClients1->OnClick = [this, turnoverRules](TObject*) {
    if (!chkAllowExtClients1->Checked() && !chkAllowIntClients1->Checked()) chkAllowIntClients1->SetChecked(true);
    turnoverRules();
  };
  // Run once by hand because the start values already matter: chkShowTrn starts ticked, so the
  // price split begins disabled and the card holders begin available.
  turnoverRules();
  panSelClient->OnClick = [this](TObject*) {
    if (PickerLib::GetClientList(Session, Shema, *lstTurnoverClients()))
      panSelClient->Edit->SetText(ListText(*lstTurnoverClients()));
  };
  panSelClient->OnDeleteClick = [this](TObject*, bool& Handled) {
    Handled = true;
    lstTurnoverClients()->Clear();
    lstTurnoverClients()->All = true;
    panSelClient->Edit->SetText(TranslateAplText(rstrAll));
  };

  RG1_Param_Workline = pages[3].Radio("RG1_Param_Workline", "Выбрать", {"Все", "Карты", "Клиенты"});
  CB_PriceTerminal = pages[3].Check("CB_PriceTerminal", "По ценам терминала");
  EditPanel_CRD = pages[3].Panel("EditPanel_CRD");
  EditPanel_CLNT = pages[3].Panel("EditPanel_CLNT");
  // The numbers are positions in the radio group: 0 is all, 1 cards, 2 clients. At most one of the
  // two panels is enabled.
  auto chooseShift = [this] {
    EditPanel_CRD->SetEnabled(RG1_Param_Workline->ItemIndex() == 1);
    EditPanel_CLNT->SetEnabled(RG1_Param_Workline->ItemIndex() == 2);
  };
  RG1_Param_Workline->OnClick = [chooseShift](TObject*) { chooseShift(); };
  // With the first item selected, this disables both panels before the user touches anything.
  chooseShift();
  EditPanel_CRD->OnClick = [this](TObject*) {
    if (PickerLib::GetAllCardsList(Session, Shema, 1, "", *lstShiftCards())) {
      // A picked set of cards is a definite choice. Were All still set, ListText would show "all"
      // instead of the card names.
      lstShiftCards()->All = false;
      EditPanel_CRD->Edit->SetText(ListText(*lstShiftCards()));
    }
  };
  EditPanel_CLNT->OnClick = [this](TObject*) {
    if (PickerLib::GetClientList(Session, Shema, *lstShiftClients()))
      EditPanel_CLNT->Edit->SetText(ListText(*lstShiftClients()));
  };
  // Page 19 belongs to report 4 and repeats the rules of page 3 with its own controls and lists,
  // so the two shift reports keep separate choices.
  RG2_Param_Workline = pages[19].Radio("RG2_Param_Workline", "Выбрать", {"Все", "Карты", "Клиенты"});
  CB_PriceTerminalForPrices = pages[19].Check("CB_PriceTerminalForPrices", "По ценам терминала");
  EditPanel_CRDPrice = pages[19].Panel("EditPanel_CRDPrice");
  EditPanel_CLNTprice = pages[19].Panel("EditPanel_CLNTprice");
  auto choosePriceShift = [this] {
    EditPanel_CRDPrice->SetEnabled(RG2_Param_Workline->ItemIndex() == 1);
    EditPanel_CLNTprice->SetEnabled(RG2_Param_Workline->ItemIndex() == 2);
  };
  RG2_Param_Workline->OnClick = [choosePriceShift](TObject*) { choosePriceShift(); };
  choosePriceShift();
  EditPanel_CRDPrice->OnClick = [this](TObject*) {
    if (PickerLib::GetAllCardsList(Session, Shema, 1, "", *lstPriceShiftCards())) {
      lstPriceShiftCards()->All = false;
      EditPanel_CRDPrice->Edit->SetText(ListText(*lstPriceShiftCards()));
    }
  };
  EditPanel_CLNTprice->OnClick = [this](TObject*) {
    if (PickerLib::GetClientList(Session, Shema, *lstPriceShiftClients()))
      EditPanel_CLNTprice->Edit->SetText(ListText(*lstPriceShiftClients()));
  };
  // Page 20, used by report 19, follows the same scheme with a third pair of lists.
  RG3_Param_Workline = pages[20].Radio("RG3_Param_Workline", "Выбрать", {"Все", "Карты", "Клиенты"});
  rgrpWichSales = pages[20].Radio("rgrpWichSales", "Реализация", {"По количеству", "По стоимости"});
  chkDivideTerm = pages[20].Check("chkDivideTerm", "Разбивать по терминалам");
  EditPanel_CRDDaily = pages[20].Panel("EditPanel_CRDDaily");
  EditPanel_CLNTDaily = pages[20].Panel("EditPanel_CLNTDaily");
  // As on the other shift pages, item 1 opens the card panel and item 2 the client panel.
  auto choose = [this] {
    EditPanel_CRDDaily->SetEnabled(RG3_Param_Workline->ItemIndex() == 1);
    EditPanel_CLNTDaily->SetEnabled(RG3_Param_Workline->ItemIndex() == 2);
  };
  RG3_Param_Workline->OnClick = [choose](TObject*) { choose(); };
  choose();
  EditPanel_CRDDaily->OnClick = [this](TObject*) {
    if (PickerLib::GetAllCardsList(Session, Shema, 1, "", *lstDailyCards())) {
      lstDailyCards()->All = false;
      EditPanel_CRDDaily->Edit->SetText(ListText(*lstDailyCards()));
    }
  };
  EditPanel_CLNTDaily->OnClick = [this](TObject*) {
    if (PickerLib::GetClientList(Session, Shema, *lstDailyClients()))
      EditPanel_CLNTDaily->Edit->SetText(ListText(*lstDailyClients()));
  };

  // Page 4 is shown for report 5, so the number in a control's name need not be its page.
  chbSERVShowPOSAddress = pages[4].Check("chbSERVShowPOSAddress", "Отображать адрес ТО");
  chkSepareteReport5 = pages[4].Check("chkSepareteReport5", "Разделять (группы) ТО по отчетам");
  chkDetailOnPOS = pages[4].Check("chkDetailOnPOS", "Детализация по ТО");

  RadioGroupCalc = pages[5].Radio("RadioGroupCalc", "  Расчет  ", {"Все", "Прямой", "Пересчет"});
  chkUseOwnClients = pages[5].Check("chkUseOwnClients", "Учитывать своих клиентов", true);
  chkUseOtherClients = pages[5].Check("chkUseOtherClients", "Учитывать клиентов других эмитентов", true);

  // Reports 13 and 14 both lead to this page and get only this notice from here.
  pages[6].Label("Параметры для данного отчета не предусмотрены");
  p = pages[7];
  // Kinds of operation can be combined, so they are check boxes; the two card operations start
  // ticked and the two account operations do not.
  TPageBuilder kinds = p.In(p.Box("  Операции  "));
  chTrn15 = kinds.Check("chTrn15", "Пополнение карты на терминале", true);
  chTrn18 = kinds.Check("chTrn18", "Списание с карты на терминале", true);
  chTrn17 = kinds.Check("chTrn17", "Пополнение счета на терминале");
  chTrn19 = kinds.Check("chTrn19", "Списание со счета на терминале");
  // The selected order is known only by its position, so a new one belongs at the end of the list;
  // put in the middle, it would renumber those after it.
  rgOrdersCREDIT = p.Radio("rgOrdersCREDIT", "  Сортировать по  ",
                           {"Дате и карте", "Карте и дате", "Операции, дате и карте", "Операции, карте и дате",
                            "Карте, операции и дате", "Дате, операции и карте"});
  chbEmission = p.Check("chbEmission", "Показывать номер карты оператора и остаток эмиссии на ней");
  rgServCard = p.Radio("rgServCard", "  Учитывать обслуживания карт  ", {"Все", "Своего филиала"});
  chShowPOSAdress = p.Check("chShowPOSAdress", "Отображать адрес ТО");
  rgrGroup = p.Radio("rgrGroup", " Группировать по ", {"по терминалам", "по услугам"});

  rgOrdersOPER = pages[9].Radio("rgOrdersOPER", "  Сортировать по  ", {"Дате и карте клиента", "Карте клиента и дате"});
  chbCardHolder = pages[10].Check("chbCardHolder", "Показывать держателей карт");
  chkUseIBSTrn2 = pages[10].Check("chkUseIBSTrn2", "Учитывать товарные транзакции");

  p = pages[8];
  CheckBoxShowSumprice = p.Check("CheckBoxShowSumprice", "Показывать стоимость");
  chkSepareteReports = p.Check("chkSepareteReports", "Разделять (группы) ТО по отчетам");
  // The fourth word is spelt with a Latin "c", as the window always had it.
  chkShowGroup = p.Check("chkShowGroup", "Отдельно расcчитать итог по группам клиентов:");
  p.Label("Группа фирм");
  edpGroupFirm = p.Panel("edpGroupFirm");
  p.Label("Группа ЧЛ");
  edpGroupPerson = p.Panel("edpGroupPerson");
  chkSplitBalance = p.Check("chkSplitBalance", "Подводить итоги по типам клиентов");
  // Both panels start disabled to match chkShowGroup, which starts unticked; its handler below
  // keeps them in step.
  edpGroupFirm->SetEnabled(false);
  edpGroupPerson->SetEnabled(false);
  chkShowGroup->OnClick = [this](TObject*) {
    // Only the enabled state changes: groups already picked stay in their lists and show again
    // when the box is ticked.
    edpGroupFirm->SetEnabled(chkShowGroup->Checked());
    edpGroupPerson->SetEnabled(chkShowGroup->Checked());
  };
  // One loop wires both panels; kind 1 stands for firms and 0 for persons, and the same number
  // goes to the picker.
  for (auto [panel, kind] : {std::pair{edpGroupFirm, 1}, std::pair{edpGroupPerson, 0}}) {
    // A plain copy, because a structured binding cannot be captured directly by a lambda in C++17;
    // kind is copied in the capture list for the same reason.
    TEditPanel* edit = panel;
    // The lists are made with the window, after its pages.
    auto list = [this, firms = kind == 1] { return firms ? lstGroupFirm() : lstGroupPerson(); };
    edit->OnClick = [this, edit, list, kind = kind](TObject*) {
      if (PickerLib::GetSelClientByGroupOnce(Session, Shema, kind, *list())) edit->Edit->SetText(ListText(*list()));
    };
    // Here deletion leaves no group at all: the text becomes empty and All is not set, unlike the
    // client panels, where it means everyone.
    edit->OnDeleteClick = [edit, list](TObject*, bool& Handled) {
      Handled = true;
      list()->Clear();
      edit->Edit->SetText("");
    };
  }

  pages[11].Label("Дата:");
  dtsTariffOfTerminal = pages[11].Make<TDateTimePicker>("dtsTariffOfTerminal");
  // The time is shown to the second, which is why InitParamPageValues starts this picker at Now()
  // and not at the bare date.
  dtsTariffOfTerminal->Format = "dd.MM.yyyy HH:mm:ss";
  chkDateBeginPrice = pages[11].Check("chkDateBeginPrice", "Отображать дату начала действия цены");
  chbDiscountRepSrvDivide = pages[32].Check("chbDiscountRepSrvDivide", "Разделять по услугам");

  // Page 15 is the page of report 17. The three texts of the firm box are limited to 100
  // characters each.
  p = pages[15];
  chbOnlyTotal = p.Check("chbOnlyTotal", "Показывать только итог");
  TPageBuilder firm = p.In(p.Box("  Фирма для сверки  "));
  firm.Label("Директор");
  edDirector = firm.Edit("edDirector", 100);
  firm.Label("Гл. бухгалтер");
  edMainAcc = firm.Edit("edMainAcc", 100);
  firm.Label("Название");
  edFirmReviseName = firm.Edit("edFirmReviseName", 100);
  chbNeedAmountTotals = p.Check("chbNeedAmountTotals", "Подводить итог по количеству");
  chkShowTRNCount = p.Check("chkShowTRNCount", "Отображать количество транзакций");
  chkPriceTerm = p.Check("chkPriceTerm", "По ценам терминала");

  chbIncTarif = pages[14].Check("chbIncTarif", "Показывать входящий тариф");
  chkTrmService = pages[14].Check("chkTrmService",
                                  "Отображать только те услуги, которые сейчас закреплены за терминалами");

  p = pages[16];
  chbSchemaTRNDetail = p.Check("chbSchemaTRNDetail", "Детализация по схемам обслуживания");
  chkDivideOnCurrency = p.Check("chkDivideOnCurrency", "Разделять по валюте обслуживания");
  chkPriceSeparate = p.Check("chkPriceSeparate", "Разбивать по ценам");
  chkTermPrice = p.Check("chkTermPrice", "По ценам терминала");
  chkOnlyAmount = p.Check("chkOnlyAmount", "Только количество");
  chkFPTotals = p.Check("chkFPTotals", "С выделением по ФЦ");
  // Its master box chbSchemaTRNDetail starts unticked, so this one starts disabled.
  chkFPTotals->SetEnabled(false);
  // A box that goes disabled is unchecked.
  auto enableBox = [](TCheckBox* Box, bool Enabled) {
    Box->SetEnabled(Enabled);
    if (!Enabled) Box->SetChecked(false);
  };
  chbSchemaTRNDetail->OnClick = [this, enableBox](TObject*) { enableBox(chkFPTotals, chbSchemaTRNDetail->Checked()); };
  // Price split and amounts only exclude each other: ticking this box unticks and disables
  // chkOnlyAmount, and unticking it makes that box available again.
  chkPriceSeparate->OnClick = [this, enableBox](TObject*) { enableBox(chkOnlyAmount, !chkPriceSeparate->Checked()); };
  chkOnlyAmount->OnClick = [this, enableBox](TObject*) {
    // If unticking chkPriceSeparate fires its own OnClick, that handler enables chkOnlyAmount and
    // leaves its tick alone, so the choice just made survives.
    enableBox(chkPriceSeparate, !chkOnlyAmount->Checked());
    // Terminal prices have no use when only amounts are shown, so they go as well; unticking
    // chkOnlyAmount frees both boxes but leaves them unticked.
    enableBox(chkTermPrice, !chkOnlyAmount->Checked());
  };

  rgrEmitents = pages[17].Radio("rgrEmitents", "  Эмитенты  ", {"Все", "Выбрать"});
  edpnlEmitents = pages[17].Panel("edpnlEmitents");
  // The first item, all issuers, is selected at the start, so the panel waits until the second one
  // is chosen.
  edpnlEmitents->SetEnabled(false);
  edpnlEmitents->CanDelete = false;
  rgrEmitents->OnClick = [this](TObject*) { edpnlEmitents->SetEnabled(rgrEmitents->ItemIndex() == 1); };
  edpnlEmitents->OnClick = [this](TObject*) {
    // Only a successful pick rewrites the text; otherwise the panel keeps showing the previous
    // choice.
    if (PickerLib::GetEmitList(Session, Shema, *lstLockedEmitents(), 0))
      edpnlEmitents->Edit->SetText(ListText(*lstLockedEmitents()));
  };
  chkTerminalState = pages[17].Check("chkTerminalState", "Учитывать терминалы не в работе");
  chkOneTerminal = pages[17].Check("chkOneTerminal", "Блокировка хотя бы на одном терминале");
  chkTermDetalized = pages[17].Check("chkTermDetalized", "Детализация по терминалам");

  p = pages[18];
  TPageBuilder vatClients = p.In(p.Box(" Выбор клиентов "));
  panSelClient2 = vatClients.Panel("panSelClient2");
  chkAllowExtClients2 = vatClients.Check("chkAllowExtClients2", "Учитывать клиентов других эмитентов", true);
  chkAllowIntClients2 = vatClients.Check("chkAllowIntClients2", "Учитывать своих клиентов", true);
  chkSeparateFixPrice18 = p.Check("chkSeparateFixPrice18", "Разделять транзакции по ФЦ");
  // Only the panel follows the box here; unlike the pair on page 2, this handler does not touch
  // the box for other issuers' clients.
  chkAllowIntClients2->OnClick = [this](TObject*) { panSelClient2->SetEnabled(chkAllowIntClients2->Checked()); };
  panSelClient2->OnClick = [this](TObject*) {
    if (PickerLib::GetClientList(Session, Shema, *lstVATClients()))
      panSelClient2->Edit->SetText(ListText(*lstVATClients()));
  };
  panSelClient2->OnDeleteClick = [this](TObject*, bool& Handled) {
    Handled = true;
    // As on page 0, the names go first and the flag is set after them, so the panel and the list
    // both say "all".
    lstVATClients()->Clear();
    lstVATClients()->All = true;
    panSelClient2->Edit->SetText(TranslateAplText(rstrAll));
  };

  chkShowTotalSum = pages[23].Check("chkShowTotalSum", "Отображать общий итог по услугам");
  rgSortingBlock = pages[23].Radio("rgSortingBlock", "Сортировка по", {"карте и услуге", "услуге и карте"});
  chkDetailByPOS = pages[23].Check("chkDetailByPOS", "Детализация по ТО");

  pages[24].Label("Группы клиентов");
  edpClientGroupFull = pages[24].Panel("edpClientGroupFull");
  edpClientGroupFull->OnClick = [this](TObject*) {
    if (PickerLib::GetClientGroupFull(Session, Shema, *lstClientGroups())) {
      // Picking groups ends the "all" state that OnDeleteClick sets, so ListText prints the names.
      lstClientGroups()->All = false;
      edpClientGroupFull->Edit->SetText(ListText(*lstClientGroups()));
    }
  };
  edpClientGroupFull->OnDeleteClick = [this](TObject*, bool& Handled) {
    Handled = true;
    lstClientGroups()->Clear();
    lstClientGroups()->All = true;
    edpClientGroupFull->Edit->SetText(TranslateAplText(rstrAll));
  };
  pages[27].Label("Клиенты");
  edpClient = pages[27].Panel("edpClient");
  edpClient->OnClick = [this](TObject*) {
    if (PickerLib::GetClientList(Session, Shema, *lstShiftClients27())) {
      // Cleared by hand after the pick, so the names are shown whatever state the picker left the
      // flag in.
      lstShiftClients27()->All = false;
      edpClient->Edit->SetText(ListText(*lstShiftClients27()));
    }
  };
  edpClient->OnDeleteClick = [this](TObject*, bool& Handled) {
    Handled = true;
    lstShiftClients27()->Clear();
    lstShiftClients27()->All = true;
    edpClient->Edit->SetText(TranslateAplText(rstrAll));
  };
  chbTurOvByPriceTerShftAlnEmClns =
      pages[27].Check("chbTurOvByPriceTerShftAlnEmClns", "Учитывать клиентов других эмитентов");
  chkEmitShowPosAddress = pages[26].Check("chkEmitShowPosAddress", "Отображать адрес ТО");
  // One date picker serves reports 29 to 32, which share this page.
  dtpAgentDate = pages[29].Make<TDateTimePicker>("dtpAgentDate");
  pages[21].Label("% агента");
  edAgentTurnoverPercent = pages[21].Edit("edAgentTurnoverPercent", 6);
  // A start value of zero, so the field holds a number even if the user never types one.
  edAgentTurnoverPercent->SetText("0");
  chkAgentWithoutCompensations = pages[21].Check("chkAgentWithoutCompensations", "без учета компенсаций");
  chkAgentUsePosPrice = pages[21].Check("chkAgentUsePosPrice", "Отображать стоимость на ТО по цене терминала");
  // The remaining controls come from these methods, called once all sheets stand in ParamPages.
  CreateServicingPages();
  CreateCardTrnPage();
  CreateAgentPage();
  CreateAgentStatementControls();
  CreateAgentChoices();
  CreateServiceTrnPage();
}

// Needs the controls made by CreateParamPages. It sets only what the panels show; the All flags of
// the lists are not touched here. The two group panels of page 8 are left out on purpose of their
// meaning: an empty text there stands for no group.
void TRepPosFrm_2::InitParamPageValues() {
  for (TEditPanel* panel :
       {edpnlPosTurnoverClients, edpanClientSelect, panSelClient, panSelClient2, edpanGroupEmitent, EditPanel_CRDDaily, EditPanel_CLNTDaily,
        edpnlEmitents, EditPanel_CRD, EditPanel_CLNT, EditPanel_CRDPrice, EditPanel_CLNTprice, edpClientGroupFull, edpClient})
    panel->Edit->SetText(TranslateAplText(rstrAll));
  dtsTariffOfTerminal->SetDateTime(Now());
  // Only the day matters here, so the date is set without a time.
  dtpAgentDate->SetDateTime(Date());
  InitServicingPages();
  InitServiceTrnPage();
}

// The page of the report; the period is hidden on the pages that take a
// date of their own or none.
void TRepPosFrm_2::SetParamPage(int Index) {
  TZK_DecorBaseForm::SetParamPage(Index);
  // An index outside the table gives page 0, so a valid sheet is activated in any case.
  const int page = ParamPageOf(Index);
  ParamPageControl->SetActivePage(ParamPages[size_t(page)]);
  // These numbers are report indexes, not pages: 19 below is the daily report on page 20, while
  // page 19 belongs to report 4. For other reports both controls keep the visibility they had.
  if (Index == 3 || Index == 4) {
    CB_PriceTerminal->SetVisible(true);
    rgrpWichSales->SetVisible(false);
  } else if (Index == 19) {
    CB_PriceTerminal->SetVisible(false);
    rgrpWichSales->SetVisible(true);
    rgrpWichSales->Top = 130;
  }
  // Pages 11 and 17, used by reports 11 and 20, are the two without a period.
  SetPeriodVisible(page != 11 && page != 17);
  // Four reports share page 29, so the report index is passed on to tell them apart.
  if (page == 29) ConfigureAgentPage(Index);
}
