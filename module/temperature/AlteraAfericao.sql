update veran_fro.equipamento_ctl_temperatura
   set id_equipamento_ctl_temperatura = :id_equipamento_ctl_temperatura,
       codigo_empresa = :codigo_empresa,
       codigo_equipamento = :codigo_equipamento,
       tipo_equipamento = :tipo_equipamento,
       data_conferencia = :data_conferencia,
       sequencial_transportadora = :sequencial_transportadora,
       codigo_motorista = :codigo_motorista,
       nome_motorista = :nome_motorista,
       odometro_horimetro = :odometro_horimetro,
       marca_equipamento_frio = :marca_equipamento_frio,
       temperatura_veiculo = :temperatura_veiculo,
       temperatura_termometro = :temperatura_termometro,
       observacao = :observacao
 where id_equipamento_ctl_temperatura = :old_id_equipamento_ctl_temperatura
