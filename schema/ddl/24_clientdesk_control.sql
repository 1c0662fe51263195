-- What ClientDesk's control reports read beyond the centre (the clients'
-- managers are CLIENT_MANAGER): the notices given to clients, temporary
-- credits on accounts, postponed changes of card limits, phones and
-- thresholds.

-- A notice (notification) to a client about its account: planned for
-- DATE_PLANE by its creator, closed at DATE_CLOSE by the employee who
-- notified the client (both null while the client is not notified).
-- CONTACT_FACE is whom the notice was given to; REASON why it was given.
CREATE TABLE CLIENT_NOTICE (
  ID           INTEGER PRIMARY KEY,
  ID_CLIENT    INTEGER NOT NULL REFERENCES CLIENT (ID),
  ID_TYPE      INTEGER NOT NULL REFERENCES NOTICE_TYPE (ID),
  DATE_CREATE  DATE NOT NULL,
  DATE_PLANE   DATE NOT NULL,
  DATE_CLOSE   DATE,
  ID_CREATOR   INTEGER NOT NULL REFERENCES EMPLOYE (ID_CHELOVEKA),
  ID_NOTICER   INTEGER REFERENCES EMPLOYE (ID_CHELOVEKA),
  CONTACT_FACE VARCHAR2(100),
  PHONE_NUM    VARCHAR2(40),
  DESCRIPTION  VARCHAR2(255),
  COMMENTARY   VARCHAR2(4000),
  PRIMECHANIE  VARCHAR2(4000),
  REASON       VARCHAR2(255)
);
CREATE INDEX IX_CLIENT_NOTICE_CLIENT ON CLIENT_NOTICE (ID_CLIENT, DATE_CREATE);

-- A temporary credit on a client's account of a service, valid from
-- DATE_BEGIN to DATE_END.
CREATE TABLE TEMP_CREDIT (
  ID         INTEGER PRIMARY KEY,
  ID_CLIENT  INTEGER NOT NULL REFERENCES CLIENT (ID),
  ID_SERVICE INTEGER NOT NULL REFERENCES SERVICE (ID),
  AMOUNT     NUMBER(14,2) NOT NULL,
  DATE_BEGIN DATE NOT NULL,
  DATE_END   DATE NOT NULL
);
CREATE INDEX IX_TEMP_CREDIT_CLIENT ON TEMP_CREDIT (ID_CLIENT);

-- A postponed change of a card's day limit of a service: formed at
-- DATE_CREATE for the period BEGIN_PERIOD..END_PERIOD, to be carried out
-- by DEADLINE. STATE: 0 formed, 1 sent, 2 realised (at OPERATION_DATE),
-- 3 returned (deleted). DAY_LIMIT the limit before, LIMIT_OIL the new one.
CREATE TABLE CARD_LIMIT_CHANGE (
  ID             INTEGER PRIMARY KEY,
  ID_CARD        INTEGER NOT NULL REFERENCES CARD (ID),
  ID_SERVICE     INTEGER NOT NULL REFERENCES SERVICE (ID),
  DATE_CREATE    DATE NOT NULL,
  STATE          INTEGER NOT NULL CHECK (STATE IN (0, 1, 2, 3)),
  BEGIN_PERIOD   DATE NOT NULL,
  END_PERIOD     DATE NOT NULL,
  DEADLINE       DATE NOT NULL,
  DAY_LIMIT      NUMBER(14,2) NOT NULL,
  LIMIT_OIL      NUMBER(14,2) NOT NULL,
  OPERATION_DATE DATE
);
CREATE INDEX IX_CARD_LIMIT_CHANGE_CARD ON CARD_LIMIT_CHANGE (ID_CARD, DATE_CREATE);

-- A client's phone and fax for letters and contact lines.
CREATE TABLE CLIENT_PHONE (
  ID_CLIENT INTEGER PRIMARY KEY REFERENCES CLIENT (ID),
  PHONE     VARCHAR2(20),
  FAX       VARCHAR2(20)
);

-- The overdraft and the thresholds of an account's daily, weekly and
-- monthly limits: below an information threshold the client is told, below
-- an alarm (signal) threshold the cards stop.
CREATE TABLE ACCOUNT_BARRIER (
  ID_CLIENT  INTEGER NOT NULL REFERENCES CLIENT (ID),
  ID_SERVICE INTEGER NOT NULL REFERENCES SERVICE (ID),
  OVERDRAFT  NUMBER(14,2) NOT NULL,
  DL_INFORM  NUMBER(14,2) NOT NULL,
  DL_ALARM   NUMBER(14,2) NOT NULL,
  WL_INFORM  NUMBER(14,2) NOT NULL,
  WL_ALARM   NUMBER(14,2) NOT NULL,
  ML_INFORM  NUMBER(14,2) NOT NULL,
  ML_ALARM   NUMBER(14,2) NOT NULL,
  PRIMARY KEY (ID_CLIENT, ID_SERVICE)
);

-- The work phone of an employee (the contact person letters name).
CREATE TABLE EMPLOYE_PHONE (
  ID_EMPLOYE INTEGER PRIMARY KEY REFERENCES EMPLOYE (ID_CHELOVEKA),
  PHONE      VARCHAR2(40) NOT NULL
);

-- The vehicle a card fuels: its maximum consumption (litres per 100 km)
-- and the volume of its tank.
CREATE TABLE CARD_VEHICLE (
  ID_CARD         INTEGER PRIMARY KEY REFERENCES CARD (ID),
  MAX_CONSUMPTION NUMBER(6,1),
  PETROLTANK      NUMBER(6,1)
);

-- The odometer reading entered with a filling, and the number of its check.
CREATE TABLE TRN_ODOMETER (
  ID_TRN    INTEGER PRIMARY KEY REFERENCES TRN (ID),
  ODOMETR   INTEGER NOT NULL,
  CHECK_NUM VARCHAR2(20)
);

-- The fillings of goods with an odometer reading, each with the card's
-- previous reading (PREV_ODOMETR, null for its first) and the distance
-- since it.
CREATE VIEW V_ODOMETER_FILLING AS
SELECT t.ID, t.DATEOF, t.ID_CLIENT, t.ID_CARD, k.GRAFNUM AS GR_NOMER, k.OWNER AS CARD_HOLDER, t.ID_SERVICE,
       s.NAME AS SERVICE_NAME, p.NAME AS POS_NAME,
       CASE t.OPERATION WHEN 1 THEN 'Обслуживание' ELSE 'Возврат' END AS OPERATION_NAME,
       CASE WHEN t.OPERATION = 4 THEN -t.AMOUNT ELSE t.AMOUNT END AS AMOUNT, t.AFTER_PRICE AS AVG_SUMPRICE,
       CASE WHEN t.OPERATION = 4 THEN -t.AFTER_SUMPRICE ELSE t.AFTER_SUMPRICE END AS AFTER_SUMPRICE,
       o.ODOMETR, o.CHECK_NUM,
       (SELECT MAX(o2.ODOMETR) FROM TRN_ODOMETER o2 JOIN TRN t2 ON t2.ID = o2.ID_TRN
        WHERE t2.ID_CARD = t.ID_CARD AND t2.DATEOF <= t.DATEOF AND (t2.DATEOF < t.DATEOF OR t2.ID < t.ID))
         AS PREV_ODOMETR,
       v.MAX_CONSUMPTION, v.PETROLTANK
FROM TRN t
JOIN TRN_ODOMETER o ON o.ID_TRN = t.ID
JOIN CARD k ON k.ID = t.ID_CARD
JOIN SERVICE s ON s.ID = t.ID_SERVICE
JOIN POS p ON p.ID_EMITENT = t.ID_EMITENT AND p.ID_POS = t.ID_POS
LEFT JOIN CARD_VEHICLE v ON v.ID_CARD = t.ID_CARD
WHERE t.OPERATION IN (1, 4) AND t.ID_SERVICE <> 1;
