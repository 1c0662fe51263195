// RebateDesk's own message and caption texts. A text is its Russian
// wording; TranslateAplText gives it in the user's language where the
// language package has it, else as it stands. They live in a namespace of
// their own so that the language package's identifiers never clash.
#pragma once

namespace rdt {

// Callers hand TranslateAplText the wording itself, not the identifier, so rewording a text here
// can cost it its translation. The number and order of the %s placeholders must stay in step with
// the arguments the caller formats in, in the translations as well.
inline constexpr const char* rstrServiceNotBuilt = "Сервис \"%s\" еще не построен";
inline constexpr const char* rstr_ConfirmDelete = "Подтверждение удаления";
// Two scopes of uniqueness: this text speaks of a name among tariffs, the next of a section name
// within one tariff.
inline constexpr const char* rstrThisNameAlreadyExists = "Тариф с таким названием уже существует";
inline constexpr const char* rstrThisNameSectionAlreadyExists = "Секция с таким названием уже есть в тарифе";
inline constexpr const char* rstrAddTarifOfDiscount = "Добавление тарифа скидки";
inline constexpr const char* rstrCopyTarifOfDiscount = "Копирование тарифа скидки";
inline constexpr const char* rstrChangeTarifOfDiscount = "Изменение тарифа скидки";
inline constexpr const char* rstrAdittionOfParameter = "Добавление параметра";
inline constexpr const char* rstrChangeOfParameter = "Изменение параметра";
inline constexpr const char* rstrAdittionOfValue = "Добавление значения";
inline constexpr const char* rstrChangeOfValue = "Изменение значения";
// The %s is the flag being changed. The text announces the loss of all the parameter's values, so
// it belongs before the change, not after it.
inline constexpr const char* rstr_cfnClearIntervals =
    "Изменение признака \"%s\" удалит все значения параметра. Продолжить?";
inline constexpr const char* rstr_NotBordering = "Неограничен";
inline constexpr const char* rstrIncorrectValues = "Неверные значения";
// Says that "От" is greater than "До", so it does not fit equal bounds: for 5 and 5 it would be
// untrue.
inline constexpr const char* rstr_cnf_ValueOT_DO = "Значение \"От\" больше значения \"До\"";
inline constexpr const char* rstr_cnf_ValueOfDO = "Значение \"До\" не может быть равно 0";
inline constexpr const char* rstr_cnf_DelDiscountTariff = "Удалить тариф скидки?";
inline constexpr const char* rstr_DelParam = "Удалить параметр тарифа?";
inline constexpr const char* rstr_cfnDelRecord = "Удалить запись?";
inline constexpr const char* rstr_ClearServices = "Удалить все услуги параметра?";
// This question is about one value and the next about all of them; swapped, they would misstate
// what gets deleted.
inline constexpr const char* rstr_cnf_DelValueParamOfTariff = "Удалить значение параметра тарифа?";
inline constexpr const char* rstr_cnf_ClearValueParamOfTariff = "Удалить все значения параметра тарифа?";
inline constexpr const char* rstr_CheckingInterval = "Проверка интервалов";
inline constexpr const char* rstr_IntervalCorrect = "Интервалы заданы верно";
// The opposite outcome to the text above. It speaks of gaps between intervals, not of overlaps.
inline constexpr const char* rstr_IdleInterval = "Незаполненные интервалы";
// Four questions along two lines: one or all, clients or client groups. They speak of detaching
// from the tariff, unlike the "Удалить" texts, which speak of deletion.
inline constexpr const char* rstr_cnf_StrikeClientOffTariff = "Открепить клиента от тарифа?";
inline constexpr const char* rstr_cnf_StrikeAllClientOffTariff = "Открепить всех клиентов от тарифа?";
inline constexpr const char* rstr_cnf_StrikeGroupClnOffTariff = "Открепить группу клиентов от тарифа?";
inline constexpr const char* rstr_cnf_StrikeAllGroupClnOffTariff = "Открепить все группы клиентов от тарифа?";
inline constexpr const char* rstr_cnf_DelPriceOfTariff = "Удалить минимальную цену услуги?";
inline constexpr const char* rstr_cnf_DelAllPriceOfTariff = "Удалить все минимальные цены тарифа?";
inline constexpr const char* rstrAdditionOnMinPrice = "Добавление минимальной цены";
inline constexpr const char* rstrChangeOnMinPrice = "Изменение минимальной цены";
inline constexpr const char* rstr_ServiceSelection = "Выбор услуги";
// Says that no service lacks a minimum price, which is narrower than the identifier suggests:
// services may well exist.
inline constexpr const char* rstrThereAreNoDataOnServices = "Нет услуг без минимальной цены";
inline constexpr const char* rstr_SelectService = "Выберите услугу";
// Names a run in another session as the cause, so it asks for a later retry and not for other
// input.
inline constexpr const char* rstrCannotStartCompensation =
    "Компенсация уже проводится в другом сеансе. Повторите попытку после ее завершения";
inline constexpr const char* rstr_msg_POSRepeat = "Есть ТО, входящие в несколько тарифов. Показать отчет?";
inline constexpr const char* rstr_ReportPOSRepeat = "ТО в нескольких тарифах скидок";
inline constexpr const char* rrstrDscntTarif = "Тариф скидки";
inline constexpr const char* rrstr_abr_POS = "ТО";
// Legend texts: the bracketed letter is the mark being explained, [Т] for a discount tariff here
// and [Г] for a group of ТО below, so it has to agree with the mark the user sees.
inline constexpr const char* rrstr_smb_DiscountTarif = "[Т] - тариф скидки";
inline constexpr const char* rrstr_smb_POSGroup = "[Г] - группа ТО";
inline constexpr const char* rstr_TarifDiscountClientsRep = "Тарифы скидок клиентов - отчеты";
// PrepareCompensation joins this text and the next with a carriage return into one message, so
// each has to read as a line of its own.
inline constexpr const char* rstr_PleaseWait = "Подождите, пожалуйста...";
inline constexpr const char* rstr_ExecuteTakeSeveralMinutes = "Выполнение может занять несколько минут";
inline constexpr const char* rstr_CarriedCompensOnSelectedTariff =
    "Провести компенсацию по выбранным тарифам скидок?";
inline constexpr const char* rstr_TotalCompensOnSelectedTariff = "Итоги компенсации по выбранным тарифам";
// This caption and the next are the two alternatives quoted in the third row of
// CompensationReportTable. That table holds its own copy, so a rewording has to be made in both
// places.
inline constexpr const char* rstr_rpt_ServiceOnEmtPOSSrv = "Оборот по эмитентам/ТО и услугам";
inline constexpr const char* rstr_rpt_ServiceOnEmitentPOS = "Оборот по эмитентам/ТО";
inline constexpr const char* rstr_ProcedureNotOverride = "Процедура не переопределена";
inline constexpr const char* rstrTakenIntoAccount = "Учтены";
inline constexpr const char* rstr_TransWithCompOnTariff = "Транзакции с рассчитанной скидкой по тарифу";
inline constexpr const char* rstr_AllTransOnClientTariff = "Все транзакции клиентов тарифа";
// This pair goes by whether a discount was carried out earlier, while the two texts above go by
// the tariff and its clients.
inline constexpr const char* rstr_TransWithOutDiscount = "Транзакции без проведенной ранее скидки";
inline constexpr const char* rstr_TransWithDiscount = "Транзакции с проведенной ранее скидкой";
// Three different bases, the sum of the costs, a single cost and the price, so these texts are not
// interchangeable.
inline constexpr const char* rstrFromSumCostServices = "От суммы стоимости обслуживаний";
inline constexpr const char* rstrFromCostServices = "От стоимости обслуживания";
inline constexpr const char* rstrFromServicePrice = "От цены обслуживания";
inline constexpr const char* rstrRoundingOfCost = "Округление стоимости";
// Rounding and truncation give different amounts: to one decimal, 1.27 rounds to 1.3 but truncates
// to 1.2.
inline constexpr const char* rstrRoundingOfDiscont = "Округление компенсации";
inline constexpr const char* rstrTruncateOfDiscont = "Усечение компенсации";
inline constexpr const char* rstr_BeginOfReportingPeriod = "Начало отчетного периода";
inline constexpr const char* rstr_EndOfReportingPeriod = "Конец отчетного периода";
// Counted from the start of the reporting period, the next one from its end; for a period that
// spans several months they mean different dates.
inline constexpr const char* rstr_FirstDayFromBeginRepPeriod = "1-е число месяца от начала отчетного периода";
inline constexpr const char* rstr_FirstDayFromEndRepPeriod = "1-е число месяца от конца отчетного периода";
inline constexpr const char* rstr_FixedPrice = "Фикс. цена";
inline constexpr const char* rstr_Percents = "Проценты";
inline constexpr const char* rstr_InCurrency = "В валюте";
inline constexpr const char* rstr_NoDiscount = "Нет скидки";
inline constexpr const char* rstr_Deleted = "Удалена";
// The three units are in the genitive plural, which suits a label standing apart from its number;
// right after 1 or 2 Russian needs other forms.
inline constexpr const char* rstrDays = "Дней";
inline constexpr const char* rstrMonths = "Месяцев";
inline constexpr const char* rstrYears = "Лет";
inline constexpr const char* rstrNoRight = "Нет права \"%s\"";
inline constexpr const char* rstr_DiscountTariffs = "Тарифы скидок";
inline constexpr const char* rstr_NoTariffs = "Нет тарифов скидок";
inline constexpr const char* rstr_tarif = "Тариф";
inline constexpr const char* rstrNoClients = "Нет клиентов";
// Equal dates satisfy this wording, since the end only must not be earlier than the beginning. The
// identifier reads the other way round.
inline constexpr const char* rstr_msg_DateBeginMustBigestDateEnd = "Дата окончания должна быть не раньше даты начала";
inline constexpr const char* rstr_msg_ErrorParamOfReport = "Ошибка в параметрах отчета";
// The text is about cards without postponed top-ups, although the identifier mentions
// compensation.
inline constexpr const char* rstr_NoCompensation = "Нет карт с отложенными пополнениями";
inline constexpr const char* rstr_ClientsDR = "Сформированные ОП клиентов";
inline constexpr const char* rstrServicePeriod = "Период обслуживания";
inline constexpr const char* rstr_DatePreparingUnderWay = "Идет подготовка данных";
inline constexpr const char* rstr_FundsOnClientAccounts = "Средств на счете клиента";
// There is one %s for all the skipped cards, so several have to be joined into one string first.
inline constexpr const char* rstr_CardsSkipped = "Пропущены карты без суммы к формированию: %s";
// The beginning comes first and the end second.
inline constexpr const char* rstr_WrongPeriod = "Неверный период: с %s по %s";
inline constexpr const char* rstr_InformAboutDiscountOnTO = "Информация по скидкам на ТО";
inline constexpr const char* rstr_fullPOS = "Точки обслуживания";
inline constexpr const char* rstr_NoDataAboutClient = "Нет данных о скидках клиента";
inline constexpr const char* rstr_AddTimeCorrection = "Добавление поправки по времени";
inline constexpr const char* rstr_CopyTimeCorrection = "Копирование поправки по времени";
inline constexpr const char* rstr_ChangeTimeCorrection = "Изменение поправки по времени";
inline constexpr const char* rstr_AddParTarif = "Добавление значения поправки";
inline constexpr const char* rstr_EditParTarif = "Изменение значения поправки";
// About the name of a time correction; the tariff's counterpart is rstrThisNameAlreadyExists.
inline constexpr const char* rstrTitleAlreadyExists = "Поправка с таким названием уже существует";
inline constexpr const char* rstr_RebateDeskPerParZero = "Поправка не может быть равна 0";
inline constexpr const char* rstr_RebateDeskPerParValErr = "Такое значение поправки уже есть";
// For a partial clash, where the text above is for an exact repeat. The first %s is the value
// already there, the second its correction.
inline constexpr const char* rstr_fmt_RebateDeskPerParValOverlap = "Значение пересекается с уже заданным: %s, поправка %s";
inline constexpr const char* rstr_ParamLinkedToTariff = "Поправка используется в тарифах скидок";
inline constexpr const char* rstr_ProceedDeleting = "Продолжить удаление?";
// The placeholders are, in order, the tariff name, the session, its date and the number of
// transactions. All four are %s, so swapped arguments would show only as a wrong sentence.
inline constexpr const char* rstr_fmt_TariffCompensated =
    "Тариф \"%s\" нельзя удалить: по нему проведена компенсация (сессия %s от %s, транзакций: %s)";

}  // namespace rdt
