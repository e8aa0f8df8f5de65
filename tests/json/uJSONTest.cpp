/*
 * Tests the shared JSON values of the uJSON unit and the root object TZAbstractObject.
 * Boolean_::TRUE_, FALSE_ and NULL_::Instance are created by uJSON_Initialization and reset to
 * null by uJSON_Finalization, so the SharedValues fixture brackets each test with both calls,
 * while the AbstractObject tests use no shared value and run without it. Probe derives from the
 * root and overrides nothing, so it shows the root's own toString, hash, equals, instanceOf and
 * Clone.
 */
#include "ExpectThrows.h"
#include "JsonUnits.h"
#include "uJSON.h"

#include "QtPrinters.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The shared values exist only between the unit's initialisation and
// finalisation, as they do between module load and unload.
class SharedValues : public ::testing::Test {
protected:
    // Any test that reads TRUE_, FALSE_ or Instance needs this; outside it they are null, as the
    // lifecycle test checks.
    void SetUp() override { uJSON_Initialization(); }
    void TearDown() override { uJSON_Finalization(); }
};

// A value class that keeps every operation of the root.
class Probe : public TZAbstractObject {};

TEST_F(SharedValues, SharedBooleansAreTheSameObjectsOnEveryCall)
{
    ASSERT_NE(Boolean_::TRUE_(), nullptr);
    ASSERT_NE(Boolean_::FALSE_(), nullptr);
    EXPECT_NE(Boolean_::TRUE_(), Boolean_::FALSE_());

    // valueOf hands back the shared objects themselves rather than new ones, so pointer comparison
    // holds.
    EXPECT_EQ(Boolean_::valueOf(true), Boolean_::TRUE_());
    EXPECT_EQ(Boolean_::valueOf(true), Boolean_::valueOf(true));
    EXPECT_EQ(Boolean_::valueOf(false), Boolean_::FALSE_());
    EXPECT_TRUE(Boolean_::valueOf(true)->equals(Boolean_::TRUE_()));
    EXPECT_FALSE(Boolean_::TRUE_()->equals(Boolean_::FALSE_()));

    EXPECT_EQ(Boolean_::TRUE_()->toString(), "true");
    EXPECT_EQ(Boolean_::FALSE_()->toString(), "false");
}

TEST_F(SharedValues, CloneOfBooleanPrintsTheSameButIsAnotherObject)
{
    for (Boolean_ *shared : {Boolean_::TRUE_(), Boolean_::FALSE_()}) {
        // Clone gives an owned Boolean_ that prints the same, yet equals does not go by the
        // printed value: the copy equals only itself.
        const std::unique_ptr<TZAbstractObject> copy = shared->Clone();
        ASSERT_NE(dynamic_cast<Boolean_ *>(copy.get()), nullptr);
        EXPECT_EQ(copy->toString(), shared->toString());
        EXPECT_FALSE(copy->equals(shared));
        EXPECT_FALSE(shared->equals(copy.get()));
        EXPECT_TRUE(copy->equals(copy.get()));
    }
}

TEST_F(SharedValues, EqualityOfNullAndOtherValues)
{
    // A second NULL_ beside the shared one. Any two nulls are equal, and a null equals nullptr,
    // while a Boolean or the root never equals nullptr.
    NULL_ other;
    Boolean_ boolean(true);
    Probe probe;
    struct Case {
        const char *what;
        const TZAbstractObject *self;
        const TZAbstractObject *value;
        bool expected;
    };
    const Case cases[] = {
        {"null equals a missing value", NULL_::Instance(), nullptr, true},
        {"null equals itself", NULL_::Instance(), NULL_::Instance(), true},
        {"shared null equals another null", NULL_::Instance(), &other, true},
        {"another null equals the shared one", &other, NULL_::Instance(), true},
        {"null does not equal a Boolean", NULL_::Instance(), &boolean, false},
        {"a Boolean does not equal null", &boolean, NULL_::Instance(), false},
        {"a Boolean does not equal a missing value", &boolean, nullptr, false},
        {"the root does not equal a missing value", &probe, nullptr, false},
        {"the root equals itself", &probe, &probe, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.self->equals(c.value), c.expected) << c.what;
    EXPECT_EQ(NULL_::Instance()->toString(), "null");
}

TEST_F(SharedValues, CloneOfNullAndOfTheRootRaisesNotImplemented)
{
    Probe probe;
    // Both elements are cast to one pointer type so that the braced list deduces a single element
    // type.
    for (const TZAbstractObject *value :
         {static_cast<const TZAbstractObject *>(NULL_::Instance()), static_cast<const TZAbstractObject *>(&probe)}) {
        // The message expected is the one initialisation sets, which is why this runs inside the
        // fixture.
        expectThrowsWith<NotImplmentedFeature>([&] { value->Clone(); }, QStringLiteral("Rotina Não Implementada"),
                                               value->toString().toStdString());
    }
    // Callers that handle any module error see it as one.
    EXPECT_THROW(NULL_::Instance()->Clone(), Exception);
}

TEST(AbstractObject, ToStringNamesTheClassAndTheFullAddress)
{
    Probe probe;
    // Expects the class name and the address in upper-case hex padded to the full pointer width,
    // 16 digits on a 64-bit build, so an address with leading zeros still matches.
    const QRegularExpression form(QStringLiteral("^Probe <([0-9A-F]{%1})>$").arg(sizeof(void *) * 2));
    const QRegularExpressionMatch match = form.match(probe.toString());
    ASSERT_TRUE(match.hasMatch()) << probe.toString().toStdString();
    bool ok = false;
    // The captured digits are read back in base 16 and must give the object's real address.
    EXPECT_EQ(match.captured(1).toULongLong(&ok, 16), quintptr(&probe));
    EXPECT_TRUE(ok);
}

TEST(AbstractObject, HashIsTheStableIdentity)
{
    Probe first;
    Boolean_ second(false);
    EXPECT_EQ(first.hash(), first.hash());
    // hash is the object's address, so it is stable for one object and differs between two live
    // ones.
    EXPECT_EQ(first.hash(), reinterpret_cast<std::intptr_t>(&first));
    EXPECT_NE(first.hash(), second.hash());
}

TEST(AbstractObject, InstanceOfHoldsForAnyExistingValue)
{
    Probe probe;
    NULL_ null;
    // instanceOf is true for any non-null argument whatever its class, and false for nullptr.
    EXPECT_TRUE(probe.instanceOf(&probe));
    EXPECT_TRUE(probe.instanceOf(&null));
    EXPECT_FALSE(probe.instanceOf(nullptr));
}

TEST(JsonUnitLifecycle, SharedValuesExistOnlyWhileTheUnitIsLoaded)
{
    // Before any load every shared value is null.
    EXPECT_EQ(Boolean_::TRUE_(), nullptr);
    EXPECT_EQ(NULL_::Instance(), nullptr);

    for (int load = 0; load < 3; ++load) {
        uJSON_Initialization();
        Boolean_ *const sharedTrue = Boolean_::TRUE_();
        ASSERT_NE(sharedTrue, nullptr);
        ASSERT_NE(Boolean_::FALSE_(), nullptr);
        ASSERT_NE(NULL_::Instance(), nullptr);
        EXPECT_EQ(NotImplementedFeatureMessage(), QStringLiteral("Rotina Não Implementada"));

        // A repeated start-up must not replace objects already handed out.
        uJSON_Initialization();
        // The second initialisation leaves TRUE_ at the pointer taken before it, so a holder of
        // that pointer is not left with a freed object.
        EXPECT_EQ(Boolean_::TRUE_(), sharedTrue);

        uJSON_Finalization();
        EXPECT_EQ(Boolean_::TRUE_(), nullptr);
        EXPECT_EQ(Boolean_::FALSE_(), nullptr);
        EXPECT_EQ(NULL_::Instance(), nullptr);
        // Finalisation also empties the not-implemented message.
        EXPECT_TRUE(NotImplementedFeatureMessage().isEmpty());
    }
    // Finalising an unloaded unit is harmless.
    uJSON_Finalization();
}

} // namespace
