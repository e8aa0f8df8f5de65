<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>F_Single_Form5</name>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Close the screen</translation>
    </message>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insert a Title&gt;</translation>
    </message>
</context>
<context>
    <name>F_EntryGrid5</name>
    <message>
        <source>EntryGrid5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>&amp;Altera</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>&amp;Localiza</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>&amp;Pesquisa</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Filtro</source>
        <translation>&amp;Filter</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Listagem </source>
        <translation>Report</translation>
    </message>
</context>
<context>
    <name>F_DetailGrid5</name>
    <message>
        <source>&amp;Novo</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>&amp;Grava</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;Adiciona</source>
        <translation>&amp;Adds</translation>
    </message>
    <message>
        <source>&amp;Modifica</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>Deseja excluir registro?</source>
        <translation>Do you delete record?</translation>
    </message>
    <message>
        <source>Dados alterados. Deseja gravar o registro?</source>
        <translation>Do you save record?</translation>
    </message>
</context>
<context>
    <name>F_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copy technical information</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>F_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Accounting Inconsistencies</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
</context>
<context>
    <name>F_AfericaoTemperaturaVeicular</name>
    <message>
        <source>Histórico do equipamento</source>
        <translation>Equipment history</translation>
    </message>
</context>
<context>
    <name>RelatoriosAfericao</name>
    <message>
        <source>Histórico do Equipamento</source>
        <translation>Equipment History</translation>
    </message>
    <message>
        <source>Equipamento: %1 (código %2)</source>
        <translation>Equipment: %1 (code %2)</translation>
    </message>
    <message>
        <source>Período: </source>
        <translation>Period: </translation>
    </message>
    <message>
        <source>todas as datas</source>
        <translation>all dates</translation>
    </message>
    <message>
        <source>até </source>
        <translation>until </translation>
    </message>
    <message>
        <source>desde </source>
        <translation>since </translation>
    </message>
    <message>
        <source> a </source>
        <translation> to </translation>
    </message>
    <message>
        <source>Leituras: %1   Reprovadas: %2   Com deriva do termômetro (diferença acima de %3 Cº): %4</source>
        <translation>Readings: %1   Failed: %2   Thermometer drift (difference above %3 Cº): %4</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Veículo Cº</source>
        <translation>Vehicle Cº</translation>
    </message>
    <message>
        <source>Termômetro Cº</source>
        <translation>Thermometer Cº</translation>
    </message>
    <message>
        <source>Diferença Cº</source>
        <translation>Difference Cº</translation>
    </message>
    <message>
        <source>Deriva</source>
        <translation>Drift</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Motorista</source>
        <translation>Driver</translation>
    </message>
    <message>
        <source>Sim</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Veículo</source>
        <translation>Vehicle</translation>
    </message>
    <message>
        <source>Termômetro</source>
        <translation>Thermometer</translation>
    </message>
    <message>
        <source>Sem leituras no período</source>
        <translation>No readings in the period</translation>
    </message>
    <message>
        <source>Vencimento das Aferições</source>
        <translation>Gauging Due List</translation>
    </message>
    <message>
        <source>Empresa: (%1) %2</source>
        <translation>Company: (%1) %2</translation>
    </message>
    <message>
        <source>Data: %1   Aviso: até %2 dias   Tolerância do termômetro: %3 Cº</source>
        <translation>Date: %1   Notice: up to %2 days   Thermometer tolerance: %3 Cº</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Placa</source>
        <translation>Plate</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Última</source>
        <translation>Latest</translation>
    </message>
    <message>
        <source>Próxima ação</source>
        <translation>Next action</translation>
    </message>
    <message>
        <source>Dias</source>
        <translation>Days</translation>
    </message>
    <message>
        <source>Vencida</source>
        <translation>Overdue</translation>
    </message>
    <message>
        <source>Vence hoje</source>
        <translation>Due today</translation>
    </message>
    <message>
        <source>A vencer</source>
        <translation>Due soon</translation>
    </message>
    <message>
        <source>Sem intervalo</source>
        <translation>No interval</translation>
    </message>
    <message>
        <source>Reprovadas: %1   Vencidas: %2   Vencem hoje: %3   A vencer: %4   Sem intervalo: %5</source>
        <translation>Failed: %1   Overdue: %2   Due today: %3   Due soon: %4   No interval: %5</translation>
    </message>
    <message>
        <source>Reprovada</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Sim, nas 3 últimas</source>
        <translation>Yes, in the last 3</translation>
    </message>
    <message>
        <source>Sem faixas na empresa</source>
        <translation>No ranges in the company</translation>
    </message>
    <message>
        <source>Nenhuma das %1 leituras do período tem temperatura</source>
        <translation>None of the %1 readings of the period has a temperature</translation>
    </message>
    <message>
        <source> (mín.–máx. da semana)</source>
        <translation> (week min.–max.)</translation>
    </message>
    <message>
        <source> (mín.–máx. do dia)</source>
        <translation> (day min.–max.)</translation>
    </message>
    <message>
        <source>Resfriado - MI</source>
        <translation>Chilled - DM</translation>
    </message>
    <message>
        <source>Congelado - MI</source>
        <translation>Frozen - DM</translation>
    </message>
    <message>
        <source>Congelado - ME</source>
        <translation>Frozen - EX</translation>
    </message>
</context>
</TS>
