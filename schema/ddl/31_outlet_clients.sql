-- The outlet client reports' additions: the VAT rate of each service and
-- its FE240 weight (an integer the client turnovers show every sum
-- multiplied by). A service without a row has no VAT and weight 0.
CREATE TABLE SERVICE_VAT (
  ID_SERVICE INTEGER PRIMARY KEY REFERENCES SERVICE (ID),
  RATE       NUMBER(5,2) NOT NULL,
  FE240      INTEGER DEFAULT 0 NOT NULL
);

-- Postponed top-ups registered at an outlet's terminal: a card's purse of
-- a service is to be topped up by AMOUNT at PRICE the next time the card
-- is online.
CREATE TABLE POSTPONED_ADD (
  ID           INTEGER PRIMARY KEY,
  DATEOF       DATE NOT NULL,
  ID_CARD      INTEGER NOT NULL REFERENCES CARD (ID),
  ID_EMITENT   INTEGER NOT NULL,
  ID_POS       INTEGER NOT NULL,
  NUM_TERMINAL INTEGER NOT NULL,
  ID_SERVICE   INTEGER NOT NULL REFERENCES SERVICE (ID),
  AMOUNT       NUMBER(14,3) NOT NULL,
  PRICE        NUMBER(12,2) NOT NULL,
  SUMPRICE     NUMBER(14,2) NOT NULL,
  FOREIGN KEY (ID_EMITENT, ID_POS, NUM_TERMINAL) REFERENCES TERMINAL (ID_EMITENT, ID_POS, NUM_TERMINAL)
);
-- An outlet's top-ups in a period, sought outlet by outlet.
CREATE INDEX IX_POSTPONED_ADD_POS_DATE ON POSTPONED_ADD (ID_EMITENT, ID_POS, DATEOF);

-- The servicings and returns at the outlets as the turnover by clients shows
-- them (POS_BALANCE_PACK.GET_POS_CLIENT_BALANCE and its kin): quantities and
-- sums with the sign of the centre's issuer, the client's issuer's IS_OWN as
-- CLIENT_IS_OWN. Only the tables the lines show are joined, so that a query
-- over it seeks its outlets' rows by their index.
CREATE VIEW V_POS_CLIENT_SERVICING AS
SELECT t.ID, t.ID_EMITENT, t.ID_POS, t.ID_CLIENT, ce.IS_OWN AS CLIENT_IS_OWN,
       t.ID_SERVICE, s.NAME || ' (' || s.MEASUREMENT || ')' AS SERVICE, m.SGN * t.AMOUNT AS AMOUNT,
       t.AFTER_PRICE AS PRICE, m.SGN * t.BEFORE_SUMPRICE AS BEFORE_SUMPRICE,
       m.SGN * t.AFTER_DISCOUNT AS DISCONT, m.SGN * t.AFTER_SUMPRICE AS AFTER_SUMPRICE,
       ROUND(m.SGN * t.AFTER_SUMPRICE * COALESCE(sv.RATE, 0) / (COALESCE(sv.RATE, 0) + 100), 2) AS AFTER_SUMNDS,
       t.POS_PRICE AS TERMINAL_PRICE, m.SGN * t.POS_SUMPRICE AS TERMINAL_SUMPRICE, c.NAME AS CLIENT_NAME,
       k.OWNER AS CARD_HOLDER, t.NUM_TERMINAL AS ID_TERMINAL, COALESCE(sv.FE240, 0) AS FE240,
       t.DATEOF, CASE t.OPERATION WHEN 1 THEN 'Обслуживание' ELSE 'Возврат' END AS OPERATION,
       k.GRAFNUM AS GRAF_NUM
FROM TRN t
JOIN CLIENT c ON c.ID = t.ID_CLIENT
JOIN CARD k ON k.ID = t.ID_CARD
JOIN SERVICE s ON s.ID = t.ID_SERVICE
JOIN EMITENT ce ON ce.ID = c.ID_EMITENT
LEFT JOIN SERVICE_VAT sv ON sv.ID_SERVICE = t.ID_SERVICE
CROSS JOIN V_OWN_ISSUER_SIGN m
WHERE t.OPERATION IN (1, 4);
