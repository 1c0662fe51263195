-- Clients' turnovers by trade outlet, their services of a period, their
-- account indicators and the numbering of acts. The outlet turnovers read
-- the rows of COMMON_REPORTS_PACK (V_SERVICING_TRN): the cost at the
-- outlet's price (BEFORE_SUMPRICE) less the discount (DISCONT) is what the
-- client pays (AFTER_SUMPRICE). Inputs: PID_CLIENT, PWHO, the period
-- PDATEOFSTART..PDATEOFEND in whole days, P_SEPARATE_IBS_TRN (the centre
-- keeps its goods servicings as services, so the rows stay alike). An
-- outlet is ID_POS, the outlet's own row number, unique over the issuers.
PACKAGE BALANCEPACK;

-- Turnover by outlet and service.
FUNCTION GET_CLIENT_POS_BALANSE(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                P_SEPARATE_IBS_TRN IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT v.POS_RID AS ID_POS, v.POS_NAME, v.POS_ADDRESS, v.ID_SERVICE, v.SERVICE,
                ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(v.POS_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(v.POS_DISCOUNT), 2) AS DISCONT,
                ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
         FROM V_SERVICING_TRN v
         WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
           AND v.DATEOF >= TRUNC(:PDATEOFSTART) AND v.DATEOF < TRUNC(:PDATEOFEND) + 1
         GROUP BY v.POS_RID, v.POS_NAME, v.POS_ADDRESS, v.ID_SERVICE, v.SERVICE
         ORDER BY v.POS_NAME, v.POS_RID, v.ID_SERVICE;
END;

-- The same by card (GRAF_NUM), then outlet and service.
FUNCTION GET_CLIENT_CARD_POS_BALANSE(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                     P_SEPARATE_IBS_TRN IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT v.GRAF_NUM, v.POS_RID AS ID_POS, v.POS_NAME, v.POS_ADDRESS, v.ID_SERVICE, v.SERVICE,
                ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(v.POS_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(v.POS_DISCOUNT), 2) AS DISCONT,
                ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
         FROM V_SERVICING_TRN v
         WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
           AND v.DATEOF >= TRUNC(:PDATEOFSTART) AND v.DATEOF < TRUNC(:PDATEOFEND) + 1
         GROUP BY v.GRAF_NUM, v.POS_RID, v.POS_NAME, v.POS_ADDRESS, v.ID_SERVICE, v.SERVICE
         ORDER BY v.GRAF_NUM, v.POS_NAME, v.POS_RID, v.ID_SERVICE;
END;

-- The same by outlet, service and price: PRICE the outlet's price,
-- BEFORE_PRICE the client's price before the discount.
FUNCTION GET_CLIENT_POS_PRICE_BALANCE(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                      P_SEPARATE_IBS_TRN IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT v.POS_RID AS ID_POS, v.POS_NAME, v.POS_ADDRESS, v.ID_SERVICE, v.SERVICE,
                v.POS_PRICE AS PRICE, v.BEFORE_PRICE,
                ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(v.POS_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(v.POS_DISCOUNT), 2) AS DISCONT,
                ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
         FROM V_SERVICING_TRN v
         WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
           AND v.DATEOF >= TRUNC(:PDATEOFSTART) AND v.DATEOF < TRUNC(:PDATEOFEND) + 1
         GROUP BY v.POS_RID, v.POS_NAME, v.POS_ADDRESS, v.ID_SERVICE, v.SERVICE, v.POS_PRICE, v.BEFORE_PRICE
         ORDER BY v.POS_NAME, v.POS_RID, v.ID_SERVICE, v.POS_PRICE, v.BEFORE_PRICE;
END;

-- The same by card, outlet, service and price.
FUNCTION GET_CLIENT_CARD_POS_PRICE_BLC(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                       P_SEPARATE_IBS_TRN IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT v.GRAF_NUM, v.POS_RID AS ID_POS, v.POS_NAME, v.POS_ADDRESS, v.ID_SERVICE, v.SERVICE,
                v.POS_PRICE AS PRICE, v.BEFORE_PRICE,
                ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(v.POS_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(v.POS_DISCOUNT), 2) AS DISCONT,
                ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
         FROM V_SERVICING_TRN v
         WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
           AND v.DATEOF >= TRUNC(:PDATEOFSTART) AND v.DATEOF < TRUNC(:PDATEOFEND) + 1
         GROUP BY v.GRAF_NUM, v.POS_RID, v.POS_NAME, v.POS_ADDRESS, v.ID_SERVICE, v.SERVICE, v.POS_PRICE,
                  v.BEFORE_PRICE
         ORDER BY v.GRAF_NUM, v.POS_NAME, v.POS_RID, v.ID_SERVICE, v.POS_PRICE, v.BEFORE_PRICE;
END;

-- The services the client was served with in the period, by ID; with
-- P_CURRENT_CL_CARD = 1 only on the cards the client still holds.
FUNCTION GET_CLIENT_SERVICE(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                            P_CURRENT_CL_CARD IN FLOAT, P_SEPARATE_IBS_TRN IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT DISTINCT v.ID_SERVICE, v.SERVICE AS NAME_SERVICE
         FROM V_SERVICING_TRN v
         WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
           AND v.DATEOF >= TRUNC(:PDATEOFSTART) AND v.DATEOF < TRUNC(:PDATEOFEND) + 1
           AND (NVL(:P_CURRENT_CL_CARD, 0) = 0 OR v.DATA_IZYATIYA IS NULL)
         ORDER BY v.ID_SERVICE;
END;

-- The client's indicators per account (its service stands for the
-- currency) over the period: balance at the start and the end, now, paid in
-- (written on), moved onto cards (written off), served on the cards (as the
-- decrease it is, which the reports turn into the issuer's sign), served on
-- terminal credit, postponed and realized through other systems (the centre
-- has neither). The end balance is the start one plus what was written on
-- less what was written off.
FUNCTION CLIENT_SELLING(P_CLIENT_ID IN FLOAT, P_WHO IN INTEGER, P_BEGIN_DATE IN DATE, P_END_DATE IN DATE)
  RETURN CURSOR
BEGIN
  RETURN SELECT a.ID_SERVICE AS CURRENCY_ID, s.NAME AS CURRENCY_NAME,
                ROUND(b.PAID_BEFORE - b.MOVED_BEFORE, 2) AS AMOUNT_ON_BEGIN,
                ROUND(b.PAID_BEFORE - b.MOVED_BEFORE + b.PAID - b.MOVED, 2) AS AMOUNT_ON_END,
                a.BALANCE AS AMOUNT_ON_NOW,
                ROUND(b.PAID, 2) AS AMOUNT_WRITTEN_ON,
                ROUND(b.MOVED, 2) AS AMOUNT_WRITTEN_OFF,
                ROUND(-b.SERVED, 2) AS AMOUNT_SELLING,
                ROUND(b.ON_CREDIT, 2) AS AMOUNT_TERMINAL_CREDIT,
                CAST(0 AS FLOAT) AS AMOUNT_POSPONED, CAST(0 AS FLOAT) AS AMOUNT_OS
         FROM ACCOUNT a
         JOIN CLIENT c ON c.ID = a.ID_CLIENT
         JOIN SERVICE s ON s.ID = a.ID_SERVICE
         JOIN (SELECT x.ID,
                      (SELECT NVL(SUM(p.AMOUNT), 0) FROM PAYMENT p WHERE p.ID_CLIENT = x.ID_CLIENT
                         AND p.ID_SERVICE = x.ID_SERVICE AND p.DATEOF < TRUNC(:P_BEGIN_DATE)) AS PAID_BEFORE,
                      (SELECT NVL(SUM(t.AMOUNT), 0) FROM TRN t WHERE t.ID_CLIENT = x.ID_CLIENT
                         AND t.ID_SERVICE = x.ID_SERVICE AND t.OPERATION = 2
                         AND t.DATEOF < TRUNC(:P_BEGIN_DATE)) AS MOVED_BEFORE,
                      (SELECT NVL(SUM(p.AMOUNT), 0) FROM PAYMENT p WHERE p.ID_CLIENT = x.ID_CLIENT
                         AND p.ID_SERVICE = x.ID_SERVICE AND p.DATEOF >= TRUNC(:P_BEGIN_DATE)
                         AND p.DATEOF < TRUNC(:P_END_DATE) + 1) AS PAID,
                      (SELECT NVL(SUM(t.AMOUNT), 0) FROM TRN t WHERE t.ID_CLIENT = x.ID_CLIENT
                         AND t.ID_SERVICE = x.ID_SERVICE AND t.OPERATION = 2 AND t.DATEOF >= TRUNC(:P_BEGIN_DATE)
                         AND t.DATEOF < TRUNC(:P_END_DATE) + 1) AS MOVED,
                      (SELECT NVL(SUM(t.AFTER_SUMPRICE), 0) FROM TRN t WHERE t.ID_CLIENT = x.ID_CLIENT
                         AND t.OPERATION IN (1, 4) AND t.DATEOF >= TRUNC(:P_BEGIN_DATE)
                         AND t.DATEOF < TRUNC(:P_END_DATE) + 1) AS SERVED,
                      (SELECT NVL(SUM(t.AFTER_SUMPRICE), 0) FROM TRN t JOIN PAY_TYPE pt ON pt.ID = t.ID_PAY
                         WHERE t.ID_CLIENT = x.ID_CLIENT AND t.OPERATION IN (1, 4) AND pt.NAME = 'Кредит'
                         AND t.DATEOF >= TRUNC(:P_BEGIN_DATE) AND t.DATEOF < TRUNC(:P_END_DATE) + 1) AS ON_CREDIT
               FROM ACCOUNT x
               WHERE x.ID_CLIENT = :P_CLIENT_ID) b ON b.ID = a.ID
         WHERE a.ID_CLIENT = :P_CLIENT_ID AND c.WHO = :P_WHO
         ORDER BY a.ID_SERVICE;
END;

-- The number of the last act of acceptance issued (0 before the first).
FUNCTION get_actual_act_number RETURN INTEGER
BEGIN
  RETURN COALESCE((SELECT CAST(VALUE AS INTEGER) FROM SETTING WHERE NAME = 'LAST_ACT_NUMBER'), 0);
END;

-- The purses of the client's cards at the period's ends: the money purse's
-- balance before the period begins (IN_BALANCE) and at its end
-- (OUT_BALANCE) from its movements, and what the card's servicings cost
-- within the period (SERVED_C, as V_SERVICING_TRN adds it up); a goods
-- purse keeps its balance.
PROCEDURE GET_CARD_IN_OUT_BALANCE(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                  DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT k.GRAFNUM AS CARD_NUMBER, k.OWNER AS CARD_OWNER, p.ID_SERVICE AS SERVICE_ID,
           s.NAME || ' (' || s.MEASUREMENT || ')' AS SERVICE_NAME,
           ROUND(p.BALANCE - COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                                       WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                         AND m.DATEOF >= :PDATEOFSTART), 0), 2) AS IN_BALANCE,
           ROUND(p.BALANCE - COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m
                                       WHERE m.ID_CARD = k.ID AND m.ID_SERVICE = p.ID_SERVICE
                                         AND m.DATEOF > :PDATEOFEND), 0), 2) AS OUT_BALANCE,
           ROUND(COALESCE((SELECT SUM(CASE WHEN p.ID_SERVICE = 1 THEN v.AFTER_SUMPRICE ELSE v.AMOUNT END)
                           FROM V_SERVICING_TRN v
                           WHERE v.ID_CARD = k.ID AND (p.ID_SERVICE = 1 OR v.ID_SERVICE = p.ID_SERVICE)
                             AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND), 0), 3) AS SERVED_C
    FROM CARD k
    JOIN CLIENT c ON c.ID = k.ID_CLIENT
    JOIN PURSE p ON p.ID_CARD = k.ID
    JOIN SERVICE s ON s.ID = p.ID_SERVICE
    WHERE k.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO
    ORDER BY k.GRAFNUM, p.ID_SERVICE;
END;

-- A client's money at the period's ends: its account (payments less card
-- top-ups) and, unless P_ONLY_ACCOUNT is 1, the money purses of its cards;
-- with the payments, the top-ups and what its servicings cost within the
-- period. Service 1 only; other services have no account.
PROCEDURE BALANCE_OF_CLIENT(P_CLIENT_ID IN FLOAT, P_WHO IN FLOAT, P_BEGIN_DATE IN DATE, P_END_DATE IN DATE,
                            P_SERVICE_ID IN FLOAT, P_AMOUNT_ON_BEGIN OUT FLOAT, P_AMOUNT_ON_END OUT FLOAT,
                            P_AMOUNT_WRITTEN_ON OUT FLOAT, P_AMOUNT_WRITTEN_OFF OUT FLOAT,
                            P_AMOUNT_SELLING OUT FLOAT, P_AMOUNT_POSPONED OUT FLOAT, P_AMOUNT_OS OUT FLOAT,
                            P_AMOUNT_COMPENSATION OUT FLOAT, P_BALANCE_TYPE IN FLOAT, P_ONLY_ACCOUNT IN FLOAT,
                            P_IS_PROCESSING IN FLOAT)
BEGIN
  P_AMOUNT_ON_BEGIN := (SELECT ROUND(
      COALESCE((SELECT SUM(p.AMOUNT) FROM PAYMENT p JOIN CLIENT c ON c.ID = p.ID_CLIENT
                WHERE p.ID_CLIENT = :P_CLIENT_ID AND c.WHO = :P_WHO AND :P_SERVICE_ID = 1
                  AND p.DATEOF < :P_BEGIN_DATE), 0)
    - COALESCE((SELECT SUM(t.AMOUNT) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT
                WHERE t.ID_CLIENT = :P_CLIENT_ID AND c.WHO = :P_WHO AND :P_SERVICE_ID = 1
                  AND t.OPERATION = 2 AND t.DATEOF < :P_BEGIN_DATE), 0)
    + CASE WHEN COALESCE(:P_ONLY_ACCOUNT, 0) = 1 THEN 0 ELSE
        COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
                  WHERE m.ID_CLIENT = :P_CLIENT_ID AND c.WHO = :P_WHO AND :P_SERVICE_ID = 1
                    AND m.DATEOF < :P_BEGIN_DATE), 0) END, 2));
  P_AMOUNT_ON_END := (SELECT ROUND(
      COALESCE((SELECT SUM(p.AMOUNT) FROM PAYMENT p JOIN CLIENT c ON c.ID = p.ID_CLIENT
                WHERE p.ID_CLIENT = :P_CLIENT_ID AND c.WHO = :P_WHO AND :P_SERVICE_ID = 1
                  AND p.DATEOF <= :P_END_DATE), 0)
    - COALESCE((SELECT SUM(t.AMOUNT) FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT
                WHERE t.ID_CLIENT = :P_CLIENT_ID AND c.WHO = :P_WHO AND :P_SERVICE_ID = 1
                  AND t.OPERATION = 2 AND t.DATEOF <= :P_END_DATE), 0)
    + CASE WHEN COALESCE(:P_ONLY_ACCOUNT, 0) = 1 THEN 0 ELSE
        COALESCE((SELECT SUM(m.DELTA) FROM V_PURSE_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
                  WHERE m.ID_CLIENT = :P_CLIENT_ID AND c.WHO = :P_WHO AND :P_SERVICE_ID = 1
                    AND m.DATEOF <= :P_END_DATE), 0) END, 2));
  P_AMOUNT_WRITTEN_ON := (SELECT ROUND(COALESCE(SUM(p.AMOUNT), 0), 2) FROM PAYMENT p
                          WHERE p.ID_CLIENT = :P_CLIENT_ID AND :P_SERVICE_ID = 1
                            AND p.DATEOF >= :P_BEGIN_DATE AND p.DATEOF <= :P_END_DATE);
  P_AMOUNT_WRITTEN_OFF := (SELECT ROUND(COALESCE(SUM(t.AMOUNT), 0), 2) FROM TRN t
                           WHERE t.ID_CLIENT = :P_CLIENT_ID AND t.OPERATION = 3 AND :P_SERVICE_ID = 1
                             AND t.DATEOF >= :P_BEGIN_DATE AND t.DATEOF <= :P_END_DATE);
  P_AMOUNT_SELLING := (SELECT ROUND(COALESCE(SUM(v.AFTER_SUMPRICE), 0), 2) FROM V_SERVICING_TRN v
                       WHERE v.ID_CLIENT = :P_CLIENT_ID AND v.WHO = :P_WHO
                         AND v.DATEOF >= :P_BEGIN_DATE AND v.DATEOF <= :P_END_DATE);
  P_AMOUNT_POSPONED := 0;
  P_AMOUNT_OS := 0;
  P_AMOUNT_COMPENSATION := 0;
END;

-- Stores who signs the client's documents for the issuer (0 the head, 1 an
-- additional person).
PROCEDURE UPD_SIGN_PERSON(P_ID_CLIENT IN FLOAT, P_WHO IN FLOAT, P_SIGN_PERSON IN FLOAT)
BEGIN
  UPDATE CLIENT SET SIGN_PERSON = CAST(CAST(:P_SIGN_PERSON AS INTEGER) AS VARCHAR(10))
  WHERE ID = :P_ID_CLIENT AND WHO = :P_WHO;
END;

-- The client's cards by kind: offline (TKO) and online (TKD) cards in
-- work, the same blocked (TKOBL, TKDBL), and the offline and online cards
-- served within the period (TKO_WORK, TKD_WORK). Withdrawn cards count
-- nowhere.
PROCEDURE GET_COUNT_CARD(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                         P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT COALESCE(SUM(CASE WHEN k.ONLINE_CARDTYPE IS NULL AND k.STATE = 0 THEN 1 ELSE 0 END), 0) AS TKO,
           COALESCE(SUM(CASE WHEN k.ONLINE_CARDTYPE IS NOT NULL AND k.STATE = 0 THEN 1 ELSE 0 END), 0) AS TKD,
           COALESCE(SUM(CASE WHEN k.ONLINE_CARDTYPE IS NULL AND k.STATE = 1 THEN 1 ELSE 0 END), 0) AS TKOBL,
           COALESCE(SUM(CASE WHEN k.ONLINE_CARDTYPE IS NOT NULL AND k.STATE = 1 THEN 1 ELSE 0 END), 0) AS TKDBL,
           COALESCE(SUM(CASE WHEN k.ONLINE_CARDTYPE IS NULL AND k.STATE <> 2 AND EXISTS
                          (SELECT 1 FROM V_SERVICING_TRN v WHERE v.ID_CARD = k.ID
                             AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND) THEN 1 ELSE 0 END), 0)
             AS TKO_WORK,
           COALESCE(SUM(CASE WHEN k.ONLINE_CARDTYPE IS NOT NULL AND k.STATE <> 2 AND EXISTS
                          (SELECT 1 FROM V_SERVICING_TRN v WHERE v.ID_CARD = k.ID
                             AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND) THEN 1 ELSE 0 END), 0)
             AS TKD_WORK
    FROM CARD k JOIN CLIENT c ON c.ID = k.ID_CLIENT
    WHERE k.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO;
END;

-- The client's cards issued before P_DISTRIBUTE_DATE that were not served
-- since PDATEOF, with their state and card group (the first group holding
-- the card; "Без группы" for none).
PROCEDURE GET_CARD_WITHOUT_TRN(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOF IN DATE, P_DISTRIBUTE_DATE IN DATE,
                               DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT v.GRAFNUM, v.STATE,
           COALESCE((SELECT MIN(g.NAME) FROM CARD_GROUP g JOIN CARD_GROUP_ITEM gi ON gi.ID_GROUP = g.ID
                     WHERE gi.ID_CARD = v.ID), 'Без группы') AS NAME_GROUP,
           v.OWNER
    FROM V_CARD_CLIENT v
    WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO AND v.DATA_VYDACHI < :P_DISTRIBUTE_DATE
      AND NOT EXISTS (SELECT 1 FROM V_SERVICING_TRN t WHERE t.ID_CARD = v.ID AND t.DATEOF >= :PDATEOF)
    ORDER BY v.GRAFNUM;
END;
