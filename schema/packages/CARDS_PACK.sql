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
           AND (NVL(:P_DATAFORSYSDATE, 0) = 0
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
                CASE WHEN NVL(:P_IS_HOLDER_HISTORY, 0) = 1
                     THEN COALESCE((SELECT h.OWNER FROM CARD_HOLDER_HISTORY h
                                    WHERE h.ID_CARD = v.ID_CARD
                                      AND h.DATE_FROM = (SELECT MAX(m.DATE_FROM) FROM CARD_HOLDER_HISTORY m
                                                         WHERE m.ID_CARD = v.ID_CARD AND m.DATE_FROM <= v.DATEOF)),
                                   v.OWNER)
                     ELSE v.OWNER END AS CARD_HOLDER,
                v.POS_ADDRESS, v.ID_SERVICE,
                CASE WHEN NVL(:P_SEPARATE_FIX_PRICE, 0) = 1 THEN v.IS_FIX_PRICE ELSE 0 END AS SEL
         FROM V_SERVICING_TRN v
         WHERE v.GRAF_NUM = CAST(CAST(:PGRAF_NUM AS BIGINT) AS VARCHAR(20))
           AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
           AND NVL(:P_ONLINE_TRN_TYPE, 0) <> 2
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
