// TComReportFrm: the parameter pages. Each report shows one page of
// options (page 0, the base window's, says there are none); the options
// hold each other in check, the selection panels call PickerLib's pickers,
// and some texts are kept between sessions.
#include <array>

#include "LangPack.h"
#include "Pickers.h"
#include "SysUtils.h"
#include "uComFormGFG.h"
#include "uServerDate.h"
#include "uComReportFrm.h"

namespace {

// Every stored text is read and written under this owner name, so changing it makes the window
// lose sight of the texts saved before.
constexpr const char* SettingsOwner = "uComReportFrm";
// Serves both as the upper limit of the two quantity edits on page 2 and as the end value that
// stands for an unrestricted range; ActionList1Update compares with it to see whether the range
// has been changed.
constexpr int RangeMax = 999999999;

// The page each report shows, by report index.
constexpr std::array<int, GeneralReportCount> ReportPages = {
    1,  0,  2,  5,  3,  4,  8,  0,  0,  9,  6,  7,  11, 17, 12, 13, 14, 15, 26, 16, 31, 18, 0,
    30, 19, 0,  20, 21, 22, 23, 24, 25, 27, 36, 28, 29, 32, 33, 34, 35, 37, 0,  0,  40, 0};

// Reports that take their date from their own page, or need none.
constexpr int NoPeriodReports[] = {10, 17, 18, 19, 29, 30, 36, 37, 44};

// Shared by the radio groups that TPageBuilder::Online makes. Initialised at namespace scope, so
// the array behind the list lives as long as the list itself.
const std::initializer_list<const char*> OnlineItems = {
    "Все (online и offline)", "Подтвержденные (online и offline)", "Неподтвержденные (только online)"};

// The texts the window keeps between sessions, by their keys.
struct TStoredText {
  // A pointer to member, not to a control: the table is a compile-time constant, and Load and
  // SaveParamPageTexts apply it to their own window with this->*.
  TEdit* TComReportFrm::*Edit;
  // The key is what identifies a saved text, so it has to stay the same even if the edit is
  // renamed. It need not match the edit's name: edComment is kept under RepClientCashComment.
  const char* Key;
};
// Loading and saving both walk this table, so one new row is enough to keep another edit. The edit
// must be created in CreateParamPages, because both loops dereference it without a check.
constexpr TStoredText StoredTexts[] = {
    {&TComReportFrm::edCardBln2Header, "CardBln2Header"},   {&TComReportFrm::edCardBln2Footer, "CardBln2Footer"},
    {&TComReportFrm::edtContractClauseARC, "ContractClauseARC"}, {&TComReportFrm::edComment, "RepClientCashComment"},
    {&TComReportFrm::edtNumber1, "edtNumber1"},             {&TComReportFrm::edtNameKalvorBase, "edtNameKalvorBase"},
    {&TComReportFrm::edtNumber2, "edtNumber2"},             {&TComReportFrm::edtNameKalvorBase2, "edtNameKalvorBase2"}};

// Places the controls of one page: on the page's group box, or on a box
// inside it (In).
class TPageBuilder {
 public:
  // Form becomes the owner of the controls, Parent the place where they are shown. Prefix goes
  // only into generated names, for controls that are given none.
  TPageBuilder(TComReportFrm* Form, TWinControl* Parent, std::string Prefix)
      : FForm(Form), FParent(Parent), FPrefix(std::move(Prefix)) {}

  // The new builder counts its unnamed controls from 1 again, so the parent's name is added to the
  // prefix to keep the names apart. On page 2 the first unnamed box is Params2_1, and the first
  // label inside it Params2_Params2_1_1. Take one builder for a box and keep it: a second In on
  // the same parent would repeat the names.
  TPageBuilder In(TWinControl* Parent) const { return TPageBuilder(FForm, Parent, FPrefix + "_" + Parent->Name()); }

  // The other methods create their controls through this one, so name, owner and parent are
  // handled the same way for each kind.
  template <class T>
  T* Make(const std::string& Name) const {
    // The window owns the control and frees it, so the plain pointers kept in the fields are never
    // deleted here.
    auto* control = new T(FForm);
    control->SetName(Name.empty() ? Unnamed() : Name);
    control->SetParent(FParent);
    return control;
  }
  TCheckBox* Check(const char* Name, const char* Caption, bool Checked = false) const {
    auto* box = Make<TCheckBox>(Name);
    box->SetCaption(Caption);
    // Pages are built before WirePageRules attaches the click handlers, so a starting tick runs no
    // rule. A box that depends on another must therefore be created in a matching state or be
    // brought into line by ShowParamPages.
    box->SetChecked(Checked);
    return box;
  }
  TRadioGroup* Radio(const char* Name, const char* Caption, std::initializer_list<const char*> Items,
                     int Index = 0) const {
    auto* group = Make<TRadioGroup>(Name);
    group->SetCaption(Caption);
    // Items go in before the index is set, since an index can only select an item that is already
    // there.
    for (const char* item : Items) group->Items().Add(item);
    group->SetItemIndex(Index);
    return group;
  }
  // The order of the items fixes the meaning of the index: 0 is all transactions, 1 the confirmed
  // ones, 2 the unconfirmed ones. A group made here also belongs in the list in
  // ApplyOnlineSwitches, which hides these groups where there is no online work.
  TRadioGroup* Online(const char* Name) const { return Radio(Name, "Выводить online транзакции", OnlineItems); }
  TLabel* Label(const char* Caption) const {
    // The empty name makes Make generate one. Most callers drop the returned label; the two
    // captions of the quantity range are kept because they are greyed together with their edits.
    auto* label = Make<TLabel>("");
    label->SetCaption(Caption);
    return label;
  }
  // A box gets a name of its own only where later code has to reach it, as with gbUseCurrentDebit;
  // otherwise the name is generated.
  TGroupBox* Box(const char* Caption, const char* Name = "") const {
    auto* box = Make<TGroupBox>(Name);
    box->SetCaption(Caption);
    return box;
  }
  TEdit* Edit(const char* Name, int MaxLength) const {
    auto* edit = Make<TEdit>(Name);
    // A MaxLength of 0 means no limit, which is how edActNumber is created.
    edit->MaxLength = MaxLength;
    return edit;
  }
  TEditPanel* Panel(const char* Name, const char* Caption) const {
    auto* panel = Make<TEditPanel>(Name);
    panel->SetCaption(Caption);
    return panel;
  }

 private:
  // Increments before use, so the first generated name ends in 1. Copying a builder copies the
  // count too, and two copies used side by side would generate the same names.
  std::string Unnamed() const { return FPrefix + "_" + std::to_string(++FUnnamed); }

  TComReportFrm* FForm;
  TWinControl* FParent;
  std::string FPrefix;
  // Mutable because the creating methods are const, which lets them be called on the temporary
  // builders that In returns.
  mutable int FUnnamed = 0;
};

// Reads the present state of the control, so it has to be called after SetEnabled, not before.
void SetColorByState(TControl* Control) { Control->Color = Control->Enabled() ? clWindow : clBtnFace; }

// "[k0, k1, k2], " of every outlet, the last separator dropped.
std::string OutletText(const TDBItemList& List) {
  // The flag is tested before the items because a list marked All may still hold an earlier
  // choice; it is shown as an empty text.
  if (List.All) return {};
  std::string text;
  // Each item must carry at least three keys. Two outlets with keys 1, 2, 3 and 4, 5, 6 give "[1,
  // 2, 3], [4, 5, 6], " before the last two characters are cut.
  for (const auto& item : List.Items())
    text += "[" + item->Keys[0].AsString() + ", " + item->Keys[1].AsString() + ", " + item->Keys[2].AsString() + "], ";
  // The size test covers a list without items, where size() - 2 would wrap round to a huge number.
  return text.size() >= 2 ? text.substr(0, text.size() - 2) : text;
}

}  // namespace

// --- The pages ------------------------------------------------------------------------------------------

void TComReportFrm::CreateParamPages() {
  // Counts the calls of page below. The first call gives page 1, as the base window's page already
  // holds index 0, so the number equals the index that ReportPages uses. Inserting, removing or
  // moving a page shifts the later ones and requires the table to be changed with it.
  int number = 0;
  // Adds a tab sheet with a group box filling it and returns a builder for that box. The counter
  // is captured by reference, so the calls must stay in page order.
  auto page = [this, &number](const char* Caption = "") {
    ++number;
    auto* sheet = new TTabSheet(this);
    sheet->SetName("tsParams" + std::to_string(number));
    sheet->SetPageControl(ParamPageControl);
    auto* box = new TGroupBox(this);
    box->SetName("gbParams" + std::to_string(number));
    box->SetParent(sheet);
    box->Align = alClient;
    box->SetCaption(Caption);
    return TPageBuilder(this, box, "Params" + std::to_string(number));
  };

  TPageBuilder p = page();  // 1: client totals
  chkTotalOnly = p.Check("chkTotalOnly", "Только итоги");
  chkUseIncomes = p.Check("chkUseIncomes", "Учитывать клиентов, по которым были пополнения");
  chkUseRealization = p.Check("chkUseRealization", "Учитывать клиентов, по которым была реализация");
  chkUseInRemainder = p.Check("chkUseInRemainder", "Учитывать клиентов с входящим остатком");
  chkWithGroupClient = p.Check("chkWithGroupClient", "Разделять по группам");
  chkPlusSelectRemainder = p.Check("chkPlusSelectRemainder", "С выделением остатков карт");

  p = page();  // 2: service turnover
  chkCardDetail1 = p.Check("chkCardDetail1", "Детализация по картам");
  CheckBoxPAY = p.Check("CheckBoxPAY", "Разделять по расчету");
  CheckBoxCommonItog = p.Check("CheckBoxCommonItog", "Подводить общий итог по услугам");
  chkBalanceOfClient = p.Check("chkBalanceOfClient", "Выводить показатели по клиенту");
  chkUseIBSTrnSrv = p.Check("chkUseIBSTrnSrv", "Учитывать товарные транзакции");
  chkSeparateFixPrice1 = p.Check("chkSeparateFixPrice1", "Разбивать транзакции по ФЦ");
  chkUseDiscontFP = p.Check("chkUseDiscontFP", "По ФЦ скидкой считать разницу между ценами клиента и ТО");
  TPageBuilder range = p.In(p.Box(""));
  // The tick that switches the range on has no click handler; ActionList1Update reads it at idle
  // time and enables the two edits, their labels and the default button.
  chRangeCountService_ObPoUsl =
      range.Check("chRangeCountService_ObPoUsl", " Диапазон количества по дебету в \"Итого по клиенту\" ");
  lblBegin_RangeCountService_ObPoUsl = range.Label("от");
  speBegin_RangeCountService_ObPoUsl = range.Make<TSpinEdit>("speBegin_RangeCountService_ObPoUsl");
  lblEnd_RangeCountService_ObPoUsl = range.Label("до");
  speEnd_RangeCountService_ObPoUsl = range.Make<TSpinEdit>("speEnd_RangeCountService_ObPoUsl");
  // The limits are set before the values, and the values then take the full width, 0 to RangeMax,
  // so the range as created excludes nothing the edits can hold.
  for (TSpinEdit* edit : {speBegin_RangeCountService_ObPoUsl, speEnd_RangeCountService_ObPoUsl}) {
    edit->MinValue = 0;
    edit->MaxValue = RangeMax;
  }
  speBegin_RangeCountService_ObPoUsl->SetValue(0);
  speEnd_RangeCountService_ObPoUsl->SetValue(RangeMax);
  btnDefaultRangeCountService = range.Make<TButton>("btnDefaultRangeCountService");
  btnDefaultRangeCountService->SetHint("По умолчанию");
  edUslugi2 = p.Panel("edUslugi2", " Учитывать услуги ");
  boxRepMode = p.Radio("boxRepMode", "  Учитывать обслуживания  ", {"Все", "Внутренние", "Внешние"});
  chkShowTermPrice = p.Check("chkShowTermPrice", "Отображать стоимость по цене терминала");

  p = page();  // 3: price turnover
  chkCardDetail2 = p.Check("chkCardDetail2", "Детализация по картам");
  chkSeparateFixPrice = p.Check("chkSeparateFixPrice", "Разбивать транзакции по ФЦ");
  TPageBuilder totals = p.In(p.Box("Подводить итог по:  "));
  chkTotalPrice = totals.Check("chkTotalPrice", "ценам");
  chkTotalCount = totals.Check("chkTotalCount", "количеству");
  chkClientNewPage = p.Check("chkClientNewPage", "Клиент с новой страницы");
  chkUseIBSTrnPrice = p.Check("chkUseIBSTrnPrice", "Учитывать товарные транзакции");
  chkGroupByContractPriceReport = p.Check("chkGroupByContractPriceReport", "Группировать по договорам");
  TPageBuilder show = p.In(p.Box("Показывать"));
  chkPOSPrice = show.Check("chkPOSPrice", "цену по ТО");
  chkAVGServicePrice = show.Check("chkAVGServicePrice", "среднюю цену по услуге");
  chkCardHolderWithHist = show.Check("chkCardHolderWithHist", "держателей (с учетом истории)");

  p = page();  // 4: outlet-group turnover
  chkCardDetail3 = p.Check("chkCardDetail3", "Детализация по картам");
  // Starts ticked, which agrees with the dependent boxes on this page being created enabled;
  // unticking it clears and disables them through the rule in WirePageRules.
  chkServDetail = p.Check("chkServDetail", "Детализация по услугам", true);
  pnlGrpTO = p.Panel("pnlGrpTO", "Группы ТО");
  chkPriceDetail1 = p.Check("chkPriceDetail1", "Детализация по ценам");
  chkGrpTotalPrice = p.Check("chkGrpTotalPrice", "Итог по цене");
  chkPOSDetail = p.Check("chkPOSDetail", "Детализация по ТО");
  chkSrvTotalOfClient = p.Check("chkSrvTotalOfClient", "Итог по клиенту");
  chkUseIBSTrnGrPOS = p.Check("chkUseIBSTrnGrPOS", "Учитывать товарные транзакции");
  chkTotalService = p.Check("chkTotalService", "Подводить общий итог по услугам");

  p = page();  // 5: outlet turnover
  TPageBuilder sum = p.In(p.Box("  Подводить итог:  "));
  CheckBoxTotalPrice = sum.Check("CheckBoxTotalPrice", "  по ценам");
  CheckBoxTotalPOS = sum.Check("CheckBoxTotalPOS", "  по ТО");
  chbTotalAmount = sum.Check("chbTotalAmount", "  по количеству");
  chbClientTotalServices = sum.Check("chbClientTotalServices", "  клиентский по услугам");
  TPageBuilder detail = p.In(p.Box("  Детализация по:  "));
  chkPriceDetail = detail.Check("chkPriceDetail", "  ценам");
  chkCardDetail4 = detail.Check("chkCardDetail4", "  картам");
  chkUseIBSTrnPOS = p.Check("chkUseIBSTrnPOS", "Учитывать товарные транзакции");
  chkTotalSrv = p.Check("chkTotalSrv", "Подводить общий итог по услугам");

  p = page();  // 6: remainders on accounts
  p.Label("По состоянию на");
  dtsRemainder = p.Make<TDateTimePicker>("dtsRemainder");

  p = page();  // 7: expense analysis
  // The period is left unset here; ShowParamPages fills it with the current month by the server's
  // date.
  sdtAnilysis = p.In(p.Box("Текущий период")).Make<TScrollDateTime>("sdtAnilysis");
  chkDetalSrv = p.Check("chkDetalSrv", "Детализация по услугам");

  p = page();  // 8: servicing turnover
  CheckBox1 = p.Check("CheckBox1", "Детализация по картам");
  CheckBoxTotalService = p.Check("CheckBoxTotalService", "Подводить общий итог по услугам");
  CheckBoxClientService = p.Check("CheckBoxClientService", "Подводить клиентский итог по услугам");
  TPageBuilder info = p.In(p.Box(" Отображать информацию: "));
  chkPosAddress = info.Check("chkPosAddress", "Адрес ТО");
  chkCardHolder2 = info.Check("chkCardHolder2", "Держатель карты");
  chkCurrency = info.Check("chkCurrency", "Валюта");
  chkSeparateFixPriceServicing = p.Check("chkSeparateFixPriceServicing", "Разбивать транзакции по ФЦ");
  rdgrpOrder6 = p.Radio("rdgrpOrder6", "Порядок сортировки: ", {"Дата", "ТО"});
  chkCurrentClientCard = p.Check("chkCurrentClientCard", "Только с учетом текущих карт клиентов");
  chkUseIBSTrnUse = p.Check("chkUseIBSTrnUse", "Учитывать товарные транзакции");
  chkClientNewPageTurnover = p.Check("chkClientNewPageTurnover", "Клиент с новой страницы");
  chkPriceTerm = p.Check("chkPriceTerm", "По ценам терминала");
  // Starts ticked because CheckBox1 starts unticked: the rule for CheckBox1 keeps the two opposite
  // at each click.
  chkShowCrdGrafNum = p.Check("chkShowCrdGrafNum", "Отображать графический номер карты", true);
  chkCreateByGenerator = p.Check("chkCreateByGenerator", "Только созданные генератором транзакции");
  edpComTrnService = p.Panel("edpComTrnService", "Услуги");
  rgOnlineTypeTrn3 = p.Online("rgOnlineTypeTrn3");
  chkShowPOSCurrency = p.Check("chkShowPOSCurrency", "Отображать данные по валюте ТО");
  chkShowVirtCoupons = p.Check("chkShowVirtCoupons", "Отображать виртуальные талоны");

  p = page();  // 9: act of reconciliation
  // Starts ticked, so chkShowCreditCard, which depends on it, can be created enabled.
  CheckBoxNotONLYACCOUNT = p.Check("CheckBoxNotONLYACCOUNT", "Учитывать остатки на кошельках карт", true);
  RadioGroupSERVICE = p.Radio("RadioGroupSERVICE", "Услуги", {"Без расшифровки", "С расшифровкой", "По документам"});
  CheckBoxUSE_CORR = p.Check("CheckBoxUSE_CORR", "Учитывать изменения счета по корректировке", true);
  chkUseBadOP_ACT = p.Check("chkUseBadOP_ACT", "Учитывать сформированные и отправленные ОП");
  chkUseFCRest_ACT = p.Check("chkUseFCRest_ACT", "Учитывать остатки ФЦ как средства 1-ого счета");
  chkShowCreditCard = p.Check("chkShowCreditCard", "Отображать кредитование по карте");
  chkShowCreditCard->SetHint(
      "Для включения данной опции необходимо включение \"Учитывать остатки на кошельках карт\"");

  // The page keeps its place although ReportPages has no 10 in it, because the pages after it are
  // addressed by number.
  p = page();  // 10: shown by no report
  chkTotalOnlyPlusSelect = p.Check("chkTotalOnlyPlusSelect", "Только итоги");
  chkUseIncomesPlusSelect = p.Check("chkUseIncomesPlusSelect", "Учитывать клиентов, по которым были пополнения");
  chkUseRealizationPlusSelect =
      p.Check("chkUseRealizationPlusSelect", "Учитывать клиентов, по которым была реализация");
  chkUseInRemainderPlisSelect = p.Check("chkUseInRemainderPlisSelect", "Учитывать клиентов с входящим остатком");
  chkWithGroupClientPlusSelect = p.Check("chkWithGroupClientPlusSelect", "Разделять по группам");

  p = page();  // 11: turnover balance sheet
  chkRepSaldoForPeriodTotalSumm = p.Check("chkRepSaldoForPeriodTotalSumm", "Подводить общий итог");
  chkUsedOPSaldo = p.Check("chkUsedOPSaldo", "Учитывать сформированные и отправленные ОП");
  chkShowNumClient = p.Check("chkShowNumClient", "Отображать № клиента");
  chkUseFCRestSaldo = p.Check("chkUseFCRestSaldo", "Учитывать остатки ФЦ как средства 1-ого счета");
  chkShowOnlineData = p.Check("chkShowOnlineData", "Показать online данные");
  chShowOverdraf = p.Check("chShowOverdraf", "Отображать границу овердрафта");

  p = page();  // 12: client totals by periods
  p.Label("Второй период:");
  sdtSecondPeriod = p.Make<TScrollDateTime>("sdtSecondPeriod");
  chkSecondPeriodTotalOnly = p.Check("chkSecondPeriodTotalOnly", "Только итоги");
  chkSecondPeriodUseIncomes = p.Check("chkSecondPeriodUseIncomes", "Учитывать клиентов, по которым были пополнения");
  chkSecondPeriodUseRealization =
      p.Check("chkSecondPeriodUseRealization", "Учитывать клиентов, по которым была реализация");
  chkSecondPeriodUseInRemainder = p.Check("chkSecondPeriodUseInRemainder", "Учитывать клиентов с входящим остатком");
  chkSecondPeriodWithGroupClient = p.Check("chkSecondPeriodWithGroupClient", "Разделять по группам");
  chkSecondPeriodPlusSelectRemainder = p.Check("chkSecondPeriodPlusSelectRemainder", "С выделением остатков карт");

  p = page();  // 13: bonuses
  edpaSrv_BonusOfCard = p.In(p.Box("  Учитывать услуги  ")).Panel("edpaSrv_BonusOfCard", "");
  TPageBuilder bonusPOS = p.In(p.Box(""));
  chPOS_BonusOfCard = bonusPOS.Check("chPOS_BonusOfCard", "Группировать по ТО");
  edpaPOS_BonusOfCard = bonusPOS.Panel("edpaPOS_BonusOfCard", "Учитывать ТО");

  p = page();  // 14: cash turnover
  rgTrn = p.Radio("rgTrn", " Учитывать: ", {"Пополнения", "Списания", "Пополнения и списания"}, 2);
  p.Label("Комментарий изменения счета");
  edComment = p.Edit("edComment", 100);

  p = page();  // 15: receivables
  p.Label("Дата");
  dtsAccountsReceivable = p.Make<TDateTimePicker>("dtsAccountsReceivable");
  chbUseCurrentDebit = p.Check("chbUseCurrentDebit", "Учитывать \"текущую\" задолженность");
  // Named and created disabled to match the unticked chbUseCurrentDebit above; the click rule of
  // that box switches this one and the two pickers in it.
  gbUseCurrentDebit = p.Box("", "gbUseCurrentDebit");
  gbUseCurrentDebit->SetEnabled(false);
  dtsAccountsReceivablePeriod = p.In(gbUseCurrentDebit).Make<TScrollDateTime>("dtsAccountsReceivablePeriod");

  p = page();  // 16: payables
  p.Label("Дата");
  dtsAccountsPayable = p.Make<TDateTimePicker>("dtsAccountsPayable");

  p = page();  // 17: settlement check
  chkWithAccountCorrect = p.Check("chkWithAccountCorrect", "Учитывать изменения счета по корректировке");

  p = page();  // 18: payment types
  rgMark = p.Radio("rgMark", "  Учитывать:  ", {"Пополнения", "Списания", "Пополнения и списания"}, 2);
  chkLinkPayment = p.Check("chkLinkPayment", "По платежным поручениям");

  p = page();  // 19: outlets by currency
  edtpnlSelCurrency24 = p.Panel("edtpnlSelCurrency24", "По выбранной валюте");

  p = page();  // 20: servicing by invoices
  rgInvoiceTrn = p.Radio("rgInvoiceTrn", " Транзакции в счетах-фактурах", {"Есть", "Нет", "Все"});
  chkSeparateFPInvoiceTrn = p.Check("chkSeparateFPInvoiceTrn", "Разбивать транзакции по ФЦ");

  p = page();  // 21: act of oil products
  p.Label("№ акта");
  edActNumber = p.Edit("edActNumber", 0);
  // The user can see and copy the act number but not type one.
  edActNumber->ReadOnly = true;
  rgOnlineTrnType1 = p.Online("rgOnlineTrnType1");

  p = page();  // 22: card turnover 2
  CB_ClientItog = p.Check("CB_ClientItog", "Подводить итог по клиентам", true);
  CB_CardsNotTrn = p.Check("CB_CardsNotTrn", "Учет карт без транзакций", true);
  CB_ClientNewPage = p.Check("CB_ClientNewPage", "Клиент с новой страницы", true);
  CheckBoxZeroDiscount = p.Check("CheckBoxZeroDiscount", "Показывать нулевые скидки", true);
  chbPOSADDRESS = p.Check("chbPOSADDRESS", "Отображать адрес ТО", true);
  chkSeparateFixPriceCardTrnOver2 = p.Check("chkSeparateFixPriceCardTrnOver2", "Разбивать транзакции по ФЦ", true);
  edpnlCardBln2Employee = p.Panel("edpnlCardBln2Employee", "Персонал");
  chkCashSRVItog = p.Check("chkCashSRVItog", "Итог по услугам кошелька");
  chkSumFirstSrvice = p.Check("chkSumFirstSrvice", "Показатели клиента по первой услуге");
  chkShowTotalCad = p.Check("chkShowTotalCad", "Отображать показатели по кошелькам карт", true);
  TPageBuilder header = p.In(p.Box("Верхний колонтитул отчета"));
  edCardBln2Header = header.Edit("edCardBln2Header", 253);
  rgCardBln2HeaderSection =
      header.Radio("rgCardBln2HeaderSection", "Расположение колонтитула", {"Слева", "В центре", "Справа"}, 1);
  TPageBuilder footer = p.In(p.Box("Нижний колонтитул отчета"));
  edCardBln2Footer = footer.Edit("edCardBln2Footer", 245);
  rgCardBln2FooterSection =
      footer.Radio("rgCardBln2FooterSection", "Расположение колонтитула", {"Слева", "В центре", "Справа"}, 1);
  for (TRadioGroup* group : {rgCardBln2HeaderSection, rgCardBln2FooterSection}) group->Columns = 3;
  chkShowTotalSRV = p.Check("chkShowTotalSRV", "Отображать итог по услугам");
  chkShowSrvCln = p.Check("chkShowSrvCln", "Подводить итог по услугам клиента");
  chkUseFCRest_CrdBlnc2 = p.Check("chkUseFCRest_CrdBlnc2", "Учитывать остатки ФЦ как средства 1-ого счета", true);
  chkGroupByContractCardBalRep2 = p.Check("chkGroupByContractCardBalRep2", "Группировать по договорам");
  chbShowPOSPrice = p.Check("chbShowPOSPrice", "Отображать цену терминала");
  chbShowCardTotal = p.Check("chbShowCardTotal", "Подводить итог по картам");
  rgOnlineTrnType2 = p.Online("rgOnlineTrnType2");
  rgOnlineTrnType2->Columns = 2;

  p = page();  // 23: remainders on accounts and cards
  p.Label("По состоянию на");
  dtsPurseCardsRemainsDateOf = p.Make<TDateTimePicker>("dtsPurseCardsRemainsDateOf");

  p = page();  // 24: compensation tariffs
  TPageBuilder activity = p.In(p.Box(" Тарифы, в которых клиент "));
  // Both boxes start ticked, which meets the rule in WirePageRules that at least one of the two
  // stays so.
  chkClientActiveInTarif = activity.Check("chkClientActiveInTarif", "Активен", true);
  chkClientNoActiveInTarif = activity.Check("chkClientNoActiveInTarif", "Не активен", true);
  p.Label("Показывать клиента, если у него тарифов больше чем");
  seTarifCounter = p.Make<TSpinEdit>("seTarifCounter");
  // The limits 0 to 99 go with a MaxLength of two digits; raising the maximum means raising the
  // length as well.
  seTarifCounter->MinValue = 0;
  seTarifCounter->MaxValue = 99;
  seTarifCounter->MaxLength = 2;
  seTarifCounter->SetValue(0);

  p = page();  // 25: monthly service turnover
  chkHideMonth = p.Check("chkHideMonth", "Скрывать месяцы без обслуживаний");
  edpnlSRVTurnOverByMonth = p.Panel("edpnlSRVTurnOverByMonth", "Услуги");

  p = page();  // 26: receivables 2
  p.Label("Дата");
  dtsAccountsReceivable2 = p.Make<TDateTimePicker>("dtsAccountsReceivable2");

  p = page();  // 27: acceptance and reconciliation act
  chkSeparateFixPriceARC = p.Check("chkSeparateFixPriceARC", "Разбивать транзакции по ФЦ");
  p.Label("Пункт договора");
  edtContractClauseARC = p.Edit("edtContractClauseARC", 10);
  chkUseAccCorrectARC = p.Check("chkUseAccCorrectARC", "Учитывать изменения счета по корректировке");
  chkUseIBSTrnARC = p.Check("chkUseIBSTrnARC", "Учитывать товарные транзакции");
  chkShowTotal = p.Check("chkShowTotal", "Подводить общий итог");

  p = page();  // 28: service turnover 2
  chkAmountOnly = p.Check("chkAmountOnly", "Только количество");
  chkShowItog = p.Check("chkShowItog", "Подводить итог по клиентам", true);
  chkShowClnNoSrv = p.Check("chkShowClnNoSrv", "Показывать клиентов без обслуживания", true);

  p = page();  // 29: servicing turnover 4
  chkServiceSummary35 = p.Check("chkServiceSummary35", "Подводить общий итог по услугам");
  chkGroupCard = p.Check("chkGroupCard", "Группировать по картам");
  chkServiceCount35 = p.Check("chkServiceCount35", "Подводить итог по количеству");
  TPageBuilder outletInfo = p.In(p.Box("Отображать информацию по ТО:"));
  chkAddressPOS = outletInfo.Check("chkAddressPOS", "Адрес", true);
  chkPOSName = outletInfo.Check("chkPOSName", "Название");
  chkEmitent = outletInfo.Check("chkEmitent", "Эмитент", true);
  chkPOSNum = outletInfo.Check("chkPOSNum", "Номер", true);

  p = page();  // 30: servicing turnover 3
  chkGroupByContractTrnReport3 = p.Check("chkGroupByContractTrnReport3", "Группировать по договорам");
  chkSortByPOS = p.Check("chkSortByPOS", "Сортировать по ТО");
  rgOnlineTrnType5 = p.Online("rgOnlineTrnType5");

  p = page();  // 31: servicing turnover 2
  chkCurrentCard = p.Check("chkCurrentCard", "Только с учетом текущих карт клиентов", true);
  rgOnlineTrnType4 = p.Online("rgOnlineTrnType4");

  // Receivables 3 and payables 2 have one layout: the debt date, the depot
  // and the document's date and number.
  auto debtDocumentPage = [&](const char* debtDate, TDateTimePicker*& DebtDate, const char* depot, TEdit*& Depot,
                              const char* docDate, TDateTimePicker*& DocDate, const char* docNumber,
                              TEdit*& DocNumber) {
    // Assigns the builder captured from the enclosing function, so each call takes the next page
    // number. The control pointers come in by reference and are the window's own fields, which are
    // filled here.
    p = page();
    p.Label("На дату");
    DebtDate = p.Make<TDateTimePicker>(debtDate);
    p.Label("Название нефтебазы");
    Depot = p.Edit(depot, 300);
    TPageBuilder decoding = p.In(p.Box("Расшифровка"));
    decoding.Label("Дата");
    DocDate = decoding.Make<TDateTimePicker>(docDate);
    decoding.Label("Номер");
    DocNumber = decoding.Edit(docNumber, 10);
  };
  // The two calls must stay in this order: the first becomes page 32 and the second page 33, as
  // ReportPages expects.
  debtDocumentPage("dtsAccountsReceivable3", dtsAccountsReceivable3, "edtNameKalvorBase", edtNameKalvorBase,
                   "dtsDateAccRec", dtsDateAccRec, "edtNumber1", edtNumber1);  // 32
  debtDocumentPage("dtsAccountsPayable2", dtsAccountsPayable2, "edtNameKalvorBase2", edtNameKalvorBase2,
                   "dtsDateAccPayable", dtsDateAccPayable, "edtNumber2", edtNumber2);  // 33

  p = page();  // 34: turnover by tariffs
  TPageBuilder tariffs = p.In(p.Box("Учитывать"));
  cbClientTariff = tariffs.Check("cbClientTariff", "Тарифы клиентов", true);
  cbClientPriceTariff = tariffs.Check("cbClientPriceTariff", "Тарифы цен клиентов", true);
  cbCompensationTariff = tariffs.Check("cbCompensationTariff", "Тарифы компенсаций", true);
  cbTerminalTariff = tariffs.Check("cbTerminalTariff", "Тарифы терминалов", true);
  cbTotals = p.Check("cbTotals", "Подводить итоги", true);

  p = page();  // 35: servicing by terminal shifts 2
  rgCard = p.Radio("rgCard", "Учитывать карты", {"Все", "Выбрать"});
  // The panel sits inside the radio group it belongs to and starts disabled, because index 0 of
  // the group takes all cards; choosing index 1 enables it.
  edpCard = p.In(rgCard).Panel("edpCard", "");
  edpCard->SetEnabled(false);
  rgService = p.Radio("rgService", "Учитывать услуги", {"Все", "Выбрать"});
  edpService = p.In(rgService).Panel("edpService", "");
  edpService->SetEnabled(false);
  edpTerminal = p.Panel("edpTerminal", "Терминал");

  p = page();  // 36: turnover on accounts and cards
  rgOnlineTrnType6 = p.Online("rgOnlineTrnType6");

  p = page();  // 37: client turnover
  edpCurrency = p.Panel("edpCurrency", "По выбранной валюте");
  rgpCalculation = p.Radio("rgpCalculation", "  Расчет  ", {"Все", "Прямой", "Пересчет"});
  edpPOS = p.Panel("edpPOS", "Учитывать ТО");

  // The builders are dropped, as these two pages hold nothing. They are created so that the agent
  // report lands on page 40, the number in ReportPages.
  page();  // 38: shown by no report
  page();  // 39: shown by no report

  p = page();  // 40: agent report
  chkAgServiceTotals = p.Check("chkAgServiceTotals", "Подводить общий итог по услугам");
  edpanAgPOSGroups = p.Panel("edpanAgPOSGroups", "Группы ТО");
  chkAgClientTotal = p.Check("chkAgClientTotal", "Итог по клиенту");
  chkAgPOSDet = p.Check("chkAgPOSDet", "Детализация по ТО");
  chkAgPriceDet = p.Check("chkAgPriceDet", "Детализация по ценам");
  chkAgServiceDet = p.Check("chkAgServiceDet", "Детализация по услугам", true);

  // Placed on the panel around the pages and not on one of them, so it stays in view whichever
  // page is active.
  CB_NewPage = new TCheckBox(this);
  CB_NewPage->SetName("CB_NewPage");
  CB_NewPage->SetParent(pnlRepParams);
  CB_NewPage->Align = alBottom;
  CB_NewPage->SetCaption("Разделять по клиентам");
  CB_NewPage->OnClick = [this](TObject* Sender) { CB_NewPageClick(Sender); };

  // The two wiring steps come last because they assign handlers to the controls straight away and
  // copy some of the pointers into the handlers; a control created after them would still be unset
  // at that point.
  WirePageRules();
  WireSelectionPanels();
}

// --- Interlocks ------------------------------------------------------------------------------------------

void TComReportFrm::OutletTotalRule() {
  // An outlet total is offered only while there is no detail by card, no detail by price and no
  // total by price.
  CheckBoxTotalPOS->SetEnabled(!chkCardDetail4->Checked() && !chkPriceDetail->Checked() &&
                               !CheckBoxTotalPrice->Checked());
  // The tick is cleared on each call, even if the box stays enabled, so changing the card or price
  // detail means choosing the outlet total again.
  CheckBoxTotalPOS->SetChecked(false);
}

void TComReportFrm::GroupPriceRule() {
  // Both tests count: the price detail may be disabled because the service detail is off, and then
  // there is no price to total either.
  const bool on = chkPriceDetail1->Enabled() && chkPriceDetail1->Checked();
  chkGrpTotalPrice->SetEnabled(on);
  if (!on) chkGrpTotalPrice->SetChecked(false);
}

void TComReportFrm::WirePageRules() {
  // Gives several boxes the same rule. Assigning OnClick replaces the handler a box had, so a
  // further rule for a box already listed must go into its existing lambda.
  auto onClick = [](std::initializer_list<TCheckBox*> Boxes, std::function<void()> Rule) {
    // Rule is copied into each handler, since the parameter itself is gone once this helper
    // returns, long before the first click.
    for (TCheckBox* box : Boxes) box->OnClick = [Rule](TObject*) { Rule(); };
  };
  // Disabling a check box through this helper also clears it, so an option that cannot be reached
  // is not left on. Enabling it again does not bring the old tick back.
  auto enable = [](TControl* Control, bool On) {
    Control->SetEnabled(On);
    if (auto* box = dynamic_cast<TCheckBox*>(Control); box && !On) box->SetChecked(false);
  };
  onClick({chkPriceDetail}, [this, enable] {
    // Goes before OutletTotalRule, which reads CheckBoxTotalPrice. Unticking the price detail
    // first clears the price total and so can free the outlet total; in the other order the old
    // tick would still block it.
    enable(CheckBoxTotalPrice, chkPriceDetail->Checked());
    OutletTotalRule();
  });
  onClick({chkCardDetail4}, [this] { OutletTotalRule(); });
  onClick({chkServDetail}, [this, enable] {
    for (TCheckBox* box : {chkPriceDetail1, chkSrvTotalOfClient, chkUseIBSTrnGrPOS, chkTotalService})
      enable(box, chkServDetail->Checked());
    // The price total hangs on chkPriceDetail1, which has just been cleared, and is switched off
    // here directly and not left to that box's own handler. Ticking the service detail again does
    // not enable it: the price detail has to be ticked first.
    if (!chkServDetail->Checked()) enable(chkGrpTotalPrice, false);
  });
  onClick({chkPriceDetail1, chkAgPriceDet}, [this] { GroupPriceRule(); });
  onClick({chkCardDetail2}, [this, enable] {
    // Card detail and the total by price exclude each other, while the holders can be shown only
    // with card detail. Ticking chkCardDetail2 thus clears chkTotalPrice, and unticking it clears
    // chkCardHolderWithHist.
    enable(chkTotalPrice, !chkCardDetail2->Checked());
    enable(chkCardHolderWithHist, chkCardDetail2->Checked());
  });
  onClick({CheckBox1}, [this] {
    // The graphic number is locked and cleared while the detail by card is on, and ticked again
    // when it goes off, whatever the user had chosen before.
    chkShowCrdGrafNum->SetEnabled(!CheckBox1->Checked());
    chkShowCrdGrafNum->SetChecked(!CheckBox1->Checked());
  });
  // Changes only the enabled state, unlike the enable helper: a tick already set stays visible in
  // the greyed box and is there again when the box is enabled.
  onClick({CheckBoxNotONLYACCOUNT}, [this] { chkShowCreditCard->SetEnabled(CheckBoxNotONLYACCOUNT->Checked()); });
  onClick({chkSumFirstSrvice}, [this] { chkUseFCRest_CrdBlnc2->SetEnabled(chkSumFirstSrvice->Checked()); });
  onClick({chkGroupByContractCardBalRep2, chbShowPOSPrice, chbShowCardTotal}, [this] {
    chkShowTotalCad->SetEnabled(!chkGroupByContractCardBalRep2->Checked());
    CB_CardsNotTrn->SetEnabled(!chkGroupByContractCardBalRep2->Checked());
  });
  // The tick of chkShowItog survives being disabled, so returning from quantities only brings back
  // the earlier choice.
  onClick({chkAmountOnly}, [this] { chkShowItog->SetEnabled(!chkAmountOnly->Checked()); });
  onClick({chkAgServiceDet}, [this, enable] {
    // The three boxes are cleared when the service detail goes off and come back unticked when it
    // is turned on again.
    for (TCheckBox* box : {chkAgPriceDet, chkAgClientTotal, chkAgServiceTotals}) enable(box, chkAgServiceDet->Checked());
  });
  onClick({chPOS_BonusOfCard}, [this] {
    // Both the panel and the edit inside it are switched, and the colour is set last because it
    // follows the edit's new state. ShowParamPages calls this handler by hand for the starting
    // state.
    edpaPOS_BonusOfCard->SetEnabled(chPOS_BonusOfCard->Checked());
    edpaPOS_BonusOfCard->Edit->SetEnabled(chPOS_BonusOfCard->Checked());
    SetColorByState(edpaPOS_BonusOfCard->Edit);
  });
  onClick({chbUseCurrentDebit}, [this] {
    gbUseCurrentDebit->SetEnabled(chbUseCurrentDebit->Checked());
    // The two pickers are switched one by one, besides the box around them, because
    // SetColorByState looks at each picker's own state.
    for (TDateTimePicker* picker : {dtsAccountsReceivablePeriod->BeginPicker, dtsAccountsReceivablePeriod->EndPicker}) {
      picker->SetEnabled(chbUseCurrentDebit->Checked());
      SetColorByState(picker);
    }
  });
  // Each box is paired with the other, so one handler serves both. With both ticked, the first can
  // be unticked; unticking the second as well finds both off and ticks the one just clicked again.
  // If that raised another click, the condition would already be false, so it cannot loop.
  for (auto [clicked, other] : {std::pair{chkClientActiveInTarif, chkClientNoActiveInTarif},
                                std::pair{chkClientNoActiveInTarif, chkClientActiveInTarif}})
    clicked->OnClick = [clicked, other](TObject*) {
      if (!clicked->Checked() && !other->Checked()) clicked->SetChecked(true);  // one of them stays checked
    };
  // Values below zero are put back to 0; a change raised by that correction sees 0 and does
  // nothing more.
  seTarifCounter->OnChange = [this](TObject*) {
    if (seTarifCounter->Value() < 0) seTarifCounter->SetValue(0);
  };
  seTarifCounter->OnKeyPress = [](TObject*, char& Key) {
    // Setting Key to 0 drops the character. Backspace and Tab are let through so that the edit can
    // still be corrected and left.
    if (!(Key >= '0' && Key <= '9') && Key != '\b' && Key != '\t' && Key != '.') Key = 0;
  };
  rgCard->OnClick = [this](TObject*) {
    const bool choose = rgCard->ItemIndex() == 1;
    // Going back to all cards drops the chosen ones and restores the text for all. Switching to a
    // choice changes nothing but the state, and the panel's own click then opens the picker.
    if (!choose) {
      lstCards()->Clear();
      edpCard->Edit->SetText(TranslateAplText(rstrAll));
    }
    edpCard->SetEnabled(choose);
  };
  rgService->OnClick = [this](TObject*) {
    const bool choose = rgService->ItemIndex() == 1;
    if (!choose) edpService->Edit->SetText(TranslateAplText(rstrAll));
    edpService->SetEnabled(choose);
  };
  // Restores the same two values that CreateParamPages sets; at the next idle step the button
  // finds the default range and disables itself.
  btnDefaultRangeCountService->OnClick = [this](TObject*) {
    speBegin_RangeCountService_ObPoUsl->SetValue(0);
    speEnd_RangeCountService_ObPoUsl->SetValue(RangeMax);
  };
  // The handler already on the list is copied into the capture before the assignment replaces it,
  // and is called first, so the earlier updates still run. Wiring a second time would wrap this
  // handler in another one.
  ActionList1->OnUpdate = [this, inherited = ActionList1->OnUpdate](TBasicAction* Action, bool& Handled) {
    if (inherited) inherited(Action, Handled);
    ActionList1Update(this);
  };
}

// The idle step of the window's actions.
void TComReportFrm::ActionList1Update(TObject*) {
  gbFirmType->SetVisible(ClientsAreFirms());
  const bool range = chRangeCountService_ObPoUsl->Checked();
  // The list type is written out because spin edits and labels have no common pointer type the
  // compiler could deduce.
  for (TControl* c : std::initializer_list<TControl*>{speBegin_RangeCountService_ObPoUsl, speEnd_RangeCountService_ObPoUsl,
                                                      lblBegin_RangeCountService_ObPoUsl, lblEnd_RangeCountService_ObPoUsl})
    c->SetEnabled(range);
  // The button is available only when there is something to reset: with 0 to 500 it is enabled,
  // with 0 to 999999999 it is not. Doing this at idle time picks up changes in the edits without
  // handlers of their own.
  btnDefaultRangeCountService->SetEnabled(range && (speBegin_RangeCountService_ObPoUsl->Value() != 0 ||
                                                    speEnd_RangeCountService_ObPoUsl->Value() != RangeMax));
  // Coupons need one of the two card displays. As CheckBox1 and the graphic number are kept
  // opposite at each click of CheckBox1, the box goes grey only after the user also unticks the
  // graphic number.
  chkShowVirtCoupons->SetEnabled(CheckBox1->Checked() || chkShowCrdGrafNum->Checked());
}

// Follows FGroupPage alone and ignores its argument, so ShowParamPages can call it directly to set
// the starting state.
void TComReportFrm::MainPageControlChange(TObject*) {
  chkWithGroupClient->SetEnabled(FGroupPage);
  chkSecondPeriodWithGroupClient->SetEnabled(FGroupPage);
  chkSecondPeriodWithGroupClient->SetChecked(!FGroupPage);
}

// --- Selection panels -----------------------------------------------------------------------------------------

void TComReportFrm::WireSelectionPanels() {
  // Ties a panel to one of the window's lists. The handlers keep the index and look the list up at
  // each click, so they work with whatever FLists holds at that moment.
  auto servicePanel = [this](TEditPanel* Panel, TItemListIndex List) {
    Panel->OnClick = [this, Panel, List](TObject*) {
      TDBItemList& list = *FLists[List];
      // When the picker returns false the text stays as it was. A choice of all services is shown
      // as an empty text, otherwise the ids are listed.
      if (PickerLib::GetServiceList1(Session, Shema, list)) Panel->Edit->SetText(list.All ? "" : list.GetsIDList());
    };
    Panel->OnDeleteClick = [this, Panel, List](TObject*, bool& Handled) {
      Panel->Edit->SetText("");
      // Only the flag is set and the items are not removed here, so code that reads the list has
      // to test All before it looks at the items.
      FLists[List]->All = true;
      // Tells the panel that the press has been dealt with.
      Handled = true;
    };
  };
  servicePanel(edUslugi2, ilSrvTurnover);
  servicePanel(edpComTrnService, ilTrnServices);
  servicePanel(edpaSrv_BonusOfCard, ilBonusServices);
  servicePanel(edpnlSRVTurnOverByMonth, ilMonthServices);

  // ClearOnDelete decides whether the delete button also empties the list or only marks it as All;
  // the bonus panel keeps its items, the client turnover panel drops them.
  auto outletPanel = [this](TEditPanel* Panel, TItemListIndex List, bool ClearOnDelete) {
    Panel->OnClick = [this, Panel, List](TObject*) {
      TDBItemList& list = *FLists[List];
      if (PickerLib::GetTOList(Session, Shema, 0, list)) Panel->Edit->SetText(OutletText(list));
    };
    Panel->OnDeleteClick = [this, Panel, List, ClearOnDelete](TObject*, bool& Handled) {
      if (ClearOnDelete) FLists[List]->Clear();
      // Set after Clear, so the flag ends up true whatever Clear does to it.
      FLists[List]->All = true;
      Panel->Edit->SetText("");
      Handled = true;
    };
  };
  outletPanel(edpaPOS_BonusOfCard, ilBonusPOS, false);
  outletPanel(edpPOS, ilClientTurnPOS, true);

  auto currencyPanel = [this](TEditPanel* Panel, TItemListIndex List) {
    Panel->OnClick = [this, Panel, List](TObject*) {
      TDBItemList& list = *FLists[List];
      if (!PickerLib::GetServiceList1(Session, Shema, list)) return;
      std::string text;
      // The text comes back through the reference. These panels show the texts of the chosen
      // items, where the service panels show their ids.
      list.GetsTextList(text);
      Panel->Edit->SetText(text);
    };
    Panel->OnDeleteClick = [this, Panel, List](TObject*, bool& Handled) {
      FLists[List]->Clear();
      FLists[List]->All = true;
      Panel->Edit->SetText("");
      Handled = true;
    };
  };
  currencyPanel(edtpnlSelCurrency24, ilCurrency24);
  currencyPanel(edpCurrency, ilClientTurnCurrency);

  edpCard->OnClick = [this](TObject*) {
    // The present text and the list both go to the picker, and the text is rebuilt from the list
    // only if it returns true.
    if (PickerLib::GetAllCardsList(Session, Shema, 1, edpCard->Edit->Text(), *lstCards()))
      edpCard->Edit->SetText(lstCards()->GetsParamList(1));
  };
  edpCard->OnDeleteClick = [this](TObject*, bool& Handled) {
    // Ends in the same state as choosing all cards in rgCard: an empty list and the text for all.
    // The radio group itself is left where it is.
    lstCards()->Clear();
    edpCard->Edit->SetText(TranslateAplText(rstrAll));
    Handled = true;
  };
  edpnlCardBln2Employee->OnClick = [this](TObject*) {
    if (PickerLib::GetEmployee(Session, Shema, *lstEmployees()))
      edpnlCardBln2Employee->Edit->SetText(lstEmployees()->GetsParamList(1));
  };
  // With no employee chosen the edit is empty, unlike the card panel, which then shows the text
  // for all.
  edpnlCardBln2Employee->OnDeleteClick = [this](TObject*, bool& Handled) {
    lstEmployees()->Clear();
    edpnlCardBln2Employee->Edit->SetText("");
    Handled = true;
  };
  edpService->OnClick = [this](TObject*) {
    // FService is dereferenced before the picker opens, so it must already point to an item.
    // Service 12 would be shown as "[12] " followed by its name.
    if (PickerLib::GetSingleService(Session, Shema, *FService))
      edpService->Edit->SetText("[" + FloatToStr(FService->GetID()) + "] " + FService->Name);
  };
  edpTerminal->OnClick = [this](TObject*) {
    // A picked terminal is shown by name alone, while the default one also carries its numbers.
    // FTerminal is dereferenced here, so it must be set before the first click.
    if (PickerLib::GetSingleTerminal(Session, Shema, *FTerminal)) edpTerminal->Edit->SetText(FTerminal->Name);
  };
  edpTerminal->OnDeleteClick = [this](TObject*, bool& Handled) {
    // Deleting does not leave the panel empty but returns to the first terminal, so the report
    // keeps a terminal whenever the query has one.
    SetDefaultTerminal();
    Handled = true;
  };
  // These panels have no list behind them: the text is the choice. The picker receives a copy of
  // it and may change it, and the copy is written back only if the picker returns true.
  auto groupsPanel = [this](TEditPanel* Panel) {
    Panel->OnClick = [this, Panel](TObject*) {
      std::string text = Panel->Edit->Text();
      if (PickerLib::GetTOList1(Session, Shema, 2, text)) Panel->Edit->SetText(text);
    };
  };
  groupsPanel(pnlGrpTO);
  groupsPanel(edpanAgPOSGroups);
}

// The first terminal of the operator's terminals.
void TComReportFrm::SetDefaultTerminal() {
  // With the query closed or without rows, FTerminal and the text stay as they were.
  if (!oqTerminal->Active() || oqTerminal->IsEmpty()) return;
  // The cursor may stand on another row, and the field reads below take the current one.
  oqTerminal->First();
  auto field = [this](const char* Name) { return oqTerminal->FieldByName(Name)->Value(); };
  const std::string name = oqTerminal->FieldByName("NAME")->AsString();
  // The key has four parts in this order: ID_EMITENT, ID_FILIAL, ID_POS, NUM_TERMINAL. Code that
  // reads the keys by index depends on it.
  FTerminal = TDBItem::CreateWithName(
      Variant::ArrayOf({field("ID_EMITENT"), field("ID_FILIAL"), field("ID_POS"), field("NUM_TERMINAL")}), name);
  // Shows three of the four key parts, ID_FILIAL being left out, with the first padded to four
  // digits: 7, 12 and 3 give "[0007, 12, 3]" and then the name.
  edpTerminal->Edit->SetText(Format("[%.4d, %d, %d]  %s", {field("ID_EMITENT").AsInteger(), field("ID_POS").AsInteger(),
                                                          field("NUM_TERMINAL").AsInteger(), name}));
}

// --- Values ---------------------------------------------------------------------------------------------------

// At creation (before the stored values and the server date are known).
void TComReportFrm::InitParamPageValues() {
  // Takes the workstation's date, and ShowParamPages does not replace it as it does for the
  // receivables and payables pickers.
  dtsRemainder->SetDateTime(Date());
  chkPriceDetail1->SetVisible(chkServDetail->Checked());
  // This also becomes the fallback for the stored comment, since LoadParamPageTexts passes the
  // edit's present text as the default. It therefore has to be set before the window is shown.
  edComment->SetText(TranslateAplText(rstr_Cash));
}

// When the window is shown.
void TComReportFrm::ShowParamPages() {
  // No click has happened yet, so the states that the click rules would set are worked out here
  // from the present ticks. chkPriceDetail1 comes before GroupPriceRule, which reads whether it is
  // enabled.
  CheckBoxTotalPrice->SetEnabled(chkPriceDetail->Checked());
  chkPriceDetail1->SetEnabled(chkServDetail->Checked());
  GroupPriceRule();

  const TDateTime main = GetBeginDate(), mainEnd = GetEndDate();
  // The second period covers the whole months before those of the main one. Stepping back a day
  // from the first of a month lands in the month before, whatever its length: 10 March to 20 April
  // gives 1 February to 31 March, and January leads to December.
  sdtSecondPeriod->SetPeriod(StartOfTheMonth(IncDay(StartOfTheMonth(main), -1)),
                             EndOfTheMonth(IncDay(StartOfTheMonth(mainEnd), -1)));
  for (TEditPanel* panel : {edUslugi2, edpComTrnService, edpaSrv_BonusOfCard, edpnlSRVTurnOverByMonth,
                            edpaPOS_BonusOfCard, edpPOS, edtpnlSelCurrency24, edpCurrency, edpCard})
    panel->Edit->SetText(TDBItemList::GetAllText());
  edpService->Edit->SetText(TranslateAplText(rstrAll));

  // Runs the click rule by hand so that the outlet panel starts greyed or enabled according to the
  // tick. The handler must already be attached by WirePageRules.
  chPOS_BonusOfCard->OnClick(chPOS_BonusOfCard);
  MainPageControlChange(MainPageControl);
  SetDefaultTerminal();

  // The server's date is read once and used for the pickers below, so they agree with each other
  // even if the workstation's clock is wrong.
  const TDateTime now = GetServerDate(Session);
  sdtAnilysis->SetPeriod(StartOfTheMonth(now), EndOfTheMonth(now));
  // DateOf drops the time of day for these pickers, while dtsPurseCardsRemainsDateOf further down
  // keeps it.
  for (TDateTimePicker* picker : {dtsAccountsReceivable, dtsAccountsReceivable2, dtsAccountsPayable})
    picker->SetDateTime(DateOf(now));
  dtsAccountsReceivablePeriod->SetFormat(FormatSettings().ShortDateFormat);
  dtsAccountsReceivablePeriod->SetPeriod(StartOfTheMonth(now), StartOfTheMonth(now));
  dtsPurseCardsRemainsDateOf->SetDateTime(now);
  for (TDateTimePicker* picker : {dtsAccountsReceivable3, dtsDateAccRec, dtsAccountsPayable2, dtsDateAccPayable})
    picker->SetDateTime(DateOf(now));

  chkCardHolderWithHist->SetChecked(false);
  // The list may already hold an employee when the window opens, and then the first one's second
  // key is shown. The count is tested first because an empty list has no item 0.
  if (lstEmployees()->GetCount() > 0) edpnlCardBln2Employee->Edit->SetText(lstEmployees()->GetItem(0)->Keys[1].AsString());
  // Comes after the defaults are in place, because a text that was never saved falls back to what
  // the edit holds now.
  LoadParamPageTexts();
  LoadGroupBoxChecks(Shema, Name(), *gbFirmType);
}

// The online radio groups, the online data box and the card-type filter
// exist only where the centre works online; virtual coupons only where
// their table is.
void TComReportFrm::ApplyOnlineSwitches() {
  ospCheckOnline->ExecProc();
  // Only a result of exactly 1 counts as online work.
  const bool online = ospCheckOnline->ParamByName("RESULT")->AsInteger() == 1;
  // These controls are hidden, not reset, so a hidden radio group still answers with its selected
  // index, 0 unless it was changed.
  for (TControl* c : std::initializer_list<TControl*>{gbOnlineCardType, rgOnlineTrnType1, rgOnlineTrnType2,
                                                      rgOnlineTypeTrn3, rgOnlineTrnType4, rgOnlineTrnType5,
                                                      rgOnlineTrnType6, chkShowOnlineData})
    c->SetVisible(online);
  // The parameter has to be set before ExecProc, and the answer is read from RESULT afterwards.
  ospIsTable->ParamByName("P_TABLE")->SetAsString("ZK_ONL_VCOUPONS_CONFIG");
  ospIsTable->ExecProc();
  // Visibility is decided here, once for the window's data, while ActionList1Update separately
  // decides whether the box is enabled; the two settings do not disturb each other.
  chkShowVirtCoupons->SetVisible(ospIsTable->ParamByName("RESULT")->AsInteger() == 1);
}

void TComReportFrm::LoadParamPageTexts() {
  for (const TStoredText& stored : StoredTexts) {
    TEdit* edit = this->*stored.Edit;
    Variant text;
    // The edit's present text is passed as the default, so a missing setting leaves the text as it
    // was. Owner, key and the empty argument must match those in SaveParamPageTexts, or saved
    // texts would not be found.
    GetSetting(Shema, SettingsOwner, stored.Key, text, "", skString, Variant(edit->Text()));
    edit->SetText(text.AsString());
  }
}

void TComReportFrm::SaveParamPageTexts() {
  for (const TStoredText& stored : StoredTexts)
    SetSetting(Shema, SettingsOwner, stored.Key, "", Variant((this->*stored.Edit)->Text()));
  // Pairs with LoadGroupBoxChecks in ShowParamPages; both use the schema and the window's name, so
  // renaming the window separates it from the ticks saved before.
  SaveGroupBoxChecks(Shema, Name(), *gbFirmType);
}

// --- Report selection ---------------------------------------------------------------------------------------------

void TComReportFrm::SetParamPage(int Index) {
  // An index outside the table, such as -1, leaves the page and the period as they were and keeps
  // the lookup below within bounds.
  if (Index < 0 || Index >= GeneralReportCount) return;
  bool period = true;
  // Stays true until the index matches an entry. Report 17 hides the common period because its
  // page 15 has a date of its own; report 0 matches nothing and keeps it.
  for (int report : NoPeriodReports) period = period && report != Index;
  SetPeriodVisible(period);
  // The table gives the tab index directly: report 43 opens page 40, and a report without options,
  // such as 1, opens page 0.
  ParamPageControl->SetActivePageIndex(ReportPages[static_cast<size_t>(Index)]);
}
