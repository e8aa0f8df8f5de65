-- Tables, views, sequence and indexes of the stand-in ERP database.
-- Oracle types map as: NUMBER -> numeric, VARCHAR2 -> varchar, CHAR(1) -> char(1),
-- DATE -> timestamp(0) without time zone, BLOB -> bytea.

CREATE SCHEMA veran;
CREATE SCHEMA veran_fro;
CREATE SCHEMA veran_fis;
CREATE SCHEMA veran_ven;
CREATE SCHEMA veran_rh;

-- ---------------------------------------------------------------- veran

-- What is "of this session" (the hand-over rows, the pending accounting notes)
-- is keyed by the session's own token: random, made by the server on first use
-- and kept in the custom setting veran.sessao, so that the client never sends
-- it, no other session can read it, and DISCARD ALL or RESET ALL (a pooler
-- handing the connection to its next client) forgets it. Rows carry only its
-- SHA-256 (veran.sessao_atual()): a key read from a row, a log line or an
-- error's detail opens nothing. Row-level security, forced on the owner too,
-- keeps every session to the rows of its own key.

-- The session's memory outside any transaction, as Oracle's package variables:
-- a rollback leaves it as it was; it lives in the server process, so no other
-- process can reach it, and it runs in its owner's PL/Perl interpreter, so no
-- other login's code can either. Only the owner's routines below call it.

-- The session's token, with what tells whether it may be taken up again once
-- a rollback undid its setting: the transaction that made it (its start), the
-- id of that transaction once the accounting check made it take one, and a
-- mark that DISCARD ALL takes away (the session's last value of
-- veran.sessao_marca).
CREATE FUNCTION veran.memoria_sessao__guarda_token(p_token text, p_transacao text, p_xid text, p_marca text) RETURNS void
LANGUAGE plperl AS $$
    $_SHARED{veran_token} = [@_];
    return;
$$;

CREATE FUNCTION veran.memoria_sessao__token() RETURNS text[]
LANGUAGE plperl AS $$
    return $_SHARED{veran_token};
$$;

CREATE SEQUENCE veran.sessao_marca;

-- The accounting notes of one key; notes of any other key (a session reset
-- since) are dropped.
CREATE FUNCTION veran.memoria_sessao__anota(p_chave text, p_nota text) RETURNS void
LANGUAGE plperl AS $$
    my ($chave, $nota) = @_;
    my $notas = $_SHARED{veran_notas};
    $notas = $_SHARED{veran_notas} = {chave => $chave, itens => []}
        unless $notas && $notas->{chave} eq $chave;
    push @{$notas->{itens}}, $nota;
    return;
$$;

-- Takes the notes of the key, in the order they were made.
CREATE FUNCTION veran.memoria_sessao__retira(p_chave text) RETURNS SETOF text
LANGUAGE plperl AS $$
    my $notas = delete $_SHARED{veran_notas};
    return [] unless $notas && $notas->{chave} eq $_[0];
    return $notas->{itens};
$$;

REVOKE ALL ON FUNCTION veran.memoria_sessao__guarda_token(text, text, text, text), veran.memoria_sessao__token(),
    veran.memoria_sessao__anota(text, text), veran.memoria_sessao__retira(text) FROM PUBLIC;
REVOKE ALL ON veran.sessao_marca FROM PUBLIC;

-- The current session's key, making its token on first use. Only a token this
-- server process made is taken: one set by the client (or stolen from another
-- session) is replaced by a new one. A rollback that undid the setting of the
-- token does not make a new one: the token is taken up again within the same
-- transaction (a subtransaction rolled back), or after the transaction that
-- made it was rolled back, provided the accounting check marked it
-- (veran.sessao_marca_token) and DISCARD ALL has not run since.
-- STABLE: within a statement it gives one value (an index can use it). Runs as
-- its owner, for the session memory.
CREATE FUNCTION veran.sessao_atual() RETURNS varchar
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    token text := current_setting('veran.sessao', true);
    lembrado text[] := veran.memoria_sessao__token();
    transacao text;
BEGIN
    IF coalesce(token, '') = '' OR token IS DISTINCT FROM lembrado[1] THEN
        transacao := extract(epoch FROM transaction_timestamp())::text;
        IF coalesce(token, '') = '' AND lembrado[2] = transacao THEN
            token := lembrado[1];
        ELSIF coalesce(token, '') = '' AND lembrado[3] <> '' AND txid_status(lembrado[3]::bigint) = 'aborted'
              AND veran.sessao_marca_intacta(lembrado[4]) THEN
            -- Taken up once: from now on it is a token like any other.
            token := lembrado[1];
            PERFORM veran.memoria_sessao__guarda_token(token, transacao, '', '');
        ELSE
            token := encode(uuid_send(gen_random_uuid()) || uuid_send(gen_random_uuid()), 'hex');
            PERFORM veran.memoria_sessao__guarda_token(token, transacao, '', '');
        END IF;
        PERFORM set_config('veran.sessao', token, false);
    END IF;
    RETURN encode(sha256(convert_to(token, 'UTF8')), 'hex');
END
$$;

-- Whether the session's last value of veran.sessao_marca is still the mark:
-- DISCARD ALL forgets it, a rollback does not.
CREATE FUNCTION veran.sessao_marca_intacta(p_marca text) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    RETURN p_marca <> '' AND currval('veran.sessao_marca')::text = p_marca;
EXCEPTION WHEN object_not_in_prerequisite_state THEN
    RETURN false;
END
$$;

-- Called by the accounting check, which notes what it finds in a statement
-- about to be rolled back: a token made in this very transaction gets the
-- transaction's id and a mark, so that the next transaction takes it up again.
CREATE FUNCTION veran.sessao_marca_token() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    lembrado text[] := veran.memoria_sessao__token();
BEGIN
    -- (A read-only transaction writes nothing to roll back, and may take no id.)
    IF lembrado[2] = extract(epoch FROM transaction_timestamp())::text AND lembrado[3] = ''
       AND NOT current_setting('transaction_read_only')::boolean THEN
        PERFORM veran.memoria_sessao__guarda_token(lembrado[1], lembrado[2], txid_current()::text,
                                                   nextval('veran.sessao_marca')::text);
    END IF;
END
$$;
REVOKE ALL ON FUNCTION veran.sessao_marca_intacta(text), veran.sessao_marca_token() FROM PUBLIC;

-- The server process (number and start, so that a later process reusing the
-- number is another), for cleaning up after processes that ended. Runs as its
-- owner: a login that has taken a role with SET ROLE no longer sees its own
-- process's start in pg_stat_activity.
CREATE FUNCTION veran.processo_atual() RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    SELECT format('%s.%s', a.pid, to_char(a.backend_start, 'YYYYMMDDHH24MISSUS'))
      FROM pg_stat_get_activity(pg_backend_pid()) a
$$;

-- Deletes, after each insert into a table of session rows, the rows no session
-- can reach any more: those of server processes that ended, and those of this
-- process under another key (its session was reset). Runs as the owner, who
-- installs as a superuser and so sees every row.
CREATE FUNCTION veran.limpa_sessoes_encerradas() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    -- The session's key and process, and the processes alive, each read once.
    EXECUTE format($d$
        DELETE FROM %I.%I l
         WHERE l.sessao <> $1
           AND (l.processo = $2
                OR l.processo NOT IN (SELECT format('%%s.%%s', a.pid, to_char(a.backend_start, 'YYYYMMDDHH24MISSUS'))
                                        FROM pg_stat_activity a))$d$, TG_TABLE_SCHEMA, TG_TABLE_NAME)
    USING veran.sessao_atual(), veran.processo_atual();
    RETURN NULL;
END
$$;

-- Hand-over of session parameters from the host (rows named '*BDE*' || parameter).
-- Oracle's table is private to the session that writes it: veran.veran_session
-- shows, takes and deletes only the current session's rows.
CREATE TABLE veran.veran_session_linha (
    sessao   varchar(64) NOT NULL DEFAULT veran.sessao_atual(),
    processo varchar(40) NOT NULL DEFAULT veran.processo_atual(),
    name     varchar(100) NOT NULL,
    c_value  varchar(4000),
    n_value  numeric
);
CREATE INDEX veran_session_linha_ix ON veran.veran_session_linha (sessao, name);

-- Runs as its caller, so that the table's policy applies to whoever reads it.
CREATE VIEW veran.veran_session WITH (security_invoker = true) AS
SELECT l.name, l.c_value, l.n_value
  FROM veran.veran_session_linha l
 WHERE l.sessao = veran.sessao_atual();

CREATE TRIGGER veran_session_linha_limpa AFTER INSERT ON veran.veran_session_linha
    FOR EACH STATEMENT EXECUTE FUNCTION veran.limpa_sessoes_encerradas();

-- Per-user restrictions on the running screen; a user without a row may do everything.
CREATE TABLE veran.permissao_usuario (
    usuario   varchar(30) PRIMARY KEY CHECK (usuario = lower(usuario)),
    no_insert numeric(1) NOT NULL DEFAULT 0 CHECK (no_insert IN (0, 1)),
    no_update numeric(1) NOT NULL DEFAULT 0 CHECK (no_update IN (0, 1)),
    no_delete numeric(1) NOT NULL DEFAULT 0 CHECK (no_delete IN (0, 1))
);
COMMENT ON TABLE veran.permissao_usuario IS
    'Restrições por usuário (nome em minúsculas, comparado com session_user); usuário ausente pode tudo.';

-- Role passwords: salted SHA-256, readable only by the owner (see verifica_senha_papel).
CREATE TABLE veran.senha_papel (
    papel varchar(30) PRIMARY KEY CHECK (papel = upper(papel)),
    sal   bytea NOT NULL,
    hash  bytea NOT NULL
);
REVOKE ALL ON veran.senha_papel FROM PUBLIC;

-- Memberships opened by a right role password for the SET ROLE that follows it
-- in the same transaction; each is taken back when that transaction commits
-- (see verifica_senha_papel), so the table is empty outside it.
CREATE TABLE veran.papel_aberto (
    membro name NOT NULL,
    papel  name NOT NULL
);
REVOKE ALL ON veran.papel_aberto FROM PUBLIC;

-- ---------------------------------------------------------------- veran_fis

CREATE TABLE veran_fis.empresa (
    codigo_empresa numeric(4) PRIMARY KEY,
    razao_social   varchar(60) NOT NULL,
    nome_fantasia  varchar(40),
    cnpj           varchar(14),
    logotipo       bytea
);

-- Companies a user may work with; a user with no rows here may use every company.
CREATE TABLE veran.permissao_usuario_empresa (
    usuario        varchar(30) NOT NULL CHECK (usuario = lower(usuario)),
    codigo_empresa numeric(4) NOT NULL REFERENCES veran_fis.empresa,
    PRIMARY KEY (usuario, codigo_empresa)
);
CREATE INDEX permissao_usuario_empresa_emp_ix ON veran.permissao_usuario_empresa (codigo_empresa);

CREATE TABLE veran_fis.inconsistencia_contabilizacao (
    id_inconsistencia bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    codigo_empresa    numeric(4) NOT NULL REFERENCES veran_fis.empresa,
    data              timestamp(0) NOT NULL,
    chave             numeric,
    especie           varchar(30),
    documento         varchar(60),
    descricao_erro    varchar(4000) NOT NULL,
    -- Oracle's SYSDATE: the server's time at the recording statement, to the second
    -- (localtimestamp would keep the start of a transaction the host may hold for hours).
    data_gravacao     timestamp(0) NOT NULL DEFAULT CAST(date_trunc('second', statement_timestamp()) AS timestamp(0))
);
CREATE INDEX inconsistencia_contab_emp_ix ON veran_fis.inconsistencia_contabilizacao (codigo_empresa, data);

-- Inconsistencies found during the current session and not yet recorded.
-- Rows belong to the session that made them (column sessao), like the package
-- state they replace; grava_inconsistencia moves them, zera_inconsistencia drops them.
CREATE TABLE veran_fis.inconsistencia_pendente (
    id_pendente    bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    sessao         varchar(64) NOT NULL DEFAULT veran.sessao_atual(),
    processo       varchar(40) NOT NULL DEFAULT veran.processo_atual(),
    codigo_empresa numeric(4) NOT NULL REFERENCES veran_fis.empresa,
    data           timestamp(0) NOT NULL,
    chave          numeric,
    especie        varchar(30),
    documento      varchar(60),
    descricao_erro varchar(4000) NOT NULL
);
CREATE INDEX inconsistencia_pendente_sessao_ix ON veran_fis.inconsistencia_pendente (sessao);
CREATE TRIGGER inconsistencia_pendente_limpa AFTER INSERT ON veran_fis.inconsistencia_pendente
    FOR EACH STATEMENT EXECUTE FUNCTION veran.limpa_sessoes_encerradas();

-- ---------------------------------------------------------------- rows of a session

-- Each session reaches only the rows of its own key, whoever it is and
-- whatever its query holds: the policy's test runs before any function of the
-- query's own. ANALYZE keeps no values of these columns, so that neither
-- pg_stats nor the planner's estimates tell anything of them.
DO $$
DECLARE
    t regclass;
    c name;
BEGIN
    FOREACH t IN ARRAY ARRAY['veran.veran_session_linha', 'veran_fis.inconsistencia_pendente']::regclass[] LOOP
        EXECUTE format('ALTER TABLE %s ENABLE ROW LEVEL SECURITY', t);
        EXECUTE format('ALTER TABLE %s FORCE ROW LEVEL SECURITY', t);
        EXECUTE format('CREATE POLICY da_sessao ON %s USING (sessao = veran.sessao_atual()) '
                       'WITH CHECK (sessao = veran.sessao_atual() AND processo = veran.processo_atual())', t);
        FOR c IN SELECT a.attname FROM pg_attribute a WHERE a.attrelid = t AND a.attnum > 0 AND NOT a.attisdropped LOOP
            EXECUTE format('ALTER TABLE %s ALTER COLUMN %I SET STATISTICS 0', t, c);
        END LOOP;
    END LOOP;
END
$$;

-- ---------------------------------------------------------------- veran_rh

CREATE TABLE veran_rh.funcionario (
    codigo_funcionario numeric PRIMARY KEY,
    nome               varchar(60) NOT NULL,
    cpf                varchar(11),
    data_admissao      timestamp(0),
    data_demissao      timestamp(0)
);

-- Employees still on the payroll (no dismissal, or one dated after today).
-- Today is the date at the reading statement, not at the start of its transaction.
CREATE VIEW veran_rh.v_funcionario_ativo AS
SELECT f.codigo_funcionario, f.nome, f.cpf, f.data_admissao
  FROM veran_rh.funcionario f
 WHERE f.data_demissao IS NULL
    OR f.data_demissao > CAST(statement_timestamp() AS date);

-- ---------------------------------------------------------------- veran_fro

CREATE TABLE veran_fro.proprietario (
    codigo_proprietario numeric PRIMARY KEY,
    nome                varchar(60) NOT NULL,
    cnpj_cpf            varchar(14) CHECK (cnpj_cpf ~ '^([0-9]{11}|[0-9]{14})$')
);

CREATE TABLE veran_fro.equipamento (
    codigo_equipamento     numeric PRIMARY KEY,
    numero_placa           varchar(8) NOT NULL
                           CHECK (numero_placa ~ '^[A-Z]{3}-[0-9]{4}$'),
    codigo_proprietario    numeric NOT NULL REFERENCES veran_fro.proprietario,
    data_baixa             timestamp(0),
    ativo_inativo          char(1) NOT NULL DEFAULT 'A' CHECK (ativo_inativo IN ('A', 'I')),
    situacao_bloqueio      char(1) NOT NULL DEFAULT 'D' CHECK (situacao_bloqueio IN ('D', 'B')),
    descricao              varchar(60) NOT NULL,
    modelo                 varchar(40),
    ano_fabricacao         numeric(4),
    tipo_equipamento       numeric(1) CHECK (tipo_equipamento IN (1, 2, 3)),
    marca_equipamento_frio varchar(40)
);
COMMENT ON COLUMN veran_fro.equipamento.data_baixa IS 'Data de baixa; nula enquanto o equipamento não foi baixado.';
COMMENT ON COLUMN veran_fro.equipamento.situacao_bloqueio IS 'D = desbloqueado, B = bloqueado.';
COMMENT ON COLUMN veran_fro.equipamento.tipo_equipamento IS '1 = carreta, 2 = caminhão, 3 = outro.';
CREATE INDEX equipamento_proprietario_ix ON veran_fro.equipamento (codigo_proprietario);
CREATE INDEX equipamento_placa_ix ON veran_fro.equipamento (numero_placa);

-- ---------------------------------------------------------------- veran_ven

CREATE TABLE veran_ven.parametros (
    codigo_empresa               numeric(4) PRIMARY KEY REFERENCES veran_fis.empresa,
    temperatura_resfriado_ini    numeric(5,1),
    temperatura_resfriado_fim    numeric(5,1),
    temperatura_congelado_mi_ini numeric(5,1),
    temperatura_congelado_mi_fim numeric(5,1),
    temperatura_congelado_me_ini numeric(5,1),
    temperatura_congelado_me_fim numeric(5,1),
    quantidade_dias_inspecao     numeric(4),
    valida_cnd_transportadora    char(1) NOT NULL DEFAULT 'N' CHECK (valida_cnd_transportadora IN ('S', 'N'))
);
COMMENT ON TABLE veran_ven.parametros IS
    'Faixas de temperatura aceitas por empresa; os limites podem estar gravados em qualquer ordem (ini acima ou abaixo de fim).';

CREATE TABLE veran_ven.transportadora (
    sequencial_transportadora numeric PRIMARY KEY,
    razao_social              varchar(60) NOT NULL,
    cgc                       varchar(14) CHECK (cgc ~ '^([0-9]{11}|[0-9]{14})$')
);
CREATE INDEX transportadora_cgc_ix ON veran_ven.transportadora (cgc);

-- Default driver and carrier of an equipment.
CREATE TABLE veran_ven.parametro_equipamento (
    codigo_equipamento        numeric PRIMARY KEY REFERENCES veran_fro.equipamento,
    codigo_motorista          numeric REFERENCES veran_rh.funcionario,
    sequencial_transportadora numeric REFERENCES veran_ven.transportadora,
    observacao                varchar(200)
);
CREATE INDEX parametro_equipamento_motorista_ix ON veran_ven.parametro_equipamento (codigo_motorista);
CREATE INDEX parametro_equipamento_transp_ix ON veran_ven.parametro_equipamento (sequencial_transportadora);

-- ---------------------------------------------------------------- gauging

CREATE SEQUENCE veran_fro.sq_equipamento_ctl_temperatura START WITH 1001;

CREATE TABLE veran_fro.equipamento_ctl_temperatura (
    id_equipamento_ctl_temperatura numeric PRIMARY KEY,
    codigo_empresa                 numeric(4) NOT NULL REFERENCES veran_fis.empresa,
    codigo_equipamento             numeric NOT NULL REFERENCES veran_fro.equipamento,
    tipo_equipamento               numeric(1) NOT NULL CHECK (tipo_equipamento IN (1, 2, 3)),
    data_conferencia               timestamp(0) NOT NULL,
    sequencial_transportadora      numeric NOT NULL REFERENCES veran_ven.transportadora,
    codigo_motorista               numeric REFERENCES veran_rh.funcionario,
    nome_motorista                 varchar(60),
    odometro_horimetro             numeric,
    marca_equipamento_frio         varchar(40),
    data_hora_finalizacao          timestamp(0),
    temperatura_veiculo            numeric(5,1),
    temperatura_termometro         numeric(5,1),
    observacao                     varchar(2000)
);
COMMENT ON TABLE veran_fro.equipamento_ctl_temperatura IS 'Aferições de temperatura de equipamentos refrigerados.';
COMMENT ON COLUMN veran_fro.equipamento_ctl_temperatura.tipo_equipamento IS '1 = carreta, 2 = caminhão, 3 = outro.';

-- The list: one company, newest key first (backward scan).
CREATE INDEX equip_ctl_temp_empresa_id_ix
    ON veran_fro.equipamento_ctl_temperatura (codigo_empresa, id_equipamento_ctl_temperatura);
-- "Latest per equipment": max(id) for one equipment is a single index probe.
CREATE INDEX equip_ctl_temp_equip_id_ix
    ON veran_fro.equipamento_ctl_temperatura (codigo_equipamento, id_equipamento_ctl_temperatura);
-- An equipment's readings by date: its history over a period, and its latest
-- (and last three) by date for the due list, are each one index range.
CREATE INDEX equip_ctl_temp_equip_data_ix
    ON veran_fro.equipamento_ctl_temperatura (codigo_equipamento, data_conferencia, id_equipamento_ctl_temperatura);
CREATE INDEX equip_ctl_temp_transp_ix
    ON veran_fro.equipamento_ctl_temperatura (sequencial_transportadora);
CREATE INDEX equip_ctl_temp_motorista_ix
    ON veran_fro.equipamento_ctl_temperatura (codigo_motorista);
