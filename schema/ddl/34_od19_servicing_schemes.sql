-- Servicing schemes: the terms on which a client is served for a service
-- (prepaid, on credit, within a limit, at a fixed price...). Each scheme
-- belongs to a scheme type; the schemes 4 and 7 are the fixed-price ones.
CREATE TABLE SERVICING_SCHEME_TYPE (
  ID   INTEGER PRIMARY KEY,
  NAME VARCHAR2(20) NOT NULL
);

CREATE TABLE SERVICING_SCHEME (
  ID      INTEGER PRIMARY KEY,
  NAME    VARCHAR2(20) NOT NULL,
  ID_TYPE INTEGER NOT NULL REFERENCES SERVICING_SCHEME_TYPE (ID)
);

-- The scheme of a client's contract for a service; a client and service
-- without a row are served on scheme 1.
CREATE TABLE CLIENT_SERVICING_SCHEME (
  ID_CLIENT  INTEGER NOT NULL REFERENCES CLIENT (ID),
  ID_SERVICE INTEGER NOT NULL REFERENCES SERVICE (ID),
  ID_SCHEME  INTEGER NOT NULL REFERENCES SERVICING_SCHEME (ID),
  PRIMARY KEY (ID_CLIENT, ID_SERVICE)
);
