-- Which clients each user may see, by tariff kind (WHO 2 firm, 3 private
-- person): a row with ACTIVE 0 hides the client from that user; a client
-- without a row is seen by every user (PARAM_PACK.GET_ACTIVE_RIGHTS).
CREATE TABLE CLIENT_RIGHT (
  ID_CHELOVEKA INTEGER NOT NULL REFERENCES EMPLOYE (ID_CHELOVEKA),
  ID_CLIENT    INTEGER NOT NULL REFERENCES CLIENT (ID),
  WHO          INTEGER NOT NULL,
  ACTIVE       INTEGER NOT NULL,
  PRIMARY KEY (ID_CHELOVEKA, ID_CLIENT, WHO)
);

-- The client dictionary (WHO 1 firm, 0 private person).
CREATE VIEW V_CLIENTS AS
SELECT c.ID, c.WHO, c.IN_WORK, c.NAME, c.PASPORT, c.ADRESS, c.DOGOVOR, c.OKPO, c.INN, c.KPP,
       c.NAME_FOR_REPORT, c.E_MAIL, c.ROWID_QUERY, c.CLIENTTYPE, c.ID_EMITENT, c.ID_FILIAL
FROM CLIENT c;
