-- What the client reports read beyond the base centre: the reasons of
-- account changes, the kinds of transactions and notices, the purse
-- movements of cards and the card and branch views of the client window.

-- Reasons of account changes (top-ups by bank or cash, corrections...).
CREATE TABLE ACCOUNT_CHANGE_REASON (
  OPERATION          INTEGER PRIMARY KEY,
  DISCRIPTION_REASON VARCHAR2(40) NOT NULL,
  ID_REASON          INTEGER NOT NULL,
  ROWID_QUERY        VARCHAR2(18) NOT NULL
);

-- Kinds of card transactions as the dictionaries name them.
CREATE TABLE TRN_TYPE (
  ID   INTEGER PRIMARY KEY,
  NAME VARCHAR2(60) NOT NULL
);

-- Kinds of notices sent to clients.
CREATE TABLE NOTICE_TYPE (
  ID   INTEGER PRIMARY KEY,
  NAME VARCHAR2(60) NOT NULL
);

CREATE VIEW v_doc_account_change_reason AS
SELECT OPERATION, DISCRIPTION_REASON, ID_REASON, ROWID_QUERY
FROM ACCOUNT_CHANGE_REASON;

CREATE VIEW V_TRN_TYPE AS
SELECT ID, NAME FROM TRN_TYPE;

CREATE VIEW V_NOTICE_TYPE AS
SELECT ID, NAME FROM NOTICE_TYPE;

-- The issuers' branches that acquire transactions.
CREATE VIEW V_ZK_EMITENT_FILIAL AS
SELECT f.ID_EMITENT, f.ID_FILIAL AS ID_FILIALA, f.NAME, f.ADDRESS
FROM FILIAL f;

-- The cards of a client as the card pickers list them.
CREATE VIEW V_CARD_CLIENT AS
SELECT k.ID, k.GRAFNUM, k.ELNUM, k.PAN_COD, k.ID_CLIENT, c.WHO,
       CASE k.STATE WHEN 0 THEN 'Активна' WHEN 1 THEN 'Заблокирована' ELSE 'Изъята' END AS STATE,
       CASE k.CARDTYPE WHEN 1 THEN 'Стандартная' WHEN 2 THEN 'Корпоративная' ELSE 'Топливная' END AS CARDTYPE,
       k.DATA_VYDACHI, TO_CHAR(k.DATA_IZYATIYA, 'DD.MM.YY') AS DATA_IZYATIYA, k.OWNER,
       CASE WHEN k.STATE = 0 AND k.DATA_IZYATIYA IS NULL THEN 'Да' ELSE 'Нет' END AS NEW_CARD,
       k.STATE AS ID_SOSTOYANYA, k.E_MAIL, k.ROWID_QUERY, c.CLIENTTYPE, c.NAME AS CLIENT_NAME, '-' AS RCHECK
FROM CARD k
JOIN CLIENT c ON c.ID = k.ID_CLIENT;

-- Every change of a card's money purse (service 1): top-ups add, write-offs
-- and what the client pays for servicings take away (a return gives back).
CREATE VIEW V_PURSE_MOVE AS
SELECT t.ID_CARD, t.ID_CLIENT, 1 AS ID_SERVICE, t.DATEOF, t.OPERATION,
       CASE t.OPERATION WHEN 2 THEN t.AMOUNT WHEN 3 THEN -t.AMOUNT ELSE -t.AFTER_SUMPRICE END AS DELTA
FROM TRN t;
