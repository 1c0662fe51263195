-- Tax invoices of the invoicing (AdvanceDesk): what the sales book keeps of
-- each tax invoice beside its number (the buyer, the period and the sums
-- of its lines), and the stored document that the tax-document library
-- wrote (a stream beginning "BGL").
CREATE TABLE SALEBOOKITEM_DETAIL (
  ID                 INTEGER PRIMARY KEY,
  INVOICE_NUMBER_STR VARCHAR2(100),
  CLIENT_ID          INTEGER,
  BUYER_ID           INTEGER,
  BUYER_STATUS       INTEGER,
  INN                VARCHAR2(30),
  KPP                VARCHAR2(20),
  BEGIN_DATE         DATE,
  END_DATE           DATE,
  S_4                NUMERIC(18, 2),
  S_5A               NUMERIC(18, 2),
  S_5B               NUMERIC(18, 2),
  REPORT             CLOB
);

-- The recreation choices of a run: per invoice whether its tax invoice is
-- made anew (kept under the session that wrote them).
CREATE TABLE PBL_UPDATE_CHOICE (
  SESSION_ID INTEGER NOT NULL,
  CHOICE_KEY VARCHAR2(30) NOT NULL,
  ITEM_ID    INTEGER NOT NULL,
  P_UPDATE   INTEGER NOT NULL,
  PRIMARY KEY (SESSION_ID, CHOICE_KEY, ITEM_ID)
);

INSERT INTO SETTING (NAME, VALUE) VALUES ('PBL_CHECK_UNIQUE_SF_NUM', '1');
