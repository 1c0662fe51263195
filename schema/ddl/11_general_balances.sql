-- What GeneralDesk's balance, act and payment reports read beyond the base
-- centre: the bank documents of payments, postponed top-ups and write-offs,
-- and every movement of a client's money in one view.

-- The bank side of a payment: the day the bank credited it, its purpose,
-- and the client's payment order (number and date) where one came with it.
CREATE TABLE PAYMENT_DOC (
  ID_PAYMENT  INTEGER PRIMARY KEY REFERENCES PAYMENT (ID),
  FROM_BANK   DATE NOT NULL,
  DESCRIPTION VARCHAR2(100) NOT NULL,
  ORDER_NUM   VARCHAR2(10),
  ORDER_DATE  DATE
);

-- Postponed top-ups (KIND 0, "ОП") and write-offs (KIND 1, "ОС") of a
-- client's money account: planned, not yet carried out, so they move no
-- balance. STATE: 0 formed, 1 sent, 2 realised, 3 returned.
CREATE TABLE POSTPONED_OPERATION (
  ID        INTEGER PRIMARY KEY,
  ID_CLIENT INTEGER NOT NULL REFERENCES CLIENT (ID),
  DATEOF    DATE NOT NULL,
  KIND      INTEGER NOT NULL,
  STATE     INTEGER NOT NULL,
  AMOUNT    NUMBER(14,2) NOT NULL
);
CREATE INDEX IX_POSTPONED_CLIENT_DATE ON POSTPONED_OPERATION (ID_CLIENT, DATEOF);

-- Every movement of a client's money (the main service): ACC what it does
-- to the client's account, CARD what it does to the money purses of its
-- cards. A payment comes onto the account (INCOME); a card top-up moves
-- money from the account onto a card (TO_CARDS); a write-off takes it from
-- a card (WRITE_OFF); a servicing or a return costs what the client pays
-- (SALES, AFTER_SUMPRICE; a return gives back). The client's money at a
-- moment is the sum of ACC + CARD up to it. KIND: 0 a payment, else the
-- operation of the card transaction.
CREATE VIEW V_CLIENT_MONEY_MOVE AS
SELECT p.ID_CLIENT, p.DATEOF, 0 AS KIND, 1 AS ID_SERVICE, p.ID AS ID_DOC, p.DOC_NUM,
       p.AMOUNT AS ACC, 0 AS CARD, p.AMOUNT AS INCOME, 0 AS TO_CARDS, 0 AS WRITE_OFF, 0 AS SALES
FROM PAYMENT p
WHERE p.ID_SERVICE = 1
UNION ALL
SELECT t.ID_CLIENT, t.DATEOF, t.OPERATION AS KIND,
       CASE WHEN t.OPERATION IN (1, 4) THEN t.ID_SERVICE ELSE 1 END AS ID_SERVICE, t.ID AS ID_DOC, '' AS DOC_NUM,
       CASE WHEN t.OPERATION = 2 THEN -t.AMOUNT ELSE 0 END AS ACC,
       CASE t.OPERATION WHEN 2 THEN t.AMOUNT WHEN 3 THEN -t.AMOUNT ELSE -t.AFTER_SUMPRICE END AS CARD,
       0 AS INCOME,
       CASE WHEN t.OPERATION = 2 THEN t.AMOUNT ELSE 0 END AS TO_CARDS,
       CASE WHEN t.OPERATION = 3 THEN t.AMOUNT ELSE 0 END AS WRITE_OFF,
       CASE WHEN t.OPERATION IN (1, 4) THEN t.AFTER_SUMPRICE ELSE 0 END AS SALES
FROM TRN t;
