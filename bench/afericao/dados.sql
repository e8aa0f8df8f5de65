-- Gauging data at scale for the benchmark: 3 companies, 5,000 pieces of
-- equipment, 200,000 gaugings (40 per piece of equipment, a few of them in
-- another company than the equipment's usual one). Runs once on a fresh copy
-- of the demo database.
BEGIN;

INSERT INTO veran_fis.empresa (codigo_empresa, razao_social, logotipo)
SELECT c, 'Frota Benchmark ' || c, (SELECT logotipo FROM veran_fis.empresa WHERE codigo_empresa = 1)
  FROM generate_series(61, 63) c;

-- 61: ranges in order; 62: every range upside down; 63: no export range.
INSERT INTO veran_ven.parametros (codigo_empresa,
        temperatura_resfriado_ini, temperatura_resfriado_fim,
        temperatura_congelado_mi_ini, temperatura_congelado_mi_fim,
        temperatura_congelado_me_ini, temperatura_congelado_me_fim,
        quantidade_dias_inspecao, valida_cnd_transportadora) VALUES
    (61,  0.0,  7.0, -18.0, -12.0, -25.0, -15.0, 10, 'S'),
    (62,  8.0,  1.0, -12.0, -20.0, -18.0, -24.0, 15, 'N'),
    (63, -1.0,  4.0, -20.0, -15.0,  NULL,  NULL, 30, 'S');

INSERT INTO veran_fro.proprietario (codigo_proprietario, nome) VALUES (61001, 'Proprietário Benchmark');

INSERT INTO veran_ven.transportadora (sequencial_transportadora, razao_social)
SELECT 61000 + n, 'Transportadora Benchmark ' || n FROM generate_series(1, 50) n;

INSERT INTO veran_rh.funcionario (codigo_funcionario, nome)
SELECT 61000 + n, 'Motorista Benchmark ' || n FROM generate_series(1, 200) n;

INSERT INTO veran_fro.equipamento (codigo_equipamento, numero_placa, codigo_proprietario, descricao, modelo,
                                   tipo_equipamento, marca_equipamento_frio)
SELECT 610000 + n, 'BNC-' || lpad(n::text, 4, '0'), 61001, 'Semirreboque frigorífico', 'Modelo ' || (n % 7),
       1 + n % 3, CASE WHEN n % 2 = 0 THEN 'Thermo King' ELSE 'Carrier' END
  FROM generate_series(1, 5000) n;

INSERT INTO veran_fro.equipamento_ctl_temperatura (id_equipamento_ctl_temperatura, codigo_empresa,
        codigo_equipamento, tipo_equipamento, data_conferencia, sequencial_transportadora, codigo_motorista,
        nome_motorista, odometro_horimetro, marca_equipamento_frio, data_hora_finalizacao,
        temperatura_veiculo, temperatura_termometro, observacao)
SELECT 7000000 + g,
       61 + (e + CASE WHEN g % 17 = 0 THEN 1 ELSE 0 END) % 3,
       610000 + e,
       1 + e % 3,
       date_trunc('minute', localtimestamp(0)) - (200000 - g) * interval '5 minutes',
       61000 + 1 + g % 50,
       CASE WHEN g % 2 = 0 THEN 61000 + 1 + g % 200 END,
       CASE WHEN g % 2 = 1 THEN 'Motorista Avulso ' || g % 300 END,
       g * 3,
       CASE WHEN e % 2 = 0 THEN 'Thermo King' ELSE 'Carrier' END,
       date_trunc('minute', localtimestamp(0)) - (200000 - g) * interval '5 minutes' + interval '20 minutes',
       round(((g * 37) % 450) / 10.0 - 30, 1),
       round(((g * 37) % 450) / 10.0 - 29.5, 1),
       CASE WHEN g % 10 = 0 THEN 'Observação da aferição ' || g END
  FROM generate_series(1, 200000) g, LATERAL (SELECT 1 + (g - 1) % 5000 AS e) x;

SELECT setval('veran_fro.sq_equipamento_ctl_temperatura', 7300000);

COMMIT;
ANALYZE;
