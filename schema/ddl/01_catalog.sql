-- What the database keeps about itself: its schema name, the sources of its
-- packages and the definitions of its session temporary tables.

CREATE TABLE ZK$SETTING (
  NAME   VARCHAR2(40) PRIMARY KEY,
  VALUE  VARCHAR2(255)
);

CREATE TABLE ZK$PACKAGE_SOURCE (
  NAME   VARCHAR2(60) PRIMARY KEY,
  SOURCE CLOB NOT NULL
);

CREATE TABLE ZK$TEMP_TABLE (
  NAME   VARCHAR2(60) PRIMARY KEY,
  DDL    CLOB NOT NULL
);
