-- Installs the stand-in ERP objects into the current (empty) database:
--   psql -X -v ON_ERROR_STOP=1 [-v role_password=...] -f erp/db/install.sql
-- role_password is the deployment's password of role VERAN_USER; only its
-- salted hash is stored, and nothing is stored when the variable is not set.
-- Demo data is separate: demo.sql.

\set ON_ERROR_STOP 1

BEGIN;

CREATE EXTENSION IF NOT EXISTS orafce;
-- The session memory of the accounting notes (schema.sql).
CREATE EXTENSION IF NOT EXISTS plperl;

-- orafce keeps DUAL, NVL, DECODE, ... in schema oracle; it comes after
-- pg_catalog (implicitly first), so core functions keep their meaning.
DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET search_path = "$user", public, oracle', current_database()); END $$;
-- The role password travels as a bound value: bound values never reach the
-- server log of this database, whatever statement logging is on.
DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET log_parameter_max_length = 0', current_database()); END $$;
DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET log_parameter_max_length_on_error = 0', current_database()); END $$;
SET search_path = "$user", public, oracle;

\ir schema.sql
\ir routines.sql
\ir reading.sql

\if :{?role_password}
-- psql writes the password into the statement's text: no statement of the
-- rest of this transaction is logged.
SET LOCAL log_statement = 'none';
SET LOCAL log_min_duration_statement = -1;
SET LOCAL log_min_duration_sample = -1;
SET LOCAL log_min_error_statement = 'panic';
SELECT veran.define_senha_papel('VERAN_USER', :'role_password') AS role_password_stored \gset
\else
\echo 'install.sql: role_password not set; VERAN_USER has no password (SET ROLE ... IDENTIFIED BY will fail)'
\endif

COMMIT;
