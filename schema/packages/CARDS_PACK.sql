-- The card reports' functions over one card, named by its graphic number
-- (PGRAF_NUM, a number of 16 digits: compared as the card's text). The
-- turnovers read the servicings and returns of V_SERVICING_TRN, so that a
-- client's cards add up to the client's turnover in the general reports;
-- the period is taken as given, to the second.
PACKAGE CARDS_PACK;

-- The card's purses with a day limit: the service purses (currency id the
-- service id) and the bonus purse (currency id 0).
FUNCTION GET_CARD_INFO(PGRAF_NUM IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT q.ID_CURRENCY, q.CURRENCY, q.SCHEME, q.BALANCE, q.DAY_LIMIT, q.TYPE_LIMIT
         FROM (SELECT p.ID_SERVICE AS ID_CURRENCY, s.NAME || ' (' || s.MEASUREMENT || ')' AS CURRENCY,
                      CASE WHEN s.IS_MONEY = 1 THEN 'Денежная' ELSE 'Количественная' END AS SCHEME,
                      p.BALANCE, COALESCE(p.LIMIT_DAY, 0) AS DAY_LIMIT, 'Сут' AS TYPE_LIMIT
               FROM PURSE p
               JOIN CARD k ON k.ID = p.ID_CARD
               JOIN SERVICE s ON s.ID = p.ID_SERVICE
               WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
               UNION ALL
               SELECT 0 AS ID_CURRENCY, 'Бонусы' AS CURRENCY, 'Бонусная' AS SCHEME, b.BALANCE,
                      b.LIMIT_DAY AS DAY_LIMIT, 'Сут' AS TYPE_LIMIT
               FROM CARD_BONUS_PURSE b
               JOIN CARD k ON k.ID = b.ID_CARD
               WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))) q
         ORDER BY q.ID_CURRENCY;
END;

-- The purses as GET_CARD_INFO, with the card's client and PIN code.
FUNCTION GET_CARD_ROLLINFO(PGRAF_NUM IN FLOAT, P_CLIENT_NAME OUT VARCHAR2, P_PIN_CODE OUT VARCHAR2) RETURN CURSOR
BEGIN
  P_CLIENT_NAME := (SELECT c.NAME FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT
                    WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20)));
  P_PIN_CODE := (SELECT p.PIN_CODE FROM CARD k JOIN CARD_PIN p ON p.ID_CARD = k.ID
                 WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20)));
  RETURN SELECT q.ID_CURRENCY, q.CURRENCY, q.SCHEME, q.BALANCE, q.DAY_LIMIT, q.TYPE_LIMIT
         FROM (SELECT p.ID_SERVICE AS ID_CURRENCY, s.NAME || ' (' || s.MEASUREMENT || ')' AS CURRENCY,
                      CASE WHEN s.IS_MONEY = 1 THEN 'Денежная' ELSE 'Количественная' END AS SCHEME,
                      p.BALANCE, COALESCE(p.LIMIT_DAY, 0) AS DAY_LIMIT, 'Сут' AS TYPE_LIMIT
               FROM PURSE p
               JOIN CARD k ON k.ID = p.ID_CARD
               JOIN SERVICE s ON s.ID = p.ID_SERVICE
               WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
               UNION ALL
               SELECT 0 AS ID_CURRENCY, 'Бонусы' AS CURRENCY, 'Бонусная' AS SCHEME, b.BALANCE,
                      b.LIMIT_DAY AS DAY_LIMIT, 'Сут' AS TYPE_LIMIT
               FROM CARD_BONUS_PURSE b
               JOIN CARD k ON k.ID = b.ID_CARD
               WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))) q
         ORDER BY q.ID_CURRENCY;
END;

-- The card's state changes, oldest first; P_DATAFORSYSDATE 1: the last only.
FUNCTION GET_CARD_HISTORY(PGRAF_NUM IN FLOAT, P_DATAFORSYSDATE IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT h.DATEOF, h.OPERATION, c.NAME AS CLIENT_NAME, h.INFO
         FROM CARD_STATE_HISTORY h
         JOIN CARD k ON k.ID = h.ID_CARD
         JOIN CLIENT c ON c.ID = h.ID_CLIENT
         WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
           AND (COALESCE(:P_DATAFORSYSDATE, 0) = 0
                OR h.ID = (SELECT MAX(l.ID) FROM CARD_STATE_HISTORY l WHERE l.ID_CARD = h.ID_CARD))
         ORDER BY h.DATEOF, h.ID;
END;

-- The card's servicings and returns of the period. PSORT "POS", "SERVICE"
-- or "DATE" orders them (SORT_ORDER is the key); P_IS_HOLDER_HISTORY 1: the
-- holder of the day, else the card's holder; P_ONLINE_TRN_TYPE 2 (online
-- ones not confirmed) finds none, as the centre confirms every one.
FUNCTION GET_CARD_TRN(PGRAF_NUM IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SEPARATE_FIX_PRICE IN FLOAT,
                      PSORT IN VARCHAR2, P_IS_HOLDER_HISTORY IN FLOAT, P_ONLINE_TRN_TYPE IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT CASE :PSORT WHEN 'POS' THEN v.POS_NAME WHEN 'SERVICE' THEN v.SERVICE_NAME ELSE '' END AS SORT_ORDER,
                v.DATEOF, v.POS_NAME AS POS_FULL_NAME, v.SERVICE_NAME, v.OPERATION, v.AMOUNT, v.BEFORE_PRICE,
                v.BEFORE_SUMPRICE, v.AFTER_PRICE, v.AFTER_DISCOUNT, v.AFTER_SUMPRICE,
                CASE WHEN COALESCE(:P_IS_HOLDER_HISTORY, 0) = 1
                     THEN COALESCE((SELECT h.OWNER FROM CARD_HOLDER_HISTORY h
                                    WHERE h.ID_CARD = v.ID_CARD
                                      AND h.DATE_FROM = (SELECT MAX(m.DATE_FROM) FROM CARD_HOLDER_HISTORY m
                                                         WHERE m.ID_CARD = v.ID_CARD AND m.DATE_FROM <= v.DATEOF)),
                                   v.OWNER)
                     ELSE v.OWNER END AS CARD_HOLDER,
                v.POS_ADDRESS, v.ID_SERVICE,
                CASE WHEN COALESCE(:P_SEPARATE_FIX_PRICE, 0) = 1 THEN v.IS_FIX_PRICE ELSE 0 END AS SEL
         FROM V_SERVICING_TRN v
         WHERE v.GRAF_NUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
           AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
         ORDER BY SORT_ORDER, v.DATEOF, v.ID;
END;

-- The card's turnover of the period by service.
FUNCTION GET_CARD_SERVICE_BALANCE(PGRAF_NUM IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT v.ID_SERVICE, MIN(v.SERVICE) AS SERVICE, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(v.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, ROUND(SUM(v.AFTER_DISCOUNT), 2) AS DISCONT,
                ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
         FROM V_SERVICING_TRN v
         WHERE v.GRAF_NUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
         GROUP BY v.ID_SERVICE
         ORDER BY v.ID_SERVICE;
END;

-- The card's client and its owner's import id (the client's id here).
PROCEDURE GET_CARD_WHO(PGRAF_NUM IN FLOAT, P_CARD_CLIENT OUT VARCHAR2, P_OWNER_ID_IMP OUT FLOAT)
BEGIN
  SELECT c.NAME, c.ID INTO P_CARD_CLIENT, P_OWNER_ID_IMP
  FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT
  WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20));
END;

-- The card's turnover of the period by service and price.
FUNCTION GET_CARD_PRICE_BALANCE(PGRAF_NUM IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT MIN(v.SERVICE) AS SERVICE, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT, v.BEFORE_PRICE,
                ROUND(SUM(v.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, v.AFTER_PRICE AS PRICE,
                ROUND(SUM(v.AFTER_DISCOUNT), 2) AS DISCONT, ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE,
                v.ID_SERVICE AS ID_USLUGI
         FROM V_SERVICING_TRN v
         WHERE v.GRAF_NUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
         GROUP BY v.ID_SERVICE, v.BEFORE_PRICE, v.AFTER_PRICE
         ORDER BY v.ID_SERVICE, v.BEFORE_PRICE, v.AFTER_PRICE;
END;

-- The card's e-mail addresses (a comma list).
PROCEDURE UPD_EMAIL(PGRAF_NUM IN FLOAT, PE_MAIL IN VARCHAR2)
BEGIN
  UPDATE CARD SET E_MAIL = :PE_MAIL WHERE GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20));
END;

-- The card's turnover of the period by outlet and service; PSORT "POS" or
-- "SERVICE" names the second grouping (SORT_ORDER).
FUNCTION GET_CARD_POS_BALANCE(PGRAF_NUM IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE, PSORT IN VARCHAR2)
  RETURN CURSOR
BEGIN
  RETURN SELECT CASE WHEN :PSORT = 'SERVICE' THEN MIN(v.SERVICE) ELSE v.POS_NAME END AS SORT_ORDER,
                v.POS_NAME, v.ID_SERVICE, MIN(v.SERVICE) AS SERVICE, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(v.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, ROUND(SUM(v.AFTER_DISCOUNT), 2) AS DISCONT,
                ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
         FROM V_SERVICING_TRN v
         WHERE v.GRAF_NUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
         GROUP BY v.POS_NAME, v.ID_SERVICE
         ORDER BY SORT_ORDER, v.POS_NAME, v.ID_SERVICE;
END;

-- The card's servicings of the period by service with their number.
FUNCTION GET_CARD_SERVICE_BALANCE_2(PGRAF_NUM IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT MIN(v.SERVICE) AS SERVICE_NAME, COUNT(*) AS SRV_AMOUNT, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE, v.ID_SERVICE
         FROM V_SERVICING_TRN v
         WHERE v.GRAF_NUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
         GROUP BY v.ID_SERVICE
         ORDER BY v.ID_SERVICE;
END;

-- Every operation of the card within the period: servicings, returns,
-- top-ups and write-offs of the money purse, quantities and sums signed by
-- their direction (what comes onto the card positive: top-ups and returns;
-- what goes off it negative: servicings and write-offs); the report turns
-- them by the issuer's MARK as its legend says. P_ONLY_REALIZED_OP 1 keeps the servicings and returns;
-- P_ONLINE_TRN_TYPE 1 keeps the confirmed ones (all of them), 2 the online
-- ones not confirmed (none: the centre confirms every one).
FUNCTION GET_CARD_OPERATION(PGRAF_NUM IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_ONLY_REALIZED_OP IN FLOAT,
                            P_ONLINE_TRN_TYPE IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT cu.NAME AS CURRENCY, t.DATEOF, p.NAME || ', ' || p.ADRES AS POS_FULL_NAME,
                CASE t.OPERATION WHEN 1 THEN 'Обслуживание' WHEN 2 THEN 'Пополнение' WHEN 3 THEN 'Списание'
                                 ELSE 'Возврат' END AS OPERATION,
                CASE WHEN t.IS_ONLINE = 1 THEN 'Online' ELSE 'Offline' END AS SCHEME,
                t.ID_SERVICE, s.NAME AS SERVICE, d.DIR * t.AMOUNT AS AMOUNT, t.AFTER_PRICE AS PRICE,
                d.DIR * t.BEFORE_SUMPRICE AS BEFORE_SUMPRICE, d.DIR * t.AFTER_DISCOUNT AS DISCONT,
                d.DIR * t.AFTER_SUMPRICE AS AFTER_SUMPRICE, t.IS_FIX_PRICE AS SEL
         FROM TRN t
         JOIN (SELECT 1 AS OPERATION, -1 AS DIR UNION ALL SELECT 2, 1 UNION ALL SELECT 3, -1
               UNION ALL SELECT 4, -1) d ON d.OPERATION = t.OPERATION
         JOIN CARD k ON k.ID = t.ID_CARD
         JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
         JOIN SERVICE s ON s.ID = t.ID_SERVICE
         JOIN CURRENCY cu ON cu.ID = t.ID_CURRENCY
         WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
           AND t.DATEOF >= :PDATEOFSTART AND t.DATEOF <= :PDATEOFEND
           AND (COALESCE(:P_ONLY_REALIZED_OP, 0) = 0 OR t.OPERATION IN (1, 4))
           AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
         ORDER BY cu.NAME, t.DATEOF, t.ID;
END;

-- The card's purses with their balances at the start and the end of the
-- period and what was served from them, from every purse's moves (a goods
-- purse's servicings as V_GOODS_SERVICING gives them), as the client reports
-- count them.
PROCEDURE GET_CARD_IN_OUT_BALANCE(PGRAF_NUM IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
  SELECT k.GRAFNUM AS GRAF_NUM, p.ID_SERVICE, s.NAME || ' (' || s.MEASUREMENT || ')' AS SERVICE,
         ROUND(p.BALANCE - (COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                                      WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                        AND m.DATEOF >= :PDATEOFSTART), 0)
                            + COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m
                                        WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                          AND m.DATEOF >= :PDATEOFSTART), 0)), 2) AS IN_BALANCE,
         ROUND(COALESCE((SELECT SUM(CASE WHEN p.ID_SERVICE = 1 THEN v.AFTER_SUMPRICE ELSE v.AMOUNT END)
                         FROM V_SERVICING_TRN v
                         WHERE v.ID_CARD = k.ID AND p.ID_SERVICE = 1
                           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND), 0)
                         + COALESCE((SELECT SUM(g.AMOUNT) FROM V_GOODS_SERVICING g
                           WHERE g.ID_CARD = k.ID AND g.ID_SERVICE = p.ID_SERVICE
                           AND g.DATEOF >= :PDATEOFSTART AND g.DATEOF <= :PDATEOFEND), 0), 3) AS SERVED_C,
         ROUND(p.BALANCE - (COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                                      WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                        AND m.DATEOF > :PDATEOFEND), 0)
                            + COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m
                                        WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                          AND m.DATEOF > :PDATEOFEND), 0)), 2) AS OUT_BALANCE
  FROM CARD k
  JOIN PURSE p ON p.ID_CARD = k.ID
  JOIN SERVICE s ON s.ID = p.ID_SERVICE
  WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
  ORDER BY p.ID_SERVICE;
END;

-- The same with the card's postponed top-ups (ОП) and write-offs (ОС) of
-- the purse's service created by the period's end and still formed or sent
-- (CARD_OP), apart by whether their validity ended before the period's end
-- (overdue) or not.
PROCEDURE GET_CARD_IN_OUT_BALANCE2(PGRAF_NUM IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
  SELECT p.ID_SERVICE, s.NAME || ' (' || s.MEASUREMENT || ')' AS SERVICE,
         ROUND(p.BALANCE - (COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                                      WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                        AND m.DATEOF >= :PDATEOFSTART), 0)
                            + COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m
                                        WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                          AND m.DATEOF >= :PDATEOFSTART), 0)), 2) AS IN_BALANCE,
         ROUND(COALESCE((SELECT SUM(CASE WHEN p.ID_SERVICE = 1 THEN v.AFTER_SUMPRICE ELSE v.AMOUNT END)
                         FROM V_SERVICING_TRN v
                         WHERE v.ID_CARD = k.ID AND p.ID_SERVICE = 1
                           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND), 0)
                         + COALESCE((SELECT SUM(g.AMOUNT) FROM V_GOODS_SERVICING g
                           WHERE g.ID_CARD = k.ID AND g.ID_SERVICE = p.ID_SERVICE
                           AND g.DATEOF >= :PDATEOFSTART AND g.DATEOF <= :PDATEOFEND), 0), 3) AS SERVED_C,
         ROUND(p.BALANCE - (COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                                      WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                        AND m.DATEOF > :PDATEOFEND), 0)
                            + COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m
                                        WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                          AND m.DATEOF > :PDATEOFEND), 0)), 2) AS OUT_BALANCE,
         ROUND(COALESCE(o.FORMED_OVERDUE, 0), 2) AS FORMED_OVERDUE,
         ROUND(COALESCE(o.FORMED_NOT_OVERDUE, 0), 2) AS FORMED_NOT_OVERDUE,
         ROUND(COALESCE(o.SENT_OVERDUE, 0), 2) AS SENT_OVERDUE,
         ROUND(COALESCE(o.SENT_NOT_OVERDUE, 0), 2) AS SENT_NOT_OVERDUE,
         ROUND(COALESCE(o.FORMED_OVERDUE_OS, 0), 2) AS FORMED_OVERDUE_OS,
         ROUND(COALESCE(o.FORMED_NOT_OVERDUE_OS, 0), 2) AS FORMED_NOT_OVERDUE_OS,
         ROUND(COALESCE(o.SENT_OVERDUE_OS, 0), 2) AS SENT_OVERDUE_OS,
         ROUND(COALESCE(o.SENT_NOT_OVERDUE_OS, 0), 2) AS SENT_NOT_OVERDUE_OS
  FROM CARD k
  JOIN PURSE p ON p.ID_CARD = k.ID
  JOIN SERVICE s ON s.ID = p.ID_SERVICE
  LEFT JOIN (SELECT x.ID_CARD, x.ID_SERVICE,
                SUM(CASE WHEN x.KIND = 0 AND x.STATE = 0 AND x.END_PERIOD < :PDATEOFEND THEN x.INITIAL_SUMM END) AS FORMED_OVERDUE,
                SUM(CASE WHEN x.KIND = 0 AND x.STATE = 0 AND x.END_PERIOD >= :PDATEOFEND THEN x.INITIAL_SUMM END) AS FORMED_NOT_OVERDUE,
                SUM(CASE WHEN x.KIND = 0 AND x.STATE = 1 AND x.END_PERIOD < :PDATEOFEND THEN x.INITIAL_SUMM END) AS SENT_OVERDUE,
                SUM(CASE WHEN x.KIND = 0 AND x.STATE = 1 AND x.END_PERIOD >= :PDATEOFEND THEN x.INITIAL_SUMM END) AS SENT_NOT_OVERDUE,
                SUM(CASE WHEN x.KIND = 1 AND x.STATE = 0 AND x.END_PERIOD < :PDATEOFEND THEN x.INITIAL_SUMM END) AS FORMED_OVERDUE_OS,
                SUM(CASE WHEN x.KIND = 1 AND x.STATE = 0 AND x.END_PERIOD >= :PDATEOFEND THEN x.INITIAL_SUMM END) AS FORMED_NOT_OVERDUE_OS,
                SUM(CASE WHEN x.KIND = 1 AND x.STATE = 1 AND x.END_PERIOD < :PDATEOFEND THEN x.INITIAL_SUMM END) AS SENT_OVERDUE_OS,
                SUM(CASE WHEN x.KIND = 1 AND x.STATE = 1 AND x.END_PERIOD >= :PDATEOFEND THEN x.INITIAL_SUMM END) AS SENT_NOT_OVERDUE_OS
             FROM CARD_OP x
             JOIN CARD xk ON xk.ID = x.ID_CARD
             WHERE xk.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
               AND x.STATE IN (0, 1) AND x.CREATE_TIME <= :PDATEOFEND
             GROUP BY x.ID_CARD, x.ID_SERVICE) o ON o.ID_CARD = k.ID AND o.ID_SERVICE = p.ID_SERVICE
  WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
  ORDER BY p.ID_SERVICE;
END;

-- The card's returns within the period: P_TYPE_TRN 1 those credited to the
-- client's account (at other issuers' outlets), 2 those credited back to
-- the card (at the centre's own outlets), 3 all; P_ONLINE_TRN_TYPE as for
-- the operations. Quantities and sums are signed as the servicings are
-- (V_SERVICING_TRN): a return is money coming back, so it has the sign of
-- an income.
FUNCTION GET_TRN_RETURN(PGRAF_NUM IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_TYPE_TRN IN FLOAT,
                        P_ONLINE_TRN_TYPE IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT t.DATEOF, s.NAME || ' (' || s.MEASUREMENT || ')' AS SERVICE_NAME,
                CASE WHEN e.IS_OWN = 1 THEN 'Возврат на карту' ELSE 'Возврат на счет' END AS OPERATION,
                m.SGN * t.AMOUNT AS AMOUNT, t.BEFORE_PRICE, m.SGN * t.BEFORE_SUMPRICE AS BEFORE_SUMPRICE,
                t.AFTER_PRICE, m.SGN * t.AFTER_DISCOUNT AS AFTER_DISCOUNT, m.SGN * t.AFTER_SUMPRICE AS AFTER_SUMPRICE,
                t.IS_FIX_PRICE AS SEL, t.ID_SERVICE
         FROM TRN t
         JOIN CARD k ON k.ID = t.ID_CARD
         JOIN EMITENT e ON e.ID = t.ID_EMITENT
         JOIN SERVICE s ON s.ID = t.ID_SERVICE
         CROSS JOIN (SELECT CASE WHEN o.MARK <> 0 THEN -1 ELSE 1 END AS SGN
                     FROM EMITENT o
                     WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) m
         WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20)) AND t.OPERATION = 4
           AND t.DATEOF >= :PDATEOFSTART AND t.DATEOF <= :PDATEOFEND
           AND (COALESCE(:P_TYPE_TRN, 3) = 3 OR (:P_TYPE_TRN = 2 AND e.IS_OWN = 1) OR (:P_TYPE_TRN = 1 AND e.IS_OWN <> 1))
           AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
         ORDER BY t.DATEOF, t.ID;
END;

-- The card's PIN envelope: its PIN, the online PIN of an online card, the
-- client and the issuing firm.
FUNCTION GET_CARD_PIN(PGRAPH_NUM IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT p.PIN_CODE AS PIN_COD, k.GRAFNUM AS GR_NOMER, c.NAME AS CLIENT_NAME, e.FIRM_NAME AS EMT_FIRM_NAME,
                o.PIN_CODE AS PIN_COD_ONLINE
         FROM CARD k
         JOIN CARD_PIN p ON p.ID_CARD = k.ID
         JOIN CLIENT c ON c.ID = k.ID_CLIENT
         JOIN EMITENT e ON e.ID = c.ID_EMITENT
         LEFT JOIN CARD_PIN_ONLINE o ON o.ID_CARD = k.ID
         WHERE k.GRAFNUM = CAST(CAST(:PGRAPH_NUM AS BIGINT) AS VARCHAR(20));
END;

-- The purses of the card for its acceptance act, one row per purse, with
-- the card's client (its key CLIENT_ID and WHO), state, PIN codes and
-- contract, the issuer's short name and city (the setting EMITENT_CITY).
-- SCHEME_TYPE 2: a purse with a day limit, 1: a balance purse; LIMIT_KIND 1:
-- the card's own (monthly) limit, 0 the public one.
FUNCTION ACCEPTANCE_REPORT(P_GRAF_NUMBER IN FLOAT, P_SHOW_LIMIT_KIND IN FLOAT, P_PRINT_CONTRACT_TYPE IN FLOAT,
                           P_PURSE_DETAILS IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT p.ID_SERVICE AS SERVICE_ID, s.NAME || ' (' || s.MEASUREMENT || ')' AS SERVICE_NAME,
                k.DATA_VYDACHI AS DATE_RECEIVED, COALESCE(p.LIMIT_DAY, 0) AS SERVICE_LIMIT,
                k.OWNER AS CARD_HOLDER, c.NAME AS CLIENT_NAME, c.ID AS CLIENT_ID, c.WHO,
                COALESCE((SELECT MAX(h.DATEOF) FROM CARD_STATE_HISTORY h WHERE h.ID_CARD = k.ID), k.DATA_VYDACHI)
                  AS "CURRENT_DATE",
                CASE k.STATE WHEN 0 THEN 'Активна' WHEN 1 THEN 'Заблокирована' ELSE 'Изъята' END AS NAME_STATE,
                CASE WHEN p.LIMIT_DAY IS NULL THEN '' ELSE 'Сут' END AS TYPE_LIMIT,
                c.DOGOVOR AS DOGOVOR_CLIENT,
                CASE WHEN p.LIMIT_DAY IS NULL THEN 1 ELSE 2 END AS SCHEME_TYPE,
                CASE WHEN s.IS_MONEY = 1 THEN 'Денежная' ELSE 'Количественная' END AS SCHEME_NAME,
                p.BALANCE AS AMOUNT_PURSE,
                CASE WHEN p.LIMIT_MONTH IS NULL THEN 0 ELSE 1 END AS LIMIT_KIND,
                pin.PIN_CODE AS PIN_COD, o.PIN_CODE AS PIN_COD_ONLINE,
                k.GRAFNUM AS GRAF_NUMBER, e.SHORT_NAME AS SHORT_EM_FIRM_NAME,
                COALESCE((SELECT VALUE FROM SETTING WHERE NAME = 'EMITENT_CITY'), '') AS CITY_NAME
         FROM CARD k
         JOIN CLIENT c ON c.ID = k.ID_CLIENT
         JOIN PURSE p ON p.ID_CARD = k.ID
         JOIN SERVICE s ON s.ID = p.ID_SERVICE
         JOIN EMITENT e ON e.ID = (SELECT MIN(m.ID) FROM EMITENT m WHERE m.IS_OWN = 1)
         LEFT JOIN CARD_PIN pin ON pin.ID_CARD = k.ID
         LEFT JOIN CARD_PIN_ONLINE o ON o.ID_CARD = k.ID
         WHERE k.GRAFNUM = CAST(CAST(:P_GRAF_NUMBER AS BIGINT) AS VARCHAR(20))
         ORDER BY p.ID_SERVICE;
END;

-- The number of a new numbered act. The increment takes the counter row's
-- lock, held by the call's own transaction until the number is read back,
-- so two operators never draw one number.
FUNCTION GET_ACT_NUM RETURN FLOAT
BEGIN
  UPDATE CARD_ACT_COUNTER SET LAST_NUM = LAST_NUM + 1 WHERE ID = 1;
  RETURN (SELECT LAST_NUM FROM CARD_ACT_COUNTER WHERE ID = 1);
END;

-- Journals a numbered act with its workbook; the journal entry's ID, which
-- is the act's number: unique, so a number stored twice fails and two
-- operators storing at once never contend for one ID.
FUNCTION ADD_ACT_FILE(P_CLIENT_ID IN FLOAT, P_WHO IN FLOAT, P_AMOUNT_CARDS IN FLOAT, P_COMMENTARY IN VARCHAR2,
                      P_REPORT_FILE_NAME IN VARCHAR2, P_ACT_NUMBER IN FLOAT, P_GOODS_INVOICE_NUM IN VARCHAR2,
                      P_GOODS_INVOICE_DATE IN DATE, P_REPORT_FILE IN BLOB) RETURN FLOAT
BEGIN
  INSERT INTO CARD_ACT_JOURNAL (ID, ACT_NUM, DATEOF, ID_CLIENT, COMMENTS, FILE_NAME, WHO, AMOUNT_CARDS,
                                GOODS_INVOICE_NUM, GOODS_INVOICE_DATE, REPORT_FILE)
  VALUES (:P_ACT_NUMBER, :P_ACT_NUMBER, SYSDATE, :P_CLIENT_ID, :P_COMMENTARY, :P_REPORT_FILE_NAME, :P_WHO,
          :P_AMOUNT_CARDS, :P_GOODS_INVOICE_NUM, :P_GOODS_INVOICE_DATE, :P_REPORT_FILE);
  RETURN (SELECT ID FROM CARD_ACT_JOURNAL WHERE ACT_NUM = :P_ACT_NUMBER);
END;

-- The online parameters of an online card as of today, one row per purse:
-- the card's type and questions, the week days and hours it serves, the
-- purse's limits (a week is seven days' limit) and balance, and its last
-- transaction (01.01.1900 when it had none). The centre keeps no running
-- online counters: the current use is 0. P_SHOW_INACTIVE_SRV 0 leaves out
-- the services not in use, P_SHOW_LIMIT_ONLY_SRV 1 the purses without a
-- day limit; P_SHOW_LIMIT is the report's own (layout).
PROCEDURE GET_ONLINE_CARD_PARAM(PGRAF_NUM IN FLOAT, P_SHOW_LIMIT IN FLOAT, P_SHOW_INACTIVE_SRV IN FLOAT,
                                P_SHOW_LIMIT_ONLY_SRV IN FLOAT, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
  SELECT CASE k.ONLINE_CARDTYPE WHEN 1 THEN 'A' WHEN 2 THEN 'B' WHEN 3 THEN 'C' WHEN 4 THEN 'D' ELSE 'F' END
           AS ONLINE_CARDTYPE,
         CASE WHEN k.STATE = 0 THEN 'Активна' ELSE 'Не активна' END AS ACTIVE,
         s.NAME AS LIMIT_NAME,
         CASE WHEN k.ONLINE_CARDTYPE IN (1, 2) THEN '+' ELSE '' END AS ASK_PIN,
         CASE WHEN k.ONLINE_CARDTYPE IN (2, 3) THEN '+' ELSE '' END AS ASK_PLATENUM,
         CASE WHEN k.ONLINE_CARDTYPE = 3 THEN '+' ELSE '' END AS ASK_ODOMETER,
         CASE WHEN k.ONLINE_CARDTYPE = 1 THEN '1111100' ELSE '1111111' END AS DAYS,
         CASE WHEN k.ONLINE_CARDTYPE = 1 THEN '07:00' ELSE '00:00' END AS TIME_FROM,
         CASE WHEN k.ONLINE_CARDTYPE = 1 THEN '21:00' ELSE '23:59' END AS TIME_TO,
         0 AS DAILY_CURRENT, 0 AS WEEKLY_CURRENT, 0 AS MONTHLY_CURRENT,
         COALESCE(p.LIMIT_DAY, 0) AS DAILY_LIMIT, COALESCE(p.LIMIT_DAY, 0) * 7 AS WEEKLY_LIMIT,
         COALESCE(p.LIMIT_MONTH, 0) AS MONTHLY_LIMIT,
         CASE WHEN p.LIMIT_DAY IS NULL THEN '' ELSE 'Сумма' END AS LIMIT_AIR,
         0 AS PURSE_OVERDRAFT, p.BALANCE AS PURSE_BALANCE,
         CASE WHEN s.IS_MONEY = 1 THEN 'Денежная' ELSE 'Количеств.' END AS PURSE_SCHEM_NAME,
         COALESCE((SELECT MAX(t.DATEOF) FROM TRN t WHERE t.ID_CARD = k.ID), TO_DATE('01.01.1900', 'DD.MM.YYYY'))
           AS LAST_TRANSACTION,
         p.ID_SERVICE AS SERVICES_ID
  FROM CARD k
  JOIN PURSE p ON p.ID_CARD = k.ID
  JOIN SERVICE s ON s.ID = p.ID_SERVICE
  WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20)) AND k.ONLINE_CARDTYPE IS NOT NULL
    AND (COALESCE(:P_SHOW_INACTIVE_SRV, 0) = 1 OR s.RACTIVE = 1)
    AND (COALESCE(:P_SHOW_LIMIT_ONLY_SRV, 0) = 0 OR p.LIMIT_DAY IS NOT NULL)
  ORDER BY p.ID_SERVICE;
END;

-- The card's purses for the smart card and RFID tag act, as ACCEPTANCE_REPORT
-- gives them, with the card's PIN protection as a flag ("+" when the card
-- has a PIN, never the code), the tank volume of its tags and their number
-- (MIFARE_COUNT).
FUNCTION ACCEPTANCE_REPORT_RFID(P_GRAF_NUMBER IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT p.ID_SERVICE AS SERVICE_ID, s.NAME || ' (' || s.MEASUREMENT || ')' AS SERVICE_NAME,
                k.DATA_VYDACHI AS DATE_RECEIVED, COALESCE(p.LIMIT_DAY, 0) AS SERVICE_LIMIT,
                p.BALANCE AS AMOUNT_PURSE, k.OWNER AS CARD_HOLDER, c.NAME AS CLIENT_NAME, c.ID AS CLIENT_ID, c.WHO,
                COALESCE((SELECT MAX(h.DATEOF) FROM CARD_STATE_HISTORY h WHERE h.ID_CARD = k.ID), k.DATA_VYDACHI)
                  AS "CURRENT_DATE",
                CASE k.STATE WHEN 0 THEN 'Активна' WHEN 1 THEN 'Заблокирована' ELSE 'Изъята' END AS NAME_STATE,
                CASE WHEN p.LIMIT_DAY IS NULL THEN '' ELSE 'Сут' END AS TYPE_LIMIT,
                c.DOGOVOR AS DOGOVOR_CLIENT,
                CASE WHEN EXISTS (SELECT 1 FROM CARD_PIN pin WHERE pin.ID_CARD = k.ID) THEN '+' ELSE '' END AS PIN_COD,
                (SELECT MAX(t.KALVOR_TANK) FROM CARD_RFID_TAG t WHERE t.ID_CARD = k.ID) AS KALVOR_TANK,
                CAST((SELECT COUNT(*) FROM CARD_RFID_TAG t WHERE t.ID_CARD = k.ID) AS VARCHAR(10)) AS MIFARE_COUNT
         FROM CARD k
         JOIN CLIENT c ON c.ID = k.ID_CLIENT
         JOIN PURSE p ON p.ID_CARD = k.ID
         JOIN SERVICE s ON s.ID = p.ID_SERVICE
         WHERE k.GRAFNUM = CAST(CAST(:P_GRAF_NUMBER AS BIGINT) AS VARCHAR(20))
         ORDER BY p.ID_SERVICE;
END;

-- The RFID tags bound to the card, by their ID.
FUNCTION GET_RFID_RESTRICTIONS(P_GRAF_NUMBER IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT t.MIFARE_NUM, t.DAYS, t.TIME_FROM, t.TIME_TO, t.KALVOR_TANK AS RFIDKALVORTANK
         FROM CARD_RFID_TAG t
         JOIN CARD k ON k.ID = t.ID_CARD
         WHERE k.GRAFNUM = CAST(CAST(:P_GRAF_NUMBER AS BIGINT) AS VARCHAR(20))
         ORDER BY t.ID;
END;

-- The card's purses for the card transfer acts, one row per purse, with the
-- card's client (its key CLIENT_ID and WHO), the centre's issuer and its
-- city (the setting EMITENT_CITY), the issuer's expert who hands the cards
-- over (the head), and PIN_ENABLE 1 when the card has a PIN code (never the
-- code). SCHEME_TYPE 2: a purse with a day limit, 1: a balance purse.
FUNCTION GET_ACCEPTANCE_CARD(PGRAPH_NUM IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT k.GRAFNUM AS GR_NOMER, p.ID_SERVICE AS SERVICE_ID, s.NAME AS SERVICE_NAME,
                CASE WHEN s.IS_MONEY = 1 THEN 'Денежная' ELSE 'Количественная' END AS SCHEME,
                COALESCE(p.LIMIT_DAY, 0) AS SERVICE_LIMIT,
                CASE WHEN p.LIMIT_DAY IS NULL THEN '' ELSE ' сут.' END AS TYPE_LIMIT,
                CASE WHEN p.LIMIT_DAY IS NULL THEN 1 ELSE 2 END AS SCHEME_TYPE,
                p.BALANCE AS AMOUNT_PURSE, c.NAME AS CLIENT_NAME, c.ID AS CLIENT_ID, c.WHO,
                e.FIRM_NAME AS EMT_FIRM_NAME,
                COALESCE((SELECT VALUE FROM SETTING WHERE NAME = 'EMITENT_CITY'), '') AS EMT_CITY,
                CASE WHEN EXISTS (SELECT 1 FROM CARD_PIN pin WHERE pin.ID_CARD = k.ID) THEN 1 ELSE 0 END AS PIN_ENABLE,
                COALESCE((SELECT MIN(w.F_I_O) FROM EMPLOYE w WHERE w.OPISANIE_DOLJNOSTI = 'Директор'), '') AS WHO_WORK
         FROM CARD k
         JOIN CLIENT c ON c.ID = k.ID_CLIENT
         JOIN PURSE p ON p.ID_CARD = k.ID
         JOIN SERVICE s ON s.ID = p.ID_SERVICE
         JOIN EMITENT e ON e.ID = (SELECT MIN(o.ID) FROM EMITENT o WHERE o.IS_OWN = 1)
         WHERE k.GRAFNUM = CAST(CAST(:PGRAPH_NUM AS BIGINT) AS VARCHAR(20))
         ORDER BY p.ID_SERVICE;
END;

-- The same for the act of type D cards, whose limits come as ready text:
-- the day limit with its unit, or "без лимита".
FUNCTION ACCEPTANCE_REPORT_TYPE_D(P_GRAF_NUMBER IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT k.GRAFNUM AS GR_NOMER, p.ID_SERVICE AS SERVICE_ID, s.NAME AS SERVICE_NAME,
                c.NAME AS CLIENT_NAME, c.ID AS CLIENT_ID, c.WHO, e.FIRM_NAME AS EMT_FIRM_NAME,
                COALESCE((SELECT VALUE FROM SETTING WHERE NAME = 'EMITENT_CITY'), '') AS EMT_CITY,
                CASE WHEN EXISTS (SELECT 1 FROM CARD_PIN pin WHERE pin.ID_CARD = k.ID) THEN 1 ELSE 0 END AS PIN_ENABLE,
                COALESCE((SELECT MIN(w.F_I_O) FROM EMPLOYE w WHERE w.OPISANIE_DOLJNOSTI = 'Директор'), '') AS WHO_WORK,
                CASE WHEN p.LIMIT_DAY IS NULL THEN 'без лимита'
                     ELSE CAST(CAST(ROUND(p.LIMIT_DAY, 0) AS INTEGER) AS VARCHAR(20)) || ' ' || s.MEASUREMENT || ' в сутки'
                END AS LIMITS
         FROM CARD k
         JOIN CLIENT c ON c.ID = k.ID_CLIENT
         JOIN PURSE p ON p.ID_CARD = k.ID
         JOIN SERVICE s ON s.ID = p.ID_SERVICE
         JOIN EMITENT e ON e.ID = (SELECT MIN(o.ID) FROM EMITENT o WHERE o.IS_OWN = 1)
         WHERE k.GRAFNUM = CAST(CAST(:P_GRAF_NUMBER AS BIGINT) AS VARCHAR(20))
         ORDER BY p.ID_SERVICE;
END;

-- The parameters of a card as of today for the card parameters report: the
-- card's type, activity, questions, week days and hours, then its purses,
-- those with a day limit first (Q_KIND 0: a limit, LIMIT_TYPE "0" by amount
-- for the money purse, "1" by the number of debits for goods), then those
-- without (Q_KIND 2). The centre keeps no running limit counters and no
-- overdrafts: those are 0. Offline cards have no type and ask nothing.
PROCEDURE GET_CARD_PARAM(PGRAF_NUM IN FLOAT, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
  SELECT k.ID AS ID_KARTY,
         CASE WHEN p.LIMIT_DAY IS NULL THEN 2 ELSE 0 END AS Q_KIND,
         CASE k.ONLINE_CARDTYPE WHEN 1 THEN 'A' WHEN 2 THEN 'B' WHEN 3 THEN 'C' WHEN 4 THEN 'D' WHEN 6 THEN 'F'
                                ELSE '' END AS ONLINE_CARDTYPE,
         CASE WHEN k.STATE = 0 THEN 'Активна' ELSE 'Не активна' END AS ACTIVE,
         s.NAME AS LIMIT_NAME,
         CASE WHEN k.ONLINE_CARDTYPE IN (1, 2) THEN '+' ELSE '' END AS ASK_PIN,
         CASE WHEN k.ONLINE_CARDTYPE IN (2, 3) THEN '+' ELSE '' END AS ASK_PLATENUM,
         CASE WHEN k.ONLINE_CARDTYPE = 3 THEN '+' ELSE '' END AS ASK_ODOMETER,
         CASE WHEN k.ONLINE_CARDTYPE IS NULL THEN '' WHEN k.ONLINE_CARDTYPE = 1 THEN '1111100' ELSE '1111111' END
           AS DAYS,
         CASE WHEN k.ONLINE_CARDTYPE = 1 THEN '07:00' ELSE '00:00' END AS TIME_FROM,
         CASE WHEN k.ONLINE_CARDTYPE = 1 THEN '21:00' ELSE '23:59' END AS TIME_TO,
         0 AS DAILY_CURRENT, 0 AS WEEKLY_CURRENT, 0 AS MONTHLY_CURRENT,
         COALESCE(p.LIMIT_DAY, 0) AS DAILY_LIMIT, COALESCE(p.LIMIT_DAY, 0) * 7 AS WEEKLY_LIMIT,
         COALESCE(p.LIMIT_MONTH, 0) AS MONTHLY_LIMIT,
         CASE WHEN p.LIMIT_DAY IS NULL THEN '' ELSE 'Сумма' END AS LIMIT_AIR,
         0 AS PURSE_OVERDRAFT, p.BALANCE AS PURSE_BALANCE,
         CASE WHEN s.IS_MONEY = 1 THEN 'Денежная' ELSE 'Количеств.' END AS PURSE_SCHEM_NAME,
         COALESCE((SELECT MAX(t.DATEOF) FROM TRN t WHERE t.ID_CARD = k.ID), TO_DATE('01.01.1900', 'DD.MM.YYYY'))
           AS LAST_TRANSACTION,
         CASE WHEN k.ONLINE_CARDTYPE IS NULL THEN 0 ELSE 1 END AS CARD_ONLINE,
         p.BALANCE AS PURSE_BALANCE_OFF, COALESCE(p.LIMIT_DAY, 0) AS LIMIT_OFF,
         CASE WHEN p.LIMIT_DAY IS NULL THEN '' ELSE 'Сумма' END AS LIMIT_AIR_OFF,
         CASE WHEN p.LIMIT_DAY IS NULL THEN '' WHEN s.IS_MONEY = 1 THEN '0' ELSE '1' END AS LIMIT_TYPE,
         k.OWNER AS DERJATEL, p.ID_SERVICE AS SERVICES_ID
  FROM CARD k
  JOIN PURSE p ON p.ID_CARD = k.ID
  JOIN SERVICE s ON s.ID = p.ID_SERVICE
  WHERE k.GRAFNUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
  ORDER BY CASE WHEN p.LIMIT_DAY IS NULL THEN 2 ELSE 0 END, p.ID_SERVICE;
END;
