-- Clients' turnovers the client reports read per client.
PACKAGE CLIENTS_PACK;

-- The client's servicings within the period per service (V_SERVICING_TRN):
-- the quantity and what the client paid.
PROCEDURE GET_CLIENT_SERVICES(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATESTART IN DATE, PDATEEND IN DATE,
                              DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT v.ID_SERVICE AS ID_USLUGI, v.SERVICE AS SERVICE_NAME, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT,
           ROUND(SUM(v.AFTER_SUMPRICE), 2) AS SUMPRICE
    FROM V_SERVICING_TRN v
    WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :PWHO
      AND v.DATEOF >= :PDATESTART AND v.DATEOF <= :PDATEEND
    GROUP BY v.ID_SERVICE, v.SERVICE
    ORDER BY v.ID_SERVICE;
END;

-- The goods the client bought at a fixed price within the period, by
-- service and price: onto its goods accounts (ACCOUNT_MOVE top-ups) and
-- onto its cards' goods purses (card top-ups of a service other than the
-- money one), quantities and sums. With PALLSRV 0 only the services listed
-- under REP_FP_RECHARGE.
PROCEDURE GET_FP_RECHARGE(PID_CLIENT IN FLOAT, PWHO IN FLOAT, PDATESTART IN DATE, PDATEEND IN DATE,
                          PALLSRV IN FLOAT, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    SELECT x.ID_SERVICE, x.PRICE, s.NAME AS SERVICE_NAME, s.MEASUREMENT AS SERVICE_MEASUREMENT,
           ROUND(SUM(x.AMOUNT_ACC), 3) AS AMOUNT_ACC, ROUND(SUM(x.AMOUNT_CARD), 3) AS AMOUNT_CARD,
           ROUND(SUM(x.AMOUNT_ACC * x.PRICE), 2) AS TOTAL_ACC, ROUND(SUM(x.AMOUNT_CARD * x.PRICE), 2) AS TOTAL_CARD
    FROM (SELECT m.ID_SERVICE, m.PRICE, m.AMOUNT AS AMOUNT_ACC, 0 AS AMOUNT_CARD
          FROM ACCOUNT_MOVE m JOIN CLIENT c ON c.ID = m.ID_CLIENT
          WHERE m.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND m.MARK = 1 AND m.ID_SERVICE <> 1
            AND m.DATEOF >= :PDATESTART AND m.DATEOF <= :PDATEEND
          UNION ALL
          SELECT t.ID_SERVICE, t.AFTER_PRICE, 0, t.AMOUNT
          FROM TRN t JOIN CLIENT c ON c.ID = t.ID_CLIENT
          WHERE t.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND t.OPERATION = 2 AND t.ID_SERVICE <> 1
            AND t.DATEOF >= :PDATESTART AND t.DATEOF <= :PDATEEND) x
    JOIN SERVICE s ON s.ID = x.ID_SERVICE
    WHERE COALESCE(:PALLSRV, 1) = 1
       OR EXISTS (SELECT 1 FROM X$TEMP_ID i WHERE i.TYPE = 'REP_FP_RECHARGE' AND i.ID = x.ID_SERVICE)
    GROUP BY x.ID_SERVICE, x.PRICE, s.NAME, s.MEASUREMENT
    ORDER BY s.NAME, x.ID_SERVICE, x.PRICE;
END;

-- The client's offtake by calendar month within the period: one row per
-- month with servicings, DATE_MONTH its first day, AMOUNT the quantity
-- served (returns taken off). The services are those listed under
-- TEMPORARY_TABLES_PACK.C$_DINAMICS_SELECTION; with none listed, every
-- service but the money one.
PROCEDURE CLIENT_DINAMICS_SELECTION(PID_CLIENT IN FLOAT, P_WHO IN FLOAT, PDATEOFSTART IN DATE, PDATEOFEND IN DATE,
                                    P_DATASET OUT CURSOR)
BEGIN
  OPEN P_DATASET FOR
    SELECT q.DATE_MONTH, ROUND(SUM(q.AMOUNT), 3) AS AMOUNT
    FROM (SELECT TRUNC(v.DATEOF, 'MM') AS DATE_MONTH, v.AMOUNT
          FROM V_SERVICING_TRN v
          WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :P_WHO
            AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
            AND ((NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = :TEMPORARY_TABLES_PACK.C$_DINAMICS_SELECTION)
                  AND v.ID_SERVICE <> 1)
                 OR v.ID_SERVICE IN (SELECT x.ID FROM X$TEMP_ID x
                                     WHERE x.TYPE = :TEMPORARY_TABLES_PACK.C$_DINAMICS_SELECTION))) q
    GROUP BY q.DATE_MONTH
    ORDER BY q.DATE_MONTH;
END;
