-- Clients' cards and their purses as the client reports list them. A purse
-- is kept per card and service: the money purse (service 1) follows the
-- card's transactions (V_PURSE_MOVE), a goods purse holds litres. The
-- purse's "currency" is its service. Periods are exact date-times.
PACKAGE CARD_BALANCE_PACK;

-- The client's cards; PSORT "CARD" orders them by number, "DATEOF" by the
-- date of withdrawal (cards in use last), each within their state.
FUNCTION GET_CLIENT_CARDS(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PSORT IN VARCHAR2) RETURN CURSOR
BEGIN
  RETURN SELECT v.GRAFNUM, v.STATE, v.CARDTYPE, v.DATA_VYDACHI, v.DATA_IZYATIYA
         FROM V_CARD_CLIENT v
         WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
         ORDER BY v.ID_SOSTOYANYA,
                  CASE WHEN :PSORT = 'DATEOF' THEN (SELECT k.DATA_IZYATIYA FROM CARD k WHERE k.ID = v.ID) END,
                  v.GRAFNUM;
END;

-- The purses of the client's cards with their balances and day limits,
-- for the services of the set REP_AMOUNT_SRV_CRD (every service while the
-- set is empty).
FUNCTION GET_CARD_INFO(PID_CLIENT IN FLOAT, PWHO IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT k.GRAFNUM AS GRAF_NUM, k.OWNER, p.ID_SERVICE AS ID_CURRENCY,
                s.NAME || ' (' || s.MEASUREMENT || ')' AS CURRENCY,
                CASE WHEN p.ID_SERVICE = 1 THEN 'Денежный' ELSE 'Количественный' END AS SCHEME,
                p.BALANCE, COALESCE(p.LIMIT_DAY, 0) AS DAY_LIMIT,
                CASE WHEN p.LIMIT_DAY IS NULL THEN '' ELSE 'Суточный' END AS TYPE_LIMIT
         FROM CARD k
         JOIN CLIENT c ON c.ID = k.ID_CLIENT
         JOIN PURSE p ON p.ID_CARD = k.ID
         JOIN SERVICE s ON s.ID = p.ID_SERVICE
         WHERE k.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
           AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = 'REP_AMOUNT_SRV_CRD')
                OR EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = 'REP_AMOUNT_SRV_CRD' AND x.ID = p.ID_SERVICE))
         ORDER BY k.GRAFNUM, p.ID_SERVICE;
END;

-- The state of the card of the number, as the reports name it.
FUNCTION GET_CARD_LAST_STATE(P_GRAF_NUM IN VARCHAR2) RETURN VARCHAR2
BEGIN
  RETURN (SELECT MIN(v.STATE) FROM V_CARD_CLIENT v WHERE v.GRAFNUM = :P_GRAF_NUM);
END;

-- The client's cards with their holders, states and the date of the state.
FUNCTION GET_CARD_INFO_SMALL(PID_CLIENT IN FLOAT, PWHO IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT k.GRAFNUM AS GRAF_NUM, k.OWNER, v.STATE,
                TO_CHAR(COALESCE(k.DATA_IZYATIYA, k.DATA_VYDACHI), 'DD.MM.YYYY') AS DATE_STATE
         FROM CARD k
         JOIN V_CARD_CLIENT v ON v.ID = k.ID
         WHERE k.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
         ORDER BY k.GRAFNUM;
END;

-- The purses of the cards issued to the client within the period, with the
-- issue as their operation.
FUNCTION GET_CARD_INFO_2(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE)
  RETURN CURSOR
BEGIN
  RETURN SELECT k.GRAFNUM AS GRAF_NUM, k.OWNER, p.ID_SERVICE AS ID_CURRENCY,
                '(' || s.MEASUREMENT || ')' AS CURRENCY,
                CASE WHEN p.ID_SERVICE = 1 THEN 'Денежный' ELSE 'Количественный' END AS SCHEME,
                p.BALANCE, COALESCE(p.LIMIT_DAY, 0) AS DAY_LIMIT, 'Суточный' AS TYPE_LIMIT,
                k.DATA_VYDACHI AS DATEOF, 'Выдача карты' AS OPERATION
         FROM CARD k
         JOIN CLIENT c ON c.ID = k.ID_CLIENT
         JOIN PURSE p ON p.ID_CARD = k.ID
         JOIN SERVICE s ON s.ID = p.ID_SERVICE
         WHERE k.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
           AND k.DATA_VYDACHI >= :PDATEOFSTART AND k.DATA_VYDACHI <= :PDATEOFEND
         ORDER BY k.GRAFNUM, p.ID_SERVICE;
END;

-- The purses of the client's cards with what they spent within the period:
-- the money purse what the client paid for every servicing of the card (as
-- V_SERVICING_TRN adds them up), a goods purse the quantity its servicings
-- took from it (V_GOODS_SERVICING). With P_CONSIDER_HISTORY 0 withdrawn
-- cards are left out.
FUNCTION GET_CARD_INFO_4(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                         P_CONSIDER_HISTORY IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT k.GRAFNUM AS GRAF_NUM, k.OWNER, p.ID_SERVICE AS ID_CURRENCY,
                s.NAME || ' (' || s.MEASUREMENT || ')' AS CURRENCY,
                CASE WHEN p.ID_SERVICE = 1 THEN 'Денежный' ELSE 'Количественный' END AS SCHEME,
                p.BALANCE, COALESCE(p.LIMIT_DAY, 0) AS DAY_LIMIT,
                CASE WHEN p.LIMIT_DAY IS NULL THEN '' ELSE 'Суточный' END AS TYPE_LIMIT,
                ROUND(COALESCE((SELECT SUM(CASE WHEN p.ID_SERVICE = 1 THEN v.AFTER_SUMPRICE ELSE v.AMOUNT END)
                                FROM V_SERVICING_TRN v
                                WHERE v.ID_CARD = k.ID
                                  AND p.ID_SERVICE = 1
                                  AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND), 0)
                                + COALESCE((SELECT SUM(g.AMOUNT) FROM V_GOODS_SERVICING g
                                  WHERE g.ID_CARD = k.ID AND g.ID_SERVICE = p.ID_SERVICE
                                  AND g.DATEOF >= :PDATEOFSTART AND g.DATEOF <= :PDATEOFEND), 0), 3) AS SERVED
         FROM CARD k
         JOIN CLIENT c ON c.ID = k.ID_CLIENT
         JOIN PURSE p ON p.ID_CARD = k.ID
         JOIN SERVICE s ON s.ID = p.ID_SERVICE
         WHERE k.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
           AND (COALESCE(:P_CONSIDER_HISTORY, 0) = 1 OR k.STATE <> 2)
         ORDER BY k.GRAFNUM, p.ID_SERVICE;
END;

-- The client's cards issued (VIDANO) and withdrawn (IZYATO) within the
-- period and the change (DELTA), one row while any card moved; the cards it
-- held when the period began in P_CARD_COUNT_START.
PROCEDURE GET_CARD_LIST_COUNT(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATE_OF_START IN DATE, PDATE_OF_END IN DATE,
                              P_DATASET OUT CURSOR, P_CARD_COUNT_START OUT FLOAT)
BEGIN
  P_CARD_COUNT_START := (SELECT COUNT(*) FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT
                         WHERE k.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND k.DATA_VYDACHI < :PDATE_OF_START
                           AND (k.DATA_IZYATIYA IS NULL OR k.DATA_IZYATIYA >= :PDATE_OF_START));
  OPEN P_DATASET FOR
    SELECT t.VIDANO, t.IZYATO, t.VIDANO - t.IZYATO AS DELTA
    FROM (SELECT SUM(CASE WHEN k.DATA_VYDACHI >= :PDATE_OF_START AND k.DATA_VYDACHI <= :PDATE_OF_END
                          THEN 1 ELSE 0 END) AS VIDANO,
                 SUM(CASE WHEN k.DATA_IZYATIYA >= :PDATE_OF_START AND k.DATA_IZYATIYA <= :PDATE_OF_END
                          THEN 1 ELSE 0 END) AS IZYATO
          FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT
          WHERE k.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO) t
    WHERE t.VIDANO + t.IZYATO > 0;
END;

-- The client's cards issued within the period with the number of their
-- servicings within it (CNT); the active cards first.
PROCEDURE GET_CARD_ACTIVITY(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATE_OF_START IN DATE, PDATE_OF_END IN DATE,
                            P_RESULT_DATASET OUT CURSOR)
BEGIN
  OPEN P_RESULT_DATASET FOR
    SELECT CAST(k.GRAFNUM AS NUMERIC) AS GR_NUMBER,
           (SELECT COUNT(*) FROM V_SERVICING_TRN v
            WHERE v.ID_CARD = k.ID AND v.DATEOF >= :PDATE_OF_START AND v.DATEOF <= :PDATE_OF_END) AS CNT
    FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT
    WHERE k.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
      AND k.DATA_VYDACHI >= :PDATE_OF_START AND k.DATA_VYDACHI <= :PDATE_OF_END
    ORDER BY CASE WHEN (SELECT COUNT(*) FROM V_SERVICING_TRN v
                        WHERE v.ID_CARD = k.ID AND v.DATEOF >= :PDATE_OF_START AND v.DATEOF <= :PDATE_OF_END) > 0
                  THEN 0 ELSE 1 END, k.GRAFNUM;
END;

-- What was charged within the period to the client's account and cards,
-- per purse currency (service): onto the account (INC_ACCOUNT: payments
-- into the money account; the top-ups of a goods account, its corrections
-- with P_CORR_ACCOUNT 1, less its write-offs with P_DISCARDING_ACCOUNT 1),
-- onto the cards in the centre (INC_CARD_ZK: top-ups of the money purses or
-- of the goods purses, less their write-offs with P_DISCARDING_CARD 1), the
-- postponed top-ups of the cards formed within the period (POSTPONED_ADD_FORM,
-- less those returned with P_RETURN_POSTPONED_ADD 1) and realised within it
-- (POSTPONED_ADD_REAL, what reached the card), and the money put onto the
-- cards at outlets' terminals (TERMINAL_ADD_CARD).
FUNCTION CHARGE_CARDS(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                      P_CORR_ACCOUNT IN FLOAT, P_DISCARDING_ACCOUNT IN FLOAT, P_CORR_CARD IN FLOAT,
                      P_DISCARDING_CARD IN FLOAT, P_RETURN_POSTPONED_ADD IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT s.ID AS ID_CURRENCY, s.NAME || ' (' || s.MEASUREMENT || ')' AS NAME_CURRENCY,
                ROUND(COALESCE((SELECT SUM(p.AMOUNT) FROM PAYMENT p
                                WHERE p.ID_CLIENT = c.ID AND p.ID_SERVICE = s.ID AND s.ID = 1
                                  AND p.DATEOF >= :PDATEOFSTART AND p.DATEOF <= :PDATEOFEND), 0)
                    + COALESCE((SELECT SUM(CASE WHEN m.MARK = 1 THEN m.AMOUNT
                                                WHEN COALESCE(:P_DISCARDING_ACCOUNT, 0) = 1 THEN -m.AMOUNT
                                                ELSE 0 END)
                                FROM V_GOODS_ACCOUNT_MOVE m
                                WHERE m.ID_CLIENT = c.ID AND m.ID_SERVICE = s.ID
                                  AND (m.KIND <> 1 OR COALESCE(:P_CORR_ACCOUNT, 0) = 1)
                                  AND m.DATEOF >= :PDATEOFSTART AND m.DATEOF <= :PDATEOFEND), 0), 3) AS INC_ACCOUNT,
                ROUND(COALESCE((SELECT SUM(o.INITIAL_SUMM) FROM CARD_OP o
                                WHERE o.ID_CLIENT = c.ID AND o.ID_SERVICE = s.ID AND o.KIND = 0
                                  AND (o.STATE <> 3 OR COALESCE(:P_RETURN_POSTPONED_ADD, 0) = 0)
                                  AND o.CREATE_TIME >= :PDATEOFSTART AND o.CREATE_TIME <= :PDATEOFEND), 0), 2)
                  AS POSTPONED_ADD_FORM,
                ROUND(COALESCE((SELECT SUM(CASE WHEN t.OPERATION = 2 THEN t.AMOUNT
                                                WHEN COALESCE(:P_DISCARDING_CARD, 0) = 1 THEN -t.AMOUNT ELSE 0 END)
                                FROM TRN t
                                WHERE t.ID_CLIENT = c.ID AND t.ID_SERVICE = s.ID AND s.ID = 1 AND t.OPERATION IN (2, 3)
                                  AND t.DATEOF >= :PDATEOFSTART AND t.DATEOF <= :PDATEOFEND), 0)
                    + COALESCE((SELECT SUM(CASE WHEN g.OPERATION = 2 THEN g.DELTA
                                                WHEN COALESCE(:P_DISCARDING_CARD, 0) = 1 THEN g.DELTA ELSE 0 END)
                                FROM V_GOODS_PURSE_MOVE g
                                WHERE g.ID_CLIENT = c.ID AND g.ID_SERVICE = s.ID AND g.OPERATION IN (2, 3)
                                  AND g.DATEOF >= :PDATEOFSTART AND g.DATEOF <= :PDATEOFEND), 0), 3) AS INC_CARD_ZK,
                ROUND(COALESCE((SELECT SUM(o.SERVICE_COUNT) FROM CARD_OP o
                                WHERE o.ID_CLIENT = c.ID AND o.ID_SERVICE = s.ID AND o.KIND = 0 AND o.STATE = 2
                                  AND o.OPERATION_DATE >= :PDATEOFSTART AND o.OPERATION_DATE <= :PDATEOFEND), 0), 2)
                  AS POSTPONED_ADD_REAL,
                ROUND(COALESCE((SELECT SUM(r.SUMPRICE) FROM POS_CREDITING r
                                WHERE r.ID_CLIENT = c.ID AND s.ID = 1 AND r.TYPE_TRN = 15
                                  AND r.DATEOF >= :PDATEOFSTART AND r.DATEOF <= :PDATEOFEND), 0), 2)
                  AS TERMINAL_ADD_CARD
         FROM CLIENT c
         CROSS JOIN SERVICE s
         WHERE c.ID = :PID_CLIENT AND c.WHO = :PWHO
         ORDER BY s.ID;
END;

-- The purses of the client's cards with their turnover within the period:
-- the balance now (AMOUNT_IN_PURSE), before the period and at its end (from
-- the purse's moves, V_CARD_PURSE_MOVE), top-ups and write-offs, what the
-- servicings took (as V_SERVICING_TRN and V_GOODS_SERVICING add them up), and the postponed top-ups (NOT_REALIZED_POSPONED) and write-offs
-- (NOT_REALIZED_OS) of the purse formed by the period's end and not yet
-- carried out (CARD_OP formed or sent). The centre keeps no compensations of
-- purses: 0. With P_CONSIDER_HISTORY 0 withdrawn cards are left out.
FUNCTION PURSE_TURNOVER_OF_CLIENT(P_CLIENT_ID IN FLOAT, P_WHO IN FLOAT, P_BEGIN_DATE IN DATE, P_END_DATE IN DATE,
                                  P_CONSIDER_HISTORY IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT k.GRAFNUM AS CARD_GRAPH_NUMBER, k.OWNER AS CARD_HOLDER, p.ID_SERVICE AS CURRENCY_ID,
                s.NAME || ' (' || s.MEASUREMENT || ')' AS CURRENCY_NAME,
                CASE WHEN p.ID_SERVICE = 1 THEN 'Денежный' ELSE 'Количественный' END AS SCHEME,
                p.BALANCE AS AMOUNT_IN_PURSE,
                ROUND(p.BALANCE - (COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                                             WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                               AND m.DATEOF >= :P_BEGIN_DATE), 0)
                                   + COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m
                                               WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                                 AND m.DATEOF >= :P_BEGIN_DATE), 0)), 2) AS AMOUNT_ON_BEGIN,
                ROUND(p.BALANCE - (COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                                             WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                               AND m.DATEOF > :P_END_DATE), 0)
                                   + COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m
                                               WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                                 AND m.DATEOF > :P_END_DATE), 0)), 2) AS AMOUNT_ON_END,
                ROUND((COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                                 WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE AND m.OPERATION = 2
                                   AND m.DATEOF >= :P_BEGIN_DATE AND m.DATEOF <= :P_END_DATE), 0)
                       + COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m
                                   WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE AND m.OPERATION = 2
                                     AND m.DATEOF >= :P_BEGIN_DATE AND m.DATEOF <= :P_END_DATE), 0)), 2) AS AMOUNT_WRITTEN_ON,
                ROUND((COALESCE((SELECT SUM(-m.DELTA) FROM V_PURSE_MOVE m
                                 WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE AND m.OPERATION = 3
                                   AND m.DATEOF >= :P_BEGIN_DATE AND m.DATEOF <= :P_END_DATE), 0)
                       + COALESCE((SELECT SUM(-m.DELTA) FROM V_GOODS_PURSE_MOVE m
                                   WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE AND m.OPERATION = 3
                                     AND m.DATEOF >= :P_BEGIN_DATE AND m.DATEOF <= :P_END_DATE), 0)), 2) AS AMOUNT_WRITTEN_OFF,
                ROUND(COALESCE((SELECT SUM(CASE WHEN p.ID_SERVICE = 1 THEN v.AFTER_SUMPRICE ELSE v.AMOUNT END)
                                FROM V_SERVICING_TRN v
                                WHERE v.ID_CARD = k.ID AND p.ID_SERVICE = 1
                                  AND v.DATEOF >= :P_BEGIN_DATE AND v.DATEOF <= :P_END_DATE), 0)
                                + COALESCE((SELECT SUM(g.AMOUNT) FROM V_GOODS_SERVICING g
                                  WHERE g.ID_CARD = k.ID AND g.ID_SERVICE = p.ID_SERVICE
                                  AND g.DATEOF >= :P_BEGIN_DATE AND g.DATEOF <= :P_END_DATE), 0), 3) AS AMOUNT_SELLING,
                0 AS AMOUNT_COMPENSATION,
                ROUND(COALESCE((SELECT SUM(o.INITIAL_SUMM) FROM CARD_OP o
                                WHERE o.ID_CARD = k.ID AND o.ID_SERVICE = p.ID_SERVICE AND o.KIND = 0
                                  AND o.STATE IN (0, 1) AND o.CREATE_TIME <= :P_END_DATE), 0), 2) AS NOT_REALIZED_POSPONED,
                ROUND(COALESCE((SELECT SUM(o.INITIAL_SUMM) FROM CARD_OP o
                                WHERE o.ID_CARD = k.ID AND o.ID_SERVICE = p.ID_SERVICE AND o.KIND = 1
                                  AND o.STATE IN (0, 1) AND o.CREATE_TIME <= :P_END_DATE), 0), 2) AS NOT_REALIZED_OS,
                COALESCE(p.LIMIT_DAY, 0) AS DAY_LIMIT,
                CASE WHEN p.LIMIT_DAY IS NULL THEN '' ELSE 'Суточный' END AS TYPE_LIMIT
         FROM CARD k
         JOIN CLIENT c ON c.ID = k.ID_CLIENT
         JOIN PURSE p ON p.ID_CARD = k.ID
         JOIN SERVICE s ON s.ID = p.ID_SERVICE
         WHERE k.ID_CLIENT = :P_CLIENT_ID AND c.WHO = :P_WHO
           AND (COALESCE(:P_CONSIDER_HISTORY, 0) = 1 OR k.STATE <> 2)
         ORDER BY k.GRAFNUM, p.ID_SERVICE;
END;

-- The card reports' routines over one card (P_GRAPH_NUM and the like: the
-- card's graphic number).

-- The operations of the card within the period as GET_CARD_OPERATION of
-- CARDS_PACK lists them, with the outlet's address and both prices; the
-- quantities and sums signed as the legend of the issuer's MARK reads them
-- (MARK <> 0: what comes onto the card positive, what goes off negative).
PROCEDURE GET_CARD_OPERATION_2(P_GRAPH_NUM IN FLOAT, P_DATE_OF_START IN DATE, P_DATE_OF_END IN DATE,
                               P_ONLY_REALIZED_OP IN FLOAT, P_ONLINE_TRN_TYPE IN FLOAT, P_RESULT OUT CURSOR)
BEGIN
  OPEN P_RESULT FOR
  SELECT t.DATEOF AS DATE_OF, p.NAME AS POS_FULL_NAME, p.ADRES AS ADDRESS,
         CASE t.OPERATION WHEN 1 THEN 'Обслуживание' WHEN 2 THEN 'Пополнение' WHEN 3 THEN 'Списание'
                          ELSE 'Возврат' END AS OPERATION,
         CASE WHEN t.IS_ONLINE = 1 THEN 'Online' ELSE 'Offline' END AS SCHEME,
         t.ID_SERVICE, s.NAME AS SERVICE, d.DIR * m.SGN * t.AMOUNT AS AMOUNT, t.BEFORE_PRICE,
         d.DIR * m.SGN * t.BEFORE_SUMPRICE AS BEFORE_SUMPRICE, t.AFTER_PRICE,
         d.DIR * m.SGN * t.AFTER_SUMPRICE AS AFTER_SUMPRICE, cu.NAME AS CURRENCY, t.IS_FIX_PRICE AS SEL
  FROM TRN t
  JOIN (SELECT 1 AS OPERATION, -1 AS DIR UNION ALL SELECT 2, 1 UNION ALL SELECT 3, -1
        UNION ALL SELECT 4, -1) d ON d.OPERATION = t.OPERATION
  CROSS JOIN (SELECT CASE WHEN o.MARK <> 0 THEN 1 ELSE -1 END AS SGN
              FROM EMITENT o
              WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) m
  JOIN CARD k ON k.ID = t.ID_CARD
  JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
  JOIN SERVICE s ON s.ID = t.ID_SERVICE
  JOIN CURRENCY cu ON cu.ID = t.ID_CURRENCY
  WHERE k.GRAFNUM = CAST(CAST(:P_GRAPH_NUM AS BIGINT) AS VARCHAR(20))
    AND t.DATEOF >= :P_DATE_OF_START AND t.DATEOF <= :P_DATE_OF_END
    AND (COALESCE(:P_ONLY_REALIZED_OP, 0) = 0 OR t.OPERATION IN (1, 4))
    AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
  ORDER BY t.ID_SERVICE, t.DATEOF, t.ID;
END;

-- The purses of one card with their turnover within the period, counted
-- as PURSE_TURNOVER_OF_CLIENT counts the client's.
FUNCTION PURSE_TURNOVER_OF_CARD(P_GRAPH_NUM IN FLOAT, P_BEGIN_DATE IN DATE, P_END_DATE IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT p.ID_SERVICE AS CURRENCY_ID, s.NAME || ' (' || s.MEASUREMENT || ')' AS CURRENCY_NAME,
                CASE WHEN p.ID_SERVICE = 1 THEN 'Денежный' ELSE 'Количественный' END AS SCHEME,
                p.BALANCE AS AMOUNT_IN_PURSE,
                ROUND(p.BALANCE - (COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                                             WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                               AND m.DATEOF >= :P_BEGIN_DATE), 0)
                                   + COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m
                                               WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                                 AND m.DATEOF >= :P_BEGIN_DATE), 0)), 2) AS AMOUNT_ON_BEGIN,
                ROUND(p.BALANCE - (COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                                             WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                               AND m.DATEOF > :P_END_DATE), 0)
                                   + COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m
                                               WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                                 AND m.DATEOF > :P_END_DATE), 0)), 2) AS AMOUNT_ON_END,
                ROUND((COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                                 WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE AND m.OPERATION = 2
                                   AND m.DATEOF >= :P_BEGIN_DATE AND m.DATEOF <= :P_END_DATE), 0)
                       + COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m
                                   WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE AND m.OPERATION = 2
                                     AND m.DATEOF >= :P_BEGIN_DATE AND m.DATEOF <= :P_END_DATE), 0)), 2) AS AMOUNT_WRITTEN_ON,
                ROUND((COALESCE((SELECT SUM(-m.DELTA) FROM V_PURSE_MOVE m
                                 WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE AND m.OPERATION = 3
                                   AND m.DATEOF >= :P_BEGIN_DATE AND m.DATEOF <= :P_END_DATE), 0)
                       + COALESCE((SELECT SUM(-m.DELTA) FROM V_GOODS_PURSE_MOVE m
                                   WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE AND m.OPERATION = 3
                                     AND m.DATEOF >= :P_BEGIN_DATE AND m.DATEOF <= :P_END_DATE), 0)), 2) AS AMOUNT_WRITTEN_OFF,
                ROUND(COALESCE((SELECT SUM(CASE WHEN p.ID_SERVICE = 1 THEN v.AFTER_SUMPRICE ELSE v.AMOUNT END)
                                FROM V_SERVICING_TRN v
                                WHERE v.ID_CARD = k.ID AND p.ID_SERVICE = 1
                                  AND v.DATEOF >= :P_BEGIN_DATE AND v.DATEOF <= :P_END_DATE), 0)
                                + COALESCE((SELECT SUM(g.AMOUNT) FROM V_GOODS_SERVICING g
                                  WHERE g.ID_CARD = k.ID AND g.ID_SERVICE = p.ID_SERVICE
                                  AND g.DATEOF >= :P_BEGIN_DATE AND g.DATEOF <= :P_END_DATE), 0), 3) AS AMOUNT_SELLING,
                0 AS AMOUNT_COMPENSATION,
                ROUND(COALESCE((SELECT SUM(o.INITIAL_SUMM) FROM CARD_OP o
                                WHERE o.ID_CARD = k.ID AND o.ID_SERVICE = p.ID_SERVICE AND o.KIND = 0
                                  AND o.STATE IN (0, 1) AND o.CREATE_TIME <= :P_END_DATE), 0), 2) AS NOT_REALIZED_POSPONED,
                COALESCE(p.LIMIT_DAY, 0) AS DAY_LIMIT,
                CASE WHEN p.LIMIT_DAY IS NULL THEN '' ELSE 'Суточный' END AS TYPE_LIMIT
         FROM CARD k
         JOIN PURSE p ON p.ID_CARD = k.ID
         JOIN SERVICE s ON s.ID = p.ID_SERVICE
         WHERE k.GRAFNUM = CAST(CAST(:P_GRAPH_NUM AS BIGINT) AS VARCHAR(20))
         ORDER BY p.ID_SERVICE;
END;

-- The purses of one card with their balance at the start of the period,
-- top-ups and what was sold from it within it (servicings less returns, a
-- positive amount: the report shows begin + top-ups - sold as not realised),
-- with the card's holder and client.
PROCEDURE GET_NO_REALIZE_CARD_REST(P_GRAPH_NUM IN FLOAT, P_BEGIN_DATE IN DATE, P_END_DATE IN DATE,
                                   P_RESULT_SET OUT CURSOR)
BEGIN
  OPEN P_RESULT_SET FOR
  SELECT k.OWNER AS CARD_OWNER, p.ID_SERVICE AS SERVICE_ID, s.MEASUREMENT AS SERVICE_UNIT, s.NAME AS SERVICE_NAME,
         ROUND(p.BALANCE - (COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                                      WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                        AND m.DATEOF >= :P_BEGIN_DATE), 0)
                            + COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m
                                        WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                          AND m.DATEOF >= :P_BEGIN_DATE), 0)), 2) AS AMOUNT_ON_BEGIN,
         ROUND((COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                          WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE AND m.OPERATION = 2
                            AND m.DATEOF >= :P_BEGIN_DATE AND m.DATEOF <= :P_END_DATE), 0)
                + COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m
                            WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE AND m.OPERATION = 2
                              AND m.DATEOF >= :P_BEGIN_DATE AND m.DATEOF <= :P_END_DATE), 0)), 2) AS AMOUNT_WRITTEN_ON,
         -- What the servicings took off the purse less what returns gave back, as a positive amount.
         ROUND(-(COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                           WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE AND m.OPERATION IN (1, 4)
                             AND m.DATEOF >= :P_BEGIN_DATE AND m.DATEOF <= :P_END_DATE), 0)
                 + COALESCE((SELECT SUM(m.DELTA) FROM V_GOODS_PURSE_MOVE m
                             WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE AND m.OPERATION IN (1, 4)
                               AND m.DATEOF >= :P_BEGIN_DATE AND m.DATEOF <= :P_END_DATE), 0)), 3) AS AMOUNT_SELLING,
         c.NAME AS CLIENT_NAME
  FROM CARD k
  JOIN CLIENT c ON c.ID = k.ID_CLIENT
  JOIN PURSE p ON p.ID_CARD = k.ID
  JOIN SERVICE s ON s.ID = p.ID_SERVICE
  WHERE k.GRAFNUM = CAST(CAST(:P_GRAPH_NUM AS BIGINT) AS VARCHAR(20))
  ORDER BY p.ID_SERVICE;
END;

-- The bonuses the card earned within the period per outlet and service:
-- the quantity served and the bonus at the service's rate (CARD_BONUS_RATE).
FUNCTION BONUS_OF_CARD(P_GRAPH_NUMBER IN FLOAT, P_BEGIN_DATE IN DATE, P_END_DATE IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT v.POS_RID AS POS_ID, v.POS_NAME, v.ID_SERVICE AS SERVICE_ID, MIN(v.SERVICE) AS SERVICE_NAME,
                ROUND(SUM(v.AMOUNT), 3) AS QUANTITY_SERVICE, ROUND(SUM(v.AMOUNT) * MIN(r.RATE), 3) AS QUANTITY_BONUS
         FROM V_SERVICING_TRN v
         JOIN CARD_BONUS_RATE r ON r.ID_SERVICE = v.ID_SERVICE
         WHERE v.GRAF_NUM = CAST(CAST(:P_GRAPH_NUMBER AS BIGINT) AS VARCHAR(20))
           AND v.DATEOF >= :P_BEGIN_DATE AND v.DATEOF <= :P_END_DATE
           AND EXISTS (SELECT 1 FROM CARD_BONUS_PURSE b WHERE b.ID_CARD = v.ID_CARD)
         GROUP BY v.POS_RID, v.POS_NAME, v.ID_SERVICE
         ORDER BY v.POS_RID, v.ID_SERVICE;
END;

-- The card's turnover of the period month by month (AMOUNT_1 January ..
-- AMOUNT_12 December, months of any year added together): P_SERVICE 1 the
-- quantity per service of the list REP_MONTH_TURNOVER_SRV_LIST, 0 the cost
-- of all services in one row.
PROCEDURE CARD_MONTH_TURNOVER_SERVICES(P_GRAPH_NUM IN FLOAT, P_DATE_BEGIN IN DATE, P_DATE_END IN DATE,
                                       P_SERVICE IN FLOAT, P_RESULT OUT CURSOR)
BEGIN
  OPEN P_RESULT FOR
  SELECT MIN(c.NAME) AS CLIENT_NAME, q.SID AS SERVICE_ID,
         CASE WHEN q.SID = 0 THEN '' ELSE MIN(q.SERVICE) END AS SERVICE,
         ROUND(SUM(CASE WHEN q.M = 1 THEN q.X ELSE 0 END), 3) AS AMOUNT_1,
         ROUND(SUM(CASE WHEN q.M = 2 THEN q.X ELSE 0 END), 3) AS AMOUNT_2,
         ROUND(SUM(CASE WHEN q.M = 3 THEN q.X ELSE 0 END), 3) AS AMOUNT_3,
         ROUND(SUM(CASE WHEN q.M = 4 THEN q.X ELSE 0 END), 3) AS AMOUNT_4,
         ROUND(SUM(CASE WHEN q.M = 5 THEN q.X ELSE 0 END), 3) AS AMOUNT_5,
         ROUND(SUM(CASE WHEN q.M = 6 THEN q.X ELSE 0 END), 3) AS AMOUNT_6,
         ROUND(SUM(CASE WHEN q.M = 7 THEN q.X ELSE 0 END), 3) AS AMOUNT_7,
         ROUND(SUM(CASE WHEN q.M = 8 THEN q.X ELSE 0 END), 3) AS AMOUNT_8,
         ROUND(SUM(CASE WHEN q.M = 9 THEN q.X ELSE 0 END), 3) AS AMOUNT_9,
         ROUND(SUM(CASE WHEN q.M = 10 THEN q.X ELSE 0 END), 3) AS AMOUNT_10,
         ROUND(SUM(CASE WHEN q.M = 11 THEN q.X ELSE 0 END), 3) AS AMOUNT_11,
         ROUND(SUM(CASE WHEN q.M = 12 THEN q.X ELSE 0 END), 3) AS AMOUNT_12
  FROM (SELECT v.ID_CLIENT, v.SERVICE, CAST(TO_CHAR(v.DATEOF, 'MM') AS INTEGER) AS M,
               CASE WHEN :P_SERVICE = 1 THEN v.ID_SERVICE ELSE 0 END AS SID,
               CASE WHEN :P_SERVICE = 1 THEN v.AMOUNT ELSE v.AFTER_SUMPRICE END AS X
        FROM V_SERVICING_TRN v
        WHERE v.GRAF_NUM = CAST(CAST(:P_GRAPH_NUM AS BIGINT) AS VARCHAR(20))
          AND v.DATEOF >= :P_DATE_BEGIN AND v.DATEOF <= :P_DATE_END
          AND (:P_SERVICE = 0 OR v.ID_SERVICE IN (SELECT x.ID FROM X$TEMP_ID x
                                                  WHERE x.TYPE = 'REP_MONTH_TURNOVER_SRV_LIST'))) q
  JOIN CLIENT c ON c.ID = q.ID_CLIENT
  GROUP BY q.SID
  ORDER BY q.SID;
END;

-- What the card's servicings of the period cost, per service.
PROCEDURE GET_CARD_CLIENT_COST(P_GRAPH_NUM IN FLOAT, P_DATE_OF_START IN DATE, P_DATE_OF_END IN DATE,
                               P_RESULT OUT CURSOR)
BEGIN
  OPEN P_RESULT FOR
  SELECT v.ID_SERVICE AS ID_USLUGI, MIN(v.SERVICE) AS NAZVANIE_USLUGI, ROUND(SUM(v.AFTER_SUMPRICE), 2) AS SUMPRICE
  FROM V_SERVICING_TRN v
  WHERE v.GRAF_NUM = CAST(CAST(:P_GRAPH_NUM AS BIGINT) AS VARCHAR(20))
    AND v.DATEOF >= :P_DATE_OF_START AND v.DATEOF <= :P_DATE_OF_END
  GROUP BY v.ID_SERVICE
  ORDER BY v.ID_SERVICE;
END;

-- The client's account changes within the period per account (ID_CURRENCY
-- the service): first the balance before the period (MARK -2), then every
-- top-up (MARK 1) and write-off (MARK -1) in time order; SUMPRICE in money
-- for service 1, in units for the others. With P_GET_PAYMENT_NAME 1 a
-- change is named by its reason; corrections only with
-- P_WITH_ACCOUNT_CORRECT 1. Read from V_ACCOUNT_OPERATION.
FUNCTION PL_INFO(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                 P_GET_PAYMENT_NAME IN FLOAT, P_WITH_ACCOUNT_CORRECT IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT x.ID_CURRENCY, x.DATEOF, s.NAME || ' (' || s.MEASUREMENT || ')' AS CURRENCY, x.OPERATION, x.MARK,
                x.SUMPRICE, x.PL_INF
         FROM (SELECT o.ID_SERVICE AS ID_CURRENCY, :PDATEOFSTART AS DATEOF,
                      'Остаток на начало периода' AS OPERATION, -2 AS MARK,
                      ROUND(SUM(CASE WHEN o.DATEOF < :PDATEOFSTART THEN o.MARK * o.AMOUNT ELSE 0 END), 3) AS SUMPRICE,
                      '' AS PL_INF, 0 AS SRC, 0 AS KIND, 0 AS ID_DOC
               FROM V_ACCOUNT_OPERATION o JOIN CLIENT c ON c.ID = o.ID_CLIENT
               WHERE o.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND o.DATEOF <= :PDATEOFEND
               GROUP BY o.ID_SERVICE
               UNION ALL
               SELECT o.ID_SERVICE, o.DATEOF,
                      CASE WHEN COALESCE(:P_GET_PAYMENT_NAME, 0) = 1 THEN COALESCE(r.DISCRIPTION_REASON, '')
                           WHEN o.MARK = 1 THEN 'Пополнение' ELSE 'Списание' END,
                      o.MARK, o.AMOUNT, COALESCE(o.KOMMENT, ''), 1, o.KIND, o.ID_DOC
               FROM V_ACCOUNT_OPERATION o JOIN CLIENT c ON c.ID = o.ID_CLIENT
               LEFT JOIN ACCOUNT_CHANGE_REASON r ON r.OPERATION = o.OPERATION
               WHERE o.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
                 AND o.DATEOF >= :PDATEOFSTART AND o.DATEOF <= :PDATEOFEND
                 AND (o.KIND <> 1 OR COALESCE(:P_WITH_ACCOUNT_CORRECT, 0) = 1)) x
         JOIN SERVICE s ON s.ID = x.ID_CURRENCY
         ORDER BY x.ID_CURRENCY, x.SRC, x.DATEOF, x.MARK DESC, x.KIND, x.ID_DOC;
END;

-- A card purse over the period, from its moves (V_CARD_PURSE_MOVE: the
-- money purse's in money, a goods purse's in its units): P1 its top-ups, P2
-- its write-offs, P3 what its servicings took, P8 its balance before the
-- period, P9 at its end (P9 = P8 + P1 - P2 - P3); a goods purse also P4
-- and P6 (below); the other outputs move no purse of this centre (0).
PROCEDURE GET_CARDBALANCE(IS_PROCESSING IN FLOAT, PSERVICE IN FLOAT, PID_CARD IN FLOAT, PID_CLIENT IN FLOAT,
                          PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE, PSCHEME IN FLOAT, P1 OUT FLOAT,
                          P2 OUT FLOAT, P3 OUT FLOAT, P4 OUT FLOAT, P5 OUT FLOAT, P6 OUT FLOAT, P7 OUT FLOAT,
                          P8 OUT FLOAT, P9 OUT FLOAT, P10 OUT FLOAT)
BEGIN
  -- One statement for the figures: one round trip to the server. A goods
  -- purse (the scheme "Количественная") also gives what its servicings took
  -- within the period (P4) and what it holds at the period's end (P6); its
  -- moves hold no returns (P5).
  SELECT ROUND(COALESCE(SUM(CASE WHEN m.DATEOF >= :PDATEOFSTART AND m.OPERATION = 2 THEN m.DELTA END), 0), 2),
         ROUND(COALESCE(SUM(CASE WHEN m.DATEOF >= :PDATEOFSTART AND m.OPERATION = 3 THEN -m.DELTA END), 0), 2),
         ROUND(COALESCE(SUM(CASE WHEN m.DATEOF >= :PDATEOFSTART AND m.OPERATION IN (1, 4) THEN -m.DELTA END), 0), 2),
         ROUND(COALESCE(SUM(CASE WHEN m.DATEOF < :PDATEOFSTART THEN m.DELTA END), 0), 2),
         ROUND(COALESCE(SUM(m.DELTA), 0), 2),
         (SELECT ROUND(COALESCE(SUM(-m.DELTA), 0), 3) FROM V_CARD_PURSE_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
           WHERE m.ID_CARD = :PID_CARD AND m.ID_SERVICE = :PSERVICE AND :PSERVICE <> 1 AND m.ID_CLIENT = :PID_CLIENT
             AND c.WHO = :PWHO AND m.OPERATION = 1 AND m.DATEOF >= :PDATEOFSTART AND m.DATEOF <= :PDATEOFEND),
         (SELECT ROUND(COALESCE(SUM(m.DELTA), 0), 3) FROM V_CARD_PURSE_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
           WHERE m.ID_CARD = :PID_CARD AND m.ID_SERVICE = :PSERVICE AND :PSERVICE <> 1 AND m.ID_CLIENT = :PID_CLIENT
             AND c.WHO = :PWHO AND m.DATEOF <= :PDATEOFEND)
  INTO P1, P2, P3, P8, P9, P4, P6
  FROM V_CARD_PURSE_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
  WHERE m.ID_CARD = :PID_CARD AND m.ID_SERVICE = :PSERVICE AND m.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
    AND m.DATEOF <= :PDATEOFEND;
  P5 := 0;
  P7 := 0;
  P10 := 0;
END;

-- ---------------------------------------------------------------------------
-- The act of transfer of oil products. A card's money purse (service 1, the
-- scheme "Денежная", ID_SCHEME 1) moves with the card's transactions
-- (V_PURSE_MOVE); its goods purses (scheme "Количественная", ID_SCHEME 0)
-- move with their fixed-price moves (CARD_FP_MOVE), which GET_CARDBALANCE
-- counts. IS_PROCESSING is the centre's own processing switch,
-- always 0 here.

-- The client's card servicings and returns within the period (a return's
-- figures are negative), by card and purse. Top-ups and write-offs show in
-- the purse's balance.
-- P_ONLINE_TRN_TYPE 2 (online ones not confirmed) finds none: the centre
-- confirms every one. The options of fixed prices, holders' history, goods
-- transactions, outlet kinds and discounts change nothing here. Operations
-- carry the centre's purse codes (11 a servicing, 24 a return); PRICETO is
-- the terminal's price; ZK_CONTRACT the client's contract in force on the
-- day with P_GROUP_BY_CONTRACT 1 ("Без договора" when none, and always
-- without the grouping). GDSCODE is the service's code (its number); the
-- centre keeps no compensation percents and no virtual coupons.
PROCEDURE GET_CARD_TRN(IS_PROCESSING IN FLOAT, PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATESTART IN DATE,
                       PDATEEND IN DATE, P_SEPARATE_FIX_PRICE IN FLOAT, P_USE_HOLDER_HISTORY IN FLOAT,
                       P_SEPARATE_IBS_TRN IN FLOAT, P_TYPE_POS IN FLOAT, P_GROUP_BY_CONTRACT IN FLOAT,
                       P_CALC_LSK_DISCONT IN FLOAT, P_ONLINE_TRN_TYPE IN FLOAT, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT t.ID_CARD, 1 AS ID_CURRENCY, 1 AS ID_SCHEME, t.DATEOF, k.GRAFNUM AS GRAF_NUM, k.OWNER,
           p.NAME AS POS_FULL_NAME, p.ADRES AS POS_ADDRESS,
           CASE t.OPERATION WHEN 1 THEN 11 ELSE 24 END AS ID_OPERATION,
           CASE t.OPERATION WHEN 1 THEN 'Обслуживание' ELSE 'Возврат' END AS OPERATION,
           'Денежная' AS SCHEME, cs.NAME AS CURRENCY, t.ID_SERVICE, s.NAME AS SERVICE,
           t.AMOUNT, t.AFTER_PRICE AS PRICE, t.BEFORE_PRICE AS PRICETO,
           t.BEFORE_SUMPRICE,
           t.AFTER_DISCOUNT AS DISCONT,
           t.AFTER_SUMPRICE,
           CASE WHEN COALESCE(:P_SEPARATE_FIX_PRICE, 0) = 1 THEN t.IS_FIX_PRICE ELSE 0 END AS SEL,
           CAST(t.ID_SERVICE AS VARCHAR(20)) AS GDSCODE, 0 AS PERCENT_COMP, '' AS VC_NUMBER_VIEW,
           CASE WHEN COALESCE(:P_GROUP_BY_CONTRACT, 0) = 1 THEN
             COALESCE((SELECT MAX(d.NUM) FROM CONTRACT d WHERE d.ID_CLIENT = k.ID_CLIENT AND d.DATE_BEGIN <= t.DATEOF
                         AND (d.DATE_END IS NULL OR d.DATE_END >= t.DATEOF)), 'Без договора')
             ELSE 'Без договора' END AS ZK_CONTRACT
    FROM TRN t
    JOIN CARD k ON k.ID = t.ID_CARD
    JOIN CLIENT c ON c.ID = k.ID_CLIENT
    JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
    JOIN SERVICE s ON s.ID = t.ID_SERVICE
    JOIN SERVICE cs ON cs.ID = 1
    WHERE k.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
      AND t.OPERATION IN (1, 4) AND t.DATEOF >= :PDATESTART AND t.DATEOF <= :PDATEEND
      AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
    ORDER BY k.GRAFNUM, t.DATEOF, t.ID;
END;

-- The same for every client whose ID lies from PID_CLIENT_FROM to
-- PID_CLIENT_TO, by client (CLIENT_ID) and then in GET_CARD_TRN's order: one
-- query for the card servicings of many clients.
PROCEDURE GET_CLIENTS_CARD_TRN(IS_PROCESSING IN FLOAT, PID_CLIENT_FROM IN INTEGER, PID_CLIENT_TO IN INTEGER,
                               PWHO IN FLOAT, PDATESTART IN DATE, PDATEEND IN DATE, P_SEPARATE_FIX_PRICE IN FLOAT,
                               P_USE_HOLDER_HISTORY IN FLOAT, P_SEPARATE_IBS_TRN IN FLOAT, P_TYPE_POS IN FLOAT,
                               P_GROUP_BY_CONTRACT IN FLOAT, P_CALC_LSK_DISCONT IN FLOAT, P_ONLINE_TRN_TYPE IN FLOAT,
                               DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT k.ID_CLIENT AS CLIENT_ID, t.ID_CARD, 1 AS ID_CURRENCY, 1 AS ID_SCHEME, t.DATEOF, k.GRAFNUM AS GRAF_NUM,
           k.OWNER, p.NAME AS POS_FULL_NAME, p.ADRES AS POS_ADDRESS,
           CASE t.OPERATION WHEN 1 THEN 11 ELSE 24 END AS ID_OPERATION,
           CASE t.OPERATION WHEN 1 THEN 'Обслуживание' ELSE 'Возврат' END AS OPERATION,
           'Денежная' AS SCHEME, cs.NAME AS CURRENCY, t.ID_SERVICE, s.NAME AS SERVICE,
           t.AMOUNT, t.AFTER_PRICE AS PRICE, t.BEFORE_PRICE AS PRICETO,
           t.BEFORE_SUMPRICE,
           t.AFTER_DISCOUNT AS DISCONT,
           t.AFTER_SUMPRICE,
           CASE WHEN COALESCE(:P_SEPARATE_FIX_PRICE, 0) = 1 THEN t.IS_FIX_PRICE ELSE 0 END AS SEL,
           CAST(t.ID_SERVICE AS VARCHAR(20)) AS GDSCODE, 0 AS PERCENT_COMP, '' AS VC_NUMBER_VIEW,
           CASE WHEN COALESCE(:P_GROUP_BY_CONTRACT, 0) = 1 THEN
             COALESCE((SELECT MAX(d.NUM) FROM CONTRACT d WHERE d.ID_CLIENT = k.ID_CLIENT AND d.DATE_BEGIN <= t.DATEOF
                         AND (d.DATE_END IS NULL OR d.DATE_END >= t.DATEOF)), 'Без договора')
             ELSE 'Без договора' END AS ZK_CONTRACT
    FROM TRN t
    JOIN CARD k ON k.ID = t.ID_CARD
    JOIN CLIENT c ON c.ID = k.ID_CLIENT
    JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
    JOIN SERVICE s ON s.ID = t.ID_SERVICE
    JOIN SERVICE cs ON cs.ID = 1
    WHERE k.ID_CLIENT >= CAST(:PID_CLIENT_FROM AS INTEGER) AND k.ID_CLIENT <= CAST(:PID_CLIENT_TO AS INTEGER)
      AND c.WHO = :PWHO AND t.OPERATION IN (1, 4) AND t.DATEOF >= :PDATESTART AND t.DATEOF <= :PDATEEND
      AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
    ORDER BY k.ID_CLIENT, k.GRAFNUM, t.DATEOF, t.ID;
END;

-- The purses of the client's cards that had no servicing paid in money within
-- the period, and every goods purse (what its own servicings took shows in
-- its balance, GET_CARDBALANCE).
PROCEDURE GET_OUTTRN_CARD(IS_PROCESSING IN FLOAT, PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATE_OF_START IN DATE,
                          PDATE_OF_END IN DATE, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT k.ID AS ID_CARD, k.GRAFNUM AS GRAF_NUM, p.ID_SERVICE AS ID_CURRENCY, s.NAME AS CURRENCY,
           CASE WHEN p.ID_SERVICE = 1 THEN 1 ELSE 0 END AS ID_SCHEME, k.OWNER
    FROM CARD k
    JOIN CLIENT c ON c.ID = k.ID_CLIENT
    JOIN PURSE p ON p.ID_CARD = k.ID
    JOIN SERVICE s ON s.ID = p.ID_SERVICE
    WHERE k.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
      AND (p.ID_SERVICE <> 1 OR NOT EXISTS (SELECT 1 FROM TRN t WHERE t.ID_CARD = k.ID AND t.OPERATION IN (1, 4)
                                              AND t.DATEOF >= :PDATE_OF_START AND t.DATEOF <= :PDATE_OF_END))
    ORDER BY k.GRAFNUM, p.ID_SERVICE;
END;

-- The same for every client whose ID lies from PID_CLIENT_FROM to
-- PID_CLIENT_TO, by client (CLIENT_ID) and then in GET_OUTTRN_CARD's order.
PROCEDURE GET_CLIENTS_OUTTRN_CARD(IS_PROCESSING IN FLOAT, PID_CLIENT_FROM IN INTEGER, PID_CLIENT_TO IN INTEGER,
                                  PWHO IN FLOAT, PDATE_OF_START IN DATE, PDATE_OF_END IN DATE, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT k.ID_CLIENT AS CLIENT_ID, k.ID AS ID_CARD, k.GRAFNUM AS GRAF_NUM, p.ID_SERVICE AS ID_CURRENCY,
           s.NAME AS CURRENCY, CASE WHEN p.ID_SERVICE = 1 THEN 1 ELSE 0 END AS ID_SCHEME, k.OWNER
    FROM CARD k
    JOIN CLIENT c ON c.ID = k.ID_CLIENT
    JOIN PURSE p ON p.ID_CARD = k.ID
    JOIN SERVICE s ON s.ID = p.ID_SERVICE
    WHERE k.ID_CLIENT >= CAST(:PID_CLIENT_FROM AS INTEGER) AND k.ID_CLIENT <= CAST(:PID_CLIENT_TO AS INTEGER)
      AND c.WHO = :PWHO
      AND (p.ID_SERVICE <> 1 OR NOT EXISTS (SELECT 1 FROM TRN t WHERE t.ID_CARD = k.ID AND t.OPERATION IN (1, 4)
                                              AND t.DATEOF >= :PDATE_OF_START AND t.DATEOF <= :PDATE_OF_END))
    ORDER BY k.ID_CLIENT, k.GRAFNUM, p.ID_SERVICE;
END;

-- Whether card balances count amounts: the centre's balances are kept one
-- way only, so the switch changes nothing.
PROCEDURE SET_PARAM(P_IS_AMOUNT_CARD_BALANCE IN FLOAT)
BEGIN
  NULL;
END;

-- The client's money or goods of one service over the period, account and
-- card purses together: P1 the balance at its begin, P2 what came in
-- (payments into the money account; the top-ups of a goods account and of
-- the cards' goods purses), P3 what its servicings took (returns given
-- back), P4 write-offs (from the cards, and from a goods account), P7 the
-- corrections of its goods account within the period, P6 the balance at its
-- end (P6 = P1 + P2 - P3 - P4 + P7), P5 the postponed top-ups and P8 the
-- postponed write-offs of its cards formed within the period (CARD_OP). A
-- money card top-up moves money from the account to a card and changes
-- nothing; a goods one puts goods bought at a fixed price onto the card.
PROCEDURE GET_CLIENTBALANCE_FULL(IS_PROCESSING IN FLOAT, PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE,
                                 PDATEOFEND IN DATE, PSERVICE IN FLOAT, P1 OUT FLOAT, P2 OUT FLOAT, P3 OUT FLOAT,
                                 P4 OUT FLOAT, P5 OUT FLOAT, P6 OUT FLOAT, P7 OUT FLOAT, P8 OUT FLOAT)
BEGIN
  P1 := (SELECT ROUND(CASE WHEN :PSERVICE = 1 THEN
             COALESCE((SELECT SUM(y.AMOUNT) FROM PAYMENT y WHERE y.ID_CLIENT = c.ID AND y.DATEOF < :PDATEOFSTART), 0)
           - COALESCE((SELECT SUM(t.AMOUNT) FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.OPERATION = 2
                         AND t.DATEOF < :PDATEOFSTART), 0)
           + COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m WHERE m.ID_CLIENT = c.ID AND m.DATEOF < :PDATEOFSTART), 0)
         ELSE COALESCE((SELECT SUM(g.DELTA) FROM V_GOODS_PURSE_MOVE g
                        WHERE g.ID_CLIENT = c.ID AND g.ID_SERVICE = :PSERVICE AND g.DATEOF < :PDATEOFSTART), 0)
            + COALESCE((SELECT SUM(a.DELTA) FROM V_GOODS_ACCOUNT_MOVE a
                        WHERE a.ID_CLIENT = c.ID AND a.ID_SERVICE = :PSERVICE AND a.DATEOF < :PDATEOFSTART), 0) END, 2)
         FROM CLIENT c WHERE c.ID = :PID_CLIENT AND c.WHO = :PWHO);
  P2 := (SELECT ROUND(COALESCE(SUM(y.AMOUNT), 0), 2) FROM PAYMENT y JOIN CLIENT c ON c.ID = y.ID_CLIENT
         WHERE y.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND :PSERVICE = 1
           AND y.DATEOF >= :PDATEOFSTART AND y.DATEOF <= :PDATEOFEND)
          + ROUND(COALESCE((SELECT SUM(a.AMOUNT) FROM V_GOODS_ACCOUNT_MOVE a JOIN CLIENT c ON c.ID = a.ID_CLIENT
                            WHERE a.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND a.ID_SERVICE = :PSERVICE AND a.MARK = 1 AND a.KIND <> 1
                              AND a.DATEOF >= :PDATEOFSTART AND a.DATEOF <= :PDATEOFEND), 0)
                + COALESCE((SELECT SUM(g.DELTA) FROM V_GOODS_PURSE_MOVE g JOIN CLIENT c ON c.ID = g.ID_CLIENT
                            WHERE g.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND g.ID_SERVICE = :PSERVICE AND g.OPERATION = 2
                              AND g.DATEOF >= :PDATEOFSTART AND g.DATEOF <= :PDATEOFEND), 0), 3);
  P3 := (SELECT ROUND(COALESCE(SUM(-m.DELTA), 0), 2) FROM V_PURSE_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
         WHERE m.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND :PSERVICE = 1 AND m.OPERATION NOT IN (2, 3)
           AND m.DATEOF >= :PDATEOFSTART AND m.DATEOF <= :PDATEOFEND)
          + ROUND(COALESCE((SELECT SUM(-g.DELTA) FROM V_GOODS_PURSE_MOVE g JOIN CLIENT c ON c.ID = g.ID_CLIENT
                            WHERE g.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND g.ID_SERVICE = :PSERVICE AND g.OPERATION = 1
                              AND g.DATEOF >= :PDATEOFSTART AND g.DATEOF <= :PDATEOFEND), 0), 3);
  P4 := (SELECT ROUND(COALESCE(SUM(-m.DELTA), 0), 2) FROM V_PURSE_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
         WHERE m.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND :PSERVICE = 1 AND m.OPERATION = 3
           AND m.DATEOF >= :PDATEOFSTART AND m.DATEOF <= :PDATEOFEND)
          + ROUND(COALESCE((SELECT SUM(a.AMOUNT) FROM V_GOODS_ACCOUNT_MOVE a JOIN CLIENT c ON c.ID = a.ID_CLIENT
                            WHERE a.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND a.ID_SERVICE = :PSERVICE AND a.MARK = -1 AND a.KIND <> 1
                              AND a.DATEOF >= :PDATEOFSTART AND a.DATEOF <= :PDATEOFEND), 0)
                + COALESCE((SELECT SUM(-g.DELTA) FROM V_GOODS_PURSE_MOVE g JOIN CLIENT c ON c.ID = g.ID_CLIENT
                            WHERE g.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND g.ID_SERVICE = :PSERVICE AND g.OPERATION = 3
                              AND g.DATEOF >= :PDATEOFSTART AND g.DATEOF <= :PDATEOFEND), 0), 3);
  P5 := (SELECT ROUND(COALESCE(SUM(o.INITIAL_SUMM), 0), 2) FROM CARD_OP o JOIN CLIENT c ON c.ID = o.ID_CLIENT
         WHERE o.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND o.ID_SERVICE = :PSERVICE AND o.KIND = 0
           AND o.CREATE_TIME >= :PDATEOFSTART AND o.CREATE_TIME <= :PDATEOFEND);
  P6 := (SELECT ROUND(CASE WHEN :PSERVICE = 1 THEN
             COALESCE((SELECT SUM(y.AMOUNT) FROM PAYMENT y WHERE y.ID_CLIENT = c.ID AND y.DATEOF <= :PDATEOFEND), 0)
           - COALESCE((SELECT SUM(t.AMOUNT) FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.OPERATION = 2
                         AND t.DATEOF <= :PDATEOFEND), 0)
           + COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m WHERE m.ID_CLIENT = c.ID AND m.DATEOF <= :PDATEOFEND), 0)
         ELSE COALESCE((SELECT SUM(g.DELTA) FROM V_GOODS_PURSE_MOVE g
                        WHERE g.ID_CLIENT = c.ID AND g.ID_SERVICE = :PSERVICE AND g.DATEOF <= :PDATEOFEND), 0)
            + COALESCE((SELECT SUM(a.DELTA) FROM V_GOODS_ACCOUNT_MOVE a
                        WHERE a.ID_CLIENT = c.ID AND a.ID_SERVICE = :PSERVICE AND a.DATEOF <= :PDATEOFEND), 0) END, 2)
         FROM CLIENT c WHERE c.ID = :PID_CLIENT AND c.WHO = :PWHO);
  P7 := (SELECT ROUND(COALESCE(SUM(a.DELTA), 0), 3) FROM V_GOODS_ACCOUNT_MOVE a JOIN CLIENT c ON c.ID = a.ID_CLIENT
         WHERE a.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND a.ID_SERVICE = :PSERVICE AND a.KIND = 1
           AND a.DATEOF >= :PDATEOFSTART AND a.DATEOF <= :PDATEOFEND);
  P8 := (SELECT ROUND(COALESCE(SUM(-o.INITIAL_SUMM), 0), 2) FROM CARD_OP o JOIN CLIENT c ON c.ID = o.ID_CLIENT
         WHERE o.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND o.ID_SERVICE = :PSERVICE AND o.KIND = 1
           AND o.CREATE_TIME >= :PDATEOFSTART AND o.CREATE_TIME <= :PDATEOFEND);
END;

-- The card's state changes within the period, oldest first, with the
-- client of the change and the card's purses as a comma list of their
-- numbers (the services, ascending). The centre does not record who made a
-- change: every change is the first employee's. ID_STATE: 1 issue, 2 block,
-- 3 unblock, 4 withdrawal, 0 other.
FUNCTION GET_STAT_CARD_CLIENT(P_GRAPH_NUM IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE) RETURN CURSOR
BEGIN
  RETURN WITH RECURSIVE p (N, ID_SERVICE) AS (
           SELECT ROW_NUMBER() OVER (ORDER BY pu.ID_SERVICE), pu.ID_SERVICE
           FROM PURSE pu JOIN CARD k ON k.ID = pu.ID_CARD
           WHERE k.GRAFNUM = CAST(CAST(:P_GRAPH_NUM AS BIGINT) AS VARCHAR(20))),
         l (N, TXT) AS (
           SELECT p.N, CAST(p.ID_SERVICE AS TEXT) FROM p WHERE p.N = 1
           UNION ALL
           SELECT p.N, l.TXT || ',' || CAST(p.ID_SERVICE AS TEXT) FROM l JOIN p ON p.N = l.N + 1)
         SELECT h.ID_CLIENT AS CLIENT_ID, c.NAME AS CLIENT_NAME, h.DATEOF,
                CASE h.OPERATION WHEN 'Выдача' THEN 1 WHEN 'Блокировка' THEN 2 WHEN 'Разблокировка' THEN 3
                                 WHEN 'Изъятие' THEN 4 ELSE 0 END AS ID_STATE,
                h.OPERATION AS STATE,
                COALESCE((SELECT l.TXT FROM l WHERE l.N = (SELECT MAX(m.N) FROM l m)), '') AS PURSES,
                (SELECT e.F_I_O FROM EMPLOYE e WHERE e.ID_CHELOVEKA = (SELECT MIN(f.ID_CHELOVEKA) FROM EMPLOYE f))
                  AS EMPLOYEE
         FROM CARD_STATE_HISTORY h
         JOIN CARD k ON k.ID = h.ID_CARD
         JOIN CLIENT c ON c.ID = h.ID_CLIENT
         WHERE k.GRAFNUM = CAST(CAST(:P_GRAPH_NUM AS BIGINT) AS VARCHAR(20))
           AND h.DATEOF >= :PDATEOFSTART AND h.DATEOF <= :PDATEOFEND
         ORDER BY h.DATEOF, h.ID;
END;

-- The postponed day-limit changes of the client's cards formed within the
-- period, in the chosen states (P_GENERATED formed, P_SEND sent,
-- P_REALIZED realised, P_RETURNED deleted); P_END_DEADLINE 1 only those
-- within their deadline, 2 only the overdue ones (not carried out by the
-- deadline, or carried out after it), 0 all.
FUNCTION GET_CLIENT_OIL(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                        P_GENERATED IN FLOAT, P_SEND IN FLOAT, P_REALIZED IN FLOAT, P_RETURNED IN FLOAT,
                        P_END_DEADLINE IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT x.GR_NOMER, x.OWNER, x.ID_SERVICE, x.NAME_SERVICE, x.DAY_LIMIT, x.TYPE_LIMIT, x.DATE_OIL,
                x.LIMIT_OIL, x.state_name, x.begin_period, x.end_period, x.operation_date
         FROM (SELECT k.GRAFNUM AS GR_NOMER, k.OWNER, l.ID_SERVICE, s.NAME AS NAME_SERVICE, l.DAY_LIMIT,
                      'Суточный' AS TYPE_LIMIT, TO_CHAR(l.DATE_CREATE, 'DD.MM.YYYY HH24:MI') AS DATE_OIL,
                      l.LIMIT_OIL,
                      CASE l.STATE WHEN 0 THEN 'Сформировано' WHEN 1 THEN 'Отправлено' WHEN 2 THEN 'Реализовано'
                                   ELSE 'Удалено' END AS state_name,
                      TO_CHAR(l.BEGIN_PERIOD, 'DD.MM.YYYY') AS begin_period,
                      TO_CHAR(l.END_PERIOD, 'DD.MM.YYYY') AS end_period, l.OPERATION_DATE AS operation_date,
                      l.STATE, l.DATE_CREATE, l.ID,
                      CASE WHEN (l.STATE IN (0, 1) AND l.DEADLINE < :PDATEOFEND)
                                OR (l.STATE = 2 AND l.OPERATION_DATE > l.DEADLINE) THEN 1 ELSE 0 END AS OVERDUE
               FROM CARD_LIMIT_CHANGE l
               JOIN CARD k ON k.ID = l.ID_CARD
               JOIN CLIENT c ON c.ID = k.ID_CLIENT
               JOIN SERVICE s ON s.ID = l.ID_SERVICE
               WHERE k.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
                 AND l.DATE_CREATE >= :PDATEOFSTART AND l.DATE_CREATE <= :PDATEOFEND) x
         WHERE ((x.STATE = 0 AND :P_GENERATED = 1) OR (x.STATE = 1 AND :P_SEND = 1)
                OR (x.STATE = 2 AND :P_REALIZED = 1) OR (x.STATE = 3 AND :P_RETURNED = 1))
           AND (:P_END_DEADLINE = 0 OR (:P_END_DEADLINE = 1 AND x.OVERDUE = 0)
                OR (:P_END_DEADLINE = 2 AND x.OVERDUE = 1))
         ORDER BY x.GR_NOMER, x.ID_SERVICE, x.DATE_CREATE, x.ID;
END;

-- The temporary credits on the client's accounts.
FUNCTION GET_TEMP_CRDITS(PID_CLIENT IN FLOAT, PWHO IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT s.NAME AS SERVICE, t.AMOUNT AS TEMP_CREDIT, t.DATE_BEGIN, t.DATE_END, t.ID_SERVICE AS SERVICE_ID
         FROM TEMP_CREDIT t
         JOIN CLIENT c ON c.ID = t.ID_CLIENT
         JOIN SERVICE s ON s.ID = t.ID_SERVICE
         WHERE t.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
         ORDER BY t.ID_SERVICE, t.DATE_BEGIN, t.ID;
END;

-- The balances of the client's accounts of the services of the list
-- C$_BLNC_ACC_SECOND with their overdraft, temporary credits and limit
-- thresholds; SIGNAL_STATUS 1 the balance is at or below the daily alarm
-- threshold, 2 at or below the information one, else 0. P_ISNULLREMAINS 1
-- leaves zero balances out; with P_SHOW_CONTACT_INFO 1 the contact person,
-- phone and fax come too.
FUNCTION GET_BALANCE_OF_ACCOUNT(PID_CLIENT IN FLOAT, PWHO IN FLOAT, P_ISNULLREMAINS IN FLOAT,
                                P_SHOW_CONTACT_INFO IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT s.NAME AS service_name, a.BALANCE AS balance_account, COALESCE(b.OVERDRAFT, 0) AS overdraft,
                CASE WHEN COALESCE(b.OVERDRAFT, 0) = 0 THEN 'нет' ELSE 'есть' END AS size_overdraft,
                COALESCE(b.DL_INFORM, 0) AS dl_inform_barrier, COALESCE(b.DL_ALARM, 0) AS dl_alarm_barrier,
                COALESCE(b.WL_INFORM, 0) AS wl_inform_barrier, COALESCE(b.WL_ALARM, 0) AS wl_alarm_barrier,
                COALESCE(b.ML_INFORM, 0) AS ml_inform_barrier, COALESCE(b.ML_ALARM, 0) AS ml_alarm_barrier,
                CASE WHEN b.ID_CLIENT IS NULL THEN 0 WHEN a.BALANCE <= b.DL_ALARM THEN 1
                     WHEN a.BALANCE <= b.DL_INFORM THEN 2 ELSE 0 END AS signal_status,
                COALESCE((SELECT SUM(t.AMOUNT) FROM TEMP_CREDIT t
                          WHERE t.ID_CLIENT = a.ID_CLIENT AND t.ID_SERVICE = a.ID_SERVICE), 0) AS TEMP_CREDIT,
                a.ID_SERVICE AS id_service,
                CASE WHEN :P_SHOW_CONTACT_INFO = 1 THEN c.CONTACT_FACE END AS contact_fio,
                CASE WHEN :P_SHOW_CONTACT_INFO = 1 THEN p.PHONE END AS phone,
                CASE WHEN :P_SHOW_CONTACT_INFO = 1 THEN p.FAX END AS fax
         FROM ACCOUNT a
         JOIN CLIENT c ON c.ID = a.ID_CLIENT
         JOIN SERVICE s ON s.ID = a.ID_SERVICE
         LEFT JOIN ACCOUNT_BARRIER b ON b.ID_CLIENT = a.ID_CLIENT AND b.ID_SERVICE = a.ID_SERVICE
         LEFT JOIN CLIENT_PHONE p ON p.ID_CLIENT = a.ID_CLIENT
         WHERE a.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
           AND a.ID_SERVICE IN (SELECT x.ID FROM X$TEMP_ID x WHERE x.TYPE = :TEMPORARY_TABLES_PACK.C$_BLNC_ACC_SECOND)
           AND (:P_ISNULLREMAINS = 0 OR a.BALANCE <> 0)
         ORDER BY a.ID_SERVICE;
END;

-- The client's data lines: ID 1 the name for reports, 2 the contract
-- (with its date when P_PRINT_CONTRACT_TYPE is "1"), 3 INN, 4 KPP, 5 the
-- address, 6 the phone, 7 the fax, 8 the e-mail, 9 the contact person,
-- 10 the bank and 11 a note (the centre keeps neither), 12 the manager,
-- 13 the actual address, 14 a line per card not withdrawn.
FUNCTION GET_DATA_ON_CLIENTS2(P_CLIENTID IN FLOAT, P_WHO IN FLOAT, P_PRINT_CONTRACT_TYPE IN VARCHAR2)
  RETURN CURSOR
BEGIN
  RETURN SELECT x.ID, CAST(x.name_info AS VARCHAR(255)) AS name_info, CAST(x.info AS VARCHAR(255)) AS info
         FROM (SELECT 1 AS ID, 'Название для отчета' AS name_info, COALESCE(c.NAME_FOR_REPORT, c.NAME) AS info,
                      '' AS ORD, c.ID AS ID_CLIENT, c.WHO FROM CLIENT c
               UNION ALL
               SELECT 2, 'Договор',
                      CASE WHEN :P_PRINT_CONTRACT_TYPE = '1' AND k.NUM IS NOT NULL
                           THEN k.NUM || ' от ' || TO_CHAR(k.DATE_BEGIN, 'DD.MM.YYYY') ELSE c.DOGOVOR END,
                      '', c.ID, c.WHO
               FROM CLIENT c
               LEFT JOIN CONTRACT k ON k.ID = (SELECT MIN(k2.ID) FROM CONTRACT k2 WHERE k2.ID_CLIENT = c.ID)
               UNION ALL SELECT 3, 'ИНН', c.INN, '', c.ID, c.WHO FROM CLIENT c
               UNION ALL SELECT 4, 'КПП', c.KPP, '', c.ID, c.WHO FROM CLIENT c
               UNION ALL SELECT 5, 'Адрес', c.ADRESS, '', c.ID, c.WHO FROM CLIENT c
               UNION ALL
               SELECT 6, 'Телефон', p.PHONE, '', c.ID, c.WHO FROM CLIENT c LEFT JOIN CLIENT_PHONE p ON p.ID_CLIENT = c.ID
               UNION ALL
               SELECT 7, 'Факс', p.FAX, '', c.ID, c.WHO FROM CLIENT c LEFT JOIN CLIENT_PHONE p ON p.ID_CLIENT = c.ID
               UNION ALL SELECT 8, 'e-mail', c.E_MAIL, '', c.ID, c.WHO FROM CLIENT c
               UNION ALL SELECT 9, 'Контактное лицо', c.CONTACT_FACE, '', c.ID, c.WHO FROM CLIENT c
               UNION ALL SELECT 10, 'Банк', CAST(NULL AS VARCHAR(100)), '', c.ID, c.WHO FROM CLIENT c
               UNION ALL SELECT 11, 'Примечание', CAST(NULL AS VARCHAR(100)), '', c.ID, c.WHO FROM CLIENT c
               UNION ALL
               SELECT 12, 'Менеджер', e.F_I_O, '', c.ID, c.WHO
               FROM CLIENT c
               LEFT JOIN CLIENT_MANAGER m ON m.ID_CLIENT = c.ID
               LEFT JOIN EMPLOYE e ON e.ID_CHELOVEKA = m.ID_CHELOVEKA
               UNION ALL SELECT 13, 'Фактический адрес', c.REAL_ADDRESS, '', c.ID, c.WHO FROM CLIENT c
               UNION ALL
               SELECT 14, 'Карта', k.GRAFNUM, k.GRAFNUM, c.ID, c.WHO
               FROM CLIENT c JOIN CARD k ON k.ID_CLIENT = c.ID
               WHERE k.STATE <> 2) x
         WHERE x.ID_CLIENT = :P_CLIENTID AND x.WHO = :P_WHO
         ORDER BY x.ID, x.ORD;
END;

-- The postponed changes of a client's cards created within the period,
-- card by card: the states asked for (P_GENERATED_OP formed, P_SEND_OP
-- sent, P_REALIZED_OP realised, P_RETURNED_OP returned: 1 shows them), the
-- top-ups with P_SHOW_OP 1 and the write-offs with P_SHOW_OS 1. A formed or
-- sent change whose validity ended before the period's end is overdue
-- (END_DEADLINE 1); P_END_DEADLINE 1 keeps those not overdue, 2 the overdue
-- ones, 0 all.
FUNCTION GET_OP_HISTORY(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATESTART IN DATE, PDATEEND IN DATE,
                        P_GENERATED_OP IN FLOAT, P_SEND_OP IN FLOAT, P_REALIZED_OP IN FLOAT, P_RETURNED_OP IN FLOAT,
                        P_END_DEADLINE IN FLOAT, P_SHOW_OP IN FLOAT, P_SHOW_OS IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT r.NUMBER_CARD, r.CREATE_TIME, r.STATE_NAME, r.INITIAL_SUMM, r.SERVICE_COUNT, r.BEGIN_PERIOD,
                r.END_PERIOD, r.END_DEADLINE, r.SERVICE_NAME, r.OPERATION_DATE, r.ID_SERVICE
         FROM (SELECT o.ID, k.GRAFNUM AS NUMBER_CARD, o.CREATE_TIME, o.STATE,
                      CASE o.STATE WHEN 0 THEN 'Сформировано' WHEN 1 THEN 'Отправлено' WHEN 2 THEN 'Реализовано'
                                   ELSE 'Возвращено' END AS STATE_NAME,
                      o.INITIAL_SUMM, o.SERVICE_COUNT, o.BEGIN_PERIOD, o.END_PERIOD,
                      CASE WHEN o.STATE IN (0, 1) AND o.END_PERIOD < :PDATEEND THEN 1 ELSE 0 END AS END_DEADLINE,
                      s.NAME AS SERVICE_NAME, o.OPERATION_DATE, o.ID_SERVICE, o.KIND
               FROM CARD_OP o
               JOIN CARD k ON k.ID = o.ID_CARD
               JOIN CLIENT c ON c.ID = o.ID_CLIENT
               JOIN SERVICE s ON s.ID = o.ID_SERVICE
               WHERE o.ID_CLIENT = :PID_CLIENT AND (c.WHO = :PWHO OR :PWHO NOT IN (0, 1))
                 AND o.CREATE_TIME >= :PDATESTART AND o.CREATE_TIME <= :PDATEEND) r
         WHERE ((r.STATE = 0 AND :P_GENERATED_OP = 1) OR (r.STATE = 1 AND :P_SEND_OP = 1)
                OR (r.STATE = 2 AND :P_REALIZED_OP = 1) OR (r.STATE = 3 AND :P_RETURNED_OP = 1))
           AND ((r.KIND = 0 AND :P_SHOW_OP = 1) OR (r.KIND = 1 AND :P_SHOW_OS = 1))
           AND (:P_END_DEADLINE = 0 OR (:P_END_DEADLINE = 1 AND r.END_DEADLINE = 0)
                OR (:P_END_DEADLINE = 2 AND r.END_DEADLINE = 1))
         ORDER BY r.NUMBER_CARD, r.CREATE_TIME, r.ID;
END;

-- The client's servicings of the period by day, active service and price,
-- one line each: the service's place among the active services (in their
-- ID order) chooses which of the ten column groups holds the price, the
-- quantity and the sum; the others stay 0. NUM_STR numbers the prices of
-- one service from its lowest. Inactive services are left out.
PROCEDURE GET_CLIENT_PRICE(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                           RESULT OUT CURSOR)
BEGIN
  OPEN RESULT FOR
    SELECT x.DATE_OF, x.NUM_STR,
           CASE WHEN x.POS = 1 THEN x.PRICE ELSE 0 END AS PRICE_1,
           CASE WHEN x.POS = 2 THEN x.PRICE ELSE 0 END AS PRICE_2,
           CASE WHEN x.POS = 3 THEN x.PRICE ELSE 0 END AS PRICE_3,
           CASE WHEN x.POS = 4 THEN x.PRICE ELSE 0 END AS PRICE_4,
           CASE WHEN x.POS = 5 THEN x.PRICE ELSE 0 END AS PRICE_5,
           CASE WHEN x.POS = 6 THEN x.PRICE ELSE 0 END AS PRICE_6,
           CASE WHEN x.POS = 7 THEN x.PRICE ELSE 0 END AS PRICE_7,
           CASE WHEN x.POS = 8 THEN x.PRICE ELSE 0 END AS PRICE_8,
           CASE WHEN x.POS = 9 THEN x.PRICE ELSE 0 END AS PRICE_9,
           CASE WHEN x.POS = 10 THEN x.PRICE ELSE 0 END AS PRICE_10,
           CASE WHEN x.POS = 1 THEN x.AMOUNT ELSE 0 END AS AMOUNT_1,
           CASE WHEN x.POS = 2 THEN x.AMOUNT ELSE 0 END AS AMOUNT_2,
           CASE WHEN x.POS = 3 THEN x.AMOUNT ELSE 0 END AS AMOUNT_3,
           CASE WHEN x.POS = 4 THEN x.AMOUNT ELSE 0 END AS AMOUNT_4,
           CASE WHEN x.POS = 5 THEN x.AMOUNT ELSE 0 END AS AMOUNT_5,
           CASE WHEN x.POS = 6 THEN x.AMOUNT ELSE 0 END AS AMOUNT_6,
           CASE WHEN x.POS = 7 THEN x.AMOUNT ELSE 0 END AS AMOUNT_7,
           CASE WHEN x.POS = 8 THEN x.AMOUNT ELSE 0 END AS AMOUNT_8,
           CASE WHEN x.POS = 9 THEN x.AMOUNT ELSE 0 END AS AMOUNT_9,
           CASE WHEN x.POS = 10 THEN x.AMOUNT ELSE 0 END AS AMOUNT_10,
           CASE WHEN x.POS = 1 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_1,
           CASE WHEN x.POS = 2 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_2,
           CASE WHEN x.POS = 3 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_3,
           CASE WHEN x.POS = 4 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_4,
           CASE WHEN x.POS = 5 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_5,
           CASE WHEN x.POS = 6 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_6,
           CASE WHEN x.POS = 7 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_7,
           CASE WHEN x.POS = 8 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_8,
           CASE WHEN x.POS = 9 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_9,
           CASE WHEN x.POS = 10 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_10
    FROM (SELECT TO_CHAR(v.DATEOF, 'YYYYMMDD') AS DAY_KEY, TO_CHAR(v.DATEOF, 'DD.MM.YYYY') AS DATE_OF,
                 (SELECT COUNT(*) FROM SERVICE a WHERE a.RACTIVE = 1 AND a.ID <= v.ID_SERVICE) AS POS,
                 DENSE_RANK() OVER (PARTITION BY v.ID_SERVICE ORDER BY v.AFTER_PRICE) AS NUM_STR,
                 v.AFTER_PRICE AS PRICE, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT, ROUND(SUM(v.AFTER_SUMPRICE), 2) AS SUMPRICE
          FROM V_SERVICING_TRN v
          JOIN SERVICE s ON s.ID = v.ID_SERVICE AND s.RACTIVE = 1
          WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
            AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
          GROUP BY TO_CHAR(v.DATEOF, 'YYYYMMDD'), TO_CHAR(v.DATEOF, 'DD.MM.YYYY'), v.ID_CLIENT, v.WHO, v.ID_SERVICE,
                   v.AFTER_PRICE) x
    ORDER BY x.DAY_KEY, x.POS, x.PRICE;
END;

-- The same over the whole period, by active service and price: line n
-- carries the n-th price (from the lowest) of every service, each in its
-- column group, with the days it was charged ("dd.mm.yyyy - dd.mm.yyyy").
PROCEDURE GET_CLIENT_PRICE_TOTAL(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                 RESULT OUT CURSOR)
BEGIN
  OPEN RESULT FOR
    SELECT x.NUM_STR,
           CASE WHEN x.POS = 1 THEN x.PRICE ELSE 0 END AS PRICE_1,
           CASE WHEN x.POS = 2 THEN x.PRICE ELSE 0 END AS PRICE_2,
           CASE WHEN x.POS = 3 THEN x.PRICE ELSE 0 END AS PRICE_3,
           CASE WHEN x.POS = 4 THEN x.PRICE ELSE 0 END AS PRICE_4,
           CASE WHEN x.POS = 5 THEN x.PRICE ELSE 0 END AS PRICE_5,
           CASE WHEN x.POS = 6 THEN x.PRICE ELSE 0 END AS PRICE_6,
           CASE WHEN x.POS = 7 THEN x.PRICE ELSE 0 END AS PRICE_7,
           CASE WHEN x.POS = 8 THEN x.PRICE ELSE 0 END AS PRICE_8,
           CASE WHEN x.POS = 9 THEN x.PRICE ELSE 0 END AS PRICE_9,
           CASE WHEN x.POS = 10 THEN x.PRICE ELSE 0 END AS PRICE_10,
           CASE WHEN x.POS = 1 THEN x.AMOUNT ELSE 0 END AS AMOUNT_1,
           CASE WHEN x.POS = 2 THEN x.AMOUNT ELSE 0 END AS AMOUNT_2,
           CASE WHEN x.POS = 3 THEN x.AMOUNT ELSE 0 END AS AMOUNT_3,
           CASE WHEN x.POS = 4 THEN x.AMOUNT ELSE 0 END AS AMOUNT_4,
           CASE WHEN x.POS = 5 THEN x.AMOUNT ELSE 0 END AS AMOUNT_5,
           CASE WHEN x.POS = 6 THEN x.AMOUNT ELSE 0 END AS AMOUNT_6,
           CASE WHEN x.POS = 7 THEN x.AMOUNT ELSE 0 END AS AMOUNT_7,
           CASE WHEN x.POS = 8 THEN x.AMOUNT ELSE 0 END AS AMOUNT_8,
           CASE WHEN x.POS = 9 THEN x.AMOUNT ELSE 0 END AS AMOUNT_9,
           CASE WHEN x.POS = 10 THEN x.AMOUNT ELSE 0 END AS AMOUNT_10,
           CASE WHEN x.POS = 1 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_1,
           CASE WHEN x.POS = 2 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_2,
           CASE WHEN x.POS = 3 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_3,
           CASE WHEN x.POS = 4 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_4,
           CASE WHEN x.POS = 5 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_5,
           CASE WHEN x.POS = 6 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_6,
           CASE WHEN x.POS = 7 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_7,
           CASE WHEN x.POS = 8 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_8,
           CASE WHEN x.POS = 9 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_9,
           CASE WHEN x.POS = 10 THEN x.SUMPRICE ELSE 0 END AS SUMPRICE_10,
           CASE WHEN x.POS = 1 THEN x.PERIOD ELSE '' END AS PERIOD_1,
           CASE WHEN x.POS = 2 THEN x.PERIOD ELSE '' END AS PERIOD_2,
           CASE WHEN x.POS = 3 THEN x.PERIOD ELSE '' END AS PERIOD_3,
           CASE WHEN x.POS = 4 THEN x.PERIOD ELSE '' END AS PERIOD_4,
           CASE WHEN x.POS = 5 THEN x.PERIOD ELSE '' END AS PERIOD_5,
           CASE WHEN x.POS = 6 THEN x.PERIOD ELSE '' END AS PERIOD_6,
           CASE WHEN x.POS = 7 THEN x.PERIOD ELSE '' END AS PERIOD_7,
           CASE WHEN x.POS = 8 THEN x.PERIOD ELSE '' END AS PERIOD_8,
           CASE WHEN x.POS = 9 THEN x.PERIOD ELSE '' END AS PERIOD_9,
           CASE WHEN x.POS = 10 THEN x.PERIOD ELSE '' END AS PERIOD_10
    FROM (SELECT (SELECT COUNT(*) FROM SERVICE a WHERE a.RACTIVE = 1 AND a.ID <= v.ID_SERVICE) AS POS,
                 DENSE_RANK() OVER (PARTITION BY v.ID_SERVICE ORDER BY v.AFTER_PRICE) AS NUM_STR,
                 TO_CHAR(MIN(v.DATEOF), 'DD.MM.YYYY') || ' - ' || TO_CHAR(MAX(v.DATEOF), 'DD.MM.YYYY') AS PERIOD,
                 v.AFTER_PRICE AS PRICE, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT, ROUND(SUM(v.AFTER_SUMPRICE), 2) AS SUMPRICE
          FROM V_SERVICING_TRN v
          JOIN SERVICE s ON s.ID = v.ID_SERVICE AND s.RACTIVE = 1
          WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
            AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
          GROUP BY v.ID_CLIENT, v.WHO, v.ID_SERVICE, v.AFTER_PRICE) x
    ORDER BY x.NUM_STR, x.POS;
END;

-- The client's money operations of the period, each with its sign MARK
-- (1 onto the client's money, -1 off it): the payments onto the account
-- (where_from 0), the servicings and returns at the cards and the
-- write-offs from the cards (where_from 1). Money moved from the account
-- onto the client's own cards stays the client's and is not listed, so
-- the lines of a period add up to what BALANCEPACK.GET_CLIENTBALANCE_FULL
-- (PONLYACCOUNT 0) has the money move by (P2 - P3 - P4). The servicings
-- of the money purses are paid in money: those lines are of the money
-- account (ID_CURRENCY 1). The client's goods of a service (ID_CURRENCY the
-- service) come after: the top-ups and write-offs of its goods account
-- (where_from 0, named by their reason and document) and the moves of its
-- cards' fixed-price purses (where_from 1: top-ups onto the purse,
-- servicings and write-offs off it); AMOUNT and SUMPRICE in the service's
-- units, PRICE the fixed price, so that those lines add up to what
-- GET_CLIENTBALANCE_FULL has the goods move by.
-- P_SORT 'SERVICE' orders by service, then date; otherwise by date.
-- P_ONLINE_TRN_TYPE 2 asks for the unconfirmed online transactions only:
-- the centre confirms every transaction, so it lists no servicing then.
FUNCTION TRANSACTION_OF_SERVICE(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                P_SORT IN VARCHAR2, P_ONLINE_TRN_TYPE IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT x.ID_CURRENCY, x.SORT_ORDER, x.DATEOF, x.AMOUNT, x.ID_SERVICE, x.SERVICE_NAME, x.PRICE,
                x.SIZE_CURRENCY, x.DISCONT, x.SUMPRICE, x.ID_OPERATION, x.OPERATION, x.GRAF_NUM, x.SCHEME, x.MARK,
                x.ID_IMPORTA, x.SEL, x.where_from
         FROM (SELECT 1 AS ID_CURRENCY,
                      CASE WHEN :P_SORT = 'SERVICE' THEN '0001' ELSE '' END || TO_CHAR(p.DATEOF, 'YYYYMMDD') AS SORT_ORDER,
                      p.DATEOF, p.AMOUNT, 1 AS ID_SERVICE, s.NAME AS SERVICE_NAME, 0 AS PRICE, 0 AS SIZE_CURRENCY,
                      0 AS DISCONT, p.AMOUNT AS SUMPRICE, 0 AS ID_OPERATION,
                      'Пополнение счета, платеж № ' || p.DOC_NUM AS OPERATION, '' AS GRAF_NUM, '' AS SCHEME,
                      1 AS MARK, TO_CHAR(c.ID) AS ID_IMPORTA, 0 AS SEL, 0 AS where_from,
                      1 AS SERVICE_KEY, p.ID AS LINE_ID
               FROM PAYMENT p
               JOIN CLIENT c ON c.ID = p.ID_CLIENT
               JOIN SERVICE s ON s.ID = 1
               WHERE p.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND p.ID_SERVICE = 1
                 AND p.DATEOF >= :PDATEOFSTART AND p.DATEOF <= :PDATEOFEND
               UNION ALL
               SELECT 1, TO_CHAR(t.DATEOF, 'YYYYMMDD'), t.DATEOF, t.AMOUNT,
                      CASE WHEN t.OPERATION = 3 THEN 1 ELSE t.ID_SERVICE END, s.NAME,
                      CASE WHEN t.OPERATION = 3 THEN 0 ELSE t.AFTER_PRICE END, 0,
                      CASE WHEN t.OPERATION = 3 THEN 0 ELSE t.AFTER_DISCOUNT END,
                      CASE WHEN t.OPERATION = 3 THEN t.AMOUNT ELSE t.AFTER_SUMPRICE END, t.OPERATION,
                      CASE t.OPERATION WHEN 1 THEN 'Обслуживание' WHEN 4 THEN 'Возврат' ELSE 'Списание с карты' END,
                      k.GRAFNUM, '', -1, TO_CHAR(c.ID), 0, 1,
                      CASE WHEN t.OPERATION = 3 THEN 1 ELSE t.ID_SERVICE END, t.ID
               FROM TRN t
               JOIN CLIENT c ON c.ID = t.ID_CLIENT
               JOIN CARD k ON k.ID = t.ID_CARD
               JOIN SERVICE s ON s.ID = CASE WHEN t.OPERATION = 3 THEN 1 ELSE t.ID_SERVICE END
               WHERE t.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND t.OPERATION IN (1, 3, 4)
                 AND t.DATEOF >= :PDATEOFSTART AND t.DATEOF <= :PDATEOFEND
                 AND (t.OPERATION = 3 OR COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2)
               UNION ALL
               SELECT m.ID_SERVICE, TO_CHAR(m.DATEOF, 'YYYYMMDD'), m.DATEOF, m.AMOUNT, m.ID_SERVICE, s.NAME, m.PRICE,
                      0, 0, m.AMOUNT, m.OPERATION,
                      COALESCE(r.DISCRIPTION_REASON, CASE WHEN m.MARK = 1 THEN 'Пополнение счета' ELSE 'Списание со счета' END)
                        || CASE WHEN m.KOMMENT IS NULL THEN '' ELSE ', ' || m.KOMMENT END,
                      '', '', m.MARK, TO_CHAR(c.ID), 0, 0, m.ID_SERVICE, m.ID
               FROM ACCOUNT_MOVE m
               JOIN CLIENT c ON c.ID = m.ID_CLIENT
               JOIN SERVICE s ON s.ID = m.ID_SERVICE
               LEFT JOIN ACCOUNT_CHANGE_REASON r ON r.OPERATION = m.OPERATION
               WHERE m.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND m.ID_SERVICE <> 1
                 AND m.DATEOF >= :PDATEOFSTART AND m.DATEOF <= :PDATEOFEND
               UNION ALL
               SELECT f.ID_CURRENCY, TO_CHAR(f.DATEOF, 'YYYYMMDD'), f.DATEOF, f.AMOUNT, f.ID_SERVICE, s.NAME, f.PRICE,
                      0, f.DISCONT, f.AMOUNT, f.OPERATION, COALESCE(tt.NAME, ''), k.GRAFNUM, 'ФЦ',
                      CASE WHEN f.OPERATION IN (2, 24) THEN 1 ELSE -1 END, TO_CHAR(c.ID), 0, 1, f.ID_SERVICE, f.ID
               FROM CARD_FP_MOVE f
               JOIN CLIENT c ON c.ID = f.ID_CLIENT
               JOIN CARD k ON k.ID = f.ID_CARD
               JOIN SERVICE s ON s.ID = f.ID_SERVICE
               LEFT JOIN TRN_TYPE tt ON tt.ID = f.OPERATION
               WHERE f.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
                 AND f.DATEOF >= :PDATEOFSTART AND f.DATEOF <= :PDATEOFEND
                 AND (f.OPERATION NOT IN (1, 11) OR COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2)) x
         ORDER BY x.ID_CURRENCY, CASE WHEN :P_SORT = 'SERVICE' THEN x.SERVICE_KEY ELSE 0 END, x.DATEOF, x.LINE_ID;
END;

-- The same for every client whose ID lies from PID_CLIENT_FROM to
-- PID_CLIENT_TO, by client (CLIENT_ID) and then in TRANSACTION_OF_SERVICE's
-- order: one query for the lines of many clients.
FUNCTION CLIENTS_TRANSACTION_OF_SERVICE(PID_CLIENT_FROM IN INTEGER, PID_CLIENT_TO IN INTEGER, PWHO IN FLOAT,
                                        PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SORT IN VARCHAR2,
                                        P_ONLINE_TRN_TYPE IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT x.CLIENT_ID, x.ID_CURRENCY, x.SORT_ORDER, x.DATEOF, x.AMOUNT, x.ID_SERVICE, x.SERVICE_NAME,
                x.PRICE, x.SIZE_CURRENCY, x.DISCONT, x.SUMPRICE, x.ID_OPERATION, x.OPERATION, x.GRAF_NUM, x.SCHEME, x.MARK,
                x.ID_IMPORTA, x.SEL, x.where_from
         FROM (SELECT c.ID AS CLIENT_ID, 1 AS ID_CURRENCY,
                      CASE WHEN :P_SORT = 'SERVICE' THEN '0001' ELSE '' END || TO_CHAR(p.DATEOF, 'YYYYMMDD') AS SORT_ORDER,
                      p.DATEOF, p.AMOUNT, 1 AS ID_SERVICE, s.NAME AS SERVICE_NAME, 0 AS PRICE, 0 AS SIZE_CURRENCY,
                      0 AS DISCONT, p.AMOUNT AS SUMPRICE, 0 AS ID_OPERATION,
                      'Пополнение счета, платеж № ' || p.DOC_NUM AS OPERATION, '' AS GRAF_NUM, '' AS SCHEME,
                      1 AS MARK, TO_CHAR(c.ID) AS ID_IMPORTA, 0 AS SEL, 0 AS where_from,
                      1 AS SERVICE_KEY, p.ID AS LINE_ID
               FROM PAYMENT p
               JOIN CLIENT c ON c.ID = p.ID_CLIENT
               JOIN SERVICE s ON s.ID = 1
               WHERE p.ID_CLIENT >= CAST(:PID_CLIENT_FROM AS INTEGER) AND p.ID_CLIENT <= CAST(:PID_CLIENT_TO AS INTEGER)
                 AND c.WHO = :PWHO AND p.ID_SERVICE = 1
                 AND p.DATEOF >= :PDATEOFSTART AND p.DATEOF <= :PDATEOFEND
               UNION ALL
               SELECT c.ID, 1, TO_CHAR(t.DATEOF, 'YYYYMMDD'), t.DATEOF, t.AMOUNT,
                      CASE WHEN t.OPERATION = 3 THEN 1 ELSE t.ID_SERVICE END, s.NAME,
                      CASE WHEN t.OPERATION = 3 THEN 0 ELSE t.AFTER_PRICE END, 0,
                      CASE WHEN t.OPERATION = 3 THEN 0 ELSE t.AFTER_DISCOUNT END,
                      CASE WHEN t.OPERATION = 3 THEN t.AMOUNT ELSE t.AFTER_SUMPRICE END, t.OPERATION,
                      CASE t.OPERATION WHEN 1 THEN 'Обслуживание' WHEN 4 THEN 'Возврат' ELSE 'Списание с карты' END,
                      k.GRAFNUM, '', -1, TO_CHAR(c.ID), 0, 1,
                      CASE WHEN t.OPERATION = 3 THEN 1 ELSE t.ID_SERVICE END, t.ID
               FROM TRN t
               JOIN CLIENT c ON c.ID = t.ID_CLIENT
               JOIN CARD k ON k.ID = t.ID_CARD
               JOIN SERVICE s ON s.ID = CASE WHEN t.OPERATION = 3 THEN 1 ELSE t.ID_SERVICE END
               WHERE t.ID_CLIENT >= CAST(:PID_CLIENT_FROM AS INTEGER) AND t.ID_CLIENT <= CAST(:PID_CLIENT_TO AS INTEGER)
                 AND c.WHO = :PWHO AND t.OPERATION IN (1, 3, 4)
                 AND t.DATEOF >= :PDATEOFSTART AND t.DATEOF <= :PDATEOFEND
                 AND (t.OPERATION = 3 OR COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2)
               UNION ALL
               SELECT c.ID, m.ID_SERVICE, TO_CHAR(m.DATEOF, 'YYYYMMDD'), m.DATEOF, m.AMOUNT, m.ID_SERVICE, s.NAME, m.PRICE,
                      0, 0, m.AMOUNT, m.OPERATION,
                      COALESCE(r.DISCRIPTION_REASON, CASE WHEN m.MARK = 1 THEN 'Пополнение счета' ELSE 'Списание со счета' END)
                        || CASE WHEN m.KOMMENT IS NULL THEN '' ELSE ', ' || m.KOMMENT END,
                      '', '', m.MARK, TO_CHAR(c.ID), 0, 0, m.ID_SERVICE, m.ID
               FROM ACCOUNT_MOVE m
               JOIN CLIENT c ON c.ID = m.ID_CLIENT
               JOIN SERVICE s ON s.ID = m.ID_SERVICE
               LEFT JOIN ACCOUNT_CHANGE_REASON r ON r.OPERATION = m.OPERATION
               WHERE m.ID_CLIENT >= CAST(:PID_CLIENT_FROM AS INTEGER) AND m.ID_CLIENT <= CAST(:PID_CLIENT_TO AS INTEGER)
                 AND c.WHO = :PWHO AND m.ID_SERVICE <> 1
                 AND m.DATEOF >= :PDATEOFSTART AND m.DATEOF <= :PDATEOFEND
               UNION ALL
               SELECT c.ID, f.ID_CURRENCY, TO_CHAR(f.DATEOF, 'YYYYMMDD'), f.DATEOF, f.AMOUNT, f.ID_SERVICE, s.NAME, f.PRICE,
                      0, f.DISCONT, f.AMOUNT, f.OPERATION, COALESCE(tt.NAME, ''), k.GRAFNUM, 'ФЦ',
                      CASE WHEN f.OPERATION IN (2, 24) THEN 1 ELSE -1 END, TO_CHAR(c.ID), 0, 1, f.ID_SERVICE, f.ID
               FROM CARD_FP_MOVE f
               JOIN CLIENT c ON c.ID = f.ID_CLIENT
               JOIN CARD k ON k.ID = f.ID_CARD
               JOIN SERVICE s ON s.ID = f.ID_SERVICE
               LEFT JOIN TRN_TYPE tt ON tt.ID = f.OPERATION
               WHERE f.ID_CLIENT >= CAST(:PID_CLIENT_FROM AS INTEGER) AND f.ID_CLIENT <= CAST(:PID_CLIENT_TO AS INTEGER)
                 AND c.WHO = :PWHO
                 AND f.DATEOF >= :PDATEOFSTART AND f.DATEOF <= :PDATEOFEND
                 AND (f.OPERATION NOT IN (1, 11) OR COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2)) x
         ORDER BY x.CLIENT_ID, x.ID_CURRENCY, CASE WHEN :P_SORT = 'SERVICE' THEN x.SERVICE_KEY ELSE 0 END, x.DATEOF,
                  x.LINE_ID;
END;

-- The corrections (P_CORR 1) and compensations (P_DISC 1) of the client's
-- servicings taken within the period: by the date the database processed
-- them (IS_PROCESSING 1) or by the date they were made. Each comes with its
-- servicing: the transaction's key, service, quantity, price and sum (in
-- the money account's currency), the card and the outlet.
FUNCTION GET_CORR_AND_DISC(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                           P_CORR IN FLOAT, P_DISC IN FLOAT, IS_PROCESSING IN FLOAT) RETURN CURSOR
BEGIN
  -- The client's transactions first, then the changes of each by its key:
  -- the changes of the period of every client are many more.
  RETURN WITH ct AS MATERIALIZED (
           SELECT t.ID, t.ID_SERVICE, t.AFTER_PRICE, t.AMOUNT, t.AFTER_SUMPRICE, t.DATEOF, t.ID_CARD, t.ID_EMITENT,
                  t.ID_POS
           FROM TRN t
           JOIN CLIENT c ON c.ID = t.ID_CLIENT
           WHERE t.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO)
         SELECT x.TRN_GUID, x.ID_SERVICE, x.NAME_SERVICE, x.OPERATION, x.PRICE, x.AMOUNT, x.ID_CURRENCY,
                x.NAME_CURRENCY, x.SUMPRICE, x.DATE_OF, x.TYPE_CORR, x.DAMOUNT, x.DPRICETRM, x.DPRICECLN, x.DSUMPRICE,
                TO_CHAR(x.DATE_D, 'DD.MM.YYYY') AS DATE_D, x.TYPE_D, x.VALUE_D, x.CARD, x.NAME_POS
         FROM (SELECT TO_CHAR(t.ID) AS TRN_GUID, t.ID AS TRN_ID, t.ID_SERVICE, s.NAME AS NAME_SERVICE,
                      'Обслуживание' AS OPERATION, t.AFTER_PRICE AS PRICE, t.AMOUNT, 1 AS ID_CURRENCY,
                      m.NAME AS NAME_CURRENCY, t.AFTER_SUMPRICE AS SUMPRICE, TO_CHAR(t.DATEOF, 'DD.MM.YYYY') AS DATE_OF,
                      r.TYPE_CORR, r.DAMOUNT, r.DPRICETRM, r.DPRICECLN, r.DSUMPRICE,
                      CASE WHEN COALESCE(:IS_PROCESSING, 1) = 1 THEN r.DATE_PROCESSED ELSE r.DATE_MADE END AS DATE_D,
                      r.TYPE_D, r.VALUE_D, k.GRAFNUM AS CARD, p.NAME AS NAME_POS, r.ID AS CORR_ID
               FROM ct t
               JOIN SERVICING_CHANGE r ON r.ID_TRN = t.ID
               JOIN CARD k ON k.ID = t.ID_CARD
               JOIN SERVICE s ON s.ID = t.ID_SERVICE
               JOIN SERVICE m ON m.ID = 1
               JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
               WHERE (r.TYPE_CORR = 2 AND COALESCE(:P_CORR, 0) = 1) OR (r.TYPE_CORR = 1 AND COALESCE(:P_DISC, 0) = 1)) x
         WHERE x.DATE_D >= :PDATEOFSTART AND x.DATE_D <= :PDATEOFEND
         ORDER BY x.TRN_ID, x.DATE_D, x.CORR_ID;
END;

-- The contract data of a private person for its contract document: the
-- last contract's number and date, the full name, passport, address of
-- registration, real address, phones and e-mail.
FUNCTION GET_CONTRACT_INFO(P_ID_CLIENT IN FLOAT, P_WHO IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT COALESCE(k.NUM, c.DOGOVOR) AS CONTRACT_NUM, k.DATE_BEGIN AS CONTRACT_DATE, c.NAME AS FIO,
                c.PASPORT, c.ADRESS,
                CASE WHEN p.PHONE IS NULL THEN p.FAX WHEN p.FAX IS NULL THEN p.PHONE
                     ELSE p.PHONE || ', ' || p.FAX END AS PHONE,
                c.E_MAIL, c.REAL_ADDRESS, c.NAME AS FAMILIYA
         FROM CLIENT c
         LEFT JOIN CONTRACT k ON k.ID = (SELECT MAX(l.ID) FROM CONTRACT l WHERE l.ID_CLIENT = c.ID)
         LEFT JOIN CLIENT_PHONE p ON p.ID_CLIENT = c.ID
         WHERE c.ID = :P_ID_CLIENT AND c.WHO = :P_WHO;
END;

-- The movements of the client's cards' fixed-price purses within the
-- period (CARD_FP_MOVE), by card, purse service (ID_CURRENCY), scheme and
-- moment: top-ups, servicings at an outlet (POS_FULL_NAME), write-offs,
-- each with its quantity (positive) and sums at the fixed price.
PROCEDURE GET_CARD_TRN_EPFP(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATESTART IN DATE, PDATEEND IN DATE,
                            DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT m.ID_CARD, m.ID_CURRENCY, m.ID_SCHEME, m.DATEOF, k.GRAFNUM AS GRAF_NUM, k.OWNER,
           p.NAME AS POS_FULL_NAME, m.OPERATION AS ID_OPERATION, tt.NAME AS OPERATION,
           CASE m.ID_SCHEME WHEN 1 THEN 'ФЦ' ELSE '' END AS SCHEME, cu.NAME AS CURRENCY, m.ID_SERVICE,
           s.NAME AS SERVICE, m.AMOUNT, m.PRICE, m.BEFORE_SUMPRICE, m.DISCONT, m.AFTER_SUMPRICE
    FROM CARD_FP_MOVE m
    JOIN CLIENT c ON c.ID = m.ID_CLIENT
    JOIN CARD k ON k.ID = m.ID_CARD
    JOIN SERVICE cu ON cu.ID = m.ID_CURRENCY
    JOIN SERVICE s ON s.ID = m.ID_SERVICE
    LEFT JOIN POS p ON p.RID = m.POS_RID
    LEFT JOIN TRN_TYPE tt ON tt.ID = m.OPERATION
    WHERE m.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
      AND m.DATEOF >= :PDATESTART AND m.DATEOF <= :PDATEEND
    ORDER BY k.GRAFNUM, m.ID_CURRENCY, m.ID_SCHEME, m.DATEOF, m.ID;
END;

-- One fixed-price purse of a card (PSERVICE its service): the quantity put
-- onto it within the period (P_IN), the quantity taken off it (P_OUT, as a
-- negative movement) and what it holds at the period's end (P_SALDO).
-- PSCHEME 4 takes every scheme of the purse; another value that scheme only.
PROCEDURE GET_CARDBALANCE_EPFP(PSERVICE IN FLOAT, PID_CARD IN FLOAT, PID_CLIENT IN FLOAT, PWHO IN FLOAT,
                               PDATEOFSTART IN DATE, PDATEOFEND IN DATE, PSCHEME IN FLOAT, P_IN OUT FLOAT,
                               P_OUT OUT FLOAT, P_SALDO OUT FLOAT)
BEGIN
  SELECT ROUND(COALESCE(SUM(CASE WHEN m.DATEOF >= :PDATEOFSTART AND m.OPERATION IN (2, 24) THEN m.AMOUNT END), 0), 3),
         0 - ROUND(COALESCE(SUM(CASE WHEN m.DATEOF >= :PDATEOFSTART AND m.OPERATION NOT IN (2, 24) THEN m.AMOUNT END), 0), 3),
         ROUND(COALESCE(SUM(CASE WHEN m.OPERATION IN (2, 24) THEN m.AMOUNT ELSE -m.AMOUNT END), 0), 3)
  INTO P_IN, P_OUT, P_SALDO
  FROM CARD_FP_MOVE m
  JOIN CLIENT c ON c.ID = m.ID_CLIENT
  WHERE m.ID_CARD = :PID_CARD AND m.ID_CURRENCY = :PSERVICE AND m.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
    AND m.DATEOF <= :PDATEOFEND AND (:PSCHEME = 4 OR m.ID_SCHEME = :PSCHEME);
END;

-- ---------------------------------------------------------------------------
-- The card turnover of the client reports.

-- One card's servicings and returns within the period, as GET_CARD_TRN
-- lists the client's.
PROCEDURE GET_ONE_CARD_TRN(IS_PROCESSING IN FLOAT, PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATESTART IN DATE,
                           PDATEEND IN DATE, P_SEPARATE_FIX_PRICE IN FLOAT, P_USE_HOLDER_HISTORY IN FLOAT,
                           P_SEPARATE_IBS_TRN IN FLOAT, P_TYPE_POS IN FLOAT, P_CALC_LSK_DISCONT IN FLOAT,
                           P_ONLINE_TRN_TYPE IN FLOAT, PID_CARD IN FLOAT, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT t.ID_CARD, 1 AS ID_CURRENCY, 1 AS ID_SCHEME, t.DATEOF, k.GRAFNUM AS GRAF_NUM, k.OWNER,
           p.NAME AS POS_FULL_NAME, p.ADRES AS POS_ADDRESS,
           CASE t.OPERATION WHEN 1 THEN 11 ELSE 24 END AS ID_OPERATION,
           CASE t.OPERATION WHEN 1 THEN 'Обслуживание' ELSE 'Возврат' END AS OPERATION,
           'Денежная' AS SCHEME, cs.NAME AS CURRENCY, t.ID_SERVICE, s.NAME AS SERVICE,
           t.AMOUNT, t.AFTER_PRICE AS PRICE, t.BEFORE_PRICE AS PRICETO,
           t.BEFORE_SUMPRICE,
           t.AFTER_DISCOUNT AS DISCONT,
           t.AFTER_SUMPRICE,
           CASE WHEN COALESCE(:P_SEPARATE_FIX_PRICE, 0) = 1 THEN t.IS_FIX_PRICE ELSE 0 END AS SEL,
           CAST(t.ID_SERVICE AS VARCHAR(20)) AS GDSCODE, 0 AS PERCENT_COMP, '' AS VC_NUMBER_VIEW
    FROM TRN t
    JOIN CARD k ON k.ID = t.ID_CARD
    JOIN CLIENT c ON c.ID = k.ID_CLIENT
    JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
    JOIN SERVICE s ON s.ID = t.ID_SERVICE
    JOIN SERVICE cs ON cs.ID = 1
    WHERE k.ID = :PID_CARD AND k.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
      AND t.OPERATION IN (1, 4) AND t.DATEOF >= :PDATESTART AND t.DATEOF <= :PDATEEND
      AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
    ORDER BY k.GRAFNUM, t.DATEOF, t.ID;
END;

-- A card purse over the period as GET_CARDBALANCE counts it, the online
-- transactions chosen: P_ONLINE_TRN_TYPE 2 (online ones not confirmed)
-- finds none, the centre confirms every one, so every output is 0. The
-- outlet kind (P_TYPE_POS) changes nothing: the servicings of every outlet
-- move the purse.
PROCEDURE GET_CARDBALANCE(IS_PROCESSING IN FLOAT, PSERVICE IN FLOAT, PID_CARD IN FLOAT, PID_CLIENT IN FLOAT,
                          PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE, PSCHEME IN FLOAT, P1 OUT FLOAT,
                          P2 OUT FLOAT, P3 OUT FLOAT, P4 OUT FLOAT, P5 OUT FLOAT, P6 OUT FLOAT, P7 OUT FLOAT,
                          P8 OUT FLOAT, P9 OUT FLOAT, P10 OUT FLOAT, P_ONLINE_TRN_TYPE IN FLOAT, P_TYPE_POS IN FLOAT)
BEGIN
  -- One statement for the figures: one round trip to the server. A goods
  -- purse (the scheme "Количественная") also gives what its servicings took
  -- within the period (P4) and what it holds at the period's end (P6); its
  -- moves hold no returns (P5).
  SELECT ROUND(COALESCE(SUM(CASE WHEN m.DATEOF >= :PDATEOFSTART AND m.OPERATION = 2 THEN m.DELTA END), 0), 2),
         ROUND(COALESCE(SUM(CASE WHEN m.DATEOF >= :PDATEOFSTART AND m.OPERATION = 3 THEN -m.DELTA END), 0), 2),
         ROUND(COALESCE(SUM(CASE WHEN m.DATEOF >= :PDATEOFSTART AND m.OPERATION IN (1, 4) THEN -m.DELTA END), 0), 2),
         ROUND(COALESCE(SUM(CASE WHEN m.DATEOF < :PDATEOFSTART THEN m.DELTA END), 0), 2),
         ROUND(COALESCE(SUM(m.DELTA), 0), 2),
         (SELECT ROUND(COALESCE(SUM(-m.DELTA), 0), 3) FROM V_CARD_PURSE_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
           WHERE m.ID_CARD = :PID_CARD AND m.ID_SERVICE = :PSERVICE AND :PSERVICE <> 1 AND m.ID_CLIENT = :PID_CLIENT
             AND c.WHO = :PWHO AND m.OPERATION = 1 AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2 AND m.DATEOF >= :PDATEOFSTART AND m.DATEOF <= :PDATEOFEND),
         (SELECT ROUND(COALESCE(SUM(m.DELTA), 0), 3) FROM V_CARD_PURSE_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
           WHERE m.ID_CARD = :PID_CARD AND m.ID_SERVICE = :PSERVICE AND :PSERVICE <> 1 AND m.ID_CLIENT = :PID_CLIENT
             AND c.WHO = :PWHO AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2 AND m.DATEOF <= :PDATEOFEND)
  INTO P1, P2, P3, P8, P9, P4, P6
  FROM V_CARD_PURSE_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
  WHERE m.ID_CARD = :PID_CARD AND m.ID_SERVICE = :PSERVICE AND m.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
    AND m.DATEOF <= :PDATEOFEND AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2;
  P5 := 0;
  P7 := 0;
  P10 := 0;
END;

-- GET_CARDBALANCE (the online transactions chosen) of every card purse of
-- every client whose ID lies from PID_CLIENT_FROM to PID_CLIENT_TO: one row
-- per client (CLIENT_ID), card and purse service (ID_SERVICE) that moved up
-- to the period's end, ordered so, with its outputs P1, P2, P3, P4, P6, P8
-- and P9 (the others are 0). A purse without a row has every figure 0.
PROCEDURE GET_CLIENTS_CARDBALANCE(IS_PROCESSING IN FLOAT, PID_CLIENT_FROM IN INTEGER, PID_CLIENT_TO IN INTEGER,
                                  PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                  P_ONLINE_TRN_TYPE IN FLOAT, P_TYPE_POS IN FLOAT, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT m.ID_CLIENT AS CLIENT_ID, m.ID_CARD, m.ID_SERVICE,
           ROUND(COALESCE(SUM(CASE WHEN m.DATEOF >= :PDATEOFSTART AND m.OPERATION = 2 THEN m.DELTA END), 0), 2) AS P1,
           ROUND(COALESCE(SUM(CASE WHEN m.DATEOF >= :PDATEOFSTART AND m.OPERATION = 3 THEN -m.DELTA END), 0), 2) AS P2,
           ROUND(COALESCE(SUM(CASE WHEN m.DATEOF >= :PDATEOFSTART AND m.OPERATION IN (1, 4) THEN -m.DELTA END), 0), 2)
             AS P3,
           CASE WHEN m.ID_SERVICE <> 1 THEN
             ROUND(COALESCE(SUM(CASE WHEN m.DATEOF >= :PDATEOFSTART AND m.OPERATION = 1 THEN -m.DELTA END), 0), 3)
             ELSE 0 END AS P4,
           CASE WHEN m.ID_SERVICE <> 1 THEN ROUND(COALESCE(SUM(m.DELTA), 0), 3) ELSE 0 END AS P6,
           ROUND(COALESCE(SUM(CASE WHEN m.DATEOF < :PDATEOFSTART THEN m.DELTA END), 0), 2) AS P8,
           ROUND(COALESCE(SUM(m.DELTA), 0), 2) AS P9
    FROM V_CARD_PURSE_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
    WHERE m.ID_CLIENT >= CAST(:PID_CLIENT_FROM AS INTEGER) AND m.ID_CLIENT <= CAST(:PID_CLIENT_TO AS INTEGER)
      AND c.WHO = :PWHO AND m.DATEOF <= :PDATEOFEND AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
    GROUP BY m.ID_CLIENT, m.ID_CARD, m.ID_SERVICE
    ORDER BY m.ID_CLIENT, m.ID_CARD, m.ID_SERVICE;
END;

-- The client's money of one service over the period as
-- GET_CLIENTBALANCE_FULL counts it, the online transactions chosen:
-- P_ONLINE_TRN_TYPE 2 (online ones not confirmed) finds none, so every
-- output is 0.
PROCEDURE GET_CLIENTBALANCE_FULL(IS_PROCESSING IN FLOAT, PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE,
                                 PDATEOFEND IN DATE, PSERVICE IN FLOAT, P1 OUT FLOAT, P2 OUT FLOAT, P3 OUT FLOAT,
                                 P4 OUT FLOAT, P5 OUT FLOAT, P6 OUT FLOAT, P7 OUT FLOAT, P8 OUT FLOAT,
                                 P_ONLINE_TRN_TYPE IN FLOAT)
BEGIN
  P1 := COALESCE((SELECT ROUND(CASE WHEN :PSERVICE = 1 THEN
             COALESCE((SELECT SUM(y.AMOUNT) FROM PAYMENT y WHERE y.ID_CLIENT = c.ID AND y.DATEOF < :PDATEOFSTART), 0)
           - COALESCE((SELECT SUM(t.AMOUNT) FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.OPERATION = 2
                         AND t.DATEOF < :PDATEOFSTART), 0)
           + COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m WHERE m.ID_CLIENT = c.ID AND m.DATEOF < :PDATEOFSTART), 0)
         ELSE COALESCE((SELECT SUM(g.DELTA) FROM V_GOODS_PURSE_MOVE g
                        WHERE g.ID_CLIENT = c.ID AND g.ID_SERVICE = :PSERVICE AND g.DATEOF < :PDATEOFSTART), 0)
            + COALESCE((SELECT SUM(a.DELTA) FROM V_GOODS_ACCOUNT_MOVE a
                        WHERE a.ID_CLIENT = c.ID AND a.ID_SERVICE = :PSERVICE AND a.DATEOF < :PDATEOFSTART), 0) END, 2)
         FROM CLIENT c WHERE c.ID = :PID_CLIENT AND c.WHO = :PWHO AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2), 0);
  P2 := (SELECT ROUND(COALESCE(SUM(y.AMOUNT), 0), 2) FROM PAYMENT y JOIN CLIENT c ON c.ID = y.ID_CLIENT
         WHERE y.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND :PSERVICE = 1 AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
           AND y.DATEOF >= :PDATEOFSTART AND y.DATEOF <= :PDATEOFEND)
          + ROUND(COALESCE((SELECT SUM(a.AMOUNT) FROM V_GOODS_ACCOUNT_MOVE a JOIN CLIENT c ON c.ID = a.ID_CLIENT
                            WHERE a.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND a.ID_SERVICE = :PSERVICE AND a.MARK = 1 AND a.KIND <> 1 AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
                              AND a.DATEOF >= :PDATEOFSTART AND a.DATEOF <= :PDATEOFEND), 0)
                + COALESCE((SELECT SUM(g.DELTA) FROM V_GOODS_PURSE_MOVE g JOIN CLIENT c ON c.ID = g.ID_CLIENT
                            WHERE g.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND g.ID_SERVICE = :PSERVICE AND g.OPERATION = 2 AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
                              AND g.DATEOF >= :PDATEOFSTART AND g.DATEOF <= :PDATEOFEND), 0), 3);
  P3 := (SELECT ROUND(COALESCE(SUM(-m.DELTA), 0), 2) FROM V_PURSE_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
         WHERE m.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND :PSERVICE = 1 AND m.OPERATION NOT IN (2, 3)
           AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2 AND m.DATEOF >= :PDATEOFSTART AND m.DATEOF <= :PDATEOFEND)
          + ROUND(COALESCE((SELECT SUM(-g.DELTA) FROM V_GOODS_PURSE_MOVE g JOIN CLIENT c ON c.ID = g.ID_CLIENT
                            WHERE g.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND g.ID_SERVICE = :PSERVICE AND g.OPERATION = 1 AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
                              AND g.DATEOF >= :PDATEOFSTART AND g.DATEOF <= :PDATEOFEND), 0), 3);
  P4 := (SELECT ROUND(COALESCE(SUM(-m.DELTA), 0), 2) FROM V_PURSE_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
         WHERE m.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND :PSERVICE = 1 AND m.OPERATION = 3
           AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2 AND m.DATEOF >= :PDATEOFSTART AND m.DATEOF <= :PDATEOFEND)
          + ROUND(COALESCE((SELECT SUM(a.AMOUNT) FROM V_GOODS_ACCOUNT_MOVE a JOIN CLIENT c ON c.ID = a.ID_CLIENT
                            WHERE a.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND a.ID_SERVICE = :PSERVICE AND a.MARK = -1 AND a.KIND <> 1 AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
                              AND a.DATEOF >= :PDATEOFSTART AND a.DATEOF <= :PDATEOFEND), 0)
                + COALESCE((SELECT SUM(-g.DELTA) FROM V_GOODS_PURSE_MOVE g JOIN CLIENT c ON c.ID = g.ID_CLIENT
                            WHERE g.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND g.ID_SERVICE = :PSERVICE AND g.OPERATION = 3 AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
                              AND g.DATEOF >= :PDATEOFSTART AND g.DATEOF <= :PDATEOFEND), 0), 3);
  P5 := (SELECT ROUND(COALESCE(SUM(o.INITIAL_SUMM), 0), 2) FROM CARD_OP o JOIN CLIENT c ON c.ID = o.ID_CLIENT
         WHERE o.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND o.ID_SERVICE = :PSERVICE AND o.KIND = 0 AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
           AND o.CREATE_TIME >= :PDATEOFSTART AND o.CREATE_TIME <= :PDATEOFEND);
  P6 := COALESCE((SELECT ROUND(CASE WHEN :PSERVICE = 1 THEN
             COALESCE((SELECT SUM(y.AMOUNT) FROM PAYMENT y WHERE y.ID_CLIENT = c.ID AND y.DATEOF <= :PDATEOFEND), 0)
           - COALESCE((SELECT SUM(t.AMOUNT) FROM TRN t WHERE t.ID_CLIENT = c.ID AND t.OPERATION = 2
                         AND t.DATEOF <= :PDATEOFEND), 0)
           + COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m WHERE m.ID_CLIENT = c.ID AND m.DATEOF <= :PDATEOFEND), 0)
         ELSE COALESCE((SELECT SUM(g.DELTA) FROM V_GOODS_PURSE_MOVE g
                        WHERE g.ID_CLIENT = c.ID AND g.ID_SERVICE = :PSERVICE AND g.DATEOF <= :PDATEOFEND), 0)
            + COALESCE((SELECT SUM(a.DELTA) FROM V_GOODS_ACCOUNT_MOVE a
                        WHERE a.ID_CLIENT = c.ID AND a.ID_SERVICE = :PSERVICE AND a.DATEOF <= :PDATEOFEND), 0) END, 2)
         FROM CLIENT c WHERE c.ID = :PID_CLIENT AND c.WHO = :PWHO AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2), 0);
  P7 := (SELECT ROUND(COALESCE(SUM(a.DELTA), 0), 3) FROM V_GOODS_ACCOUNT_MOVE a JOIN CLIENT c ON c.ID = a.ID_CLIENT
         WHERE a.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND a.ID_SERVICE = :PSERVICE AND a.KIND = 1 AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
           AND a.DATEOF >= :PDATEOFSTART AND a.DATEOF <= :PDATEOFEND);
  P8 := (SELECT ROUND(COALESCE(SUM(-o.INITIAL_SUMM), 0), 2) FROM CARD_OP o JOIN CLIENT c ON c.ID = o.ID_CLIENT
         WHERE o.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND o.ID_SERVICE = :PSERVICE AND o.KIND = 1 AND COALESCE(:P_ONLINE_TRN_TYPE, 0) <> 2
           AND o.CREATE_TIME >= :PDATEOFSTART AND o.CREATE_TIME <= :PDATEOFEND);
END;
