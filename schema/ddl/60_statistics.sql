-- The statistical reports' own data: firms in the stop list, the managers
-- of clients, the history of online cards, transactions to be corrected and
-- the clients' questionnaires.

-- Firms whose cards the terminals refuse, from a date on.
CREATE TABLE FIRM_STOP_LIST (
  ID_CLIENT INTEGER PRIMARY KEY REFERENCES CLIENT (ID),
  DATE_FROM DATE NOT NULL,
  REASON    VARCHAR2(100)
);

-- The employee who manages a client.
CREATE TABLE CLIENT_MANAGER (
  ID_CLIENT    INTEGER PRIMARY KEY REFERENCES CLIENT (ID),
  ID_CHELOVEKA INTEGER NOT NULL REFERENCES EMPLOYE (ID_CHELOVEKA),
  PHONE        VARCHAR2(40)
);

-- Changes of online cards: the operation, its detail and who made it.
CREATE TABLE ONL_CARD_HISTORY (
  ID             INTEGER PRIMARY KEY,
  ID_CARD        INTEGER NOT NULL REFERENCES CARD (ID),
  DATA_CHANGES   DATE NOT NULL,
  ID_TYPE        INTEGER NOT NULL,
  OPERATION_NAME VARCHAR2(141) NOT NULL,
  DETAIL         VARCHAR2(100),
  ID_CHELOVEKA   INTEGER REFERENCES EMPLOYE (ID_CHELOVEKA)
);

-- Servicings whose price must be corrected: the price they should have had.
CREATE TABLE TRN_CORRECTION (
  ID_TRN    INTEGER PRIMARY KEY REFERENCES TRN (ID),
  NEW_PRICE NUMBER(12,2) NOT NULL
);

-- Questionnaires: questions numbered per questionnaire, and the clients' answers.
CREATE TABLE FORM_QUESTION (
  ID_FORM     INTEGER NOT NULL,
  ID_QUESTION INTEGER NOT NULL,
  QUESTION    VARCHAR2(200) NOT NULL,
  PRIMARY KEY (ID_FORM, ID_QUESTION)
);

CREATE TABLE FORM_ANSWER (
  ID_FORM     INTEGER NOT NULL,
  ID_QUESTION INTEGER NOT NULL,
  ID_CLIENT   INTEGER NOT NULL REFERENCES CLIENT (ID),
  ANSWER      VARCHAR2(100) NOT NULL,
  PRIMARY KEY (ID_FORM, ID_QUESTION, ID_CLIENT),
  FOREIGN KEY (ID_FORM, ID_QUESTION) REFERENCES FORM_QUESTION (ID_FORM, ID_QUESTION)
);

-- A client's balance per service as the statistics read it: the money
-- account, and for a good without an account row the client's goods: the
-- purses of its cards (a purse of goods may be overdrawn) and its goods
-- account's moves (ACCOUNT_MOVE) together.
CREATE VIEW V_STAT_CLIENT_BALANCE AS
SELECT a.ID_CLIENT, a.ID_SERVICE, a.BALANCE
FROM ACCOUNT a
UNION ALL
SELECT g.ID_CLIENT, g.ID_SERVICE, SUM(g.BALANCE) AS BALANCE
FROM (SELECT k.ID_CLIENT, p.ID_SERVICE, p.BALANCE
      FROM PURSE p
      JOIN CARD k ON k.ID = p.ID_CARD
      WHERE p.ID_SERVICE <> 1
      UNION ALL
      SELECT m.ID_CLIENT, m.ID_SERVICE, m.MARK * m.AMOUNT
      FROM ACCOUNT_MOVE m
      WHERE m.ID_SERVICE <> 1) g
WHERE NOT EXISTS (SELECT 1 FROM ACCOUNT a2 WHERE a2.ID_CLIENT = g.ID_CLIENT AND a2.ID_SERVICE = g.ID_SERVICE)
GROUP BY g.ID_CLIENT, g.ID_SERVICE;
