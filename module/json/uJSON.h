#pragma once

// Root of the JSON value model: every value answers equals, hash, Clone,
// toString and instanceOf. Only the Boolean and null values live here, with
// their shared instances (created by uJSON_Initialization, see JsonUnits.h).
//
// Names: identifiers that begin with an underscore and a capital letter are
// reserved in C++, and NULL is a standard macro, so the Boolean class, its two
// shared-instance functions and the null class carry a trailing underscore
// instead: Boolean_, Boolean_::TRUE_, Boolean_::FALSE_, NULL_.

#include "Exception.h"

#include <QString>
#include <cstdint>
#include <memory>

// Raised by operations a value class does not support.
class NotImplmentedFeature : public Exception {
public:
    using Exception::Exception;
};

class TZAbstractObject {
public:
    TZAbstractObject() = default;
    virtual ~TZAbstractObject() = default;
    // Values have identity; a copy is made only through Clone.
    TZAbstractObject(const TZAbstractObject &) = delete;
    TZAbstractObject &operator=(const TZAbstractObject &) = delete;

    // True only when Value is this very object.
    virtual bool equals(const TZAbstractObject *Value) const;
    // A new value owned by the caller; the root cannot copy itself and raises
    // NotImplmentedFeature.
    virtual std::unique_ptr<TZAbstractObject> Clone() const;
    // "<class name> <address>", the address in upper-case hex over the full
    // pointer width (16 digits on a 64-bit build).
    virtual QString toString() const;

    // The object's address: full pointer width, so distinct live objects never
    // share a hash.
    std::intptr_t hash() const;
    // True for any value that exists.
    bool instanceOf(const TZAbstractObject *Value) const;

    // Unqualified name of the object's dynamic class.
    QString ClassName() const;
};

class Boolean_ : public TZAbstractObject {
public:
    explicit Boolean_(bool b);

    // The unit's shared instances; never new objects, never to be freed by the
    // caller. Null while the unit is not initialised.
    static Boolean_ *TRUE_();
    static Boolean_ *FALSE_();
    static Boolean_ *valueOf(bool b);

    QString toString() const override;
    std::unique_ptr<TZAbstractObject> Clone() const override;

private:
    bool fvalue;
};

class NULL_ : public TZAbstractObject {
public:
    // The unit's shared null; null while the unit is not initialised.
    static NULL_ *Instance();

    // Any null value equals a missing value and every other null value.
    bool equals(const TZAbstractObject *Value) const override;
    QString toString() const override;
};

// The message NotImplmentedFeature carries; empty once the unit is finalised.
const QString &NotImplementedFeatureMessage();
