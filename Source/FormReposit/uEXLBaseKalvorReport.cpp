/*
 * Keeps a report's translated captions in step with a set of numbered caption groups, and reads
 * the main currency and decimal places for its number formats. Two constant tables are resolved on
 * first use into one list of field templates per group. Setting or removing groups walks those
 * lists, tests each field's condition against ResGroups, expands its template and passes name and
 * text to a callback. AfterCreate stores MainCurrency, which templates insert as "{$}", and
 * GetMainCurrency must point PARAM_PACK at a package before digits are read from it. Captions are
 * expanded when set, so a later change of MainCurrency does not reach them.
 */
#include "uEXLBaseKalvorReport.h"

#include <array>
#include <memory>
#include <vector>

#include "LangPack.h"
#include "SysUtils.h"
#include "TParamDM.h"

namespace {

// A field that depends on another group is set or removed only while that
// group is present.
enum TCaptionCondition { ccAlways, ccWith8, ccWith10, ccWith8And10, ccWith9Or10, ccAny };

// Decides from the groups now present whether a field takes part. The condition concerns other
// groups than the field's own: ProcessResGroups has already picked the own group before it asks.
// With groups {4, 8} present, ccWith8 holds and ccWith8And10 does not, so POSGrp is set and
// TotalPOSGroup is left out.
bool ConditionHolds(TCaptionCondition condition, const TCaptionGroups& present) {
  switch (condition) {
    case ccWith8: return present.Contains(8);
    case ccWith10: return present.Contains(10);
    case ccWith8And10: return present.Contains(8) && present.Contains(10);
    case ccWith9Or10: return present.Contains(9) || present.Contains(10);
    // Covers ccAlways and also ccAny. No part of kGroupParts uses ccAny; it is the wildcard of the
    // text rules. A new condition needs its own case above, or its fields would be treated as
    // unconditional.
    default: return true;
  }
}

// The fields of each group in the order they are set; the dependent ones
// after the others. Groups 0 and 8 have no fields of their own.
struct TCaptionGroupPart {
  // Used directly as an index into the caption table, without a range check, so it must lie from 0
  // to TCaptionGroups::Count - 1. A group may have several parts, one for each condition.
  int Group;
  // Applies to all names of the part. It also takes part in choosing the text, see TextOf.
  TCaptionCondition Condition;
  // Adjacent literals are glued together by the compiler, so each line but the last must end with
  // a comma; without it the names on both sides of the line break would merge into one. Blanks are
  // stripped before splitting, so a name cannot contain one.
  const char* Names;  // joined by ", "
};

// A name may stand in several groups: Client is in 1, 2 and 3, Title in 1 and 14. SetResGroups
// depends on its own order of work to keep such shared fields. A name added here takes the
// resource string that DefaultText derives from it, unless kTextRules has an entry for it, so add
// one there when the resource is called something else.
const TCaptionGroupPart kGroupParts[] = {
    {1, ccAlways,
     "Title, Title1, TitleSmall, AddressSmall, Address, Telephone, Fax, Direct, Converting, DirectPaym, "
     "SettlAccntSml, SettlAccnt, SettlAccntShort, LoroAccount, BIC, FromPeriod, ToPeriod, ReportingPeriod, "
     "ForPeriod, PeriodOfSrv, PeriodOfSrvInDB, Client, FIO, Card, SmlCard, Cards, Purse, Holder, abrPOS, "
     "AwayFromPOS, AwayFromClients, POSAddr, POSGrp, Emitent, Terminal, Service, Event, Summa, "
     "TotalOfService, TotalByFilials, Contract, Okpo, INN, SumTotal, Nomber, Number, Percent, Note, "
     "NumberSubItem, OnDate, Code, Currency, Priznak, SealHere, Enterprise, MsgAboutAgent, MsgAnalistsZK, "
     "SummOfAgentBonus, SummOfInformReward, From, NameOfGroupOperation, Formed, NotificationsType, CFace, "
     "Created, Noticer, DateNotice, PlanDateNotice, DateBeginPrice, Range, DateOfSrvLast, "
     "BalanceOfSrvLast, DateFrom, _Until, Transaction, Location, Act, Customer, OfCustomer, OfExecutive, "
     "Billing, RealizedOil, TypeOil, Others, DayLimitFull, WeekLimitFull, MonthLimitFull, "
     "SignalThresholdFull, InformThresholdFull, ContractNotPay, TotalRealized, ContractPay, Reason, "
     "Acquirer, MassKg, QuantityL, Category, PaymentNum, PaymentDate, PaymentOrder, Manager, Exceeded, "
     "CRServiceCurrency, CRCalcCurrency, CrossRateCategory, Coeff, RunBegin, RunEnd, Use, CRUnit, IBSCode, "
     "Ver, PackageNumber, DateOfReception, MFO, DateReject, ReportOfAgent, BonusByPrincipal, Seller, "
     "Buyer, Odometr, Distance, AvgFuelRate, KalvorTank, AVGSumPrice, Mon, Tue, Wed, Thu, Fri, Sat, Sun, "
     "HolderAndVRN, TankVolume, FromSuppliers, FromCustomers, FilledInvoiceSample, ReceipentBank, "
     "AccShort, FromDate, Payer, GoodName, UnitMeasure, TotalNDS, TotalForPaiment, TotalItems, OnSum, "
     "FirmChief, NewValue, OriginalValue, Country, City, PaymentCondition, Consignee, ClientContr, "
     "MaxLimitSutNedMes, TrnReceiveDate, TrnDateDiff, AdditionalDiscountShort, IncludingAddDiscountShort"},
    {1, ccWith10,
     "TotalClient, fmtTotal_Client, TotalCard, fmtTotal_Card, TotalPOS, fmtTotal_POS, TotalPOSGroup, "
     "fmtTotal_POSGroup, TotalTerminal, fmtTotal_Terminal, TotalService, fmtTotal_Service, "
     "TotalServicesLayout, TotalHolder, fmt_TotalCurrency, TotalCurrency, TotalTransaction, Total_Price, "
     "TotalFilial, fmtTotalFilial_POS_FILIAL, Total_PayKind, TotalTariff, TotalShema, TotalBy, "
     "TotalAccountAndCard, TotalByCategory, TotalByCost, TotalProduce"},
    {2, ccAlways,
     "Client, ClientNumber, ClientNum, ClientAddr, SurName, Name, MiddleName, FullName, SurNamePerSml, "
     "DateofForming, StartDate, EndDate, DateOfOperation, Validity, IndicesForPeriod, AtBeginningOfPeriod, "
     "AtEndingOfPeriod, smlAtEndOfPrd, ChargedOffByCancellation, ChargedToClientsAccount, "
     "WithDrawnFromCLientsAccounts, ClientsIssuer, ClientName, ClientFactAddress, Period, Firms, "
     "PrivatePersons, FirmPrvPrs, RegisterDate, FromBank, LegalAddress, BankProps, CreditExpire, "
     "DebetExpire, DateOfLastPayedTRN, CreditUsePeriod, ClientCost, PriceInServiceCurrency, "
     "ServiceCurrency, CostInServiceCurrency, DateOfLastTRN, CompositionDate, PriceInCurrencyOfAccount, "
     "CurrencyOfAccount, CostInCurrencyOfAccount, SumDebtsCompanyToClient, SumDebtsClientToCompany, "
     "SumPrepPaysClientCurrentPeriod, FromClient, FromCompany, PassportData, ClientType, Email, "
     "FirmInStopList, OperationStartDate, OperationEndDate, ParamsOnLine, ParamsOffLine, ImpId, "
     "OnlineServed, ClientActive, ClientInactive, CardsInWork, CardsNotInWork, InWork, NotInWork"},
    {2, ccWith8,
     "ClientGrp"},
    {2, ccWith10,
     "TotalClient, fmtTotal_Client"},
    {3, ccAlways,
     "Card, CardNum, CardGNum, CardsCount, Holder, CardsHolder, Owner, Purse, OtherPurse, State, Return, "
     "Receive, TechnicalDirector, Contract, ForContract, Application, Signature, SignSmall, SealHere, "
     "PINCode, Sum, totalSumma, Bonuses, TotalDealBonuses, TotalRealBonuses, ServicingOnBonus, "
     "CancelServicingOnBonus, AddBonusOnServiceOnCash, CancelBonusOnCnsSrvOnCash, "
     "FormingCancelReplenishment, DealOnCard, RestOfForming, Date, DateOfBlocking, Worker, OperCard, "
     "AtOperCard, AtOprCrdSml, TypeCard, DateOfIssue, DateOfwithdrawal, DateofChange, DateofMaking, "
     "AllCard, AllCardStopted, Client, CardCountInWork, NumberOfCards, ServiceQuantity, "
     "NumberOfTransactions, CountOfService, IndexActivityCard, Index, Type, Characteristic, Commentary, "
     "Blocked, CardCost, HandOver, DateState, LimitKind, CardCountAtBegin, GivedCardCount, "
     "ReturnedCardCount, DeltaCount, TotalByAllClients, CardCountAtEnd, QueryRFID, PINCheck, TotalTagRFID, "
     "TagRFID, TagRFIDGrp, TotalTagRFIDGroup, PassedReceivedTK, TKGave, TKReceived, TotalTKPassed, "
     "PersonDetails, Received, ByProxy, DateOfFormatting, BlncPurse, CardsInWork, CardsNotInWork, "
     "VCNumber, CardVCGNum"},
    {3, ccWith8,
     "CardGrp, SubCardGrp, CardGrpNum"},
    {3, ccWith10,
     "TotalCard, fmtTotal_Card, TotalClientsCard, TotalClientsCards, TotalCardGroup, fmtTotal_CardGroup, "
     "TotalPurse, fmtTotal_Purse, TotalHolder"},
    {4, ccAlways,
     "POS, Services1, Servicing, abrPOS, POSNum, POSAddr, Terminal, TerminalNum, fmt_TerminalNum, "
     "TerminalNumb, From, UnitShort, UnitShortLower, TotalRealized, RealizedOnAZS, Totals, TotalOnAZS, "
     "ActRevise, Act, ReplenishedInZK, ChargedOffToInZK, ChargedOff1, DefferedReplenishment, "
     "DefferedReplenishments, DefferedRetirement, Replenishments, Replenishment, ServedAtPOS, CreditAtPOS, "
     "TerminalCrediting, CompensationCurrency, Realization, CompByClient, ChangingAccountOfClient, "
     "ServicingTRN, ReturnTRN, CostPostPrice, POSCurrency, POSPriceInCurrency, POSCostInCurrency"},
    {4, ccWith8,
     "POSGrp, POSGrpNum"},
    {4, ccWith10,
     "TotalPOS, fmtTotal_POS, TotalTerminal, fmtTotal_Terminal"},
    {4, ccWith8And10,
     "TotalPOSGroup, fmtTotal_POSGroup"},
    {5, ccAlways,
     "Emitent, EmitentNum, Filial, FilialNum, POSIssuer, DateOfInstallation, LetterCloseCompare, "
     "ByEmitentRevise, Organization, SignatureOfLetter, SignatureOfLetter1, SignatureOfLetter2, "
     "SignatureOfLetter3, AsSuppliers, AsCustomers, BlRecordCount, BlAddress, BlTotalRecord, BlTerminal, "
     "NumEmitentTO"},
    {5, ccWith10,
     "TotalEmitent, fmtTotal_Emitent, fmtTotalEmt_POS_EMITENT"},
    {5, ccWith8,
     "fmtTotal_Emitent"},
    {6, ccAlways,
     "Worker, WorkerNum, Personel, SurName, FullName"},
    {7, ccAlways,
     "Service, ServiceNum, Unit, ServiceByContract"},
    {7, ccWith9Or10,
     "TotalService, fmtTotal_Service, TotalServices, TotalIncServices"},
    {9, ccAlways,
     "Total, TotalReport, UnderReportSumWithVAT, ByReportSumWithVAT, Including, fmtIncluding, TakeReport, "
     "GetReport, DateOfReportIssue, DateOfReportReceipt, SaldoOnEndOfPeriodNotConf"},
    {10, ccAlways,
     "Total, TotalAll, TotalByPeriod, TotalServe, TotalServicing, TotalKindOfFuel, TotalFor, Including, "
     "fmtIncluding, To, TotalForPeriod"},
    {10, ccWith8,
     "TotalGroup, fmtTotal_Group"},
    {11, ccAlways,
     "Count, Count1, CountOfServices, smlCountOfSrves, shrCount, Price, POSPrice, PriceAtDiscount, "
     "ClientsPrices, TerminalPrices, TerminalPrice, RealizedWithoutVAT, RealizedWithVAT, "
     "VATIncludingDiscount, WithVAT, PrceRtlVATWithCurr, ValueOfCompensation, DiscSumVATWithCurr, "
     "CostInvHldVATWithCurr, CostRendSrvVATWithCurr, AgrPrice, AgrPriceSmall, shrAgrPricePOS, shrAgrPrice, "
     "shr_AgrPriceWithDiscount, MiddleDiscount, Cost, POSCost, ClientTOCost, TerminalTOCost, "
     "CostAtDiscount, Costs, Discount, IncreaseDiscount, CostWithOutDiscount, PaidBy, Delta, Payment, "
     "Service, Services, ServicesSml, ServicePrice, ServiceCost, Date, Time, DateOfSrv, DateOfProcessing, "
     "Tarif, TarifType, TarifOfDisct, Activity, Operation, FAL, Information, Forming, PayByCash, "
     "PayByBonus, CalculationBonus, LNRBonus, ChargeExtra, AddedOnCards, ClientAccount, ClientCards, "
     "TotalClientCards, DRSentToPOS, DRReceivedToPOS, ToZK, AddOnCardInZK, AllBonusesByCount, "
     "KindOfPayment, Less, AtTerminalPrice, ConvertingPrice, DiscountType, PercentOfDiscount, "
     "PercentOfDiscountOnTrm, CardBonuses, CardBonusesForPeriod, AddBonuses, BonusCardTurnover, "
     "ActiveCardAmount, RubleTurnoverTotalReport, BonusTurnoverTotalReport, RubleTurnoverTotal, "
     "BonusTurnoverTotal, PaymentOnContract, Parameters, CurrentLoyalty, ConductedLoyalty, ByTariffSml, "
     "Dimension, Corrections, Active, cardsGiven, CardActivity, Servicing, smlServicing, ServicingCard, "
     "BonusRemains, PeriodOfValidity, CardsClientNumCards, CardsClientNumCardsSchemes, "
     "ServicingTurnoverTotals, ShowTrns, SRVTurnover, ByLNR, Difference, Result, Firstly, Repeatedly, "
     "smServicingCards, FirstService, CountSrvCardForPeriod, CostOfService, TypeActivityCard, "
     "MinCountOfService, ProActivity, LowActivity, NotActive, NotPresentToService, PresentToService, "
     "Principal, ActiveCards, NotActiveCards, SumTurnoverWithoutDiscout, SumTurnoverWithDiscout, "
     "TarifDiscountPercent, TarifDiscountAmount, DiscountPercent, DiscountAmount, TrnDates, AmountLit, "
     "CostAtDscntTermPrice, CostAtDscntClntPrice"},
    {12, ccAlways,
     "Balance, Schema, TypeSchema, Size, TypeLimit, ExistingLimit, Expense, Count, Overdraft, "
     "OverdraftBound, DayLimit, WeekLimit, MonthLimit, SignalThreshold, InformationThreshold, "
     "DateOfDCLforming, LimitInFormedDCL, TotalHave, Added, Return, Sent, ReturnToPos, sttReplenished, "
     "sttReplenishedAcc, sttReplenishedCard, AddOnCards, Used, UsedForPeriod, ReplenishedShort, "
     "ReplenishedAll, TotalReplenished, sttChargedOff, sttCrdChargedOff, sttAccChargedOff, "
     "ChargedOffShort, sttSpent, CurrentSumOfService, CurrentSelection, CurrentBalance, IncBalance, "
     "shrIncBalanceAcc, shrIncBalanceCard, shrIncBalance, BalanceOnBeginPeriod, OutBalance, shrOutBalance, "
     "shrOutBalanceAcc, shrOutBalanceCrd, shrOutBlncAccEndPeriod, InitialBlnc, Realized, RealizedOnPos, "
     "Overdue, NotOverdue, RealizedCrd, RealizedAcc, NotRealizedBalance, NotRealizedBalance1, "
     "BlncAcrToAccnt, BlncAcrOnAccnt, Unit, UnitSml, EmissionBalance, CountOfTransaction, ItogoReplenish, "
     "Compensation, CompensationCurrency, PercentComp, abrDepChngl, abrDepRepl, abrDepReplCrd, "
     "abrDepReplAcc, TypeabrDepRepl, CashMeans, Blnc, BlncOnCards, BlncOnAccounts, Current, Ingoing, "
     "Outgoing, DRUnrealized, DRUnrealizedOS, Service, Date, Time, Operation, VolumeMonth, Litre, Debet, "
     "Credit, SaldoOn, TotalFor, SidesSignature, Chief, shrChiefAccountant, Manager, ToContract, "
     "ToContractSmall, CalculationBetween, And, ByStateOnDate, Trade, WeOwe, OweToUs, fmtAverageOnMonth, "
     "SetOutBill, PayData, OutgoingPays, fmtCurrentPeriod, fmtFirstPeriod, TurnOverStartPeriod, "
     "TurnOverCurrentPeriod, IncreaseTurnOver, IncreasePercent, TurnOverStartPeriodAmount, "
     "TurnOverCurrentPeriodAmount, IncreaseTurnOverAmount, IncreasePercentAmount, SaldoOnBeginingOfPeriod, "
     "SaldoOnEndOfPeriod, TurnOverOnPeriod, TotalFirstDatePeriod, TotalSecondDatePeriod, Bonus, Bonuses, "
     "MaxBonus, RemainingBonuse, ChargedOffBonus, SchemeOfBonusCharge, PreviousBonus, ForLSTM, "
     "CurrentBonus, QuantityOfBonus, ChargedOffBonusByCanceled, BonusUpTo, Group, SubGroup, LastSubGroup, "
     "DateTransference, KindOfType, CountOfGoods, TotalAmount, CostWithOutDiscount, "
     "CostWithOutDiscountCurr, PercentAtLumpsumRealInLtr, CostReplenishment, CostDiscarding, "
     "ClientIndicesFirstSRV, CertificateOfStateCalculate, BeginOfPeriodBalance, ChargedOffPeriod, "
     "RealizedPeriod, EndOfPeriodBalance, BalanceUpMoneyOn, BalancePlusMinusUpMoneyOn, "
     "PaymentForPeriodFrom, GiveOutForPeriodFrom, Changingbalance, Notice, Delayed, abrDepReplOS, "
     "abrDepReplOSCrd, abrDepReplOSAcc, TypeDepOSRepl, TempCredit"},
    {13, ccAlways,
     "VATNumber, UVATNumber, TaxRegCode, VAT, VATRateWithPrcnt, VATRate, SumOfVATWithCurr, "
     "FDefaultCurrency, SumOfVAT, AmountWithVAT, AmountWithoutVAT, PriceWithVAT, TotalSumm, "
     "PriceWithoutVAT, TotalVATwithCurr, TotalWithingVAT, Account, Accounts, OnAccount, OnAccounts, "
     "OnCard, OnCards, FirmsAccounts, PPAccounts, Acc, Invoce, ChiefAccountant, Accountant, Income, "
     "Expense, Currency, AccordingToBank, TotalAccordingToBank, AccordingToCashDesk, AccountInvoice, "
     "DateOfCommiting, ReasonOfDecline, ServedInAllAmountOf, MsgAnalists, LiabilityForContract, "
     "LiabilityForContrPrincipal, Agent, GenDirector, AvgByServicing, AvgByCard, Product, FacturaN, "
     "PaymentStatus, LitPerUnit, PricePerLit, TotalSumWithVAT, TotalForPayment, DiscountVAT"},
    {14, ccAlways,
     "SealHere, rSealStmpSndrSml, Signature, Executor, JobPost, JobPostSmall, SurName, FullName, "
     "InitialsSmall, Title, Date, Time, Sender, Recipient, ServiceGround, PurposeOfAcquisition, "
     "ServicePeriod, TotalAccordingToCashDesk, Bank, NameAdrssOfBankSml, NumDateOfContractSml, "
     "SelfUsingSml, InfAboutGoodsAndServices, NamesOfInvnHoldAndServices, VariantsOfResponse, Question, "
     "NumberOfQuestionnaires, DateAndReasonOfDismiss, TypeOfLimitbrief, KindOfLimitbrief"},
    {15, ccAlways,
     "Month01, Month02, Month03, Month04, Month05, Month06, Month07, Month08, Month09, Month10, Month11, "
     "Month12, Year, Day"},
    {16, ccAlways,
     "SeanceRecovery, Begin, End, duration, RecordingDate, Result, ReasonOfUnsuccessfulRecovery, "
     "FileReceiving, Transactions, MissedOI, MissedOPOIL, BlackWhiteList, BlackList, CardsInBlackList, "
     "EmitentsInWhiteList, TotalRecords, OldFormat, NewFormat, Emitents, StatusOfCheckLastBlackList, "
     "FirmsAndFilials, BinaryDataSize, Com_Port, Recoverylegend, NotPass, Successfully, NotSuccessfully, "
     "NotSuccessfullyRepeateTrue, SuccessfullyRepeateFalse, ChSF, SerialNumber, FirstRecoveryDate, Status, "
     "TerminalType, SoftType"},
    {17, ccAlways,
     "OrganizationID, ShiftDateOpen, ShiftDateClose, FuelCode, PartyDate, InvoiceNumSml"},
    {18, ccAlways,
     "Рhrase_0, Рhrase_1, Рhrase_2, Рhrase_3, Рhrase_4, Рhrase_5, Threshold"},
    {19, ccAlways,
     "ResBonus, ResLNRBonus, DealOnCards, smlCard, TotalClientOperation, ClubMember, "
     "IndexActivityCardCounts, ShCards, TotalServCardEndPeriod, SymbolDiscount, ClubMembers"},
    {20, ccAlways,
     "Checking, TypeQuota, Maximum, RequestSrv, TimeSrv, PIN2, NumCar, Odometer, abrMonday, abrTuesday, "
     "abrWednesday, abrThursday, abrFriday, abrSaturday, abrSunday, OnAmoutSrv, OnAmoutDebit, abrDay, "
     "abrWeek, abrMonth, DateBeginWorkOnline, ChekingCount, ChekingQuota, RemainderFC, PINOnline, "
     "OnlineType, DateRealized"},
    {21, ccAlways,
     "FormatCard, WorkCard, FormatTKO, TKOBL, FormatTKD, TKDBL, AllCardBL, TKO, TKD"},
    {22, ccAlways,
     "WithBuyerAndOther, WithBuyer, AmountOnBalance, DateIndebtedness, ConfirmedObligee, "
     "SignResponsiblePerson, IncludIndebtedness"},
    {23, ccAlways,
     "OilGas, AccGoods, AllOilGoods, RealizationLitre, RealWithoutDiscontCurr, SrvAccGoods, TurnOilGoods, "
     "AvgServiceAmount, AvgServiceCount, TransactionsPresent, fmt_TransactionsPresentInPeriod, "
     "NumDateOfContract"},
    {24, ccAlways,
     "Assortment, AmountUnpaid, ArrearsSize, LitrOrRub"},
    {25, ccAlways,
     "AmountClient, AmountActiveCards, AmountTrn, RealizWithoutDis, RealizDiscounted, RealizationThous, "
     "DiscountThous, MiddleDiscount"},
    {26, ccAlways,
     "DocsReestrNumber, DocsDateOpen, DocsDateClosed"},
    {27, ccAlways,
     "Product, Litres, LitPer100km, CostPerKm, CheckNum, ComFuelConsumption, CurrentMonth, LastMonth, "
     "AvgFor2Months, VarianceAFC, AnomaliesCode, AnomaliesDescription, AnomaliesCode1, AnomaliesCode2, "
     "AnomaliesCode3, AnomaliesCode4, AnomaliesCode5, CurrentOdometr, PrevOdometr"},
};

// Texts other than the translated resource string of the field's own name.
// "{id}" is a resource string translated, "{id|l}" the same in lower case,
// "{$}" the main currency. Group -1: in every group; ccAny: whatever the
// field's condition.
struct TCaptionTextRule {
  // A group number limits the rule to that group, for names that mean different things in
  // different places. From reads rrstrDateFrom in group 4, while in group 1 no rule fits and it
  // falls back to rrstrFrom.
  int Group;
  // Compared with the condition of the part the name comes from, not with the groups present. It
  // separates the two entries of fmtTotal_Emitent in group 5: the ccWith8 one takes
  // rrstr_fmt_TotalGroup, the ccWith10 one the default rrstr_fmt_TotalEmitent. With both 8 and 10
  // present both entries are processed, the ccWith8 one last.
  TCaptionCondition Condition;
  // Must equal the name in kGroupParts exactly, including case.
  const char* Name;
  // Characters outside the braces are copied as they are, so punctuation, brackets and line breaks
  // between the parts belong here. Each opening brace needs its closing one, because CaptionText
  // goes on scanning behind it.
  const char* Text;
};

// The first rule that fits wins, so a rule for one group or condition has to stand before a
// general rule for the same name. The first letter of the six names ending in hrase_0 to hrase_5
// is Cyrillic here and in kGroupParts, while their resource names are spelt in Latin; retyping the
// letter in one table only would break the match.
const TCaptionTextRule kTextRules[] = {
    {-1, ccAny, "TitleSmall", "{rrstrTitle1|l}"},
    {-1, ccAny, "AddressSmall", "{rrstrAddress|l}"},
    {-1, ccAny, "DirectPaym", "{rrstrDirectPayment}"},
    {-1, ccAny, "SettlAccntSml", "{rrstrSettlementAccount|l}"},
    {-1, ccAny, "SettlAccnt", "{rrstrSettlementAccount}"},
    {-1, ccAny, "SettlAccntShort", "{rrstrSettlementAccountShort}"},
    {-1, ccAny, "FromPeriod", "{rrstr_FromPeriod|l}"},
    {-1, ccAny, "ToPeriod", "{rrstr_ToPeriod|l}"},
    {-1, ccAny, "SmlCard", "{rrstrCards1|l}"},
    {-1, ccAny, "POSAddr", "{rrstrPOSAddress}"},
    {-1, ccAny, "POSGrp", "{rrstrPOSGroup}"},
    {-1, ccAny, "Summa", "{rrstrSum}"},
    {-1, ccAny, "INN", "{rrstrVATNumber}"},
    {-1, ccAny, "Ver", "{rrstrVersion}"},
    {-1, ccAny, "fmtTotalFilial_POS_FILIAL", "{rrstr_fmt_TotalFilial}"},
    {-1, ccAny, "TotalShema", "{rrstrTotalSchema}"},
    {-1, ccAny, "ClientAddr", "{rrstrClientAddress}"},
    {-1, ccAny, "SurNamePerSml", "{rrstrSurNameOfPersonal|l}"},
    {-1, ccAny, "smlAtEndOfPrd", "{rrstrAtEndingOfPeriod|l}"},
    {-1, ccAny, "FirmPrvPrs", "{rrstrFirm}/{rstrPrivatePersonSmall}"},
    {-1, ccAny, "ClientGrp", "{rrstrClientGroup}"},
    {-1, ccAny, "CardsHolder", "{rrstrCard}\n{rrstrHolder}"},
    {-1, ccAny, "SignSmall", "{rrstrSignature|l}"},
    {-1, ccAny, "totalSumma", "{rrstrTotal} {rrstrSum|l}"},
    {-1, ccAny, "OperCard", "{rrstrOperatorsCard}"},
    {-1, ccAny, "AtOperCard", "{rrstrAtOperatorsCard}"},
    {-1, ccAny, "AtOprCrdSml", "{rrstrAtOperatorsCard|l}"},
    {-1, ccAny, "TagRFID", "{rrstrRFIDTag}"},
    {-1, ccAny, "CardGrp", "{rrstrCardGroup}"},
    {-1, ccAny, "SubCardGrp", "{rrstrSubCardGroup}"},
    {-1, ccAny, "CardGrpNum", "{rrstrCardGroupNum}"},
    {-1, ccAny, "TerminalNumb", "{rrstr_smb_TerminalNum}"},
    {4, ccAny, "From", "{rrstrDateFrom}"},
    {-1, ccAny, "UnitShortLower", "{rrstrUnitShort|l}"},
    {4, ccAny, "Act", "{rrstr_ActOfSmartCard}"},
    {-1, ccAny, "CompensationCurrency", "{rrstrCompensation} ({$})"},
    {-1, ccAny, "POSGrpNum", "{rrstrPOSGroupNum}"},
    {-1, ccAny, "FilialNum", "{rrstrEmitent}"},
    {-1, ccAny, "fmtTotalEmt_POS_EMITENT", "{rrstr_fmt_TotalEmitentTO}"},
    {5, ccWith8, "fmtTotal_Emitent", "{rrstr_fmt_TotalGroup}"},
    {-1, ccAny, "TotalAll", "{rrstrAll}"},
    {-1, ccAny, "TotalServe", "{rrstrTotalService}"},
    {-1, ccAny, "To", "{rrstr_ToPeriod|l}"},
    {-1, ccAny, "smlCountOfSrves", "{rrstrCountOfServices|l}"},
    {-1, ccAny, "PriceAtDiscount", "{rrstrPriceAtDscnt}"},
    {-1, ccAny, "PrceRtlVATWithCurr", "{rrstrPriceRetailWithVAT}, {$}"},
    {-1, ccAny, "DiscSumVATWithCurr", "{rrstrDiscountSumWithVAT}, {$}"},
    {-1, ccAny, "CostInvHldVATWithCurr", "{rrstrCostOfInvHoldingWithVAT}, {$}"},
    {-1, ccAny, "CostRendSrvVATWithCurr", "{rrstrCostOfRendServicesWithVAT}, {$}"},
    {-1, ccAny, "AgrPriceSmall", "{rrstrAgrPrice|l}"},
    {-1, ccAny, "CostAtDiscount", "{rrstrCostAtDscnt}"},
    {-1, ccAny, "Discount", "{rrstrDscnt}"},
    {-1, ccAny, "IncreaseDiscount", "{rrstrDscnt}({$})"},
    {-1, ccAny, "ServicesSml", "{rrstrServices|l}"},
    {-1, ccAny, "TarifOfDisct", "{rrstrTarifOfDiscount}"},
    {-1, ccAny, "CalculationBonus", "{rrstrCalculationBonus|l}"},
    {-1, ccAny, "Less", "{rrstrLess|l}"},
    {-1, ccAny, "ByTariffSml", "{rrstrByTariff|l}"},
    {-1, ccAny, "smlServicing", "{rrstrServicing|l}"},
    {-1, ccAny, "smServicingCards", "{rrstrServicingCards|l}"},
    {-1, ccAny, "sttReplenishedCard", "{rrstr_stt_ReplenishedCrd}"},
    {-1, ccAny, "ReplenishedAll", "{rrstr_stt_Replenished} {rrstrAll|l}"},
    {-1, ccAny, "TotalReplenished", "{rrstrTotal} {rrstr_ReplenishedShort|l}"},
    {-1, ccAny, "CurrentBalance", "{rrstrCurrentBlnc}"},
    {-1, ccAny, "IncBalance", "{rrstrIncBlnc}"},
    {-1, ccAny, "shrIncBalanceAcc", "{rrstr_shr_IncBlncPurse}"},
    {-1, ccAny, "shrIncBalanceCard", "{rrstr_shr_IncBlncCard}"},
    {-1, ccAny, "shrIncBalance", "{rrstr_shr_IncBlnc}"},
    {-1, ccAny, "BalanceOnBeginPeriod", "{rrstrInBalanceOnBeginPeriod}"},
    {-1, ccAny, "OutBalance", "{rrstrOutBlnc}"},
    {-1, ccAny, "shrOutBalance", "{rrstr_shr_OutBlnc}"},
    {-1, ccAny, "shrOutBalanceAcc", "{rrstr_shr_OutBlncAcc}"},
    {-1, ccAny, "shrOutBalanceCrd", "{rrstr_shr_OutBlncCrd}"},
    {-1, ccAny, "UnitSml", "{rrstrUnit|l}"},
    {-1, ccAny, "EmissionBalance", "{rrstr_BlncEmission}"},
    {-1, ccAny, "ToContractSmall", "{rrstrToContract|l}"},
    {-1, ccAny, "CalculationBetween", "{rrstrCalculationBetween|l}"},
    {-1, ccAny, "And", "{rrstrAnd|l}"},
    {-1, ccAny, "ByStateOnDate", "{rrstrByStateOnDate|l}"},
    {-1, ccAny, "TurnOverStartPeriod", "{rrstrTurnOverStartPeriod}({$})"},
    {-1, ccAny, "TurnOverCurrentPeriod", "{rrstrTurnOverCurrentPeriod}({$})"},
    {-1, ccAny, "IncreaseTurnOver", "{rrstrIncreaseTurnOver}({$})"},
    {-1, ccAny, "IncreasePercent", "{rrstrIncreasePercent}({$})"},
    {-1, ccAny, "TurnOverStartPeriodAmount", "{rrstrTurnOverStartPeriod}({rrstrVolume})"},
    {-1, ccAny, "TurnOverCurrentPeriodAmount", "{rrstrTurnOverCurrentPeriod}({rrstrVolume})"},
    {-1, ccAny, "IncreaseTurnOverAmount", "{rrstrIncreaseTurnOver}({rrstrVolume})"},
    {-1, ccAny, "IncreasePercentAmount", "{rrstrIncreasePercent}({rrstrVolume})"},
    {-1, ccAny, "Bonus", "{rrstrBonuse}"},
    {-1, ccAny, "MaxBonus", "{rrstrMaxBonuse}"},
    {-1, ccAny, "CostWithOutDiscountCurr", "{rrstrCostWithOutDiscount}({$})"},
    {-1, ccAny, "VATRateWithPrcnt", "{rrstrVATrate}, %"},
    {-1, ccAny, "SumOfVATWithCurr", "{rrstrSumOfVAT}, {$}"},
    {-1, ccAny, "FDefaultCurrency", "{$}"},
    {-1, ccAny, "TotalVATwithCurr", "{rrstrTotalWithVAT}, {$}"},
    {-1, ccAny, "rSealStmpSndrSml", "{rrstrSealStampOfSender|l}"},
    {-1, ccAny, "JobPostSmall", "{rrstrJobPost|l}"},
    {-1, ccAny, "InitialsSmall", "{rrstrInitials|l}"},
    {-1, ccAny, "NameAdrssOfBankSml", "{rrstrNameAdrssOfBank|l}"},
    {-1, ccAny, "NumDateOfContractSml", "{rrstrNumDateOfContract|l}"},
    {-1, ccAny, "SelfUsingSml", "{rrstr_SelfUsing|l}"},
    {-1, ccAny, "Рhrase_0", "{rrstrPhrase_0}"},
    {-1, ccAny, "Рhrase_1", "{rrstrPhrase_1}"},
    {-1, ccAny, "Рhrase_2", "{rrstrPhrase_2}"},
    {-1, ccAny, "Рhrase_3", "{rrstrPhrase_3}"},
    {-1, ccAny, "Рhrase_4", "{rrstrPhrase_4}"},
    {-1, ccAny, "Рhrase_5", "{rrstrPhrase_5}"},
    {-1, ccAny, "smlCard", "{rrstrCard|l}"},
    {-1, ccAny, "IndexActivityCardCounts", "{rrstrIndexActivityCard}({rrstrCountOfServices|l})"},
    {-1, ccAny, "ShCards", "{rrstrCards1}"},
    {-1, ccAny, "SymbolDiscount", "{rrstrDscnt}({rrstrPercent})"},
    {-1, ccAny, "RealWithoutDiscontCurr", "{rrstrRealWithoutDiscont}({$})"},
    {-1, ccAny, "ArrearsSize", "{rrstrArrearsSize}, {$}"},
    {-1, ccAny, "AmountClient", "{rrstrAmountClient}, {rstr_msg_Items}"},
    {-1, ccAny, "AmountActiveCards", "{rrstrAmountActiveCards}, {rstr_msg_Items}"},
    {-1, ccAny, "AmountTrn", "{rrstrAmountTrn}, {rstr_msg_Items}"},
    {-1, ccAny, "RealizWithoutDis", "{rrstrRealizWithoutDis}, {rrstrThous} {$}"},
    {-1, ccAny, "RealizDiscounted", "{rrstrRealizDiscounted}, {rrstrThous} {$}"},
    {-1, ccAny, "RealizationThous", "{rrstrRealization}, {rrstrThous} {rrstrLitre}"},
    {-1, ccAny, "DiscountThous", "{rrstrDscnt}, {rrstrThous} {$}"},
};

// One entry of the resolved table. It holds nothing that depends on a report, which is why one
// table can serve them all.
struct TCaptionField {
  std::string Name;
  // Kept with the entry because it is tested on each pass: the groups present differ between
  // reports and change during the life of one.
  TCaptionCondition Condition;
  // Still a template with its braces. Translation and currency are filled in by CaptionText when
  // the field is processed, so the current language and the report's own MainCurrency apply.
  std::string Text;
};

// The default text of a field: rrstr + its name; a mask field fmtX_Y takes
// rrstr_fmt_XY.
std::string DefaultText(const std::string& name) {
  // Drops the three letters of the prefix and then the underscores: fmtTotal_Client becomes
  // Total_Client, then TotalClient, and gives "{rrstr_fmt_TotalClient}". A name written with an
  // underscore right after the prefix, such as fmt_TotalCurrency, comes out in the same form as
  // "{rrstr_fmt_TotalCurrency}".
  if (name.starts_with("fmt")) return "{rrstr_fmt_" + StringReplace(name.substr(3), "_", "") + "}";
  // Underscores stay here, unlike in the mask names: Total_Price gives "{rrstrTotal_Price}".
  return "{rrstr" + name + "}";
}

// Picks the template for one name as it occurs in one part of one group. The same name can
// therefore get different texts from different parts.
std::string TextOf(int group, TCaptionCondition condition, const std::string& name) {
  // A linear search through the rules for each name is affordable because it runs only while the
  // table is built, not each time captions are set.
  for (const TCaptionTextRule& rule : kTextRules)
    if (rule.Name == name && (rule.Group == -1 || rule.Group == group) &&
        (rule.Condition == ccAny || rule.Condition == condition))
      return rule.Text;
  // Reached when no rule has the name, and also when the name has rules but for another group or
  // condition, as for Act in group 1.
  return DefaultText(name);
}

using TCaptionTable = std::array<std::vector<TCaptionField>, TCaptionGroups::Count>;

// Resolves both constant tables into one list of fields per group number. The reference stays
// valid until the program ends, and callers only read through it.
const TCaptionTable& CaptionTable() {
  // Initialised by the first call; the language guarantees that this happens once even if several
  // threads arrive together. Later calls just return the finished table.
  static const TCaptionTable table = [] {
    TCaptionTable t;
    // Parts are taken in table order and names are appended, so a group's list keeps the order of
    // kGroupParts, with the dependent fields behind the unconditional ones. Groups without a part,
    // 0 and 8, keep an empty list.
    for (const TCaptionGroupPart& part : kGroupParts)
      for (const std::string& name : SplitString(StringReplace(part.Names, " ", ""), ","))
        t[part.Group].push_back({name, part.Condition, TextOf(part.Group, part.Condition, name)});
    return t;
  }();
  return table;
}

}  // namespace

// --- caption groups -------------------------------------------------------------------------

void TEXLBaseKalvorReport::SetResFieldProc(TEXLBaseKalvorReport& Report, const std::string& Name,
                                           const std::string& Text) {
  // A static function with the report as a parameter, so that its address can be passed as a
  // TResFieldProc. ProcessResGroups also compares against this very address to tell setting from
  // removing.
  Report.SetResField(Name, Text);
}

// Takes the text only to match the signature of TResFieldProc; a field is removed by its name
// alone.
void TEXLBaseKalvorReport::DelResFieldProc(TEXLBaseKalvorReport& Report, const std::string& Name, const std::string&) {
  Report.DelResField(Name);
}

// Expands a template from left to right, alternating between literal text and one placeholder. For
// "{rrstrDscnt}({$})" it appends the translated resource string, then "(", then the main currency,
// and in a last pass the remaining ")". Each "{" must have its "}", since the scan resumes right
// after the closing brace. An empty template gives an empty text.
std::string TEXLBaseKalvorReport::CaptionText(const std::string& TextTemplate) const {
  std::string text;
  size_t pos = 0;
  while (pos < TextTemplate.size()) {
    const size_t open = TextTemplate.find('{', pos);
    // When no brace is left, open is npos and the length becomes a huge number; substr cuts it at
    // the end of the string, so the whole tail is appended before the loop ends.
    text += TextTemplate.substr(pos, open - pos);
    if (open == std::string::npos) break;
    const size_t close = TextTemplate.find('}', open);
    std::string id = TextTemplate.substr(open + 1, close - open - 1);
    const bool lower = id.ends_with("|l");
    // Removes the two characters of the "|l" suffix, so that "rrstrTitle1|l" is loaded as
    // rrstrTitle1.
    if (lower) id.resize(id.size() - 2);
    // The currency goes in as it was read, without translation. Other ids are loaded as resource
    // strings and then translated.
    const std::string part = id == "$" ? MainCurrency : TranslateAplText(LoadResString(id));
    // Lower case is applied after translation, because it is the translated words that have to
    // appear in small letters. It affects this placeholder only, so "{rrstrTotal} {rrstrSum|l}"
    // keeps the capital of its first word.
    text += lower ? AnsiLowerCase(part) : part;
    pos = close + 1;
  }
  return text;
}

// Runs Proc over the fields of the given groups whose condition holds. Groups that are present but
// not passed in are not visited; adding group 10 alone does not set the group 2 fields that depend
// on it. SetResGroups covers that case by passing the complete set.
void TEXLBaseKalvorReport::ProcessResGroups(TCaptionGroups Groups, TResFieldProc Proc) {
  // ResGroups is updated before the loop because the conditions are tested against it. When 2 and
  // 10 are set in one call, TotalClient of group 2 already sees group 10, although that group's
  // own fields come later. Any callback other than SetResFieldProc counts as a removal.
  ResGroups = Proc == &SetResFieldProc ? ResGroups + Groups : ResGroups - Groups;
  // Groups go in ascending number. For a name that two of them share with different texts, the
  // call for the higher group comes last: From is passed with the group 1 text first and the group
  // 4 text after it.
  for (int group = 0; group < TCaptionGroups::Count; ++group) {
    if (!Groups.Contains(group)) continue;
    // The text is expanded for removals as well, where the callback ignores it.
    for (const TCaptionField& field : CaptionTable()[group])
      if (ConditionHolds(field.Condition, ResGroups)) Proc(*this, field.Name, CaptionText(field.Text));
  }
}

// Takes the complete set wanted, not an addition to the present one: groups 0, 1 and 14 from
// AddResFields are dropped too unless they are passed again. On return ResGroups equals Groups.
void TEXLBaseKalvorReport::SetResGroups(TCaptionGroups Groups) {
  // Must be computed before any processing, since ProcessResGroups changes ResGroups.
  const TCaptionGroups removed = ResGroups - Groups;
  if (!removed.Empty()) ProcessResGroups(removed, &DelResFieldProc);
  // Has to follow the removal. Going from {1, 2} to {1}, dropping group 2 deletes Client, which
  // group 1 shares, and this call sets it again. It passes the kept groups along with the new
  // ones, so fields that depend on a newly added group are set as well.
  ProcessResGroups(Groups, &SetResFieldProc);
}

// Gives a report its starting groups after the base class has added its own fields. None of the
// templates in groups 1 and 14 uses "{$}", so these captions do not depend on MainCurrency. The
// group 1 totals that need group 10 wait until SetResGroups brings that group in.
void TEXLBaseKalvorReport::AddResFields() {
  TEXLBaseMGComReportDM::AddResFields();
  ProcessResGroups({0, 1, 14}, &SetResFieldProc);
}

// Finds what a mask field is to be filled with: preferably a field of the report's data set,
// otherwise the value of the plain caption of the same name. If neither exists, SourceField stays
// null and the mask field keeps its value.
void TEXLBaseKalvorReport::FindResFieldSource(TEXLReportField& MaskField, TField*& SourceField) {
  TEXLBaseMGComReportDM::FindResFieldSource(MaskField, SourceField);
  // Cuts off the two prefixes by length, without comparing them. The min keeps the start within
  // the string, because substr throws when it lies beyond the end; a name shorter than the
  // prefixes leaves an empty rest.
  const std::string rest = MaskField.FieldName.substr(std::min(MaskField.FieldName.size(), (ResPrefix + FmtPrefix).size()));
  if (TDataSet* data = EXLReport->DataSet()) {
    const size_t underscore = rest.find('_');
    // Only the part up to the first underscore is dropped. Total_Client looks for Client, and
    // TotalEmt_POS_EMITENT looks for POS_EMITENT with its inner underscore intact. A rest without
    // an underscore is used whole.
    const std::string name = underscore == std::string::npos ? rest : rest.substr(underscore + 1);
    for (const std::string& candidate : {name + "_FullName", name + "_Name", name + "_Caption", name})
      if ((SourceField = data->FindField(candidate))) break;
  }
  // A source field takes precedence; the plain caption below is looked up only when there is none.
  // The lookup uses the full rest, including the part before the underscore.
  if (SourceField) return;
  if (TEXLReportField* plain = EXLReport->Dictionary().FindField(ResPrefix + rest)) MaskField.Value = plain->Value;
}

// --- currency and digits ---------------------------------------------------------------------

// The right to the parameter package and the main currency are read once
// per run of reports (TParamServerScope), not per module made.
void TEXLBaseKalvorReport::AfterCreate() {
  // The base class goes first, before the session and schema are used for the queries below.
  TEXLBaseMGComReportDM::AfterCreate();
  // The result is stored under this key together with session and schema, so a different question
  // needs a different key. The lambda captures this by pointer and does the actual query.
  const std::string request = VarToStr(TParamServerScope::Value(Session, Schema, "REQUEST PARAM_PACK", [this] {
    TOraQuery query(nullptr);
    query.SetSession(Session);
    query.SetSQLText("SELECT " + Schema + ".REQUEST('OBJECT', 'PACKAGE', 'PARAM_PACK', NULL) as vrequest FROM DUAL");
    query.Open();
    return Variant(query.FieldByName("vrequest")->AsString());
  }));
  // Any answer but "1" counts as no right to the package, including NULL, which AsString returns
  // as an empty string.
  if (request == "1") {
    // Must come before the digits: this call gives PARAM_PACK its package name and session, and
    // GetDigits reads its variables through that component.
    GetMainCurrency("PARAM_PACK");
    AmountDigits = GetAmountDigits();
    CurrencyDigits = GetCurrencyDigits();
    CostDigits = GetCostDigits();
  } else {
    // On this branch the three digit members keep the values they already have.
    GetMainCurrency("PC_PARAM_PACK");
  }
}

// Reads the currency from the named package and falls back in steps: a failure with PARAM_PACK
// repeats the call with PC_PARAM_PACK, and a failure there ends with the fixed text. The recursion
// is therefore at most one level deep.
void TEXLBaseKalvorReport::GetMainCurrency(const std::string& PackageName) {
  // Done even when the currency is already stored and ExecProc does not run, because later reads
  // of package variables rely on the component being bound. After a fallback it stays on
  // PC_PARAM_PACK.
  PARAM_PACK->SetPackageName(Schema + "." + PackageName);
  PARAM_PACK->SetSession(Session);
  try {
    // The package name is part of the key, so the values of the two packages are kept apart.
    MainCurrency = VarToStr(TParamServerScope::Value(Session, Schema, PackageName + ".GET_MAIN_MES",
                                                     [this] { return PARAM_PACK->ExecProc("GET_MAIN_MES"); }));
  } catch (const Exception&) {
    // This test is what stops the recursion; without it a failing PC_PARAM_PACK would call itself
    // without end.
    if (PackageName != "PC_PARAM_PACK")
      GetMainCurrency("PC_PARAM_PACK");
    else
      MainCurrency = "руб";
  }
}

// Reads a number of decimal places from the package PARAM_PACK is bound to. A NULL value and an
// Exception, for instance for a variable the package lacks, both give 2, so a missing setting does
// not stop the report from being created.
int TEXLBaseKalvorReport::GetDigits(const std::string& Variable) {
  try {
    const TOraPackageVariable value = PARAM_PACK->VariableByName(Variable);
    return value.IsNull() ? 2 : value.AsInteger();
  } catch (const Exception&) {
    return 2;
  }
}

// Kind 1 takes the amount digits, 2 the currency digits and 3 the cost digits; any other kind gets
// two decimals.
std::string TEXLBaseKalvorReport::GetDisplayFormat(uint8_t Kind) const {
  const int digits = Kind == 1 ? AmountDigits : Kind == 2 ? CurrencyDigits : Kind == 3 ? CostDigits : -1;
  // Negative digits mean "not specified" and give two decimals. Otherwise at least one zero
  // follows the point: 3 gives "0,.000", while 0 gives "0,.0", so the mask does not end in a bare
  // point.
  return digits < 0 ? "0,.00" : "0,." + StringOfChar('0', std::max(digits, 1));
}

// Formats Count cells, or pairs of cells, that lie Step rows apart. With Count 3, Step 2, Row1 10
// and Col1 "C" it handles C10, C12 and C14. With Col2 "F" and Row2 11 the calls get C10 with F11,
// C12 with F13 and C14 with F15.
void TEXLBaseKalvorReport::SetRowsNumberFormat(int Count, int Step, int Row1, const std::string& Col1, uint8_t Kind,
                                               int Row2, const std::string& Col2) {
  // Both rows advance by the same step, so the distance between the two cells of a pair stays
  // constant. An empty Col2 passes an empty second cell and Row2 is not used. A Count of zero or
  // less does nothing.
  for (int i = 0; i < Count; ++i)
    SetNumberFormat(Col1 + IntToStr(Row1 + i * Step), Col2.empty() ? "" : Col2 + IntToStr(Row2 + i * Step), Kind);
}

// Lists consecutive cells of one column: "D", 5 and 3 give "D5;D6;D7". A Count of zero or less
// gives an empty string.
std::string TEXLBaseKalvorReport::GetColumnCellsList(const std::string& Col, int FirstRow, int Count) {
  std::string list;
  // The separator goes before each cell except the first, so the list has no trailing semicolon.
  for (int i = 0; i < Count; ++i) list += (i ? ";" : "") + Col + IntToStr(FirstRow + i);
  return list;
}
