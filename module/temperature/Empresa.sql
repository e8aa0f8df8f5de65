select /*PRG# 4405*/ *
  from (select e.codigo_empresa,
               '(' || TO_CHAR(e.codigo_empresa, '09') || ') ' || e.razao_social razao_social,
               p.valida_cnd_transportadora
          from veran_fis.empresa e,
               veran_ven.parametros p
         where p.codigo_empresa = e.codigo_empresa
           and VERAN.PERMISSAO_EMPRESA(e.CODIGO_EMPRESA) = 1)
 order by razao_social
