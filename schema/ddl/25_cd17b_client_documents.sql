-- The client documents of ClientDesk. The firms' first persons who sign the
-- reconciliation act for the client.
CREATE TABLE CLIENT_FIRST_PERSON (
  ID_CLIENT  INTEGER PRIMARY KEY REFERENCES CLIENT (ID),
  GENDIRPOS  VARCHAR2(200),
  GENDIRFIO  VARCHAR2(200),
  MAINBUHPOS VARCHAR2(200),
  MAINBUHFIO VARCHAR2(200)
);

-- A client's bank requisites on its documents: settlement account, bank,
-- correspondent account.
CREATE TABLE CLIENT_BANK (
  ID_CLIENT INTEGER PRIMARY KEY REFERENCES CLIENT (ID),
  SETT_ACC  VARCHAR2(20),
  BANK_NAME VARCHAR2(200),
  CORR_ACC  VARCHAR2(20)
);

-- An employee's name as documents sign it: last name and initials.
CREATE TABLE EMPLOYE_SHORT_NAME (
  ID_CHELOVEKA INTEGER PRIMARY KEY REFERENCES EMPLOYE (ID_CHELOVEKA),
  LAST_NAME    VARCHAR2(60),
  INITIALS     VARCHAR2(20)
);

-- How the goods release form books a service: its kind (1 oil products,
-- 2 gas, 3 goods, 4 services, 5 travel fees), its name in the accounts, its
-- VAT rate in percent, and whether it is a physical quantity (1) or a
-- service (0).
CREATE TABLE SERVICE_ACCOUNTING (
  ID_SERVICE INTEGER PRIMARY KEY REFERENCES SERVICE (ID),
  ID_TYPE    INTEGER NOT NULL,
  BUX_NAME   VARCHAR2(100),
  VAT        NUMBER(5,2) NOT NULL,
  IS_PHYSIC  INTEGER NOT NULL
);

-- The limits set on cards for a month: kind 0 a joint limit over several
-- services (a row per service, one value), kind 1 a limit per service; type
-- 1 a quantity, type 2 a sum; IS_PURSE 1 the limit of an electronic purse.
CREATE TABLE CARD_LIMIT_SET (
  ID          INTEGER PRIMARY KEY,
  ID_CARD     INTEGER NOT NULL REFERENCES CARD (ID),
  KIND_LIMIT  INTEGER NOT NULL,
  TYPE_LIMIT  INTEGER NOT NULL,
  ID_SERVICE  INTEGER NOT NULL REFERENCES SERVICE (ID),
  LIMIT_VALUE NUMBER(14,2) NOT NULL,
  IS_PURSE    INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_CARD_LIMIT_SET_CARD ON CARD_LIMIT_SET (ID_CARD);

-- Clients' contracts for fixed-price balances: the contract's key (a
-- 32-character GUID), number, dates, sum, its kind of prepayment (1 none,
-- 2 partial, 3 full), the prepayment due and what the client paid; the
-- balances bought under it (FP_CONTRACT_ITEM, by the balance's LINK_GUID).
CREATE TABLE FP_CONTRACT (
  GUID            VARCHAR2(32) PRIMARY KEY,
  ID_CLIENT       INTEGER NOT NULL REFERENCES CLIENT (ID),
  NUM             VARCHAR2(70) NOT NULL,
  DATE_BEGIN      DATE NOT NULL,
  DATE_END        DATE,
  SUMMA           NUMBER(14,2) NOT NULL,
  PREPAYMENT_TYPE INTEGER NOT NULL CHECK (PREPAYMENT_TYPE IN (1, 2, 3)),
  PAYMENT         NUMBER(14,2) NOT NULL,
  PAYD_SUMM       NUMBER(14,2) NOT NULL
);
CREATE INDEX IX_FP_CONTRACT_CLIENT ON FP_CONTRACT (ID_CLIENT);

CREATE TABLE FP_CONTRACT_ITEM (
  CONTRACT_GUID VARCHAR2(32) NOT NULL REFERENCES FP_CONTRACT (GUID),
  LINK_GUID     VARCHAR2(32) NOT NULL,
  PRIMARY KEY (CONTRACT_GUID, LINK_GUID)
);
