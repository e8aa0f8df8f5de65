#include "uJSON.h"

#include "JsonUnits.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>
#include <utility>

namespace {

// Unit state. Plain pointers are set up before any code runs, so the module's
// start-up may call uJSON_Initialization from any load-time constructor; the
// message is made at its first use, so that it outlives the module's unload
// step whatever order the library's objects are destroyed in.
Boolean_ *sharedFalse = nullptr;
Boolean_ *sharedTrue = nullptr;
NULL_ *sharedNull = nullptr;

QString &notImplementedMessage()
{
    static QString message;
    return message;
}

// "ns::Outer::Name" -> "Name"; qualifiers inside template arguments stay.
QString withoutQualifiers(const QString &name)
{
    int depth = 0;
    int start = 0;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('<') || c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char('>') || c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && c == QLatin1Char(':') && i + 1 < name.size() && name.at(i + 1) == QLatin1Char(':'))
            start = i + 2;
    }
    return name.mid(start);
}

} // namespace

bool TZAbstractObject::equals(const TZAbstractObject *Value) const { return Value == this; }

std::unique_ptr<TZAbstractObject> TZAbstractObject::Clone() const
{
    throw NotImplmentedFeature(notImplementedMessage());
}

QString TZAbstractObject::toString() const
{
    const QString address =
        QStringLiteral("%1").arg(quintptr(this), int(sizeof(void *) * 2), 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1 <%2>").arg(ClassName(), address);
}

std::intptr_t TZAbstractObject::hash() const { return reinterpret_cast<std::intptr_t>(this); }

bool TZAbstractObject::instanceOf(const TZAbstractObject *Value) const { return Value != nullptr; }

QString TZAbstractObject::ClassName() const
{
    const char *mangled = typeid(*this).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return withoutQualifiers(name);
}

Boolean_::Boolean_(bool b) : fvalue(b) {}

Boolean_ *Boolean_::TRUE_() { return sharedTrue; }

Boolean_ *Boolean_::FALSE_() { return sharedFalse; }

Boolean_ *Boolean_::valueOf(bool b) { return b ? TRUE_() : FALSE_(); }

QString Boolean_::toString() const { return fvalue ? QStringLiteral("true") : QStringLiteral("false"); }

std::unique_ptr<TZAbstractObject> Boolean_::Clone() const { return std::make_unique<Boolean_>(fvalue); }

NULL_ *NULL_::Instance() { return sharedNull; }

bool NULL_::equals(const TZAbstractObject *Value) const
{
    return Value == nullptr || dynamic_cast<const NULL_ *>(Value) != nullptr;
}

QString NULL_::toString() const { return QStringLiteral("null"); }

const QString &NotImplementedFeatureMessage() { return notImplementedMessage(); }

// A second call while initialised keeps the existing instances, so no pointer
// handed out goes stale.
void uJSON_Initialization()
{
    notImplementedMessage() = QStringLiteral("Rotina Não Implementada");
    if (!sharedFalse)
        sharedFalse = new Boolean_(false);
    if (!sharedTrue)
        sharedTrue = new Boolean_(true);
    if (!sharedNull)
        sharedNull = new NULL_;
}

// Freed in creation order; each reference is emptied before its object goes.
void uJSON_Finalization()
{
    delete std::exchange(sharedFalse, nullptr);
    delete std::exchange(sharedTrue, nullptr);
    delete std::exchange(sharedNull, nullptr);
    notImplementedMessage().clear();
}
