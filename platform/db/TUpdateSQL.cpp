#include "TUpdateSQL.h"

#include "CommitInDoubt.h"
#include "EDatabaseError.h"
#include "PgSession.h"
#include "PlainChange.h"
#include "TDatabase.h"
#include "TQuery.h"

namespace {

const QString kAlteradoPorOutro = QStringLiteral("O registro foi alterado ou excluído por outro usuário.");

// A statement that finds no row, or several, saved something other than the
// record as read: the caller's transaction must not be committed as if it had.
void checkOneRow(TUpdateKind kind, int rows)
{
    if (rows == 1)
        return;
    if (rows == 0 && kind != TUpdateKind::ukInsert)
        throw EDatabaseError(kAlteradoPorOutro);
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

void TUpdateSQL::ApplyRecord(TUpdateKind kind, const QVector<QVariant> &oldValues, const QVector<QVariant> &newValues)
{
    if (!DataSet)
        throw EDatabaseError(QStringLiteral("Objeto de atualização sem conjunto de dados"));
    const TStrings &sql = kind == TUpdateKind::ukInsert   ? InsertSQL
                          : kind == TUpdateKind::ukModify ? ModifySQL
                                                          : DeleteSQL;
    // A modify runs in its guarded form: a row changed meanwhile is not found.
    const std::optional<ModifyGuard> &guard = kind == TUpdateKind::ukModify ? modifyGuard() : std::nullopt;
    // A change that can touch one row only (a plain insert, a guarded
    // modify) may end the save's transaction in its own round trip: noted
    // first, as the COMMIT goes with it.
    TDatabase *db = DataSet->Database();
    const std::optional<PlainChange> plain = kind == TUpdateKind::ukInsert ? PlainChange::of(sql.Text()) : std::nullopt;
    // An insert whose table's types are not known yet reads them along with
    // it, and commits apart.
    const bool notedFirst =
        (guard || (plain && plain->kind == PlainChange::Kind::Insert && types_.contains(plain->table)))
        && db->CommitWithChangeAllowed();
    if (notedFirst) {
        noteWritten(kind, sql.Text(), oldValues, newValues);
        if (db->CommitWithChange()) {
            int rows = 0;
            try {
                rows = run(guard ? QStringList{guard->OneRowSql()} : sql.Lines(), oldValues, newValues);
            } catch (const ECommitInDoubt &) {
                throw;
            } catch (const EDatabaseError &error) {
                const std::optional<int> found = guard ? ModifyGuard::RowsRefused(error.Message()) : std::nullopt;
                if (!found)
                    throw;
                rows = *found; // rolled back with its COMMIT
            }
            checkOneRow(kind, rows);
            return;
        }
    } else {
        askColumnTypesAhead(kind, sql.Text());
    }
    checkOneRow(kind, run(guard ? QStringList{guard->Sql()} : sql.Lines(), oldValues, newValues));
    if (!notedFirst)
        noteWritten(kind, sql.Text(), oldValues, newValues);
}

void TUpdateSQL::noteWritten(TUpdateKind kind, const QString &sql, const QVector<QVariant> &oldValues,
                             const QVector<QVariant> &newValues)
{
    TDatabase *db = DataSet->Database();
    if (!db->InTransaction())
        return; // committed by itself: never in doubt
    Check &c = checks_[int(kind)];
    if (c.of != sql) {
        c.check = SavedRowCheck::of(sql, [this](const QString &table) { return columnTypes(table); });
        c.of = sql;
    }
    if (!c.check)
        return;
    const OracleAdapter::AdaptedSql adapted = db->Session()->adapt(c.check->Sql());
    CommitInDoubt::Row row;
    row.sql = adapted.statements.first().text.toUtf8();
    row.savedWhenFound = c.check->SavedWhenFound();
    for (const QString &name : adapted.paramNames) {
        bool old = false;
        TField *f = fieldOfParam(name, old);
        row.values.push_back({f->DataType(), (old ? oldValues : newValues).value(f->Index())});
    }
    db->NoteWritten(std::move(row));
}

TField *TUpdateSQL::fieldOfParam(const QString &param, bool &old) const
{
    old = param.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive);
    const QString fieldName = old ? param.mid(4) : param;
    TField *f = DataSet->FindField(fieldName);
    if (!f)
        throw EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(fieldName));
    return f;
}

void TUpdateSQL::columnTypesQuery(TQuery &q, const QString &table) const
{
    q.DatabaseName = DataSet->Database()->DatabaseName;
    q.SQL().Add(ModifyGuard::ColumnTypesSql());
    q.Params().ParamByName(QStringLiteral("tabela")).SetAsString(table);
}

void TUpdateSQL::askColumnTypesAhead(TUpdateKind kind, const QString &sql)
{
    if (checks_[int(kind)].of == sql || !DataSet->Database()->InTransaction())
        return; // worked out already, or never asked (see noteWritten)
    const std::optional<PlainChange> change = PlainChange::of(sql);
    if (!change || types_.contains(change->table))
        return;
    TQuery q;
    columnTypesQuery(q, change->table);
    q.ReadAhead();
}

QHash<QString, QString> TUpdateSQL::columnTypes(const QString &table)
{
    const auto known = types_.constFind(table);
    if (known != types_.constEnd())
        return *known;
    TQuery q;
    columnTypesQuery(q, table);
    q.Open();
    QHash<QString, QString> types;
    for (; !q.Eof(); q.Next())
        types.insert(q.Fields(0)->AsString(), q.Fields(1)->AsString());
    types_.insert(table, types);
    return types;
}

const std::optional<ModifyGuard> &TUpdateSQL::modifyGuard()
{
    // An empty text, which the null text we start from equals, has no guard.
    const QString text = ModifySQL.Text();
    if (guardOf_ != text) {
        guard_ = ModifyGuard::of(text, [this](const QString &table) { return columnTypes(table); });
        guardOf_ = text;
    }
    return guard_;
}

int TUpdateSQL::run(const QStringList &lines, const QVector<QVariant> &oldValues, const QVector<QVariant> &newValues)
{
    TQuery q;
    q.DatabaseName = DataSet->Database()->DatabaseName;
    q.SQL().Assign(lines);
    for (int i = 0; i < q.Params().Count(); ++i) {
        TParam &p = q.Params()[i];
        bool old = false;
        TField *f = fieldOfParam(p.Name(), old);
        p.SetDataType(f->DataType());
        p.SetValue((old ? oldValues : newValues).value(f->Index()));
    }
    q.ExecSQL();
    return q.RowsAffected();
}
