-- Clients' turnovers by trade outlet, their services of a period, their
-- account indicators and the numbering of acts. The outlet turnovers read
-- the rows of COMMON_REPORTS_PACK (V_SERVICING_TRN): the cost at the
-- outlet's price (BEFORE_SUMPRICE) less the discount (DISCONT) is what the
-- client pays (AFTER_SUMPRICE). Inputs: PID_CLIENT, PWHO, the period
-- PDATEOFSTART..PDATEOFEND as exact date-times (both ends included),
-- P_SEPARATE_IBS_TRN (the centre keeps its goods servicings as services,
-- so the rows stay alike). An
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
           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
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
           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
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
           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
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
           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
         GROUP BY v.GRAF_NUM, v.POS_RID, v.POS_NAME, v.POS_ADDRESS, v.ID_SERVICE, v.SERVICE, v.POS_PRICE,
                  v.BEFORE_PRICE
         ORDER BY v.GRAF_NUM, v.POS_NAME, v.POS_RID, v.ID_SERVICE, v.POS_PRICE, v.BEFORE_PRICE;
END;

-- Turnover by outlet and service in quantity and in what the client paid,
-- one row per outlet (by its row number) and service.
FUNCTION GET_CLIENT_POS_BALANSE_2(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE)
  RETURN CURSOR
BEGIN
  RETURN SELECT v.POS_RID AS ID_POS, v.POS_NAME, v.ID_SERVICE,
                ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
         FROM V_SERVICING_TRN v
         WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
         GROUP BY v.POS_RID, v.POS_NAME, v.ID_SERVICE
         ORDER BY v.POS_NAME, v.POS_RID, v.ID_SERVICE;
END;

-- The services active in the centre, by id.
PROCEDURE GET_ACT_SRV_LIST(P_DATESET OUT CURSOR)
BEGIN
  OPEN P_DATESET FOR
    SELECT ID AS SERVICE_ID, NAME AS SERVICE_NAME
    FROM SERVICE
    WHERE RACTIVE = 1
    ORDER BY ID;
END;

-- A client's turnover in the active services: quantity and what it paid
-- (SUMMA), one row per service and kind of price (a service bought at a
-- fixed price and at the outlet's has two rows). P_CLIENT_ID_IMP is the
-- client's number in an outside system; the centre keeps none, so it is
-- the client's own number.
PROCEDURE GET_MERGE(P_DATE_OF_START IN DATE, P_DATE_OF_END IN DATE, P_ID_CLIENT IN FLOAT, P_WHO IN FLOAT,
                    P_CLIENT_ID_IMP OUT FLOAT, P_DATASET OUT CURSOR)
BEGIN
  P_CLIENT_ID_IMP := (SELECT ID FROM CLIENT WHERE ID = :P_ID_CLIENT AND WHO = :P_WHO);
  OPEN P_DATASET FOR
    SELECT v.ID_SERVICE AS SERVICE_ID, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
           ROUND(SUM(v.AFTER_SUMPRICE), 2) AS SUMMA
    FROM V_SERVICING_TRN v
    JOIN SERVICE s ON s.ID = v.ID_SERVICE
    WHERE v.ID_CLIENT = :P_ID_CLIENT AND v.WHO = :P_WHO AND s.RACTIVE = 1
      AND v.DATEOF >= :P_DATE_OF_START AND v.DATEOF <= :P_DATE_OF_END
    GROUP BY v.ID_SERVICE, v.IS_FIX_PRICE
    ORDER BY v.ID_SERVICE, v.IS_FIX_PRICE;
END;

-- Turnover by service and price: AMOUNT, PRICE the client's price before
-- the discount, BEFORE_PRICE the outlet's price, BEFORE_SUMPRICE the cost
-- at the outlet's price, DISCONT that cost less what the client pays
-- (AFTER_SUMPRICE), as the outlet turnovers count them. With
-- P_SEPARATE_FIX_PRICE = 1 fixed-price servicings are rows of their own.
-- ZK_CONTRACT: the client's contract in force on the day of the servicing
-- ("Без договора" when none), used when P_GROUP_BY_CONTRACT = 1.
FUNCTION GET_CLIENT_PRICE_BALANCE(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                  P_SEPARATE_FIX_PRICE IN FLOAT, P_SEPARATE_IBS_TRN IN FLOAT,
                                  P_GROUP_BY_CONTRACT IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT q.ID_SERVICE, q.SERVICE, ROUND(SUM(q.AMOUNT), 3) AS AMOUNT, q.PRICE,
                ROUND(SUM(q.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(q.DISCONT), 2) AS DISCONT,
                ROUND(SUM(q.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE,
                q.BEFORE_PRICE, q.ZK_CONTRACT
         FROM (SELECT v.ID_SERVICE, v.SERVICE, v.AMOUNT, v.BEFORE_PRICE AS PRICE, v.POS_PRICE AS BEFORE_PRICE,
                      v.POS_SUMPRICE AS BEFORE_SUMPRICE, v.POS_DISCOUNT AS DISCONT, v.AFTER_SUMPRICE,
                      CASE WHEN COALESCE(:P_SEPARATE_FIX_PRICE, 0) = 1 THEN v.IS_FIX_PRICE ELSE 0 END AS FIX,
                      CASE WHEN COALESCE(:P_GROUP_BY_CONTRACT, 0) = 1 THEN
                           COALESCE((SELECT MAX(k.NUM) FROM CONTRACT k WHERE k.ID_CLIENT = v.ID_CLIENT
                                       AND k.DATE_BEGIN <= v.DATEOF
                                       AND (k.DATE_END IS NULL OR k.DATE_END >= v.DATEOF)), 'Без договора')
                           ELSE 'Без договора' END AS ZK_CONTRACT
               FROM V_SERVICING_TRN v
               WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
                 AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND) q
         GROUP BY q.ZK_CONTRACT, q.ID_SERVICE, q.SERVICE, q.PRICE, q.BEFORE_PRICE, q.FIX
         ORDER BY q.ZK_CONTRACT, q.SERVICE, q.ID_SERVICE, q.PRICE, q.BEFORE_PRICE, q.FIX;
END;

-- The same by card (GRAF_NUM); CARD_HOLDER is the card's holder when
-- P_IS_CARD_HOLDER = 1, else empty.
FUNCTION GET_CLIENT_CARD_PRICE_BALANCE(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                       P_SEPARATE_FIX_PRICE IN FLOAT, P_IS_CARD_HOLDER IN FLOAT,
                                       P_SEPARATE_IBS_TRN IN FLOAT, P_GROUP_BY_CONTRACT IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT q.GRAF_NUM, q.ID_SERVICE, q.SERVICE, ROUND(SUM(q.AMOUNT), 3) AS AMOUNT, q.PRICE,
                ROUND(SUM(q.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(q.DISCONT), 2) AS DISCONT,
                ROUND(SUM(q.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE,
                q.BEFORE_PRICE, q.ZK_CONTRACT, q.CARD_HOLDER
         FROM (SELECT v.GRAF_NUM, v.ID_SERVICE, v.SERVICE, v.AMOUNT, v.BEFORE_PRICE AS PRICE,
                      v.POS_PRICE AS BEFORE_PRICE, v.POS_SUMPRICE AS BEFORE_SUMPRICE, v.POS_DISCOUNT AS DISCONT,
                      v.AFTER_SUMPRICE,
                      CASE WHEN COALESCE(:P_SEPARATE_FIX_PRICE, 0) = 1 THEN v.IS_FIX_PRICE ELSE 0 END AS FIX,
                      CASE WHEN COALESCE(:P_IS_CARD_HOLDER, 0) = 1 THEN COALESCE(v.OWNER, '') ELSE '' END AS CARD_HOLDER,
                      CASE WHEN COALESCE(:P_GROUP_BY_CONTRACT, 0) = 1 THEN
                           COALESCE((SELECT MAX(k.NUM) FROM CONTRACT k WHERE k.ID_CLIENT = v.ID_CLIENT
                                       AND k.DATE_BEGIN <= v.DATEOF
                                       AND (k.DATE_END IS NULL OR k.DATE_END >= v.DATEOF)), 'Без договора')
                           ELSE 'Без договора' END AS ZK_CONTRACT
               FROM V_SERVICING_TRN v
               WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
                 AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND) q
         GROUP BY q.ZK_CONTRACT, q.GRAF_NUM, q.CARD_HOLDER, q.ID_SERVICE, q.SERVICE, q.PRICE, q.BEFORE_PRICE, q.FIX
         ORDER BY q.ZK_CONTRACT, q.GRAF_NUM, q.CARD_HOLDER, q.SERVICE, q.ID_SERVICE, q.PRICE, q.BEFORE_PRICE, q.FIX;
END;

-- The services the client was served with in the period, by ID; with
-- P_CURRENT_CL_CARD = 1 only on the cards the client still holds.
FUNCTION GET_CLIENT_SERVICE(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                            P_CURRENT_CL_CARD IN FLOAT, P_SEPARATE_IBS_TRN IN FLOAT) RETURN CURSOR
BEGIN
  RETURN SELECT DISTINCT v.ID_SERVICE, v.SERVICE AS NAME_SERVICE
         FROM V_SERVICING_TRN v
         WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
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
                         AND p.ID_SERVICE = x.ID_SERVICE AND p.DATEOF < :P_BEGIN_DATE) AS PAID_BEFORE,
                      (SELECT NVL(SUM(t.AMOUNT), 0) FROM TRN t WHERE t.ID_CLIENT = x.ID_CLIENT
                         AND t.ID_SERVICE = x.ID_SERVICE AND t.OPERATION = 2
                         AND t.DATEOF < :P_BEGIN_DATE) AS MOVED_BEFORE,
                      (SELECT NVL(SUM(p.AMOUNT), 0) FROM PAYMENT p WHERE p.ID_CLIENT = x.ID_CLIENT
                         AND p.ID_SERVICE = x.ID_SERVICE AND p.DATEOF >= :P_BEGIN_DATE
                         AND p.DATEOF <= :P_END_DATE) AS PAID,
                      (SELECT NVL(SUM(t.AMOUNT), 0) FROM TRN t WHERE t.ID_CLIENT = x.ID_CLIENT
                         AND t.ID_SERVICE = x.ID_SERVICE AND t.OPERATION = 2 AND t.DATEOF >= :P_BEGIN_DATE
                         AND t.DATEOF <= :P_END_DATE) AS MOVED,
                      (SELECT NVL(SUM(t.AFTER_SUMPRICE), 0) FROM TRN t WHERE t.ID_CLIENT = x.ID_CLIENT
                         AND t.OPERATION IN (1, 4) AND t.DATEOF >= :P_BEGIN_DATE
                         AND t.DATEOF <= :P_END_DATE) AS SERVED,
                      (SELECT NVL(SUM(t.AFTER_SUMPRICE), 0) FROM TRN t JOIN PAY_TYPE pt ON pt.ID = t.ID_PAY
                         WHERE t.ID_CLIENT = x.ID_CLIENT AND t.OPERATION IN (1, 4) AND pt.NAME = 'Кредит'
                         AND t.DATEOF >= :P_BEGIN_DATE AND t.DATEOF <= :P_END_DATE) AS ON_CREDIT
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
