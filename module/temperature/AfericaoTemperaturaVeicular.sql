SELECT X.*,
       X.DESCRICAO_TEMP_RESFRIADO_TEMP || '  ' || NVL(X.VARIACAO_TEMP_RESFRIADO, '') DESCRICAO_TEMP_RESFRIADO,
       X.DESCRICAO_TEMP_CONGELADO_MI_T || '  ' || NVL(X.VARIACAO_TEMP_CONGELADO_MI, '') DESCRICAO_TEMP_CONGELADO_MI,
       X.DESCRICAO_TEMP_CONGELADO_ME_T || '  ' || NVL(X.VARIACAO_TEMP_CONGELADO_ME, '') DESCRICAO_TEMP_CONGELADO_ME
  FROM (
/* Each half is an inline view in key order, named since PostgreSQL 15 wants a
   name on every inline view. The server merges the two halves and sends the
   first rows without computing and sorting the whole company first. */
SELECT * FROM (
SELECT ctl.*,
       emp.razao_social,
       p.quantidade_dias_inspecao,
       TRUNC(ctl.data_conferencia) + p.quantidade_dias_inspecao data_proxima_acao,
       CASE
         WHEN (ctl.temperatura_veiculo BETWEEN p.temperatura_resfriado_ini AND p.temperatura_resfriado_fim
            OR ctl.temperatura_veiculo BETWEEN p.temperatura_resfriado_fim AND p.temperatura_resfriado_ini)
           THEN 'Aprovado Resfriado - MI'
         WHEN (p.temperatura_congelado_mi_ini <= p.temperatura_congelado_mi_fim
           AND p.temperatura_congelado_me_ini <= p.temperatura_congelado_me_fim
           AND ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_ini AND p.temperatura_congelado_mi_fim
           AND ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_ini AND p.temperatura_congelado_me_fim)
           OR (p.temperatura_congelado_mi_ini >= p.temperatura_congelado_mi_fim
           AND p.temperatura_congelado_me_ini >= p.temperatura_congelado_me_fim
           AND ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_fim AND p.temperatura_congelado_mi_ini
           AND ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_fim AND p.temperatura_congelado_me_ini)
           THEN 'Aprovado Congelado - MI/ME'
         WHEN (ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_ini AND p.temperatura_congelado_mi_fim
            OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_fim AND p.temperatura_congelado_mi_ini)
           THEN 'Aprovado Congelado - MI'
         WHEN (ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_ini AND p.temperatura_congelado_me_fim
            OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_fim AND p.temperatura_congelado_me_ini)
           THEN 'Aprovado Congelado - ME'
         ELSE 'Reprovado'
       END status,
       /* elapsed days as Julian day numbers: a plain number on every server */
       CASE
         WHEN (TO_NUMBER(TO_CHAR(SYSDATE, 'J')) - TO_NUMBER(TO_CHAR(ctl.data_conferencia, 'J')))
              / p.quantidade_dias_inspecao * 100 < 80 THEN 1
         WHEN (TO_NUMBER(TO_CHAR(SYSDATE, 'J')) - TO_NUMBER(TO_CHAR(ctl.data_conferencia, 'J')))
              / p.quantidade_dias_inspecao * 100 BETWEEN 80 AND 99 THEN 2
         ELSE 3
       END status_icone_acao,
       f.codigo_funcionario,
       t.razao_social razao_transportadora,
       eq1.numero_placa placa,
       SUBSTR(veran_fro.descricao_equipamento(eq1.codigo_equipamento), 1, 30) descricao_equipamento,
       CASE ctl.tipo_equipamento WHEN 1 THEN 'Carreta' WHEN 2 THEN 'Truk' ELSE 'Outros' END descricao_tipo_equipamento,
       CASE
         WHEN ctl.temperatura_veiculo BETWEEN p.temperatura_resfriado_ini AND p.temperatura_resfriado_fim
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_resfriado_fim AND p.temperatura_resfriado_ini
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_ini AND p.temperatura_congelado_mi_fim
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_fim AND p.temperatura_congelado_mi_ini
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_ini AND p.temperatura_congelado_me_fim
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_fim AND p.temperatura_congelado_me_ini
           THEN 2
         ELSE 0
       END icone_resultado,
       /* NVL: a missing bound adds nothing on either server */
       'Temperatura esperada de ' || NVL(TO_CHAR(p.temperatura_resfriado_ini), '') || ' à '
         || NVL(TO_CHAR(p.temperatura_resfriado_fim), '') || ' Cº' descricao_temp_resfriado_temp,
       'Temperatura esperada de ' || NVL(TO_CHAR(p.temperatura_congelado_mi_ini), '') || ' à '
         || NVL(TO_CHAR(p.temperatura_congelado_mi_fim), '') || ' Cº' descricao_temp_congelado_mi_t,
       'Temperatura esperada de ' || NVL(TO_CHAR(p.temperatura_congelado_me_ini), '') || ' à '
         || NVL(TO_CHAR(p.temperatura_congelado_me_fim), '') || ' Cº' descricao_temp_congelado_me_t,
       p.temperatura_resfriado_ini,
       p.temperatura_resfriado_fim,
       p.temperatura_congelado_mi_ini,
       p.temperatura_congelado_mi_fim,
       p.temperatura_congelado_me_ini,
       p.temperatura_congelado_me_fim,
       CASE
         WHEN ctl.temperatura_veiculo BETWEEN p.temperatura_resfriado_ini AND p.temperatura_resfriado_fim
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_resfriado_fim AND p.temperatura_resfriado_ini
           THEN 'Aprovado' ELSE 'Reprovado'
       END status_resfriado,
       CASE
         WHEN ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_ini AND p.temperatura_congelado_mi_fim
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_fim AND p.temperatura_congelado_mi_ini
           THEN 'Aprovado' ELSE 'Reprovado'
       END status_congelado_mi,
       CASE
         WHEN ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_ini AND p.temperatura_congelado_me_fim
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_fim AND p.temperatura_congelado_me_ini
           THEN 'Aprovado' ELSE 'Reprovado'
       END status_congelado_me,
       NVL(TO_CHAR(f.codigo_funcionario), '') || ' - ' || NVL(NVL(ctl.nome_motorista, f.nome), '') P_nome_motorista,
       TO_CHAR(t.sequencial_transportadora) || ' - ' || t.razao_social p_razao_transportadora,
       TO_CHAR(ctl.data_hora_finalizacao, 'HH24:mi:ss') hora_finalizacao,
       CASE
         WHEN ctl.temperatura_veiculo <= p.temperatura_resfriado_ini AND p.temperatura_resfriado_ini >= 0
           THEN 'Variação: ' || TO_CHAR(ctl.temperatura_veiculo - p.temperatura_resfriado_ini) || ' Cº'
         WHEN ctl.temperatura_veiculo <= p.temperatura_resfriado_ini AND p.temperatura_resfriado_ini < 0
           THEN 'Variação: ' || TO_CHAR(p.temperatura_resfriado_ini - ctl.temperatura_veiculo) || ' Cº'
         WHEN ctl.temperatura_veiculo > p.temperatura_resfriado_fim AND p.temperatura_resfriado_fim >= 0
           THEN 'Variação: ' || TO_CHAR(ctl.temperatura_veiculo - p.temperatura_resfriado_fim) || ' Cº'
         WHEN ctl.temperatura_veiculo > p.temperatura_resfriado_fim AND p.temperatura_resfriado_fim < 0
           THEN 'Variação: ' || TO_CHAR(p.temperatura_resfriado_fim - ctl.temperatura_veiculo) || ' Cº'
       END variacao_temp_resfriado,
       CASE
         WHEN ctl.temperatura_veiculo <= p.temperatura_congelado_mi_ini AND p.temperatura_congelado_mi_ini >= 0
           THEN 'Variação: ' || TO_CHAR(ctl.temperatura_veiculo - p.temperatura_congelado_mi_ini) || ' Cº'
         WHEN ctl.temperatura_veiculo <= p.temperatura_congelado_mi_ini AND p.temperatura_congelado_mi_ini < 0
           THEN 'Variação: ' || TO_CHAR(p.temperatura_congelado_mi_ini - ctl.temperatura_veiculo) || ' Cº'
         WHEN ctl.temperatura_veiculo > p.temperatura_congelado_mi_fim AND p.temperatura_congelado_mi_fim >= 0
           THEN 'Variação: ' || TO_CHAR(ctl.temperatura_veiculo - p.temperatura_congelado_mi_fim) || ' Cº'
         WHEN ctl.temperatura_veiculo > p.temperatura_congelado_mi_fim AND p.temperatura_congelado_mi_fim < 0
           THEN 'Variação: ' || TO_CHAR(p.temperatura_congelado_mi_fim - ctl.temperatura_veiculo) || ' Cº'
       END variacao_temp_congelado_mi,
       CASE
         WHEN ctl.temperatura_veiculo <= p.temperatura_congelado_me_ini AND p.temperatura_congelado_me_ini >= 0
           THEN 'Variação: ' || TO_CHAR(ctl.temperatura_veiculo - p.temperatura_congelado_me_ini) || ' Cº'
         WHEN ctl.temperatura_veiculo <= p.temperatura_congelado_me_ini AND p.temperatura_congelado_me_ini < 0
           THEN 'Variação: ' || TO_CHAR(p.temperatura_congelado_me_ini - ctl.temperatura_veiculo) || ' Cº'
         WHEN ctl.temperatura_veiculo > p.temperatura_congelado_me_fim AND p.temperatura_congelado_me_fim >= 0
           THEN 'Variação: ' || TO_CHAR(ctl.temperatura_veiculo - p.temperatura_congelado_me_fim) || ' Cº'
         WHEN ctl.temperatura_veiculo > p.temperatura_congelado_me_fim AND p.temperatura_congelado_me_fim < 0
           THEN 'Variação: ' || TO_CHAR(p.temperatura_congelado_me_fim - ctl.temperatura_veiculo) || ' Cº'
       END variacao_temp_congelado_me
  FROM veran_fro.equipamento_ctl_temperatura ctl,
       veran_fis.empresa emp,
       veran_ven.parametros p,
       veran_rh.funcionario f,
       veran_fro.equipamento eq1,
       veran_ven.transportadora t
 WHERE emp.codigo_empresa = ctl.codigo_empresa
   AND p.codigo_empresa = emp.codigo_empresa
   AND ctl.codigo_motorista = f.codigo_funcionario (+)
   AND eq1.codigo_equipamento = ctl.codigo_equipamento
   AND t.sequencial_transportadora = ctl.sequencial_transportadora
   AND emp.codigo_empresa = :codigo_empresa
   AND :ultima_placa = 0
   /*F_PLACA(I)*/ AND EQ1.NUMERO_PLACA    = DECODE(:PLACA, NULL, EQ1.NUMERO_PLACA, :PLACA) /*F_PLACA(F)*/
   /*F_ID_EQUIPAMENTO_CTL_TEMPERATURA(I)*/ AND ctl.id_equipamento_ctl_temperatura = :id_equipamento_ctl_temperatura /*F_ID_EQUIPAMENTO_CTL_TEMPERATURA(F)*/
 ORDER BY ctl.id_equipamento_ctl_temperatura DESC) TODAS
UNION ALL
SELECT * FROM (
SELECT ctl.*,
       emp.razao_social,
       p.quantidade_dias_inspecao,
       TRUNC(ctl.data_conferencia) + p.quantidade_dias_inspecao data_proxima_acao,
       CASE
         WHEN (ctl.temperatura_veiculo BETWEEN p.temperatura_resfriado_ini AND p.temperatura_resfriado_fim
            OR ctl.temperatura_veiculo BETWEEN p.temperatura_resfriado_fim AND p.temperatura_resfriado_ini)
           THEN 'Aprovado Resfriado - MI'
         WHEN (p.temperatura_congelado_mi_ini <= p.temperatura_congelado_mi_fim
           AND p.temperatura_congelado_me_ini <= p.temperatura_congelado_me_fim
           AND ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_ini AND p.temperatura_congelado_mi_fim
           AND ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_ini AND p.temperatura_congelado_me_fim)
           OR (p.temperatura_congelado_mi_ini >= p.temperatura_congelado_mi_fim
           AND p.temperatura_congelado_me_ini >= p.temperatura_congelado_me_fim
           AND ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_fim AND p.temperatura_congelado_mi_ini
           AND ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_fim AND p.temperatura_congelado_me_ini)
           THEN 'Aprovado Congelado - MI/ME'
         WHEN (ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_ini AND p.temperatura_congelado_mi_fim
            OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_fim AND p.temperatura_congelado_mi_ini)
           THEN 'Aprovado Congelado - MI'
         WHEN (ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_ini AND p.temperatura_congelado_me_fim
            OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_fim AND p.temperatura_congelado_me_ini)
           THEN 'Aprovado Congelado - ME'
         ELSE 'Reprovado'
       END status,
       /* elapsed days as Julian day numbers: a plain number on every server */
       CASE
         WHEN (TO_NUMBER(TO_CHAR(SYSDATE, 'J')) - TO_NUMBER(TO_CHAR(ctl.data_conferencia, 'J')))
              / p.quantidade_dias_inspecao * 100 < 80 THEN 1
         WHEN (TO_NUMBER(TO_CHAR(SYSDATE, 'J')) - TO_NUMBER(TO_CHAR(ctl.data_conferencia, 'J')))
              / p.quantidade_dias_inspecao * 100 BETWEEN 80 AND 99 THEN 2
         ELSE 3
       END status_icone_acao,
       f.codigo_funcionario,
       t.razao_social razao_transportadora,
       eq1.numero_placa placa,
       SUBSTR(veran_fro.descricao_equipamento(eq1.codigo_equipamento), 1, 30) descricao_equipamento,
       CASE ctl.tipo_equipamento WHEN 1 THEN 'Carreta' WHEN 2 THEN 'Truk' ELSE 'Outros' END descricao_tipo_equipamento,
       CASE
         WHEN ctl.temperatura_veiculo BETWEEN p.temperatura_resfriado_ini AND p.temperatura_resfriado_fim
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_resfriado_fim AND p.temperatura_resfriado_ini
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_ini AND p.temperatura_congelado_mi_fim
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_fim AND p.temperatura_congelado_mi_ini
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_ini AND p.temperatura_congelado_me_fim
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_fim AND p.temperatura_congelado_me_ini
           THEN 2
         ELSE 0
       END icone_resultado,
       /* NVL: a missing bound adds nothing on either server */
       'Temperatura esperada de ' || NVL(TO_CHAR(p.temperatura_resfriado_ini), '') || ' à '
         || NVL(TO_CHAR(p.temperatura_resfriado_fim), '') || ' Cº' descricao_temp_resfriado_temp,
       'Temperatura esperada de ' || NVL(TO_CHAR(p.temperatura_congelado_mi_ini), '') || ' à '
         || NVL(TO_CHAR(p.temperatura_congelado_mi_fim), '') || ' Cº' descricao_temp_congelado_mi_t,
       'Temperatura esperada de ' || NVL(TO_CHAR(p.temperatura_congelado_me_ini), '') || ' à '
         || NVL(TO_CHAR(p.temperatura_congelado_me_fim), '') || ' Cº' descricao_temp_congelado_me_t,
       p.temperatura_resfriado_ini,
       p.temperatura_resfriado_fim,
       p.temperatura_congelado_mi_ini,
       p.temperatura_congelado_mi_fim,
       p.temperatura_congelado_me_ini,
       p.temperatura_congelado_me_fim,
       CASE
         WHEN ctl.temperatura_veiculo BETWEEN p.temperatura_resfriado_ini AND p.temperatura_resfriado_fim
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_resfriado_fim AND p.temperatura_resfriado_ini
           THEN 'Aprovado' ELSE 'Reprovado'
       END status_resfriado,
       CASE
         WHEN ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_ini AND p.temperatura_congelado_mi_fim
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_mi_fim AND p.temperatura_congelado_mi_ini
           THEN 'Aprovado' ELSE 'Reprovado'
       END status_congelado_mi,
       CASE
         WHEN ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_ini AND p.temperatura_congelado_me_fim
           OR ctl.temperatura_veiculo BETWEEN p.temperatura_congelado_me_fim AND p.temperatura_congelado_me_ini
           THEN 'Aprovado' ELSE 'Reprovado'
       END status_congelado_me,
       NVL(TO_CHAR(f.codigo_funcionario), '') || ' - ' || NVL(NVL(ctl.nome_motorista, f.nome), '') P_nome_motorista,
       TO_CHAR(t.sequencial_transportadora) || ' - ' || t.razao_social p_razao_transportadora,
       TO_CHAR(ctl.data_hora_finalizacao, 'HH24:mi:ss') hora_finalizacao,
       CASE
         WHEN ctl.temperatura_veiculo <= p.temperatura_resfriado_ini AND p.temperatura_resfriado_ini >= 0
           THEN 'Variação: ' || TO_CHAR(ctl.temperatura_veiculo - p.temperatura_resfriado_ini) || ' Cº'
         WHEN ctl.temperatura_veiculo <= p.temperatura_resfriado_ini AND p.temperatura_resfriado_ini < 0
           THEN 'Variação: ' || TO_CHAR(p.temperatura_resfriado_ini - ctl.temperatura_veiculo) || ' Cº'
         WHEN ctl.temperatura_veiculo > p.temperatura_resfriado_fim AND p.temperatura_resfriado_fim >= 0
           THEN 'Variação: ' || TO_CHAR(ctl.temperatura_veiculo - p.temperatura_resfriado_fim) || ' Cº'
         WHEN ctl.temperatura_veiculo > p.temperatura_resfriado_fim AND p.temperatura_resfriado_fim < 0
           THEN 'Variação: ' || TO_CHAR(p.temperatura_resfriado_fim - ctl.temperatura_veiculo) || ' Cº'
       END variacao_temp_resfriado,
       CASE
         WHEN ctl.temperatura_veiculo <= p.temperatura_congelado_mi_ini AND p.temperatura_congelado_mi_ini >= 0
           THEN 'Variação: ' || TO_CHAR(ctl.temperatura_veiculo - p.temperatura_congelado_mi_ini) || ' Cº'
         WHEN ctl.temperatura_veiculo <= p.temperatura_congelado_mi_ini AND p.temperatura_congelado_mi_ini < 0
           THEN 'Variação: ' || TO_CHAR(p.temperatura_congelado_mi_ini - ctl.temperatura_veiculo) || ' Cº'
         WHEN ctl.temperatura_veiculo > p.temperatura_congelado_mi_fim AND p.temperatura_congelado_mi_fim >= 0
           THEN 'Variação: ' || TO_CHAR(ctl.temperatura_veiculo - p.temperatura_congelado_mi_fim) || ' Cº'
         WHEN ctl.temperatura_veiculo > p.temperatura_congelado_mi_fim AND p.temperatura_congelado_mi_fim < 0
           THEN 'Variação: ' || TO_CHAR(p.temperatura_congelado_mi_fim - ctl.temperatura_veiculo) || ' Cº'
       END variacao_temp_congelado_mi,
       CASE
         WHEN ctl.temperatura_veiculo <= p.temperatura_congelado_me_ini AND p.temperatura_congelado_me_ini >= 0
           THEN 'Variação: ' || TO_CHAR(ctl.temperatura_veiculo - p.temperatura_congelado_me_ini) || ' Cº'
         WHEN ctl.temperatura_veiculo <= p.temperatura_congelado_me_ini AND p.temperatura_congelado_me_ini < 0
           THEN 'Variação: ' || TO_CHAR(p.temperatura_congelado_me_ini - ctl.temperatura_veiculo) || ' Cº'
         WHEN ctl.temperatura_veiculo > p.temperatura_congelado_me_fim AND p.temperatura_congelado_me_fim >= 0
           THEN 'Variação: ' || TO_CHAR(ctl.temperatura_veiculo - p.temperatura_congelado_me_fim) || ' Cº'
         WHEN ctl.temperatura_veiculo > p.temperatura_congelado_me_fim AND p.temperatura_congelado_me_fim < 0
           THEN 'Variação: ' || TO_CHAR(p.temperatura_congelado_me_fim - ctl.temperatura_veiculo) || ' Cº'
       END variacao_temp_congelado_me
  FROM veran_fro.equipamento_ctl_temperatura ctl,
       veran_fis.empresa emp,
       veran_ven.parametros p,
       veran_rh.funcionario f,
       veran_fro.equipamento eq1,
       veran_ven.transportadora t
 WHERE emp.codigo_empresa = ctl.codigo_empresa
   AND p.codigo_empresa = emp.codigo_empresa
   AND ctl.codigo_motorista = f.codigo_funcionario (+)
   AND eq1.codigo_equipamento = ctl.codigo_equipamento
   AND t.sequencial_transportadora = ctl.sequencial_transportadora
   AND emp.codigo_empresa = :codigo_empresa
   AND :ultima_placa = 1
   /* only the latest gauging of the equipment, whatever its company */
   AND ctl.id_equipamento_ctl_temperatura = (SELECT MAX(ult.id_equipamento_ctl_temperatura)
                                               FROM veran_fro.equipamento_ctl_temperatura ult
                                              WHERE ult.codigo_equipamento = ctl.codigo_equipamento)
   /*F_PLACA(I)*/ AND EQ1.NUMERO_PLACA    = DECODE(:PLACA, NULL, EQ1.NUMERO_PLACA, :PLACA) /*F_PLACA(F)*/
   /*F_ID_EQUIPAMENTO_CTL_TEMPERATURA(I)*/ AND ctl.id_equipamento_ctl_temperatura = :id_equipamento_ctl_temperatura /*F_ID_EQUIPAMENTO_CTL_TEMPERATURA(F)*/
 ORDER BY ctl.id_equipamento_ctl_temperatura DESC) ULTIMAS
       ) X
 ORDER BY ID_EQUIPAMENTO_CTL_TEMPERATURA DESC
