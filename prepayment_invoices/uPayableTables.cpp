/*
 * Holds the constant tables that publish one service, its reports and its access rights to the
 * rest of the program. Each table closes with a null or -1 row, so a loop can stop there without
 * knowing the count.
 */
#include "uPayableTables.h"

const char* const PayableServiceList[2] = {"E0E29D7E-E065-4511-9182-8D68775AF483", nullptr};

// The array has one row more than PayableReportCount for the closing nulls. A new report needs the
// count raised too, or the list no longer fits and does not compile.
const TReportEntry PayableReportList[PayableReportCount + 1] = {
    {PayableCreateReportGUID, "Создание счета", "Создание счета"},
    {PayableInvoiceReportGUID, "Счет", "Счет"},
    {PayableTaxReportGUID, "Счет-фактура", "Счет-фактура"},
    {PayableWaybillReportGUID, "Накладная", "Накладная"},
    {PayableRegisterReportGUID, "Книга счетов", "Книга счетов"},
    {nullptr, nullptr, nullptr},
};

// The ids follow TPayableRight, so a new right needs a row, an enumerator and a larger
// PayableAccessCount.
const TAccessEntry PayableAccessList[PayableAccessCount + 1] = {
    {1, &PayableServiceList[0], "Создание счета"},
    {2, &PayableServiceList[0], "Редактирование чужих счетов"},
    {3, &PayableServiceList[0], "Удаление чужих счетов"},
    {4, &PayableServiceList[0], "Выставление счет-фактур"},
    {5, &PayableServiceList[0], "Привязка платежей"},
    {6, &PayableServiceList[0], "Рассылка отчетов по e-mail"},
    {7, &PayableServiceList[0], "Добавление/изменение услуг"},
    {8, &PayableServiceList[0], "Добавление/изменение/удаление групп"},
    {-1, nullptr, nullptr},
};
