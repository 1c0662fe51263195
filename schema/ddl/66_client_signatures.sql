-- Who signs for a client on its documents: its chief controller and its head
-- (the head's name also in the genitive case, and the document the head acts on).
CREATE TABLE CLIENT_SIGNATURE (
  ID_CLIENT                   INTEGER NOT NULL,
  WHO                         INTEGER NOT NULL,
  GENERAL_CONTROLLER_POSITION VARCHAR2(255),
  GENERAL_CONTROLLER_FIO      VARCHAR2(255),
  HEAD_MANAGER_POSITION       VARCHAR2(255),
  HEAD_MANAGER_FIO            VARCHAR2(255),
  HEAD_MANAGER_FIO_RP         VARCHAR2(255),
  HEAD_MANAGER_DOC            VARCHAR2(255),
  PRIMARY KEY (ID_CLIENT, WHO)
);
