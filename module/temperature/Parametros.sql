select p.temperatura_resfriado_ini,
       p.temperatura_resfriado_fim,
       p.temperatura_congelado_mi_ini,
       p.temperatura_congelado_mi_fim,
       p.temperatura_congelado_me_ini,
       p.temperatura_congelado_me_fim
  from veran_ven.parametros p
 where p.codigo_empresa = :codigo_empresa
