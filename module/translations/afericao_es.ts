<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>F_Single_Form5</name>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Cerrar la pantalla</translation>
    </message>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>F_EntryGrid5</name>
    <message>
        <source>EntryGrid5</source>
        <translation>EntryGrid5</translation>
    </message>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;Nuevo</translation>
    </message>
    <message>
        <source>&amp;Altera</source>
        <translation>&amp;Edita</translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Borra</translation>
    </message>
    <message>
        <source>&amp;Localiza</source>
        <translation>En&amp;contra</translation>
    </message>
    <message>
        <source>&amp;Pesquisa</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Filtro</source>
        <translation>&amp;Filtro</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Listagem </source>
        <translation>Listado</translation>
    </message>
</context>
<context>
    <name>F_DetailGrid5</name>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;Nuevo</translation>
    </message>
    <message>
        <source>&amp;Grava</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>&amp;Adiciona</source>
        <translation>&amp;Añade</translation>
    </message>
    <message>
        <source>&amp;Modifica</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Borra</translation>
    </message>
    <message>
        <source>Deseja excluir registro?</source>
        <translation>Desea borrar el registro?</translation>
    </message>
    <message>
        <source>Dados alterados. Deseja gravar o registro?</source>
        <translation>Desea gravar el registro?</translation>
    </message>
</context>
<context>
    <name>F_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copiar información técnica</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>F_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Inconsistencias Contables</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Clave</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Especie</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
</context>
<context>
    <name>F_AfericaoTemperaturaVeicular</name>
    <message>
        <source>Histórico do equipamento</source>
        <translation>Historial del equipo</translation>
    </message>
</context>
<context>
    <name>RelatoriosAfericao</name>
    <message>
        <source>Histórico do Equipamento</source>
        <translation>Historial del Equipo</translation>
    </message>
    <message>
        <source>Equipamento: %1 (código %2)</source>
        <translation>Equipo: %1 (código %2)</translation>
    </message>
    <message>
        <source>Período: </source>
        <translation>Período: </translation>
    </message>
    <message>
        <source>todas as datas</source>
        <translation>todas las fechas</translation>
    </message>
    <message>
        <source>até </source>
        <translation>hasta </translation>
    </message>
    <message>
        <source>desde </source>
        <translation>desde </translation>
    </message>
    <message>
        <source> a </source>
        <translation> a </translation>
    </message>
    <message>
        <source>Leituras: %1   Reprovadas: %2   Com deriva do termômetro (diferença acima de %3 Cº): %4</source>
        <translation>Lecturas: %1   Reprobadas: %2   Con deriva del termómetro (diferencia mayor que %3 Cº): %4</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Veículo Cº</source>
        <translation>Vehículo Cº</translation>
    </message>
    <message>
        <source>Termômetro Cº</source>
        <translation>Termómetro Cº</translation>
    </message>
    <message>
        <source>Diferença Cº</source>
        <translation>Diferencia Cº</translation>
    </message>
    <message>
        <source>Deriva</source>
        <translation>Deriva</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Motorista</source>
        <translation>Conductor</translation>
    </message>
    <message>
        <source>Sim</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>Veículo</source>
        <translation>Vehículo</translation>
    </message>
    <message>
        <source>Termômetro</source>
        <translation>Termómetro</translation>
    </message>
    <message>
        <source>Sem leituras no período</source>
        <translation>Sin lecturas en el período</translation>
    </message>
    <message>
        <source>Vencimento das Aferições</source>
        <translation>Vencimiento de las Mediciones</translation>
    </message>
    <message>
        <source>Empresa: (%1) %2</source>
        <translation>Empresa: (%1) %2</translation>
    </message>
    <message>
        <source>Data: %1   Aviso: até %2 dias   Tolerância do termômetro: %3 Cº</source>
        <translation>Fecha: %1   Aviso: hasta %2 días   Tolerancia del termómetro: %3 Cº</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>Situación</translation>
    </message>
    <message>
        <source>Placa</source>
        <translation>Placa</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Última</source>
        <translation>Última</translation>
    </message>
    <message>
        <source>Próxima ação</source>
        <translation>Próxima acción</translation>
    </message>
    <message>
        <source>Dias</source>
        <translation>Días</translation>
    </message>
    <message>
        <source>Vencida</source>
        <translation>Vencida</translation>
    </message>
    <message>
        <source>Vence hoje</source>
        <translation>Vence hoy</translation>
    </message>
    <message>
        <source>A vencer</source>
        <translation>Por vencer</translation>
    </message>
    <message>
        <source>Sem intervalo</source>
        <translation>Sin intervalo</translation>
    </message>
    <message>
        <source>Reprovadas: %1   Vencidas: %2   Vencem hoje: %3   A vencer: %4   Sem intervalo: %5</source>
        <translation>Reprobadas: %1   Vencidas: %2   Vencen hoy: %3   Por vencer: %4   Sin intervalo: %5</translation>
    </message>
    <message>
        <source>Reprovada</source>
        <translation>Reprobada</translation>
    </message>
    <message>
        <source>Sim, nas 3 últimas</source>
        <translation>Sí, en las 3 últimas</translation>
    </message>
    <message>
        <source>Sem faixas na empresa</source>
        <translation>Sin rangos en la empresa</translation>
    </message>
    <message>
        <source>Nenhuma das %1 leituras do período tem temperatura</source>
        <translation>Ninguna de las %1 lecturas del período tiene temperatura</translation>
    </message>
    <message>
        <source> (mín.–máx. da semana)</source>
        <translation> (mín.–máx. de la semana)</translation>
    </message>
    <message>
        <source> (mín.–máx. do dia)</source>
        <translation> (mín.–máx. del día)</translation>
    </message>
    <message>
        <source>Resfriado - MI</source>
        <translation>Refrigerado - MI</translation>
    </message>
    <message>
        <source>Congelado - MI</source>
        <translation>Congelado - MI</translation>
    </message>
    <message>
        <source>Congelado - ME</source>
        <translation>Congelado - ME</translation>
    </message>
</context>
</TS>
