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

-- What a run of tax invoices does with an invoice whose sums differ from
-- the database: create it as it is, recreate the invoice and its tax
-- invoice, or make no tax invoice.
CREATE TABLE PBL_ITEMS (
  ITEM_NUMBER INTEGER PRIMARY KEY,
  ITEM_NAME   VARCHAR2(25) NOT NULL
);
INSERT INTO PBL_ITEMS (ITEM_NUMBER, ITEM_NAME) VALUES (0, 'Создать как счет');
INSERT INTO PBL_ITEMS (ITEM_NUMBER, ITEM_NAME) VALUES (1, 'Пересоздать счет и с/ф');
INSERT INTO PBL_ITEMS (ITEM_NUMBER, ITEM_NAME) VALUES (2, 'Не создавать с/ф');

CREATE VIEW V_DRZK_PBL_ITEMS AS
SELECT ITEM_NUMBER, ITEM_NAME FROM PBL_ITEMS;

INSERT INTO SETTING (NAME, VALUE) VALUES ('PBL_CHECK_UNIQUE_SF_NUM', '1');
