-- The reading side's role: what a list or a lookup of the module reads, and
-- nothing else. A deployment makes its read login (LOGIN INHERIT, a password
-- of its own) a member; the role password gate refuses such logins, so they
-- never write where they read, and no private row of a session (hand-over
-- rows, pending inconsistencies) nor a secret (role passwords, the gate's open
-- memberships) is reachable through it.

DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'veran_leitura') THEN
        CREATE ROLE veran_leitura NOLOGIN;
    END IF;
END
$$;
-- A setting of a role reaches only sessions that log in as that role, not its
-- members: the read login needs the same setting of its own (scripts/erp-db).
ALTER ROLE veran_leitura SET default_transaction_read_only = on;

GRANT USAGE ON SCHEMA veran, veran_fro, veran_fis, veran_ven, veran_rh TO veran_leitura;
GRANT SELECT ON
    veran_fro.equipamento_ctl_temperatura, veran_fro.equipamento, veran_fro.proprietario,
    veran_fis.empresa, veran_ven.parametros, veran_ven.parametro_equipamento, veran_ven.transportadora,
    veran_rh.funcionario, veran_rh.v_funcionario_ativo,
    -- the accounting inconsistency report's list: what was recorded, never what is pending
    veran_fis.inconsistencia_contabilizacao
  TO veran_leitura;
-- The functions the lists' and lookups' texts call (the current company, the
-- company permission, the permission flags, the equipment's description) and
-- the error texts; they write nothing.
GRANT EXECUTE ON FUNCTION
    veran.pkg_veran__get_empresa(), veran.permissao_empresa(numeric),
    veran.pkg_veran__get_no_insert(), veran.pkg_veran__get_no_update(), veran.pkg_veran__get_no_delete(),
    veran_fro.descricao_equipamento(numeric), veran.pkg_erro__mensagem_erro(text)
  TO veran_leitura;
