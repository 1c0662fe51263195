-- Invoices issued to clients for their servicings: which transactions each
-- invoice covers.
CREATE TABLE INVOICE (
  ID        INTEGER PRIMARY KEY,
  ID_CLIENT INTEGER NOT NULL REFERENCES CLIENT (ID),
  NUM       VARCHAR2(20) NOT NULL,
  DATEOF    DATE NOT NULL
);

CREATE TABLE INVOICE_TRN (
  ID_INVOICE INTEGER NOT NULL REFERENCES INVOICE (ID),
  ID_TRN     INTEGER NOT NULL REFERENCES TRN (ID),
  PRIMARY KEY (ID_INVOICE, ID_TRN)
);
CREATE INDEX IX_INVOICE_TRN_TRN ON INVOICE_TRN (ID_TRN);

-- A client whose fuel another client receives: its consignee.
CREATE TABLE CLIENT_CONSIGNEE (
  ID_CLIENT    INTEGER PRIMARY KEY REFERENCES CLIENT (ID),
  ID_CONSIGNEE INTEGER NOT NULL REFERENCES CLIENT (ID)
);

-- The outlet groups holding an outlet, for a client's turnover by every
-- outlet group in one pass over its servicings.
CREATE INDEX IX_POS_GROUP_ITEM_POS ON POS_GROUP_ITEM (ID_EMITENT, ID_POS, ID_GROUP);
