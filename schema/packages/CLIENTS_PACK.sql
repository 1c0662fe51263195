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
-- onto its cards' fixed-price purses (their top-ups, CARD_FP_MOVE 2 and 24),
-- quantities and sums at the fixed price. With PALLSRV 0 only the services listed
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
          SELECT f.ID_CURRENCY, f.PRICE, 0, f.AMOUNT
          FROM CARD_FP_MOVE f JOIN CLIENT c ON c.ID = f.ID_CLIENT
          WHERE f.ID_CLIENT = :PID_CLIENT AND c.WHO = :PWHO AND f.OPERATION IN (2, 24)
            AND f.DATEOF >= :PDATESTART AND f.DATEOF <= :PDATEEND) x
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
    SELECT TRUNC(v.DATEOF, 'MM') AS DATE_MONTH, ROUND(SUM(v.AMOUNT), 3) AS AMOUNT
    FROM V_SERVICING_TRN v
    WHERE v.ID_CLIENT = :PID_CLIENT AND v.WHO = :P_WHO
      AND v.DATEOF >= :PDATEOFSTART AND v.DATEOF <= :PDATEOFEND
      AND ((NOT EXISTS (SELECT 1 FROM X$TEMP_ID x WHERE x.TYPE = :TEMPORARY_TABLES_PACK.C$_DINAMICS_SELECTION)
            AND v.ID_SERVICE <> 1)
           OR v.ID_SERVICE IN (SELECT x.ID FROM X$TEMP_ID x
                               WHERE x.TYPE = :TEMPORARY_TABLES_PACK.C$_DINAMICS_SELECTION))
    GROUP BY TRUNC(v.DATEOF, 'MM')
    ORDER BY TRUNC(v.DATEOF, 'MM');
END;

-- The client's debts on a date for its debt notice: per service whose
-- balance at P_DATE_OF is below zero, the balance in the service's units
-- and in money (the money account from every change of it, goods accounts
-- from their changes at their prices); with the client's manager and the
-- manager's phone, its last contract (number, and date as dd.mm.yyyy) and
-- its phone and fax.
PROCEDURE ARREARS_ON_ACC_DATE(P_CLIENT_ID IN FLOAT, P_WHO IN FLOAT, P_DATE_OF IN DATE,
                              P_MANAGER_NAME OUT VARCHAR2, P_MANAGER_PHONE OUT VARCHAR2,
                              P_CONTRACT_NUM OUT VARCHAR2, P_CONTRACT_DATE OUT VARCHAR2, P_PHONE OUT VARCHAR2,
                              P_FAX OUT VARCHAR2, P_DATASET OUT CURSOR)
BEGIN
  P_MANAGER_NAME := (SELECT e.F_I_O FROM CLIENT_MANAGER m JOIN EMPLOYE e ON e.ID_CHELOVEKA = m.ID_CHELOVEKA
                     WHERE m.ID_CLIENT = :P_CLIENT_ID);
  P_MANAGER_PHONE := (SELECT COALESCE(m.PHONE, p.PHONE) FROM CLIENT_MANAGER m
                      LEFT JOIN EMPLOYE_PHONE p ON p.ID_EMPLOYE = m.ID_CHELOVEKA
                      WHERE m.ID_CLIENT = :P_CLIENT_ID);
  P_CONTRACT_NUM := COALESCE((SELECT k.NUM FROM CONTRACT k
                              WHERE k.ID = (SELECT MAX(l.ID) FROM CONTRACT l WHERE l.ID_CLIENT = :P_CLIENT_ID)),
                             (SELECT c.DOGOVOR FROM CLIENT c WHERE c.ID = :P_CLIENT_ID));
  P_CONTRACT_DATE := (SELECT TO_CHAR(k.DATE_BEGIN, 'DD.MM.YYYY') FROM CONTRACT k
                      WHERE k.ID = (SELECT MAX(l.ID) FROM CONTRACT l WHERE l.ID_CLIENT = :P_CLIENT_ID));
  P_PHONE := (SELECT p.PHONE FROM CLIENT_PHONE p WHERE p.ID_CLIENT = :P_CLIENT_ID);
  P_FAX := (SELECT p.FAX FROM CLIENT_PHONE p WHERE p.ID_CLIENT = :P_CLIENT_ID);
  OPEN P_DATASET FOR
    SELECT x.ID_SERVICE AS service_id, s.NAME AS service_name, ROUND(x.AMOUNT, 3) AS balance_amount,
           ROUND(x.SUMMA, 2) AS balance_sum
    FROM (SELECT m.ID_SERVICE, SUM(m.ACC) AS AMOUNT, SUM(m.ACC) AS SUMMA
          FROM V_CLIENT_MONEY_MOVE m
          WHERE m.ID_CLIENT = :P_CLIENT_ID AND m.ID_SERVICE = 1 AND m.DATEOF <= :P_DATE_OF
          GROUP BY m.ID_SERVICE
          UNION ALL
          SELECT a.ID_SERVICE, SUM(a.MARK * a.AMOUNT), SUM(a.MARK * a.AMOUNT * a.PRICE)
          FROM ACCOUNT_MOVE a
          WHERE a.ID_CLIENT = :P_CLIENT_ID AND a.ID_SERVICE <> 1 AND a.DATEOF <= :P_DATE_OF
          GROUP BY a.ID_SERVICE) x
    JOIN SERVICE s ON s.ID = x.ID_SERVICE
    JOIN CLIENT c ON c.ID = :P_CLIENT_ID
    WHERE c.WHO = :P_WHO AND ROUND(x.SUMMA, 2) < 0
    ORDER BY x.ID_SERVICE;
END;

-- One envelope per postal address of the client (its own address when it
-- has none recorded): the full name (the name for reports where there is
-- one), the address, its postal code and the contract. With
-- P_WITH_TRANZACTION 1 only a client serviced within the period gets
-- envelopes.
FUNCTION GET_CLIENTS_COVER(P_CLIENT_ID IN FLOAT, P_WHO IN FLOAT, P_WITH_TRANZACTION IN FLOAT,
                           P_BEGIN_DATE IN DATE, P_END_DATE IN DATE) RETURN CURSOR
BEGIN
  RETURN SELECT COALESCE(c.NAME_FOR_REPORT, c.NAME) AS CLIENT_FULLNAME,
                COALESCE(a.ADDRESS, c.ADRESS) AS ADDRESS, a.ZIP AS ZIP_ADRESS, c.DOGOVOR
         FROM CLIENT c
         LEFT JOIN CLIENT_POST_ADDRESS a ON a.ID_CLIENT = c.ID
         WHERE c.ID = :P_CLIENT_ID AND c.WHO = :P_WHO
           AND (COALESCE(:P_WITH_TRANZACTION, 0) = 0
                OR EXISTS (SELECT 1 FROM V_SERVICING_TRN v
                           WHERE v.ID_CLIENT = c.ID AND v.DATEOF >= :P_BEGIN_DATE AND v.DATEOF <= :P_END_DATE))
         ORDER BY a.ID;
END;
