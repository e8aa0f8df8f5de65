/*
 * Replays a generated constant table of SOAP registrations against the invokable and remotable
 * class registries. buildTexts first joins each text's terms into a vector indexed like
 * table.Texts; a term is a literal, a deployment setting or an earlier text. RegisterSoapTable
 * then walks the interfaces, then the operations with their parameter slices, then the types with
 * their item-name slices. Along the way it turns row indexes into those texts and empty literals
 * into null strings. Rows refer to Terms, Params and ItemNames by a first index and a count, so
 * each range must lie inside its span.
 */
#include "SoapRegistrationTable.h"

#include "SoapAttributes.h"
#include "SoapSettings.h"
#include "TInvokableClassRegistry.h"
#include "TRemotableClassRegistry.h"

#include <vector>

namespace {

// An empty literal stands for "no value": the registries get a null string then.
QString text(const char *literal) { return literal && *literal ? QString::fromUtf8(literal) : QString(); }

// Texts in table order: a text refers only to texts before it.
std::vector<QString> buildTexts(const TSoapRegistrationTable &table, const TSoapSettings &settings)
{
    std::vector<QString> texts;
    texts.reserve(table.Texts.size());
    for (const SoapTable::Text &t : table.Texts) {
        QString value;
        // subspan selects the text's own terms by start and count; with a count of zero the text
        // stays a null QString.
        for (const SoapTable::Term &term : table.Terms.subspan(std::size_t(t.FirstTerm), std::size_t(t.TermCount))) {
            switch (term.Kind) {
            case SoapTable::TermKind::Literal:
                value += text(term.Literal);
                break;
            case SoapTable::TermKind::Setting:
                value += settings.Value(SoapSetting(term.Index));
                break;
            case SoapTable::TermKind::Text:
                // Only earlier texts are in the vector yet, so a reference to itself or a later
                // text makes at() throw std::out_of_range; e.g. text 2 may use index 0 or 1.
                value += texts.at(std::size_t(term.Index));
                break;
            }
        }
        texts.push_back(value);
    }
    return texts;
}

} // namespace

void RegisterSoapTable(const TSoapRegistrationTable &table, const TSoapSettings &settings)
{
    TInvokableClassRegistry &invokable = InvRegistry();
    TRemotableClassRegistry &remotable = RemClassRegistry();
    const std::vector<QString> texts = buildTexts(table, settings);
    // Any negative index means none and gives a null string; other indexes are bounds-checked by
    // at().
    const auto textAt = [&texts](int index) { return index < 0 ? QString() : texts.at(std::size_t(index)); };

    for (const SoapTable::Interface &i : table.Interfaces) {
        invokable.RegisterInterface(*i.Info, textAt(i.Namespace), text(i.Encoding), QString(), QString());
        invokable.RegisterDefaultSOAPAction(*i.Info, textAt(i.Action));
        if (i.Document)
            invokable.RegisterInvokeOptions(*i.Info, ioDocument);
    }

    for (const SoapTable::Operation &op : table.Operations) {
        const QString name = text(op.Name);
        if (op.HasMethodInfo) {
            // ReturnName must be non-null because it is dereferenced; "" gives an empty attribute
            // string instead of a ReturnName attribute.
            const QString attributes = *op.ReturnName ? SoapAttributes::Format(
                                           {{QStringLiteral("ReturnName"), text(op.ReturnName)}})
                                                      : QString();
            invokable.RegisterMethodInfo(*op.Info, name, QString(), attributes, op.Flags);
        }
        for (const SoapTable::Param &p : table.Params.subspan(std::size_t(op.FirstParam), std::size_t(op.ParamCount))) {
            SoapAttributes::Pairs pairs;
            if (p.Namespace >= 0)
                pairs.append({QStringLiteral("Namespace"), textAt(p.Namespace)});
            if (*p.Item)
                pairs.append({QStringLiteral("ArrayItemName"), text(p.Item)});
            // Parameters are registered under the operation's Info and name, which ties them to
            // the method registered just above.
            invokable.RegisterParamInfo(*op.Info, name, text(p.Name), QString(), SoapAttributes::Format(pairs),
                                        p.Flags);
        }
    }

    for (const SoapTable::Type &t : table.Types) {
        if (t.Kind == SoapTable::TypeKind::Info) {
            remotable.RegisterXSInfo(*t.Info, textAt(t.Namespace), text(t.Name), text(t.ExternalName));
            continue;
        }
        // A Class row must point at a TRemotableClassInfo; static_cast does not check the dynamic
        // type.
        const auto &cls = static_cast<const TRemotableClassInfo &>(*t.Info);
        remotable.RegisterXSClass(cls, textAt(t.Namespace), text(t.Name), text(t.ExternalName), false,
                                  TObjectMultiReference::ocDefault);
        // Each item-name row sets the array element name of one member of the class just
        // registered.
        for (const SoapTable::ItemName &item :
             table.ItemNames.subspan(std::size_t(t.FirstItemName), std::size_t(t.ItemNameCount)))
            remotable.RegisterExternalPropName(cls, text(item.Member),
                                               SoapAttributes::Format(
                                                   {{QStringLiteral("ArrayItemName"), text(item.Item)}}));
    }
}
