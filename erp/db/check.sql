-- Behaviour checks of the stand-in ERP database. Run in a database made by
-- install.sql + demo.sql, as a superuser (it switches session users):
--   scripts/erp-db psql -q -f erp/db/check.sql
-- Everything happens in one transaction that is rolled back (roles made here
-- included), except the plan checks at the end, which add 200 000 gaugings,
-- vacuum, and delete them again. Prints failing checks, then "N passed, N failed"; exits non-zero
-- when a check fails.

\set ON_ERROR_STOP 1
\pset format unaligned
\pset tuples_only on
\pset pager off
-- Only the report at the end is printed.
\o /dev/null

CREATE TEMP TABLE check_result (seq serial, name text NOT NULL, ok boolean, detail text);
GRANT ALL ON check_result, check_result_seq_seq TO PUBLIC;

CREATE FUNCTION pg_temp.expect(name text, ok boolean, detail text DEFAULT NULL) RETURNS void
LANGUAGE sql AS $$
    INSERT INTO check_result (name, ok, detail) VALUES (name, ok, detail)
$$;

CREATE FUNCTION pg_temp.expect_eq(name text, actual text, expected text) RETURNS void
LANGUAGE sql AS $$
    SELECT pg_temp.expect(name, actual IS NOT DISTINCT FROM expected,
                          format('expected %L, got %L', expected, actual))
$$;

-- Runs a statement and returns what a client would show for its error:
-- the message alone, or with the DETAIL line; NULL when it succeeds.
CREATE FUNCTION pg_temp.error_of(statement text, with_detail boolean DEFAULT false) RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    message text;
    detail text;
BEGIN
    EXECUTE statement;
    RETURN NULL;
EXCEPTION WHEN others THEN
    GET STACKED DIAGNOSTICS message = MESSAGE_TEXT, detail = PG_EXCEPTION_DETAIL;
    IF with_detail AND detail <> '' THEN
        RETURN format(E'ERROR:  %s\nDETAIL:  %s', message, detail);
    END IF;
    RETURN message;
END
$$;

CREATE FUNCTION pg_temp.sqlstate_of(statement text) RETURNS text
LANGUAGE plpgsql AS $$
BEGIN
    EXECUTE statement;
    RETURN NULL;
EXCEPTION WHEN others THEN
    RETURN SQLSTATE;
END
$$;

BEGIN;

-- ---------------------------------------------------------------- session company

SELECT pg_temp.expect_eq('get_empresa is NULL before any set_empresa',
                         veran.pkg_veran__get_empresa()::text, NULL);
SELECT veran.pkg_veran__set_empresa(2);
SELECT pg_temp.expect_eq('set_empresa(2) then get_empresa', veran.pkg_veran__get_empresa()::text, '2');
SELECT veran.pkg_veran__set_empresa(3);
SELECT pg_temp.expect_eq('set_empresa replaces the company', veran.pkg_veran__get_empresa()::text, '3');
SELECT veran.pkg_veran__set_empresa(NULL);
SELECT pg_temp.expect_eq('set_empresa(NULL) clears it', veran.pkg_veran__get_empresa()::text, NULL);

-- ---------------------------------------------------------------- users and companies

CREATE ROLE operador_consulta LOGIN;
CREATE ROLE conferente_filial LOGIN;
-- An ordinary login: NOINHERIT and member of no role; veran_user only through its password.
CREATE ROLE check_login LOGIN NOINHERIT;

-- (user, no_insert, no_update, no_delete, may use 1, 2, 3, 999)
CREATE TEMP TABLE permission_case (usuario text, no_insert int, no_update int, no_delete int,
                                   empresa_1 int, empresa_2 int, empresa_3 int, empresa_999 int);
INSERT INTO permission_case VALUES
    ('postgres',          0, 0, 0,  1, 1, 1, 0),   -- no rows: everything, existing companies only
    ('operador_consulta', 1, 1, 1,  1, 1, 1, 0),
    ('conferente_filial', 0, 0, 1,  0, 1, 1, 0);   -- listed companies only
GRANT SELECT ON permission_case TO PUBLIC;

CREATE FUNCTION pg_temp.check_permissions(usuario text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    c permission_case;
BEGIN
    SELECT * INTO STRICT c FROM permission_case p WHERE p.usuario = check_permissions.usuario;
    EXECUTE format('SET SESSION AUTHORIZATION %I', usuario);
    PERFORM pg_temp.expect_eq(usuario || ': session_user', session_user::text, usuario);
    PERFORM pg_temp.expect_eq(usuario || ': get_no_insert', veran.pkg_veran__get_no_insert()::text, c.no_insert::text);
    PERFORM pg_temp.expect_eq(usuario || ': get_no_update', veran.pkg_veran__get_no_update()::text, c.no_update::text);
    PERFORM pg_temp.expect_eq(usuario || ': get_no_delete', veran.pkg_veran__get_no_delete()::text, c.no_delete::text);
    PERFORM pg_temp.expect_eq(usuario || ': permissao_empresa(1)', veran.permissao_empresa(1)::text, c.empresa_1::text);
    PERFORM pg_temp.expect_eq(usuario || ': permissao_empresa(2)', veran.permissao_empresa(2)::text, c.empresa_2::text);
    PERFORM pg_temp.expect_eq(usuario || ': permissao_empresa(3)', veran.permissao_empresa(3)::text, c.empresa_3::text);
    PERFORM pg_temp.expect_eq(usuario || ': permissao_empresa(999)', veran.permissao_empresa(999)::text, c.empresa_999::text);
    PERFORM pg_temp.expect_eq(usuario || ': permissao_empresa(NULL)', veran.permissao_empresa(NULL)::text, '0');
    RESET SESSION AUTHORIZATION;
END
$$;

SELECT pg_temp.check_permissions(usuario) FROM permission_case;

-- The flags follow the login, not the role set with SET ROLE.
GRANT veran_user TO operador_consulta;
SET SESSION AUTHORIZATION operador_consulta;
SET ROLE veran_user;
SELECT pg_temp.expect_eq('flags still those of the login after SET ROLE',
                         veran.pkg_veran__get_no_insert()::text, '1');
RESET ROLE;
RESET SESSION AUTHORIZATION;

-- ---------------------------------------------------------------- NLS

SELECT veran.set_nls_parameters();
SELECT pg_temp.expect_eq('set_nls_parameters reads dates day first', '05/03/2024'::date::text, '2024-03-05');
SELECT pg_temp.expect_eq('to_char of a number writes the decimal comma by default', to_char(-16.5), '-16,5');
SELECT pg_temp.expect_eq('to_char of a double too', to_char(2.5::float8), '2,5');
SELECT set_config('veran.nls_numeric_characters', '.,', false);
SELECT pg_temp.expect_eq('to_char follows the session''s numeric characters', to_char(-16.5), '-16.5');
SELECT set_config('veran.nls_numeric_characters', '', false);
SELECT pg_temp.expect_eq('to_char with a format stays the core one', to_char(1234.5, 'FM9999.0'), '1234.5');

-- ---------------------------------------------------------------- equipment description

INSERT INTO veran_fro.equipamento (codigo_equipamento, numero_placa, codigo_proprietario, descricao)
VALUES (9001, 'TST-0001', 1, 'SEM MODELO');
SELECT pg_temp.expect_eq('descricao_equipamento: plate, description, model',
                         veran_fro.descricao_equipamento(2),
                         'BCK-7710 - SEMIRREBOQUE FRIGORÍFICO 3 EIXOS RANDON SR FG 3E');
SELECT pg_temp.expect_eq('descricao_equipamento without model', veran_fro.descricao_equipamento(9001),
                         'TST-0001 - SEM MODELO');
SELECT pg_temp.expect_eq('descricao_equipamento of an unknown equipment', veran_fro.descricao_equipamento(-1), NULL);
SELECT pg_temp.expect('descricao_equipamento longer than 30 characters for some demo rows',
                      (SELECT count(*) FROM veran_fro.equipamento e
                        WHERE length(veran_fro.descricao_equipamento(e.codigo_equipamento)) > 30) > 0);

-- ---------------------------------------------------------------- error texts

-- Real errors, passed through mensagem_erro as the message alone and as the
-- client shows it (with DETAIL).
CREATE TEMP TABLE error_case (name text, statement text, expected text, expected_with_detail text);
INSERT INTO error_case VALUES
    ('division by zero',
     'SELECT 1 / 0',
     'Divisão por zero.', 'Divisão por zero.'),
    ('not-null column',
     'INSERT INTO veran_fro.equipamento_ctl_temperatura (id_equipamento_ctl_temperatura, codigo_empresa, codigo_equipamento, tipo_equipamento, sequencial_transportadora) VALUES (9001, 1, 1, 1, 1)',
     'Campo obrigatório não informado: DATA_CONFERENCIA.',
     'Campo obrigatório não informado: DATA_CONFERENCIA.'),
    ('duplicate key',
     'INSERT INTO veran_fis.empresa (codigo_empresa, razao_social) VALUES (1, ''Duplicada'')',
     'Registro já cadastrado (restrição EMPRESA_PKEY).',
     'Registro já cadastrado: CODIGO_EMPRESA = 1 (restrição EMPRESA_PKEY).'),
    ('foreign key on insert',
     'INSERT INTO veran_fro.equipamento_ctl_temperatura (id_equipamento_ctl_temperatura, codigo_empresa, codigo_equipamento, tipo_equipamento, data_conferencia, sequencial_transportadora) VALUES (9001, 1, 999, 1, localtimestamp, 1)',
     'Valor informado não existe no cadastro relacionado (restrição EQUIPAMENTO_CTL_TEMPERATURA_CODIGO_EQUIPAMENTO_FKEY).',
     'Valor 999 informado em CODIGO_EQUIPAMENTO não existe no cadastro de EQUIPAMENTO (restrição EQUIPAMENTO_CTL_TEMPERATURA_CODIGO_EQUIPAMENTO_FKEY).'),
    ('foreign key on update',
     'UPDATE veran_fro.equipamento SET codigo_proprietario = 77 WHERE codigo_equipamento = 1',
     'Valor informado não existe no cadastro relacionado (restrição EQUIPAMENTO_CODIGO_PROPRIETARIO_FKEY).',
     'Valor 77 informado em CODIGO_PROPRIETARIO não existe no cadastro de PROPRIETARIO (restrição EQUIPAMENTO_CODIGO_PROPRIETARIO_FKEY).'),
    ('referenced row deleted',
     'DELETE FROM veran_fro.equipamento WHERE codigo_equipamento = 2',
     'Registro de EQUIPAMENTO não pode ser excluído ou alterado: há registros dependentes em PARAMETRO_EQUIPAMENTO (restrição PARAMETRO_EQUIPAMENTO_CODIGO_EQUIPAMENTO_FKEY).',
     'Registro de EQUIPAMENTO não pode ser excluído ou alterado: há registros dependentes em PARAMETRO_EQUIPAMENTO (restrição PARAMETRO_EQUIPAMENTO_CODIGO_EQUIPAMENTO_FKEY).'),
    ('referenced key changed',
     'UPDATE veran_ven.transportadora SET sequencial_transportadora = 50 WHERE sequencial_transportadora = 5',
     'Registro de TRANSPORTADORA não pode ser excluído ou alterado: há registros dependentes em EQUIPAMENTO_CTL_TEMPERATURA (restrição EQUIPAMENTO_CTL_TEMPERATURA_SEQUENCIAL_TRANSPORTADORA_FKEY).',
     NULL),
    ('value too long',
     'UPDATE veran_fro.proprietario SET nome = repeat(''x'', 61) WHERE codigo_proprietario = 1',
     'Valor maior que o tamanho permitido (60 caracteres).', NULL),
    ('check constraint',
     'UPDATE veran_fro.equipamento SET ativo_inativo = ''X'' WHERE codigo_equipamento = 1',
     'Valor inválido (restrição EQUIPAMENTO_ATIVO_INATIVO_CHECK).', NULL);

SELECT pg_temp.expect_eq('mensagem_erro: ' || name,
                         veran.pkg_erro__mensagem_erro(pg_temp.error_of(statement)), expected)
  FROM error_case;
SELECT pg_temp.expect_eq('mensagem_erro with DETAIL: ' || name,
                         veran.pkg_erro__mensagem_erro(pg_temp.error_of(statement, true)), expected_with_detail)
  FROM error_case
 WHERE expected_with_detail IS NOT NULL;

SELECT pg_temp.expect_eq('mensagem_erro leaves unknown texts as they are',
                         veran.pkg_erro__mensagem_erro('ORA-20001: Placa já aferida hoje'),
                         'ORA-20001: Placa já aferida hoje');
SELECT pg_temp.expect_eq('mensagem_erro(NULL)', veran.pkg_erro__mensagem_erro(NULL), NULL);

-- ---------------------------------------------------------------- accounting inconsistencies

CREATE TEMP TABLE recorded_before AS SELECT count(*) AS n FROM veran_fis.inconsistencia_contabilizacao;
-- Rows of another live session: a live server process stands for it.
CREATE TEMP TABLE outro_processo AS
SELECT format('%s.%s', a.pid, to_char(a.backend_start, 'YYYYMMDDHH24MISSUS')) AS processo
  FROM pg_stat_activity a WHERE a.pid <> pg_backend_pid() ORDER BY a.pid LIMIT 1;
INSERT INTO veran_fis.inconsistencia_pendente (sessao, processo, codigo_empresa, data, chave, especie, documento, descricao_erro)
SELECT 'outra-sessao', processo, 1, current_date, 1, 'NF-e', '1', 'de outra sessão' FROM outro_processo;
INSERT INTO veran_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES
    (1, current_date, 10, 'NF-e', '000.000.010', 'primeira'),
    (2, current_date, 11, 'CT-e', '000.000.011', 'segunda');
SELECT veran_fis.pkg_inconsistencia_contabil__grava_inconsistencia();
SELECT pg_temp.expect_eq('grava_inconsistencia records the session''s pending rows',
       (SELECT string_agg(descricao_erro, ',' ORDER BY id_inconsistencia)
          FROM veran_fis.inconsistencia_contabilizacao
         WHERE id_inconsistencia > 0 AND chave IN (10, 11)), 'primeira,segunda');
SELECT pg_temp.expect_eq('grava_inconsistencia adds exactly those rows',
       ((SELECT count(*) FROM veran_fis.inconsistencia_contabilizacao) - (SELECT n FROM recorded_before))::text, '2');
SELECT veran_fis.pkg_inconsistencia_contabil__grava_inconsistencia();
SELECT pg_temp.expect_eq('a second grava_inconsistencia records nothing again',
       ((SELECT count(*) FROM veran_fis.inconsistencia_contabilizacao) - (SELECT n FROM recorded_before))::text, '2');
INSERT INTO veran_fis.inconsistencia_pendente (codigo_empresa, data, descricao_erro)
VALUES (3, current_date, 'descartada');
SELECT veran_fis.pkg_inconsistencia_contabil__zera_inconsistencia();
SELECT veran_fis.pkg_inconsistencia_contabil__grava_inconsistencia();
SELECT pg_temp.expect_eq('zera_inconsistencia discards the session''s pending rows',
       ((SELECT count(*) FROM veran_fis.inconsistencia_contabilizacao) - (SELECT n FROM recorded_before))::text, '2');
SELECT pg_temp.expect_eq('another session''s pending rows are left alone',
       (SELECT string_agg(descricao_erro, ',') FROM veran_fis.inconsistencia_pendente), 'de outra sessão');

-- The online accounting check: what it notes survives the failure of its own
-- statement (here a subtransaction that error_of rolls back), as Oracle's
-- package state survives a failed statement.
CREATE TEMP TABLE ctb_before AS SELECT count(*) AS n FROM veran_fis.inconsistencia_contabilizacao;
SELECT pg_temp.expect('rejeita_contabilizacao raises an error naming CTB_ONLINE',
       position('CTB_ONLINE' IN pg_temp.error_of($s$DO $b$ BEGIN
           PERFORM veran_fis.pkg_inconsistencia_contabil__anota_inconsistencia(1, current_date, 20, 'NF-e', '000.000.020', 'conta 312 sem cadastro');
           PERFORM veran_fis.pkg_inconsistencia_contabil__anota_inconsistencia(2, current_date, 21, 'CT-e', NULL, 'centro de custo inativo');
           PERFORM veran_fis.pkg_inconsistencia_contabil__rejeita_contabilizacao('000.000.020');
       END $b$$s$)) > 0);
SELECT veran_fis.pkg_inconsistencia_contabil__grava_inconsistencia();
SELECT pg_temp.expect_eq('notes of a failed statement are recorded by grava_inconsistencia, in order',
       (SELECT string_agg(concat_ws('|', codigo_empresa, chave, especie, documento, descricao_erro), ',' ORDER BY id_inconsistencia)
          FROM veran_fis.inconsistencia_contabilizacao WHERE chave IN (20, 21)),
       '1|20|NF-e|000.000.020|conta 312 sem cadastro,2|21|CT-e|centro de custo inativo');
CREATE TEMP TABLE ctb_recorded AS SELECT count(*) AS n FROM veran_fis.inconsistencia_contabilizacao;
SELECT veran_fis.pkg_inconsistencia_contabil__grava_inconsistencia();
SELECT pg_temp.expect_eq('grava_inconsistencia takes the notes: a second one records none',
       ((SELECT count(*) FROM veran_fis.inconsistencia_contabilizacao) - (SELECT n FROM ctb_recorded))::text, '0');
SELECT pg_temp.error_of($s$DO $b$ BEGIN
           PERFORM veran_fis.pkg_inconsistencia_contabil__anota_inconsistencia(1, current_date, 22, 'NF-e', '22', 'descartada');
           PERFORM veran_fis.pkg_inconsistencia_contabil__rejeita_contabilizacao('22');
       END $b$$s$);
SELECT veran_fis.pkg_inconsistencia_contabil__zera_inconsistencia();
SELECT veran_fis.pkg_inconsistencia_contabil__grava_inconsistencia();
SELECT pg_temp.expect_eq('zera_inconsistencia discards the notes too',
       ((SELECT count(*) FROM veran_fis.inconsistencia_contabilizacao) - (SELECT n FROM ctb_before))::text, '2');
SELECT pg_temp.expect('anota_inconsistencia refuses an unknown company, a missing date or description',
       pg_temp.error_of(statement) LIKE 'ORA-20901:%')
  FROM (VALUES ($$SELECT veran_fis.pkg_inconsistencia_contabil__anota_inconsistencia(99, current_date, 1, 'x', 'x', 'x')$$),
               ($$SELECT veran_fis.pkg_inconsistencia_contabil__anota_inconsistencia(1, NULL, 1, 'x', 'x', 'x')$$),
               ($$SELECT veran_fis.pkg_inconsistencia_contabil__anota_inconsistencia(1, current_date, 1, 'x', 'x', '')$$)) AS c(statement);

-- ---------------------------------------------------------------- role password

SELECT veran.define_senha_papel('VERAN_USER', 'CHECKPASSWORD0123456789ABCDEF');
SELECT pg_temp.expect_eq('verifica_senha_papel accepts the password',
       pg_temp.error_of($$SELECT veran.verifica_senha_papel('VERAN_USER', 'CHECKPASSWORD0123456789ABCDEF')$$), NULL);
SELECT pg_temp.expect_eq('verifica_senha_papel: role name in any case',
       pg_temp.error_of($$SELECT veran.verifica_senha_papel('veran_user', 'CHECKPASSWORD0123456789ABCDEF')$$), NULL);

-- (case, statement, password that must not show)
CREATE TEMP TABLE password_case (name text, statement text, secret text);
INSERT INTO password_case VALUES
    ('wrong password', $$SELECT veran.verifica_senha_papel('VERAN_USER', 'WRONGPASSWORDXYZ')$$, 'WRONGPASSWORDXYZ'),
    ('right password, other case', $$SELECT veran.verifica_senha_papel('VERAN_USER', 'checkpassword0123456789abcdef')$$, 'checkpassword0123456789abcdef'),
    ('empty password', $$SELECT veran.verifica_senha_papel('VERAN_USER', '')$$, NULL),
    ('missing password', $$SELECT veran.verifica_senha_papel('VERAN_USER', NULL)$$, NULL);
SELECT pg_temp.expect_eq('verifica_senha_papel rejects: ' || name, pg_temp.error_of(statement),
                         'ORA-01979: senha ausente ou inválida para o papel VERAN_USER'),
       pg_temp.expect_eq('verifica_senha_papel sqlstate: ' || name, pg_temp.sqlstate_of(statement), '28P01')
  FROM password_case;
SELECT pg_temp.expect('wrong password not in the error text or detail',
                      position(secret IN pg_temp.error_of(statement, true)) = 0)
  FROM password_case WHERE secret IS NOT NULL;
SELECT pg_temp.expect_eq('verifica_senha_papel rejects a role without a password',
       pg_temp.error_of($$SELECT veran.verifica_senha_papel('OUTRO_PAPEL', 'X')$$),
       'ORA-01979: senha ausente ou inválida para o papel OUTRO_PAPEL');
SELECT pg_temp.expect('only a salted hash is stored',
                      hash <> sha256(convert_to('CHECKPASSWORD0123456789ABCDEF', 'UTF8'))
                      AND position(convert_to('CHECKPASSWORD', 'UTF8') IN hash) = 0
                      AND length(sal) = 16)
  FROM veran.senha_papel WHERE papel = 'VERAN_USER';
CREATE TEMP TABLE salt_before AS SELECT sal FROM veran.senha_papel WHERE papel = 'VERAN_USER';
SELECT veran.define_senha_papel('VERAN_USER', 'CHECKPASSWORD0123456789ABCDEF');
SELECT pg_temp.expect('setting the same password again uses a new salt',
                      (SELECT sal FROM veran.senha_papel WHERE papel = 'VERAN_USER') <> (SELECT sal FROM salt_before));

-- ---------------------------------------------------------------- hand-over rows

-- Each session sees, takes and deletes only the rows of its own key; rows no
-- session can reach any more go when a session writes.
INSERT INTO veran.veran_session_linha (sessao, processo, name, c_value)
SELECT 'outra', processo, '*BDE*LANGUAGE', '3' FROM outro_processo                       -- another live session
UNION ALL SELECT 'antiga', '1.20000101000000000000', '*BDE*USER NAME', 'antigo'          -- a process long ended
UNION ALL SELECT 'anterior', veran.processo_atual(), '*BDE*SERVER NAME', 'antes do reset'; -- this process, reset since
SELECT pg_temp.expect_eq('rows no session can reach are cleaned when a session writes',
       (SELECT string_agg(c_value, ',') FROM veran.veran_session_linha), '3');
INSERT INTO veran.veran_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '1', 1), ('HOST', 'x', 2);
SELECT pg_temp.expect_eq('a session sees only its own hand-over rows',
       (SELECT string_agg(name || '=' || c_value, ',' ORDER BY name) FROM veran.veran_session), '*BDE*LANGUAGE=1,HOST=x');
DELETE FROM veran.veran_session WHERE name LIKE '*BDE*%';
SELECT pg_temp.expect_eq('deleting takes only its own rows',
       (SELECT string_agg(name || '=' || c_value, ',' ORDER BY name) FROM veran.veran_session_linha), '*BDE*LANGUAGE=3,HOST=x');
DELETE FROM veran.veran_session;
DELETE FROM veran.veran_session_linha WHERE sessao = 'outra';

-- ---------------------------------------------------------------- private to the session

-- Another live session's hand-over row and pending note, under its key, beside
-- rows of this session's own.
INSERT INTO veran.veran_session_linha (sessao, processo, name, c_value, n_value)
SELECT 'chave-de-outra', processo, '*BDE*PASSWORD', 'segredo-de-outra', 1 FROM outro_processo;
INSERT INTO veran_fis.inconsistencia_pendente (sessao, processo, codigo_empresa, data, descricao_erro)
SELECT 'chave-de-outra', processo, 1, current_date, 'segredo-de-outra' FROM outro_processo;
INSERT INTO veran.veran_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', 'minha', 1);
CREATE TEMP TABLE sessao_propria AS
SELECT current_setting('veran.sessao') AS token, veran.sessao_atual() AS chave;
CREATE TEMP TABLE check_seen (t text);
GRANT SELECT ON sessao_propria TO PUBLIC;
GRANT ALL ON check_seen TO PUBLIC;
-- Shows (keeps) whatever it is given; cheaper than any filter.
CREATE FUNCTION pg_temp.mostra(VARIADIC t text[]) RETURNS boolean
LANGUAGE plpgsql COST 0.0000001 AS $$
BEGIN
    INSERT INTO check_seen VALUES (array_to_string(t, ','));
    RETURN true;
END
$$;

-- Another login with the role (a member since the flags' check above).
SET SESSION AUTHORIZATION operador_consulta;
SET ROLE veran_user;
SET enable_indexscan = off;
SET enable_bitmapscan = off;
SELECT count(*) FROM veran.veran_session WHERE pg_temp.mostra(name, c_value);
SELECT count(*) FROM veran.veran_session_linha l WHERE pg_temp.mostra(l::text);
SELECT count(*) FROM veran_fis.inconsistencia_pendente p WHERE pg_temp.mostra(p::text);
SELECT pg_temp.expect('a function of its own, run before any filter with index scans off, sees no row of another session',
       NOT EXISTS (SELECT 1 FROM check_seen WHERE t LIKE '%segredo%'),
       (SELECT string_agg(t, '; ') FROM check_seen));
WITH changed AS (UPDATE veran.veran_session_linha SET c_value = 'mudado' WHERE sessao = 'chave-de-outra' RETURNING 1),
     deleted AS (DELETE FROM veran_fis.inconsistencia_pendente WHERE descricao_erro LIKE 'segredo%' RETURNING 1)
SELECT pg_temp.expect_eq('no row of another session is changed or deleted',
       ((SELECT count(*) FROM changed) + (SELECT count(*) FROM deleted))::text, '0');
SELECT pg_temp.expect_eq('no row is added under another session''s key: ' || statement, pg_temp.sqlstate_of(statement), '42501')
  FROM (VALUES ($$INSERT INTO veran.veran_session_linha (sessao, name) VALUES ('chave-de-outra', '*BDE*LANGUAGE')$$),
               ($$INSERT INTO veran_fis.inconsistencia_pendente (sessao, codigo_empresa, data, descricao_erro) VALUES ('chave-de-outra', 1, current_date, 'forjada')$$)) c(statement);
-- A key read from a row (its hash of the token) is no token: set as one, it opens no row.
SELECT set_config('veran.sessao', chave, false) FROM sessao_propria;
SELECT pg_temp.expect_eq('a key read from a row opens nothing, not even its own session''s rows',
       (SELECT count(*) FROM veran.veran_session)::text, '0');
-- Nor is a token the client chooses (or one stolen from another session): the
-- server makes its own.
SET veran.sessao = 'escolhida';
SELECT pg_temp.expect('a token set by the client is replaced by one the server makes',
       veran.sessao_atual() <> encode(sha256('escolhida'), 'hex') AND current_setting('veran.sessao') <> 'escolhida');
RESET enable_indexscan;
RESET enable_bitmapscan;
RESET ROLE;
RESET SESSION AUTHORIZATION;
SELECT pg_temp.expect_eq('the other session''s rows are untouched',
       (SELECT string_agg(c_value, ',') FROM veran.veran_session_linha WHERE sessao = 'chave-de-outra')
       || '|' || (SELECT string_agg(descricao_erro, ',') FROM veran_fis.inconsistencia_pendente WHERE sessao = 'chave-de-outra'),
       'segredo-de-outra|segredo-de-outra');

-- The server keeps no values of these columns in its statistics.
ANALYZE veran.veran_session_linha, veran_fis.inconsistencia_pendente;
SELECT pg_temp.expect('ANALYZE keeps no values of the session rows',
       NOT EXISTS (SELECT 1 FROM pg_stats WHERE tablename IN ('veran_session_linha', 'inconsistencia_pendente')));

DELETE FROM veran.veran_session_linha WHERE sessao = 'chave-de-outra';
DELETE FROM veran_fis.inconsistencia_pendente WHERE sessao = 'chave-de-outra';

-- ---------------------------------------------------------------- role veran_user

-- (statement, allowed after SET ROLE veran_user)
CREATE TEMP TABLE grant_case (statement text, allowed boolean);
INSERT INTO grant_case VALUES
    ('SELECT count(*) FROM veran_fro.equipamento_ctl_temperatura', true),
    ($$INSERT INTO veran_fro.equipamento_ctl_temperatura (id_equipamento_ctl_temperatura, codigo_empresa, codigo_equipamento, tipo_equipamento, data_conferencia, sequencial_transportadora, temperatura_veiculo) VALUES (nextval('veran_fro.sq_equipamento_ctl_temperatura'), 1, 1, 2, localtimestamp(0), 1, -18)$$, true),
    ('UPDATE veran_fro.equipamento_ctl_temperatura SET observacao = ''ok'' WHERE id_equipamento_ctl_temperatura = 1', true),
    ('DELETE FROM veran_fro.equipamento_ctl_temperatura WHERE id_equipamento_ctl_temperatura = 2', true),
    ('SELECT count(*) FROM veran_rh.v_funcionario_ativo', true),
    ('SELECT length(logotipo) FROM veran_fis.empresa', true),
    ($$INSERT INTO veran.veran_session (name, c_value) VALUES ('*BDE*LANGUAGE', 'PT')$$, true),
    ('SELECT count(*) FROM veran_ven.parametros, veran_ven.parametro_equipamento, veran_ven.transportadora, veran_fro.proprietario', true),
    ('SELECT veran_fis.pkg_inconsistencia_contabil__grava_inconsistencia()', true),
    ($$SELECT veran_fis.pkg_inconsistencia_contabil__anota_inconsistencia(1, current_date, 1, 'NF-e', '1', 'x')$$, true),
    ('SELECT veran_fis.pkg_inconsistencia_contabil__zera_inconsistencia()', true),
    ('SELECT veran.pkg_veran__get_no_insert() + veran.permissao_empresa(1)', true),
    ('SELECT count(*) FROM veran.permissao_usuario', true),
    ('SELECT count(*) FROM veran.senha_papel', false),
    ($$SELECT veran.define_senha_papel('VERAN_USER', 'X')$$, false),
    ($$INSERT INTO veran.permissao_usuario (usuario) VALUES ('intruso')$$, false);
GRANT SELECT ON grant_case TO PUBLIC;

SET SESSION AUTHORIZATION check_login;
SELECT pg_temp.expect_eq('without the role the login reads nothing',
       pg_temp.sqlstate_of('SELECT count(*) FROM veran_fro.equipamento_ctl_temperatura'), '42501');
SELECT pg_temp.expect_eq('without its password the login cannot set the role',
       pg_temp.sqlstate_of('SET ROLE veran_user'), '42501');
SELECT pg_temp.expect_eq('a wrong password does not open the role',
       pg_temp.sqlstate_of($$SELECT veran.verifica_senha_papel('VERAN_USER', 'WRONGPASSWORDXYZ')$$)
       || ' ' || pg_temp.sqlstate_of('SET ROLE veran_user'), '28P01 42501');
SELECT pg_temp.expect_eq('the hand-over rows are open to the login before the role',
       pg_temp.error_of($$INSERT INTO veran.veran_session (name, c_value) VALUES ('*BDE*LANGUAGE', 'PT');
                          DELETE FROM veran.veran_session WHERE name = '*BDE*LANGUAGE'$$), NULL);
SELECT pg_temp.expect_eq('any login may check a role password',
       pg_temp.error_of($$SELECT veran.verifica_senha_papel('VERAN_USER', 'CHECKPASSWORD0123456789ABCDEF')$$), NULL);
SET ROLE veran_user;
-- What a commit does to the membership the password opened.
SET CONSTRAINTS veran.papel_aberto_fecha IMMEDIATE;
SELECT pg_temp.expect('the password opened the role until its transaction ended; the role stays set',
                      NOT pg_has_role('check_login', 'veran_user', 'MEMBER') AND current_user = 'veran_user'
                      AND session_user = 'check_login');
SET CONSTRAINTS veran.papel_aberto_fecha DEFERRED;
SELECT pg_temp.expect_eq(CASE WHEN allowed THEN 'veran_user may: ' ELSE 'veran_user may not: ' END || left(statement, 60),
                         pg_temp.sqlstate_of(statement),
                         CASE WHEN allowed THEN NULL ELSE '42501' END)
  FROM grant_case;
RESET ROLE;
SELECT pg_temp.expect_eq('once reset, the role needs its password again',
       pg_temp.sqlstate_of('SET ROLE veran_user'), '42501');
RESET SESSION AUTHORIZATION;

-- ---------------------------------------------------------------- read login

-- A read login as a deployment makes it: a member of veran_leitura, inheriting.
CREATE ROLE check_leitor LOGIN INHERIT IN ROLE veran_leitura;

-- (statement, allowed to the read login)
CREATE TEMP TABLE read_case (statement text, allowed boolean);
INSERT INTO read_case VALUES
    ('SELECT count(*) FROM veran_fro.equipamento_ctl_temperatura', true),
    ('SELECT count(*) FROM veran_fro.equipamento, veran_fro.proprietario', true),
    ('SELECT length(logotipo) FROM veran_fis.empresa', true),
    ('SELECT count(*) FROM veran_ven.parametros, veran_ven.parametro_equipamento, veran_ven.transportadora', true),
    ('SELECT count(*) FROM veran_rh.funcionario, veran_rh.v_funcionario_ativo', true),
    ('SELECT count(*) FROM veran_fis.inconsistencia_contabilizacao', true),
    ('DELETE FROM veran_fis.inconsistencia_contabilizacao', false),
    ('SELECT veran_fro.descricao_equipamento(1), veran.permissao_empresa(1), veran.pkg_veran__get_empresa()', true),
    ('SELECT veran.pkg_veran__get_no_insert() + veran.pkg_veran__get_no_update() + veran.pkg_veran__get_no_delete()', true),
    ($$SELECT veran.pkg_erro__mensagem_erro('division by zero')$$, true),
    ('UPDATE veran_fro.equipamento_ctl_temperatura SET observacao = ''x'' WHERE id_equipamento_ctl_temperatura = 1', false),
    ('DELETE FROM veran_fro.equipamento WHERE codigo_equipamento = -1', false),
    ($$SELECT nextval('veran_fro.sq_equipamento_ctl_temperatura')$$, false),
    ('SELECT count(*) FROM veran.senha_papel', false),
    ('SELECT count(*) FROM veran.papel_aberto', false),
    ('SELECT count(*) FROM veran.permissao_usuario', false),
    ($$SELECT veran.define_senha_papel('VERAN_USER', 'X')$$, false);
GRANT SELECT ON read_case TO PUBLIC;

SELECT pg_temp.expect('veran_leitura reads with read-only transactions by default',
                      EXISTS (SELECT 1 FROM pg_db_role_setting s JOIN pg_roles r ON r.oid = s.setrole
                               WHERE r.rolname = 'veran_leitura' AND s.setdatabase = 0
                                 AND 'default_transaction_read_only=on' = ANY (s.setconfig)));
-- The rows of a session (hand-over rows, pending inconsistencies) are kept to
-- their session by their own rules, whoever reads; the read role adds no right to them.
SELECT pg_temp.expect('veran_leitura is granted nothing on ' || t::text,
                      NOT EXISTS (SELECT 1 FROM pg_class c, aclexplode(c.relacl) a
                                   WHERE c.oid = t AND a.grantee = 'veran_leitura'::regrole))
  FROM unnest(ARRAY['veran.senha_papel', 'veran.papel_aberto', 'veran.veran_session_linha',
                    'veran_fis.inconsistencia_pendente']::regclass[]) AS t;
SELECT pg_temp.expect('veran_leitura is no login and no member of veran_user',
                      NOT r.rolcanlogin AND NOT pg_has_role('veran_leitura', 'veran_user', 'MEMBER'))
  FROM pg_roles r WHERE r.rolname = 'veran_leitura';

SET SESSION AUTHORIZATION check_leitor;
SELECT pg_temp.expect_eq(CASE WHEN allowed THEN 'the read login may: ' ELSE 'the read login may not: ' END || left(statement, 60),
                         pg_temp.sqlstate_of(statement),
                         CASE WHEN allowed THEN NULL ELSE '42501' END)
  FROM read_case;
SELECT pg_temp.expect_eq('the read login does not open VERAN_USER, even with its password',
       pg_temp.error_of($$SELECT veran.verifica_senha_papel('VERAN_USER', 'CHECKPASSWORD0123456789ABCDEF')$$),
       'o login de leitura check_leitor não abre o papel VERAN_USER');
SELECT pg_temp.expect_eq('... nor by SET ROLE after it', pg_temp.sqlstate_of('SET ROLE veran_user'), '42501');
SELECT pg_temp.expect('... and was granted nothing on the way', NOT pg_has_role('check_leitor', 'veran_user', 'MEMBER'));
RESET SESSION AUTHORIZATION;

-- ---------------------------------------------------------------- demo data

SELECT pg_temp.expect('demo: 3 companies, each with parameters',
       (SELECT count(*) FROM veran_fis.empresa e JOIN veran_ven.parametros p USING (codigo_empresa)) = 3);
SELECT pg_temp.expect('demo: a range stored upside down',
       EXISTS (SELECT 1 FROM veran_ven.parametros WHERE temperatura_resfriado_ini > temperatura_resfriado_fim));
SELECT pg_temp.expect('demo: overlapping frozen MI and ME ranges',
       EXISTS (SELECT 1 FROM veran_ven.parametros
                WHERE numrange(least(temperatura_congelado_mi_ini, temperatura_congelado_mi_fim),
                               greatest(temperatura_congelado_mi_ini, temperatura_congelado_mi_fim), '[]')
                   && numrange(least(temperatura_congelado_me_ini, temperatura_congelado_me_fim),
                               greatest(temperatura_congelado_me_ini, temperatura_congelado_me_fim), '[]')));
SELECT pg_temp.expect('demo logo: 24-bit 64x32 BMP headers match its length',
       substr(logotipo, 1, 2) = '\x424d'::bytea
       AND get_byte(logotipo, 2) + get_byte(logotipo, 3) * 256 = length(logotipo)
       AND get_byte(logotipo, 10) = 54 AND get_byte(logotipo, 14) = 40
       AND get_byte(logotipo, 18) = 64 AND get_byte(logotipo, 22) = 32 AND get_byte(logotipo, 28) = 24
       AND length(logotipo) = 54 + 64 * 32 * 3, format('%s bytes', length(logotipo)))
  FROM veran_fis.empresa WHERE logotipo IS NOT NULL;
SELECT pg_temp.expect('demo: equipment active, inactive, written off and blocked',
       count(*) FILTER (WHERE ativo_inativo = 'A' AND data_baixa IS NULL AND situacao_bloqueio = 'D') > 0
       AND count(*) FILTER (WHERE ativo_inativo = 'I' AND data_baixa IS NULL) > 0
       AND count(*) FILTER (WHERE data_baixa IS NOT NULL) > 0
       AND count(*) FILTER (WHERE situacao_bloqueio = 'B') > 0)
  FROM veran_fro.equipamento;
SELECT pg_temp.expect('demo: carriers matching owners by cgc',
       EXISTS (SELECT 1 FROM veran_ven.transportadora t JOIN veran_fro.proprietario p ON p.cnpj_cpf = t.cgc));
SELECT pg_temp.expect_eq('demo: active-employee view leaves out the dismissed',
       (SELECT string_agg(codigo_funcionario::text, ',' ORDER BY codigo_funcionario)
          FROM veran_rh.funcionario
         WHERE codigo_funcionario NOT IN (SELECT codigo_funcionario FROM veran_rh.v_funcionario_ativo)),
       '6,9,12');
SELECT pg_temp.expect('demo: gaugings in the last 60 days with and without an employee driver, all types',
       count(*) BETWEEN 150 AND 250
       AND min(data_conferencia) >= current_date - 60
       AND count(*) FILTER (WHERE codigo_motorista IS NULL AND nome_motorista IS NOT NULL) > 0
       AND count(DISTINCT tipo_equipamento) = 3
       AND count(DISTINCT codigo_empresa) = 3)
  FROM veran_fro.equipamento_ctl_temperatura WHERE id_equipamento_ctl_temperatura BETWEEN 1 AND 1000;
-- Company 1's older history sits below the recent keys: the newest rows and the
-- latest per equipment stay the recent ones, and its list runs to several fetches.
SELECT pg_temp.expect('demo: company 1 history older than the recent gaugings, keys below them, in date order',
       count(*) BETWEEN 200 AND 320
       AND bool_and(h.codigo_empresa = 1)
       AND max(h.data_conferencia) < (SELECT min(data_conferencia) FROM veran_fro.equipamento_ctl_temperatura
                                       WHERE id_equipamento_ctl_temperatura >= 1)
       AND bool_and(h.codigo_equipamento IN (SELECT codigo_equipamento FROM veran_fro.equipamento_ctl_temperatura
                                              WHERE codigo_empresa = 1 AND id_equipamento_ctl_temperatura >= 1))
       AND NOT EXISTS (SELECT 1 FROM veran_fro.equipamento_ctl_temperatura a
                         JOIN veran_fro.equipamento_ctl_temperatura b
                           ON b.id_equipamento_ctl_temperatura > a.id_equipamento_ctl_temperatura
                          AND b.data_conferencia <= a.data_conferencia
                        WHERE a.id_equipamento_ctl_temperatura < 1 AND b.id_equipamento_ctl_temperatura < 1),
       format('%s rows', count(*)))
  FROM veran_fro.equipamento_ctl_temperatura h WHERE h.id_equipamento_ctl_temperatura < 1;
SELECT pg_temp.expect('demo: company 1 lists 300 to 400 gaugings; no latest per equipment among the history',
       (SELECT count(*) FROM veran_fro.equipamento_ctl_temperatura WHERE codigo_empresa = 1) BETWEEN 300 AND 400
       AND NOT EXISTS (SELECT 1 FROM veran_fro.equipamento_ctl_temperatura
                        GROUP BY codigo_equipamento HAVING max(id_equipamento_ctl_temperatura) < 1));
SELECT pg_temp.expect('demo: no gauging by a driver after dismissal',
       NOT EXISTS (SELECT 1 FROM veran_fro.equipamento_ctl_temperatura t
                     JOIN veran_rh.funcionario f ON f.codigo_funcionario = t.codigo_motorista
                    WHERE f.data_demissao <= t.data_conferencia));

-- Each company's every range has gaugings inside and outside it.
SELECT pg_temp.expect(format('demo: company %s range %s has approved and rejected gaugings', r.codigo_empresa, r.faixa),
       bool_or(t.temperatura_veiculo BETWEEN r.low AND r.high) AND bool_or(t.temperatura_veiculo NOT BETWEEN r.low AND r.high))
  FROM (SELECT codigo_empresa, faixa, least(ini, fim) AS low, greatest(ini, fim) AS high
          FROM veran_ven.parametros,
               LATERAL (VALUES ('resfriado', temperatura_resfriado_ini, temperatura_resfriado_fim),
                               ('congelado MI', temperatura_congelado_mi_ini, temperatura_congelado_mi_fim),
                               ('congelado ME', temperatura_congelado_me_ini, temperatura_congelado_me_fim)) v(faixa, ini, fim)
         WHERE ini IS NOT NULL) r
  JOIN veran_fro.equipamento_ctl_temperatura t ON t.codigo_empresa = r.codigo_empresa
 GROUP BY r.codigo_empresa, r.faixa;

SELECT pg_temp.expect('sequence continues above the demo keys',
       nextval('veran_fro.sq_equipamento_ctl_temperatura') >
       (SELECT max(id_equipamento_ctl_temperatura) FROM veran_fro.equipamento_ctl_temperatura WHERE id_equipamento_ctl_temperatura <= 1000));

-- ---------------------------------------------------------------- clock reads

-- A host may hold a transaction open for hours: a recording's time is the
-- server's at the recording statement, cut to the second like Oracle's SYSDATE.
-- Waits until two whole seconds after this transaction began, at six tenths
-- into a second, where the transaction's start, rounding and cutting all differ.
SELECT pg_sleep(greatest(0, w.at - extract(epoch FROM clock_timestamp())))
  FROM (SELECT CASE WHEN b.base + 0.6 >= b.now THEN b.base + 0.6 ELSE b.base + 1.6 END AS at
          FROM (SELECT greatest(floor(extract(epoch FROM transaction_timestamp())) + 2,
                                floor(extract(epoch FROM clock_timestamp()))) AS base,
                       extract(epoch FROM clock_timestamp()) AS now) b) w;
WITH recorded AS (
    INSERT INTO veran_fis.inconsistencia_contabilizacao (codigo_empresa, data, descricao_erro)
    VALUES (1, current_date, 'hora da gravação')
    RETURNING data_gravacao
)
SELECT pg_temp.expect_eq('data_gravacao: the time of the recording statement, to the second',
                         data_gravacao::text,
                         CAST(date_trunc('second', statement_timestamp()) AS timestamp(0))::text)
  FROM recorded;

-- The results outlive the rollback through a psql variable.
SELECT coalesce(json_agg(r), '[]') AS results_so_far FROM check_result r \gset
ROLLBACK;
INSERT INTO check_result SELECT * FROM json_populate_recordset(NULL::check_result, :'results_so_far');

-- ---------------------------------------------------------------- plans at scale

-- 200 000 more gaugings, committed and vacuumed so that the planner sees what
-- a real base shows it; removed again right after. Keys from 10^12 up mark them.
CREATE FUNCTION pg_temp.plan_of(query text) RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    plan json;
BEGIN
    EXECUTE 'EXPLAIN (FORMAT JSON) ' || query INTO plan;
    RETURN plan::text;
END
$$;

-- (case, query, index its plan must use)
CREATE TEMP TABLE plan_case (name text, query text, index_name text);
INSERT INTO plan_case VALUES
    ('latest key of one equipment',
     'SELECT max(id_equipamento_ctl_temperatura) FROM veran_fro.equipamento_ctl_temperatura WHERE codigo_equipamento = 5',
     'equip_ctl_temp_equip_id_ix'),
    ('list of the session company, newest first',
     'SELECT * FROM veran_fro.equipamento_ctl_temperatura WHERE codigo_empresa = veran.pkg_veran__get_empresa() ORDER BY id_equipamento_ctl_temperatura DESC LIMIT 50',
     'equip_ctl_temp_empresa_id_ix'),
    ('latest per equipment',
     'SELECT t.* FROM veran_fro.equipamento_ctl_temperatura t WHERE t.codigo_empresa = veran.pkg_veran__get_empresa() AND t.id_equipamento_ctl_temperatura = (SELECT max(x.id_equipamento_ctl_temperatura) FROM veran_fro.equipamento_ctl_temperatura x WHERE x.codigo_equipamento = t.codigo_equipamento) ORDER BY t.id_equipamento_ctl_temperatura DESC',
     'equip_ctl_temp_equip_id_ix');

INSERT INTO veran_fro.equipamento_ctl_temperatura (id_equipamento_ctl_temperatura, codigo_empresa,
        codigo_equipamento, tipo_equipamento, data_conferencia, sequencial_transportadora)
SELECT 1e12 + i, i % 3 + 1, i % 30 + 1, 1, localtimestamp(0), i % 7 + 1
  FROM generate_series(1, 200000) AS i;
VACUUM ANALYZE veran_fro.equipamento_ctl_temperatura;
SELECT veran.pkg_veran__set_empresa(2);

SELECT pg_temp.expect('plan uses ' || index_name || ': ' || name,
                      position(index_name IN pg_temp.plan_of(query)) > 0,
                      'indexes used: ' || (SELECT string_agg(DISTINCT m[1], ', ')
                                             FROM regexp_matches(pg_temp.plan_of(query), '"Index Name": "([^"]+)"', 'g') AS m))
  FROM plan_case;
SELECT pg_temp.expect('latest key of one equipment reads no whole table',
                      position('Seq Scan' IN pg_temp.plan_of(query)) = 0)
  FROM plan_case WHERE name = 'latest key of one equipment';

DELETE FROM veran_fro.equipamento_ctl_temperatura WHERE id_equipamento_ctl_temperatura >= 1e12;
VACUUM ANALYZE veran_fro.equipamento_ctl_temperatura;

-- ---------------------------------------------------------------- report

\o

SELECT format('FAILED %s: %s', name, detail) FROM check_result WHERE NOT ok OR ok IS NULL ORDER BY seq;
SELECT format('erp/db checks: %s passed, %s failed',
              count(*) FILTER (WHERE ok), count(*) FILTER (WHERE NOT ok OR ok IS NULL))
  FROM check_result;
SELECT count(*) FILTER (WHERE NOT ok OR ok IS NULL) = 0 AS all_passed FROM check_result \gset

\if :all_passed
\else
DO $$ BEGIN RAISE EXCEPTION 'erp/db checks failed'; END $$;
\endif
