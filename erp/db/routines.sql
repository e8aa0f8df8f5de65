-- Routines of the stand-in ERP database, plus the role the module runs under.
-- An Oracle package call OWNER.PKG_X.FN lives here as owner.pkg_x__fn; a
-- procedure is a function returning void.
--
-- The user in every permission check is session_user: the login, which stays
-- the same after SET ROLE veran_user and inside SECURITY DEFINER routines
-- (current_user would be the role or the routine's owner there).

-- ---------------------------------------------------------------- veran.pkg_veran

-- The session's current company lives in the custom setting veran.empresa;
-- NULL clears it.
CREATE FUNCTION veran.pkg_veran__set_empresa(p numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('veran.empresa', coalesce(p::text, ''), false);
END
$$;

-- STABLE so that "codigo_empresa = veran.pkg_veran__get_empresa()" can drive an index scan.
CREATE FUNCTION veran.pkg_veran__get_empresa() RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN nullif(current_setting('veran.empresa', true), '')::numeric;
END
$$;

CREATE FUNCTION veran.pkg_veran__get_no_insert() RETURNS numeric
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    restricted numeric;
BEGIN
    SELECT p.no_insert INTO restricted FROM veran.permissao_usuario p WHERE p.usuario = lower(session_user);
    RETURN coalesce(restricted, 0);
END
$$;

CREATE FUNCTION veran.pkg_veran__get_no_update() RETURNS numeric
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    restricted numeric;
BEGIN
    SELECT p.no_update INTO restricted FROM veran.permissao_usuario p WHERE p.usuario = lower(session_user);
    RETURN coalesce(restricted, 0);
END
$$;

CREATE FUNCTION veran.pkg_veran__get_no_delete() RETURNS numeric
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    restricted numeric;
BEGIN
    SELECT p.no_delete INTO restricted FROM veran.permissao_usuario p WHERE p.usuario = lower(session_user);
    RETURN coalesce(restricted, 0);
END
$$;

-- ---------------------------------------------------------------- veran

-- Dates are read day-first; output stays ISO so clients keep parsing it.
CREATE FUNCTION veran.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('DateStyle', 'ISO, DMY', false);
END
$$;

-- Number to text without a format, TO_CHAR(n), as an Oracle database writes it
-- under its session's NLS_NUMERIC_CHARACTERS: here the custom setting
-- veran.nls_numeric_characters (decimal character, then group character, as
-- Oracle's; unset or empty: ',.', a Brazilian install's). orafce's TO_CHAR(n)
-- writes the digits; these, in schema public, come before orafce's on the
-- search path and only change the decimal point. Core operators and casts
-- stay as they are.
CREATE FUNCTION public.nls_decimal_character() RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT left(coalesce(nullif(current_setting('veran.nls_numeric_characters', true), ''), ',.'), 1)
$$;
CREATE FUNCTION public.to_char(num numeric) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT translate(oracle.to_char(num), '.', public.nls_decimal_character()) $$;
CREATE FUNCTION public.to_char(num double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT translate(oracle.to_char(num), '.', public.nls_decimal_character()) $$;
CREATE FUNCTION public.to_char(num real) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT translate(oracle.to_char(num), '.', public.nls_decimal_character()) $$;

-- 1 when the session's user may work with company p: the company must exist,
-- and a user listed in permissao_usuario_empresa may use only the listed
-- companies (a user with no rows there may use every company); else 0.
CREATE FUNCTION veran.permissao_empresa(p numeric) RETURNS numeric
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    login varchar := lower(session_user);
BEGIN
    IF NOT EXISTS (SELECT 1 FROM veran_fis.empresa e WHERE e.codigo_empresa = p) THEN
        RETURN 0;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM veran.permissao_usuario_empresa u WHERE u.usuario = login) THEN
        RETURN 1;
    END IF;
    IF EXISTS (SELECT 1 FROM veran.permissao_usuario_empresa u
                WHERE u.usuario = login AND u.codigo_empresa = p) THEN
        RETURN 1;
    END IF;
    RETURN 0;
END
$$;

-- ---------------------------------------------------------------- veran.pkg_erro

-- User-facing text for a raw database error message (as the client received
-- it, possibly with "ERROR:" and DETAIL lines). Unknown texts come back as they are.
CREATE FUNCTION veran.pkg_erro__mensagem_erro(p text) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    m text[];
    detail text[];
BEGIN
    IF p IS NULL THEN
        RETURN NULL;
    END IF;

    IF p ~* 'division by zero' THEN
        RETURN 'Divisão por zero.';
    END IF;

    m := regexp_match(p, 'null value in column "([^"]+)"(?: of relation "([^"]+)")? violates not-null constraint', 'i');
    IF m IS NOT NULL THEN
        RETURN format('Campo obrigatório não informado: %s.', upper(m[1]));
    END IF;

    m := regexp_match(p, 'duplicate key value violates unique constraint "([^"]+)"', 'i');
    IF m IS NOT NULL THEN
        detail := regexp_match(p, 'Key \(([^)]*)\)=\((.*)\) already exists', 'i');
        IF detail IS NOT NULL THEN
            RETURN format('Registro já cadastrado: %s = %s (restrição %s).', upper(detail[1]), detail[2], upper(m[1]));
        END IF;
        RETURN format('Registro já cadastrado (restrição %s).', upper(m[1]));
    END IF;

    -- A row still referenced elsewhere was deleted or had its key changed.
    m := regexp_match(p, 'update or delete on table "([^"]+)" violates foreign key constraint "([^"]+)" on table "([^"]+)"', 'i');
    IF m IS NOT NULL THEN
        RETURN format('Registro de %s não pode ser excluído ou alterado: há registros dependentes em %s (restrição %s).',
                      upper(m[1]), upper(m[3]), upper(m[2]));
    END IF;

    -- A row points at a parent that does not exist.
    m := regexp_match(p, 'insert or update on table "([^"]+)" violates foreign key constraint "([^"]+)"', 'i');
    IF m IS NOT NULL THEN
        detail := regexp_match(p, 'Key \(([^)]*)\)=\((.*)\) is not present in table "([^"]+)"', 'i');
        IF detail IS NOT NULL THEN
            RETURN format('Valor %s informado em %s não existe no cadastro de %s (restrição %s).',
                          detail[2], upper(detail[1]), upper(detail[3]), upper(m[2]));
        END IF;
        RETURN format('Valor informado não existe no cadastro relacionado (restrição %s).', upper(m[2]));
    END IF;

    m := regexp_match(p, 'value too long for type character(?: varying)?\((\d+)\)', 'i');
    IF m IS NOT NULL THEN
        RETURN format('Valor maior que o tamanho permitido (%s caracteres).', m[1]);
    END IF;

    m := regexp_match(p, 'violates check constraint "([^"]+)"', 'i');
    IF m IS NOT NULL THEN
        RETURN format('Valor inválido (restrição %s).', upper(m[1]));
    END IF;

    RETURN p;
END
$$;

-- ---------------------------------------------------------------- veran_fis.pkg_inconsistencia_contabil

-- The online accounting check keeps what it finds the way Oracle keeps package
-- variables: per session, untouched by the failure of the statement that found
-- it and by a rollback. A PostgreSQL raise undoes every write of its statement,
-- so the findings wait in the session's memory (veran.memoria_sessao__*, outside
-- any transaction) under the session's key, until grava_inconsistencia or
-- zera_inconsistencia collects them.

-- Notes one inconsistency found by the accounting check. Checked here, so that
-- recording it later cannot fail.
CREATE FUNCTION veran_fis.pkg_inconsistencia_contabil__anota_inconsistencia(
    p_codigo_empresa numeric, p_data timestamp, p_chave numeric,
    p_especie varchar, p_documento varchar, p_descricao_erro varchar) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    IF p_data IS NULL OR coalesce(p_descricao_erro, '') = ''
       OR NOT EXISTS (SELECT 1 FROM veran_fis.empresa e WHERE e.codigo_empresa = p_codigo_empresa) THEN
        RAISE EXCEPTION 'ORA-20901: inconsistência contábil sem empresa, data ou descrição';
    END IF;
    PERFORM veran.memoria_sessao__anota(veran.sessao_atual(), json_build_object(
        'codigo_empresa', p_codigo_empresa, 'data', p_data, 'chave', p_chave,
        'especie', left(p_especie, 30), 'documento', left(p_documento, 60),
        'descricao_erro', left(p_descricao_erro, 4000))::text);
    PERFORM veran.sessao_marca_token();
END
$$;

-- The accounting check refuses the operation on a document. Its message names
-- the check (CTB_ONLINE), which is how the module recognises it.
CREATE FUNCTION veran_fis.pkg_inconsistencia_contabil__rejeita_contabilizacao(p_documento varchar) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = format(
        'ORA-20900: CTB_ONLINE - contabilização online do documento %s rejeitada: há inconsistências contábeis.',
        coalesce(p_documento, '(sem número)'));
END
$$;

-- Moves the session's notes into inconsistencia_pendente, in the order they
-- were made.
CREATE FUNCTION veran_fis.pkg_inconsistencia_contabil__recolhe_anotacoes() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    INSERT INTO veran_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT (n.item->>'codigo_empresa')::numeric, (n.item->>'data')::timestamp, (n.item->>'chave')::numeric,
           n.item->>'especie', n.item->>'documento', n.item->>'descricao_erro'
      FROM (SELECT m.nota::json AS item, m.ordem
              FROM veran.memoria_sessao__retira(veran.sessao_atual()) WITH ORDINALITY AS m(nota, ordem)) n
     ORDER BY n.ordem;
END
$$;

-- Records the session's pending inconsistencies; they are pending no more.
CREATE FUNCTION veran_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    session_key varchar := veran.sessao_atual();
BEGIN
    PERFORM veran_fis.pkg_inconsistencia_contabil__recolhe_anotacoes();
    WITH moved AS (
        DELETE FROM veran_fis.inconsistencia_pendente p
         WHERE p.sessao = session_key
        RETURNING p.id_pendente, p.codigo_empresa, p.data, p.chave, p.especie, p.documento, p.descricao_erro
    )
    INSERT INTO veran_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM moved
     ORDER BY id_pendente;
END
$$;

-- Discards the session's pending inconsistencies, noted ones included.
CREATE FUNCTION veran_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    session_key varchar := veran.sessao_atual();
BEGIN
    PERFORM veran_fis.pkg_inconsistencia_contabil__recolhe_anotacoes();
    DELETE FROM veran_fis.inconsistencia_pendente p WHERE p.sessao = session_key;
END
$$;

-- ---------------------------------------------------------------- veran_fro

-- "ABC-1234 - DESCRIPTION MODEL"; NULL for an unknown equipment (no row).
-- Plain SQL: the list calls it once per row.
CREATE FUNCTION veran_fro.descricao_equipamento(p numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT e.numero_placa || ' - ' || concat_ws(' ', e.descricao, e.modelo)
      FROM veran_fro.equipamento e
     WHERE e.codigo_equipamento = p
$$;

-- ---------------------------------------------------------------- role passwords

-- Stores a role's password as a salted SHA-256 hash. For installers only.
CREATE FUNCTION veran.define_senha_papel(papel text, senha text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    salt bytea := uuid_send(gen_random_uuid());
BEGIN
    IF coalesce(senha, '') = '' THEN
        RAISE EXCEPTION 'senha vazia para o papel %', upper(define_senha_papel.papel);
    END IF;
    INSERT INTO veran.senha_papel (papel, sal, hash)
    VALUES (upper(define_senha_papel.papel), salt, sha256(salt || convert_to(senha, 'UTF8')))
    ON CONFLICT ON CONSTRAINT senha_papel_pkey DO UPDATE SET sal = excluded.sal, hash = excluded.hash;
END
$$;
REVOKE ALL ON FUNCTION veran.define_senha_papel(text, text) FROM PUBLIC;

-- Takes back, when the transaction that opened it commits, a membership that
-- verifica_senha_papel opened.
CREATE FUNCTION veran.fecha_papel_aberto() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    DELETE FROM veran.papel_aberto a WHERE a.membro = NEW.membro AND a.papel = NEW.papel;
    EXECUTE format('REVOKE %I FROM %I', NEW.papel, NEW.membro);
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION veran.fecha_papel_aberto() FROM PUBLIC;
CREATE CONSTRAINT TRIGGER papel_aberto_fecha AFTER INSERT ON veran.papel_aberto
    DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION veran.fecha_papel_aberto();

-- The gate in front of SET ROLE <papel> IDENTIFIED BY <senha>. Logins are not
-- members of the role: a right password makes the login (session_user) a
-- member for the rest of the running transaction only, so that the SET ROLE
-- sent next in that transaction succeeds; at commit the membership is taken
-- back (a rollback never made it), and other sessions never see it. The role
-- set stays for the session, as Oracle's. The message never repeats the password.
--
-- The gate is the primary's: a read login (member of veran_leitura) never
-- opens the role, and a standby, where no membership can be granted, says so
-- instead of failing inside the GRANT.
CREATE FUNCTION veran.verifica_senha_papel(papel text, senha text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    role_name text := upper(left(verifica_senha_papel.papel, 30));
    target name;
    salt bytea;
    stored bytea;
BEGIN
    -- (a superuser counts as a member of every role, and needs no gate)
    IF EXISTS (SELECT 1 FROM pg_roles r, pg_roles l
                WHERE r.rolname = 'veran_leitura' AND l.rolname = session_user AND NOT l.rolsuper
                  AND pg_has_role(l.oid, r.oid, 'MEMBER')) THEN
        RAISE EXCEPTION USING
            ERRCODE = 'insufficient_privilege',
            MESSAGE = format('o login de leitura %s não abre o papel %s', session_user, role_name);
    END IF;
    SELECT s.sal, s.hash INTO salt, stored FROM veran.senha_papel s WHERE s.papel = role_name;
    SELECT r.rolname INTO target FROM pg_roles r WHERE r.rolname = lower(role_name);
    IF stored IS NULL OR target IS NULL OR senha IS NULL
       OR sha256(salt || convert_to(senha, 'UTF8')) <> stored THEN
        RAISE EXCEPTION USING
            ERRCODE = 'invalid_password',
            MESSAGE = format('ORA-01979: senha ausente ou inválida para o papel %s', role_name);
    END IF;
    IF NOT pg_has_role(session_user, target, 'MEMBER') THEN
        IF pg_is_in_recovery() THEN
            RAISE EXCEPTION USING
                ERRCODE = 'read_only_sql_transaction',
                MESSAGE = format('o papel %s só se abre no servidor primário: este servidor é uma réplica '
                                 'somente leitura (a leitura usa o seu próprio login)', role_name);
        END IF;
        EXECUTE format('GRANT %I TO %I', target, session_user);
        INSERT INTO veran.papel_aberto (membro, papel) VALUES (session_user, target);
    END IF;
END
$$;

-- ---------------------------------------------------------------- role veran_user

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'veran_user') THEN
        CREATE ROLE veran_user NOLOGIN;
    END IF;
END
$$;

GRANT USAGE ON SCHEMA veran, veran_fro, veran_fis, veran_ven, veran_rh TO veran_user;
GRANT SELECT, INSERT, UPDATE, DELETE
   ON ALL TABLES IN SCHEMA veran, veran_fro, veran_fis, veran_ven, veran_rh TO veran_user;
-- Administration data is read-only for the module; the password hashes are not even readable.
REVOKE INSERT, UPDATE, DELETE
    ON veran.permissao_usuario, veran.permissao_usuario_empresa, veran_rh.v_funcionario_ativo
  FROM veran_user;
REVOKE ALL ON veran.senha_papel FROM veran_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA veran, veran_fro, veran_fis, veran_ven, veran_rh TO veran_user;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA veran, veran_fro, veran_fis, veran_ven, veran_rh TO veran_user;
REVOKE ALL ON FUNCTION veran.define_senha_papel(text, text) FROM veran_user;
REVOKE ALL ON veran.papel_aberto FROM veran_user;
-- The session memory is its owner's routines' alone.
REVOKE ALL ON FUNCTION veran.memoria_sessao__guarda_token(text, text, text, text), veran.memoria_sessao__token(),
    veran.memoria_sessao__anota(text, text), veran.memoria_sessao__retira(text),
    veran.sessao_marca_intacta(text), veran.sessao_marca_token() FROM veran_user;
REVOKE ALL ON veran.sessao_marca FROM veran_user;
-- The password is checked before SET ROLE, so every login must reach it. The
-- schema's tables stay closed to them but for the session rows; its functions
-- keep PostgreSQL's default EXECUTE for PUBLIC (they read nothing but the
-- caller's own settings and flags), all but the session memory's.
GRANT USAGE ON SCHEMA veran TO PUBLIC;
GRANT EXECUTE ON FUNCTION veran.verifica_senha_papel(text, text) TO PUBLIC;
-- The host writes its hand-over rows before the module sets the role; each
-- session reaches only its own rows.
GRANT SELECT, INSERT, UPDATE, DELETE ON veran.veran_session, veran.veran_session_linha TO PUBLIC;
