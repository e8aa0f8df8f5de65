-- Demo data for the stand-in ERP database; run after install.sql.
-- Deterministic: every value follows from fixed lists and formulas, and dates
-- are relative to current_date.

\set ON_ERROR_STOP 1

BEGIN;

-- ---------------------------------------------------------------- helpers (session-only)

-- Brazilian tax ids with valid check digits (mod 11).
CREATE FUNCTION pg_temp.check_digit(digits text, first_weight int, wrap_at int) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    total int := 0;
    weight int := first_weight;
    remainder int;
BEGIN
    FOR i IN 1 .. length(digits) LOOP
        total := total + substr(digits, i, 1)::int * weight;
        weight := weight - 1;
        IF weight < 2 THEN
            weight := wrap_at;
        END IF;
    END LOOP;
    remainder := 11 - total % 11;
    RETURN CASE WHEN remainder >= 10 THEN '0' ELSE remainder::text END;
END
$$;

CREATE FUNCTION pg_temp.cnpj(base text) RETURNS varchar LANGUAGE sql IMMUTABLE AS $$
    WITH d1 AS (SELECT base || pg_temp.check_digit(base, 5, 9) AS s)
    SELECT s || pg_temp.check_digit(s, 6, 9) FROM d1
$$;

CREATE FUNCTION pg_temp.cpf(base text) RETURNS varchar LANGUAGE sql IMMUTABLE AS $$
    WITH d1 AS (SELECT base || pg_temp.check_digit(base, 10, 10) AS s)
    SELECT s || pg_temp.check_digit(s, 11, 11) FROM d1
$$;

-- value as `width` bytes, least significant first.
CREATE FUNCTION pg_temp.le(value bigint, width int) RETURNS bytea LANGUAGE sql IMMUTABLE AS $$
    SELECT string_agg(set_byte('\x00'::bytea, 0, ((value >> (8 * i)) & 255)::int), ''::bytea ORDER BY i)
      FROM generate_series(0, width - 1) AS i
$$;

-- One 24-bit pixel, stored blue, green, red.
CREATE FUNCTION pg_temp.bgr(r int, g int, b int) RETURNS bytea LANGUAGE sql IMMUTABLE AS $$
    SELECT set_byte(set_byte(set_byte('\x000000'::bytea,
               0, greatest(0, least(255, b))),
               1, greatest(0, least(255, g))),
               2, greatest(0, least(255, r)))
$$;

-- Logo drawing, (x, y) from the top-left corner: a blue gradient with a
-- dark frame, a white band and a red thermometer bulb.
CREATE FUNCTION pg_temp.logo_pixel(x int, y int, width int, height int) RETURNS bytea
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN x = 0 OR y = 0 OR x = width - 1 OR y = height - 1 THEN pg_temp.bgr(10, 30, 80)
        WHEN (x - 10) * (x - 10) + (y - height / 2) * (y - height / 2) <= 36 THEN pg_temp.bgr(220, 30, 40)
        WHEN y BETWEEN height / 2 - 2 AND height / 2 + 1 AND x BETWEEN 10 AND width - 8 THEN pg_temp.bgr(245, 245, 250)
        ELSE pg_temp.bgr(20, 80 + x * 2, 255 - y * 4)
    END
$$;

-- Uncompressed 24-bit Windows BMP: BITMAPFILEHEADER (14 bytes), BITMAPINFOHEADER
-- (40 bytes), then rows bottom-up, each padded to a multiple of 4 bytes.
CREATE FUNCTION pg_temp.logo_bmp(width int, height int) RETURNS bytea LANGUAGE sql IMMUTABLE AS $$
    WITH layout AS (
        SELECT (4 - (width * 3) % 4) % 4 AS padding,
               (width * 3 + (4 - (width * 3) % 4) % 4) * height AS image_size
    ),
    image_rows AS (
        SELECT row_index,
               string_agg(pg_temp.logo_pixel(x, height - 1 - row_index, width, height), ''::bytea ORDER BY x)
                   || decode(repeat('00', (SELECT padding FROM layout)), 'hex') AS bytes
          FROM generate_series(0, height - 1) AS row_index,
               generate_series(0, width - 1) AS x
         GROUP BY row_index
    )
    SELECT '\x424d'::bytea                       -- "BM"
        || pg_temp.le(54 + l.image_size, 4)      -- file size
        || pg_temp.le(0, 4)                      -- reserved
        || pg_temp.le(54, 4)                     -- offset of the pixels
        || pg_temp.le(40, 4)                     -- BITMAPINFOHEADER size
        || pg_temp.le(width, 4)
        || pg_temp.le(height, 4)                 -- positive: bottom-up rows
        || pg_temp.le(1, 2)                      -- planes
        || pg_temp.le(24, 2)                     -- bits per pixel
        || pg_temp.le(0, 4)                      -- BI_RGB, no compression
        || pg_temp.le(l.image_size, 4)
        || pg_temp.le(2835, 4)                   -- 72 dpi, horizontal
        || pg_temp.le(2835, 4)                   -- 72 dpi, vertical
        || pg_temp.le(0, 4)                      -- palette colours
        || pg_temp.le(0, 4)                      -- important colours
        || (SELECT string_agg(r.bytes, ''::bytea ORDER BY r.row_index) FROM image_rows r)
      FROM layout l
$$;

-- ---------------------------------------------------------------- companies

INSERT INTO veran_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, logotipo) VALUES
    (1, 'Frigorífico São João Ltda', 'Frigorífico São João', pg_temp.cnpj('123456780001'), pg_temp.logo_bmp(64, 32)),
    (2, 'Laticínios Serra Azul S.A.', 'Serra Azul', pg_temp.cnpj('234567890001'), NULL),
    (3, 'Pescados Maré Alta Comércio e Indústria Ltda', 'Maré Alta', pg_temp.cnpj('345678900001'), NULL);

-- 1: frozen MI and ME ranges overlap; 2: every range stored upside down
-- (ini above fim); 3: no export (ME) range at all.
INSERT INTO veran_ven.parametros (codigo_empresa,
        temperatura_resfriado_ini, temperatura_resfriado_fim,
        temperatura_congelado_mi_ini, temperatura_congelado_mi_fim,
        temperatura_congelado_me_ini, temperatura_congelado_me_fim,
        quantidade_dias_inspecao, valida_cnd_transportadora) VALUES
    (1,   0.0,   7.0,  -18.0, -12.0,  -25.0, -15.0,  10, 'S'),
    (2,   8.0,   1.0,  -12.0, -20.0,  -18.0, -24.0,  15, 'N'),
    (3,  -1.0,   4.0,  -20.0, -15.0,   NULL,  NULL,  30, 'S');

-- ---------------------------------------------------------------- owners and carriers

INSERT INTO veran_fro.proprietario (codigo_proprietario, nome, cnpj_cpf) VALUES
    (1, 'Frigorífico São João Ltda',           pg_temp.cnpj('123456780001')),
    (2, 'Transportes Irmãos Gaúchos Ltda',     pg_temp.cnpj('456789010001')),
    (3, 'Rodofrio Logística Ltda',             pg_temp.cnpj('567890120001')),
    (4, 'José Aparecido da Conceição',         pg_temp.cpf('123456789')),
    (5, 'Márcia Helena Brandão',               pg_temp.cpf('987654321')),
    (6, 'Laticínios Serra Azul S.A.',          pg_temp.cnpj('234567890001')),
    (7, 'Expresso Araucária Transportes Ltda', pg_temp.cnpj('678901230001'));

-- Carriers 1, 2, 3, 6 and 7 are also equipment owners (same cgc / cnpj_cpf).
INSERT INTO veran_ven.transportadora (sequencial_transportadora, razao_social, cgc) VALUES
    (1, 'Transportes Irmãos Gaúchos Ltda',       pg_temp.cnpj('456789010001')),
    (2, 'Rodofrio Logística Ltda',               pg_temp.cnpj('567890120001')),
    (3, 'Expresso Araucária Transportes Ltda',   pg_temp.cnpj('678901230001')),
    (4, 'Translitoral Cargas Refrigeradas Ltda', pg_temp.cnpj('789012340001')),
    (5, 'Frio Norte Transportes Eireli',         pg_temp.cnpj('890123450001')),
    (6, 'José Aparecido da Conceição',           pg_temp.cpf('123456789')),
    (7, 'Frigorífico São João Ltda',             pg_temp.cnpj('123456780001'));

-- ---------------------------------------------------------------- employees

INSERT INTO veran_rh.funcionario (codigo_funcionario, nome, cpf, data_admissao, data_demissao) VALUES
    ( 1, 'João Batista Ferreira',        pg_temp.cpf('111222333'), current_date - 3650, NULL),
    ( 2, 'Antônio Carlos de Lima',       pg_temp.cpf('222333444'), current_date - 2900, NULL),
    ( 3, 'Sebastião Rodrigues Neto',     pg_temp.cpf('333444555'), current_date - 2100, NULL),
    ( 4, 'Luís Fernando Gonçalves',      pg_temp.cpf('444555666'), current_date - 1800, NULL),
    ( 5, 'Cláudio Márcio Araújo',        pg_temp.cpf('555666777'), current_date - 1500, NULL),
    ( 6, 'André Luiz Sebastiani',        pg_temp.cpf('666777888'), current_date - 1200, current_date - 40),
    ( 7, 'Fábio Júnior da Conceição',    pg_temp.cpf('777888999'), current_date - 1100, NULL),
    ( 8, 'Márcio Tavares Brandão',       pg_temp.cpf('888999000'), current_date -  900, NULL),
    ( 9, 'Rogério do Nascimento',        pg_temp.cpf('999000111'), current_date -  800, current_date - 200),
    (10, 'Valdir Schünemann',            pg_temp.cpf('101202303'), current_date -  700, NULL),
    (11, 'Joaquim Simões Peixoto',       pg_temp.cpf('202303404'), current_date -  650, NULL),
    (12, 'Édson Pereira Brito',          pg_temp.cpf('303404505'), current_date -  600, current_date - 12),
    (13, 'Raimundo Nonato Sá',           pg_temp.cpf('404505606'), current_date -  500, NULL),
    (14, 'Gustavo Hübner',               pg_temp.cpf('505606707'), current_date -  400, current_date + 15),
    (15, 'Célia Regina Moraes',          pg_temp.cpf('606707808'), current_date -  300, NULL),
    (16, 'Paulo Sérgio Damásio',         pg_temp.cpf('707808909'), current_date -  120, NULL);

-- ---------------------------------------------------------------- equipment

-- tipo 1 = trailer, 2 = truck, 3 = other. Inactive: 8, 19, 27; written off:
-- 12, 22, 29; blocked: 6, 16, 25.
INSERT INTO veran_fro.equipamento (codigo_equipamento, numero_placa, codigo_proprietario,
        tipo_equipamento, descricao, modelo, ano_fabricacao, marca_equipamento_frio,
        ativo_inativo, situacao_bloqueio, data_baixa) VALUES
    ( 1, 'AZF-3921', 1, 2, 'CAMINHÃO BAÚ REFRIGERADO',          'VOLVO VM 270 6X2',             2019, 'Thermo King',        'A', 'D', NULL),
    ( 2, 'BCK-7710', 1, 1, 'SEMIRREBOQUE FRIGORÍFICO 3 EIXOS',  'RANDON SR FG 3E',              2018, 'Thermo King',        'A', 'D', NULL),
    ( 3, 'BCK-7711', 1, 1, 'SEMIRREBOQUE FRIGORÍFICO 3 EIXOS',  'RANDON SR FG 3E',              2018, 'Carrier Transicold', 'A', 'D', NULL),
    ( 4, 'MHJ-2204', 1, 2, 'CAMINHÃO TOCO REFRIGERADO',         'MERCEDES-BENZ ATEGO 1719',     2020, 'Thermo King',        'A', 'D', NULL),
    ( 5, 'MHJ-2205', 1, 2, 'CAMINHÃO TRUCK REFRIGERADO',        'SCANIA P 320 6X2',             2022, 'Carrier Transicold', 'A', 'D', NULL),
    ( 6, 'IVD-1038', 2, 1, 'CARRETA FRIGORÍFICA VAGÃO 3 EIXOS', 'FACCHINI SRF 3E',              2017, 'Thermo King',        'A', 'B', NULL),
    ( 7, 'IVD-1039', 2, 2, 'CAMINHÃO BAÚ FRIGORÍFICO',          'VOLKSWAGEN CONSTELLATION 24.280', 2016, 'Thermo King',     'A', 'D', NULL),
    ( 8, 'IQR-5561', 2, 1, 'SEMIRREBOQUE FRIGORÍFICO 2 EIXOS',  'GUERRA FRIGO 2E',              2012, 'Carrier Transicold', 'I', 'D', NULL),
    ( 9, 'KTP-8012', 3, 1, 'SEMIRREBOQUE FRIGORÍFICO BITREM',   'LIBRELATO BITREM FRIGO',       2021, 'Thermo King',        'A', 'D', NULL),
    (10, 'KTP-8013', 3, 2, 'CAMINHÃO 3/4 REFRIGERADO',          'IVECO DAILY 70C17',            2019, 'Thermo King',        'A', 'D', NULL),
    (11, 'KTP-8014', 3, 3, 'FURGÃO ISOTÉRMICO REFRIGERADO',     'FIAT DUCATO MAXICARGO',        2020, 'Thermo King',        'A', 'D', NULL),
    (12, 'LNX-0457', 3, 1, 'SEMIRREBOQUE FRIGORÍFICO 3 EIXOS',  'NOMA SR3E FRIGO',              2009, 'Carrier Transicold', 'I', 'D', current_date - 20),
    (13, 'GTR-6630', 4, 2, 'CAMINHÃO BAÚ REFRIGERADO',          'FORD CARGO 1719',              2015, 'Thermo King',        'A', 'D', NULL),
    (14, 'GTR-6631', 4, 1, 'CARRETA FRIGORÍFICA 2 EIXOS',       'RODOFORT FRIGO 2E',            2014, 'Thermo King',        'A', 'D', NULL),
    (15, 'HPA-9472', 5, 2, 'VUC REFRIGERADO',                   'HYUNDAI HR 2.5',               2021, 'Thermo King',        'A', 'D', NULL),
    (16, 'HPA-9173', 5, 3, 'UTILITÁRIO REFRIGERADO',            'FIAT FIORINO 1.4',             2018, NULL,                 'A', 'B', NULL),
    (17, 'RSA-2088', 6, 2, 'CAMINHÃO TRUCK REFRIGERADO',        'VOLKSWAGEN DELIVERY 11.180',   2023, 'Carrier Transicold', 'A', 'D', NULL),
    (18, 'RSA-2089', 6, 1, 'SEMIRREBOQUE FRIGORÍFICO 3 EIXOS',  'KRONE COOL LINER',             2019, 'Thermo King',        'A', 'D', NULL),
    (19, 'RSA-2090', 6, 2, 'CAMINHÃO TOCO REFRIGERADO',         'MERCEDES-BENZ ACCELO 1016',    2011, 'Thermo King',        'I', 'D', NULL),
    (20, 'QWE-4410', 7, 1, 'SEMIRREBOQUE FRIGORÍFICO 3 EIXOS',  'RANDON SR FG 3E',              2020, 'Thermo King',        'A', 'D', NULL),
    (21, 'QWE-4411', 7, 1, 'SEMIRREBOQUE FRIGORÍFICO 3 EIXOS',  'RANDON SR FG 3E',              2020, 'Carrier Transicold', 'A', 'D', NULL),
    (22, 'QWE-4412', 7, 2, 'CAMINHÃO BAÚ REFRIGERADO',          'SCANIA G 360',                 2010, 'Thermo King',        'I', 'D', current_date - 90),
    (23, 'FRJ-1201', 1, 3, 'CÂMARA FRIGORÍFICA MÓVEL',          'CONTÊINER REEFER 20 PÉS',      2016, 'Carrier Transicold', 'A', 'D', NULL),
    (24, 'FRJ-1202', 1, 2, 'CAMINHÃO TRUCK REFRIGERADO',        'VOLVO VM 330 6X2',             2021, 'Thermo King',        'A', 'D', NULL),
    (25, 'DXT-5590', 2, 2, 'CAMINHÃO BAÚ FRIGORÍFICO',          'IVECO TECTOR 240E28',          2017, 'Thermo King',        'A', 'B', NULL),
    (26, 'DXT-5591', 2, 1, 'SEMIRREBOQUE FRIGORÍFICO RODOTREM', 'LIBRELATO RODOTREM FRIGO 9E',  2022, 'Thermo King',        'A', 'D', NULL),
    (27, 'EMB-3303', 4, 3, 'FURGÃO ISOTÉRMICO',                 'RENAULT MASTER 2.3',           2013, NULL,                 'I', 'D', NULL),
    (28, 'EMB-3404', 5, 2, 'CAMINHÃO 3/4 REFRIGERADO',          'MERCEDES-BENZ ACCELO 815',     2020, 'Carrier Transicold', 'A', 'D', NULL),
    (29, 'JKL-7788', 3, 2, 'CAMINHÃO TOCO REFRIGERADO',         'FORD CARGO 816',               2008, 'Thermo King',        'I', 'D', current_date - 200),
    (30, 'JKL-7789', 3, 1, 'CARRETA FRIGORÍFICA 3 EIXOS',       'FACCHINI SRF 3E',              2023, 'Carrier Transicold', 'A', 'D', NULL);

-- Default driver and carrier; equipment 14 still points at a dismissed driver (9).
INSERT INTO veran_ven.parametro_equipamento (codigo_equipamento, codigo_motorista, sequencial_transportadora, observacao) VALUES
    ( 1,  1, 7, NULL),
    ( 2,  2, 7, NULL),
    ( 4,  3, 7, 'Rota Curitiba – São Paulo'),
    ( 5,  4, 7, NULL),
    ( 7,  5, 1, NULL),
    ( 9,  7, 2, NULL),
    (10,  8, 2, 'Entregas urbanas'),
    (13, 10, 6, NULL),
    (14,  9, 6, 'Motorista desligado: atualizar cadastro'),
    (17, 11, NULL, NULL),
    (20, 13, 3, NULL),
    (24, 16, 7, NULL),
    (28, NULL, 4, 'Sem motorista fixo');

-- ---------------------------------------------------------------- gaugings

-- Gauged on that day: not yet written off, and inactive ones only in the first month.
CREATE FUNCTION pg_temp.in_service(equipment numeric, day timestamp) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT (e.data_baixa IS NULL OR e.data_baixa > day)
       AND (e.ativo_inativo = 'A' OR e.data_baixa IS NOT NULL OR day < current_date - 30)
      FROM veran_fro.equipamento e
     WHERE e.codigo_equipamento = equipment
$$;

-- 200 gaugings over the last 60 days, keys in date order. Equipment and
-- drivers are picked among those in service on the gauging's date; every sixth
-- driver is not an employee (name typed in); the temperatures cycle through
-- values inside and outside each company's ranges, bounds included.
INSERT INTO veran_fro.equipamento_ctl_temperatura (id_equipamento_ctl_temperatura, codigo_empresa,
        codigo_equipamento, tipo_equipamento, data_conferencia, sequencial_transportadora,
        codigo_motorista, nome_motorista, odometro_horimetro, marca_equipamento_frio,
        data_hora_finalizacao, temperatura_veiculo, temperatura_termometro, observacao)
WITH gauging AS (
    SELECT i,
           CASE WHEN i % 5 IN (0, 1) THEN 1 WHEN i % 5 IN (2, 3) THEN 2 ELSE 3 END AS codigo_empresa,
           (current_date - 60 + (i - 1) * 60 / 200)::timestamp
               + make_interval(mins => 360 + (i * 37) % 720) AS data_conferencia,
           (ARRAY[-27.0, -24.5, -22.0, -19.5, -18.0, -16.5, -15.0, -13.0, -12.0,
                  -10.0, -4.0, -1.0, 0.0, 2.5, 4.5, 7.0, 9.5])[(i * 7) % 17 + 1] AS temperatura,
           (ARRAY['Carlos Eduardo (agregado)', 'WELLINGTON DA SILVA', 'Zé Roberto – terceiro',
                  'Jair Antônio Schmitt', 'Motorista da transportadora'])[(i / 6) % 5 + 1] AS motorista_digitado
      FROM generate_series(1, 200) AS i
)
SELECT g.i,
       g.codigo_empresa,
       e.codigo_equipamento,
       e.tipo_equipamento,
       g.data_conferencia,
       coalesce(pe.sequencial_transportadora, (g.i * 5) % 7 + 1),
       CASE WHEN g.i % 6 <> 0 THEN f.codigo_funcionario END,
       CASE WHEN g.i % 6 <> 0 THEN f.nome ELSE g.motorista_digitado END,
       CASE e.tipo_equipamento
           WHEN 1 THEN 1500 + e.codigo_equipamento * 150 + g.i * 4      -- unit's hour meter
           ELSE 60000 + e.codigo_equipamento * 9000 + g.i * 310         -- odometer, km
       END,
       e.marca_equipamento_frio,
       CASE WHEN g.i > 195 AND g.i % 2 = 0 THEN NULL                    -- not finished yet
            ELSE g.data_conferencia + make_interval(mins => 15 + g.i % 30) END,
       g.temperatura,
       g.temperatura + ((g.i % 5) - 2) * 0.5,
       CASE g.i % 9
           WHEN 0 THEN 'Vedação da porta traseira danificada; carga aferida com termômetro manual.'
           WHEN 4 THEN 'Equipamento de frio ligado duas horas antes do carregamento.'
           ELSE NULL
       END
  FROM gauging g
  CROSS JOIN LATERAL (
        SELECT eq.*
          FROM veran_fro.equipamento eq
         WHERE pg_temp.in_service(eq.codigo_equipamento, g.data_conferencia)
         ORDER BY eq.codigo_equipamento
        OFFSET (g.i * 11) % (SELECT count(*) FROM veran_fro.equipamento x
                              WHERE pg_temp.in_service(x.codigo_equipamento, g.data_conferencia))
         LIMIT 1
       ) e
  LEFT JOIN veran_ven.parametro_equipamento pe ON pe.codigo_equipamento = e.codigo_equipamento
  CROSS JOIN LATERAL (
        SELECT fu.codigo_funcionario, fu.nome
          FROM veran_rh.funcionario fu
         WHERE (fu.data_demissao IS NULL OR fu.data_demissao > g.data_conferencia)
           AND fu.data_admissao <= g.data_conferencia
         ORDER BY (fu.codigo_funcionario = pe.codigo_motorista) DESC NULLS LAST,
                  (fu.codigo_funcionario * 7 + g.i) % 16, fu.codigo_funcionario
         LIMIT 1
       ) f;

-- Company 1's older history: 260 gaugings over the 240 days before those above,
-- of the equipment it gauges there, keys -260..-1 in date order. Keys below the
-- recent ones keep the newest rows and the latest per equipment as they are,
-- while the company's whole list runs to several fetches. Drivers are picked
-- among those employed on the day (equipment 14's default driver until his
-- dismissal); meters count up to the recent readings; temperatures are tenths
-- spread over -28.0 .. 11.9.
INSERT INTO veran_fro.equipamento_ctl_temperatura (id_equipamento_ctl_temperatura, codigo_empresa,
        codigo_equipamento, tipo_equipamento, data_conferencia, sequencial_transportadora,
        codigo_motorista, nome_motorista, odometro_horimetro, marca_equipamento_frio,
        data_hora_finalizacao, temperatura_veiculo, temperatura_termometro, observacao)
WITH gauging AS (
    SELECT i,
           i - 261 AS id,
           -- the day's share of the spacing, spread over 06:00 .. 18:50
           (current_date - 300 + (i - 1) * 240 / 260)::timestamp
               + make_interval(mins => 360 + ((i - 1) * 240 % 260) * 720 / 260 + (i * 17) % 50) AS data_conferencia,
           round(((i * 37) % 400) / 10.0 - 28, 1) AS temperatura,
           (ARRAY['Carlos Eduardo (agregado)', 'WELLINGTON DA SILVA', 'Zé Roberto – terceiro',
                  'Jair Antônio Schmitt', 'Motorista da transportadora'])[(i / 6) % 5 + 1] AS motorista_digitado
      FROM generate_series(1, 260) AS i
),
frota AS (
    SELECT DISTINCT codigo_equipamento
      FROM veran_fro.equipamento_ctl_temperatura
     WHERE codigo_empresa = 1
)
SELECT g.id,
       1,
       e.codigo_equipamento,
       e.tipo_equipamento,
       g.data_conferencia,
       coalesce(pe.sequencial_transportadora, (g.i * 3) % 7 + 1),
       CASE WHEN g.i % 6 <> 0 THEN f.codigo_funcionario END,
       CASE WHEN g.i % 6 <> 0 THEN f.nome ELSE g.motorista_digitado END,
       CASE e.tipo_equipamento
           WHEN 1 THEN 1500 + e.codigo_equipamento * 150 - (261 - g.i) * 4
           ELSE 60000 + e.codigo_equipamento * 9000 - (261 - g.i) * 150
       END,
       e.marca_equipamento_frio,
       g.data_conferencia + make_interval(mins => 15 + g.i % 30),
       g.temperatura,
       g.temperatura + ((g.i % 5) - 2) * 0.5,
       CASE g.i % 11
           WHEN 0 THEN 'Aferição repetida após degelo do evaporador.'
           WHEN 5 THEN 'Lacre conferido; termógrafo sem registro do trajeto.'
           ELSE NULL
       END
  FROM gauging g
  CROSS JOIN LATERAL (
        SELECT eq.*
          FROM veran_fro.equipamento eq
          JOIN frota USING (codigo_equipamento)
         WHERE pg_temp.in_service(eq.codigo_equipamento, g.data_conferencia)
         ORDER BY eq.codigo_equipamento
        OFFSET (g.i * 11) % (SELECT count(*) FROM frota x
                              WHERE pg_temp.in_service(x.codigo_equipamento, g.data_conferencia))
         LIMIT 1
       ) e
  LEFT JOIN veran_ven.parametro_equipamento pe ON pe.codigo_equipamento = e.codigo_equipamento
  CROSS JOIN LATERAL (
        SELECT fu.codigo_funcionario, fu.nome
          FROM veran_rh.funcionario fu
         WHERE (fu.data_demissao IS NULL OR fu.data_demissao > g.data_conferencia)
           AND fu.data_admissao <= g.data_conferencia
         ORDER BY (fu.codigo_funcionario = pe.codigo_motorista) DESC NULLS LAST,
                  (fu.codigo_funcionario * 5 + g.i) % 16, fu.codigo_funcionario
         LIMIT 1
       ) f;

-- New keys continue above the demo's (and never below the sequence's start).
DO $$
BEGIN
    PERFORM setval('veran_fro.sq_equipamento_ctl_temperatura',
                   greatest((SELECT max(id_equipamento_ctl_temperatura) FROM veran_fro.equipamento_ctl_temperatura), 1000)::bigint);
END
$$;

-- ---------------------------------------------------------------- accounting inconsistencies (history)

INSERT INTO veran_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES
    (1, current_date - 35, 48211, 'NF-e', '000.048.211', 'Conta contábil do histórico 312 não cadastrada para a empresa.'),
    (2, current_date -  8, 1907,  'CT-e', '000.001.907', 'Centro de custo inativo na data do lançamento.');

-- ---------------------------------------------------------------- permissions

-- operador_consulta only looks; conferente_filial may not delete and works
-- for companies 2 and 3 only. Users not listed may do everything everywhere.
INSERT INTO veran.permissao_usuario (usuario, no_insert, no_update, no_delete) VALUES
    ('operador_consulta', 1, 1, 1),
    ('conferente_filial', 0, 0, 1);

INSERT INTO veran.permissao_usuario_empresa (usuario, codigo_empresa) VALUES
    ('conferente_filial', 2),
    ('conferente_filial', 3);

COMMIT;
