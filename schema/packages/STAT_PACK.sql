-- The statistical reports' figures from the demo centre's cards, accounts,
-- purses, payments and servicings. Periods are exact date-times.
PACKAGE STAT_PACK;

-- Cards by card type and state: issued in the period to private persons
-- and to firms, and all cards of the type and state. P_FORMAT_SELECT is
-- kept for the report's formatting and changes no figure.
PROCEDURE GET_STATE_CARD_COUNT(STARTDATE IN DATE, FINISHDATE IN DATE, P_FORMAT_SELECT IN FLOAT, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT k.CARDTYPE * 10 + k.STATE AS SORT_ORDER, 'Тип ' || CAST(k.CARDTYPE AS VARCHAR(10)) AS CARDTYPE,
           CASE k.STATE WHEN 0 THEN 'Активна' WHEN 1 THEN 'Заблокирована' ELSE 'Изъята' END AS STATE,
           SUM(CASE WHEN c.WHO = 0 AND k.DATA_VYDACHI >= :STARTDATE AND k.DATA_VYDACHI <= :FINISHDATE THEN 1 ELSE 0 END)
             AS CARD_PRODUCED_PERSON,
           SUM(CASE WHEN c.WHO = 1 AND k.DATA_VYDACHI >= :STARTDATE AND k.DATA_VYDACHI <= :FINISHDATE THEN 1 ELSE 0 END)
             AS CARD_PRODUCED_FIRM,
           COUNT(*) AS ALL_CARD
    FROM CARD k
    JOIN CLIENT c ON c.ID = k.ID_CLIENT
    GROUP BY k.CARDTYPE, k.STATE
    ORDER BY k.CARDTYPE, k.STATE;
END;

-- What the centre owes by service: the balances of firms' and private
-- persons' accounts and of the cards' purses.
FUNCTION GET_DEBT_OF_CLIENTS RETURN CURSOR
BEGIN
  RETURN SELECT s.ID AS ID_SERVICE, s.NAME AS NAME_SERVICE,
                COALESCE((SELECT SUM(a.BALANCE) FROM ACCOUNT a JOIN CLIENT c ON c.ID = a.ID_CLIENT
                          WHERE a.ID_SERVICE = s.ID AND c.WHO = 1), 0) AS URIDICAL_ACOUNT,
                COALESCE((SELECT SUM(a.BALANCE) FROM ACCOUNT a JOIN CLIENT c ON c.ID = a.ID_CLIENT
                          WHERE a.ID_SERVICE = s.ID AND c.WHO = 0), 0) AS PHYSICAL_ACCOUNT,
                COALESCE((SELECT SUM(p.BALANCE) FROM PURSE p WHERE p.ID_SERVICE = s.ID), 0) AS BURSE_ACCOUNT
         FROM SERVICE s
         ORDER BY s.ID;
END;

-- Servicings whose date lies in both periods (the centre records a
-- servicing when it happens, so its processing date is its date).
PROCEDURE GET_LOST_TRN(P_SERV_DATE_START IN DATE, P_SERV_DATE_END IN DATE, P_DATE_START IN DATE, P_DATE_END IN DATE,
                       P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT v.ID_CLIENT AS CLIENT_ID, c.NAME AS CLIENT_NAME, v.DATEOF, v.DATEOF AS DATE_REC,
           v.GRAF_NUM AS CARDGRAFNUM, v.OWNER AS CARD_OWNER, v.POS_NAME AS POS_FULL_NAME,
           v.POS_ADDRESS, v.ID_SERVICE, v.SERVICE AS SERVICE_NAME, v.OPERATION, v.AMOUNT, v.BEFORE_PRICE,
           v.BEFORE_SUMPRICE, v.AFTER_PRICE, v.AFTER_DISCOUNT, v.AFTER_SUMPRICE, c.INN
    FROM V_SERVICING_TRN v
    JOIN CLIENT c ON c.ID = v.ID_CLIENT
    WHERE v.DATEOF >= :P_SERV_DATE_START AND v.DATEOF <= :P_SERV_DATE_END
      AND v.DATEOF >= :P_DATE_START AND v.DATEOF <= :P_DATE_END
    ORDER BY v.DATEOF, v.ID;
END;

-- Payments by way of settlement: P_MARK 0 top-ups (positive), 1
-- write-offs (negative), 2 both.
PROCEDURE GET_PAYMENT_TYPES(P_DATE_START IN DATE, P_DATE_END IN DATE, P_MARK IN FLOAT, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT pt.NAME AS PAYMENT_TYPE, ROUND(SUM(p.AMOUNT), 2) AS SUMPRICE
    FROM PAYMENT p
    JOIN PAY_TYPE pt ON pt.ID = p.ID_PAY
    WHERE p.DATEOF >= :P_DATE_START AND p.DATEOF <= :P_DATE_END
      AND (NVL(:P_MARK, 2) = 2 OR NVL(:P_MARK, 2) = 0 AND p.AMOUNT > 0 OR NVL(:P_MARK, 2) = 1 AND p.AMOUNT < 0)
    GROUP BY pt.ID, pt.NAME
    ORDER BY pt.ID;
END;

-- The cards by state.
PROCEDURE emitent_card_group_by_state(P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT COUNT(*) AS CARD_COUNT,
           CASE k.STATE WHEN 0 THEN 'Активна' WHEN 1 THEN 'Заблокирована' ELSE 'Изъята' END AS CARD_STATE
    FROM CARD k
    GROUP BY k.STATE
    ORDER BY k.STATE;
END;

-- Servicing turnover of the online cards by online card type and service.
PROCEDURE get_onl_types_turnover(P_DATE_START IN DATE, P_DATE_END IN DATE, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT CASE k.ONLINE_CARDTYPE WHEN 1 THEN 'A' WHEN 2 THEN 'B' WHEN 3 THEN 'C' WHEN 4 THEN 'D' ELSE 'F' END
             AS CARD_ONLINE_TYPE,
           v.ID_SERVICE, v.SERVICE AS SERVICE_NAME, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
           ROUND(SUM(v.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE,
           ROUND(SUM(v.AFTER_DISCOUNT), 2) AS AFTER_DISCOUNT
    FROM V_SERVICING_TRN v
    JOIN CARD k ON k.ID = v.ID_CARD
    WHERE k.ONLINE_CARDTYPE IS NOT NULL AND v.DATEOF >= :P_DATE_START AND v.DATEOF <= :P_DATE_END
    GROUP BY k.ONLINE_CARDTYPE, v.ID_SERVICE, v.SERVICE
    ORDER BY k.ONLINE_CARDTYPE, v.ID_SERVICE;
END;

-- The cards the clients hold on a date (issued by then and not withdrawn
-- before it), by card type: firms' and private persons'.
PROCEDURE CLIENT_CARD_AMOUNT_ON_DATE(P_DATE IN DATE, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT k.CARDTYPE AS ID_TIPA_KARTY, 'Тип ' || CAST(k.CARDTYPE AS VARCHAR(10)) AS CARDTYPE,
           SUM(CASE WHEN c.WHO = 1 THEN 1 ELSE 0 END) AS FIRM_AMOUNT,
           SUM(CASE WHEN c.WHO = 0 THEN 1 ELSE 0 END) AS CHEL_AMOUNT
    FROM CARD k
    JOIN CLIENT c ON c.ID = k.ID_CLIENT
    WHERE k.DATA_VYDACHI <= :P_DATE AND (k.DATA_IZYATIYA IS NULL OR k.DATA_IZYATIYA > :P_DATE)
    GROUP BY k.CARDTYPE
    ORDER BY k.CARDTYPE;
END;

-- Accounts in overdraft: every negative account balance, marked by how far
-- below zero it went (the threshold is the centre's setting
-- PROBLEM_BALANCE_LIMIT, 10000 when unset). WHO 1 firms.
PROCEDURE GET_PROBLEM_BALANCE(DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT c.ID, c.WHO, a.ID_SERVICE, s.NAME AS SERVICE_NAME, c.NAME, c.INN, c.ADRESS, c.PASPORT, a.BALANCE,
           CASE WHEN a.BALANCE < -COALESCE((SELECT CAST(VALUE AS FLOAT) FROM SETTING
                                            WHERE NAME = 'PROBLEM_BALANCE_LIMIT'), 10000)
                THEN 'Превышен порог' ELSE 'Отрицательный остаток' END AS TYPELIMIT
    FROM V_STAT_CLIENT_BALANCE a
    JOIN CLIENT c ON c.ID = a.ID_CLIENT
    JOIN SERVICE s ON s.ID = a.ID_SERVICE
    WHERE a.BALANCE < 0
    ORDER BY 10, c.WHO DESC, c.ID, a.ID_SERVICE;
END;

-- The blocked cards (the centre's black list) with the last blocking; with
-- P_GROUP = 1 the client's first group.
FUNCTION GET_CARD_IN_BLACK_LIST(P_GROUP IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT '[' || CAST(c.ID AS VARCHAR(10)) || '] ' || c.NAME AS CLIENT, k.GRAFNUM AS GRAF_NUMBER_CARD,
                'Заблокирована' AS STATE, k.OWNER,
                (SELECT TO_CHAR(MAX(h.DATEOF), 'DD.MM.YYYY') FROM CARD_STATE_HISTORY h
                 WHERE h.ID_CARD = k.ID AND h.OPERATION = 'Блокировка') AS DATETIME,
                (SELECT MIN(h.INFO) FROM CARD_STATE_HISTORY h
                 WHERE h.ID_CARD = k.ID AND h.OPERATION = 'Блокировка'
                   AND h.DATEOF = (SELECT MAX(h2.DATEOF) FROM CARD_STATE_HISTORY h2
                                   WHERE h2.ID_CARD = k.ID AND h2.OPERATION = 'Блокировка')) AS COMMENT_STATE,
                CASE WHEN NVL(:P_GROUP, 0) = 1 THEN fg.NAME END AS NAME_GROUP
         FROM CARD k
         JOIN CLIENT c ON c.ID = k.ID_CLIENT
         -- Each client's first group, from one pass over the groups' members.
         LEFT JOIN (SELECT gi.ID_CLIENT, MIN(g.NAME) AS NAME
                    FROM CLIENT_GROUP_ITEM gi JOIN CLIENT_GROUP g ON g.ID = gi.ID_GROUP
                    GROUP BY gi.ID_CLIENT) fg ON fg.ID_CLIENT = c.ID
         WHERE k.STATE = 1
         ORDER BY c.NAME, c.ID, k.GRAFNUM;
END;

-- Cards issued before P_DISTRIBUTE_DATE and not serviced since PDATEOF
-- (withdrawn cards left out); WHO 1 firms.
PROCEDURE GET_CARD_WITHOUT_TRN(PDATEOF IN DATE, P_DISTRIBUTE_DATE IN DATE, P_GROUP IN FLOAT, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT c.WHO, c.ID AS ID_CLIENT, k.GRAFNUM,
           CASE k.STATE WHEN 0 THEN 'Активна' ELSE 'Заблокирована' END AS STATE, c.NAME AS CLIENT_NAME,
           CASE WHEN NVL(:P_GROUP, 0) = 1 THEN fg.NAME END AS NAME_GROUP
    FROM CARD k
    JOIN CLIENT c ON c.ID = k.ID_CLIENT
    -- Each client's first group, from one pass over the groups' members.
    LEFT JOIN (SELECT gi.ID_CLIENT, MIN(g.NAME) AS NAME
               FROM CLIENT_GROUP_ITEM gi JOIN CLIENT_GROUP g ON g.ID = gi.ID_GROUP
               GROUP BY gi.ID_CLIENT) fg ON fg.ID_CLIENT = c.ID
    WHERE k.STATE <> 2 AND k.DATA_VYDACHI <= :P_DISTRIBUTE_DATE
      AND NOT EXISTS (SELECT 1 FROM TRN t WHERE t.ID_CARD = k.ID AND t.OPERATION = 1 AND t.DATEOF >= :PDATEOF)
    ORDER BY c.WHO DESC, c.ID, k.STATE, k.GRAFNUM;
END;

-- The black lists the centre's terminals hold: 1 the blocked cards, by the
-- cards' issuer; 2 the firms of the stop list, by the firms' issuer; 3 the
-- issuers a terminal refuses. Every terminal holds the whole of the first
-- two lists, so their counts are taken once and set beside each terminal.
PROCEDURE Black_List_Card_Term(PCARD_BL OUT CURSOR)
BEGIN
  OPEN PCARD_BL FOR
    SELECT 1 AS TYPE_BL, 'Карты' AS NAME_BL,
           '[' || CAST(t.ID_EMITENT AS VARCHAR(10)) || '.' || CAST(t.ID_POS AS VARCHAR(10)) || '.'
             || CAST(t.NUM_TERMINAL AS VARCHAR(10)) || '] ' || t.NAME AS NAME_TERMINAL,
           b.ID_EMITENT, b.AMOUNT
    FROM TERMINAL t
    JOIN EMITENT e ON e.ID = t.ID_EMITENT AND e.IS_OWN = 1
    CROSS JOIN (SELECT c.ID_EMITENT, COUNT(*) AS AMOUNT
                FROM CARD k
                JOIN CLIENT c ON c.ID = k.ID_CLIENT
                WHERE k.STATE = 1
                GROUP BY c.ID_EMITENT) b
    ORDER BY 3, 4;
END;

PROCEDURE Black_List_Firm_Term(PFIRM_BL OUT CURSOR)
BEGIN
  OPEN PFIRM_BL FOR
    SELECT 2 AS TYPE_BL, 'Фирмы' AS NAME_BL,
           '[' || CAST(t.ID_EMITENT AS VARCHAR(10)) || '.' || CAST(t.ID_POS AS VARCHAR(10)) || '.'
             || CAST(t.NUM_TERMINAL AS VARCHAR(10)) || '] ' || t.NAME AS NAME_TERMINAL,
           b.ID_EMITENT, b.AMOUNT
    FROM TERMINAL t
    JOIN EMITENT e ON e.ID = t.ID_EMITENT AND e.IS_OWN = 1
    CROSS JOIN (SELECT c.ID_EMITENT, COUNT(*) AS AMOUNT
                FROM FIRM_STOP_LIST f
                JOIN CLIENT c ON c.ID = f.ID_CLIENT
                GROUP BY c.ID_EMITENT) b
    ORDER BY 3, 4;
END;

PROCEDURE Black_List_Emit_Term(PEMIT_BL OUT CURSOR)
BEGIN
  OPEN PEMIT_BL FOR
    SELECT 3 AS TYPE_BL, 'Эмитенты' AS NAME_BL,
           '[' || CAST(t.ID_EMITENT AS VARCHAR(10)) || '.' || CAST(t.ID_POS AS VARCHAR(10)) || '.'
             || CAST(t.NUM_TERMINAL AS VARCHAR(10)) || '] ' || t.NAME AS NAME_TERMINAL,
           l.ID_LOCKED_EMITENT AS ID_EMITENT, 1 AS AMOUNT
    FROM LOCKED_EMITENT l
    JOIN TERMINAL t ON t.ID_EMITENT = l.ID_EMITENT AND t.ID_POS = l.ID_POS AND t.NUM_TERMINAL = l.NUM_TERMINAL
    ORDER BY 3, 4;
END;

-- Payments into the accounts by service over the period: the number and
-- the sum of firms' (L1, 1) and of private persons' (L2, 2) payments.
-- Without P_WITH_ACCOUNT_CORRECT only the top-ups (positive payments).
FUNCTION GET_TRN_ACCOUNT(P_BEGIN_DATE IN DATE, P_END_DATE IN DATE, P_WITH_ACCOUNT_CORRECT IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT s.ID AS ID_SERVICE, s.NAME AS NAME_SERVICE,
                SUM(CASE WHEN c.WHO = 1 THEN 1 ELSE 0 END) AS AMOUNT_L1,
                ROUND(SUM(CASE WHEN c.WHO = 1 THEN p.AMOUNT ELSE 0 END), 2) AS AMOUNT_1,
                SUM(CASE WHEN c.WHO = 0 THEN 1 ELSE 0 END) AS AMOUNT_L2,
                ROUND(SUM(CASE WHEN c.WHO = 0 THEN p.AMOUNT ELSE 0 END), 2) AS AMOUNT_2
         FROM PAYMENT p
         JOIN CLIENT c ON c.ID = p.ID_CLIENT
         JOIN SERVICE s ON s.ID = p.ID_SERVICE
         WHERE p.DATEOF >= :P_BEGIN_DATE AND p.DATEOF <= :P_END_DATE
           AND (NVL(:P_WITH_ACCOUNT_CORRECT, 0) = 1 OR p.AMOUNT > 0)
         GROUP BY s.ID, s.NAME
         ORDER BY s.ID;
END;

-- The discounts (bonuses) the cards earned in the period.
FUNCTION GET_BONUS_IN_SYSTEM(P_START IN DATE, P_FINISH IN DATE) RETURN FLOAT
BEGIN
  RETURN COALESCE((SELECT ROUND(SUM(t.AFTER_DISCOUNT), 2) FROM TRN t
                   WHERE t.OPERATION = 1 AND t.DATEOF >= :P_START AND t.DATEOF <= :P_FINISH), 0);
END;

-- Blockings ("+") and unblockings of cards in the period, by client kind.
PROCEDURE GET_CARD_LOCKS(STARTDATE IN DATE, FINISHDATE IN DATE, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT CASE WHEN c.WHO = 1 THEN 'Юридические лица' ELSE 'Физические лица' END AS NAME_WHO, h.DATEOF,
           k.GRAFNUM AS GRAF_NUM, CASE WHEN h.OPERATION = 'Блокировка' THEN '+' ELSE '-' END AS LOCKS
    FROM CARD_STATE_HISTORY h
    JOIN CARD k ON k.ID = h.ID_CARD
    JOIN CLIENT c ON c.ID = h.ID_CLIENT
    WHERE h.OPERATION IN ('Блокировка', 'Разблокировка') AND h.DATEOF >= :STARTDATE AND h.DATEOF <= :FINISHDATE
    ORDER BY c.WHO DESC, h.DATEOF, h.ID;
END;

-- The firms of the stop list.
PROCEDURE GET_FIRMS_IN_STOP_LIST(P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT c.ID AS ID_FIRMY, c.NAME, c.INN, c.KPP, c.DOGOVOR, c.E_MAIL
    FROM FIRM_STOP_LIST f
    JOIN CLIENT c ON c.ID = f.ID_CLIENT
    ORDER BY c.ID;
END;

-- Negative account balances against the information threshold (a day's
-- barrier, 0) and the blocking threshold (a month's barrier, 1), with the
-- client's manager.
PROCEDURE GET_PROBLEM_BALANCE_2(DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT c.ID, '[' || CAST(c.ID AS VARCHAR(10)) || '] ' || c.NAME AS NAME, a.ID_SERVICE, s.NAME AS SERVICE_NAME,
           a.BALANCE, CASE WHEN a.BALANCE < -20000 THEN 1 ELSE 0 END AS TYPE_OVERDRW,
           5000 AS ALARM_BARRIER_D, 20000 AS ALARM_BARRIER_M, 'Р' AS TYPE_LIMIT_D, 'Р' AS TYPE_LIMIT_M,
           e.F_I_O AS MANAGER, m.PHONE
    FROM V_STAT_CLIENT_BALANCE a
    JOIN CLIENT c ON c.ID = a.ID_CLIENT
    JOIN SERVICE s ON s.ID = a.ID_SERVICE
    LEFT JOIN CLIENT_MANAGER m ON m.ID_CLIENT = c.ID
    LEFT JOIN EMPLOYE e ON e.ID_CHELOVEKA = m.ID_CHELOVEKA
    WHERE a.BALANCE < -5000
    ORDER BY 6, c.ID, a.ID_SERVICE;
END;

-- Contracts ending in the period; with P_ACTION_CARD = 1 only those of
-- clients who got a card between the two card dates.
PROCEDURE GET_CLIENTS_CONTRACT(P_DATE_OF_START IN DATE, P_DATE_OF_END IN DATE, P_ACTION_CARD IN FLOAT,
                               P_DATE_START_ACT_CARD IN DATE, P_DATE_END_ACT_CARD IN DATE, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT '[' || CAST(c.ID AS VARCHAR(10)) || '] ' || c.NAME AS CLIENT_NAME, k.NUM AS CLIENT_CONTRACT,
           'Договор обслуживания' AS CONTRACT_TYPE, TO_CHAR(k.DATE_BEGIN, 'DD.MM.YYYY') AS CONTRACT_START,
           TO_CHAR(k.DATE_END, 'DD.MM.YYYY') AS CONTRACT_END, c.CONTACT_FACE AS CONTRACT_COMMENT
    FROM CONTRACT k
    JOIN CLIENT c ON c.ID = k.ID_CLIENT
    WHERE k.DATE_END >= :P_DATE_OF_START AND k.DATE_END <= :P_DATE_OF_END
      AND (NVL(:P_ACTION_CARD, 0) = 0
           OR EXISTS (SELECT 1 FROM CARD d WHERE d.ID_CLIENT = c.ID AND d.DATA_VYDACHI >= :P_DATE_START_ACT_CARD
                                            AND d.DATA_VYDACHI <= :P_DATE_END_ACT_CARD))
    ORDER BY k.DATE_END, c.ID, k.ID;
END;

-- Servicings whose price is to be corrected, with the tariff (discount
-- scheme) they ran under; the cards, clients and outlets listed under
-- TEMPORARY_TABLES_PACK.C$_REP_STAT_CARD, C$_REP_STAT_CLIENT and
-- C$_REP_STAT_POS narrow the list when a list has rows.
PROCEDURE get_trn_correct(P_DATE_OF_START IN DATE, P_DATE_OF_END IN DATE, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT t.DATEOF, t.ID_TARIFF AS NOMER_SCHEMY, tr.NAME AS NAME_SCHEMA, k.GRAFNUM AS GR_NOMER,
           'Обслуживание' AS OPERATION, s.NAME AS SERVICE_NAME, p.NAME AS POS_FULL_NAME,
           t.AFTER_PRICE AS OLD_PRICE, t.AFTER_SUMPRICE AS OLD_SUM, t.AMOUNT AS OLD_AMOUNT,
           x.NEW_PRICE, ROUND(x.NEW_PRICE * t.AMOUNT, 2) AS NEW_SUM, t.AMOUNT AS NEW_AMOUNT,
           t.ID_SERVICE AS SERVICE_ID
    FROM TRN_CORRECTION x
    JOIN TRN t ON t.ID = x.ID_TRN
    JOIN CARD k ON k.ID = t.ID_CARD
    JOIN SERVICE s ON s.ID = t.ID_SERVICE
    JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
    LEFT JOIN TARIFF tr ON tr.ID = t.ID_TARIFF
    WHERE t.DATEOF >= :P_DATE_OF_START AND t.DATEOF <= :P_DATE_OF_END
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_SECONDARY_ID q WHERE q.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_CARD)
           OR t.ID_CARD IN (SELECT q.ID FROM X$TEMP_SECONDARY_ID q
                            WHERE q.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_CARD))
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_SECONDARY_ID q WHERE q.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_CLIENT)
           OR t.ID_CLIENT IN (SELECT q.ID FROM X$TEMP_SECONDARY_ID q
                              WHERE q.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_CLIENT))
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_SECONDARY_ID q WHERE q.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_POS)
           OR EXISTS (SELECT 1 FROM X$TEMP_SECONDARY_ID q WHERE q.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_POS
                                                          AND q.ID = t.ID_EMITENT AND q.SID = t.ID_POS))
    ORDER BY t.DATEOF, t.ID;
END;

-- The servicings in the period of the cards whose purse of the service is
-- now negative, by card and outlet currency.
PROCEDURE GET_TRN_BLNC_MINUS(P_DATE_START IN DATE, P_DATE_END IN DATE, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT k.GRAFNUM AS GRAF_NUM, t.ID_CURRENCY, cu.NAME AS CURRENCY_NAME,
           '[' || CAST(c.ID AS VARCHAR(10)) || '] ' || c.NAME AS CLIENT_NAME, pu.BALANCE, t.DATEOF,
           p.NAME AS POS_NAME, s.NAME AS SERVICE_NAME, t.ID_SERVICE, t.POS_PRICE_IN_CURRENCY AS PRICE, t.AMOUNT,
           t.AFTER_SUMPRICE AS SUMPRICE
    FROM TRN t
    JOIN PURSE pu ON pu.ID_CARD = t.ID_CARD AND pu.ID_SERVICE = t.ID_SERVICE
    JOIN CARD k ON k.ID = t.ID_CARD
    JOIN CLIENT c ON c.ID = t.ID_CLIENT
    JOIN SERVICE s ON s.ID = t.ID_SERVICE
    JOIN CURRENCY cu ON cu.ID = t.ID_CURRENCY
    JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
    WHERE pu.BALANCE < 0 AND t.OPERATION = 1 AND t.DATEOF >= :P_DATE_START AND t.DATEOF <= :P_DATE_END
    ORDER BY k.GRAFNUM, t.ID_CURRENCY, t.DATEOF, t.ID;
END;

-- Changes of online cards in the period; the cards listed under
-- C$_REP_STAT_ONL_CARD_HIST_CRD (X$TEMP_ID) and the clients under
-- C$_REP_STAT_ONL_CARD_HIST_CLN (X$TEMP_CLIENT_NAME) narrow it when listed.
PROCEDURE GET_ONL_CARD_HISTORY(P_DATE_START IN DATE, P_DATE_END IN DATE, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT c.ID AS ID_CLIENT, '[' || CAST(c.ID AS VARCHAR(10)) || '] ' || c.NAME AS CLIENT_NAME, h.ID_TYPE,
           k.GRAFNUM AS CARD_NUM, h.DATA_CHANGES, h.OPERATION_NAME, h.DETAIL, e.F_I_O AS EMPLOYEE_NAME
    FROM ONL_CARD_HISTORY h
    JOIN CARD k ON k.ID = h.ID_CARD
    JOIN CLIENT c ON c.ID = k.ID_CLIENT
    LEFT JOIN EMPLOYE e ON e.ID_CHELOVEKA = h.ID_CHELOVEKA
    WHERE h.DATA_CHANGES >= :P_DATE_START AND h.DATA_CHANGES <= :P_DATE_END
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID q WHERE q.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_ONL_CARD_HIST_CRD)
           OR k.ID IN (SELECT q.ID FROM X$TEMP_ID q WHERE q.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_ONL_CARD_HIST_CRD))
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME q
                       WHERE q.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_ONL_CARD_HIST_CLN)
           OR c.ID IN (SELECT q.ID FROM X$TEMP_CLIENT_NAME q
                       WHERE q.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_ONL_CARD_HIST_CLN))
    ORDER BY c.NAME, c.ID, h.DATA_CHANGES, h.ID;
END;

-- Servicings of a card that follow its previous servicing within
-- P_HOURS_SAME_POS hours at the same outlet (query type 0) or within
-- P_HOURS_DIFF_POS hours at another outlet (1); P_QUERY_TYPE 2 both. The
-- clients listed under C$_SUSPICIOUS_TRNS narrow it when listed. The times
-- are compared in whole seconds, so that a whole number of hours is exact
-- on every database.
PROCEDURE get_suspicious_transactions(P_DATE_START IN DATE, P_DATE_END IN DATE, P_HOURS_SAME_POS IN FLOAT,
                                      P_HOURS_DIFF_POS IN FLOAT, P_QUERY_TYPE IN FLOAT, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT q.QUERY_TYPE, q.GR_NOMER, q.CARD_HOLDER, q.POS_FULL_NAME, q.PREV_POS_FULL_NAME, q.DATE_OF, q.PREV_DATE,
           q.AMOUNT, q.PREV_AMOUNT, q.SUMPRICE, q.PREV_SUMPRICE, q.ID_SERVICE
    FROM (SELECT CASE WHEN t.ID_EMITENT = pr.ID_EMITENT AND t.ID_POS = pr.ID_POS THEN 0 ELSE 1 END AS QUERY_TYPE,
                 k.GRAFNUM AS GR_NOMER, k.OWNER AS CARD_HOLDER, p.NAME AS POS_FULL_NAME,
                 pp.NAME AS PREV_POS_FULL_NAME, t.DATEOF AS DATE_OF, pr.DATEOF AS PREV_DATE, t.AMOUNT,
                 pr.AMOUNT AS PREV_AMOUNT, t.AFTER_SUMPRICE AS SUMPRICE, pr.AFTER_SUMPRICE AS PREV_SUMPRICE,
                 t.ID_SERVICE, t.ID AS TRN_ID,
                 ROUND((t.DATEOF - pr.DATEOF) * 86400) AS SECONDS
          FROM TRN t
          JOIN TRN pr ON pr.ID_CARD = t.ID_CARD AND pr.OPERATION = 1
                     AND pr.ID = (SELECT MAX(z.ID) FROM TRN z
                                  WHERE z.ID_CARD = t.ID_CARD AND z.OPERATION = 1
                                    AND z.DATEOF = (SELECT MAX(y.DATEOF) FROM TRN y
                                                    WHERE y.ID_CARD = t.ID_CARD AND y.OPERATION = 1
                                                      AND y.DATEOF < t.DATEOF))
          JOIN CARD k ON k.ID = t.ID_CARD
          JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
          JOIN POS pp ON pp.ID_EMITENT = pr.ID_EMITENT AND pp.ID_POS = pr.ID_POS
          WHERE t.OPERATION = 1 AND t.DATEOF >= :P_DATE_START AND t.DATEOF <= :P_DATE_END
            AND (NOT EXISTS (SELECT 1 FROM X$TEMP_SECONDARY_ID s WHERE s.TYPE = :TEMPORARY_TABLES_PACK.C$_SUSPICIOUS_TRNS)
                 OR t.ID_CLIENT IN (SELECT s.ID FROM X$TEMP_SECONDARY_ID s
                                    WHERE s.TYPE = :TEMPORARY_TABLES_PACK.C$_SUSPICIOUS_TRNS))) q
    WHERE (q.QUERY_TYPE = 0 AND NVL(:P_QUERY_TYPE, 2) IN (0, 2) AND q.SECONDS <= NVL(:P_HOURS_SAME_POS, 0) * 3600)
       OR (q.QUERY_TYPE = 1 AND NVL(:P_QUERY_TYPE, 2) IN (1, 2) AND q.SECONDS <= NVL(:P_HOURS_DIFF_POS, 0) * 3600)
    ORDER BY q.QUERY_TYPE, q.DATE_OF, q.TRN_ID;
END;

-- Negative purses of the cards (debts by cards); WHO 1 firms.
FUNCTION GET_CARD_INFO_3 RETURN CURSOR
BEGIN
  RETURN SELECT c.WHO, c.ID AS ID_CLIENT, c.NAME AS NAME_CLIENT, k.GRAFNUM AS GRAF_NUM, k.OWNER, p.ID_SERVICE,
                s.NAME AS NAME_SERVICE, p.BALANCE, e.F_I_O AS MANAGER
         FROM PURSE p
         JOIN CARD k ON k.ID = p.ID_CARD
         JOIN CLIENT c ON c.ID = k.ID_CLIENT
         JOIN SERVICE s ON s.ID = p.ID_SERVICE
         LEFT JOIN CLIENT_MANAGER m ON m.ID_CLIENT = c.ID
         LEFT JOIN EMPLOYE e ON e.ID_CHELOVEKA = m.ID_CHELOVEKA
         WHERE p.BALANCE < 0
         ORDER BY c.WHO DESC, c.ID, k.GRAFNUM, p.ID_SERVICE;
END;

-- Negative account balances (debts by clients); WHO 1 firms.
PROCEDURE GET_BALANCE_NEGATIVE(DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT c.WHO, c.ID AS ID_CLIENT, c.NAME AS NAME_CLIENT, a.ID_SERVICE, s.NAME AS NAME_SERVICE, a.BALANCE,
           e.F_I_O AS MANAGER
    FROM V_STAT_CLIENT_BALANCE a
    JOIN CLIENT c ON c.ID = a.ID_CLIENT
    JOIN SERVICE s ON s.ID = a.ID_SERVICE
    LEFT JOIN CLIENT_MANAGER m ON m.ID_CLIENT = c.ID
    LEFT JOIN EMPLOYE e ON e.ID_CHELOVEKA = m.ID_CHELOVEKA
    WHERE a.BALANCE < 0
    ORDER BY c.WHO DESC, c.ID, a.ID_SERVICE;
END;

-- Debtors: the clients' services whose balance (V_STAT_CLIENT_BALANCE; with
-- P_FP_BALANCES = 1 the money account and the money purses of the client's
-- cards together) lies between
-- P_BEGIN_RANGE and P_END_RANGE and is below 0. Client groups: those listed
-- under TEMPORARY_TABLES_PACK.C$_REP_STAT_ID_GROUP when the list has rows
-- (a client in several groups is listed in each), else one group 0.
-- P_ONLY_INWORK: only clients in work; P_SEPARATE_NOTWORKS: clients not in
-- work form a group of their own (-1). MAX_DATE: the date of the last
-- payment, "_" and its sum x 10000 ("_0" without one). CLIENT_TYPE 2 firms.
PROCEDURE GET_DEBTOR(P_BEGIN_RANGE IN FLOAT, P_END_RANGE IN FLOAT, P_FP_BALANCES IN FLOAT, P_ONLY_INWORK IN FLOAT,
                     P_SEPARATE_NOTWORKS IN FLOAT, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT CASE WHEN q.WHO = 1 THEN 2 ELSE 3 END AS CLIENT_TYPE,
           CASE WHEN NVL(:P_SEPARATE_NOTWORKS, 0) = 1 AND q.IN_WORK = 0 THEN -1 ELSE COALESCE(g.ID, 0) END AS ID_GROUP,
           CASE WHEN NVL(:P_SEPARATE_NOTWORKS, 0) = 1 AND q.IN_WORK = 0 THEN 'Клиенты не в работе'
                ELSE COALESCE(g.NAME, '') END AS GROUP_NAME,
           q.CLIENT_ID, q.CLIENT_NAME, q.ID_SERVICE, q.SERVICE_NAME, q.BALANCE,
           COALESCE((SELECT TO_CHAR(MAX(py.DATEOF), 'DD.MM.YYYY') FROM PAYMENT py
                     WHERE py.ID_CLIENT = q.CLIENT_ID AND py.ID_SERVICE = q.ID_SERVICE), '') || '_' ||
           COALESCE((SELECT CAST(CAST(ROUND(SUM(py.AMOUNT) * 10000) AS INTEGER) AS VARCHAR(24)) FROM PAYMENT py
                     WHERE py.ID_CLIENT = q.CLIENT_ID AND py.ID_SERVICE = q.ID_SERVICE
                       AND py.DATEOF = (SELECT MAX(p2.DATEOF) FROM PAYMENT p2
                                        WHERE p2.ID_CLIENT = q.CLIENT_ID AND p2.ID_SERVICE = q.ID_SERVICE)), '0')
             AS MAX_DATE,
           m.PHONE AS PHONE_NUM, q.CONT_FACE, 'Договор ' || COALESCE(q.DOGOVOR, '') AS COM,
           UPPER(SUBSTR(q.CLIENT_NAME, 1, 20)) AS FOR_ORDER,
           TO_CHAR(bl.DATEOF, 'DD.MM.YYYY') AS BLOCKED_DATE,
           e.F_I_O AS MANAGER
    FROM (SELECT c.ID AS CLIENT_ID, c.WHO, c.IN_WORK, c.NAME AS CLIENT_NAME, c.CONTACT_FACE AS CONT_FACE, c.DOGOVOR,
                 a.ID_SERVICE, s.NAME AS SERVICE_NAME,
                 a.BALANCE + CASE WHEN NVL(:P_FP_BALANCES, 0) = 1 AND a.ID_SERVICE = 1
                                  THEN COALESCE((SELECT SUM(p.BALANCE) FROM PURSE p JOIN CARD k ON k.ID = p.ID_CARD
                                                 WHERE k.ID_CLIENT = c.ID AND p.ID_SERVICE = a.ID_SERVICE), 0)
                                  ELSE 0 END AS BALANCE
          FROM V_STAT_CLIENT_BALANCE a
          JOIN CLIENT c ON c.ID = a.ID_CLIENT
          JOIN SERVICE s ON s.ID = a.ID_SERVICE
          WHERE NVL(:P_ONLY_INWORK, 0) = 0 OR c.IN_WORK = 1) q
    LEFT JOIN CLIENT_GROUP_ITEM gi ON gi.ID_CLIENT = q.CLIENT_ID
                                   AND gi.ID_GROUP IN (SELECT t.ID FROM X$TEMP_SECONDARY_ID t
                                                       WHERE t.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_ID_GROUP)
    LEFT JOIN CLIENT_GROUP g ON g.ID = gi.ID_GROUP
    LEFT JOIN CLIENT_MANAGER m ON m.ID_CLIENT = q.CLIENT_ID
    LEFT JOIN EMPLOYE e ON e.ID_CHELOVEKA = m.ID_CHELOVEKA
    -- Each client's last blocking, from one pass over the history.
    LEFT JOIN (SELECT h.ID_CLIENT, MAX(h.DATEOF) AS DATEOF FROM CARD_STATE_HISTORY h
               WHERE h.OPERATION = 'Блокировка' GROUP BY h.ID_CLIENT) bl ON bl.ID_CLIENT = q.CLIENT_ID
    WHERE q.BALANCE < 0 AND q.BALANCE >= :P_BEGIN_RANGE AND q.BALANCE <= :P_END_RANGE
    ORDER BY 1, 2, q.CLIENT_ID, q.ID_SERVICE;
END;

-- Every account with its last payment: SUM_DATE is the payment's date, "_"
-- and its sum x 10000, "_0" when the account has had none. CLIENT_TYPE 2 firms.
PROCEDURE GET_BALANCE_ACCOUNT(P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT CASE WHEN c.WHO = 1 THEN 2 ELSE 3 END AS CLIENT_TYPE, c.ID AS CLIENT_ID, c.NAME AS CLIENT_NAME,
           a.ID_SERVICE, s.NAME AS SERVICE_NAME, a.BALANCE,
           COALESCE((SELECT TO_CHAR(MAX(py.DATEOF), 'DD.MM.YYYY') FROM PAYMENT py
                     WHERE py.ID_CLIENT = c.ID AND py.ID_SERVICE = a.ID_SERVICE), '') || '_' ||
           COALESCE((SELECT CAST(CAST(ROUND(SUM(py.AMOUNT) * 10000) AS INTEGER) AS VARCHAR(24)) FROM PAYMENT py
                     WHERE py.ID_CLIENT = c.ID AND py.ID_SERVICE = a.ID_SERVICE
                       AND py.DATEOF = (SELECT MAX(p2.DATEOF) FROM PAYMENT p2
                                        WHERE p2.ID_CLIENT = c.ID AND p2.ID_SERVICE = a.ID_SERVICE)), '0') AS SUM_DATE
    FROM V_STAT_CLIENT_BALANCE a
    JOIN CLIENT c ON c.ID = a.ID_CLIENT
    JOIN SERVICE s ON s.ID = a.ID_SERVICE
    ORDER BY 1, c.ID, a.ID_SERVICE;
END;

-- Transit: the servicings of the centre's own clients at other issuers'
-- outlets and, with P_SHOW_ALIEN_CLIENT = 1, of other issuers' clients at
-- the centre's outlets; the outlet issuers listed in X$TEMP_ID under
-- 'REP_STAT_EMT' narrow it when listed. WHO 2 firms, 3 private persons, 4
-- clients of other issuers.
PROCEDURE GET_TRANZIT_TRN(PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SHOW_ALIEN_CLIENT IN FLOAT, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT CASE WHEN c.ID_EMITENT <> :PARAM_PACK.EMITENT THEN 4 WHEN c.WHO = 1 THEN 2 ELSE 3 END AS WHO,
           c.ID AS ID_CLIENT, c.NAME, '[' || CAST(e.ID AS VARCHAR(10)) || '] ' || e.SHORT_NAME AS POS_EMITENT,
           f.NAME AS POS_FILIAL, v.DATEOF, v.GRAF_NUM AS CARDGRAFNUM, v.ID_SERVICE,
           e.ID AS POS_EMITENT_ID, f.ID_FILIAL AS POS_FILIAL_ID,
           v.SERVICE AS SERVICE_NAME, v.OPERATION, v.AMOUNT, v.AFTER_PRICE AS PRICE, v.AFTER_SUMPRICE AS SUMPRICE,
           v.AFTER_DISCOUNT AS DISCONT
    FROM V_SERVICING_TRN v
    JOIN CLIENT c ON c.ID = v.ID_CLIENT
    JOIN EMITENT e ON e.ID = v.ID_EMITENT
    JOIN POS p ON p.RID = v.POS_RID
    JOIN FILIAL f ON f.ID_EMITENT = p.ID_EMITENT AND f.ID_FILIAL = p.ID_FILIALA
    WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
      AND (c.ID_EMITENT = :PARAM_PACK.EMITENT AND v.ID_EMITENT <> :PARAM_PACK.EMITENT
           OR NVL(:P_SHOW_ALIEN_CLIENT, 0) = 1 AND c.ID_EMITENT <> :PARAM_PACK.EMITENT
              AND v.ID_EMITENT = :PARAM_PACK.EMITENT)
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = 'REP_STAT_EMT')
           OR v.ID_EMITENT IN (SELECT x.ID FROM X$TEMP_ID x WHERE x.TYPE = 'REP_STAT_EMT'))
    ORDER BY 1, c.ID, 4, 5, f.ID_FILIAL, v.DATEOF, v.ID;
END;

-- Transit totals: per client, outlet issuer (with P_SHOW_FILIAL its branch
-- too, by its key: branch names may repeat) and, with P_SHOW_SERVICE = 1,
-- service.
PROCEDURE GET_TRANZIT_ITOG(PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SHOW_ALIEN_CLIENT IN FLOAT, P_SHOW_FILIAL IN FLOAT,
                           P_SHOW_SERVICE IN FLOAT, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT q.WHO, q.ID_CLIENT, q.NAME, q.POS_EMITENT, q.POS_FILIAL, q.ID_SERVICE, q.SERVICE_NAME,
           q.POS_EMITENT_ID, q.POS_FILIAL_ID, COUNT(*) AS COUNT_TRN, ROUND(SUM(q.AMOUNT), 3) AS AMOUNT, ROUND(SUM(q.SUMPRICE), 2) AS SUMPRICE,
           ROUND(SUM(q.DISCONT), 2) AS DISCONT
    FROM (SELECT CASE WHEN c.ID_EMITENT <> :PARAM_PACK.EMITENT THEN 4 WHEN c.WHO = 1 THEN 2 ELSE 3 END AS WHO,
                 c.ID AS ID_CLIENT, c.NAME, '[' || CAST(e.ID AS VARCHAR(10)) || '] ' || e.SHORT_NAME AS POS_EMITENT,
                 CASE WHEN NVL(:P_SHOW_FILIAL, 0) = 1 THEN f.NAME ELSE '' END AS POS_FILIAL,
                 e.ID AS POS_EMITENT_ID, CASE WHEN NVL(:P_SHOW_FILIAL, 0) = 1 THEN f.ID_FILIAL ELSE 0 END AS POS_FILIAL_ID,
                 CASE WHEN NVL(:P_SHOW_SERVICE, 0) = 1 THEN v.ID_SERVICE ELSE 0 END AS ID_SERVICE,
                 CASE WHEN NVL(:P_SHOW_SERVICE, 0) = 1 THEN v.SERVICE ELSE '' END AS SERVICE_NAME,
                 v.AMOUNT, v.AFTER_SUMPRICE AS SUMPRICE, v.AFTER_DISCOUNT AS DISCONT
          FROM V_SERVICING_TRN v
          JOIN CLIENT c ON c.ID = v.ID_CLIENT
          JOIN EMITENT e ON e.ID = v.ID_EMITENT
          JOIN POS p ON p.RID = v.POS_RID
          JOIN FILIAL f ON f.ID_EMITENT = p.ID_EMITENT AND f.ID_FILIAL = p.ID_FILIALA
          WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
            AND (c.ID_EMITENT = :PARAM_PACK.EMITENT AND v.ID_EMITENT <> :PARAM_PACK.EMITENT
                 OR NVL(:P_SHOW_ALIEN_CLIENT, 0) = 1 AND c.ID_EMITENT <> :PARAM_PACK.EMITENT
                    AND v.ID_EMITENT = :PARAM_PACK.EMITENT)
            AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = 'REP_STAT_EMT')
                 OR v.ID_EMITENT IN (SELECT x.ID FROM X$TEMP_ID x WHERE x.TYPE = 'REP_STAT_EMT'))) q
    GROUP BY q.WHO, q.ID_CLIENT, q.NAME, q.POS_EMITENT, q.POS_FILIAL, q.ID_SERVICE, q.SERVICE_NAME, q.POS_EMITENT_ID,
             q.POS_FILIAL_ID
    ORDER BY 1, 2, 4, 5, q.POS_FILIAL_ID, 6;
END;

-- The servicings (with PRETURN = 1 also the returns) of the cards serviced
-- at least PNUM_TRN times on one day at one outlet, or with P_ALLTRN = 1 at
-- all outlets together, counting only the servicings within the period; with P_CLIENT_FILTER = 1 only the clients listed
-- under TEMPORARY_TABLES_PACK.C$_REP_STAT_CLIENT.
FUNCTION GET_CARD_TRN_DAY(PNUM_TRN IN FLOAT, PRETURN IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                          P_ALLTRN IN FLOAT, P_CLIENT_FILTER IN FLOAT) RETURN CURSOR
BEGIN
  -- The counts of a card's servicings on a day, at the outlet and at all
  -- outlets, are taken in one pass over the period's servicings.
  RETURN SELECT TRUNC(t.DATEOF) AS DATE_JOIN, k.GRAFNUM AS GRAF_NUM, p.NAME AS POS_FULL_NAME, t.DATEOF,
                k.OWNER, t.ID_SERVICE, s.NAME AS SERVICE_NAME,
                CASE t.OPERATION WHEN 1 THEN 'Обслуживание' ELSE 'Возврат' END AS OPERATION, t.AMOUNT,
                t.BEFORE_PRICE, t.BEFORE_SUMPRICE, t.AFTER_PRICE, t.AFTER_DISCOUNT, t.AFTER_SUMPRICE,
                c.NAME AS NAME_CLIENT,
                CAST(t.ID_EMITENT AS VARCHAR(10)) || '.' || CAST(t.ID_POS AS VARCHAR(10)) AS POS_KEY
         FROM (SELECT d.*,
                      COUNT(*) OVER (PARTITION BY d.ID_CARD, d.TRN_DAY) AS DAY_COUNT,
                      COUNT(*) OVER (PARTITION BY d.ID_CARD, d.TRN_DAY, d.ID_EMITENT, d.ID_POS) AS POS_COUNT
               FROM (SELECT x.ID, x.DATEOF, TRUNC(x.DATEOF) AS TRN_DAY, x.OPERATION, x.ID_CARD, x.ID_CLIENT,
                            x.ID_EMITENT, x.ID_POS, x.ID_SERVICE, x.AMOUNT, x.BEFORE_PRICE, x.BEFORE_SUMPRICE,
                            x.AFTER_PRICE, x.AFTER_DISCOUNT, x.AFTER_SUMPRICE
                     FROM TRN x
                     WHERE x.DATEOF >= :PDATEOFSTART AND x.DATEOF <= :PDATEOFEND
                       AND (x.OPERATION = 1 OR NVL(:PRETURN, 0) = 1 AND x.OPERATION = 4)) d) t
         JOIN CARD k ON k.ID = t.ID_CARD
         JOIN CLIENT c ON c.ID = t.ID_CLIENT
         JOIN SERVICE s ON s.ID = t.ID_SERVICE
         JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
         WHERE CASE WHEN NVL(:P_ALLTRN, 0) = 1 THEN t.DAY_COUNT ELSE t.POS_COUNT END >= NVL(:PNUM_TRN, 0)
           AND (NVL(:P_CLIENT_FILTER, 0) = 0
                OR t.ID_CLIENT IN (SELECT l.ID FROM X$TEMP_SECONDARY_ID l
                                   WHERE l.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_CLIENT))
         ORDER BY 1, 2, t.ID_EMITENT, t.ID_POS, t.DATEOF, t.ID;
END;

-- Turnover of the centre's outlets per card type (the category) and
-- service at each price, over the servicings of the terminal shifts opened
-- in the period less their returns; the outlets listed under
-- TEMPORARY_TABLES_PACK.C$_REP_STAT_CAT_TOLIST (their ID_POS) narrow it when
-- listed. MASS is the quantity at a density of 0.76.
PROCEDURE GET_TURNOVER_BY_CATEGORY(P_DATE_OF_START IN DATE, P_DATE_OF_END IN DATE, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT p.ID_POS AS POS_ID, p.NAME AS POS_NAME, CAST(k.CARDTYPE AS VARCHAR(10)) AS CTG_ID,
           'Тип карты ' || CAST(k.CARDTYPE AS VARCHAR(10)) AS CTG_NAME, t.ID_SERVICE AS SRV_ID, s.NAME AS SRV_NAME,
           t.AFTER_PRICE AS PRICEWDISC, ROUND(SUM(t.AMOUNT) * 0.76, 3) AS MASS, ROUND(SUM(t.AMOUNT), 3) AS AMOUNT,
           ROUND(SUM(t.AFTER_SUMPRICE), 2) AS SUMWDISC
    FROM TRN t
    JOIN WORKLINE w ON w.ID = t.ID_WORKLINE
    JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
    JOIN CARD k ON k.ID = t.ID_CARD
    JOIN SERVICE s ON s.ID = t.ID_SERVICE
    WHERE t.OPERATION IN (1, 4) AND t.ID_EMITENT = :PARAM_PACK.EMITENT
      AND w.DATE_OPEN >= :P_DATE_OF_START AND w.DATE_OPEN <= :P_DATE_OF_END
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_SECONDARY_ID x WHERE x.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_CAT_TOLIST)
           OR p.ID_POS IN (SELECT x.ID FROM X$TEMP_SECONDARY_ID x
                           WHERE x.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_STAT_CAT_TOLIST))
    GROUP BY p.ID_POS, p.NAME, k.CARDTYPE, t.ID_SERVICE, s.NAME, t.AFTER_PRICE
    ORDER BY p.ID_POS, k.CARDTYPE, MIN(t.DATEOF), t.ID_SERVICE, t.AFTER_PRICE;
END;

-- The questions of the questionnaires.
FUNCTION GET_FORM_QUESTION RETURN CURSOR
BEGIN
  RETURN SELECT q.ID_QUESTION, q.ID_FORM, q.QUESTION FROM FORM_QUESTION q ORDER BY q.ID_FORM, q.ID_QUESTION;
END;

-- The answers to a question: each answer with its share of the answers in
-- per cent and its number.
PROCEDURE GET_FORM(P_ID_QUESTION IN FLOAT, P_ID_FORM IN FLOAT, RESULT OUT CURSOR)
BEGIN
  OPEN RESULT FOR
    SELECT a.ANSWER, ROUND(100.0 * COUNT(*) / (SELECT COUNT(*) FROM FORM_ANSWER t
                                             WHERE t.ID_FORM = :P_ID_FORM AND t.ID_QUESTION = :P_ID_QUESTION), 2)
             AS PERCENT,
           COUNT(*) AS AMOUNT
    FROM FORM_ANSWER a
    WHERE a.ID_FORM = :P_ID_FORM AND a.ID_QUESTION = :P_ID_QUESTION
    GROUP BY a.ANSWER
    ORDER BY a.ANSWER;
END;

-- Every respondent's answer to a question.
PROCEDURE GET_ANSWER(P_ID_QUESTION IN FLOAT, P_ID_FORM IN FLOAT, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT a.ANSWER, c.ID AS ID_RESPONDENT, c.NAME AS RESPONDENT
    FROM FORM_ANSWER a
    JOIN CLIENT c ON c.ID = a.ID_CLIENT
    WHERE a.ID_FORM = :P_ID_FORM AND a.ID_QUESTION = :P_ID_QUESTION
    ORDER BY c.ID;
END;

-- Every client with the answer to a question (empty without one) and, for
-- a client without servicings in the period, NOT_TRN. CLIENT_TYPE 2 firms.
PROCEDURE GET_CLN_MAIL_OR_NOT_TRN(P_DATE_OF_START IN DATE, P_DATE_OF_END IN DATE, P_ID_QUESTION IN FLOAT,
                                  P_ID_FORM IN FLOAT, P_ANSWER IN VARCHAR2, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT CASE WHEN c.WHO = 1 THEN 2 ELSE 3 END AS CLIENT_TYPE, c.ID AS CLIENT_ID, c.NAME AS CLIENT_NAME,
           COALESCE((SELECT a.ANSWER FROM FORM_ANSWER a WHERE a.ID_CLIENT = c.ID AND a.ID_FORM = :P_ID_FORM
                                                          AND a.ID_QUESTION = :P_ID_QUESTION), '') AS ANSWER,
           CASE WHEN EXISTS (SELECT 1 FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.OPERATION = 1
                                                   AND t.DATEOF >= :P_DATE_OF_START AND t.DATEOF <= :P_DATE_OF_END)
                THEN '' ELSE 'Нет обслуживаний' END AS NOT_TRN
    FROM CLIENT c
    ORDER BY 1, c.ID;
END;

-- Cards not serviced since P_DATE_OF less P_PERIOD_LENGTH days, months or
-- years (P_PERIOD_MEASUREMENT "D", "M", "Y"), with P_USE_DATE_BEGIN = 1
-- only those last serviced on or after P_DATE_BEGIN; their non-zero purses
-- with the value at the service's latest outlet price (the money service at
-- 1). TYPE_CARD 1 cards not active (blocked), 0 active; WHO 2 firms.
PROCEDURE GET_CARD_WITHOUT_TRN_2(P_DATE_OF IN DATE, P_PERIOD_LENGTH IN FLOAT, P_PERIOD_MEASUREMENT IN VARCHAR2,
                                 P_DATE_BEGIN IN DATE, P_USE_DATE_BEGIN IN FLOAT, P_GROUP IN FLOAT, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT q.TYPE_CARD, q.WHO, q.ID_CLIENT, q.CLIENT_NAME, q.GRAFNUM, q.STATE, q.SERVICE, q.BALANCE, q.PRICE,
           ROUND(q.BALANCE * q.PRICE, 2) AS BALANCE_SUM, q.DATE_OF
    FROM (SELECT CASE WHEN k.STATE = 0 THEN 0 ELSE 1 END AS TYPE_CARD, CASE WHEN c.WHO = 1 THEN 2 ELSE 3 END AS WHO,
                 c.ID AS ID_CLIENT, c.NAME AS CLIENT_NAME, k.GRAFNUM,
                 CASE k.STATE WHEN 0 THEN 'Активна' ELSE 'Заблокирована' END AS STATE, s.NAME AS SERVICE,
                 p.BALANCE,
                 CASE WHEN p.ID_SERVICE = 1 THEN 1 ELSE COALESCE(lp.PRICE, 1) END AS PRICE,
                 (SELECT MAX(t.DATEOF) FROM TRN t WHERE t.ID_CARD = k.ID AND t.OPERATION = 1) AS DATE_OF
          FROM PURSE p
          JOIN CARD k ON k.ID = p.ID_CARD
          JOIN CLIENT c ON c.ID = k.ID_CLIENT
          JOIN SERVICE s ON s.ID = p.ID_SERVICE
          -- Each service's price: the highest of the outlets' prices set on
          -- its latest date, worked out once for all purses.
          LEFT JOIN (SELECT pp.ID_SERVICE, MAX(pp.PRICE) AS PRICE
                     FROM POS_PRICE pp
                     JOIN (SELECT ID_SERVICE, MAX(DATE_FROM) AS DATE_FROM FROM POS_PRICE GROUP BY ID_SERVICE) lf
                       ON lf.ID_SERVICE = pp.ID_SERVICE AND lf.DATE_FROM = pp.DATE_FROM
                     GROUP BY pp.ID_SERVICE) lp ON lp.ID_SERVICE = p.ID_SERVICE
          WHERE p.BALANCE <> 0 AND k.STATE <> 2) q
    WHERE (q.DATE_OF IS NULL
           OR q.DATE_OF < CASE :P_PERIOD_MEASUREMENT WHEN 'D' THEN :P_DATE_OF - :P_PERIOD_LENGTH
                                                     WHEN 'Y' THEN ADD_MONTHS(:P_DATE_OF, -12 * :P_PERIOD_LENGTH)
                                                     ELSE ADD_MONTHS(:P_DATE_OF, -:P_PERIOD_LENGTH) END)
      AND (NVL(:P_USE_DATE_BEGIN, 0) = 0 OR q.DATE_OF >= :P_DATE_BEGIN)
    ORDER BY q.TYPE_CARD, q.WHO, q.ID_CLIENT, q.GRAFNUM, q.SERVICE;
END;
