#pragma once

#include "TDBGrid.h"
#include "TDataSetModel.h"

#include <QHeaderView>

// The result grid of a lookup dialog: read-only, bound to the dialog's query
// through the model, following its current record, with bold clickable titles.
inline void PreparaGradeDePesquisa(TDBGrid *grade, TDataSetModel *modelo, TDataSet *consulta)
{
    grade->setObjectName(QStringLiteral("DBGrid1"));
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    modelo->SetDataSet(consulta);
    grade->setModel(modelo);
    modelo->FollowCurrent(grade->selectionModel());
    QHeaderView *titulos = grade->horizontalHeader();
    titulos->setSectionsClickable(true);
    titulos->setHighlightSections(false);
    QFont fonte = titulos->font();
    fonte.setBold(true);
    titulos->setFont(fonte);
}
