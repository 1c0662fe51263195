-- Turnovers of trade outlets and outlet groups. An item is one outlet
-- (PID_EMITENT, PID_POS, IS_GROUP = 0) or one outlet group (PID_POS the
-- group, IS_GROUP = 1). The rows are the servicings and returns of
-- V_SERVICING_TRN in the period PDATEOFSTART..PDATEOFEND, as exact
-- date-times; their sums at an outlet are what the clients' outlet turnovers
-- of BALANCEPACK show there. Own clients are the clients of an own issuer
-- (P_INT_EMITENTS), the others the clients of partner issuers
-- (P_EXT_EMITENTS); the own clients may be narrowed to the list
-- REP_CLN_SRV_TURN of X$TEMP_CLIENT_NAME (no rows: every own client).
PACKAGE POS_BALANCE_PACK;

PROCEDURE CLEAR_X$TEMP_ID(P_TYPE IN VARCHAR2)
BEGIN
  DELETE FROM X$TEMP_ID WHERE TYPE = :P_TYPE;
END;

-- Note the order: the id first, then the list type.
PROCEDURE INS_X$TEMP_ID(P_ID IN NUMBER, P_TYPE IN VARCHAR2)
BEGIN
  INSERT INTO X$TEMP_ID (TYPE, ID) VALUES (:P_TYPE, :P_ID);
END;

-- Turnover by services: TYPE_CLIENT (2 firms, 3 private persons, 4 the
-- clients of partner issuers; 0 unless P_SORT_TYPE_CLIENT = 1), the service,
-- its quantity, the price after the discount (0 when it varied), the cost
-- before the discount and the discount (at the outlet's price with
-- P_PRICE_TERM = 1, else at the client's), what the clients paid, and the
-- outlet's currency figures.
-- The options of the turnovers by services and by prices alike:
-- P_SEPARATE_FIX_PRICE = 1 puts the fixed-price servicings in rows of their
-- own (FIX_PRICE 1); P_DISCONT = 1 counts a fixed-price servicing's cost
-- before the discount at the outlet's price, so that its discount is the
-- difference between the outlet's and the client's price; P_EMITENT_GROUP_ID
-- (-1 or none: all) keeps the clients of the issuers of that issuer group.
FUNCTION GET_POS_BALANCE(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                         PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SORT_TYPE_CLIENT IN NUMBER,
                         P_PRICE_TERM IN NUMBER, P_INT_EMITENTS IN NUMBER, P_EXT_EMITENTS IN NUMBER,
                         P_SEPARATE_FIX_PRICE IN NUMBER, P_DISCONT IN NUMBER, P_EMITENT_GROUP_ID IN NUMBER,
                         P_SHOW_CURRENCY_DATA IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT r.TYPE_CLIENT, r.ID_SERVICE, r.SERVICE,
                ROUND(SUM(r.AMOUNT), 3) AS AMOUNT,
                CASE WHEN MIN(r.PRICE) = MAX(r.PRICE) THEN MIN(r.PRICE) ELSE 0 END AS AFTER_PRICE,
                ROUND(SUM(r.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(r.DISCONT), 2) AS DISCONT,
                ROUND(SUM(r.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE,
                MIN(r.POS_CURRENCY) AS POS_CURRENCY,
                CASE WHEN MIN(r.POS_PRICE_IN_CURRENCY) = MAX(r.POS_PRICE_IN_CURRENCY)
                     THEN MIN(r.POS_PRICE_IN_CURRENCY) ELSE 0 END AS POS_PRICE_IN_CURRENCY,
                ROUND(SUM(r.POS_SUM_IN_CURRENCY), 2) AS POS_SUM_IN_CURRENCY
         FROM (SELECT CASE WHEN :P_SORT_TYPE_CLIENT = 1
                           THEN CASE WHEN ce.IS_OWN = 0 THEN 4 WHEN v.WHO = 1 THEN 2 ELSE 3 END
                           ELSE 0 END AS TYPE_CLIENT,
                      v.ID_SERVICE, v.SERVICE, v.AMOUNT,
                      CASE WHEN :P_PRICE_TERM = 1 THEN v.POS_PRICE ELSE v.AFTER_PRICE END AS PRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_SUMPRICE ELSE v.BEFORE_SUMPRICE END AS BEFORE_SUMPRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_DISCOUNT ELSE v.AFTER_DISCOUNT END AS DISCONT,
                      CASE WHEN COALESCE(:P_SEPARATE_FIX_PRICE, 0) = 1 THEN v.IS_FIX_PRICE ELSE 0 END AS FIX_PRICE,
                      v.AFTER_SUMPRICE, v.POS_CURRENCY, v.POS_PRICE_IN_CURRENCY, v.POS_SUM_IN_CURRENCY
               FROM V_SERVICING_TRN v
               JOIN CLIENT c ON c.ID = v.ID_CLIENT
               JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
               WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
                 AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
                 AND ((ce.IS_OWN = 1 AND :P_INT_EMITENTS = 1
                       AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_CLN_SRV_TURN')
                            OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                                       WHERE x.TYPE = 'REP_CLN_SRV_TURN' AND x.ID = v.ID_CLIENT)))
                      OR (ce.IS_OWN = 0 AND :P_EXT_EMITENTS = 1))
                 AND (COALESCE(:P_EMITENT_GROUP_ID, -1) = -1
                      OR c.ID_EMITENT IN (SELECT eg.ID_EMITENT FROM EMITENT_GROUP_ITEM eg
                                          WHERE eg.ID_GROUP = :P_EMITENT_GROUP_ID))) r
         GROUP BY r.TYPE_CLIENT, r.ID_SERVICE, r.SERVICE, r.FIX_PRICE
         ORDER BY r.TYPE_CLIENT, r.ID_SERVICE, r.FIX_PRICE;
END;

-- The same by the clients' issuer (EMITENT: its short name).
FUNCTION GET_POS_BALANCE_EMT_DET(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                                 PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SORT_TYPE_CLIENT IN NUMBER,
                                 P_PRICE_TERM IN NUMBER, P_INT_EMITENTS IN NUMBER, P_EXT_EMITENTS IN NUMBER,
                                 P_SEPARATE_FIX_PRICE IN NUMBER, P_DISCONT IN NUMBER, P_EMITENT_GROUP_ID IN NUMBER,
                                 P_SHOW_CURRENCY_DATA IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT r.EMITENT, r.TYPE_CLIENT, r.ID_SERVICE, r.SERVICE,
                ROUND(SUM(r.AMOUNT), 3) AS AMOUNT,
                CASE WHEN MIN(r.PRICE) = MAX(r.PRICE) THEN MIN(r.PRICE) ELSE 0 END AS AFTER_PRICE,
                ROUND(SUM(r.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(r.DISCONT), 2) AS DISCONT,
                ROUND(SUM(r.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE,
                MIN(r.POS_CURRENCY) AS POS_CURRENCY,
                CASE WHEN MIN(r.POS_PRICE_IN_CURRENCY) = MAX(r.POS_PRICE_IN_CURRENCY)
                     THEN MIN(r.POS_PRICE_IN_CURRENCY) ELSE 0 END AS POS_PRICE_IN_CURRENCY,
                ROUND(SUM(r.POS_SUM_IN_CURRENCY), 2) AS POS_SUM_IN_CURRENCY
         FROM (SELECT ce.SHORT_NAME AS EMITENT,
                      CASE WHEN :P_SORT_TYPE_CLIENT = 1
                           THEN CASE WHEN ce.IS_OWN = 0 THEN 4 WHEN v.WHO = 1 THEN 2 ELSE 3 END
                           ELSE 0 END AS TYPE_CLIENT,
                      v.ID_SERVICE, v.SERVICE, v.AMOUNT,
                      CASE WHEN :P_PRICE_TERM = 1 THEN v.POS_PRICE ELSE v.AFTER_PRICE END AS PRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_SUMPRICE ELSE v.BEFORE_SUMPRICE END AS BEFORE_SUMPRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_DISCOUNT ELSE v.AFTER_DISCOUNT END AS DISCONT,
                      CASE WHEN COALESCE(:P_SEPARATE_FIX_PRICE, 0) = 1 THEN v.IS_FIX_PRICE ELSE 0 END AS FIX_PRICE,
                      v.AFTER_SUMPRICE, v.POS_CURRENCY, v.POS_PRICE_IN_CURRENCY, v.POS_SUM_IN_CURRENCY
               FROM V_SERVICING_TRN v
               JOIN CLIENT c ON c.ID = v.ID_CLIENT
               JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
               WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
                 AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
                 AND ((ce.IS_OWN = 1 AND :P_INT_EMITENTS = 1
                       AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_CLN_SRV_TURN')
                            OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                                       WHERE x.TYPE = 'REP_CLN_SRV_TURN' AND x.ID = v.ID_CLIENT)))
                      OR (ce.IS_OWN = 0 AND :P_EXT_EMITENTS = 1))
                 AND (COALESCE(:P_EMITENT_GROUP_ID, -1) = -1
                      OR c.ID_EMITENT IN (SELECT eg.ID_EMITENT FROM EMITENT_GROUP_ITEM eg
                                          WHERE eg.ID_GROUP = :P_EMITENT_GROUP_ID))) r
         GROUP BY r.EMITENT, r.TYPE_CLIENT, r.ID_SERVICE, r.SERVICE, r.FIX_PRICE
         ORDER BY r.EMITENT, r.TYPE_CLIENT, r.ID_SERVICE, r.FIX_PRICE;
END;

-- Turnover by prices: per service the quantity at each pair of prices
-- (BEFORE_PRICE before the discount, the outlet's with P_PRICE_TERM = 1,
-- else the client's; PRICE after it), the cost before the discount, the
-- discount and what the clients paid. Own clients may be narrowed to the
-- list REP_CLN_PRICE_TURN.
FUNCTION GET_POS_PRICE_BALANCE(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                               P_PRICE_TERM IN NUMBER, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                               P_SEPARATE_FIX_PRICE IN NUMBER, P_DISCONT IN NUMBER, P_EMITENT_GROUP_ID IN NUMBER,
                               P_INT_EMITENTS IN NUMBER, P_EXT_EMITENTS IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT r.ID_SERVICE, r.SERVICE, r.BEFORE_PRICE, r.PRICE,
                ROUND(SUM(r.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(r.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(r.DISCONT), 2) AS DISCONT,
                ROUND(SUM(r.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
         FROM (SELECT v.ID_SERVICE, v.SERVICE, v.AMOUNT, v.AFTER_PRICE AS PRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_PRICE ELSE v.BEFORE_PRICE END AS BEFORE_PRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_SUMPRICE ELSE v.BEFORE_SUMPRICE END AS BEFORE_SUMPRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_DISCOUNT ELSE v.AFTER_DISCOUNT END AS DISCONT,
                      CASE WHEN COALESCE(:P_SEPARATE_FIX_PRICE, 0) = 1 THEN v.IS_FIX_PRICE ELSE 0 END AS FIX_PRICE,
                      v.AFTER_SUMPRICE
               FROM V_SERVICING_TRN v
               JOIN CLIENT c ON c.ID = v.ID_CLIENT
               JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
               WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
                 AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
                 AND ((ce.IS_OWN = 1 AND :P_INT_EMITENTS = 1
                       AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_CLN_PRICE_TURN')
                            OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                                       WHERE x.TYPE = 'REP_CLN_PRICE_TURN' AND x.ID = v.ID_CLIENT)))
                      OR (ce.IS_OWN = 0 AND :P_EXT_EMITENTS = 1))
                 AND (COALESCE(:P_EMITENT_GROUP_ID, -1) = -1
                      OR c.ID_EMITENT IN (SELECT eg.ID_EMITENT FROM EMITENT_GROUP_ITEM eg
                                          WHERE eg.ID_GROUP = :P_EMITENT_GROUP_ID))) r
         GROUP BY r.ID_SERVICE, r.SERVICE, r.BEFORE_PRICE, r.PRICE, r.FIX_PRICE
         ORDER BY r.ID_SERVICE, r.BEFORE_PRICE, r.PRICE, r.FIX_PRICE;
END;

-- The same by the clients' issuer (EMITENT: its short name).
FUNCTION GET_POS_PRICE_BALANCE_EMT_DET(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER,
                                       IS_GROUP IN NUMBER, P_PRICE_TERM IN NUMBER, PDATEOFSTART IN DATE,
                                       PDATEOFEND IN DATE, P_SEPARATE_FIX_PRICE IN NUMBER, P_DISCONT IN NUMBER,
                                       P_EMITENT_GROUP_ID IN NUMBER, P_INT_EMITENTS IN NUMBER,
                                       P_EXT_EMITENTS IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT r.EMITENT, r.ID_SERVICE, r.SERVICE, r.BEFORE_PRICE, r.PRICE,
                ROUND(SUM(r.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(r.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(r.DISCONT), 2) AS DISCONT,
                ROUND(SUM(r.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
         FROM (SELECT ce.SHORT_NAME AS EMITENT, v.ID_SERVICE, v.SERVICE, v.AMOUNT, v.AFTER_PRICE AS PRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_PRICE ELSE v.BEFORE_PRICE END AS BEFORE_PRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_SUMPRICE ELSE v.BEFORE_SUMPRICE END AS BEFORE_SUMPRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_DISCOUNT ELSE v.AFTER_DISCOUNT END AS DISCONT,
                      CASE WHEN COALESCE(:P_SEPARATE_FIX_PRICE, 0) = 1 THEN v.IS_FIX_PRICE ELSE 0 END AS FIX_PRICE,
                      v.AFTER_SUMPRICE
               FROM V_SERVICING_TRN v
               JOIN CLIENT c ON c.ID = v.ID_CLIENT
               JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
               WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
                 AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
                 AND ((ce.IS_OWN = 1 AND :P_INT_EMITENTS = 1
                       AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_CLN_PRICE_TURN')
                            OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                                       WHERE x.TYPE = 'REP_CLN_PRICE_TURN' AND x.ID = v.ID_CLIENT)))
                      OR (ce.IS_OWN = 0 AND :P_EXT_EMITENTS = 1))
                 AND (COALESCE(:P_EMITENT_GROUP_ID, -1) = -1
                      OR c.ID_EMITENT IN (SELECT eg.ID_EMITENT FROM EMITENT_GROUP_ITEM eg
                                          WHERE eg.ID_GROUP = :P_EMITENT_GROUP_ID))) r
         GROUP BY r.EMITENT, r.ID_SERVICE, r.SERVICE, r.BEFORE_PRICE, r.PRICE, r.FIX_PRICE
         ORDER BY r.EMITENT, r.ID_SERVICE, r.BEFORE_PRICE, r.PRICE, r.FIX_PRICE;
END;

-- Daily sales at outlets: per outlet (POS_ID, the outlet's row number,
-- unique over the issuers; its full key POS_EMITENT, POS_FILIAL, POS_NUMBER
-- for the heading), with PDIVIDE_TERM = 1 per terminal
-- (TERMINAL_ID, else 0), per day (DAY_NUMBER, the day's date) and service
-- the quantity and what the clients paid. PSELECT_TYPE 1 keeps the cards of
-- the list REP_POS_TRN_WRL_D_CRD, 2 the clients of REP_POS_TRN_WRL_D_CLNT
-- (an empty list keeps all). The rows of one outlet and terminal come
-- together.
FUNCTION QUANTITY_SALES_AT_POS(PID_EMITENT IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER, PDATEOFSTART IN DATE,
                               PDATEOFEND IN DATE, PSELECT_TYPE IN NUMBER, PDIVIDE_TERM IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT r.POS_ID, r.POS_EMITENT, r.POS_FILIAL, r.POS_NUMBER, r.TERMINAL_ID, r.DAY_NUMBER, r.SERVICE_ID,
                r.SERVICE_NAME, ROUND(SUM(r.AMOUNT), 3) AS AMOUNT, ROUND(SUM(r.AFTER_SUMPRICE), 2) AS SUMPRICE
         FROM (SELECT v.POS_RID AS POS_ID, v.ID_EMITENT AS POS_EMITENT, p.ID_FILIALA AS POS_FILIAL,
                      v.ID_POS AS POS_NUMBER, CASE WHEN :PDIVIDE_TERM = 1 THEN v.NUM_TERMINAL ELSE 0 END AS TERMINAL_ID,
                      TRUNC(v.DATEOF) AS DAY_NUMBER, v.ID_SERVICE AS SERVICE_ID, v.SERVICE AS SERVICE_NAME,
                      v.AMOUNT, v.AFTER_SUMPRICE
               FROM V_SERVICING_TRN v
               JOIN POS p ON p.ID_EMITENT = v.ID_EMITENT AND p.ID_POS = v.ID_POS
               WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
                 AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
                 AND (:PSELECT_TYPE <> 1
                      OR NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN_WRL_D_CRD')
                      OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                                 WHERE x.TYPE = 'REP_POS_TRN_WRL_D_CRD' AND x.ID = v.ID_CARD))
                 AND (:PSELECT_TYPE <> 2
                      OR NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN_WRL_D_CLNT')
                      OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                                 WHERE x.TYPE = 'REP_POS_TRN_WRL_D_CLNT' AND x.ID = v.ID_CLIENT))) r
         GROUP BY r.POS_ID, r.POS_EMITENT, r.POS_FILIAL, r.POS_NUMBER, r.TERMINAL_ID, r.DAY_NUMBER, r.SERVICE_ID,
                  r.SERVICE_NAME
         ORDER BY r.POS_ID, r.TERMINAL_ID, r.DAY_NUMBER, r.SERVICE_ID;
END;

-- The lines of the reconciliation act: per outlet, service and price the
-- quantity and the sum of the servicings (TRNTYPE 1) and of the returns
-- (TRNTYPE 2) with their number of transactions (TRNTYPE_QNT). PRICE and
-- SUMPRICE are the outlet's with P_PRICE_TERM = 1, else what the clients
-- paid; an unset P_PRICE_TERM counts as 0.
PROCEDURE GET_ACT_REVISE(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, P_POS_NAME IN VARCHAR2,
                         IS_GROUP IN NUMBER, PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_PRICE_TERM IN NUMBER,
                         DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT r.ID_EMITENT, r.ID_FILIAL, r.ID_POS, r.POS_NAME, r.ID_SERVICE, r.SERVICE, r.PRICE, r.SERV_UNIT_DIMENSION,
           r.TRNTYPE, COUNT(*) AS TRNTYPE_QNT, ROUND(SUM(r.AMOUNT), 3) AS AMOUNT, ROUND(SUM(r.SUMPRICE), 2) AS SUMPRICE
    FROM (SELECT v.ID_EMITENT, p.ID_FILIALA AS ID_FILIAL, v.ID_POS, v.POS_NAME, v.ID_SERVICE, v.SERVICE_NAME AS SERVICE,
                 s.MEASUREMENT AS SERV_UNIT_DIMENSION,
                 CASE WHEN v.OPERATION = 'Обслуживание' THEN 1 ELSE 2 END AS TRNTYPE,
                 CASE WHEN NVL(:P_PRICE_TERM, 0) = 1 THEN v.POS_PRICE ELSE v.AFTER_PRICE END AS PRICE,
                 CASE WHEN NVL(:P_PRICE_TERM, 0) = 1 THEN v.POS_SUMPRICE ELSE v.AFTER_SUMPRICE END AS SUMPRICE,
                 v.AMOUNT
          FROM V_SERVICING_TRN v
          JOIN POS p ON p.RID = v.POS_RID
          JOIN SERVICE s ON s.ID = v.ID_SERVICE
          WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
            AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                 WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                    OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                          (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))) r
    GROUP BY r.ID_EMITENT, r.ID_FILIAL, r.ID_POS, r.POS_NAME, r.ID_SERVICE, r.SERVICE, r.PRICE, r.SERV_UNIT_DIMENSION,
             r.TRNTYPE
    ORDER BY r.ID_EMITENT, r.ID_POS, r.ID_SERVICE, r.PRICE, r.TRNTYPE;
END;

-- The history of terminal tariffs: the prices set at the item's terminals
-- in the period, with P_FLAG = 1 also the price in force when it began;
-- with P_TRM_SRV = 1 only the services still attached to their terminal.
FUNCTION GET_HIST_POS_TARIF(P_EMITENT_ID IN NUMBER, P_POS_ID IN NUMBER, P_FILIAL_ID IN NUMBER, P_FLAG IN NUMBER,
                            P_TRM_SRV IN NUMBER, IS_GROUP IN NUMBER, PDATEOFSTART IN DATE,
                            PDATEOFEND IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT '[' || t.NUM_TERMINAL || '] ' || m.NAME AS TERMINAL, s.NAME AS SERVICE, t.PRICE,
                t.DATE_FROM AS DATEOF
         FROM TERMINAL_TARIFF t
         JOIN TERMINAL m ON m.ID_EMITENT = t.ID_EMITENT AND m.ID_POS = t.ID_POS AND m.NUM_TERMINAL = t.NUM_TERMINAL
         JOIN SERVICE s ON s.ID = t.ID_SERVICE
         WHERE (t.ID_EMITENT, t.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :P_EMITENT_ID AND ip.ID_POS = :P_POS_ID)
                   OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                         (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :P_POS_ID)))
           AND (:P_TRM_SRV = 0 OR t.ATTACHED = 1)
           AND t.DATE_FROM <= :PDATEOFEND
           AND (t.DATE_FROM >= :PDATEOFSTART
                OR (:P_FLAG = 1 AND t.DATE_FROM = (SELECT MAX(p.DATE_FROM) FROM TERMINAL_TARIFF p
                                                   WHERE p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
                                                     AND p.NUM_TERMINAL = t.NUM_TERMINAL
                                                     AND p.ID_SERVICE = t.ID_SERVICE
                                                     AND p.DATE_FROM < :PDATEOFSTART)))
         ORDER BY t.ID_EMITENT, t.ID_POS, s.ID, t.NUM_TERMINAL, t.DATE_FROM;
END;

-- The card issuers locked at the item's terminals: with IN_WORK_ONLY = 1 at
-- the terminals in work only; with IN_ONE_TERM = 1 only the issuers locked
-- at every such terminal of the outlet, else at any. Issuers listed under
-- GET_POS_LOCKED_EMT narrow the list.
PROCEDURE LOCKED_EMITENTS_ON_TERM(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER,
                                  IN_WORK_ONLY IN NUMBER, IN_ONE_TERM IN NUMBER, V_DATASET OUT CURSOR)
BEGIN
  OPEN V_DATASET FOR
    SELECT l.NUM_TERMINAL AS TERMINAL_ID,
           CASE WHEN COALESCE(w.IN_WORK, 1) = 1 THEN 'В работе' ELSE 'Не в работе' END AS TERMINAL_COND,
           l.CLIENT_COND, e.SHORT_NAME AS EMITENT_NAME
    FROM LOCKED_EMITENT l
    JOIN EMITENT e ON e.ID = l.ID_LOCKED_EMITENT
    LEFT JOIN TERMINAL_WORK w ON w.ID_EMITENT = l.ID_EMITENT AND w.ID_POS = l.ID_POS AND w.NUM_TERMINAL = l.NUM_TERMINAL
    WHERE l.ID_EMITENT = :PID_EMITENT AND l.ID_POS = :PID_POS
      AND (:IN_WORK_ONLY = 0 OR COALESCE(w.IN_WORK, 1) = 1)
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = 'GET_POS_LOCKED_EMT')
           OR EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = 'GET_POS_LOCKED_EMT' AND x.ID = l.ID_LOCKED_EMITENT))
      AND (:IN_ONE_TERM = 0
           OR NOT EXISTS (SELECT 1 FROM TERMINAL m
                          LEFT JOIN TERMINAL_WORK mw ON mw.ID_EMITENT = m.ID_EMITENT AND mw.ID_POS = m.ID_POS
                                                    AND mw.NUM_TERMINAL = m.NUM_TERMINAL
                          WHERE m.ID_EMITENT = l.ID_EMITENT AND m.ID_POS = l.ID_POS
                            AND (:IN_WORK_ONLY = 0 OR COALESCE(mw.IN_WORK, 1) = 1)
                            AND NOT EXISTS (SELECT 1 FROM LOCKED_EMITENT o
                                            WHERE o.ID_EMITENT = m.ID_EMITENT AND o.ID_POS = m.ID_POS
                                              AND o.NUM_TERMINAL = m.NUM_TERMINAL
                                              AND o.ID_LOCKED_EMITENT = l.ID_LOCKED_EMITENT)))
    ORDER BY l.NUM_TERMINAL, e.SHORT_NAME;
END;

-- The tariffs of the item's terminals in force on P_DATE, with the date
-- each price holds from.
FUNCTION GET_TARIFF_OF_TERMINAL(P_POS_ID IN NUMBER, P_EMITENT_ID IN NUMBER, P_FILIAL_ID IN NUMBER, P_DATE IN DATE,
                                IS_GROUP IN NUMBER, PDATEOFSTART IN DATE, PDATEOFEND IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT '[' || t.NUM_TERMINAL || '] ' || m.NAME AS TERMINAL, s.NAME AS SERVICE, t.PRICE,
                t.DATE_FROM AS DATE_BEGIN_PRICE
         FROM TERMINAL_TARIFF t
         JOIN TERMINAL m ON m.ID_EMITENT = t.ID_EMITENT AND m.ID_POS = t.ID_POS AND m.NUM_TERMINAL = t.NUM_TERMINAL
         JOIN SERVICE s ON s.ID = t.ID_SERVICE
         WHERE (t.ID_EMITENT, t.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :P_EMITENT_ID AND ip.ID_POS = :P_POS_ID)
                   OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                         (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :P_POS_ID)))
           AND t.DATE_FROM = (SELECT MAX(p.DATE_FROM) FROM TERMINAL_TARIFF p
                              WHERE p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
                                AND p.NUM_TERMINAL = t.NUM_TERMINAL AND p.ID_SERVICE = t.ID_SERVICE
                                AND p.DATE_FROM <= :P_DATE)
         ORDER BY t.ID_EMITENT, t.ID_POS, t.NUM_TERMINAL, s.ID;
END;

-- Discounts at outlets: per outlet (ID_TO, its row number), with
-- PSERVICEDETAIL = 1 per service (SRV_ID, else 0), the quantity, the cost
-- before the discount, the discount, its share in percent and what the
-- clients paid.
FUNCTION GET_DISCOUNT_BALANCE(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, PDATEOFSTART IN DATE,
                              PDATEOFEND IN DATE, IS_GROUP IN NUMBER, PSERVICEDETAIL IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT r.ID_TO, r.POS_NAME, r.SRV_ID, r.SRV_NAME,
                ROUND(SUM(r.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(r.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(r.DISCONT), 2) AS DISCONT,
                ROUND(SUM(r.SUMPRICE), 2) AS SUMPRICE,
                CASE WHEN SUM(r.BEFORE_SUMPRICE) <> 0
                     THEN ROUND(SUM(r.DISCONT) * 100 / SUM(r.BEFORE_SUMPRICE), 2) ELSE 0 END AS DISCONT_PERCENT
         FROM (SELECT v.POS_RID AS ID_TO, v.POS_NAME,
                      CASE WHEN :PSERVICEDETAIL = 1 THEN v.ID_SERVICE ELSE 0 END AS SRV_ID,
                      CASE WHEN :PSERVICEDETAIL = 1 THEN v.SERVICE ELSE '' END AS SRV_NAME,
                      v.AMOUNT, v.BEFORE_SUMPRICE, v.AFTER_DISCOUNT AS DISCONT, v.AFTER_SUMPRICE AS SUMPRICE
               FROM V_SERVICING_TRN v
               WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
                 AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))) r
         GROUP BY r.ID_TO, r.POS_NAME, r.SRV_ID, r.SRV_NAME
         ORDER BY r.POS_NAME, r.ID_TO, r.SRV_ID;
END;

-- Turnover by terminal shifts: per terminal (TERMINAL, its number as
-- text), shift (ID_WORKLINE, WORKLINE_NAME) and service the quantity, the
-- cost before the discount at the clients' prices, the discount and what
-- the clients paid. PSELECT_TYPE 1 keeps the cards listed under
-- REP_POS_TRN_WRL_SRV_CRD, 2 the clients under REP_POS_TRN_WRL_SRV_CLNT.
PROCEDURE GET_POS_BALANCE_WRL(PID_EMITENT IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER, PDATEOFSTART IN DATE,
                 PDATEOFEND IN DATE, PSELECT_TYPE IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT CAST(v.NUM_TERMINAL AS VARCHAR(20)) AS TERMINAL, w.ID AS ID_WORKLINE, w.NAME AS WORKLINE_NAME,
           v.ID_SERVICE, v.SERVICE, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT, ROUND(SUM(v.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE,
           ROUND(SUM(v.AFTER_DISCOUNT), 2) AS DISCOUNT, ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
    FROM V_SERVICING_TRN v
    JOIN TRN t ON t.ID = v.ID
    JOIN WORKLINE w ON w.ID = t.ID_WORKLINE
    WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
      AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
           WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
              OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                    (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
      AND (:PSELECT_TYPE <> 1
           OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN_WRL_SRV_CRD' AND x.ID = v.ID_CARD))
      AND (:PSELECT_TYPE <> 2
           OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                      WHERE x.TYPE = 'REP_POS_TRN_WRL_SRV_CLNT' AND x.ID = v.ID_CLIENT))
    GROUP BY v.ID_EMITENT, v.ID_POS, v.NUM_TERMINAL, w.ID, w.NAME, w.DATE_OPEN, v.ID_SERVICE, v.SERVICE
    ORDER BY v.ID_EMITENT, v.ID_POS, v.NUM_TERMINAL, w.DATE_OPEN, w.ID, v.ID_SERVICE;
END;

-- The same at the terminals' prices: the cost before the discount and the
-- discount are the outlet's.
PROCEDURE GET_TPOS_BALANCE_WRL(PID_EMITENT IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER, PDATEOFSTART IN DATE,
                 PDATEOFEND IN DATE, PSELECT_TYPE IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT CAST(v.NUM_TERMINAL AS VARCHAR(20)) AS TERMINAL, w.ID AS ID_WORKLINE, w.NAME AS WORKLINE_NAME,
           v.ID_SERVICE, v.SERVICE, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT, ROUND(SUM(v.POS_SUMPRICE), 2) AS BEFORE_SUMPRICE,
           ROUND(SUM(v.POS_DISCOUNT), 2) AS DISCOUNT, ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
    FROM V_SERVICING_TRN v
    JOIN TRN t ON t.ID = v.ID
    JOIN WORKLINE w ON w.ID = t.ID_WORKLINE
    WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
      AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
           WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
              OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                    (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
      AND (:PSELECT_TYPE <> 1
           OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN_WRL_SRV_CRD' AND x.ID = v.ID_CARD))
      AND (:PSELECT_TYPE <> 2
           OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                      WHERE x.TYPE = 'REP_POS_TRN_WRL_SRV_CLNT' AND x.ID = v.ID_CLIENT))
    GROUP BY v.ID_EMITENT, v.ID_POS, v.NUM_TERMINAL, w.ID, w.NAME, w.DATE_OPEN, v.ID_SERVICE, v.SERVICE
    ORDER BY v.ID_EMITENT, v.ID_POS, v.NUM_TERMINAL, w.DATE_OPEN, w.ID, v.ID_SERVICE;
END;

-- Turnover by terminal shifts and prices: as GET_POS_BALANCE_WRL, with the
-- price after the discount (PRICE) apart; cards and clients from the lists
-- REP_POS_TRN_WRL_PR_CRD and REP_POS_TRN_WRL_PR_CLNT.
PROCEDURE GET_POS_PRICE_BALANCE_WRL(PID_EMITENT IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER, PDATEOFSTART IN DATE,
                 PDATEOFEND IN DATE, PSELECT_TYPE IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT CAST(v.NUM_TERMINAL AS VARCHAR(20)) AS TERMINAL, w.ID AS ID_WORKLINE, w.NAME AS WORKLINE_NAME,
           v.ID_SERVICE, v.SERVICE, v.AFTER_PRICE AS PRICE, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
           ROUND(SUM(v.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, ROUND(SUM(v.AFTER_DISCOUNT), 2) AS DISCOUNT,
           ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
    FROM V_SERVICING_TRN v
    JOIN TRN t ON t.ID = v.ID
    JOIN WORKLINE w ON w.ID = t.ID_WORKLINE
    WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
      AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
           WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
              OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                    (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
      AND (:PSELECT_TYPE <> 1
           OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN_WRL_PR_CRD' AND x.ID = v.ID_CARD))
      AND (:PSELECT_TYPE <> 2
           OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                      WHERE x.TYPE = 'REP_POS_TRN_WRL_PR_CLNT' AND x.ID = v.ID_CLIENT))
    GROUP BY v.ID_EMITENT, v.ID_POS, v.NUM_TERMINAL, w.ID, w.NAME, w.DATE_OPEN, v.ID_SERVICE, v.SERVICE, v.AFTER_PRICE
    ORDER BY v.ID_EMITENT, v.ID_POS, v.NUM_TERMINAL, w.DATE_OPEN, w.ID, v.ID_SERVICE, v.AFTER_PRICE;
END;

-- The same at the terminals' prices.
PROCEDURE GET_TPOS_PRICE_BALANCE_WRL(PID_EMITENT IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER, PDATEOFSTART IN DATE,
                 PDATEOFEND IN DATE, PSELECT_TYPE IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT CAST(v.NUM_TERMINAL AS VARCHAR(20)) AS TERMINAL, w.ID AS ID_WORKLINE, w.NAME AS WORKLINE_NAME,
           v.ID_SERVICE, v.SERVICE, v.AFTER_PRICE AS PRICE, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
           ROUND(SUM(v.POS_SUMPRICE), 2) AS BEFORE_SUMPRICE, ROUND(SUM(v.POS_DISCOUNT), 2) AS DISCOUNT,
           ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
    FROM V_SERVICING_TRN v
    JOIN TRN t ON t.ID = v.ID
    JOIN WORKLINE w ON w.ID = t.ID_WORKLINE
    WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
      AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
           WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
              OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                    (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
      AND (:PSELECT_TYPE <> 1
           OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN_WRL_PR_CRD' AND x.ID = v.ID_CARD))
      AND (:PSELECT_TYPE <> 2
           OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                      WHERE x.TYPE = 'REP_POS_TRN_WRL_PR_CLNT' AND x.ID = v.ID_CLIENT))
    GROUP BY v.ID_EMITENT, v.ID_POS, v.NUM_TERMINAL, w.ID, w.NAME, w.DATE_OPEN, v.ID_SERVICE, v.SERVICE, v.AFTER_PRICE
    ORDER BY v.ID_EMITENT, v.ID_POS, v.NUM_TERMINAL, w.DATE_OPEN, w.ID, v.ID_SERVICE, v.AFTER_PRICE;
END;

-- Turnover by clients at an outlet or outlet group: one row per servicing
-- or return of the period, own clients (GET_POS_CLIENT_BALANCE: clients of
-- an own issuer, narrowed to the list REP_CLN_TURN_LIST of
-- X$TEMP_CLIENT_NAME when it has rows) or the clients of partner issuers
-- (GET_POS_EXTCLIENT_BALANCE). PSORT "SERVICE" orders by service and then
-- client, "CLIENT" by client and then service; P_ORDER_BY is accepted and
-- not needed here. AFTER_SUMNDS is the VAT contained in what the client
-- paid at the service's rate of SERVICE_VAT; FE240 the service's weight.
-- The servicings are read from V_POS_CLIENT_SERVICING (only the tables the
-- lines show), so that the server seeks the outlet's own.
FUNCTION GET_POS_CLIENT_BALANCE(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                                PDATEOFSTART IN DATE, PDATEOFEND IN DATE, PSORT IN VARCHAR2,
                                P_ORDER_BY IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT v.ID_SERVICE, v.SERVICE, v.AMOUNT, v.PRICE, v.BEFORE_SUMPRICE, v.DISCONT, v.AFTER_SUMPRICE,
                v.AFTER_SUMNDS, v.TERMINAL_PRICE, v.TERMINAL_SUMPRICE, v.CLIENT_NAME, v.CARD_HOLDER,
                v.ID_TERMINAL, v.FE240, v.DATEOF, v.OPERATION, v.GRAF_NUM
         FROM V_POS_CLIENT_SERVICING v
         WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
           AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                   OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                         (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
           AND v.CLIENT_IS_OWN = 1
           AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_CLN_TURN_LIST')
                OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_CLN_TURN_LIST' AND x.ID = v.ID_CLIENT))
         ORDER BY CASE WHEN :PSORT = 'CLIENT' THEN v.CLIENT_NAME ELSE v.SERVICE END,
                  CASE WHEN :PSORT = 'CLIENT' THEN v.SERVICE ELSE v.CLIENT_NAME END,
                  v.DATEOF, v.ID;
END;

FUNCTION GET_POS_EXTCLIENT_BALANCE(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                                   PDATEOFSTART IN DATE, PDATEOFEND IN DATE, PSORT IN VARCHAR2,
                                   P_ORDER_BY IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT v.ID_SERVICE, v.SERVICE, v.AMOUNT, v.PRICE, v.BEFORE_SUMPRICE, v.DISCONT, v.AFTER_SUMPRICE,
                v.AFTER_SUMNDS, v.TERMINAL_PRICE, v.TERMINAL_SUMPRICE, v.CLIENT_NAME, v.CARD_HOLDER,
                v.ID_TERMINAL, v.FE240, v.DATEOF, v.OPERATION, v.GRAF_NUM
         FROM V_POS_CLIENT_SERVICING v
         WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
           AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                   OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                         (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
           AND v.CLIENT_IS_OWN = 0
         ORDER BY CASE WHEN :PSORT = 'CLIENT' THEN v.CLIENT_NAME ELSE v.SERVICE END,
                  CASE WHEN :PSORT = 'CLIENT' THEN v.SERVICE ELSE v.CLIENT_NAME END,
                  v.DATEOF, v.ID;
END;

-- GET_POS_CLIENT_BALANCE (P_OWN 1) or GET_POS_EXTCLIENT_BALANCE (P_OWN 0)
-- for many outlets in one query: the outlets of the list REP_POS_TRN_LIST
-- of X$TEMP_SECONDARY_ID (ID the issuer, SID the outlet), each outlet's
-- rows with its ID_EMITENT and ID_POS, ordered by them first and within an
-- outlet as the outlet's own routine orders them. The list's numbers are
-- compared as whole numbers, so that the server seeks each outlet's rows by
-- its index.
FUNCTION GET_POS_CLIENT_BALANCE_RANGE(PDATEOFSTART IN DATE, PDATEOFEND IN DATE, PSORT IN VARCHAR2,
                                      P_OWN IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT v.ID_EMITENT, v.ID_POS,
                v.ID_SERVICE, v.SERVICE, v.AMOUNT, v.PRICE, v.BEFORE_SUMPRICE, v.DISCONT, v.AFTER_SUMPRICE,
                v.AFTER_SUMNDS, v.TERMINAL_PRICE, v.TERMINAL_SUMPRICE, v.CLIENT_NAME, v.CARD_HOLDER,
                v.ID_TERMINAL, v.FE240, v.DATEOF, v.OPERATION, v.GRAF_NUM
         FROM V_POS_CLIENT_SERVICING v
         WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
           AND (v.ID_EMITENT, v.ID_POS) IN (SELECT CAST(x.ID AS INTEGER), CAST(x.SID AS INTEGER)
                                            FROM X$TEMP_SECONDARY_ID x WHERE x.TYPE = 'REP_POS_TRN_LIST')
           AND v.CLIENT_IS_OWN = :P_OWN
           AND (:P_OWN = 0
                OR NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_CLN_TURN_LIST')
                OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_CLN_TURN_LIST' AND x.ID = v.ID_CLIENT))
         ORDER BY v.ID_EMITENT, v.ID_POS,
                  CASE WHEN :PSORT = 'CLIENT' THEN v.CLIENT_NAME ELSE v.SERVICE END,
                  CASE WHEN :PSORT = 'CLIENT' THEN v.SERVICE ELSE v.CLIENT_NAME END,
                  v.DATEOF, v.ID;
END;

-- Turnover by clients with VAT at an outlet or outlet group: per client (its
-- key ID_CLIENT: clients of one name stay apart) and
-- service (and, with P_SEPARATE_FIX_PRICE = 1, apart for fixed-price
-- transactions) the quantity, the costs and the VAT contained in what the
-- client paid at the service's rate; AFTER_PRICE is the price after the
-- discount when it was one, else 0. Own clients are narrowed to the list
-- REP_CLIENTS_WITH_NDS of X$TEMP_CLIENT_NAME when it has rows.
FUNCTION GET_POS_CLIENT_BALANCE_VAT(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER,
                                    IS_GROUP IN NUMBER, P_SEPARATE_FIX_PRICE IN NUMBER, PDATEOFSTART IN DATE,
                                    PDATEOFEND IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT r.SERVICE, r.ID_SERVICE AS SERVICE_ID, ROUND(SUM(r.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(r.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, ROUND(SUM(r.AFTER_DISCOUNT), 2) AS DISCONT,
                ROUND(SUM(r.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE, r.ID_CLIENT, r.CLIENT_NAME,
                ROUND(SUM(r.AFTER_SUMPRICE) * MIN(r.RATE) / (MIN(r.RATE) + 100), 2) AS AFTER_SUMVAT,
                CASE WHEN MIN(r.AFTER_PRICE) = MAX(r.AFTER_PRICE) THEN MIN(r.AFTER_PRICE) ELSE 0 END AS AFTER_PRICE
         FROM (SELECT v.SERVICE, v.ID_SERVICE, v.AMOUNT, v.BEFORE_SUMPRICE, v.AFTER_DISCOUNT, v.AFTER_SUMPRICE,
                      v.AFTER_PRICE, c.ID AS ID_CLIENT, c.NAME AS CLIENT_NAME, COALESCE(sv.RATE, 0) AS RATE,
                      CASE WHEN :P_SEPARATE_FIX_PRICE = 1 THEN v.IS_FIX_PRICE ELSE 0 END AS FIX_PRICE
               FROM V_SERVICING_TRN v
               JOIN CLIENT c ON c.ID = v.ID_CLIENT
               JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
               LEFT JOIN SERVICE_VAT sv ON sv.ID_SERVICE = v.ID_SERVICE
               WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
                 AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
                 AND ce.IS_OWN = 1
                 AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_CLIENTS_WITH_NDS')
                      OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                                 WHERE x.TYPE = 'REP_CLIENTS_WITH_NDS' AND x.ID = v.ID_CLIENT))) r
         GROUP BY r.ID_CLIENT, r.CLIENT_NAME, r.ID_SERVICE, r.SERVICE, r.FIX_PRICE
         ORDER BY r.CLIENT_NAME, r.ID_CLIENT, r.ID_SERVICE, r.FIX_PRICE;
END;

FUNCTION GET_POS_EXTCLIENT_BALANCE_VAT(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER,
                                       IS_GROUP IN NUMBER, PDATEOFSTART IN DATE, PDATEOFEND IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT v.SERVICE, v.ID_SERVICE AS SERVICE_ID, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(v.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, ROUND(SUM(v.AFTER_DISCOUNT), 2) AS DISCONT,
                ROUND(SUM(v.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE, c.ID AS ID_CLIENT, c.NAME AS CLIENT_NAME,
                ROUND(SUM(v.AFTER_SUMPRICE) * MIN(COALESCE(sv.RATE, 0)) / (MIN(COALESCE(sv.RATE, 0)) + 100), 2)
                  AS AFTER_SUMVAT,
                CASE WHEN MIN(v.AFTER_PRICE) = MAX(v.AFTER_PRICE) THEN MIN(v.AFTER_PRICE) ELSE 0 END AS AFTER_PRICE
         FROM V_SERVICING_TRN v
         JOIN CLIENT c ON c.ID = v.ID_CLIENT
         JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
         LEFT JOIN SERVICE_VAT sv ON sv.ID_SERVICE = v.ID_SERVICE
         WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
           AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                   OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                         (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
           AND ce.IS_OWN = 0
         GROUP BY c.ID, c.NAME, v.ID_SERVICE, v.SERVICE
         ORDER BY c.NAME, c.ID, v.ID_SERVICE;
END;

-- Postponed top-ups registered at an outlet or outlet group in the period:
-- client (WHO 1 firm, 0 private person), card, terminal and service.
FUNCTION GET_POS_POSTPONED_ADD(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                               PDATEOFSTART IN DATE, PDATEOFEND IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT c.ID AS ID_CLIENT, c.WHO, c.NAME AS NAME_CLIENT, a.DATEOF, a.NUM_TERMINAL AS TERMINAL,
                k.GRAFNUM AS CARDGRAFNUM, a.ID_SERVICE, s.NAME || ' (' || s.MEASUREMENT || ')' AS SERVICE,
                a.AMOUNT, a.PRICE, a.SUMPRICE
         FROM POSTPONED_ADD a
         JOIN CARD k ON k.ID = a.ID_CARD
         JOIN CLIENT c ON c.ID = k.ID_CLIENT
         JOIN SERVICE s ON s.ID = a.ID_SERVICE
         WHERE a.DATEOF >= :PDATEOFSTART AND a.DATEOF <= :PDATEOFEND
           AND (a.ID_EMITENT, a.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                   OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                         (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
         ORDER BY a.NUM_TERMINAL, a.ID_SERVICE, a.DATEOF, a.ID;
END;

-- Turnover by clients-2: per client (CLIENT_ID) its turnover in the first ten active
-- services (the n-th active service by its number), paid directly from the
-- service's own purse (_L: cashless) and recounted into money (cash and
-- credit), for own clients and the clients of other issuers as asked.
-- The servicings are read from TRN as V_SERVICING_TRN signs them, and each
-- service's place is counted once, not in every sum of every line.
FUNCTION GET_POS_CLIENT_BALANCE_2(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                                  PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_USE_OWN_CLIENTS IN NUMBER,
                                  P_USE_OTHER_CLIENTS IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT r.CLIENT_ID, r.CLIENT_FULL_NAME,
                SUM(CASE WHEN r.N = 1 AND r.DIRECT = 1 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_L1,
                SUM(CASE WHEN r.N = 2 AND r.DIRECT = 1 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_L2,
                SUM(CASE WHEN r.N = 3 AND r.DIRECT = 1 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_L3,
                SUM(CASE WHEN r.N = 4 AND r.DIRECT = 1 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_L4,
                SUM(CASE WHEN r.N = 5 AND r.DIRECT = 1 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_L5,
                SUM(CASE WHEN r.N = 6 AND r.DIRECT = 1 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_L6,
                SUM(CASE WHEN r.N = 7 AND r.DIRECT = 1 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_L7,
                SUM(CASE WHEN r.N = 8 AND r.DIRECT = 1 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_L8,
                SUM(CASE WHEN r.N = 9 AND r.DIRECT = 1 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_L9,
                SUM(CASE WHEN r.N = 10 AND r.DIRECT = 1 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_L10,
                SUM(CASE WHEN r.N = 1 AND r.DIRECT = 1 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_L1,
                SUM(CASE WHEN r.N = 2 AND r.DIRECT = 1 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_L2,
                SUM(CASE WHEN r.N = 3 AND r.DIRECT = 1 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_L3,
                SUM(CASE WHEN r.N = 4 AND r.DIRECT = 1 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_L4,
                SUM(CASE WHEN r.N = 5 AND r.DIRECT = 1 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_L5,
                SUM(CASE WHEN r.N = 6 AND r.DIRECT = 1 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_L6,
                SUM(CASE WHEN r.N = 7 AND r.DIRECT = 1 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_L7,
                SUM(CASE WHEN r.N = 8 AND r.DIRECT = 1 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_L8,
                SUM(CASE WHEN r.N = 9 AND r.DIRECT = 1 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_L9,
                SUM(CASE WHEN r.N = 10 AND r.DIRECT = 1 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_L10,
                SUM(CASE WHEN r.N = 1 AND r.DIRECT = 0 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_1,
                SUM(CASE WHEN r.N = 2 AND r.DIRECT = 0 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_2,
                SUM(CASE WHEN r.N = 3 AND r.DIRECT = 0 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_3,
                SUM(CASE WHEN r.N = 4 AND r.DIRECT = 0 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_4,
                SUM(CASE WHEN r.N = 5 AND r.DIRECT = 0 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_5,
                SUM(CASE WHEN r.N = 6 AND r.DIRECT = 0 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_6,
                SUM(CASE WHEN r.N = 7 AND r.DIRECT = 0 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_7,
                SUM(CASE WHEN r.N = 8 AND r.DIRECT = 0 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_8,
                SUM(CASE WHEN r.N = 9 AND r.DIRECT = 0 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_9,
                SUM(CASE WHEN r.N = 10 AND r.DIRECT = 0 THEN r.AFTER_SUMPRICE ELSE 0 END) AS SUMPRICE_10,
                SUM(CASE WHEN r.N = 1 AND r.DIRECT = 0 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_1,
                SUM(CASE WHEN r.N = 2 AND r.DIRECT = 0 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_2,
                SUM(CASE WHEN r.N = 3 AND r.DIRECT = 0 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_3,
                SUM(CASE WHEN r.N = 4 AND r.DIRECT = 0 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_4,
                SUM(CASE WHEN r.N = 5 AND r.DIRECT = 0 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_5,
                SUM(CASE WHEN r.N = 6 AND r.DIRECT = 0 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_6,
                SUM(CASE WHEN r.N = 7 AND r.DIRECT = 0 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_7,
                SUM(CASE WHEN r.N = 8 AND r.DIRECT = 0 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_8,
                SUM(CASE WHEN r.N = 9 AND r.DIRECT = 0 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_9,
                SUM(CASE WHEN r.N = 10 AND r.DIRECT = 0 THEN r.AMOUNT ELSE 0 END) AS AMOUNT_10
         FROM (SELECT c.ID AS CLIENT_ID, c.NAME AS CLIENT_FULL_NAME, m.SGN * t.AMOUNT AS AMOUNT,
                      m.SGN * t.AFTER_SUMPRICE AS AFTER_SUMPRICE,
                      CASE WHEN t.ID_PAY = 1 THEN 1 ELSE 0 END AS DIRECT, n.N
               FROM TRN t
               JOIN CLIENT c ON c.ID = t.ID_CLIENT
               JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
               JOIN (SELECT s.ID, COUNT(*) AS N FROM SERVICE s
                     JOIN SERVICE s2 ON s2.RACTIVE = 1 AND s2.ID <= s.ID
                     WHERE s.RACTIVE = 1
                     GROUP BY s.ID) n ON n.ID = t.ID_SERVICE
               CROSS JOIN (SELECT CASE WHEN o.MARK <> 0 THEN -1 ELSE 1 END AS SGN FROM EMITENT o
                           WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) m
               WHERE t.OPERATION IN (1, 4) AND t.DATEOF >= :PDATEOFSTART AND t.DATEOF <= :PDATEOFEND
                 AND (t.ID_EMITENT, t.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
                 AND ((ce.IS_OWN = 1 AND :P_USE_OWN_CLIENTS = 1) OR (ce.IS_OWN = 0 AND :P_USE_OTHER_CLIENTS = 1))) r
         WHERE r.N <= 10
         GROUP BY r.CLIENT_ID, r.CLIENT_FULL_NAME
         ORDER BY r.CLIENT_FULL_NAME, r.CLIENT_ID;
END;

-- Turnover by services with the goods transactions: as GET_POS_BALANCE,
-- the service number as text (ID_SERVICE), its name as NAME_SERVICE and
-- what the clients paid as SUMPRICE. The demo centre books goods sold at an
-- outlet as servicings of the goods services, so the rows are the same.
FUNCTION GET_POS_BALANCE_IBS(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                         PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SORT_TYPE_CLIENT IN NUMBER,
                         P_PRICE_TERM IN NUMBER, P_INT_EMITENTS IN NUMBER, P_EXT_EMITENTS IN NUMBER,
                         P_SEPARATE_FIX_PRICE IN NUMBER, P_DISCONT IN NUMBER, P_EMITENT_GROUP_ID IN NUMBER,
                         P_SHOW_CURRENCY_DATA IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT r.TYPE_CLIENT, r.ID_SERVICE, r.SERVICE AS NAME_SERVICE,
                ROUND(SUM(r.AMOUNT), 3) AS AMOUNT,
                CASE WHEN MIN(r.PRICE) = MAX(r.PRICE) THEN MIN(r.PRICE) ELSE 0 END AS AFTER_PRICE,
                ROUND(SUM(r.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(r.DISCONT), 2) AS DISCONT,
                ROUND(SUM(r.AFTER_SUMPRICE), 2) AS SUMPRICE,
                MIN(r.POS_CURRENCY) AS POS_CURRENCY,
                CASE WHEN MIN(r.POS_PRICE_IN_CURRENCY) = MAX(r.POS_PRICE_IN_CURRENCY)
                     THEN MIN(r.POS_PRICE_IN_CURRENCY) ELSE 0 END AS POS_PRICE_IN_CURRENCY,
                ROUND(SUM(r.POS_SUM_IN_CURRENCY), 2) AS POS_SUM_IN_CURRENCY
         FROM (SELECT CASE WHEN :P_SORT_TYPE_CLIENT = 1
                           THEN CASE WHEN ce.IS_OWN = 0 THEN 4 WHEN v.WHO = 1 THEN 2 ELSE 3 END
                           ELSE 0 END AS TYPE_CLIENT,
                      CAST(v.ID_SERVICE AS VARCHAR(20)) AS ID_SERVICE, v.SERVICE, v.AMOUNT,
                      CASE WHEN :P_PRICE_TERM = 1 THEN v.POS_PRICE ELSE v.AFTER_PRICE END AS PRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_SUMPRICE ELSE v.BEFORE_SUMPRICE END AS BEFORE_SUMPRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_DISCOUNT ELSE v.AFTER_DISCOUNT END AS DISCONT,
                      CASE WHEN COALESCE(:P_SEPARATE_FIX_PRICE, 0) = 1 THEN v.IS_FIX_PRICE ELSE 0 END AS FIX_PRICE,
                      v.AFTER_SUMPRICE, v.POS_CURRENCY, v.POS_PRICE_IN_CURRENCY, v.POS_SUM_IN_CURRENCY
               FROM V_SERVICING_TRN v
               JOIN CLIENT c ON c.ID = v.ID_CLIENT
               JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
               WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
                 AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
                 AND ((ce.IS_OWN = 1 AND :P_INT_EMITENTS = 1
                       AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_CLN_SRV_TURN')
                            OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                                       WHERE x.TYPE = 'REP_CLN_SRV_TURN' AND x.ID = v.ID_CLIENT)))
                      OR (ce.IS_OWN = 0 AND :P_EXT_EMITENTS = 1))
                 AND (COALESCE(:P_EMITENT_GROUP_ID, -1) = -1
                      OR c.ID_EMITENT IN (SELECT eg.ID_EMITENT FROM EMITENT_GROUP_ITEM eg
                                          WHERE eg.ID_GROUP = :P_EMITENT_GROUP_ID))) r
         GROUP BY r.TYPE_CLIENT, r.ID_SERVICE, r.SERVICE, r.FIX_PRICE
         ORDER BY r.TYPE_CLIENT, r.SERVICE, r.FIX_PRICE;
END;

-- The same by the clients' issuer (EMITENT: its short name).
FUNCTION GET_POS_BALANCE_IBS_EMT_DET(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                                 PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SORT_TYPE_CLIENT IN NUMBER,
                                 P_PRICE_TERM IN NUMBER, P_INT_EMITENTS IN NUMBER, P_EXT_EMITENTS IN NUMBER,
                                 P_SEPARATE_FIX_PRICE IN NUMBER, P_DISCONT IN NUMBER, P_EMITENT_GROUP_ID IN NUMBER,
                                 P_SHOW_CURRENCY_DATA IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT r.EMITENT, r.TYPE_CLIENT, r.ID_SERVICE, r.SERVICE AS NAME_SERVICE,
                ROUND(SUM(r.AMOUNT), 3) AS AMOUNT,
                CASE WHEN MIN(r.PRICE) = MAX(r.PRICE) THEN MIN(r.PRICE) ELSE 0 END AS AFTER_PRICE,
                ROUND(SUM(r.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(r.DISCONT), 2) AS DISCONT,
                ROUND(SUM(r.AFTER_SUMPRICE), 2) AS SUMPRICE,
                MIN(r.POS_CURRENCY) AS POS_CURRENCY,
                CASE WHEN MIN(r.POS_PRICE_IN_CURRENCY) = MAX(r.POS_PRICE_IN_CURRENCY)
                     THEN MIN(r.POS_PRICE_IN_CURRENCY) ELSE 0 END AS POS_PRICE_IN_CURRENCY,
                ROUND(SUM(r.POS_SUM_IN_CURRENCY), 2) AS POS_SUM_IN_CURRENCY
         FROM (SELECT ce.SHORT_NAME AS EMITENT,
                      CASE WHEN :P_SORT_TYPE_CLIENT = 1
                           THEN CASE WHEN ce.IS_OWN = 0 THEN 4 WHEN v.WHO = 1 THEN 2 ELSE 3 END
                           ELSE 0 END AS TYPE_CLIENT,
                      CAST(v.ID_SERVICE AS VARCHAR(20)) AS ID_SERVICE, v.SERVICE, v.AMOUNT,
                      CASE WHEN :P_PRICE_TERM = 1 THEN v.POS_PRICE ELSE v.AFTER_PRICE END AS PRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_SUMPRICE ELSE v.BEFORE_SUMPRICE END AS BEFORE_SUMPRICE,
                      CASE WHEN :P_PRICE_TERM = 1 OR (COALESCE(:P_DISCONT, 0) = 1 AND v.IS_FIX_PRICE = 1)
                           THEN v.POS_DISCOUNT ELSE v.AFTER_DISCOUNT END AS DISCONT,
                      CASE WHEN COALESCE(:P_SEPARATE_FIX_PRICE, 0) = 1 THEN v.IS_FIX_PRICE ELSE 0 END AS FIX_PRICE,
                      v.AFTER_SUMPRICE, v.POS_CURRENCY, v.POS_PRICE_IN_CURRENCY, v.POS_SUM_IN_CURRENCY
               FROM V_SERVICING_TRN v
               JOIN CLIENT c ON c.ID = v.ID_CLIENT
               JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
               WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
                 AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
                 AND ((ce.IS_OWN = 1 AND :P_INT_EMITENTS = 1
                       AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_CLN_SRV_TURN')
                            OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                                       WHERE x.TYPE = 'REP_CLN_SRV_TURN' AND x.ID = v.ID_CLIENT)))
                      OR (ce.IS_OWN = 0 AND :P_EXT_EMITENTS = 1))
                 AND (COALESCE(:P_EMITENT_GROUP_ID, -1) = -1
                      OR c.ID_EMITENT IN (SELECT eg.ID_EMITENT FROM EMITENT_GROUP_ITEM eg
                                          WHERE eg.ID_GROUP = :P_EMITENT_GROUP_ID))) r
         GROUP BY r.EMITENT, r.TYPE_CLIENT, r.ID_SERVICE, r.SERVICE, r.FIX_PRICE
         ORDER BY r.EMITENT, r.TYPE_CLIENT, r.SERVICE, r.FIX_PRICE;
END;

-- Turnover by clients-3: the clients served at the outlet (group) in one
-- service, by client kind: 20 own firms, 30 own private persons, 99 clients
-- of other issuers; the members of the chosen firm group again as kind 25
-- and of the chosen group of private persons as kind 35. The servicings are
-- read from TRN as V_SERVICING_TRN gives them, so that the server seeks the
-- outlet's own.
FUNCTION GET_POS_CLIENT_BALANCE_3(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                                  PID_UCLIENT IN NUMBER, PID_FCLIENT IN NUMBER, PID_SERVICE IN NUMBER,
                                  PDATEOFSTART IN DATE, PDATEOFEND IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT r.CLIENT_ID, r.CLIENT_FULL_NAME, r.NAME_KIND, r.KIND, SUM(r.AMOUNT) AS AMOUNT,
                SUM(r.SUMPRICE) AS SUMPRICE
         FROM (SELECT c.ID AS CLIENT_ID, c.NAME AS CLIENT_FULL_NAME,
                      CASE WHEN ce.IS_OWN = 0 THEN 'Клиенты других эмитентов'
                           WHEN c.WHO = 1 THEN 'Фирмы' ELSE 'Частные лица' END AS NAME_KIND,
                      CASE WHEN ce.IS_OWN = 0 THEN 99 WHEN c.WHO = 1 THEN 20 ELSE 30 END AS KIND,
                      m.SGN * t.AMOUNT AS AMOUNT, m.SGN * t.AFTER_SUMPRICE AS SUMPRICE
               FROM TRN t
               JOIN CLIENT c ON c.ID = t.ID_CLIENT
               JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
               CROSS JOIN (SELECT CASE WHEN o.MARK <> 0 THEN -1 ELSE 1 END AS SGN FROM EMITENT o
                           WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) m
               WHERE t.OPERATION IN (1, 4) AND t.ID_SERVICE = :PID_SERVICE
                 AND t.DATEOF >= :PDATEOFSTART AND t.DATEOF <= :PDATEOFEND
                 AND (t.ID_EMITENT, t.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
               UNION ALL
               SELECT c.ID, c.NAME, CASE WHEN g.WHO = 1 THEN 'Группа фирм' ELSE 'Группа ЧЛ' END,
                      CASE WHEN g.WHO = 1 THEN 25 ELSE 35 END, m.SGN * t.AMOUNT, m.SGN * t.AFTER_SUMPRICE
               FROM TRN t
               JOIN CLIENT c ON c.ID = t.ID_CLIENT
               JOIN CLIENT_GROUP_ITEM gc ON gc.ID_CLIENT = c.ID
               JOIN CLIENT_GROUP g ON g.ID = gc.ID_GROUP AND g.WHO = c.WHO
               CROSS JOIN (SELECT CASE WHEN o.MARK <> 0 THEN -1 ELSE 1 END AS SGN FROM EMITENT o
                           WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) m
               WHERE t.OPERATION IN (1, 4) AND t.ID_SERVICE = :PID_SERVICE
                 AND t.DATEOF >= :PDATEOFSTART AND t.DATEOF <= :PDATEOFEND
                 AND ((g.WHO = 1 AND g.ID = COALESCE(:PID_UCLIENT, -1))
                      OR (g.WHO = 0 AND g.ID = COALESCE(:PID_FCLIENT, -1)))
                 AND (t.ID_EMITENT, t.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))) r
         GROUP BY r.CLIENT_ID, r.CLIENT_FULL_NAME, r.NAME_KIND, r.KIND
         ORDER BY r.KIND, r.CLIENT_FULL_NAME, r.CLIENT_ID;
END;

-- Crediting at outlets: the creditings of the kinds flagged in P_TYPE_TRN
-- ("1" at place 1 card top-ups, 2 card debits, 3 account top-ups, 4 account
-- debits; debits negative), by terminal and service, then in the order
-- P_ORDER names; with P_EMISSION the operator card and its emission left;
-- with P_SELF_CARD only the cards of the outlet's own branch.
FUNCTION GET_POS_CREDITING(P_EMITENT IN NUMBER, P_FILIAL IN NUMBER, P_POS IN NUMBER, IS_GROUP IN NUMBER,
                           P_TYPE_TRN IN VARCHAR2, P_ORDER IN VARCHAR2, P_EMISSION IN NUMBER, PDATEOFSTART IN DATE,
                           PDATEOFEND IN DATE, P_SELF_CARD IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT t.NAME AS TERMINAL, a.ID_CLIENT, c.NAME AS NAME_CLIENT, a.ID_SERVICE, s.NAME AS SERVICE,
                k.GRAFNUM AS CARDGRAFNUM, a.DATEOF,
                CASE a.TYPE_TRN WHEN 15 THEN 'Пополнение карты на терминале'
                                WHEN 18 THEN 'Списание с карты на терминале'
                                WHEN 17 THEN 'Пополнение счета на терминале'
                                ELSE 'Списание со счета на терминале' END AS OPERATION,
                CASE WHEN a.TYPE_TRN IN (18, 19) THEN -a.AMOUNT ELSE a.AMOUNT END AS AMOUNT,
                CASE WHEN a.TYPE_TRN IN (18, 19) THEN -a.SUMPRICE ELSE a.SUMPRICE END AS SUMPRICE, a.PRICE,
                CASE WHEN :P_EMISSION = 1 THEN ok.GRAFNUM END AS CARDOPERGRAFNUM,
                CASE WHEN :P_EMISSION = 1 THEN a.EMISSION END AS EMISSION
         FROM POS_CREDITING a
         JOIN TERMINAL t ON t.ID_EMITENT = a.ID_EMITENT AND t.ID_POS = a.ID_POS AND t.NUM_TERMINAL = a.NUM_TERMINAL
         JOIN POS p ON p.ID_EMITENT = a.ID_EMITENT AND p.ID_POS = a.ID_POS
         JOIN CLIENT c ON c.ID = a.ID_CLIENT
         JOIN CARD k ON k.ID = a.ID_CARD
         JOIN SERVICE s ON s.ID = a.ID_SERVICE
         LEFT JOIN CARD ok ON ok.ID = a.ID_OPER_CARD
         WHERE a.DATEOF >= :PDATEOFSTART AND a.DATEOF <= :PDATEOFEND
           AND ((a.TYPE_TRN = 15 AND SUBSTR(:P_TYPE_TRN, 1, 1) = '1') OR (a.TYPE_TRN = 18 AND SUBSTR(:P_TYPE_TRN, 2, 1) = '1')
                OR (a.TYPE_TRN = 17 AND SUBSTR(:P_TYPE_TRN, 3, 1) = '1')
                OR (a.TYPE_TRN = 19 AND SUBSTR(:P_TYPE_TRN, 4, 1) = '1'))
           AND (COALESCE(:P_SELF_CARD, 0) = 0 OR c.ID_FILIAL = p.ID_FILIALA)
           AND (a.ID_EMITENT, a.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :P_EMITENT AND ip.ID_POS = :P_POS)
                   OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                         (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :P_POS)))
         ORDER BY a.ID_EMITENT, a.ID_POS, a.NUM_TERMINAL, a.ID_SERVICE,
                  CASE WHEN :P_ORDER IN ('OPER_DATE_CARD', 'OPER_CARD_DATE') THEN a.TYPE_TRN ELSE 0 END,
                  CASE WHEN :P_ORDER IN ('DATE_CARD', 'DATE_OPER_CARD') THEN a.DATEOF END,
                  CASE WHEN :P_ORDER IN ('CARD_DATE', 'CARD_OPER_DATE', 'OPER_CARD_DATE') THEN k.GRAFNUM END,
                  CASE WHEN :P_ORDER IN ('CARD_OPER_DATE', 'DATE_OPER_CARD') THEN a.TYPE_TRN ELSE 0 END,
                  a.DATEOF, k.GRAFNUM, a.ID;
END;

-- First creditings of cards at outlets: per terminal the cards credited
-- for the first time in the period and what they were credited with. A
-- crediting is a top-up of the card or its account: a first movement that
-- took money off is no crediting and is left out.
FUNCTION GET_POS_CREDIT(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                        PDATEOFSTART IN DATE, PDATEOFEND IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT t.RID AS ID_TERMINAL, t.NAME AS NAME_TERMINAL, COUNT(*) AS NEW_CARD, SUM(a.SUMPRICE) AS AMOUNT
         FROM POS_CREDITING a
         JOIN TERMINAL t ON t.ID_EMITENT = a.ID_EMITENT AND t.ID_POS = a.ID_POS AND t.NUM_TERMINAL = a.NUM_TERMINAL
         WHERE a.IS_FIRST = 1 AND a.TYPE_TRN IN (15, 17) AND a.DATEOF >= :PDATEOFSTART AND a.DATEOF <= :PDATEOFEND
           AND (a.ID_EMITENT, a.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                   OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                         (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
         GROUP BY t.RID, t.NAME
         ORDER BY t.RID;
END;

-- Turnover by servicings-2: every servicing at the outlet (group) with its
-- card, card holder and client, by terminal and service; the cost before the
-- discount and the discount at the client's price. P_SEPARATE_IBS_TRN
-- as in BALANCEPACK (goods servicings are kept as services).
FUNCTION GET_POS_TRN_2(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                       PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SEPARATE_IBS_TRN IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT v.ID_SERVICE, v.SERVICE, v.AMOUNT, v.BEFORE_SUMPRICE, v.AFTER_DISCOUNT AS DISCONT,
                v.AFTER_SUMPRICE, v.DATEOF, v.NUM_TERMINAL AS TERMINAL, v.GRAF_NUM AS CARDGRAFNUM,
                v.OWNER AS CARD_HOLDER, v.OPERATION, v.AFTER_PRICE AS PRICE, v.ID_CLIENT, v.WHO,
                c.NAME AS NAME_CLIENT
         FROM V_SERVICING_TRN v
         JOIN CLIENT c ON c.ID = v.ID_CLIENT
         WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
           AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                   OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                         (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
         ORDER BY v.NUM_TERMINAL, v.SERVICE, v.DATEOF, v.ID;
END;

-- Operator cards at outlets: the creditings paid from an operator card's
-- emission, by operator card and service; top-ups credit, debits debit.
-- P_ORDER "DATE" sorts by date and the client's card, "CARD" the other way.
FUNCTION GET_POS_OPERATOR_CARD(P_EMITENT IN NUMBER, P_FILIAL IN NUMBER, P_POS IN NUMBER, IS_GROUP IN NUMBER,
                               P_ORDER IN VARCHAR2, PDATEOFSTART IN DATE, PDATEOFEND IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT ok.GRAFNUM AS GRAF_NUM_OPER, a.ID_SERVICE, s.NAME AS SERVICE, c.NAME AS CLIENT_NAME, a.DATEOF,
                k.GRAFNUM AS GRAF_NUM,
                CASE a.TYPE_TRN WHEN 15 THEN 'Пополнение карты на терминале'
                                WHEN 18 THEN 'Списание с карты на терминале'
                                WHEN 17 THEN 'Пополнение счета на терминале'
                                ELSE 'Списание со счета на терминале' END AS OPERATION,
                CASE WHEN a.TYPE_TRN IN (15, 17) THEN a.SUMPRICE ELSE 0 END AS CREDIT,
                CASE WHEN a.TYPE_TRN IN (18, 19) THEN a.SUMPRICE ELSE 0 END AS DEBET
         FROM POS_CREDITING a
         JOIN CARD ok ON ok.ID = a.ID_OPER_CARD
         JOIN CARD k ON k.ID = a.ID_CARD
         JOIN CLIENT c ON c.ID = a.ID_CLIENT
         JOIN SERVICE s ON s.ID = a.ID_SERVICE
         WHERE a.DATEOF >= :PDATEOFSTART AND a.DATEOF <= :PDATEOFEND
           AND (a.ID_EMITENT, a.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :P_EMITENT AND ip.ID_POS = :P_POS)
                   OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                         (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :P_POS)))
         ORDER BY ok.GRAFNUM, s.NAME,
                  CASE WHEN :P_ORDER = 'CARD' THEN k.GRAFNUM END, a.DATEOF, k.GRAFNUM, a.ID;
END;

-- Turnover of client groups by outlet group: per client group listed under
-- REP_GROUP_CLIENT (its id and kind, 1 firms, 0 private persons) and
-- service, what its members took at the group's outlets. A client in two
-- listed groups counts in each. The servicings are read from TRN as
-- V_SERVICING_TRN gives them, outlet by outlet of the group (the group's key
-- an integer, so that the server seeks its outlets by their index).
PROCEDURE GET_GROUP_POS_GROUP_CLIENT(PID_GRPOS IN NUMBER, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                     P_POSGROUPNAME OUT VARCHAR2, DATASET OUT CURSOR)
BEGIN
  P_POSGROUPNAME := (SELECT NAME FROM POS_GROUP WHERE ID = :PID_GRPOS);
  OPEN DATASET FOR
    SELECT g.ID AS ID_GROUP_CLIENT, g.NAME AS GROUP_CLN_NAME, t.ID_SERVICE,
           s.NAME || ' (' || s.MEASUREMENT || ')' AS SERVICE, ROUND(SUM(m.SGN * t.AMOUNT), 3) AS AMOUNT,
           ROUND(SUM(m.SGN * t.POS_SUMPRICE), 2) AS BEFORE_SUMPRICE,
           ROUND(SUM(m.SGN * (t.POS_SUMPRICE - t.AFTER_SUMPRICE)), 2) AS DISCONT,
           ROUND(SUM(m.SGN * t.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
    FROM POS_GROUP_ITEM gi
    JOIN TRN t ON t.ID_EMITENT = gi.ID_EMITENT AND t.ID_POS = gi.ID_POS
    JOIN CLIENT c ON c.ID = t.ID_CLIENT
    JOIN SERVICE s ON s.ID = t.ID_SERVICE
    -- The listed groups' members gathered once, then sought by the client.
    JOIN (SELECT DISTINCT ci.ID_CLIENT, cg.ID, cg.NAME, cg.WHO
          FROM X$TEMP_SECONDARY_ID x
          JOIN CLIENT_GROUP cg ON cg.ID = x.ID AND cg.WHO = x.SID
          JOIN CLIENT_GROUP_ITEM ci ON ci.ID_GROUP = cg.ID
          WHERE x.TYPE = 'REP_GROUP_CLIENT') g ON g.ID_CLIENT = t.ID_CLIENT AND g.WHO = c.WHO
    CROSS JOIN (SELECT CASE WHEN o.MARK <> 0 THEN -1 ELSE 1 END AS SGN FROM EMITENT o
                WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) m
    WHERE gi.ID_GROUP = CAST(:PID_GRPOS AS INTEGER) AND t.OPERATION IN (1, 4)
      AND t.DATEOF >= :PDATEOFSTART AND t.DATEOF <= :PDATEOFEND
    GROUP BY g.ID, g.NAME, t.ID_SERVICE, s.NAME, s.MEASUREMENT
    ORDER BY g.NAME, g.ID, t.ID_SERVICE;
END;

-- Turnover by clients with terminal shifts: every servicing at the outlet
-- (group) by terminal, shift and service. PSELECT_TYPE 2 keeps the own
-- issuers' clients, 3 also those of other issuers; when clients are listed
-- under REP_POS_TRN_WRLPR_CL (their kind as ID: 2 firms, 3 private persons,
-- and their name) only those. P_SHOW_PRICE is kept for callers. The
-- servicings are read from TRN as V_SERVICING_TRN signs them.
PROCEDURE GET_POS_WITH_WORK(PID_EMITENT IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER, PDATEOFSTART IN DATE,
                            PDATEOFEND IN DATE, PSELECT_TYPE IN NUMBER, P_SHOW_PRICE IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT t.ID_CLIENT, c.WHO, c.NAME AS CLIENT_NAME, t.ID_SERVICE, s.NAME || ' (' || s.MEASUREMENT || ')' AS SERVICE,
           t.AFTER_PRICE AS PRICE, m.SGN * t.AMOUNT AS AMOUNT, m.SGN * t.BEFORE_SUMPRICE AS BEFORE_SUMPRICE,
           m.SGN * t.AFTER_DISCOUNT AS DISCOUNT, m.SGN * t.AFTER_SUMPRICE AS AFTER_SUMPRICE, t.NUM_TERMINAL AS TERMINAL,
           w.NAME AS WORKLINE_NAME, w.ID AS ID_WORKLINE, t.DATEOF AS TRN_DATETIME, k.GRAFNUM AS CARD_NUMBER,
           t.POS_PRICE AS TERM_PRICE, m.SGN * t.POS_SUMPRICE AS POS_SUMPRICE,
           CASE t.OPERATION WHEN 1 THEN 'Обслуживание' ELSE 'Возврат' END AS OPERATION
    FROM TRN t
    JOIN WORKLINE w ON w.ID = t.ID_WORKLINE
    JOIN CLIENT c ON c.ID = t.ID_CLIENT
    JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
    JOIN CARD k ON k.ID = t.ID_CARD
    JOIN SERVICE s ON s.ID = t.ID_SERVICE
    CROSS JOIN (SELECT CASE WHEN o.MARK <> 0 THEN -1 ELSE 1 END AS SGN FROM EMITENT o
                WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) m
    WHERE t.OPERATION IN (1, 4) AND t.DATEOF >= :PDATEOFSTART AND t.DATEOF <= :PDATEOFEND
      AND (t.ID_EMITENT, t.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
           WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
              OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                    (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
      AND (ce.IS_OWN = 1 OR :PSELECT_TYPE = 3)
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN_WRLPR_CL')
           OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x
                      WHERE x.TYPE = 'REP_POS_TRN_WRLPR_CL' AND x.NAME = c.NAME
                        AND x.ID = CASE WHEN c.WHO = 1 THEN 2 ELSE 3 END))
    ORDER BY t.ID_EMITENT, t.ID_POS, t.NUM_TERMINAL, w.DATE_OPEN, w.ID, s.NAME || ' (' || s.MEASUREMENT || ')',
             t.DATEOF, t.ID;
END;

-- Card turnover at the outlet (group): per card and service, per outlet
-- unless the group is asked without the detail by outlet (P_IS_WITH_POS 0),
-- when the outlet keys are 0 and the name empty.
FUNCTION GET_CARD_TURNOVER(P_POS_ID IN NUMBER, P_FILIAL_ID IN NUMBER, P_EMITENT_ID IN NUMBER, P_IS_WITH_POS IN NUMBER,
                           IS_GROUP IN NUMBER, PDATEOFSTART IN DATE, PDATEOFEND IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT r.ID_SERVICE, r.SERVICE, r.ID_POS, SUM(r.AMOUNT) AS AMOUNT, SUM(r.AFTER_SUMPRICE) AS AFTER_SUMPRICE,
                r.CARDGRAFNUM, r.ID_EMITENT, r.ID_FILIAL, r.POS_NAME
         FROM (SELECT v.ID_SERVICE, v.SERVICE_NAME AS SERVICE, v.AMOUNT, v.AFTER_SUMPRICE, v.GRAF_NUM AS CARDGRAFNUM,
                      CASE WHEN :IS_GROUP = 1 AND COALESCE(:P_IS_WITH_POS, 0) = 0 THEN 0 ELSE v.ID_POS END AS ID_POS,
                      CASE WHEN :IS_GROUP = 1 AND COALESCE(:P_IS_WITH_POS, 0) = 0 THEN 0 ELSE v.ID_EMITENT END
                        AS ID_EMITENT,
                      CASE WHEN :IS_GROUP = 1 AND COALESCE(:P_IS_WITH_POS, 0) = 0 THEN 0 ELSE p.ID_FILIALA END
                        AS ID_FILIAL,
                      CASE WHEN :IS_GROUP = 1 AND COALESCE(:P_IS_WITH_POS, 0) = 0 THEN '' ELSE v.POS_NAME END
                        AS POS_NAME
               FROM V_SERVICING_TRN v
               JOIN POS p ON p.ID_EMITENT = v.ID_EMITENT AND p.ID_POS = v.ID_POS
               WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
                 AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :P_EMITENT_ID AND ip.ID_POS = :P_POS_ID)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :P_POS_ID)))) r
         GROUP BY r.ID_EMITENT, r.ID_FILIAL, r.ID_POS, r.POS_NAME, r.CARDGRAFNUM, r.ID_SERVICE, r.SERVICE
         ORDER BY r.ID_EMITENT, r.ID_POS, r.CARDGRAFNUM, r.ID_SERVICE;
END;

-- Agent turnover of an outlet group: per outlet and service the sales at the
-- group's outlets in the period, with the VAT contained in them at the
-- service's rate. With P_USE_POS_PRICE the costs before the discount are at
-- the outlet's price. Only the services listed under AGENT_TURNOVER when the
-- list has rows.
PROCEDURE GET_AGENT_POS_SERVICE_BALANSE(PID_GRPOS IN NUMBER, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                        P_USE_POS_PRICE IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT r.ID_EMITENT, r.ID_FILIAL, r.ID_POS, r.POS_NAME, r.ID_SERVICE, r.SERVICE,
           SUM(r.AMOUNT) AS AMOUNT, SUM(r.BEFORE_SUMPRICE) AS BEFORE_SUMPRICE, SUM(r.DISCONT) AS DISCONT,
           SUM(r.AFTER_SUMPRICE) AS AFTER_SUMPRICE,
           ROUND(SUM(r.AFTER_SUMPRICE) * MAX(r.RATE) / (MAX(r.RATE) + 100), 2) AS NDS_AFTER_SUMPRICE,
           SUM(r.POS_SUMPRICE) AS SUMPRICE_POS,
           ROUND(SUM(r.POS_SUMPRICE) * MAX(r.RATE) / (MAX(r.RATE) + 100), 2) AS NDS_SUMPRICE_POS
    FROM (SELECT v.ID_EMITENT, p.ID_FILIALA AS ID_FILIAL, v.ID_POS, v.POS_NAME, v.ID_SERVICE, v.SERVICE, v.AMOUNT,
                 CASE WHEN :P_USE_POS_PRICE = 1 THEN v.POS_SUMPRICE ELSE v.BEFORE_SUMPRICE END AS BEFORE_SUMPRICE,
                 CASE WHEN :P_USE_POS_PRICE = 1 THEN v.POS_DISCOUNT ELSE v.AFTER_DISCOUNT END AS DISCONT,
                 v.AFTER_SUMPRICE, v.POS_SUMPRICE, COALESCE(sv.RATE, 0) AS RATE
          FROM V_SERVICING_TRN v
          JOIN POS_GROUP_ITEM gi ON gi.ID_GROUP = :PID_GRPOS AND gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS
          JOIN POS p ON p.ID_EMITENT = v.ID_EMITENT AND p.ID_POS = v.ID_POS
          LEFT JOIN SERVICE_VAT sv ON sv.ID_SERVICE = v.ID_SERVICE
          WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
            AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = :TEMPORARY_TABLES_PACK.C$_AGENT_TURNOVER)
                 OR v.ID_SERVICE IN (SELECT x.ID FROM X$TEMP_ID x
                                     WHERE x.TYPE = :TEMPORARY_TABLES_PACK.C$_AGENT_TURNOVER))) r
    GROUP BY r.ID_EMITENT, r.ID_FILIAL, r.ID_POS, r.POS_NAME, r.ID_SERVICE, r.SERVICE
    ORDER BY r.ID_EMITENT, r.ID_POS, r.ID_SERVICE;
END;

-- Switches the cancelled VAT of a service at an outlet: an open period is
-- closed now, else a new one begins now.
PROCEDURE CHANGE_POS_SRV_VAT(P_EMITENT_ID IN FLOAT, P_FILIAL_ID IN FLOAT, P_POS_ID IN FLOAT, P_SRV_ID IN FLOAT)
BEGIN
  UPDATE POS_SRV_VAT SET DATE_END = SYSDATE, CLOSING = 1
  WHERE EMITENT_ID = :P_EMITENT_ID AND FILIAL_ID = :P_FILIAL_ID AND POS_ID = :P_POS_ID AND SRV_ID = :P_SRV_ID
    AND DATE_END IS NULL;
  INSERT INTO POS_SRV_VAT (ID, EMITENT_ID, FILIAL_ID, POS_ID, SRV_ID, DATE_BEGIN, DATE_END, CLOSING)
  SELECT (SELECT COALESCE(MAX(ID), 0) + 1 FROM POS_SRV_VAT), :P_EMITENT_ID, :P_FILIAL_ID, :P_POS_ID, s.ID, SYSDATE,
         NULL, 0
  FROM SERVICE s
  WHERE s.ID = :P_SRV_ID
    AND NOT EXISTS (SELECT 1 FROM POS_SRV_VAT c
                    WHERE c.EMITENT_ID = :P_EMITENT_ID AND c.FILIAL_ID = :P_FILIAL_ID AND c.POS_ID = :P_POS_ID
                      AND c.SRV_ID = :P_SRV_ID AND c.CLOSING = 1);
  UPDATE POS_SRV_VAT SET CLOSING = 0
  WHERE EMITENT_ID = :P_EMITENT_ID AND FILIAL_ID = :P_FILIAL_ID AND POS_ID = :P_POS_ID AND SRV_ID = :P_SRV_ID
    AND CLOSING = 1;
END;

-- Card transactions at an outlet (IS_GROUP 0) or at the outlets of a group
-- (IS_GROUP 1, P_POS_ID the group): the servicings of every card whose
-- servicings within one time interval reach each threshold given (count of
-- servicings P_COUNT_IN_DAY, net quantity P_AMOUNT, net sum after the
-- discount P_AFTER_SUMPRICE; 0 is no threshold). P_TYPE_INTERVAL: 0 the
-- whole period, 4 year, 6 month, 8 day, 10 hour, 11 ten minutes, 12 minute,
-- 13 terminal shift. P_ORDERBY 'DATEOF' orders by day, card and time, else
-- by card and time. P_SHOW_ONLY_DEBET 1 leaves out the returns. Only the
-- services listed under REP_POS_SRVS_CARD_TRN when the list has rows.
PROCEDURE GET_CARD_TURNOVER_2(P_POS_ID IN NUMBER, P_FILIAL_ID IN NUMBER, P_EMITENT_ID IN NUMBER, IS_GROUP IN NUMBER,
                              PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_COUNT_IN_DAY IN NUMBER,
                              P_ORDERBY IN VARCHAR2, P_TYPE_INTERVAL IN VARCHAR2, P_AMOUNT IN NUMBER,
                              P_AFTER_SUMPRICE IN NUMBER, P_SHOW_ONLY_DEBET IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT r.DATEOF AS DATE_OF, r.NUM_TERMINAL AS ID_TERMINAL, r.ID_SERVICE, r.SERVICE, r.AMOUNT, r.BEFORE_SUMPRICE,
           r.AFTER_DISCOUNT AS DISCONT, r.AFTER_SUMPRICE, r.BEFORE_PRICE AS BASE_PRICE, r.AFTER_PRICE,
           r.CLIENT_NAME, r.GRAF_NUM AS GRAPH_NUM, r.TIME_INTERVAL
    FROM (SELECT v.ID, v.DATEOF, v.NUM_TERMINAL, v.ID_SERVICE, v.SERVICE, v.AMOUNT, v.BEFORE_SUMPRICE, v.AFTER_DISCOUNT,
                 v.AFTER_SUMPRICE, v.BEFORE_PRICE, v.AFTER_PRICE, c.NAME AS CLIENT_NAME, v.GRAF_NUM, v.ID_CARD,
                 CASE :P_TYPE_INTERVAL
                   WHEN '4' THEN TO_CHAR(v.DATEOF, 'YYYY')
                   WHEN '6' THEN TO_CHAR(v.DATEOF, 'MM.YYYY')
                   WHEN '8' THEN TO_CHAR(v.DATEOF, 'DD.MM.YYYY')
                   WHEN '10' THEN TO_CHAR(v.DATEOF, 'DD.MM.YYYY HH24') || ':00'
                   WHEN '11' THEN SUBSTR(TO_CHAR(v.DATEOF, 'DD.MM.YYYY HH24:MI'), 1, 15) || '0'
                   WHEN '12' THEN TO_CHAR(v.DATEOF, 'DD.MM.YYYY HH24:MI')
                   WHEN '13' THEN 'Смена ' || CAST(t.ID_WORKLINE AS VARCHAR(20))
                   ELSE 'Весь период' END AS TIME_INTERVAL
          FROM V_SERVICING_TRN v
          JOIN TRN t ON t.ID = v.ID
          JOIN CLIENT c ON c.ID = v.ID_CLIENT
          WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
            AND (t.OPERATION = 1 OR COALESCE(:P_SHOW_ONLY_DEBET, 0) = 0)
            AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                 WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :P_EMITENT_ID AND ip.ID_POS = :P_POS_ID)
                    OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                          (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :P_POS_ID)))
            AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_POS_SRVS_CARD_TRN)
                 OR v.ID_SERVICE IN (SELECT x.ID FROM X$TEMP_ID x
                                     WHERE x.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_POS_SRVS_CARD_TRN))) r
    JOIN (SELECT q.ID_CARD, q.TIME_INTERVAL
          FROM (SELECT v.ID_CARD, t.OPERATION, t.AMOUNT, t.AFTER_SUMPRICE,
                       CASE :P_TYPE_INTERVAL
                         WHEN '4' THEN TO_CHAR(v.DATEOF, 'YYYY')
                         WHEN '6' THEN TO_CHAR(v.DATEOF, 'MM.YYYY')
                         WHEN '8' THEN TO_CHAR(v.DATEOF, 'DD.MM.YYYY')
                         WHEN '10' THEN TO_CHAR(v.DATEOF, 'DD.MM.YYYY HH24') || ':00'
                         WHEN '11' THEN SUBSTR(TO_CHAR(v.DATEOF, 'DD.MM.YYYY HH24:MI'), 1, 15) || '0'
                         WHEN '12' THEN TO_CHAR(v.DATEOF, 'DD.MM.YYYY HH24:MI')
                         WHEN '13' THEN 'Смена ' || CAST(t.ID_WORKLINE AS VARCHAR(20))
                         ELSE 'Весь период' END AS TIME_INTERVAL
                FROM V_SERVICING_TRN v
                JOIN TRN t ON t.ID = v.ID
                WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
                  AND (t.OPERATION = 1 OR COALESCE(:P_SHOW_ONLY_DEBET, 0) = 0)
                  AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                       WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :P_EMITENT_ID AND ip.ID_POS = :P_POS_ID)
                          OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                                (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :P_POS_ID)))
                  AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID x
                                   WHERE x.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_POS_SRVS_CARD_TRN)
                       OR v.ID_SERVICE IN (SELECT x.ID FROM X$TEMP_ID x
                                           WHERE x.TYPE = :TEMPORARY_TABLES_PACK.C$_REP_POS_SRVS_CARD_TRN))) q
          GROUP BY q.ID_CARD, q.TIME_INTERVAL
          HAVING (COALESCE(:P_COUNT_IN_DAY, 0) <= 0
                  OR SUM(CASE WHEN q.OPERATION = 1 THEN 1 ELSE 0 END) >= :P_COUNT_IN_DAY)
             AND (COALESCE(:P_AMOUNT, 0) <= 0 OR SUM(q.AMOUNT) >= :P_AMOUNT)
             AND (COALESCE(:P_AFTER_SUMPRICE, 0) <= 0 OR SUM(q.AFTER_SUMPRICE) >= :P_AFTER_SUMPRICE)) k
      ON k.ID_CARD = r.ID_CARD AND k.TIME_INTERVAL = r.TIME_INTERVAL
    ORDER BY CASE WHEN :P_ORDERBY = 'DATEOF' THEN TO_CHAR(r.DATEOF, 'YYYYMMDD') ELSE '0' END, r.GRAF_NUM, r.DATEOF,
             r.ID;
END;

-- Turnover by servicings by the client's issuer: every servicing at the item
-- with the issuer of the client's card (ID_EMITENT_CLIENT, its short name),
-- ordered by issuer, service, date. Only the issuers listed under
-- GET_POS_TRN_3 of X$TEMP_ID when the list has rows. P_SEPARATE_IBS_TRN as
-- in BALANCEPACK (goods servicings are kept as services).
PROCEDURE GET_POS_TRN_3(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                        PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SEPARATE_IBS_TRN IN NUMBER,
                        DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT c.ID_EMITENT AS ID_EMITENT_CLIENT, ce.SHORT_NAME AS NAME_EMITENT_CLIENT, v.ID_SERVICE,
           v.SERVICE AS NAME_SERVICE, v.DATEOF, v.GRAF_NUM AS CARDGRAFNUM, v.OPERATION, v.AMOUNT, v.BEFORE_PRICE,
           v.BEFORE_SUMPRICE, v.AFTER_PRICE AS PRICE, v.AFTER_DISCOUNT AS DISCONT, v.AFTER_SUMPRICE AS SUMPRICE
    FROM V_SERVICING_TRN v
    JOIN CLIENT c ON c.ID = v.ID_CLIENT
    JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
    WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
      AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
           WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
              OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                    (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = 'GET_POS_TRN_3')
           OR c.ID_EMITENT IN (SELECT x.ID FROM X$TEMP_ID x WHERE x.TYPE = 'GET_POS_TRN_3'))
    ORDER BY c.ID_EMITENT, v.SERVICE, v.DATEOF, v.ID;
END;

-- GET_POS_TRN_3 for many outlets in one query: the outlets of the list
-- REP_POS_TRN_LIST of X$TEMP_SECONDARY_ID (ID the issuer, SID the outlet),
-- each outlet's rows with its ID_EMITENT and ID_POS, ordered by them first
-- and within an outlet as GET_POS_TRN_3 orders them.
PROCEDURE GET_POS_TRN_3_RANGE(PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SEPARATE_IBS_TRN IN NUMBER,
                              DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT v.ID_EMITENT, v.ID_POS, c.ID_EMITENT AS ID_EMITENT_CLIENT, ce.SHORT_NAME AS NAME_EMITENT_CLIENT,
           v.ID_SERVICE, v.SERVICE AS NAME_SERVICE, v.DATEOF, v.GRAF_NUM AS CARDGRAFNUM, v.OPERATION, v.AMOUNT,
           v.BEFORE_PRICE, v.BEFORE_SUMPRICE, v.AFTER_PRICE AS PRICE, v.AFTER_DISCOUNT AS DISCONT,
           v.AFTER_SUMPRICE AS SUMPRICE
    FROM V_SERVICING_TRN v
    JOIN CLIENT c ON c.ID = v.ID_CLIENT
    JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
    WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
      AND (v.ID_EMITENT, v.ID_POS) IN (SELECT x.ID, x.SID FROM X$TEMP_SECONDARY_ID x
                                       WHERE x.TYPE = 'REP_POS_TRN_LIST')
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = 'GET_POS_TRN_3')
           OR c.ID_EMITENT IN (SELECT x.ID FROM X$TEMP_ID x WHERE x.TYPE = 'GET_POS_TRN_3'))
    ORDER BY v.ID_EMITENT, v.ID_POS, c.ID_EMITENT, v.SERVICE, v.DATEOF, v.ID;
END;

-- The services served at the item in the period (of the issuers listed
-- under GET_POS_TRN_3, as GET_POS_TRN_3 counts them), by service number:
-- the order fixes report 12's service columns.
FUNCTION GET_POS_SERVICE(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                         PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SEPARATE_IBS_TRN IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT DISTINCT v.ID_SERVICE, v.SERVICE AS NAME_SERVICE
         FROM V_SERVICING_TRN v
         JOIN CLIENT c ON c.ID = v.ID_CLIENT
         WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
           AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                   OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                         (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
           AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = 'GET_POS_TRN_3')
                OR c.ID_EMITENT IN (SELECT x.ID FROM X$TEMP_ID x WHERE x.TYPE = 'GET_POS_TRN_3'))
         ORDER BY v.ID_SERVICE;
END;

-- Turnover by services-2: per service the quantity and the cost before the
-- discount at the clients' prices. Own clients may be narrowed to the list
-- CLIENT of X$TEMP_CLIENT_NAME (no rows: every own client).
FUNCTION get_pos_blnc_srv(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                          PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_INT_EMITENTS IN NUMBER,
                          P_EXT_EMITENTS IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT v.ID_SERVICE, v.SERVICE, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(v.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE
         FROM V_SERVICING_TRN v
         JOIN CLIENT c ON c.ID = v.ID_CLIENT
         JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
         WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
           AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                   OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                         (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
           AND ((ce.IS_OWN = 1 AND :P_INT_EMITENTS = 1
                 AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'CLIENT')
                      OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'CLIENT' AND x.ID = v.ID_CLIENT)))
                OR (ce.IS_OWN = 0 AND :P_EXT_EMITENTS = 1))
         GROUP BY v.ID_SERVICE, v.SERVICE
         ORDER BY v.ID_SERVICE;
END;

-- Every issuer (P_IS_GR_EMT = 0) or every issuer group (1) under the list
-- REP_POS_EMT_BALANCE of X$TEMP_ID: report 26 over all of them. P_ALL is
-- kept for callers.
PROCEDURE FULL_EMT_ALL(P_IS_GR_EMT IN NUMBER, P_ALL IN NUMBER)
BEGIN
  INSERT INTO X$TEMP_ID (TYPE, ID)
  SELECT 'REP_POS_EMT_BALANCE', e.ID FROM EMITENT e WHERE :P_IS_GR_EMT = 0
  UNION ALL
  SELECT 'REP_POS_EMT_BALANCE', g.ID FROM EMITENT_GROUP g WHERE :P_IS_GR_EMT = 1;
END;

-- Turnover by issuers: per issuer of the clients' cards (with P_IS_GR_EMT =
-- 1 per issuer group, a client of an issuer in two groups counted in both)
-- listed under REP_POS_EMT_BALANCE of X$TEMP_ID, per service and, with
-- P_PRICE_BREAK = 1, per price before the discount (TRUE_PRICE, else 0):
-- the quantity, the cost before the discount and the discount (at the
-- outlet's price with P_PRICE_TERM = 1) and what the clients paid.
FUNCTION GET_POS_EMT_BALANCE(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                             PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_IS_GR_EMT IN NUMBER, P_PRICE_TERM IN NUMBER,
                             P_PRICE_BREAK IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT r.ID_EMT, r.EMT_NAME, r.ID_SERVICE, r.SERVICE, r.TRUE_PRICE,
                ROUND(SUM(r.AMOUNT), 3) AS AMOUNT,
                ROUND(SUM(r.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE,
                ROUND(SUM(r.DISCONT), 2) AS DISCONT,
                ROUND(SUM(r.AFTER_SUMPRICE), 2) AS AFTER_SUMPRICE
         FROM (SELECT k.ID_EMT, k.EMT_NAME, v.ID_SERVICE, v.SERVICE, v.AMOUNT,
                      CASE WHEN :P_PRICE_BREAK = 1
                           THEN CASE WHEN :P_PRICE_TERM = 1 THEN v.POS_PRICE ELSE v.BEFORE_PRICE END
                           ELSE 0 END AS TRUE_PRICE,
                      CASE WHEN :P_PRICE_TERM = 1 THEN v.POS_SUMPRICE ELSE v.BEFORE_SUMPRICE END AS BEFORE_SUMPRICE,
                      CASE WHEN :P_PRICE_TERM = 1 THEN v.POS_DISCOUNT ELSE v.AFTER_DISCOUNT END AS DISCONT,
                      v.AFTER_SUMPRICE
               FROM V_SERVICING_TRN v
               JOIN CLIENT c ON c.ID = v.ID_CLIENT
               JOIN (SELECT e.ID AS ID_EMITENT, e.ID AS ID_EMT, e.SHORT_NAME AS EMT_NAME
                     FROM EMITENT e WHERE :P_IS_GR_EMT = 0
                     UNION ALL
                     SELECT gi.ID_EMITENT, g.ID AS ID_EMT, g.NAME AS EMT_NAME
                     FROM EMITENT_GROUP_ITEM gi JOIN EMITENT_GROUP g ON g.ID = gi.ID_GROUP
                     WHERE :P_IS_GR_EMT = 1) k ON k.ID_EMITENT = c.ID_EMITENT
               WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
                 AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                      WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                         OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                               (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
                 AND k.ID_EMT IN (SELECT x.ID FROM X$TEMP_ID x WHERE x.TYPE = 'REP_POS_EMT_BALANCE')) r
         GROUP BY r.ID_EMT, r.EMT_NAME, r.ID_SERVICE, r.SERVICE, r.TRUE_PRICE
         ORDER BY r.ID_EMT, r.ID_SERVICE, r.TRUE_PRICE;
END;

-- Turnover by services by the outlets' issuers, own clients (narrowed to the
-- list REP_EMT_POS_TURN_SRV of X$TEMP_CLIENT_NAME when it has rows): per
-- issuer of the outlet (EM_GDE_OBSL, its short name), terminal and service
-- the quantity, what the clients paid and the discount, at their prices.
PROCEDURE GET_SERVICE_EMITENT_POS(P_POS_ID IN NUMBER, P_EMITENT_ID IN NUMBER, IS_GROUP IN NUMBER,
                                  PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT v.ID_SERVICE AS ID_SRV, v.SERVICE AS SRV_NAME, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
           ROUND(SUM(v.AFTER_SUMPRICE), 2) AS SUMPRICE, ROUND(SUM(v.AFTER_DISCOUNT), 2) AS DISCOUNT,
           v.NUM_TERMINAL AS TERM_NUM, pe.SHORT_NAME AS EM_GDE_OBSL
    FROM V_SERVICING_TRN v
    JOIN CLIENT c ON c.ID = v.ID_CLIENT
    JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
    JOIN EMITENT pe ON pe.ID = v.ID_EMITENT
    WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
      AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
           WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :P_EMITENT_ID AND ip.ID_POS = :P_POS_ID)
              OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                    (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :P_POS_ID)))
      AND ce.IS_OWN = 1
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_EMT_POS_TURN_SRV')
           OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_EMT_POS_TURN_SRV' AND x.ID = v.ID_CLIENT))
    GROUP BY pe.SHORT_NAME, v.NUM_TERMINAL, v.ID_SERVICE, v.SERVICE
    ORDER BY pe.SHORT_NAME, v.NUM_TERMINAL, v.ID_SERVICE;
END;

-- The same for the clients of other issuers.
PROCEDURE GET_SERVICE_EXTERN_EMITENT_POS(P_POS_ID IN NUMBER, P_EMITENT_ID IN NUMBER, P_FILIAL_ID IN NUMBER,
                                         IS_GROUP IN NUMBER, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                         P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT v.ID_SERVICE AS ID_SRV, v.SERVICE AS SRV_NAME, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
           ROUND(SUM(v.AFTER_SUMPRICE), 2) AS SUMPRICE, ROUND(SUM(v.AFTER_DISCOUNT), 2) AS DISCOUNT,
           v.NUM_TERMINAL AS TERM_NUM, pe.SHORT_NAME AS EM_GDE_OBSL
    FROM V_SERVICING_TRN v
    JOIN CLIENT c ON c.ID = v.ID_CLIENT
    JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
    JOIN EMITENT pe ON pe.ID = v.ID_EMITENT
    WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
      AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
           WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :P_EMITENT_ID AND ip.ID_POS = :P_POS_ID)
              OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                    (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :P_POS_ID)))
      AND ce.IS_OWN = 0
    GROUP BY pe.SHORT_NAME, v.NUM_TERMINAL, v.ID_SERVICE, v.SERVICE
    ORDER BY pe.SHORT_NAME, v.NUM_TERMINAL, v.ID_SERVICE;
END;

-- Every issuer (P_IS_GR_EMT = 0) or every issuer group (1) under the list
-- REP_POS_EMT_BALANCE2 of X$TEMP_ID: report 34 over all of them. P_ALL is
-- kept for callers.
PROCEDURE FULL_EMT_ALL2(P_IS_GR_EMT IN NUMBER, P_ALL IN NUMBER)
BEGIN
  INSERT INTO X$TEMP_ID (TYPE, ID)
  SELECT 'REP_POS_EMT_BALANCE2', e.ID FROM EMITENT e WHERE :P_IS_GR_EMT = 0
  UNION ALL
  SELECT 'REP_POS_EMT_BALANCE2', g.ID FROM EMITENT_GROUP g WHERE :P_IS_GR_EMT = 1;
END;

-- The issuers of the clients' cards (with P_IS_EMIT_GR = 1 their issuer
-- groups) served at the item in the period, of those listed under
-- REP_POS_EMT_BALANCE2 of X$TEMP_ID, by number. The servicings are those of
-- V_SERVICING_TRN, read from TRN by the item's outlets (IX_TRN_POS_TURNOVER
-- holds every column read).
FUNCTION get_emitents_on_pos(PID_EMITENT IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER, PDATEOFSTART IN DATE,
                             PDATEOFEND IN DATE, P_IS_EMIT_GR IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT DISTINCT k.ID_EMT AS EMITENT
         FROM TRN t
         JOIN CLIENT c ON c.ID = t.ID_CLIENT
         JOIN (SELECT e.ID AS ID_EMITENT, e.ID AS ID_EMT FROM EMITENT e WHERE :P_IS_EMIT_GR = 0
               UNION ALL
               SELECT gi.ID_EMITENT, gi.ID_GROUP AS ID_EMT FROM EMITENT_GROUP_ITEM gi WHERE :P_IS_EMIT_GR = 1) k
           ON k.ID_EMITENT = c.ID_EMITENT
         WHERE t.OPERATION IN (1, 4) AND t.DATEOF >= :PDATEOFSTART AND t.DATEOF <= :PDATEOFEND
           AND (t.ID_EMITENT, t.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                   OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                         (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
           AND k.ID_EMT IN (SELECT x.ID FROM X$TEMP_ID x WHERE x.TYPE = 'REP_POS_EMT_BALANCE2')
           AND EXISTS (SELECT 1 FROM EMITENT o WHERE o.IS_OWN = 1)
         ORDER BY k.ID_EMT;
END;

-- One row per active service, by service number: the quantity (AMOUNT) the
-- clients of the issuer (or issuer group) P_EMITENT were served at the
-- item in the period, signed as V_SERVICING_TRN signs it; empty for a
-- service they were not served. The item's servicings are read once from
-- TRN (IX_TRN_POS_TURNOVER holds every column read) and added up by service.
FUNCTION get_emitents_turnover_on_pos(PID_EMITENT IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                                      PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_IS_EMIT_GR IN NUMBER,
                                      P_EMITENT IN NUMBER) RETURN CURSOR
BEGIN
  RETURN SELECT s.ID AS ID_SERVICE, ROUND(SUM(a.AMOUNT), 3) AS AMOUNT
         FROM SERVICE s
         LEFT JOIN (SELECT t.ID_SERVICE, SUM(m.SGN * t.AMOUNT) AS AMOUNT
                    FROM TRN t
                    JOIN CLIENT c ON c.ID = t.ID_CLIENT
                    CROSS JOIN (SELECT CASE WHEN o.MARK <> 0 THEN -1 ELSE 1 END AS SGN FROM EMITENT o
                                WHERE o.ID = (SELECT MIN(ID) FROM EMITENT WHERE IS_OWN = 1)) m
                    WHERE t.OPERATION IN (1, 4) AND t.DATEOF >= :PDATEOFSTART AND t.DATEOF <= :PDATEOFEND
                      AND (t.ID_EMITENT, t.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                           WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                              OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                                    (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
                      AND ((:P_IS_EMIT_GR = 0 AND c.ID_EMITENT = :P_EMITENT)
                           OR (:P_IS_EMIT_GR = 1 AND EXISTS (SELECT 1 FROM EMITENT_GROUP_ITEM eg
                                                             WHERE eg.ID_GROUP = :P_EMITENT
                                                               AND eg.ID_EMITENT = c.ID_EMITENT)))
                    GROUP BY t.ID_SERVICE) a ON a.ID_SERVICE = s.ID
         WHERE s.RACTIVE = 1
         GROUP BY s.ID
         ORDER BY s.ID;
END;

-- The e-mail addresses of an outlet group (a group without its row of
-- POS_GROUP_INFO gets one).
PROCEDURE UPD_EMAIL_PG(P_GROUP_ID IN NUMBER, P_E_MAIL IN VARCHAR2)
BEGIN
  UPDATE POS_GROUP_INFO SET E_MAIL = :P_E_MAIL WHERE ID_GROUP = :P_GROUP_ID;
  INSERT INTO POS_GROUP_INFO (ID_GROUP, E_MAIL, USE_IN_EXP_INVOICE)
  SELECT g.ID, :P_E_MAIL, 0 FROM POS_GROUP g
  WHERE g.ID = :P_GROUP_ID AND NOT EXISTS (SELECT 1 FROM POS_GROUP_INFO i WHERE i.ID_GROUP = :P_GROUP_ID);
END;

-- The e-mail addresses of an outlet.
PROCEDURE UPD_EMAIL_POS(P_POS_ID IN NUMBER, P_EMITENT_ID IN NUMBER, P_E_MAIL IN VARCHAR2)
BEGIN
  UPDATE POS SET E_MAIL = :P_E_MAIL WHERE ID_POS = :P_POS_ID AND ID_EMITENT = :P_EMITENT_ID;
END;

-- Turnover by servicings: the single servicings and returns of the item,
-- with the outlet's (terminal's) price and cost beside the client's, the
-- card's owner, the outlet, the terminal ("[issuer, outlet, terminal] name")
-- and the outlet's currency figures. P_BEGIN..P_END bound the quantity
-- (its absolute value); P_EMITENT_GROUP_ID (-1 all) keeps the clients of
-- one issuer group; P_INT_EMITENTS / P_EXT_EMITENTS the own clients and the
-- clients of partner issuers (the own ones narrowed to the list
-- REP_POS_TRN of X$TEMP_CLIENT_NAME, the services to the list
-- REP_POS_SRVS_TRN of X$TEMP_ID; no rows: all); P_PRS_TYPE 1 keeps the money purses, 2 the
-- others, 0 all. The rows come by outlet, then by terminal with
-- P_TERM_GROUPED = 1 and by service with P_SERV_GROUPED = 1, then by date.
-- The centre keeps its goods servicings as services: IS_IBS is 0 and the
-- rounding tails are 0. P_PRICE_TERM does not change the figures: both
-- prices are always returned.
PROCEDURE GET_POS_TRN(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                 P_PRICE_TERM IN NUMBER, PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SEPARATE_IBS_TRN IN NUMBER,
                 P_BEGIN IN NUMBER, P_END IN NUMBER, P_EMITENT_GROUP_ID IN NUMBER, P_INT_EMITENTS IN NUMBER,
                 P_EXT_EMITENTS IN NUMBER, P_PRS_TYPE IN NUMBER, P_TERM_GROUPED IN NUMBER,
                 P_SERV_GROUPED IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT v.ID_SERVICE, v.SERVICE, v.AMOUNT, v.BEFORE_SUMPRICE, v.AFTER_DISCOUNT AS DISCONT, v.AFTER_SUMPRICE,
           v.DATEOF, v.NUM_TERMINAL AS TERMINAL, v.GRAF_NUM AS CARDGRAFNUM, v.OPERATION, v.AFTER_PRICE AS PRICE,
           v.POS_ADDRESS AS ADRES, v.POS_PRICE AS TERMINAL_PRICE, v.POS_SUMPRICE AS TERMINAL_SUMPRICE,
           v.OWNER AS OWNER_NAME, v.POS_NAME, 0 AS IS_IBS, ce.SHORT_NAME AS EMITENT, v.POS_CURRENCY,
           v.POS_PRICE_IN_CURRENCY, v.POS_SUM_IN_CURRENCY,
           '[' || CAST(v.ID_EMITENT AS INTEGER) || ', ' || CAST(v.ID_POS AS INTEGER) || ', '
               || CAST(v.NUM_TERMINAL AS INTEGER) || '] ' || COALESCE(t.NAME, '') AS TERM_FULL_NAME,
           0 AS DISCOUNT_TAIL, 0 AS AFTER_SUMPRICE_TAIL, 0 AS TERMINAL_SUMPRICE_TAIL, 0 AS BEFORE_SUMPRICE_TAIL,
           0 AS TERMINAL_PRICE_TAIL
    FROM V_SERVICING_TRN v
    JOIN CLIENT c ON c.ID = v.ID_CLIENT
    JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
    JOIN SERVICE s ON s.ID = v.ID_SERVICE
    LEFT JOIN TERMINAL t ON t.ID_EMITENT = v.ID_EMITENT AND t.ID_POS = v.ID_POS AND t.NUM_TERMINAL = v.NUM_TERMINAL
    WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
      AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
           WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
              OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                    (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
      AND ABS(v.AMOUNT) >= :P_BEGIN AND ABS(v.AMOUNT) <= :P_END
      AND (:P_EMITENT_GROUP_ID = -1
           OR EXISTS (SELECT 1 FROM EMITENT_GROUP_ITEM eg
                      WHERE eg.ID_GROUP = :P_EMITENT_GROUP_ID AND eg.ID_EMITENT = c.ID_EMITENT))
      AND ((ce.IS_OWN = 1 AND :P_INT_EMITENTS = 1
            AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN')
                 OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN' AND x.ID = v.ID_CLIENT)))
           OR (ce.IS_OWN = 0 AND :P_EXT_EMITENTS = 1))
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = 'REP_POS_SRVS_TRN')
           OR v.ID_SERVICE IN (SELECT x.ID FROM X$TEMP_ID x WHERE x.TYPE = 'REP_POS_SRVS_TRN'))
      AND (:P_PRS_TYPE = 0 OR (:P_PRS_TYPE = 1 AND s.IS_MONEY = 1) OR (:P_PRS_TYPE = 2 AND s.IS_MONEY = 0))
    ORDER BY v.POS_NAME, v.ID_EMITENT, v.ID_POS,
             CASE WHEN :P_TERM_GROUPED = 1 THEN v.NUM_TERMINAL ELSE 0 END,
             CASE WHEN :P_SERV_GROUPED = 1 THEN v.ID_SERVICE ELSE 0 END, v.DATEOF, v.ID;
END;

-- The same, the rows of one client issuer (EMITENT) together.
PROCEDURE GET_POS_TRN_EMT_DET(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER, IS_GROUP IN NUMBER,
                 P_PRICE_TERM IN NUMBER, PDATEOFSTART IN DATE, PDATEOFEND IN DATE, P_SEPARATE_IBS_TRN IN NUMBER,
                 P_BEGIN IN NUMBER, P_END IN NUMBER, P_EMITENT_GROUP_ID IN NUMBER, P_INT_EMITENTS IN NUMBER,
                 P_EXT_EMITENTS IN NUMBER, P_PRS_TYPE IN NUMBER, P_TERM_GROUPED IN NUMBER,
                 P_SERV_GROUPED IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT v.ID_SERVICE, v.SERVICE, v.AMOUNT, v.BEFORE_SUMPRICE, v.AFTER_DISCOUNT AS DISCONT, v.AFTER_SUMPRICE,
           v.DATEOF, v.NUM_TERMINAL AS TERMINAL, v.GRAF_NUM AS CARDGRAFNUM, v.OPERATION, v.AFTER_PRICE AS PRICE,
           v.POS_ADDRESS AS ADRES, v.POS_PRICE AS TERMINAL_PRICE, v.POS_SUMPRICE AS TERMINAL_SUMPRICE,
           v.OWNER AS OWNER_NAME, v.POS_NAME, 0 AS IS_IBS, ce.SHORT_NAME AS EMITENT, v.POS_CURRENCY,
           v.POS_PRICE_IN_CURRENCY, v.POS_SUM_IN_CURRENCY,
           '[' || CAST(v.ID_EMITENT AS INTEGER) || ', ' || CAST(v.ID_POS AS INTEGER) || ', '
               || CAST(v.NUM_TERMINAL AS INTEGER) || '] ' || COALESCE(t.NAME, '') AS TERM_FULL_NAME,
           0 AS DISCOUNT_TAIL, 0 AS AFTER_SUMPRICE_TAIL, 0 AS TERMINAL_SUMPRICE_TAIL, 0 AS BEFORE_SUMPRICE_TAIL,
           0 AS TERMINAL_PRICE_TAIL
    FROM V_SERVICING_TRN v
    JOIN CLIENT c ON c.ID = v.ID_CLIENT
    JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
    JOIN SERVICE s ON s.ID = v.ID_SERVICE
    LEFT JOIN TERMINAL t ON t.ID_EMITENT = v.ID_EMITENT AND t.ID_POS = v.ID_POS AND t.NUM_TERMINAL = v.NUM_TERMINAL
    WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
      AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
           WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
              OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                    (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))
      AND ABS(v.AMOUNT) >= :P_BEGIN AND ABS(v.AMOUNT) <= :P_END
      AND (:P_EMITENT_GROUP_ID = -1
           OR EXISTS (SELECT 1 FROM EMITENT_GROUP_ITEM eg
                      WHERE eg.ID_GROUP = :P_EMITENT_GROUP_ID AND eg.ID_EMITENT = c.ID_EMITENT))
      AND ((ce.IS_OWN = 1 AND :P_INT_EMITENTS = 1
            AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN')
                 OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN' AND x.ID = v.ID_CLIENT)))
           OR (ce.IS_OWN = 0 AND :P_EXT_EMITENTS = 1))
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = 'REP_POS_SRVS_TRN')
           OR v.ID_SERVICE IN (SELECT x.ID FROM X$TEMP_ID x WHERE x.TYPE = 'REP_POS_SRVS_TRN'))
      AND (:P_PRS_TYPE = 0 OR (:P_PRS_TYPE = 1 AND s.IS_MONEY = 1) OR (:P_PRS_TYPE = 2 AND s.IS_MONEY = 0))
    ORDER BY v.POS_NAME, v.ID_EMITENT, v.ID_POS, ce.SHORT_NAME,
             CASE WHEN :P_TERM_GROUPED = 1 THEN v.NUM_TERMINAL ELSE 0 END,
             CASE WHEN :P_SERV_GROUPED = 1 THEN v.ID_SERVICE ELSE 0 END, v.DATEOF, v.ID;
END;

-- GET_POS_TRN for many outlets in one query: the outlets of the list
-- REP_POS_TRN_LIST of X$TEMP_SECONDARY_ID (ID the issuer, SID the outlet),
-- each outlet's rows with its ID_EMITENT and ID_POS, ordered by them first
-- and within an outlet as GET_POS_TRN orders them.
PROCEDURE GET_POS_TRN_RANGE(P_PRICE_TERM IN NUMBER, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                 P_SEPARATE_IBS_TRN IN NUMBER, P_BEGIN IN NUMBER, P_END IN NUMBER, P_EMITENT_GROUP_ID IN NUMBER,
                 P_INT_EMITENTS IN NUMBER, P_EXT_EMITENTS IN NUMBER, P_PRS_TYPE IN NUMBER, P_TERM_GROUPED IN NUMBER,
                 P_SERV_GROUPED IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT v.ID_EMITENT, v.ID_POS,
           v.ID_SERVICE, v.SERVICE, v.AMOUNT, v.BEFORE_SUMPRICE, v.AFTER_DISCOUNT AS DISCONT, v.AFTER_SUMPRICE,
           v.DATEOF, v.NUM_TERMINAL AS TERMINAL, v.GRAF_NUM AS CARDGRAFNUM, v.OPERATION, v.AFTER_PRICE AS PRICE,
           v.POS_ADDRESS AS ADRES, v.POS_PRICE AS TERMINAL_PRICE, v.POS_SUMPRICE AS TERMINAL_SUMPRICE,
           v.OWNER AS OWNER_NAME, v.POS_NAME, 0 AS IS_IBS, ce.SHORT_NAME AS EMITENT, v.POS_CURRENCY,
           v.POS_PRICE_IN_CURRENCY, v.POS_SUM_IN_CURRENCY,
           '[' || CAST(v.ID_EMITENT AS INTEGER) || ', ' || CAST(v.ID_POS AS INTEGER) || ', '
               || CAST(v.NUM_TERMINAL AS INTEGER) || '] ' || COALESCE(t.NAME, '') AS TERM_FULL_NAME,
           0 AS DISCOUNT_TAIL, 0 AS AFTER_SUMPRICE_TAIL, 0 AS TERMINAL_SUMPRICE_TAIL, 0 AS BEFORE_SUMPRICE_TAIL,
           0 AS TERMINAL_PRICE_TAIL
    FROM V_SERVICING_TRN v
    JOIN CLIENT c ON c.ID = v.ID_CLIENT
    JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
    JOIN SERVICE s ON s.ID = v.ID_SERVICE
    LEFT JOIN TERMINAL t ON t.ID_EMITENT = v.ID_EMITENT AND t.ID_POS = v.ID_POS AND t.NUM_TERMINAL = v.NUM_TERMINAL
    WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
      AND (v.ID_EMITENT, v.ID_POS) IN (SELECT x.ID, x.SID FROM X$TEMP_SECONDARY_ID x
                                       WHERE x.TYPE = 'REP_POS_TRN_LIST')
      AND ABS(v.AMOUNT) >= :P_BEGIN AND ABS(v.AMOUNT) <= :P_END
      AND (:P_EMITENT_GROUP_ID = -1
           OR EXISTS (SELECT 1 FROM EMITENT_GROUP_ITEM eg
                      WHERE eg.ID_GROUP = :P_EMITENT_GROUP_ID AND eg.ID_EMITENT = c.ID_EMITENT))
      AND ((ce.IS_OWN = 1 AND :P_INT_EMITENTS = 1
            AND (NOT EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN')
                 OR EXISTS (SELECT 1 FROM X$TEMP_CLIENT_NAME x WHERE x.TYPE = 'REP_POS_TRN' AND x.ID = v.ID_CLIENT)))
           OR (ce.IS_OWN = 0 AND :P_EXT_EMITENTS = 1))
      AND (NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = 'REP_POS_SRVS_TRN')
           OR v.ID_SERVICE IN (SELECT x.ID FROM X$TEMP_ID x WHERE x.TYPE = 'REP_POS_SRVS_TRN'))
      AND (:P_PRS_TYPE = 0 OR (:P_PRS_TYPE = 1 AND s.IS_MONEY = 1) OR (:P_PRS_TYPE = 2 AND s.IS_MONEY = 0))
    ORDER BY v.ID_EMITENT, v.ID_POS,
             CASE WHEN :P_TERM_GROUPED = 1 THEN v.NUM_TERMINAL ELSE 0 END,
             CASE WHEN :P_SERV_GROUPED = 1 THEN v.ID_SERVICE ELSE 0 END, v.DATEOF, v.ID;
END;

-- Turnover by services by servicing schemes: per terminal, service and
-- scheme type the quantity, the price (0 when it varied), what the clients
-- paid (SUMPRICE) and the cost before the discount, at the outlet's prices
-- with P_TERM_PRICE = 1. P_ISNEED_CURR = 1 splits by the outlet's currency,
-- P_SCHEMA_DETAIL = 1 by scheme, P_PRICE_SEPARATE = 1 by price. A client
-- and service without a contract scheme count under scheme 1. For a group
-- (IS_GROUP = 1) the rows are the group's: issuer and branch 0, the group's
-- number and name.
PROCEDURE GET_SERVICE_TURN_SCHEMES_CUT(PID_EMITENT IN NUMBER, PID_FILIAL IN NUMBER, PID_POS IN NUMBER,
                                       P_POS_NAME IN VARCHAR2, IS_GROUP IN NUMBER, PDATEOFSTART IN DATE,
                                       PDATEOFEND IN DATE, P_SCHEMA_DETAIL IN NUMBER, P_ISNEED_CURR IN NUMBER,
                                       P_PRICE_SEPARATE IN NUMBER, P_TERM_PRICE IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT r.ID_EMITENT, r.ID_FILIAL, r.ID_POS, r.TERMINAL, r.POS_NAME, r.ID_SERVICE, r.SERVICE,
           r.SERV_UNIT_DIMENSION, ROUND(SUM(r.AMOUNT), 3) AS AMOUNT, r.SCHEME_TYPE, r.SCHEME_NAME, r.SCHEME_TYPE_ID,
           r.ID_CURRENCY, r.CURRENCY, r.CUR_UNIT_DIMENSION, ROUND(SUM(r.SUMPRICE), 2) AS SUMPRICE,
           CASE WHEN MIN(r.PRICE) = MAX(r.PRICE) THEN MIN(r.PRICE) ELSE 0 END AS PRICE,
           ROUND(SUM(r.BEFORE_SUMPRICE), 2) AS BEFORE_SUMPRICE, r.SCHEME_ID
    FROM (SELECT CASE WHEN :IS_GROUP = 1 THEN 0 ELSE v.ID_EMITENT END AS ID_EMITENT,
                 CASE WHEN :IS_GROUP = 1 THEN 0 ELSE p.ID_FILIALA END AS ID_FILIAL,
                 CASE WHEN :IS_GROUP = 1 THEN CAST(:PID_POS AS INTEGER) ELSE v.ID_POS END AS ID_POS,
                 v.NUM_TERMINAL AS TERMINAL,
                 CASE WHEN :IS_GROUP = 1 THEN (SELECT g.NAME FROM POS_GROUP g WHERE g.ID = :PID_POS)
                      ELSE p.NAME END AS POS_NAME,
                 v.ID_SERVICE, s.NAME AS SERVICE, s.MEASUREMENT AS SERV_UNIT_DIMENSION, v.AMOUNT,
                 st.NAME AS SCHEME_TYPE, st.ID AS SCHEME_TYPE_ID,
                 CASE WHEN :P_SCHEMA_DETAIL = 1 THEN sc.NAME ELSE NULL END AS SCHEME_NAME,
                 CASE WHEN :P_SCHEMA_DETAIL = 1 THEN sc.ID ELSE 0 END AS SCHEME_ID,
                 CASE WHEN :P_ISNEED_CURR = 1 THEN cu.ID ELSE 0 END AS ID_CURRENCY,
                 CASE WHEN :P_ISNEED_CURR = 1 THEN cu.NAME ELSE NULL END AS CURRENCY,
                 CASE WHEN :P_ISNEED_CURR = 1 THEN cu.CODE ELSE NULL END AS CUR_UNIT_DIMENSION,
                 v.AFTER_SUMPRICE AS SUMPRICE,
                 CASE WHEN :P_TERM_PRICE = 1 THEN v.POS_SUMPRICE ELSE v.BEFORE_SUMPRICE END AS BEFORE_SUMPRICE,
                 CASE WHEN :P_TERM_PRICE = 1 THEN v.POS_PRICE ELSE v.AFTER_PRICE END AS PRICE,
                 CASE WHEN :P_PRICE_SEPARATE = 1
                      THEN CASE WHEN :P_TERM_PRICE = 1 THEN v.POS_PRICE ELSE v.AFTER_PRICE END
                      ELSE 0 END AS PRICE_KEY
          FROM V_SERVICING_TRN v
          JOIN TRN t ON t.ID = v.ID
          JOIN POS p ON p.ID_EMITENT = v.ID_EMITENT AND p.ID_POS = v.ID_POS
          JOIN SERVICE s ON s.ID = v.ID_SERVICE
          JOIN CURRENCY cu ON cu.ID = t.ID_CURRENCY
          LEFT JOIN CLIENT_SERVICING_SCHEME cs ON cs.ID_CLIENT = v.ID_CLIENT AND cs.ID_SERVICE = v.ID_SERVICE
          JOIN SERVICING_SCHEME sc ON sc.ID = COALESCE(cs.ID_SCHEME, 1)
          JOIN SERVICING_SCHEME_TYPE st ON st.ID = sc.ID_TYPE
          WHERE v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
            AND (v.ID_EMITENT, v.ID_POS) IN (SELECT ip.ID_EMITENT, ip.ID_POS FROM POS ip
                 WHERE (:IS_GROUP = 0 AND ip.ID_EMITENT = :PID_EMITENT AND ip.ID_POS = :PID_POS)
                    OR (:IS_GROUP = 1 AND (ip.ID_EMITENT, ip.ID_POS) IN
                          (SELECT gi.ID_EMITENT, gi.ID_POS FROM POS_GROUP_ITEM gi WHERE gi.ID_GROUP = :PID_POS)))) r
    GROUP BY r.ID_EMITENT, r.ID_FILIAL, r.ID_POS, r.TERMINAL, r.POS_NAME, r.ID_SERVICE, r.SERVICE,
             r.SERV_UNIT_DIMENSION, r.ID_CURRENCY, r.CURRENCY, r.CUR_UNIT_DIMENSION, r.SCHEME_TYPE_ID, r.SCHEME_TYPE,
             r.SCHEME_ID, r.SCHEME_NAME, r.PRICE_KEY
    ORDER BY r.ID_EMITENT, r.ID_POS, r.TERMINAL, r.ID_SERVICE, r.ID_CURRENCY, r.SCHEME_TYPE_ID, r.SCHEME_ID,
             r.PRICE_KEY;
END;
