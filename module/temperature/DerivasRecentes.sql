/* The last three readings by date (then key) of each piece of equipment in
   service that the company gauged, whatever their company. */
SELECT eq.codigo_equipamento, d.temperatura_veiculo, d.temperatura_termometro
  FROM veran_fro.equipamento eq,
       LATERAL (SELECT u.temperatura_veiculo, u.temperatura_termometro
                  FROM veran_fro.equipamento_ctl_temperatura u
                 WHERE u.codigo_equipamento = eq.codigo_equipamento
                 ORDER BY u.data_conferencia DESC, u.id_equipamento_ctl_temperatura DESC
                 FETCH FIRST 3 ROWS ONLY) d
 WHERE eq.ativo_inativo = 'A'
   AND (eq.data_baixa IS NULL OR eq.data_baixa > SYSDATE)
   AND EXISTS (SELECT 1
                 FROM veran_fro.equipamento_ctl_temperatura c
                WHERE c.codigo_equipamento = eq.codigo_equipamento
                  AND c.codigo_empresa = :empresa)
