/* An equipment's gaugings in a period, oldest first, whatever their company.
   Each is classified by the gauging list's own text (put in at CLASSIFICACAO
   by the code narrowed to the row's key and company), so that index probes
   answer it row by row; a company with no parameters row has no ranges to
   judge by, and its gaugings come with no classification. */
SELECT B.ID_EQUIPAMENTO_CTL_TEMPERATURA,
       B.CODIGO_EMPRESA,
       B.DATA_CONFERENCIA,
       B.TEMPERATURA_VEICULO,
       B.TEMPERATURA_TERMOMETRO,
       B.NOME_MOTORISTA,
       E.RAZAO_SOCIAL RAZAO_EMPRESA,
       H.ID_EQUIPAMENTO_CTL_TEMPERATURA CLASSIFICADA,
       H.STATUS,
       H.STATUS_RESFRIADO,
       H.STATUS_CONGELADO_MI,
       H.STATUS_CONGELADO_ME,
       H.P_NOME_MOTORISTA,
       H.TEMPERATURA_RESFRIADO_INI,
       H.TEMPERATURA_RESFRIADO_FIM,
       H.TEMPERATURA_CONGELADO_MI_INI,
       H.TEMPERATURA_CONGELADO_MI_FIM,
       H.TEMPERATURA_CONGELADO_ME_INI,
       H.TEMPERATURA_CONGELADO_ME_FIM
  FROM veran_fro.equipamento_ctl_temperatura B
  JOIN veran_fis.empresa E ON E.codigo_empresa = B.codigo_empresa
  LEFT JOIN LATERAL (
/* CLASSIFICACAO */
       ) H ON 1 = 1
 WHERE B.codigo_equipamento = :equipamento
   AND B.data_conferencia >= :de AND B.data_conferencia < :ate
 ORDER BY B.data_conferencia, B.id_equipamento_ctl_temperatura
