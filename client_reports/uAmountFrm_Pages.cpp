// TAmountFrm: the parameter pages. Page N belongs to report N. The pages'
// controls come from the catalogue below (kind, name, caption, items,
// design state); the edit panels call PickerLib's pickers and keep item
// lists; the options hold each other in check; some texts are kept
// between sessions.
#include <array>
#include <cstring>

#include "ClientPickers.h"
#include "ComCtrls.h"
#include "CurrEdit.h"
#include "LangPack.h"
#include "Pickers.h"
#include "Spin.h"
#include "SysUtils.h"
#include "uAccountChangeReason.h"
#include "uAmountFrm.h"
#include "uComFormGFG.h"

namespace {

// The two owners are part of the key under which a setting is stored. A value must be written in
// SaveParamPages with the same owner and key that ShowParamPages reads, or it comes back as its
// default. Changing either string cuts off the values users have already saved. The phrases, the
// group box checks and the report texts go under FormOwner; the end day, the reason lists and the
// UnitTexts go under UnitOwner.
constexpr const char* UnitOwner = "uAmountFrm";
constexpr const char* FormOwner = "AmountFrm";

// The default wording of the warning letter's and the debt notice's phrases.
const TResString* const LetterPhrases[] = {&rrstrPhrase_0, &rrstrPhrase_1, &rrstrPhrase_2,
                                           &rrstrPhrase_3, &rrstrPhrase_4, &rrstrPhrase_5};
// Entry i is the default for the setting "ArrearsPhrase" + i, and entry 0 belongs to the edit
// while 1 to 7 belong to the memos. The loops in ShowParamPages and SaveParamPages run to a fixed
// 7, so a longer or shorter list needs both loops and the catalogue rows of page 63 changed with
// it.
const TResString* const ArrearsPhrases[] = {&rrstrArrearsPhrase0, &rrstrArrearsPhrase1, &rrstrArrearsPhrase2,
                                            &rrstrArrearsPhrase3, &rrstrArrearsPhrase4, &rrstrArrearsPhrase5,
                                            &rrstrArrearsPhrase6, &rrstrArrearsPhrase7};

// The kind picks the control class in the switch of CreateParamPages. That switch has no default
// branch, so a new kind needs its own case there: the control pointer would otherwise still be
// null when the name is set. The lookups by name ask for a concrete class, so changing a row's
// kind also means changing the type named in the PageControl calls for it.
enum TPageKind { pkCheck, pkRadio, pkPanel, pkEdit, pkMemo, pkDate, pkNumber, pkSpin, pkCombo, pkLabel };
// Bits that can be combined. The two pfShown flags hold back the design value while the page is
// built: pfShownItem creates a radio group with nothing selected, and pfShownChecked creates an
// unchecked box. ShowParamPages then sets the real start state, the date order for RG_CrdOrderBy_1
// and the checks of chkShowSLBarrier and chkShowMLBarrier.
enum TPageFlag : unsigned { pfDisabled = 1, pfHidden = 2, pfShownItem = 4, pfShownChecked = 8 };

// One control of a page: its kind, component name, caption (the text of
// an edit), items (radio groups and lists, "\n" between them), design
// value (checked state or item index), design flags, display format,
// upper limit, and the caption of the inner group box it sits in.
struct TPageControlDef {
  // Used unchecked as an index into the page boxes, so it must lie between 0 and AmountReportCount
  // - 1.
  int Page;
  TPageKind Kind;
  // The rules, the panel table and the saved settings find controls by this string, so a rename
  // here has to be repeated in each of those places. It may be left empty for a label, which then
  // gets a generated name.
  const char* Name;
  const char* Caption;
  // Split at "\n" when the control is built; the position in this list is the item index the rules
  // compare with. Inserting an item before others therefore changes the meaning of tests such as
  // ItemIndex() == 2 elsewhere in the code.
  const char* Items;
  // For a check, anything but 0 means checked. For a radio group or a list it is the zero-based
  // item: rgTypePOS with 2 starts on its third entry. A spin edit takes it as its start number.
  int Value;
  unsigned Flags;
  const char* Format;
  double Max;
  // Compared as exact text with the row before it, leading and trailing spaces included.
  // Neighbouring rows with the same caption share one inner box; a row with an empty group goes
  // back to the page's own box.
  const char* Group;
};

// Label rows are matched against this text with strcmp, so a row worded even slightly differently
// keeps its literal caption instead of getting the shared "%NoRepParams" one.
constexpr const char* NoParams = "Параметры для данного отчета не предусмотрены";

// The order of rows matters. Rows of one page must stand together, because a change of page number
// resets the parent and the group; a page split in two would get a second inner box for the same
// caption, and page 6 a second gbClient. Within a page, rows of one group must be neighbours for
// the same reason. Rows are also created in this order, which decides the numbers in the generated
// names.
const TPageControlDef PageCatalogue[] = {
    {0, pkRadio, "RG_CrdOrderBy_1", "Сортировать по:", "Графическому номеру\nДате изъятия", 1, pfShownItem, "", 0, ""},
    {1, pkCheck, "CB_ClientItog", "Подводить итог по клиентам", "", 0, 0, "", 0, ""},
    {1, pkCheck, "CB_SelCards", "По картам", "", 0, 0, "", 0, ""},
    {1, pkPanel, "EditPanelCards", "Графические номера:", "", 0, 0, "", 0, ""},
    {1, pkCheck, "CB_Detail", "Показывать транзакции", "", 0, 0, "", 0, ""},
    {1, pkCheck, "CB_CardsNotTrn", "Учет карт без транзакций", "", 0, 0, "", 0, ""},
    {1, pkRadio, "RG_TypeTrnDate", "Учитывать транзакции ", "По дате обслуживания\nПо дате обработки в БД", 0, 0, "", 0, ""},
    {1, pkCheck, "CB_ClientNewPage", "Клиент с новой страницы", "", 0, 0, "", 0, ""},
    {1, pkCheck, "CB_CashSRVItog", "Итог по услугам кошелька", "", 0, 0, "", 0, ""},
    {1, pkCheck, "CheckBoxOnlyAmount", "Только количество", "", 0, 0, "", 0, ""},
    {1, pkCheck, "CheckBoxZeroDiscount", "Показывать нулевые скидки", "", 1, 0, "", 0, ""},
    {1, pkCheck, "CB_CashSort", "Сортировка по названию кошелька", "", 0, 0, "", 0, ""},
    {1, pkCheck, "chbPOSADDRESS", "Отображать адрес ТО", "", 0, 0, "", 0, ""},
    {1, pkCheck, "chbServiceSummary", "Подводить общий итог по услугам", "", 0, 0, "", 0, ""},
    {1, pkCheck, "chkSeparateFixPrice", "Разбивать транзакции по ФЦ", "", 0, 0, "", 0, ""},
    {1, pkCheck, "chkEXLAmountCardBalanceCONTRACT", "Выводить договор клиента", "", 0, 0, "", 0, ""},
    {1, pkCheck, "chkUseHistoryHolder", "Учитывать историю держателей", "", 0, 0, "", 0, ""},
    {1, pkCheck, "chkUseIBSTrn", "Учитывать товарные транзакции", "", 0, pfDisabled, "", 0, ""},
    {1, pkRadio, "rgTypePOS", "Учитывать обслуживания на ТО", "Своих\nЧужих\nВсех", 2, 0, "", 0, ""},
    {1, pkCheck, "chkGroupByHolder", "Группировать по держателям карт", "", 0, 0, "", 0, ""},
    {1, pkRadio, "rgAmountCardBalanceClientSort", "Сортировка клиентов", "По номеру\nПо названию", 0, 0, "", 0, ""},
    {1, pkCheck, "chkCalcLSKDiscont", "Разницу цен для ЛСК считать скидкой", "", 0, 0, "", 0, ""},
    {1, pkCheck, "chkShowPOSPrise", "Отображать цену ТО", "", 0, 0, "", 0, ""},
    {1, pkCheck, "chkShowPercentComp", "Отображать компенсацию в процентах", "", 0, 0, "", 0, ""},
    {1, pkCheck, "chkShowSigners", "Подписи сторон", "", 0, 0, "", 0, ""},
    {1, pkCheck, "chkHideNullsBalance", "Не показывать нулевые остатки", "", 1, 0, "", 0, ""},
    {1, pkRadio, "rgOnlineTrnType3", "Выводить online транзакции", "Все (online и offline)\nПодтвержденные (online и offline)\nНеподтвержденные (только online)", 0, 0, "", 0, ""},
    {1, pkCheck, "chkShowVirtCoupons", "Отображать виртуальные талоны", "", 0, 0, "", 0, ""},
    {2, pkCheck, "CB_Add", "Пополнение", "", 1, 0, "", 0, "Показывать"},
    {2, pkCheck, "CB_Disc", "Списание", "", 1, 0, "", 0, "Показывать"},
    {2, pkCheck, "CB_Comp", "Компенсации ZK,ПЦ", "", 1, 0, "", 0, "Показывать"},
    {2, pkCheck, "chkWithAccountCorrect", "Учитывать изменения счета по корректировке", "", 0, 0, "", 0, "Показывать"},
    {2, pkCheck, "chbGetPaymentName", "Учитывать названия видов изменения счетов", "", 0, 0, "", 0, "Показывать"},
    {3, pkCheck, "chbNeedForState", "Отображать состояния карт", "", 0, 0, "", 0, ""},
    {3, pkCheck, "chkShowLimit", "Отображать лимит", "", 1, 0, "", 0, ""},
    {3, pkPanel, "edpSrvCrd", "Услуги", "", 0, 0, "", 0, "Выбор услуг"},
    {3, pkCheck, "chkShowTotalsCln", "Подводить итог по клиентам", "", 0, 0, "", 0, "Выбор услуг"},
    {3, pkCheck, "chkShowContract1", "Выводить договор клиента", "", 0, 0, "", 0, "Выбор услуг"},
    {4, pkCheck, "chboxGenerateST", "Сформированные", "", 1, 0, "", 0, "Статус ОИ"},
    {4, pkCheck, "chboxSendST", "Отправленные", "", 1, 0, "", 0, "Статус ОИ"},
    {4, pkCheck, "chboxRealizedST", "Реализованные", "", 1, 0, "", 0, "Статус ОИ"},
    {4, pkCheck, "chboxReturnedST", "Возвращенные", "", 1, 0, "", 0, "Статус ОИ"},
    {4, pkCheck, "cbOPType", "Отложенные пополнения", "", 1, 0, "", 0, "Тип ОИ"},
    {4, pkCheck, "cbOSType", "Отложенные списания", "", 1, 0, "", 0, "Тип ОИ"},
    {4, pkRadio, "rgrpDeadline", "По сроку", "Все\nНепросроченные\nПросроченные", 0, 0, "", 0, "Тип ОИ"},
    {5, pkLabel, "", "Параметры для данного отчета не предусмотрены", "", 0, 0, "", 0, ""},
    {6, pkCheck, "chkClientFullName", "Название для отчета", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkClientContract", "Договор", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkClientINN", "ИНН", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkClientKPP", "КПП", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkClientAddress", "Адрес", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkClientPhone", "Телефон", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkClientFax", "Факс", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkClientMail", "e-mail", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkClientFace", "Контактное лицо", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkClientBank", "Банк", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkClientComent", "Примечание", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkClientManager", "Менеджер", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkClientFactAddress", "Фактический адрес", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkNotEmpty", "Не выводить пустые данные", "", 1, 0, "", 0, ""},
    {6, pkCheck, "chkClientCard", "Карта", "", 1, pfHidden, "", 0, ""},
    {7, pkCheck, "chkCardExpense_WrittenOn", "Включая пополнения", "", 0, 0, "", 0, ""},
    {7, pkCheck, "chkOutRestAccounFirstServ", "Исходящий остаток счета первой услуги", "", 0, 0, "", 0, ""},
    {7, pkCheck, "chkConsiderHistoryCard", "Учитывать историю карт и кошельков", "", 0, 0, "", 0, ""},
    {8, pkCheck, "chkShowInfoThreshold", "Показывать информационный и сигнальный пороги", "", 0, 0, "", 0, ""},
    {8, pkPanel, "edpnlBalanceOfAccountSRV", "Услуги:", "", 0, 0, "", 0, ""},
    {8, pkCheck, "chkBalanceOfAccountRemainsNotNull", "Не показывать нулевые остатки", "", 0, 0, "", 0, ""},
    {8, pkCheck, "chkShowContactInfo", "Отображать контактную информацию и информацию о превышении порогов", "", 0, 0, "", 0, ""},
    {9, pkCheck, "CheckBoxNoService", "Не показывать обслуживания", "", 0, 0, "", 0, ""},
    {9, pkRadio, "RadioGroupClient", "Сортировать по:", "Дате обслуживания\nУслугам", 0, 0, "", 0, ""},
    {9, pkCheck, "chbServiceSummary9", "Подводить общий итог по услугам", "", 0, 0, "", 0, ""},
    {9, pkCheck, "chbShowImportID", "Выводить ID импорта клиента", "", 0, 0, "", 0, ""},
    {9, pkRadio, "rgOnlineTrnType2", "Выводить online транзакции", "Все (online и offline)\nПодтвержденные (online и offline)\nНеподтвержденные (только online)", 0, 0, "", 0, ""},
    {10, pkCheck, "CheckBoxDetail", "Детализация по времени", "", 1, 0, "", 0, ""},
    {10, pkCheck, "chkWithAccountCorrectTA", "Учитывать изменения счета по корректировке", "", 0, 0, "", 0, ""},
    {11, pkCheck, "chkOILGenerateST", "Сформированные", "", 1, 0, "", 0, "Статус ОИЛ"},
    {11, pkCheck, "chkOILSendST", "Отправленные", "", 1, 0, "", 0, "Статус ОИЛ"},
    {11, pkCheck, "chkOILRealizedST", "Реализованные", "", 1, 0, "", 0, "Статус ОИЛ"},
    {11, pkCheck, "chkOILReturnedST", "Удаленные", "", 1, 0, "", 0, "Статус ОИЛ"},
    {11, pkRadio, "rgOIL", "По сроку", "Все\nНепросроченные\nПросроченные", 0, 0, "", 0, "Статус ОИЛ"},
    {12, pkRadio, "rgViewAccClnBlns2", "  Показывать операции со счетом  ", "Пополнение\nСписание\nПополнение и списание", 2, 0, "", 0, ""},
    {12, pkRadio, "rgSortAccClnBlns2", "  Сортировать по  ", "Дате\nКлиенту", 0, 0, "", 0, ""},
    {12, pkCheck, "chAccClnBlns2OnlyPostponed", "Только отложенные пополнения", "", 0, 0, "", 0, "  Учитывать  "},
    {12, pkCheck, "chAccClnBlns2Postponed", "Отложенные пополнения", "", 1, 0, "", 0, "Операции"},
    {12, pkCheck, "chAccClnBlns2Correct", "Изменение счета по корректировке", "", 1, 0, "", 0, "Операции"},
    {12, pkCheck, "chAccClnBlns2Purse", "Изменение кошелька карты в ZK", "", 1, 0, "", 0, "Операции"},
    {12, pkCheck, "chkReturnAcc", "Возврат на счет", "", 1, 0, "", 0, "Операции"},
    {12, pkCheck, "chkUseNameForReport", "Фирмы - использовать \"Название для отчетов\"", "", 0, pfDisabled, "", 0, "Операции"},
    {13, pkRadio, "rgViewAccClnSumBlns2", "  Показывать операции со счетом  ", "Пополнение\nСписание\nПополнение и списание", 2, 0, "", 0, ""},
    {13, pkCheck, "chAccClnSumBlns2OnlyPostponed", "Только отложенные пополнения", "", 0, 0, "", 0, "  Учитывать  "},
    {13, pkCheck, "chAccClnSumBlns2Postponed", "Отложенные пополнения", "", 1, 0, "", 0, "Операции"},
    {13, pkCheck, "chAccClnSumBlns2Correct", "Изменение счета по корректировке", "", 1, 0, "", 0, "Операции"},
    {13, pkCheck, "chAccClnSumBlns2Purse", "Изменение кошелька карты в ZK", "", 1, 0, "", 0, "Операции"},
    {13, pkCheck, "chAccClnSumBlns2ReturnAcc", "Возврат на счет", "", 1, 0, "", 0, "Операции"},
    {13, pkCheck, "chkUseNameForReportForSum", "Фирмы - использовать \"Название для отчетов\"", "", 0, pfDisabled, "", 0, "Операции"},
    {14, pkLabel, "", "Параметры для данного отчета не предусмотрены", "", 0, 0, "", 0, ""},
    {15, pkCheck, "CheckBoxCorrAccount", "Корректировки счета", "", 1, 0, "", 0, "Учитывать"},
    {15, pkCheck, "CheckBoxDiscardingAccount", "Списания со счета", "", 1, 0, "", 0, "Учитывать"},
    {15, pkCheck, "CheckBoxCorrCard", "Корректировки карт", "", 1, 0, "", 0, "Учитывать"},
    {15, pkCheck, "CheckBoxDiscardingCard", "Списания с карт", "", 1, 0, "", 0, "Учитывать"},
    {15, pkCheck, "CheckBoxReturnPostponedAdd", "Возврат ОП", "", 1, 0, "", 0, "Учитывать"},
    {16, pkCheck, "CheckBoxCorrection", "Учитывать корректировки", "", 1, 0, "", 0, ""},
    {16, pkCheck, "CheckBoxDiscount", "Учитывать компенсации", "", 1, 0, "", 0, ""},
    {16, pkRadio, "RadioGroupIS_PROCESSING", "Учитывать транзакции корректировки", "По дате обработки в БД\nПо дате совершения", 0, 0, "", 0, ""},
    {17, pkCheck, "CheckBoxClientPriceTotal", "Только итоги", "", 0, 0, "", 0, ""},
    {18, pkPanel, "edpEmitentSelect", "Эмитенты:", "", 0, 0, "", 0, ""},
    {18, pkCheck, "chbTotalsOnly", "Только итоги", "", 0, 0, "", 0, ""},
    {19, pkLabel, "", "Параметры для данного отчета не предусмотрены", "", 0, 0, "", 0, ""},
    {20, pkCheck, "chbEmployee", "Персонал", "", 0, 0, "", 0, ""},
    {21, pkCheck, "chbIsServicesTotal", "Итог по услугам", "", 0, 0, "", 0, ""},
    {21, pkCheck, "chkIsClientContract", "Выводить договор клиента", "", 0, 0, "", 0, ""},
    {21, pkCheck, "chkUseHolderHistory", "Учитывать историю держателей", "", 0, 0, "", 0, ""},
    {21, pkCheck, "chbEXLCardClientsOperationsShowDiscount", "Показывать скидки", "", 0, 0, "", 0, ""},
    {21, pkCheck, "chbEXLCardClientsOperationsShowNDS", "Отображать НДС", "", 0, 0, "", 0, ""},
    {21, pkCheck, "chbEXLCardClientsOperationsShowAddress", "Отображать название и адрес ТО", "", 0, 0, "", 0, ""},
    {21, pkRadio, "rgOnlineTrnType1", "Выводить online транзакции", "Все (online и offline)\nПодтвержденные (online и offline)\nНеподтвержденные (только online)", 0, 0, "", 0, ""},
    {22, pkCheck, "chkEXLClientCardsServicesCONTRACT", "Выводить договор клиента", "", 0, 0, "", 0, ""},
    {22, pkCheck, "chkClCrdServUseHolderHistory", "Учитывать историю держателей", "", 0, 0, "", 0, ""},
    {23, pkCheck, "chbTotalSRV", "Итог по услугам", "", 0, 0, "", 0, ""},
    {23, pkPanel, "edtpnlCardGroup", "Группы карт:", "", 0, 0, "", 0, ""},
    {23, pkCheck, "chkSetFilterByCrdGrp", "Установить фильтр", "", 0, 0, "", 0, ""},
    {24, pkCheck, "chkNotViewAccountOut", "Списаний", "", 1, 0, "", 0, " Не показывать, если за период не было: "},
    {24, pkCheck, "chkNotViewAccountIn", "Пополнений", "", 1, 0, "", 0, " Не показывать, если за период не было: "},
    {24, pkCheck, "chkNotViewServicing", "Использований", "", 0, 0, "", 0, " Не показывать, если за период не было: "},
    {24, pkPanel, "edpSrvList2", "Услуги:", "", 0, 0, "", 0, " Не показывать, если за период не было: "},
    {24, pkCheck, "chkRaiseRest", "Сформированные", "", 1, 0, "", 0, " Учитывать остатки: "},
    {24, pkCheck, "chkUseRest", "Использованные", "", 1, 0, "", 0, " Учитывать остатки: "},
    {24, pkCheck, "chkReturnRest", "Возвращенные", "", 1, 0, "", 0, " Учитывать остатки: "},
    {24, pkCheck, "chkChangeBeginAccount", "Изменять начальный остаток при списании", "", 0, 0, "", 0, " Учитывать остатки: "},
    {24, pkCheck, "chkServiceItog", "Подводить итоги", "", 0, 0, "", 0, " Учитывать остатки: "},
    {25, pkPanel, "edpSrvList1", "Услуги:", "", 0, 0, "", 0, ""},
    {25, pkCheck, "chkShowTerminalPrice_sumPrice", "Отображать цену и стоимость ТО", "", 0, 0, "", 0, ""},
    {26, pkPanel, "edpTrnType2", "Типы транзакций", "", 0, 0, "", 0, ""},
    {27, pkCheck, "chbWithCorr", "Учитывать изменение счета по корректировке", "", 0, 0, "", 0, ""},
    {28, pkCheck, "chbWithCorrClTRNOver2", "Учитывать изменение счета по корректировке", "", 0, 0, "", 0, ""},
    {29, pkLabel, "", "ОКЮЛП", "", 0, 0, "", 0, ""},
    {29, pkLabel, "", "Лицензия", "", 0, 0, "", 0, ""},
    {29, pkEdit, "edtOKED", "", "", 0, 0, "", 0, ""},
    {29, pkEdit, "edtLicense", "", "", 0, 0, "", 0, ""},
    {29, pkCheck, "chkBluBankUseBuxServiceName", "Использовать бух. названия услуг", "", 0, 0, "", 0, ""},
    {29, pkCheck, "chkRoundVatSumPrice", "Округлять стоимостные значения до целых", "", 1, 0, "", 0, ""},
    {30, pkPanel, "edtpnlAccCngRsnListSecond", "Наличные", "", 0, 0, "", 0, ""},
    {30, pkPanel, "edtpnlAccCngRsnListFirst", "Банк", "", 0, 0, "", 0, ""},
    {31, pkLabel, "", "Рассчитывать скидку как разницу между базовым и дополнительным тарифом ЛСП", "", 0, 0, "", 0, ""},
    {31, pkCheck, "chkCertificateActOfSellingEmpty", "Выводить клиентов без транзакций", "", 1, 0, "", 0, ""},
    {31, pkCheck, "chkUseBuxServiceName", "Использовать бух. названия услуг", "", 0, 0, "", 0, ""},
    {31, pkCheck, "chkIsRound", "Округлять стоимостные значения до целых", "", 1, 0, "", 0, ""},
    {31, pkCheck, "chkINN", "Выводить УНН как ИНН", "", 0, 0, "", 0, ""},
    {31, pkCheck, "chkCurrentClientCards", "Только с учетом текущих карт клиента", "", 1, 0, "", 0, ""},
    {31, pkCheck, "chkMFO", "Выводить К/С как МФО", "", 1, 0, "", 0, ""},
    {31, pkCheck, "chkShowCardHolder", "Отображать держателей карт", "", 0, 0, "", 0, ""},
    {31, pkCheck, "chkShowDiscountVat", "Отображать НДС скидки", "", 0, 0, "", 0, ""},
    {31, pkCheck, "chkDiscAsClientTarDif", "", "", 0, 0, "", 0, ""},
    {32, pkLabel, "", "Параметры для данного отчета не предусмотрены", "", 0, 0, "", 0, ""},
    {33, pkLabel, "", "Дата:", "", 0, 0, "", 0, ""},
    {33, pkDate, "dtsClientTarifOnDate", "", "", 0, 0, "dd/MM/yyyy HH:mm", 0, ""},
    {34, pkCheck, "chkShowEnteringTariff", "Показывать входящий тариф", "", 0, 0, "", 0, ""},
    {35, pkCheck, "CheckBoxNotONLYACCOUNT", "Учитывать остатки на кошельках карт", "", 1, 0, "", 0, ""},
    {35, pkRadio, "RadioGroupSERVICE", "Услуги", "Без расшифровки\nС расшифровкой\nПо документам", 0, 0, "", 0, ""},
    {35, pkCheck, "CheckBoxUSE_CORR", "Учитывать изменения счета по корректировке", "", 1, 0, "", 0, ""},
    {35, pkCheck, "chkUseBadOP_ACT", "Учитывать сформированные и отправленные ОП", "", 0, 0, "", 0, ""},
    {35, pkCheck, "chkUseFCRest_ACT", "Учитывать остатки ФЦ как средства 1-ого счета", "", 0, 0, "", 0, ""},
    {35, pkCheck, "chkShowCreditCard", "Отображать кредитование по карте", "", 0, 0, "", 0, ""},
    {35, pkCheck, "chbNotAdvPayInvoice", "Не учитывать СФ на авансовые платежи", "", 0, 0, "", 0, ""},
    {36, pkPanel, "edpTrnType", "Типы транзакций", "", 0, 0, "", 0, ""},
    {37, pkRadio, "rgTypeOI", "Тип ОИ", "Отложенные пополнения\nОтложенные списания\nВсе", 0, 0, "", 0, ""},
    {38, pkLabel, "", "Параметры для данного отчета не предусмотрены", "", 0, 0, "", 0, ""},
    {39, pkPanel, "edpNoticeType", "Типы оповещений", "", 0, 0, "", 0, ""},
    {39, pkRadio, "rgState", "Состояние", "Не оповещен\nОповещен\nВсе", 0, 0, "", 0, ""},
    {39, pkPanel, "edpEmployeCrt", "Создал      ", "", 0, 0, "", 0, "Персонал"},
    {39, pkPanel, "edpEmployeNotice", "Оповестил", "", 0, 0, "", 0, "Персонал"},
    {39, pkCheck, "chkShowManager", "Отображать менеджера клиента", "", 0, 0, "", 0, "Персонал"},
    {40, pkLabel, "", "Крайний срок выставления счета", "", 0, 0, "", 0, ""},
    {40, pkLabel, "", "Количество дней до блокировки", "", 0, 0, "", 0, ""},
    {40, pkRadio, "rgNoticeType", "Тип оповещения", "Превышен ИП\nПревышен СП", 0, 0, "", 0, ""},
    {40, pkEdit, "edCountDay", "3", "", 0, 0, "", 0, ""},
    {40, pkDate, "dtpEndDay", "", "", 0, 0, "dd.MM.yyyy HH:mm", 0, ""},
    {40, pkEdit, "Phrase_0", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {40, pkMemo, "Phrase_1", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {40, pkMemo, "Phrase_2", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {40, pkMemo, "Phrase_3", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {40, pkMemo, "Phrase_4", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {40, pkMemo, "Phrase_5", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {40, pkCheck, "chbThresholdShowPhone", "Телефон", "", 0, 0, "", 0, "Отображать"},
    {40, pkCheck, "chbThresholdShowFax", "Факс", "", 0, 0, "", 0, "Отображать"},
    {41, pkLabel, "", "Новое название клиента", "", 0, 0, "", 0, ""},
    {41, pkLabel, "", "Название системы", "", 0, 0, "", 0, ""},
    {41, pkEdit, "edtNewNameClnt", "", "", 0, 0, "", 0, ""},
    {41, pkLabel, "", "Дата:", "", 0, 0, "", 0, ""},
    {41, pkCheck, "chkDateAcRep", "Дата заявления", "", 1, 0, "", 0, ""},
    {41, pkDate, "dtsDateAcRep", "", "", 0, 0, "dd.MM.yyyy", 0, ""},
    {41, pkEdit, "edtNameSystem", "ZK", "", 0, 0, "", 0, ""},
    {42, pkPanel, "edpFace", "Контактное лицо", "", 0, 0, "", 0, ""},
    {42, pkLabel, "", "Количество услуги не менее", "", 0, 0, "", 0, "Выбор услуг"},
    {42, pkPanel, "edpServerListBigTrn", "Услуги", "", 0, 0, "", 0, "Выбор услуг"},
    {42, pkNumber, "nedBegin", "", "", 0, 0, "", 1000000000, "Выбор услуг"},
    {43, pkLabel, "", "Дата:", "", 0, 0, "", 0, ""},
    {43, pkDate, "dtsBalanceFPDateOF", "", "", 0, 0, "dd/MM/yyyy HH:mm:ss", 0, ""},
    {44, pkLabel, "", "Показывать клиента, если он включен более, чем в", "", 0, 0, "", 0, ""},
    {44, pkLabel, "", "групп", "", 0, 0, "", 0, ""},
    {44, pkSpin, "seCount", "", "", 0, 0, "", 99999999, ""},
    {45, pkCheck, "chkNeedForState", "Отображать состояния карт", "", 1, 0, "", 0, ""},
    {45, pkCheck, "chkShowContract2", "Выводить договор клиента", "", 0, 0, "", 0, ""},
    {46, pkCheck, "chkShowContractPay", "Отображать оплату договора", "", 1, 0, "", 0, ""},
    {46, pkCheck, "chkShowContractTotal", "Отображать итоговую реализацию по договору", "", 1, 0, "", 0, ""},
    {46, pkRadio, "rgContractPrepaymentType", "Учитывать договора", "Все\nБез предоплаты\nС частичной предоплатой\nС полной предоплатой", 0, 0, "", 0, ""},
    {46, pkCheck, "chkShowAmountTotal", "Подводить итог по количеству", "", 1, 0, "", 0, ""},
    {46, pkCheck, "chkShowContractWithoutTrn", "Отображать договора независимо от наличия обслуживаний", "", 0, 0, "", 0, ""},
    {47, pkPanel, "edpanAcquirers", "Эквайеры:", "", 0, 0, "", 0, ""},
    {47, pkCheck, "chkTurnoverByAcquirerSrvTotal", "Итог по услугам", "", 0, 0, "", 0, ""},
    {48, pkCheck, "chkEXLClientCardCountShowAllClients", "Отображать всех выбранных клиентов", "", 0, 0, "", 0, ""},
    {49, pkLabel, "", "Период", "", 0, 0, "", 0, ""},
    {49, pkDate, "dtpTurnoverByLimitPeriod", "", "", 0, 0, "MMMM yyyy", 0, ""},
    {49, pkCheck, "chkGroupByCardHolder", "Группировать по держателям карт", "", 0, 0, "", 0, ""},
    {49, pkCheck, "chkShowClientSummary", "Подводить итог по клиентам", "", 0, 0, "", 0, ""},
    {49, pkCheck, "chkShowHolderSummary", "Подводить итог по держателям карт", "", 0, pfDisabled, "", 0, ""},
    {49, pkCheck, "chkUseEKPurses", "Учитывать лимиты электронных кошельков", "", 0, 0, "", 0, ""},
    {50, pkLabel, "", "Параметры для данного отчета не предусмотрены", "", 0, 0, "", 0, ""},
    {51, pkLabel, "", "Дата:", "", 0, 0, "", 0, ""},
    {51, pkDate, "dtsBalAndLastNotice", "", "", 0, 0, "dd/MM/yyyy HH:mm:ss", 0, ""},
    {52, pkLabel, "", "Параметры для данного отчета не предусмотрены", "", 0, 0, "", 0, ""},
    {53, pkCheck, "chkShowLimitClnt", "Отображать лимиты по online-счету", "", 1, 0, "", 0, ""},
    {53, pkCheck, "chkShowInfoCard", "Отображать информацию по картам", "", 1, 0, "", 0, ""},
    {53, pkCheck, "chkShowLimitCard", "Отображать лимиты по картам", "", 1, 0, "", 0, ""},
    {53, pkCheck, "chkShowInactiveSrv", "Отображать лимиты по неактивным услугам", "", 1, 0, "", 0, ""},
    {54, pkCheck, "chkGroupBySrv", "Детализация по услуге", "", 0, 0, "", 0, ""},
    {54, pkCheck, "chkShowOnlyOverFuelRate", "Выводить только превышения нормы расхода", "", 0, 0, "", 0, ""},
    {54, pkCheck, "chkOdometrSelCards", "По картам", "", 0, 0, "", 0, ""},
    {54, pkPanel, "edpOdometrCards", "Графические номера:", "", 0, 0, "", 0, ""},
    {54, pkRadio, "rgOdometrControl", "Норма расхода топлива", "Общая для отчета\nИспользовать максимальный расход карты", 0, 0, "", 0, ""},
    {54, pkNumber, "nedNormOfFuelRate", "", "", 0, 0, ",0.0", 0, ""},
    {54, pkCheck, "chkShowOnlyOverTankVolume", "Выводить только превышения объёма бензобака ТС", "", 0, 0, "", 0, ""},
    {54, pkCheck, "chkShowOperation", "Выводить тип операции", "", 1, 0, "", 0, ""},
    {54, pkCheck, "chkShowCostPerKm", "Выводить стоимость 1 км", "", 1, 0, "", 0, ""},
    {54, pkCheck, "chkShowCurrentKm", "Выводить текущее показание одометра", "", 0, 0, "", 0, ""},
    {54, pkPanel, "pnlOdometrService", "Услуги:", "", 0, 0, "", 0, ""},
    {55, pkLabel, "", "Параметры для данного отчета не предусмотрены", "", 0, 0, "", 0, ""},
    {56, pkLabel, "", "Параметры для данного отчета не предусмотрены", "", 0, 0, "", 0, ""},
    {57, pkCheck, "chkServTime", "Время обслуживания", "", 1, 0, "", 0, " Online параметры карты "},
    {57, pkCheck, "chkServQuery", "Запросы обслуживания", "", 1, 0, "", 0, " Online параметры карты "},
    {57, pkCheck, "chkLimitForSumm", "Лимит по сумме обслуживания", "", 1, 0, "", 0, " Online параметры карты "},
    {57, pkCheck, "chkLimitForDebet", "Лимит по количеству дебетов", "", 1, 0, "", 0, " Online параметры карты "},
    {57, pkCheck, "chkBalance", "Баланс", "", 1, 0, "", 0, " Online параметры кошелька "},
    {57, pkCheck, "chkOverdraft", "Овердрафт", "", 1, 0, "", 0, " Online параметры кошелька "},
    {57, pkCheck, "chkLimitType", "Вид лимита", "", 1, 0, "", 0, " Online параметры кошелька "},
    {57, pkCheck, "chkLimitSize", "Размер лимита", "", 1, pfDisabled, "", 0, " Online параметры кошелька "},
    {57, pkCheck, "chkEK", "Кошельки карт", "", 1, 0, "", 0, " Online параметры кошелька "},
    {58, pkLabel, "", "Не обслуживавшиеся с даты", "", 0, 0, "", 0, ""},
    {58, pkLabel, "", "Учитывать карты выданные до", "", 0, 0, "", 0, ""},
    {58, pkDate, "dtsDateNotService", "", "", 0, 0, "dd.MM.yyyy HH:mm:ss", 0, ""},
    {58, pkDate, "dtpDistributedDate", "", "", 0, 0, "", 0, ""},
    {59, pkCheck, "chkCertificateActOfSellingEmpty2", "Выводить клиентов без транзакций", "", 1, 0, "", 0, ""},
    {59, pkCheck, "chkUseBuxServiceName2", "Использовать бух. названия услуг", "", 0, 0, "", 0, ""},
    {59, pkCheck, "chkIsRound2", "Округлять стоимостные значения до целых", "", 1, 0, "", 0, ""},
    {59, pkCheck, "chkINN2", "Выводить УНН как ИНН", "", 0, 0, "", 0, ""},
    {59, pkCheck, "chkCurrentClientCards2", "Только с учетом текущих карт клиента", "", 1, 0, "", 0, ""},
    {59, pkCheck, "chkMFO2", "Выводить К/С как МФО", "", 1, 0, "", 0, ""},
    {59, pkCheck, "chkShowCardHolder2", "Отображать держателей карт", "", 0, 0, "", 0, ""},
    {59, pkCheck, "chkShowDiscountVat2", "Отображать НДС скидки", "", 0, 0, "", 0, ""},
    {59, pkCheck, "chkGroupByPOS", "Сортировать по ТО", "", 0, 0, "", 0, ""},
    {60, pkLabel, "", "Параметры для данного отчета не предусмотрены", "", 0, 0, "", 0, ""},
    {61, pkLabel, "", "Размер конверта", "", 0, 0, "", 0, ""},
    {61, pkLabel, "", "Помета", "", 0, 0, "", 0, ""},
    {61, pkCheck, "chOtherViewCover", "Другой вид конверта ", "", 0, 0, "", 0, ""},
    {61, pkCheck, "chWithTranzaction", "С учётом транзакций обслуживания", "", 0, 0, "", 0, ""},
    {61, pkCheck, "chPrintIDClient", "Печать номера клиента", "", 0, 0, "", 0, ""},
    {61, pkCombo, "chFormatCover", "", "С4\nС5\nЕ65", 0, 0, "", 0, ""},
    {61, pkRadio, "rgrCodeStamp", " Кодовый штамп ", "Из адреса\nТрафарет\nНет", 0, 0, "", 0, ""},
    {61, pkCheck, "chPrintDogovor", "Печать договора", "", 1, 0, "", 0, ""},
    {61, pkEdit, "edPometa", "", "", 0, 0, "", 0, ""},
    {62, pkPanel, "edpSrvList3", "Услуги:", "", 0, 0, "", 0, ""},
    {63, pkLabel, "", "Дата:", "", 0, 0, "", 0, ""},
    {63, pkEdit, "edArrearsPhrase0", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {63, pkMemo, "mmArrearsPhrase1", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {63, pkMemo, "mmArrearsPhrase2", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {63, pkMemo, "mmArrearsPhrase3", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {63, pkMemo, "mmArrearsPhrase4", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {63, pkMemo, "mmArrearsPhrase5", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {63, pkMemo, "mmArrearsPhrase6", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {63, pkMemo, "mmArrearsPhrase7", "", "", 0, 0, "", 0, "Фразы для шаблона"},
    {63, pkDate, "dtmDateOf", "", "", 0, 0, "dd/MM/yyyy HH:mm:ss", 0, "Фразы для шаблона"},
    {63, pkCheck, "chOthHead", "Другой заголовок/подпись", "", 0, 0, "", 0, "Фразы для шаблона"},
    {63, pkCheck, "chOthBody", "Другое содержание", "", 0, 0, "", 0, "Фразы для шаблона"},
    {64, pkRadio, "rgSortBy", "  Сортировать по  ", "Дате\nКлиенту", 0, 0, "", 0, ""},
    {64, pkPanel, "edpanAccountOperations", "Причины изменения счетов:", "", 0, 0, "", 0, ""},
    {64, pkCheck, "chkNameForReport", "Фирмы - использовать \"Название для отчетов\"", "", 0, pfDisabled, "", 0, ""},
    {65, pkLabel, "", "Параметры для данного отчета не предусмотрены", "", 0, 0, "", 0, ""},
    {66, pkLabel, "", "Рассчитывать скидку как разницу между базовым и дополнительным тарифом ЛСП", "", 0, 0, "", 0, ""},
    {66, pkLabel, "", "Фраза для подвала отчета", "", 0, 0, "", 0, ""},
    {66, pkCheck, "chkShowClientsWithoutTrns", "Выводить клиентов без транзакций", "", 1, 0, "", 0, ""},
    {66, pkCheck, "chkShowAccSrvNames", "Использовать бух. названия услуг", "", 0, 0, "", 0, ""},
    {66, pkCheck, "chkIncOnlyCurCards", "Только с учетом текущих карт клиента", "", 1, 0, "", 0, ""},
    {66, pkCheck, "chkShowCardHolders", "Отображать держателей карт", "", 0, 0, "", 0, ""},
    {66, pkCheck, "chkShowVATDiscount", "Отображать НДС скидки", "", 0, 0, "", 0, ""},
    {66, pkCheck, "chkCalcDiscountAsTarifDif", "", "", 0, 0, "", 0, ""},
    {66, pkMemo, "mmoReportFooter", "", "", 0, 0, "", 0, ""},
    {67, pkLabel, "", "Месяц", "", 0, 0, "", 0, ""},
    {67, pkCheck, "chkOdometrSelCards2", "По картам", "", 0, 0, "", 0, ""},
    {67, pkPanel, "edtpnlOdometrCards2", "Графические номера:", "", 0, 0, "", 0, ""},
    {67, pkRadio, "rgOdometrControl2", "Норма расхода топлива", "Общая для отчета\nИспользовать максимальный расход карты", 0, 0, "", 0, ""},
    {67, pkNumber, "edtNormOfFuelRate2", "", "", 0, 0, ",0.0", 0, ""},
    {67, pkDate, "dtpReportingMonth", "", "", 0, 0, "MMMM yyyy", 0, ""},
    {67, pkPanel, "pnlOdometr2Service", "Услуги:", "", 0, 0, "", 0, ""},
    {68, pkCheck, "chkShowSLBarrier", "Суточный лимит", "", 0, pfShownChecked, "", 0, "Отображать значения информационного и сигнального порогов"},
    {68, pkCheck, "chkShowWLBarrier", "Недельный лимит", "", 0, 0, "", 0, "Отображать значения информационного и сигнального порогов"},
    {68, pkCheck, "chkShowMLBarrier", "Месячный лимит", "", 0, pfShownChecked, "", 0, "Отображать значения информационного и сигнального порогов"},
    {69, pkCheck, "chkTotals", "Подводить итоги", "", 0, 0, "", 0, ""},
    {69, pkPanel, "edpDinamicsService", "Услуги:", "", 0, 0, "", 0, ""},
};

}  // namespace

namespace {

// Chooses the PickerLib call made when a panel is clicked. pkrEmployee stands apart from the
// others: its list starts with a blank placeholder record, its text comes from key 1, and deleting
// does not set the all flag.
enum TPicker { pkrServices, pkrIssuers, pkrCardGroups, pkrTrnTypes, pkrNoticeTypes, pkrEmployees, pkrEmployee,
               pkrAcquirers, pkrAccountOperations };
// What the edit shows after a confirmed pick.
enum TPanelText { ptAllOrIDs, ptEmptyOrKeys0, ptEmptyOrIDs, ptAllOrKeys0, ptKeys1, ptEmptyOrKeys2 };

// One row ties a panel to its picker, its start state and the way its choice is written out.
// WirePanels copies the row into the click handlers, and ShowParamPages reads it to build the item
// list.
struct TPanelDef {
  const char* Name;
  TPicker Picker;
  // Becomes the list's All flag each time the pages are shown. With false the list starts out as
  // an explicit choice with no items picked.
  bool AllAtShow;
  // The ptAll variants write the all text when the flag is set, the ptEmpty variants write nothing
  // in that case. The digit is the key column given to GetsParamList: ptEmptyOrKeys2, for example,
  // lists column 2 of the chosen records. ApplyPageUpdates reads the text of edpSrvCrd back, so
  // the form of the text is more than display there.
  TPanelText Text;
  bool DeleteKeepsItems;  // delete sets the all flag and keeps the items
};

// Names must match pkPanel rows of the catalogue. Five panels of the catalogue are left out
// because WirePanels gives them handlers of their own: the three card panels, whose choice lives
// in FCards or FOdometrCards, and the two account change reason panels, whose lists are loaded
// from the settings.
constexpr TPanelDef Panels[] = {
    {"edpSrvCrd", pkrServices, false, ptAllOrIDs, true},
    {"edpnlBalanceOfAccountSRV", pkrServices, true, ptAllOrIDs, true},
    {"edpEmitentSelect", pkrIssuers, true, ptEmptyOrIDs, false},
    {"edtpnlCardGroup", pkrCardGroups, true, ptEmptyOrIDs, false},
    {"edpSrvList2", pkrServices, true, ptEmptyOrKeys0, false},
    {"edpSrvList1", pkrServices, true, ptEmptyOrKeys0, false},
    {"edpTrnType2", pkrTrnTypes, false, ptAllOrKeys0, false},
    {"edpTrnType", pkrTrnTypes, false, ptAllOrKeys0, false},
    {"edpNoticeType", pkrNoticeTypes, true, ptAllOrKeys0, false},
    {"edpEmployeNotice", pkrEmployees, true, ptAllOrKeys0, false},
    {"edpEmployeCrt", pkrEmployees, true, ptAllOrKeys0, false},
    {"edpFace", pkrEmployee, false, ptKeys1, false},
    {"edpServerListBigTrn", pkrServices, false, ptEmptyOrKeys0, false},
    {"edpanAcquirers", pkrAcquirers, true, ptEmptyOrKeys2, false},
    {"pnlOdometrService", pkrServices, true, ptEmptyOrKeys0, false},
    {"edpSrvList3", pkrServices, true, ptEmptyOrKeys0, false},
    {"edpanAccountOperations", pkrAccountOperations, true, ptEmptyOrKeys0, false},
    {"pnlOdometr2Service", pkrServices, true, ptEmptyOrKeys0, false},
    {"edpDinamicsService", pkrServices, true, ptEmptyOrKeys0, false},
};

// The texts kept with the owner "uAmountFrm".
constexpr const char* UnitTexts[] = {"edCountDay", "edtOKED", "edtLicense"};

// Takes the colour from the enabled state at the moment of the call, so it has to be called after
// that state has been set. Nothing repaints the control when the state changes later.
void SetColorByState(TControl* Control) { Control->Color = Control->Enabled() ? clWindow : clBtnFace; }

}  // namespace

// --- The pages -------------------------------------------------------------------------------------

void TAmountFrm::CreateParamPages() {
  // This check sits below the pages on the parameter panel and belongs to no single report, which
  // is why it is built by hand and not from a catalogue row.
  CB_NewPage = new TCheckBox(this);
  CB_NewPage->SetName("CB_NewPage");
  CB_NewPage->SetParent(pnlRepParams);
  CB_NewPage->Align = alBottom;
  CB_NewPage->SetCaption("Разделять по клиентам");
  CB_NewPage->OnClick = [this](TObject* Sender) { CB_NewPageClick(Sender); };

  // The index in this list is the page number, and the catalogue loop relies on that. The first
  // entry must therefore be pushed before the loop that starts at 1.
  std::vector<TGroupBox*> boxes;
  boxes.push_back(ReportItemBox);  // page 0 is the base window's first page
  for (int page = 1; page < AmountReportCount; ++page) {
    auto* sheet = new TTabSheet(this);
    sheet->SetName("tsParams" + std::to_string(page));
    sheet->SetPageControl(ParamPageControl);
    auto* box = new TGroupBox(this);
    box->SetName("gbParams" + std::to_string(page));
    box->SetParent(sheet);
    box->Align = alClient;
    boxes.push_back(box);
  }
  // One counter serves generated labels and inner boxes on all pages, so no two generated names
  // end in the same number. The first group box, on page 2, becomes gbPage2_1, page 3 gets
  // gbPage3_2, page 4 gets gbPage4_3 and gbPage4_4, and the label of page 5 is lblPage5_5. Adding
  // a group or an unnamed label shifts the numbers after it, so no code should look these names
  // up.
  int unnamed = 0;
  TWinControl* parent = nullptr;
  std::string group;
  int lastPage = -1;
  for (const TPageControlDef& def : PageCatalogue) {
    TGroupBox* pageBox = boxes[static_cast<size_t>(def.Page)];
    // The first row of a page starts over in that page's box. The group is cleared as well, or a
    // page whose first group had the same caption as the last group of the page before would put
    // its controls into the earlier page's inner box.
    if (def.Page != lastPage) {
      lastPage = def.Page;
      parent = pageBox;
      group.clear();
      if (def.Page == 6) {
        // The client-data columns of report 6 sit in a box of their own,
        // whose checks are kept between sessions.
        auto* columns = new TGroupBox(this);
        // The name is how ShowParamPages and SaveParamPages find the box whose checks they load
        // and store. The rows of page 6 have no group, so the parent set here stays in force for
        // the whole page; a grouped row followed by an ungrouped one would send the latter to the
        // outer page box and out of the saved set.
        columns->SetName("gbClient");
        columns->SetParent(pageBox);
        parent = columns;
      }
    }
    // Acts when the caption changes from one row to the next. On page 12, for instance, the rows
    // go from no group to "  Учитывать  " and then to "Операции", so two inner boxes are made one
    // after the other and the earlier one receives no more controls.
    if (group != def.Group) {
      group = def.Group;
      if (group.empty()) {
        parent = pageBox;
      } else {
        auto* inner = new TGroupBox(this);
        // The first box of page 57 has a fixed name that does not depend on the counter, so rows
        // added earlier leave it unchanged. The caption is compared with its surrounding spaces,
        // and changing it in the catalogue alone would quietly turn the name into a numbered one.
        inner->SetName(def.Page == 57 && group == " Online параметры карты " ? "gbOnlineParams"
                                                                           : "gbPage" + std::to_string(def.Page) +
                                                                                 "_" + std::to_string(++unnamed));
        inner->SetParent(pageBox);
        inner->SetCaption(group);
        parent = inner;
      }
    }
    // Catalogue rows other than labels carry a name, so the generated form applies to labels,
    // which no rule needs to find.
    const std::string name = *def.Name ? def.Name : "lblPage" + std::to_string(def.Page) + "_" + std::to_string(++unnamed);
    TControl* control = nullptr;
    switch (def.Kind) {
      case pkCheck: {
        auto* box = new TCheckBox(this);
        box->SetCaption(def.Caption);
        // A row flagged pfShownChecked is created unchecked whatever its value says;
        // ShowParamPages checks it later.
        box->SetChecked(def.Value != 0 && !(def.Flags & pfShownChecked));
        control = box;
        break;
      }
      case pkRadio: {
        auto* radio = new TRadioGroup(this);
        radio->SetCaption(def.Caption);
        for (const std::string& item : SplitString(def.Items, "\n")) radio->Items().Add(item);
        // -1 means that no item is selected. The items must be added before this, since the index
        // refers to them.
        radio->SetItemIndex(def.Flags & pfShownItem ? -1 : def.Value);
        control = radio;
        break;
      }
      case pkPanel: {
        auto* panel = new TEditPanel(this);
        panel->SetCaption(def.Caption);
        control = panel;
        break;
      }
      case pkEdit: {
        auto* edit = new TEdit(this);
        edit->SetText(def.Caption);
        edit->NumbersOnly = std::strcmp(def.Name, "edCountDay") == 0;  // a number of days, stepped by UpDown1
        control = edit;
        break;
      }
      case pkMemo: control = new TMemo(this); break;
      case pkDate: {
        auto* date = new TDateTimePicker(this);
        date->Format = def.Format;
        control = date;
        break;
      }
      case pkNumber: {
        auto* number = new TCurrencyEdit(this);
        number->MaxValue = def.Max;
        control = number;
        break;
      }
      case pkSpin: {
        auto* spin = new TSpinEdit(this);
        spin->MinValue = 0;
        // The limit is held as a double for the number edits and cut to int here; the one spin row
        // has 99999999, which fits in 32 bits.
        spin->MaxValue = static_cast<int>(def.Max);
        spin->SetValue(def.Value);
        control = spin;
        break;
      }
      case pkCombo: {
        auto* combo = new TComboBox(this);
        for (const std::string& item : SplitString(def.Items, "\n")) combo->AddItem(item);
        combo->SetItemIndex(def.Value);
        control = combo;
        break;
      }
      case pkLabel: {
        auto* label = new TLabel(this);
        // Labels that say a report has no parameters share one caption key in place of the Russian
        // text; the other labels keep the caption from their row.
        label->SetCaption(std::strcmp(def.Caption, NoParams) == 0 ? "%NoRepParams" : def.Caption);
        control = label;
        break;
      }
    }
    // The name is given last but before the wiring, because the wiring finds controls by it. Up to
    // this point no page rule is attached, so setting the design values cannot trigger one.
    control->SetName(name);
    control->SetParent(parent);
    if (def.Flags & pfDisabled) control->SetEnabled(false);
    if (def.Flags & pfHidden) control->SetVisible(false);
  }
  // Must run after the whole catalogue has been built: the rules look their controls up by name,
  // and the click helper silently skips a control it cannot find. Some rules also reach across
  // pages, such as the client totals shared by pages 1 and 49.
  WirePageRules();
  WirePanels();
}

// These three shorten the lookup by component name for the commonest classes. Many rules use the
// result at once without testing it, so a name passed here must have a row of the fitting kind in
// the catalogue.
TCheckBox* TAmountFrm::Check(const std::string& Name) const { return PageControl<TCheckBox>(Name); }
TRadioGroup* TAmountFrm::Radio(const std::string& Name) const { return PageControl<TRadioGroup>(Name); }
TEditPanel* TAmountFrm::Panel(const std::string& Name) const { return PageControl<TEditPanel>(Name); }

// Returns null until ShowParamPages has created the list for that panel. The pointer is not owned
// by the caller, and the next ShowParamPages destroys the object behind it, so fetch it again for
// each use and do not keep it.
TDBItemList* TAmountFrm::PanelList(const std::string& Name) const {
  auto it = FPanelLists.find(Name);
  return it == FPanelLists.end() ? nullptr : it->second.get();
}

// --- Card sort order of report 0 ----------------------------------------------------------------------

void TAmountFrm::SetCardsOrderBy(const std::string& Order) {
  // The item numbers follow the catalogue row: 0 is the graphic number, 1 the date. An order other
  // than the two constants leaves FCardsOrderBy at its former value, reports the bad value and
  // clears the selection. The click rule of the group ignores -1, so clearing it cannot overwrite
  // the field either.
  TRadioGroup* group = Radio("RG_CrdOrderBy_1");
  if (Order == CardsOrderByCard) {
    FCardsOrderBy = Order;
    group->SetItemIndex(0);
  } else if (Order == CardsOrderByDate) {
    FCardsOrderBy = Order;
    group->SetItemIndex(1);
  } else {
    ShowMessageBox("SetCardsOrderBy: " + Order + " - " + TranslateAplText(rstr_err_of_sorting) + "!",
                   TranslateAplText(rstr_Information), mkNotification);
    group->SetItemIndex(-1);
  }
}

// --- By cards -------------------------------------------------------------------------------------------

void TAmountFrm::UpdateByCardsRules() {
  // Picking cards needs one particular client, so it is allowed when the current record is used,
  // the report is not split by records and group mode is off. With the current record in use but
  // splitting switched on, for example, the result is false and a card choice already made is
  // dropped.
  const bool allowed = ReportSettings1->UseCurrentRecord() && !GetSplitByRecords() && !FGroupMode;
  if (TCheckBox* box = Check("CB_SelCards")) {
    box->SetEnabled(allowed);
    // SetByCards calls this method again at its end. The nested call finds FByCards already false
    // and does not go back, so the recursion stops after one level.
    if (!allowed && FByCards) SetByCards(false);
  }
  for (const char* name : {"chkOdometrSelCards", "chkOdometrSelCards2"})
    if (TCheckBox* box = Check(name)) box->SetEnabled(allowed);
  // Stands outside the loop because one flag covers the boxes of both odometer pages;
  // SetOdometrByCards unchecks them together.
  if (!allowed && FOdometrByCards) SetOdometrByCards(false);
  if (TCheckBox* signers = Check("chkShowSigners")) {
    // Signatures have a wider condition than cards: one client at a time is enough, whether it is
    // the current record or comes from splitting. With splitting on and no current record, the
    // card box is disabled while this one stays available.
    const bool on = ReportSettings1->UseCurrentRecord() || GetSplitByRecords();
    signers->SetEnabled(on);
    if (!on) signers->SetChecked(false);
  }
}

// Switches page 1 between all cards and chosen cards. Turning it on puts the client totals and the
// cards without transactions aside, since they are not available together with chosen cards;
// turning it off brings them back as they were. It uses the page controls without testing them, so
// CreateParamPages must have run.
void TAmountFrm::SetByCards(bool Value) {
  TCheckBox* box = Check("CB_SelCards");
  TEditPanel* panel = Panel("EditPanelCards");
  TCheckBox* totals = Check("CB_ClientItog");
  TCheckBox* notTrn = Check("CB_CardsNotTrn");
  // The mode does not change here, but the box is still brought into line with it. Leaving now
  // also protects the saved options: running the on branch twice would overwrite them with the
  // false values set by the first run.
  if (Value == FByCards) {
    if (box->Checked() != Value) box->SetChecked(Value);
    return;
  }
  // Set before the box is touched. If SetChecked fires the box's click rule, the nested call meets
  // the early return above instead of running the switch a second time.
  FByCards = Value;
  if (box->Checked() != Value) box->SetChecked(Value);
  if (Value) {
    // Taken before the boxes are cleared below, because that is the last moment at which the
    // fields still hold the user's choice.
    FSavedClientTotals = FClientTotals;
    FSavedCardsNotTrn = FCardsNotTrn;
    panel->SetEnabled(true);
    panel->Edit->Color = clWindow;
    totals->SetChecked(false);
    notTrn->SetChecked(false);
    // The fields are set directly as well as the boxes, so the outcome does not depend on whether
    // a change made in code runs the click rules. Those rules would agree: with FByCards true they
    // also give false.
    FClientTotals = FCardsNotTrn = false;
    totals->SetEnabled(false);
    notTrn->SetEnabled(false);
  } else {
    panel->SetEnabled(false);
    panel->Edit->SetText("");
    panel->Edit->Color = clBtnFace;
    // Leaving the mode discards the chosen cards together with the text, so switching it on again
    // starts from an empty choice.
    FCards.reset();
    totals->SetEnabled(true);
    notTrn->SetEnabled(true);
    // Example: totals were on and cards without transactions off when the mode was entered. The
    // boxes come back as checked and unchecked, and the two fields get the same values afterwards.
    // FByCards is already false here, so a click rule that runs on the way would keep the totals
    // and not suppress them.
    totals->SetChecked(FSavedClientTotals);
    notTrn->SetChecked(FSavedCardsNotTrn);
    FClientTotals = FSavedClientTotals;
    FCardsNotTrn = FSavedCardsNotTrn;
  }
  UpdateByCardsRules();
}

// Pages 54 and 67 share one flag and one card list, so the boxes and panels of both are changed
// together. If the user checks the box on page 54, the one on page 67 is set too; should that fire
// its click rule, the nested call finds both boxes equal to Value and changes nothing more.
void TAmountFrm::SetOdometrByCards(bool Value) {
  FOdometrByCards = Value;
  for (const char* name : {"chkOdometrSelCards", "chkOdometrSelCards2"})
    if (TCheckBox* box = Check(name); box && box->Checked() != Value) box->SetChecked(Value);
  for (const char* name : {"edpOdometrCards", "edtpnlOdometrCards2"})
    if (TEditPanel* panel = Panel(name)) {
      panel->SetEnabled(Value);
      if (!Value) panel->Edit->SetText("");
      SetColorByState(panel->Edit);
    }
  // The card list goes with the mode, as the texts of both panels have just been emptied.
  if (!Value) FOdometrCards.reset();
}

// Serves the card panel of page 1 and the two odometer panels. The cards offered are those of the
// client on the current row of OraQuery1, so a closed or empty query ends the call before anything
// is changed.
void TAmountFrm::PickCards(TEditPanel* ThePanel) {
  if (!OraQuery1->Active() || OraQuery1->IsEmpty()) return;
  // Whatever panel is not the one on page 1 counts as an odometer panel, so a further card panel
  // would share the odometer list unless this test is extended.
  const bool odometr = ThePanel != Panel("EditPanelCards");
  const Variant client = OraQuery1->FieldByName("ID")->Value();
  // The parameters are replaced while the query is closed, and it is opened below with the new
  // values. For the same client as last time they are left alone and the query is merely reopened.
  if (Q_CardClients->ParamByName("PID_CLIENT")->Value() != client) {
    Q_CardClients->Close();
    Q_CardClients->ParamByName("PID_CLIENT")->SetValue(client);
    Q_CardClients->ParamByName("PWHO")->SetValue(OraQuery1->FieldByName("WHO")->Value());
  }
  if (!Q_CardClients->Active()) Q_CardClients->Open();
  std::unique_ptr<TDBItemList> chosen;
  const bool ok = PickerLib::GetCardsList1(Session, Shema, 0, Q_CardClients, ThePanel->Edit->Text(), chosen);
  // Closing the query and clearing its filter comes before the result is tested, so a cancelled
  // pick leaves the shared query in the same state as a confirmed one. On cancel the former list
  // and text then stay as they were.
  Q_CardClients->Close();
  Q_CardClients->SetFilter("");
  if (!ok) return;
  // The reference selects which member takes over the list. The picker's result is moved in and
  // the former list is destroyed, so pointers to the old items are no longer valid.
  auto& list = odometr ? FOdometrCards : FCards;
  list = std::move(chosen);
  // A confirmed pick without cards gives an empty text; otherwise the text lists key 1 of each
  // chosen card. The same text is handed to the picker the next time the panel is clicked.
  const std::string text = list && list->GetCount() > 0 ? list->GetsParamList(1) : std::string();
  if (odometr) {
    for (const char* name : {"edpOdometrCards", "edtpnlOdometrCards2"})
      if (TEditPanel* panel = Panel(name)) panel->Edit->SetText(text);
  } else {
    ThePanel->Edit->SetText(text);
  }
}

// --- Rules ------------------------------------------------------------------------------------------------

void TAmountFrm::WirePageRules() {
  // Assigning OnClick replaces a handler set earlier, so a control can have one rule here; a
  // second click call for the same name would switch off the first. Rules therefore look at their
  // controls' state when they run and carry nothing over from the wiring.
  auto click = [this](const char* Name, std::function<void()> Rule) {
    if (TControl* c = PageControl<TControl>(Name)) c->OnClick = [Rule = std::move(Rule)](TObject*) { Rule(); };
  };
  // Report 0 and the sort group of page 9.
  click("RG_CrdOrderBy_1", [this] {
    const int item = Radio("RG_CrdOrderBy_1")->ItemIndex();
    // Without a selection the index is -1 and the order stays as it was.
    if (item >= 0) FCardsOrderBy = item == 0 ? CardsOrderByCard : CardsOrderByDate;
  });
  // Page 9 sets the same order field as page 0. Going through SetCardsOrderBy moves the selection
  // on page 0 along with it.
  click("RadioGroupClient", [this] {
    const int item = Radio("RadioGroupClient")->ItemIndex();
    if (item >= 0) SetCardsOrderBy(item == 0 ? CardsOrderByCard : CardsOrderByDate);
  });
  // Page 1.
  click("CB_SelCards", [this] { SetByCards(Check("CB_SelCards")->Checked()); });
  // The totals option exists on page 1 and on page 49, and both boxes stand for FClientTotals.
  // While cards are chosen the field stays false, and the other page's box is unchecked to match.
  // If setting the other box runs its rule, that rule arrives at the same value, so the two cannot
  // chase each other.
  click("CB_ClientItog", [this] {
    FClientTotals = !FByCards && Check("CB_ClientItog")->Checked();
    if (TCheckBox* summary = Check("chkShowClientSummary")) summary->SetChecked(FClientTotals);
  });
  click("chkShowClientSummary", [this] {
    FClientTotals = !FByCards && Check("chkShowClientSummary")->Checked();
    Check("CB_ClientItog")->SetChecked(FClientTotals);
  });
  click("CB_CardsNotTrn", [this] {
    TCheckBox* box = Check("CB_CardsNotTrn");
    FCardsNotTrn = !FByCards && box->Checked();
    // Hiding zero balances can be chosen while cards without transactions are included; otherwise
    // the option is disabled but keeps its check.
    Check("chkHideNullsBalance")->SetEnabled(box->Checked());
  });
  click("CB_ClientNewPage", [this] { FClientNewPage = Check("CB_ClientNewPage")->Checked(); });
  // The options below describe single transactions, so hiding transactions disables them and takes
  // their checks off. Showing transactions again enables them but leaves them unchecked.
  click("CB_Detail", [this] {
    FShowTransactions = Check("CB_Detail")->Checked();
    for (const char* name : {"chbPOSADDRESS", "chkSeparateFixPrice"}) {
      Check(name)->SetEnabled(FShowTransactions);
      if (!FShowTransactions) Check(name)->SetChecked(false);
    }
    TCheckBox* history = Check("chkUseHistoryHolder");
    // Two conditions apply: transactions must be shown and grouping by holder must be off, since
    // grouping and holder history exclude each other.
    history->SetEnabled(FShowTransactions && !Check("chkGroupByHolder")->Checked());
    if (!FShowTransactions) history->SetChecked(false);
  });
  click("chkGroupByHolder", [this] {
    const bool on = Check("chkGroupByHolder")->Checked();
    for (const char* name : {"chkUseHistoryHolder", "CB_CashSort"}) {
      if (on) Check(name)->SetChecked(false);
      // Evaluated for each of the two boxes. With grouping off and transactions hidden,
      // CB_CashSort becomes available while chkUseHistoryHolder stays disabled, because the
      // history option also needs FShowTransactions. With grouping on, both are disabled.
      Check(name)->SetEnabled(!on && (std::strcmp(name, "CB_CashSort") == 0 || FShowTransactions));
    }
  });
  click("chkUseHistoryHolder", [this] {
    TCheckBox* group = Check("chkGroupByHolder");
    if (Check("chkUseHistoryHolder")->Checked()) {
      group->SetChecked(false);
      group->SetEnabled(false);
    } else {
      // Grouping is blocked by holder history and by sorting on the purse name, so clearing one of
      // them must not release it while the other is still checked. The rule for CB_CashSort below
      // makes the mirrored test.
      group->SetEnabled(!Check("CB_CashSort")->Checked());
    }
  });
  click("CB_CashSort", [this] {
    TCheckBox* group = Check("chkGroupByHolder");
    if (Check("CB_CashSort")->Checked()) {
      group->SetChecked(false);
      group->SetEnabled(false);
    } else {
      group->SetEnabled(!Check("chkUseHistoryHolder")->Checked());
    }
  });
  click("CheckBoxOnlyAmount", [this] {
    const bool on = Check("CheckBoxOnlyAmount")->Checked();
    // These two are only disabled; their checks stay, so the former choice is visible again when
    // amounts alone are no longer wanted.
    Check("CheckBoxZeroDiscount")->SetEnabled(!on);
    Check("chkShowVirtCoupons")->SetEnabled(!on);
  });
  // Page 4: unchecking one kind checks the other.
  click("cbOPType", [this] { if (!Check("cbOPType")->Checked()) Check("cbOSType")->SetChecked(true); });
  click("cbOSType", [this] { if (!Check("cbOSType")->Checked()) Check("cbOPType")->SetChecked(true); });
  // Page 9.
  click("CheckBoxNoService", [this] { Radio("RadioGroupClient")->SetEnabled(!Check("CheckBoxNoService")->Checked()); });
  // Page 21.
  click("chbIsServicesTotal", [this] {
    // VAT is tied to the totals by service: without them its box is disabled and cleared.
    // ShowParamPages applies the enabled half of this rule to the start state.
    const bool on = Check("chbIsServicesTotal")->Checked();
    TCheckBox* vat = Check("chbEXLCardClientsOperationsShowNDS");
    vat->SetEnabled(on);
    if (!on) vat->SetChecked(false);
  });
  // Page 23.
  click("chkSetFilterByCrdGrp", [this] { Panel("edtpnlCardGroup")->SetEnabled(Check("chkSetFilterByCrdGrp")->Checked()); });
  // Page 24: one remainder state stays checked.
  for (const char* name : {"chkRaiseRest", "chkUseRest", "chkReturnRest"})
    click(name, [this, name] {
      // Example: the first two are off and the user unchecks chkReturnRest. All three are now off,
      // so the box just clicked is checked again. The name is captured by value because the loop
      // variable changes with each pass; it points to a literal, which outlives the handler.
      if (!Check("chkRaiseRest")->Checked() && !Check("chkUseRest")->Checked() && !Check("chkReturnRest")->Checked())
        Check(name)->SetChecked(true);
    });
  // Page 35.
  click("CheckBoxNotONLYACCOUNT",
        [this] { Check("chkShowCreditCard")->SetEnabled(Check("CheckBoxNotONLYACCOUNT")->Checked()); });
  // Page 41.
  click("chkDateAcRep", [this] {
    PageControl<TControl>("dtsDateAcRep")->SetEnabled(Check("chkDateAcRep")->Checked());
  });
  // Page 49.
  click("chkGroupByCardHolder", [this] {
    TCheckBox* holder = Check("chkShowHolderSummary");
    holder->SetEnabled(Check("chkGroupByCardHolder")->Checked());
    // Holder totals make sense when rows are grouped by holder, so the check does not outlive the
    // grouping. The state has to be set in the line above first, as this test reads it back.
    if (!holder->Enabled()) holder->SetChecked(false);
  });
  // Page 53.
  click("chkShowInfoCard", [this] {
    // The card limits follow the card information: switching it on checks and enables them,
    // switching it off clears and disables them.
    const bool on = Check("chkShowInfoCard")->Checked();
    Check("chkShowLimitCard")->SetChecked(on);
    Check("chkShowLimitCard")->SetEnabled(on);
  });
  for (const char* name : {"chkShowLimitCard", "chkShowLimitClnt"})
    click(name, [this] {
      // Limits on inactive services need at least one kind of limit. A click that leaves either
      // kind on checks the option again, even if the user had cleared it; with both kinds off it
      // is disabled and keeps its state.
      const bool on = Check("chkShowLimitCard")->Checked() || Check("chkShowLimitClnt")->Checked();
      if (on) Check("chkShowInactiveSrv")->SetChecked(true);
      Check("chkShowInactiveSrv")->SetEnabled(on);
    });
  // Pages 54 and 67.
  click("chkOdometrSelCards", [this] { SetOdometrByCards(Check("chkOdometrSelCards")->Checked()); });
  click("chkOdometrSelCards2", [this] { SetOdometrByCards(Check("chkOdometrSelCards2")->Checked()); });
  // The norm is typed in for item 0, one norm for the report. Item 1 takes the largest consumption
  // of the card, so the field has nothing to supply there. Page 67 has the same pair of controls.
  click("rgOdometrControl", [this] {
    PageControl<TControl>("nedNormOfFuelRate")->SetEnabled(Radio("rgOdometrControl")->ItemIndex() == 0);
  });
  click("rgOdometrControl2", [this] {
    PageControl<TControl>("edtNormOfFuelRate2")->SetEnabled(Radio("rgOdometrControl2")->ItemIndex() == 0);
  });
  // Page 57.
  auto limitRule = [this] {
    // The three purse parameters depend on the card purses: without them they are disabled and
    // cleared, and they come back enabled but unchecked.
    const bool ek = Check("chkEK")->Checked();
    for (const char* name : {"chkBalance", "chkOverdraft", "chkLimitType"}) {
      Check(name)->SetEnabled(ek);
      if (!ek) Check(name)->SetChecked(false);
    }
    TCheckBox* size = Check("chkLimitSize");
    // A limit by sum or by debit count forces the limit size on and locks it, whatever chkEK says.
    // This agrees with the design state, where both limits are checked and chkLimitSize is checked
    // and disabled. With both limits off the size follows chkEK: free to choose and keeping its
    // check when purses are on, cleared and disabled when they are off.
    if (Check("chkLimitForSumm")->Checked() || Check("chkLimitForDebet")->Checked()) {
      size->SetChecked(true);
      size->SetEnabled(false);
    } else {
      size->SetEnabled(ek);
      if (!ek) size->SetChecked(false);
    }
  };
  for (const char* name : {"chkEK", "chkLimitForSumm", "chkLimitForDebet"}) click(name, limitRule);
}

// The rules that follow the window's action updates.
void TAmountFrm::ApplyPageUpdates() {
  // This method works out states from what the controls hold now and keeps no memory of earlier
  // calls, so it may run as often as the window updates its actions. Rules belong here when they
  // depend on a panel's text or on several controls that can change without a click rule.
  if (TEditPanel* services = Panel("edpSrvCrd")) {
    const std::string text = services->Edit->Text();
    TCheckBox* totals = Check("chkShowTotalsCln");
    // Totals by client are offered for a single service, judged by the panel's text. "12" passes,
    // "12,15" fails on the comma, and the all text fails the second test. An empty text passes
    // too.
    const bool one = text.find(',') == std::string::npos && text != TDBItemList::GetAllText();
    totals->SetEnabled(one);
    if (!one) totals->SetChecked(false);
  }
  // Pages 4 and 11 have the same layout under different names, so one rule takes the names. A
  // deadline applies to items that are formed, sent or returned; with none of these the group
  // falls back to item 0 and is disabled. Choosing item 2, overdue, disables the realised state.
  // With formed checked and item 2 selected the realised box is locked; selecting item 1 frees it.
  auto deadline = [this](const char* Formed, const char* Sent, const char* Returned, const char* Group,
                         const char* Realized) {
    TRadioGroup* group = Radio(Group);
    const bool on = Check(Formed)->Checked() || Check(Sent)->Checked() || Check(Returned)->Checked();
    group->SetEnabled(on);
    if (!on) group->SetItemIndex(0);
    Check(Realized)->SetEnabled(!(on && group->ItemIndex() == 2));
  };
  deadline("chboxGenerateST", "chboxSendST", "chboxReturnedST", "rgrpDeadline", "chboxRealizedST");
  deadline("chkOILGenerateST", "chkOILSendST", "chkOILReturnedST", "rgOIL", "chkOILRealizedST");
  // The option on advance invoices belongs to the breakdown by documents, which is item 2 of the
  // group.
  if (TRadioGroup* service = Radio("RadioGroupSERVICE"))
    Check("chbNotAdvPayInvoice")->SetEnabled(service->ItemIndex() == 2);
  // The settings of the envelope count when another envelope is asked for, so they are enabled and
  // disabled as one set and keep their values meanwhile.
  const bool other = Check("chOtherViewCover")->Checked();
  for (const char* name : {"chFormatCover", "chWithTranzaction", "rgrCodeStamp", "chPrintDogovor", "edPometa",
                           "chPrintIDClient"})
    PageControl<TControl>(name)->SetEnabled(other);
  // A per cent sign anywhere in this phrase locks the option for a different body; the test reads
  // the memo's current text, so editing the sign out releases it at the next update.
  if (auto* memo = PageControl<TMemo>("mmArrearsPhrase3"))
    Check("chOthBody")->SetEnabled(memo->Lines().Text().find('%') == std::string::npos);
}

// --- Edit panels -------------------------------------------------------------------------------------------

void TAmountFrm::WirePanels() {
  for (const TPanelDef& def : Panels) {
    TEditPanel* panel = Panel(def.Name);
    if (!panel) continue;
    // The row is captured by value, while the item list is looked up at click time. Capturing the
    // list pointer instead would leave it dangling, because ShowParamPages replaces the list
    // objects on each showing.
    panel->OnClick = [this, def, panel](TObject*) {
      TDBItemList* list = PanelList(def.Name);
      if (!list) return;
      // The picker is given the list itself to work on. The panel's text is rebuilt after a
      // confirmed pick; a false result leaves it as it was.
      bool ok = false;
      switch (def.Picker) {
        case pkrServices: ok = PickerLib::GetServiceList1(Session, Shema, *list); break;
        case pkrIssuers: ok = PickerLib::GetEmitList(Session, Shema, *list, 0); break;
        case pkrCardGroups: ok = PickerLib::GetGroupCard(Session, Shema, *list); break;
        case pkrTrnTypes: ok = PickerLib::GetTrnTypeList(Session, Shema, *list); break;
        case pkrNoticeTypes: ok = PickerLib::GetNoticeTypeList(Session, Shema, *list); break;
        case pkrEmployees: ok = PickerLib::GetEmployeesListNotSet(Session, Shema, *list); break;
        case pkrEmployee: ok = PickerLib::GetEmployee(Session, Shema, *list); break;
        case pkrAcquirers: ok = PickerLib::GetEmitentFilial(Session, Shema, *list, 0); break;
        case pkrAccountOperations: ok = PickerLib::GetAccountChangeOperations(Session, Shema, *list); break;
      }
      if (!ok) return;
      std::string text;
      // The text must be formed from the list after the pick, as both the flag and the items may
      // have changed. For a services panel with ptEmptyOrKeys0, a choice of everything gives an
      // empty edit, and two records give their first keys.
      switch (def.Text) {
        case ptAllOrIDs: text = list->All ? TDBItemList::GetAllText() : list->GetsIDList(); break;
        case ptAllOrKeys0: text = list->All ? TDBItemList::GetAllText() : list->GetsParamList(0); break;
        case ptEmptyOrIDs: text = list->All ? "" : list->GetsIDList(); break;
        case ptEmptyOrKeys0: text = list->All ? "" : list->GetsParamList(0); break;
        case ptEmptyOrKeys2: text = list->All ? "" : list->GetsParamList(2); break;
        case ptKeys1: text = list->GetCount() > 0 ? list->GetsParamList(1) : ""; break;
      }
      panel->Edit->SetText(text);
    };
    // Deleting empties the text in each case, but the list is treated by its row. Most panels lose
    // their items and go back to all; with DeleteKeepsItems the items stay in the list behind the
    // all flag. The employee panel has no notion of all, so its flag is left alone.
    panel->OnDeleteClick = [this, def, panel](TObject*, bool& Handled) {
      TDBItemList* list = PanelList(def.Name);
      if (list) {
        if (!def.DeleteKeepsItems) list->Clear();
        if (def.Picker != pkrEmployee) list->All = true;
      }
      panel->Edit->SetText("");
      // Marks the deletion as dealt with by this handler.
      Handled = true;
    };
  }
  // These panels take their cards from PickCards and hold them in FCards and FOdometrCards, not in
  // FPanelLists, so the general handlers above do not fit them.
  for (const char* name : {"EditPanelCards", "edpOdometrCards", "edtpnlOdometrCards2"})
    if (TEditPanel* panel = Panel(name)) {
      panel->OnClick = [this, panel](TObject*) { PickCards(panel); };
      panel->OnDeleteClick = [this, name, panel](TObject*, bool& Handled) {
        if (std::strcmp(name, "EditPanelCards") == 0) {
          // The list object is kept and emptied. The odometer branch drops its list and clears
          // both panels, since the two pages show one shared choice and would otherwise disagree.
          if (FCards) FCards->Clear();
          panel->Edit->SetText("");
        } else {
          FOdometrCards.reset();
          for (const char* other : {"edpOdometrCards", "edtpnlOdometrCards2"}) Panel(other)->Edit->SetText("");
        }
        Handled = true;
      };
    }
  // Each reason panel is paired with the constant under which its set is kept in the temporary
  // table. The same pairs appear in ShowParamPages and must agree with these, or a choice would be
  // written to the other set.
  for (auto [name, constant] : {std::pair{"edtpnlAccCngRsnListFirst", "c$_acc_cng_rsn_first"},
                                std::pair{"edtpnlAccCngRsnListSecond", "c$_acc_cng_rsn_second"}})
    if (TEditPanel* panel = Panel(name)) {
      panel->OnClick = [this, name, constant, panel](TObject*) {
        TDBItemList* list = PanelList(name);
        if (!list) return;
        SelectAccountChangeReasons(Session, Shema, *list);
        // The set and the text are rebuilt from the list whatever the dialog did, so the table,
        // the list and the panel show the same reasons afterwards.
        FillReasonSet(constant, list);
        panel->Edit->SetText(list->GetsIDList());
      };
      panel->OnDeleteClick = [this, name, panel](TObject*, bool& Handled) {
        if (TDBItemList* list = PanelList(name)) list->Clear();
        panel->Edit->SetText("");
        Handled = true;
      };
    }
}

// Writes the first key of each item to a temporary table under the key that belongs to Constant.
// Rows of that key are cleared first, so a repeated call replaces the set instead of adding to it,
// and an empty list leaves the set empty. The key keeps the two reason sets apart in the one
// table. List must not be null.
void TAmountFrm::FillReasonSet(const char* Constant, TDBItemList* List) {
  const Variant key = TempKey(Constant);
  opTemp_Tbls->ExecProc("CLEAR_X$TEMP_ID", {key});
  for (const auto& item : List->Items()) opTemp_Tbls->ExecProc("INS_X$TEMP_ID", {key, item->Keys[0]});
}

// --- Showing and destroying ----------------------------------------------------------------------------------

void TAmountFrm::ShowParamPages() {
  // Read once, so that the dates derived from it below agree with each other. The method runs
  // after CreateParamPages and gives the pages their start state on each showing, so choices that
  // are not stored are reset here.
  const TDateTime now = Now();
  for (const char* name : {"dtsDateNotService", "dtpDistributedDate"})
    PageControl<TDateTimePicker>(name)->SetDateTime(IncMonth(now, -6));

  PageControlClient->SetActivePageIndex(0);
  // SetByCards returns early when the mode does not change. Claiming that it was on forces the
  // full off branch, which empties the panel, drops the card list and enables the two options
  // again.
  FByCards = true;
  SetByCards(false);
  FOdometrByCards = true;
  SetOdometrByCards(false);
  // Comes after SetByCards(false), which restores the options saved by an earlier use of the mode;
  // placed before it, these values would be overwritten.
  FCardsNotTrn = FClientTotals = false;
  Check("CB_ClientItog")->SetChecked(false);
  FShowTransactions = true;
  Check("CB_Detail")->SetChecked(true);
  // Also selects item 1 in the group on page 0, which was built without a selection.
  SetCardsOrderBy(CardsOrderByDate);
  PageControlClientChange(PageControlClient);
  // Ends up checked, although it was cleared a few lines above. The field is set next to the box
  // so that both hold the same value even if the click rule does not run.
  Check("CB_CardsNotTrn")->SetChecked(true);
  FCardsNotTrn = true;

  // The lists are made anew on each showing, so the choices of the last showing are gone. This is
  // also what makes pointers obtained earlier from PanelList invalid.
  for (const TPanelDef& def : Panels) {
    auto list = std::make_unique<TDBItemList>();
    list->All = def.AllAtShow;
    // The employee list starts with one record with the keys 0 and "", so code that reads the
    // first item finds something there before an employee has been picked.
    if (def.Picker == pkrEmployee) list->Add(TDBItem::CreateWithName(Variant::ArrayOf({Variant(0), Variant("")}), ""));
    if (TEditPanel* panel = Panel(def.Name)) {
      panel->EmptyText = TDBItemList::GetAllText();
      panel->Edit->SetText("");
    }
    FPanelLists[def.Name] = std::move(list);
  }
  // This panel starts with three chosen types. The text is written out by hand and must match the
  // ids in the loop, because it stands for the GetsParamList(0) text a pick would produce.
  if (TDBItemList* types = PanelList("edpTrnType")) {
    types->All = false;
    for (int id : {11, 24, 25}) types->Add(TDBItem::CreateWithName(Variant::ArrayOf({Variant(id)}), IntToStr(id)));
    Panel("edpTrnType")->Edit->SetText("11,24,25");
  }

  // The end day of report 40: tomorrow at the stored time of day.
  if (auto* endDay = PageControl<TDateTimePicker>("dtpEndDay")) {
    size_t at = endDay->Format.find("ss");
    // Cuts the seconds and the separator before them from the format. In "HH:mm:ss" the "ss" is
    // found at 6, so three characters from position 5 go and "HH:mm" remains. At position 0 there
    // is no separator, and two characters are removed. A format without seconds is left alone.
    if (at != std::string::npos) endDay->Format.erase(at > 0 ? at - 1 : at, at > 0 ? 3 : 2);
    try {
      Variant stored;
      // The present moment is the default, so without a stored value the result is tomorrow at the
      // current time, the same as in the handler for a value that cannot be read.
      GetSetting(Shema, UnitOwner, "dtpEndDay", stored, "", skDateTime, Variant(TDateTime(now)));
      // The stored day is ignored; its time is added to tomorrow's date. Shown on 14 March with 2
      // March 09:30 in the store, the picker gets 15 March 09:30.
      endDay->SetDateTime(TDateTime(DateOf(IncDay(now, 1)).Value + TimeOf(stored.AsDateTime()).Value));
    } catch (const Exception&) {
      endDay->SetDateTime(IncDay(now, 1));
    }
  }
  for (const char* name : {"dtpTurnoverByLimitPeriod", "dtpReportingMonth"})
    PageControl<TDateTimePicker>(name)->Format = "MMMM yyyy";
  // The text already in the edit serves as the default, so on the first showing without a stored
  // value edCountDay stays at the 3 from its catalogue row.
  for (const char* name : UnitTexts) {
    auto* edit = PageControl<TEdit>(name);
    Variant text;
    GetSetting(Shema, UnitOwner, std::string(name) + ".Text", text, "", skString, Variant(edit->Text()));
    edit->SetText(text.AsString());
  }
  // These two lists are not in the Panels table and are created here from the comma text that
  // SaveParamPages wrote. The list has to be in FPanelLists before FillReasonSet asks for it, and
  // the temporary set is filled now so that it matches the panel before the user opens the dialog.
  for (auto [name, key, constant] :
       {std::tuple{"edtpnlAccCngRsnListFirst", "FAccCngRsnListFirst", "c$_acc_cng_rsn_first"},
        std::tuple{"edtpnlAccCngRsnListSecond", "FAccCngRsnListSecond", "c$_acc_cng_rsn_second"}}) {
    Variant text;
    GetSetting(Shema, UnitOwner, key, text, "", skString, Variant(""));
    FPanelLists[name] = TDBItemList::CreateFromCommaText(text.AsString());
    FillReasonSet(constant, PanelList(name));
    Panel(name)->Edit->SetText(PanelList(name)->GetsIDList());
  }
  for (const char* name : {"dtsClientTarifOnDate", "dtsDateAcRep", "dtsBalanceFPDateOF", "dtsBalAndLastNotice"})
    PageControl<TDateTimePicker>(name)->SetDateTime(now);
  LoadGroupBoxChecks(Shema, FormOwner, *gbFirmType);
  LoadGroupBoxChecks(Shema, FormOwner, *PageControl<TGroupBox>("gbClient"));
  {
    Variant value;
    GetSetting(Shema, UnitOwner, "chkDateAcRep.Checked", value, "", skBoolean, Variant(Check("chkDateAcRep")->Checked()));
    Check("chkDateAcRep")->SetChecked(value.AsBoolean());
    auto* system = PageControl<TEdit>("edtNameSystem");
    GetSetting(Shema, UnitOwner, "edtNameSystem.Text", value, "", skString, Variant(system->Text()));
    system->SetText(value.AsString());
  }
  // The letters' phrases: a phrase stored empty (or never stored) is the
  // language's default wording.
  for (int i = 0; i <= 5; ++i) {
    const std::string name = "Phrase_" + std::to_string(i);
    Variant value;
    GetSetting(Shema, FormOwner, name, value, "", skString, Variant(TranslateAplText(*LetterPhrases[i])));
    // Phrase 0 is an edit and the others are memos, so the class asked for must change with the
    // index.
    if (i == 0) PageControl<TEdit>(name)->SetText(value.AsString());
    else PageControl<TMemo>(name)->Lines().SetText(value.AsString());
  }
  for (int i = 0; i <= 7; ++i) {
    // The control's name and the setting's key differ here: the key is "ArrearsPhrase" + i for all
    // eight, while the control begins with ed for the first and mm for the rest. SaveParamPages
    // builds both in the same way.
    const std::string name = i == 0 ? "edArrearsPhrase0" : "mmArrearsPhrase" + std::to_string(i);
    Variant value;
    GetSetting(Shema, FormOwner, "ArrearsPhrase" + std::to_string(i), value, "", skString,
               Variant(TranslateAplText(*ArrearsPhrases[i])));
    if (i == 0) PageControl<TEdit>(name)->SetText(value.AsString());
    else PageControl<TMemo>(name)->Lines().SetText(value.AsString());
  }
  for (auto [key, box] : {std::pair{"OtherHead", "chOthHead"}, std::pair{"OtherBody", "chOthBody"}}) {
    Variant value;
    GetSetting(Shema, FormOwner, key, value, "", skString, Variant("0"));
    // SaveParamPages writes "1" or "0". The word True is accepted as well, in upper or lower case;
    // other text counts as unchecked.
    Check(box)->SetChecked(value.AsString() == "1" || SameText(value.AsString(), "True"));
  }
  {
    Variant value;
    GetSetting(Shema, FormOwner, "Pometa", value, "", skString, Variant(""));
    PageControl<TEdit>("edPometa")->SetText(value.AsString());
    GetSetting(Shema, FormOwner, "CertAddedInf", value, "", skString, Variant(""));
    PageControl<TMemo>("mmoReportFooter")->Lines().SetText(value.AsString());
    GetSetting(Shema, FormOwner, "NormOfFuelRate", value, "", skFloat, Variant(0.0));
    PageControl<TCurrencyEdit>("nedNormOfFuelRate")->SetValue(value.AsDouble());
  }
  // Brings the VAT box in line with the totals box it depends on, for a start state in which
  // neither has been clicked.
  Check("chbEXLCardClientsOperationsShowNDS")->SetEnabled(Check("chbIsServicesTotal")->Checked());
  PageControl<TDateTimePicker>("dtmDateOf")->SetDateTime(GetBeginDate());
  // Without online operation the choice between online kinds has no use, so the three groups are
  // hidden. Their selected item is not changed.
  const bool online = OnlineInUse();
  for (const char* name : {"rgOnlineTrnType1", "rgOnlineTrnType2", "rgOnlineTrnType3"}) Radio(name)->SetVisible(online);
  const bool vat = opParamPack->VariableByName("SHOW_NDS").AsInteger() == 1;
  for (const char* name : {"chkShowDiscountVat", "chkShowDiscountVat2", "chkShowVATDiscount"}) Check(name)->SetVisible(vat);
  Panel("edtpnlCardGroup")->SetEnabled(Check("chkSetFilterByCrdGrp")->Checked());
  // These two are the rows flagged pfShownChecked, which were created unchecked.
  Check("chkShowSLBarrier")->SetChecked(true);
  Check("chkShowMLBarrier")->SetChecked(true);
  // Asks the database whether the coupon table exists. The order is fixed: prepare, name the
  // table, execute, then read RESULT. The option for virtual coupons is shown when the answer is
  // 1.
  ospIsTable->PrepareSQL();
  ospIsTable->ParamByName("P_TABLE")->SetAsString("ZK_ONL_VCOUPONS_CONFIG");
  ospIsTable->ExecProc();
  Check("chkShowVirtCoupons")->SetVisible(ospIsTable->ParamByName("RESULT")->AsInteger() == 1);
  // Run at the end, when the mode flags are settled, so the card and signature boxes open in the
  // state the current record and the splitting allow.
  UpdateByCardsRules();
}

void TAmountFrm::SaveParamPages() {
  auto store = [this](const char* Owner, const std::string& Key, const Variant& Value) {
    SetSetting(Shema, Owner, Key, "", Value);
  };
  for (auto [name, key] : {std::pair{"edtpnlAccCngRsnListFirst", "FAccCngRsnListFirst"},
                           std::pair{"edtpnlAccCngRsnListSecond", "FAccCngRsnListSecond"}})
    if (TDBItemList* list = PanelList(name)) store(UnitOwner, key, Variant(list->GetsIDList()));
  // The whole date and time is stored, though the next showing takes only the time of day from it.
  store(UnitOwner, "dtpEndDay", Variant(PageControl<TDateTimePicker>("dtpEndDay")->DateTime()));
  for (const char* name : UnitTexts) store(UnitOwner, std::string(name) + ".Text", Variant(PageControl<TEdit>(name)->Text()));
  store(UnitOwner, "edtNameSystem.Text", Variant(PageControl<TEdit>("edtNameSystem")->Text()));
  store(UnitOwner, "chkDateAcRep.Checked", Variant(Check("chkDateAcRep")->Checked()));
  SaveGroupBoxChecks(Shema, FormOwner, *gbFirmType);
  SaveGroupBoxChecks(Shema, FormOwner, *PageControl<TGroupBox>("gbClient"));
  // A phrase left empty is not stored: its default comes back next time.
  auto storePhrase = [this](const std::string& Key, std::string Text) {
    // Removes one line break from the end and leaves those inside the text. "Text\r\n" is stored
    // as "Text"; a memo holding nothing but a line break becomes empty and goes on to the branch
    // below.
    if (Text.size() >= 2 && Text.compare(Text.size() - 2, 2, "\r\n") == 0) Text.resize(Text.size() - 2);
    if (Trim(Text).empty()) {
      // A phrase of blanks counts as empty. Its key has to be deleted, not just left unwritten, or
      // a wording saved earlier would return instead of the default. The key is put together by
      // hand as owner, slash and name, so it must agree with the form in which SetSetting stores
      // it.
      GetComFormGFGIni().DeleteKey(GetSettingsSection(Shema), std::string(FormOwner) + "/" + Key);
      return;
    }
    SetSetting(Shema, FormOwner, Key, "", Variant(Text));
  };
  for (int i = 0; i <= 5; ++i) {
    const std::string name = "Phrase_" + std::to_string(i);
    storePhrase(name, i == 0 ? PageControl<TEdit>(name)->Text() : PageControl<TMemo>(name)->Lines().Text());
  }
  store(FormOwner, "NormOfFuelRate", Variant(PageControl<TCurrencyEdit>("nedNormOfFuelRate")->Value()));
  for (int i = 0; i <= 7; ++i) {
    const std::string name = i == 0 ? "edArrearsPhrase0" : "mmArrearsPhrase" + std::to_string(i);
    // A memo's text without the line break its last line ends with (the store takes no line breaks).
    storePhrase("ArrearsPhrase" + std::to_string(i),
                i == 0 ? PageControl<TEdit>(name)->Text() : PageControl<TMemo>(name)->Lines().Text());
  }
  // Written as the text "1" or "0", the form the loading loop in ShowParamPages compares with.
  store(FormOwner, "OtherHead", Variant(Check("chOthHead")->Checked() ? "1" : "0"));
  store(FormOwner, "OtherBody", Variant(Check("chOthBody")->Checked() ? "1" : "0"));
  store(FormOwner, "Pometa", Variant(PageControl<TEdit>("edPometa")->Text()));
  store(FormOwner, "CertAddedInf", Variant(PageControl<TMemo>("mmoReportFooter")->Lines().Text()));
}
