/* The latest gauging by date (then key) of each piece of equipment in service
   that the company gauged, when that gauging is the company's; with the
   gauging list's own classification of it (put in at CLASSIFICACAO by the code
   narrowed to the row's key and company; none when the company has no
   parameters row), and the two readings before it (whatever their company)
   for the thermometer's drift. Index probes per equipment: the cost follows
   the fleet's equipment and their latest readings, not the gauging table. */
SELECT L.CODIGO_EQUIPAMENTO,
       L.NUMERO_PLACA,
       L.DESCRICAO,
       B.ID_EQUIPAMENTO_CTL_TEMPERATURA,
       B.DATA_CONFERENCIA,
       B.TEMPERATURA_VEICULO,
       B.TEMPERATURA_TERMOMETRO,
       H.ID_EQUIPAMENTO_CTL_TEMPERATURA CLASSIFICADA,
       H.STATUS,
       H.DATA_PROXIMA_ACAO,
       D.LEITURAS_ANTERIORES,
       D.VEICULO_2, D.TERMOMETRO_2,
       D.VEICULO_3, D.TERMOMETRO_3
  FROM (SELECT eq.codigo_equipamento,
               eq.numero_placa,
               RTRIM(eq.descricao || NVL(' ' || eq.modelo, '')) descricao,
               (SELECT u.id_equipamento_ctl_temperatura
                  FROM veran_fro.equipamento_ctl_temperatura u
                 WHERE u.codigo_equipamento = eq.codigo_equipamento
                 ORDER BY u.data_conferencia DESC, u.id_equipamento_ctl_temperatura DESC
                 FETCH FIRST 1 ROWS ONLY) ultima
          FROM veran_fro.equipamento eq
         WHERE eq.ativo_inativo = 'A'
           AND (eq.data_baixa IS NULL OR eq.data_baixa > SYSDATE)
           AND EXISTS (SELECT 1
                         FROM veran_fro.equipamento_ctl_temperatura c
                        WHERE c.codigo_equipamento = eq.codigo_equipamento
                          AND c.codigo_empresa = :empresa)) L
  JOIN veran_fro.equipamento_ctl_temperatura B
    ON B.id_equipamento_ctl_temperatura = L.ultima AND B.codigo_empresa = :empresa
  LEFT JOIN LATERAL (
/* CLASSIFICACAO */
       ) H ON 1 = 1
  LEFT JOIN LATERAL (
       SELECT COUNT(*) leituras_anteriores,
              MAX(CASE WHEN a.n = 1 THEN a.temperatura_veiculo END) veiculo_2,
              MAX(CASE WHEN a.n = 1 THEN a.temperatura_termometro END) termometro_2,
              MAX(CASE WHEN a.n = 2 THEN a.temperatura_veiculo END) veiculo_3,
              MAX(CASE WHEN a.n = 2 THEN a.temperatura_termometro END) termometro_3
         FROM (SELECT r.temperatura_veiculo, r.temperatura_termometro,
                      ROW_NUMBER() OVER (ORDER BY r.data_conferencia DESC, r.id_equipamento_ctl_temperatura DESC) n
                 FROM (SELECT u.temperatura_veiculo, u.temperatura_termometro, u.data_conferencia,
                              u.id_equipamento_ctl_temperatura
                         FROM veran_fro.equipamento_ctl_temperatura u
                        WHERE u.codigo_equipamento = L.codigo_equipamento
                          AND (u.data_conferencia < B.data_conferencia
                               OR (u.data_conferencia = B.data_conferencia
                                   AND u.id_equipamento_ctl_temperatura < B.id_equipamento_ctl_temperatura))
                        ORDER BY u.data_conferencia DESC, u.id_equipamento_ctl_temperatura DESC
                        FETCH FIRST 2 ROWS ONLY) r) a
       ) D ON 1 = 1
