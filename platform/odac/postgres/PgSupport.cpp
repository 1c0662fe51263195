/*
 * Supplies, as one constant string, the SQL script that gives PostgreSQL the Oracle functions and
 * date operators, with a version string beside it; nothing here runs the script. The script is
 * built in layers: ZK$ helpers come first, the "+" and "-" operators are bound to the date
 * helpers, and the functions with Oracle names use both. Once "-" between two timestamps yields a
 * number of days, code that needs an interval has to write OPERATOR(pg_catalog.-), as LAST_DAY and
 * MONTHS_BETWEEN do. Failed text conversions in TO_DATE and TO_NUMBER are raised again with
 * Oracle's error codes.
 */
#include "PgSupport.h"

// The Oracle functions are our own SQL and PL/pgSQL rather than Debian's
// orafce: orafce's functions sit in schema "oracle" with its own date type
// and NLS rules (TO_CHAR of a bare number, DATE without time, NVL over
// anyelement only), so the system's SQL would still need work around them,
// and it would be one more server package to install on every centre. The
// set below is the one the system's SQL uses, with the semantics the SQLite
// driver gives them (dates are timestamps, date arithmetic is in days).
//
// Everything is created in the centre's schema, which comes before
// pg_catalog in the session's search path: TO_DATE returns a timestamp,
// "timestamp - timestamp" gives days, SUBSTR counts from 1 as Oracle does.
const char* PgSupportVersion() { return "6"; }

// The order of the script matters: PostgreSQL normally checks the body of a LANGUAGE sql function
// when it is created, so what it calls must already exist, while PL/pgSQL bodies look up their
// tables when they run. CREATE OR REPLACE cannot change a result type or rename a parameter, so
// such a change needs a DROP FUNCTION first. Operators have no OR REPLACE form; their DO block
// ignores the duplicate error instead. That error ends the whole block, so on a schema that
// already has the first operator the statements after it are not reached.
const char* PgSupportSql() {
  // The raw string ends only at its closing delimiter, so quotes and $$ need no escaping. Some
  // results traced: 12 hours between two timestamps are 43200 / 86400 = 0.5 days. SUBSTR('ABCDE',
  // -2) starts at 5 - 2 + 1 = 4 and gives 'DE'; an empty result becomes NULL, as Oracle has no
  // empty string. TO_CHAR(-0.50) is cut to '-0.5' and then '-.5'. MONTHS_BETWEEN of 15 March and 1
  // February, both at midnight, is 1 + 14 / 31. Row address (2,3) becomes 2 * 65536 + 3 = 131075,
  // padded with zeros to 18 characters.
  return R"SQL(
-- Signatures that earlier versions declared otherwise.
DROP FUNCTION IF EXISTS SUBSTR(text, numeric, numeric);

CREATE OR REPLACE VIEW DUAL AS SELECT CAST('X' AS varchar(1)) AS DUMMY;

CREATE OR REPLACE FUNCTION NVL(a anycompatible, b anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS 'SELECT COALESCE(a, b)';
CREATE OR REPLACE FUNCTION NVL2(a anyelement, b anycompatible, c anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS 'SELECT CASE WHEN a IS NOT NULL THEN b ELSE c END';
CREATE OR REPLACE FUNCTION NVL2(a text, b anycompatible, c anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS 'SELECT CASE WHEN a IS NOT NULL THEN b ELSE c END';

-- Dates: "d + n", "d - n" and "d1 - d2" count days, as Oracle's do.
CREATE OR REPLACE FUNCTION ZK$DATE_ADD(d timestamp, n numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$SELECT d + n * interval '1 day'$$;
CREATE OR REPLACE FUNCTION ZK$DATE_ADD(n numeric, d timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$SELECT d + n * interval '1 day'$$;
CREATE OR REPLACE FUNCTION ZK$DATE_SUB(d timestamp, n numeric) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$SELECT d - n * interval '1 day'$$;
CREATE OR REPLACE FUNCTION ZK$DATE_DIFF(a timestamp, b timestamp) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$SELECT CAST(EXTRACT(EPOCH FROM (a OPERATOR(pg_catalog.-) b)) AS numeric) / 86400$$;
DO $$BEGIN
  CREATE OPERATOR + (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = ZK$DATE_ADD);
  CREATE OPERATOR + (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = ZK$DATE_ADD);
  CREATE OPERATOR - (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = ZK$DATE_SUB);
  CREATE OPERATOR - (LEFTARG = timestamp, RIGHTARG = timestamp, FUNCTION = ZK$DATE_DIFF);
EXCEPTION WHEN duplicate_function OR duplicate_object THEN NULL;
END$$;

-- GREATEST and LEAST are NULL when any argument is (the server's own skip
-- NULLs); the translation calls these.
CREATE OR REPLACE FUNCTION ZK$GREATEST(VARIADIC a anycompatiblearray) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS
  $$SELECT CASE WHEN array_position(a, NULL) IS NOT NULL THEN NULL ELSE (SELECT max(x) FROM unnest(a) x) END$$;
CREATE OR REPLACE FUNCTION ZK$LEAST(VARIADIC a anycompatiblearray) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS
  $$SELECT CASE WHEN array_position(a, NULL) IS NOT NULL THEN NULL ELSE (SELECT min(x) FROM unnest(a) x) END$$;

CREATE OR REPLACE FUNCTION SYSDATE() RETURNS timestamp
  LANGUAGE sql STABLE AS 'SELECT CAST(LOCALTIMESTAMP(0) AS timestamp)';

-- TRUNC and ROUND of dates with a format ('DD', 'MM', 'YYYY', 'Q', 'IW',
-- 'HH24', 'MI'), and of numbers to digits.
CREATE OR REPLACE FUNCTION ZK$DATE_UNIT(fmt text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  CASE upper(coalesce(fmt, 'DD'))
    WHEN 'DD', 'DDD', 'J' THEN RETURN 'day';
    WHEN 'MM', 'MON', 'MONTH', 'RM' THEN RETURN 'month';
    WHEN 'YYYY', 'YEAR', 'YYY', 'YY', 'Y', 'SYYYY' THEN RETURN 'year';
    WHEN 'Q' THEN RETURN 'quarter';
    WHEN 'IW', 'WW', 'W', 'DAY', 'DY', 'D' THEN RETURN 'week';
    WHEN 'HH', 'HH24', 'HH12' THEN RETURN 'hour';
    WHEN 'MI' THEN RETURN 'minute';
    ELSE RAISE EXCEPTION 'ORA-01898: too many precision specifiers: %', fmt;
  END CASE;
END$$;
CREATE OR REPLACE FUNCTION TRUNC(d timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$SELECT date_trunc('day', d)$$;
CREATE OR REPLACE FUNCTION TRUNC(d timestamp, fmt text) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$SELECT date_trunc(ZK$DATE_UNIT(fmt), d)$$;
CREATE OR REPLACE FUNCTION TRUNC(d date) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$SELECT CAST(d AS timestamp)$$;
CREATE OR REPLACE FUNCTION TRUNC(n double precision, digits numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$SELECT trunc(CAST(n AS numeric), CAST(digits AS integer))$$;
CREATE OR REPLACE FUNCTION TRUNC(n numeric, digits numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$SELECT trunc(n, CAST(digits AS integer))$$;
CREATE OR REPLACE FUNCTION ROUND(d timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$SELECT date_trunc('day', d + interval '12 hours')$$;
CREATE OR REPLACE FUNCTION ROUND(d timestamp, fmt text) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE u text := ZK$DATE_UNIT(fmt); t timestamp := date_trunc(u, d); nxt timestamp;
BEGIN
  nxt := t + CAST('1 ' || u AS interval);
  IF (d OPERATOR(pg_catalog.-) t) >= (nxt OPERATOR(pg_catalog.-) d) THEN RETURN nxt; END IF;
  RETURN t;
END$$;
CREATE OR REPLACE FUNCTION ROUND(n double precision, digits numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$SELECT round(CAST(n AS numeric), CAST(digits AS integer))$$;
CREATE OR REPLACE FUNCTION ROUND(n double precision) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$SELECT round(CAST(n AS numeric))$$;
CREATE OR REPLACE FUNCTION ROUND(n numeric, digits numeric) RETURNS numeric
  LANGUAGE sql IMMUTABLE AS $$SELECT round(n, CAST(digits AS integer))$$;

CREATE OR REPLACE FUNCTION ADD_MONTHS(d timestamp, n numeric) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE r timestamp := d + CAST(trunc(n) || ' months' AS interval);
BEGIN
  -- The last day of a month goes to the last day of the other month.
  IF d IS NULL OR n IS NULL THEN RETURN NULL; END IF;
  IF date_trunc('day', d) = date_trunc('month', d) + interval '1 month' - interval '1 day' THEN
    RETURN date_trunc('month', r) + interval '1 month' - interval '1 day' + (d OPERATOR(pg_catalog.-) date_trunc('day', d));
  END IF;
  RETURN r;
END$$;
CREATE OR REPLACE FUNCTION LAST_DAY(d timestamp) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS
  $$SELECT date_trunc('month', d) + interval '1 month' - interval '1 day' + (d OPERATOR(pg_catalog.-) date_trunc('day', d))$$;
CREATE OR REPLACE FUNCTION MONTHS_BETWEEN(a timestamp, b timestamp) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE months numeric := (extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b);
BEGIN
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  IF extract(day FROM a) = extract(day FROM b) OR (a = LAST_DAY(a) AND b = LAST_DAY(b))
     OR (date_trunc('day', a) = date_trunc('day', LAST_DAY(a)) AND date_trunc('day', b) = date_trunc('day', LAST_DAY(b))) THEN
    RETURN months;
  END IF;
  RETURN months + (extract(day FROM a) - extract(day FROM b)
                   + CAST(extract(epoch FROM (a OPERATOR(pg_catalog.-) date_trunc('day', a)) OPERATOR(pg_catalog.-) (b OPERATOR(pg_catalog.-) date_trunc('day', b))) AS numeric) / 86400) / 31;
END$$;

-- Texts and numbers.
CREATE OR REPLACE FUNCTION TO_DATE(s text) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF s IS NULL OR s = '' THEN RETURN NULL; END IF;
  IF s ~ '^\d{1,2}\.\d{1,2}\.\d{4}' THEN RETURN to_timestamp(s, 'DD.MM.YYYY HH24:MI:SS'); END IF;
  RETURN CAST(s AS timestamp);
EXCEPTION WHEN others THEN
  RAISE EXCEPTION 'ORA-01858: a non-numeric character was found where a numeric was expected: %', s;
END$$;
CREATE OR REPLACE FUNCTION TO_DATE(s text, fmt text) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF s IS NULL OR s = '' THEN RETURN NULL; END IF;
  RETURN CAST(to_timestamp(s, fmt) AS timestamp);
EXCEPTION WHEN others THEN
  RAISE EXCEPTION 'ORA-01858: a non-numeric character was found where a numeric was expected: %', s;
END$$;
CREATE OR REPLACE FUNCTION TO_DATE(d timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS 'SELECT d';
CREATE OR REPLACE FUNCTION TO_NUMBER(s text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF s IS NULL OR trim(s) = '' THEN RETURN NULL; END IF;
  RETURN CAST(replace(trim(s), ',', '.') AS numeric);
EXCEPTION WHEN others THEN
  RAISE EXCEPTION 'ORA-01722: invalid number: %', s;
END$$;
CREATE OR REPLACE FUNCTION TO_NUMBER(n numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS 'SELECT n';
-- A number without a format as Oracle writes it: no trailing zeros and no
-- zero before the decimal point.
CREATE OR REPLACE FUNCTION TO_CHAR(n numeric) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE s text;
BEGIN
  IF n IS NULL THEN RETURN NULL; END IF;
  s := CAST(n AS text);
  IF position('.' IN s) > 0 THEN s := rtrim(rtrim(s, '0'), '.'); END IF;
  IF s LIKE '0.%' THEN s := substr(s, 2); ELSIF s LIKE '-0.%' THEN s := '-' || substr(s, 3); END IF;
  RETURN s;
END$$;
CREATE OR REPLACE FUNCTION TO_CHAR(n double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT TO_CHAR(CAST(n AS numeric))';
CREATE OR REPLACE FUNCTION TO_CHAR(d timestamp) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$SELECT to_char(d, 'DD.MM.YYYY HH24:MI:SS')$$;
CREATE OR REPLACE FUNCTION TO_CHAR(s text) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT s';
-- G and D of a number mask are the centre's separators (a blank and a
-- comma), as the SQLite driver writes them.
CREATE OR REPLACE FUNCTION TO_CHAR(n numeric, fmt text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN fmt ~* '[GD]'
              THEN translate(pg_catalog.to_char(n, translate(fmt, 'GgDd', ',,..')), ',.', ' ,')
              ELSE pg_catalog.to_char(n, fmt) END$$;
CREATE OR REPLACE FUNCTION TO_CHAR(n integer, fmt text) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT TO_CHAR(CAST(n AS numeric), fmt)';
CREATE OR REPLACE FUNCTION TO_CHAR(n bigint, fmt text) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT TO_CHAR(CAST(n AS numeric), fmt)';
CREATE OR REPLACE FUNCTION TO_CHAR(n double precision, fmt text) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT to_char(CAST(n AS numeric), fmt)';

-- Positions and lengths in characters; a start of 0 is 1, a negative one
-- counts from the end.
-- The same signatures as pg_catalog's (found first in the search path) and
-- numeric ones for bound numbers.
CREATE OR REPLACE FUNCTION SUBSTR(s text, start integer, len integer) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE p integer := start; n integer := char_length(s);
BEGIN
  IF s IS NULL OR start IS NULL OR (len IS NOT NULL AND len < 1) THEN RETURN NULL; END IF;
  IF p = 0 THEN p := 1; ELSIF p < 0 THEN p := n + p + 1; IF p < 1 THEN RETURN NULL; END IF; END IF;
  IF len IS NULL THEN RETURN NULLIF(substring(s FROM p), ''); END IF;
  RETURN NULLIF(substring(s FROM p FOR len), '');
END$$;
CREATE OR REPLACE FUNCTION SUBSTR(s text, start integer) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT SUBSTR(s, start, CAST(NULL AS integer))';
CREATE OR REPLACE FUNCTION SUBSTR(s text, start numeric) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT SUBSTR(s, CAST(trunc(start) AS integer), CAST(NULL AS integer))';
CREATE OR REPLACE FUNCTION SUBSTR(s text, start numeric, len numeric) RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT SUBSTR(s, CAST(trunc(start) AS integer), CAST(trunc(len) AS integer))';
CREATE OR REPLACE FUNCTION INSTR(s text, sub text, start numeric DEFAULT 1, occurrence numeric DEFAULT 1)
  RETURNS integer LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE n integer := char_length(s); m integer; p integer; found integer := 0; i integer;
BEGIN
  IF s IS NULL OR sub IS NULL OR start IS NULL THEN RETURN NULL; END IF;
  m := char_length(sub);
  IF start > 0 THEN
    FOR i IN CAST(start AS integer) .. n - m + 1 LOOP
      IF substring(s FROM i FOR m) = sub THEN found := found + 1; IF found = occurrence THEN RETURN i; END IF; END IF;
    END LOOP;
  ELSIF start < 0 THEN
    p := n + CAST(start AS integer) + 1;
    IF p > n - m + 1 THEN p := n - m + 1; END IF;
    FOR i IN REVERSE p .. 1 LOOP
      IF substring(s FROM i FOR m) = sub THEN found := found + 1; IF found = occurrence THEN RETURN i; END IF; END IF;
    END LOOP;
  END IF;
  RETURN 0;
END$$;
CREATE OR REPLACE FUNCTION LPAD(s text, width numeric, fill text DEFAULT ' ') RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT NULLIF(lpad(s, CAST(width AS integer), fill), '''')';
CREATE OR REPLACE FUNCTION RPAD(s text, width numeric, fill text DEFAULT ' ') RETURNS text
  LANGUAGE sql IMMUTABLE AS 'SELECT NULLIF(rpad(s, CAST(width AS integer), fill), '''')';

-- The 18-character text key of a row (its physical address here).
CREATE OR REPLACE FUNCTION ROWIDTOCHAR(r tid) RETURNS text LANGUAGE sql IMMUTABLE AS
  $$SELECT lpad(CAST(CAST((CAST(CAST(r AS text) AS point))[0] AS bigint) * 65536
                + CAST((CAST(CAST(r AS text) AS point))[1] AS bigint) AS text), 18, '0')$$;
CREATE OR REPLACE FUNCTION ROWIDTOCHAR(r text) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT r';

-- printf('%0Nd', n) of the generated row keys.
CREATE OR REPLACE FUNCTION PRINTF(fmt text, n bigint) RETURNS text LANGUAGE sql IMMUTABLE AS
  $$SELECT CASE WHEN fmt ~ '^%0\d+d$' THEN lpad(CAST(n AS text), CAST(substring(fmt FROM 3 FOR length(fmt) - 3) AS integer), '0')
                ELSE CAST(n AS text) END$$;

CREATE OR REPLACE FUNCTION SYS_CONTEXT(ns text, name text) RETURNS text LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN upper(ns) = 'USERENV' AND upper(name) = 'SESSION_USER'
                THEN NULLIF(current_setting('zk.session_user', true), '')
              WHEN upper(ns) = 'USERENV' AND upper(name) = 'CURRENT_SCHEMA'
                THEN NULLIF(current_setting('zk.current_schema', true), '') END$$;

-- The catalogue function REQUEST('OBJECT', 'PACKAGE', name, NULL): '1'
-- when the schema holds the package, else '0'. The sources are the current
-- schema's (the first of the path; a kept plan is made again when the path
-- changes).
CREATE OR REPLACE FUNCTION REQUEST(kind text, what text, name text, extra text) RETURNS text
  LANGUAGE plpgsql STABLE AS $$
DECLARE found integer := 0;
BEGIN
  IF upper(kind) = 'OBJECT' AND upper(what) = 'PACKAGE' THEN
    SELECT COUNT(*) INTO found FROM zk$package_source s WHERE s.name = upper($3);
  END IF;
  RETURN CASE WHEN found > 0 THEN '1' ELSE '0' END;
END$$;
)SQL";
}
