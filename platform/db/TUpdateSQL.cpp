#include "TUpdateSQL.h"

#include "EDatabaseError.h"
#include "TDatabase.h"
#include "TQuery.h"

namespace {

// A statement that finds no row, or several, saved something other than the
// record as read: the caller's transaction must not be committed as if it had.
void checkOneRow(TUpdateKind kind, int rows)
{
    if (rows == 1)
        return;
    if (rows == 0 && kind != TUpdateKind::ukInsert)
        throw EDatabaseError(QStringLiteral("O registro foi alterado ou excluído por outro usuário."));
    throw EDatabaseError(QStringLiteral("A gravação do registro atingiu %1 registros em vez de um.").arg(rows));
}

} // namespace

void TUpdateSQL::Apply(TUpdateKind kind)
{
    if (!DataSet)
        throw EDatabaseError(QStringLiteral("Objeto de atualização sem conjunto de dados"));
    QVector<QVariant> oldValues, newValues;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        oldValues.append(DataSet->Fields(i)->OldValue());
        newValues.append(DataSet->Fields(i)->Value());
    }
    ApplyRecord(kind, oldValues, newValues);
}

void TUpdateSQL::ApplyRecord(TUpdateKind kind, const QVector<QVariant> &oldValues,
                             const QVector<QVariant> &newValues)
{
    if (!DataSet)
        throw EDatabaseError(QStringLiteral("Objeto de atualização sem conjunto de dados"));
    const TStrings &sql = kind == TUpdateKind::ukInsert   ? InsertSQL
                          : kind == TUpdateKind::ukModify ? ModifySQL
                                                          : DeleteSQL;
    TQuery q;
    q.DatabaseName = DataSet->Database()->DatabaseName;
    q.SQL().Assign(sql.Lines());
    for (int i = 0; i < q.Params().Count(); ++i) {
        TParam &p = q.Params()[i];
        const bool old = p.Name().startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive);
        const QString fieldName = old ? p.Name().mid(4) : p.Name();
        TField *f = DataSet->FindField(fieldName);
        if (!f)
            throw EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(fieldName));
        p.SetDataType(f->DataType());
        p.SetValue((old ? oldValues : newValues).value(f->Index()));
    }
    q.ExecSQL();
    checkOneRow(kind, q.RowsAffected());
}
