-- The agent reports of the outlet service: what the centre sold as agent at
-- the outlets of a principal's outlet group.
PACKAGE ZK_AGENT_PACK;

-- The selection objects the outlet window fills (TEMP_SELECT_PACK): the
-- services and the own clients counted; an empty object counts all.
CONSTANT cstAGENT_ZK_SRV_LIST VARCHAR2 := 'AGENT_ZK_SRV_LIST';
CONSTANT cstAGENT_ZK_CLIENTS VARCHAR2 := 'AGENT_ZK_CLIENTS';

-- Sales at the outlets of group PID_GROUP in the period by the outlet's
-- currency, outlet (its key ID_EMITENT, ID_POS: outlets of one name stay
-- apart) and service. PID_GROUP_EMIT other than -1 keeps the
-- clients of that issuer group's issuers; P_INCLUDE_OTHER 0 keeps the
-- clients of the centre's own issuers only; of those, only the clients of
-- the clients' object when it has rows. Only the services of the services'
-- object when it has rows. With P_USE_POS_PRICE the costs
-- before the discount are at the outlet's price. NDS is the service's VAT rate.
PROCEDURE GET_GRPOS_SERVICE_BALANCE(PID_GROUP IN NUMBER, PID_GROUP_EMIT IN NUMBER, STARTDATE IN DATE,
                                    FINISHDATE IN DATE, P_INCLUDE_OTHER IN NUMBER, P_USE_POS_PRICE IN NUMBER,
                                    RESULT OUT CURSOR)
BEGIN
  OPEN RESULT FOR
    SELECT r.ID_EMITENT, r.ID_POS, r.POS_NAME, r.CURRENCY_CODE, r.CURRENCY_NAME, r.ID_USLUGI, r.USLNAME,
           SUM(r.AMOUNT) AS AMOUNT,
           SUM(r.BEFORE_SUMPRICE) AS BEFORE_SUMPRICE, SUM(r.SUMPRICE) AS SUMPRICE, SUM(r.DISCONT) AS DISCONT,
           MAX(r.NDS) AS NDS
    FROM (SELECT v.ID_EMITENT, v.ID_POS, v.POS_NAME, p.ID_CURRENCY AS CURRENCY_CODE, cu.NAME AS CURRENCY_NAME,
                 v.ID_SERVICE AS ID_USLUGI,
                 v.SERVICE AS USLNAME, v.AMOUNT,
                 CASE WHEN COALESCE(:P_USE_POS_PRICE, 0) = 1 THEN v.POS_SUMPRICE ELSE v.BEFORE_SUMPRICE END
                   AS BEFORE_SUMPRICE,
                 v.AFTER_SUMPRICE AS SUMPRICE,
                 CASE WHEN COALESCE(:P_USE_POS_PRICE, 0) = 1 THEN v.POS_DISCOUNT ELSE v.AFTER_DISCOUNT END AS DISCONT,
                 COALESCE(sv.RATE, 0) AS NDS
          FROM V_SERVICING_TRN v
          JOIN POS_GROUP_ITEM gi ON gi.ID_GROUP = :PID_GROUP AND gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS
          JOIN POS p ON p.ID_EMITENT = v.ID_EMITENT AND p.ID_POS = v.ID_POS
          JOIN CURRENCY cu ON cu.ID = p.ID_CURRENCY
          JOIN CLIENT c ON c.ID = v.ID_CLIENT
          JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
          LEFT JOIN SERVICE_VAT sv ON sv.ID_SERVICE = v.ID_SERVICE
          WHERE v.DATEOF >= :STARTDATE AND v.DATEOF <= :FINISHDATE
            AND ((ce.IS_OWN = 1
                  AND (NOT EXISTS (SELECT 1 FROM X$SELECT_OBJECT o WHERE o.NAME = :cstAGENT_ZK_CLIENTS)
                       OR c.ID IN (SELECT o.ID FROM X$SELECT_OBJECT o WHERE o.NAME = :cstAGENT_ZK_CLIENTS)))
                 OR (ce.IS_OWN = 0 AND COALESCE(:P_INCLUDE_OTHER, 0) = 1))
            AND (NOT EXISTS (SELECT 1 FROM X$SELECT_OBJECT o WHERE o.NAME = :cstAGENT_ZK_SRV_LIST)
                 OR v.ID_SERVICE IN (SELECT o.ID FROM X$SELECT_OBJECT o WHERE o.NAME = :cstAGENT_ZK_SRV_LIST))
            AND (COALESCE(:PID_GROUP_EMIT, -1) = -1
                 OR c.ID_EMITENT IN (SELECT eg.ID_EMITENT FROM EMITENT_GROUP_ITEM eg
                                     WHERE eg.ID_GROUP = :PID_GROUP_EMIT))) r
    GROUP BY r.CURRENCY_CODE, r.CURRENCY_NAME, r.ID_EMITENT, r.ID_POS, r.POS_NAME, r.ID_USLUGI, r.USLNAME
    ORDER BY r.CURRENCY_CODE, r.POS_NAME, r.ID_POS, r.ID_EMITENT, r.ID_USLUGI;
END;

-- Form 6: sales at the outlets of group PID_GROUP in the period by client,
-- outlet and service at its prices before and after the discount. The
-- centre's own clients count with P_INCLUDE_SELF (of those only the
-- clients' object when it has rows), other issuers' clients with
-- P_INCLUDE_OTHER; PID_GROUP_EMIT and the services' object as in
-- GET_GRPOS_SERVICE_BALANCE. With P_USE_POS_PRICE the price and cost before
-- the discount are the outlet's, and the discount is the outlet's cost less
-- the cost (each servicing's difference in kopecks, as its sums are, so that
-- the sum is exact in either engine). SUM_NDS is the VAT contained in the cost.
-- The group's servicings are read from TRN first, outlet by outlet (a fence,
-- so that the server does not start from the clients), and added up there by
-- their keys: the client, outlet, service and prices name every line, so
-- that the few sums are named, chosen by their client and service and signed
-- as V_SERVICING_TRN signs them, not each servicing.
PROCEDURE GET_GRPOS_PRICE_BALANCE_FORM_6(PID_GROUP IN NUMBER, PID_GROUP_EMIT IN NUMBER, STARTDATE IN DATE,
                                         FINISHDATE IN DATE, P_INCLUDE_OTHER IN NUMBER, P_INCLUDE_SELF IN NUMBER,
                                         P_USE_POS_PRICE IN NUMBER, DATASET OUT CURSOR)
BEGIN
  OPEN DATASET FOR
    WITH g AS MATERIALIZED (
      SELECT ID_CLIENT, ID_EMITENT, ID_POS, ID_SERVICE, BEFORE_PRICE, PRICE, SUM(AMOUNT) AS AMOUNT,
             SUM(BEFORE_SUMPRICE) AS BEFORE_SUMPRICE, SUM(SUMPRICE) AS SUMPRICE, SUM(DISCONT) AS DISCONT
      FROM (SELECT t.ID_CLIENT, t.ID_EMITENT, t.ID_POS, t.ID_SERVICE,
                   CASE WHEN COALESCE(:P_USE_POS_PRICE, 0) = 1 THEN t.POS_PRICE ELSE t.BEFORE_PRICE END AS BEFORE_PRICE,
                   t.AFTER_PRICE AS PRICE, t.AMOUNT,
                   CASE WHEN COALESCE(:P_USE_POS_PRICE, 0) = 1 THEN t.POS_SUMPRICE ELSE t.BEFORE_SUMPRICE END
                     AS BEFORE_SUMPRICE,
                   t.AFTER_SUMPRICE AS SUMPRICE,
                   CASE WHEN COALESCE(:P_USE_POS_PRICE, 0) = 1 THEN ROUND(t.POS_SUMPRICE - t.AFTER_SUMPRICE, 2)
                        ELSE t.AFTER_DISCOUNT END AS DISCONT
            FROM POS_GROUP_ITEM gi
            JOIN TRN t ON t.ID_EMITENT = gi.ID_EMITENT AND t.ID_POS = gi.ID_POS
            WHERE gi.ID_GROUP = :PID_GROUP AND t.OPERATION IN (1, 4) AND t.DATEOF >= :STARTDATE
              AND t.DATEOF <= :FINISHDATE) x
      GROUP BY ID_CLIENT, ID_EMITENT, ID_POS, ID_SERVICE, BEFORE_PRICE, PRICE)
    SELECT t.ID_SERVICE, s.NAME AS SERVICE, m.SGN * t.AMOUNT AS AMOUNT, t.BEFORE_PRICE, t.PRICE,
           m.SGN * t.BEFORE_SUMPRICE AS BEFORE_SUMPRICE, m.SGN * t.SUMPRICE AS SUMPRICE, p.NAME AS POS_NAME,
           p.ID_CURRENCY, s.MEASUREMENT, t.ID_POS, t.ID_EMITENT,
           m.SGN * t.SUMPRICE * COALESCE(sv.RATE, 0) / (COALESCE(sv.RATE, 0) + 100) AS SUM_NDS,
           m.SGN * t.DISCONT AS DISCONT, c.ID AS ID_CLIENT, c.NAME AS CLIENT_NAME
    FROM g t
    JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
    JOIN SERVICE s ON s.ID = t.ID_SERVICE
    JOIN CLIENT c ON c.ID = t.ID_CLIENT
    JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
    LEFT JOIN SERVICE_VAT sv ON sv.ID_SERVICE = t.ID_SERVICE
    CROSS JOIN V_OWN_ISSUER_SIGN m
    WHERE ((ce.IS_OWN = 1 AND COALESCE(:P_INCLUDE_SELF, 0) = 1
            AND (NOT EXISTS (SELECT 1 FROM X$SELECT_OBJECT o WHERE o.NAME = :cstAGENT_ZK_CLIENTS)
                 OR c.ID IN (SELECT o.ID FROM X$SELECT_OBJECT o WHERE o.NAME = :cstAGENT_ZK_CLIENTS)))
           OR (ce.IS_OWN = 0 AND COALESCE(:P_INCLUDE_OTHER, 0) = 1))
      AND (NOT EXISTS (SELECT 1 FROM X$SELECT_OBJECT o WHERE o.NAME = :cstAGENT_ZK_SRV_LIST)
           OR t.ID_SERVICE IN (SELECT o.ID FROM X$SELECT_OBJECT o WHERE o.NAME = :cstAGENT_ZK_SRV_LIST))
      AND (COALESCE(:PID_GROUP_EMIT, -1) = -1
           OR c.ID_EMITENT IN (SELECT eg.ID_EMITENT FROM EMITENT_GROUP_ITEM eg WHERE eg.ID_GROUP = :PID_GROUP_EMIT))
    ORDER BY c.NAME, c.ID, t.ID_POS, t.ID_EMITENT, t.ID_SERVICE, t.BEFORE_PRICE, t.PRICE;
END;

-- Sales at the outlets of group PID_GROUP in the period by the outlet's
-- currency, outlet, service and price (before and after the discount), the
-- clients and services chosen as for GET_GRPOS_SERVICE_BALANCE. R is not
-- used. SUM_NDS is the VAT (the service's rate) contained in the sales.
PROCEDURE GET_GRPOS_PRICE_BALANCE_FORM_5(PID_GROUP IN NUMBER, PID_GROUP_EMIT IN NUMBER, STARTDATE IN DATE,
                                         FINISHDATE IN DATE, R IN NUMBER, P_INCLUDE_OTHER IN NUMBER,
                                         P_USE_POS_PRICE IN NUMBER, RESULT OUT CURSOR)
BEGIN
  OPEN RESULT FOR
    SELECT r.ID_SERVICE, r.SERVICE_NAME, SUM(r.AMOUNT) AS AMOUNT, r.BEFORE_PRICE, r.PRICE,
           SUM(r.BEFORE_SUMPRICE) AS BEFORE_SUMPRICE, SUM(r.SUMPRICE) AS SUMPRICE, r.ID_EMITENT, r.ID_FILIAL,
           r.ID_POS, r.POS_NAME, r.CURRENCY_CODE, r.CURRENCY_NAME, r.MEASUREMENT,
           SUM(r.SUMPRICE) * MAX(r.NDS) / (100 + MAX(r.NDS)) AS SUM_NDS
    FROM (SELECT v.ID_SERVICE, v.SERVICE_NAME, v.AMOUNT,
                 CASE WHEN COALESCE(:P_USE_POS_PRICE, 0) = 1 THEN v.POS_PRICE ELSE v.BEFORE_PRICE END AS BEFORE_PRICE,
                 v.AFTER_PRICE AS PRICE,
                 CASE WHEN COALESCE(:P_USE_POS_PRICE, 0) = 1 THEN v.POS_SUMPRICE ELSE v.BEFORE_SUMPRICE END
                   AS BEFORE_SUMPRICE,
                 v.AFTER_SUMPRICE AS SUMPRICE, v.ID_EMITENT, p.ID_FILIALA AS ID_FILIAL, v.ID_POS, v.POS_NAME,
                 p.ID_CURRENCY AS CURRENCY_CODE, cu.NAME AS CURRENCY_NAME, s.MEASUREMENT,
                 COALESCE(sv.RATE, 0) AS NDS
          FROM V_SERVICING_TRN v
          JOIN POS_GROUP_ITEM gi ON gi.ID_GROUP = :PID_GROUP AND gi.ID_EMITENT = v.ID_EMITENT AND gi.ID_POS = v.ID_POS
          JOIN POS p ON p.ID_EMITENT = v.ID_EMITENT AND p.ID_POS = v.ID_POS
          JOIN CURRENCY cu ON cu.ID = p.ID_CURRENCY
          JOIN SERVICE s ON s.ID = v.ID_SERVICE
          JOIN CLIENT c ON c.ID = v.ID_CLIENT
          JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
          LEFT JOIN SERVICE_VAT sv ON sv.ID_SERVICE = v.ID_SERVICE
          WHERE v.DATEOF >= :STARTDATE AND v.DATEOF <= :FINISHDATE
            AND ((ce.IS_OWN = 1
                  AND (NOT EXISTS (SELECT 1 FROM X$SELECT_OBJECT o WHERE o.NAME = :cstAGENT_ZK_CLIENTS)
                       OR c.ID IN (SELECT o.ID FROM X$SELECT_OBJECT o WHERE o.NAME = :cstAGENT_ZK_CLIENTS)))
                 OR (ce.IS_OWN = 0 AND COALESCE(:P_INCLUDE_OTHER, 0) = 1))
            AND (NOT EXISTS (SELECT 1 FROM X$SELECT_OBJECT o WHERE o.NAME = :cstAGENT_ZK_SRV_LIST)
                 OR v.ID_SERVICE IN (SELECT o.ID FROM X$SELECT_OBJECT o WHERE o.NAME = :cstAGENT_ZK_SRV_LIST))
            AND (COALESCE(:PID_GROUP_EMIT, -1) = -1
                 OR c.ID_EMITENT IN (SELECT eg.ID_EMITENT FROM EMITENT_GROUP_ITEM eg
                                     WHERE eg.ID_GROUP = :PID_GROUP_EMIT))) r
    GROUP BY r.CURRENCY_CODE, r.CURRENCY_NAME, r.ID_EMITENT, r.ID_FILIAL, r.ID_POS, r.POS_NAME, r.ID_SERVICE,
             r.SERVICE_NAME, r.MEASUREMENT, r.BEFORE_PRICE, r.PRICE
    ORDER BY r.CURRENCY_CODE, r.ID_EMITENT, r.ID_POS, r.ID_SERVICE, r.PRICE, r.BEFORE_PRICE;
END;
