/*
 * Tests the JavaUtils conversions between Qt values and Java collections on the shared running
 * bridge. Before each test the fixture fetches the started bridge and the BridgeSubject test
 * class. render asks that class to describe a Java object as text, so a conversion's Java side can
 * be checked without converting it back. nested builds a fixed nested Vector. Each test converts
 * with JavaUtils one way, then back or through render, and compares the result with what it sent.
 */
#include "BridgeTestSupport.h"

#include "bridge/JavaUtils.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaClass.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
class JavaUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // startedBridge starts the VM only once per test binary, so every test here shares one VM;
        // the assertion ends the test at once if no VM came up.
        bridge = startedBridge();
        ASSERT_TRUE(bridge->hasVirtualMachine());
        subjectClass = bridge->classForName("nl/dalmerik/vorn/bridgetest/BridgeSubject");
    }

    // The text gives each element's Java class and value, e.g. "Vector[String:x,null]" for a
    // Vector holding "x" and a null.
    QString render(const QoJavaObjectPtr &object) const
    {
        return subjectClass->callStatic("render:", {QVariant::fromValue(object)}).toString();
    }

    // As the recursive tests show, this Vector holds five elements: "a", null, a Vector of "b" and
    // null, a Hashtable, and 2.5.
    QoJavaObjectPtr nested() const
    {
        return qvariant_cast<QoJavaObjectPtr>(subjectClass->newObject()->call("nested"));
    }

    QoJavaBridge *bridge = nullptr;
    QoJavaClass *subjectClass = nullptr;
};
} // namespace

TEST_F(JavaUtilsTest, VectorsAndArraysBothWays)
{
    const QoJavaObjectPtr vector = JavaUtils::vectorFromArray({"a", "b", "c"});
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->className(), "java/util/Vector");
    EXPECT_EQ(vector->call("size"), QVariant(3));
    EXPECT_EQ(JavaUtils::arrayFromVector(vector), QVariantList({"a", "b", "c"}));

    // An empty list still gives a Vector, not null; null comes back only when there is no VM.
    const QoJavaObjectPtr empty = JavaUtils::vectorFromArray({});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->call("size"), QVariant(0));

    // Elements cross by the value conversions, nested lists and maps included; nulls keep their place.
    const QoJavaObjectPtr mixed =
        JavaUtils::vectorFromArray({"s", 1, qint64(1) << 40, 2.5, true, QVariant(),
                                    QVariantList{"x", QVariant()}, QVariantMap{{"k", 2}}});
    // 1 fits an Integer, while 1 << 40 = 1099511627776 arrives as a Long; the nested list becomes
    // a Vector and the nested map a Hashtable.
    EXPECT_EQ(render(mixed), "Vector[String:s,Integer:1,Long:1099511627776,Double:2.5,Boolean:true,null,"
                             "Vector[String:x,null],Hashtable{String:k=Integer:2}]");
    const QVariantList back = JavaUtils::arrayFromVector(mixed);
    ASSERT_EQ(back.size(), 8);
    // The first five come back with the values and types that were sent; the nested Vector at
    // index 6 stays a proxy, because arrayFromVector converts only one level.
    EXPECT_EQ(back.mid(0, 5), QVariantList({"s", 1, qint64(1) << 40, 2.5, true}));
    EXPECT_FALSE(back[5].isValid());
    EXPECT_EQ(qvariant_cast<QoJavaObjectPtr>(back[6])->className(), "java/util/Vector");

    // setFromVector drops repeats and keeps the first occurrence's place: a, b, a, 1, 1 gives a,
    // b, 1.
    EXPECT_EQ(JavaUtils::setFromVector(JavaUtils::vectorFromArray({"a", "b", "a", 1, 1})),
              QVariantList({"a", "b", 1}));
}

TEST_F(JavaUtilsTest, ElementsComeBackInOrderWhateverTheirClasses)
{
    // Mixes Latin-1, CJK and an emoji outside the Basic Multilingual Plane (a surrogate pair in
    // UTF-16); latin1Long has 70000 characters, more than 65535.
    const QString wide = QString::fromUtf8("caf\u00e9 \u4e2d \U0001F600 ") + QString(5000, QChar(0x4e2d));
    const QString latin1Long = QString(70000, QLatin1Char('x'));
    const QoJavaObjectPtr subject = subjectClass->newObject();
    struct Case {
        const char *what;
        QVariantList elements;
    };
    const std::vector<Case> cases{
        {"empty", {}},
        {"one null", {QVariant()}},
        {"texts beyond Latin-1 and long", {wide, QString(""), latin1Long, QString("a")}},
        {"classes alternating", {"s", 1, qint64(1) << 40, "t", 2, std::numeric_limits<qint64>::min(), 2.5}},
        {"nulls between", {QVariant(), "a", QVariant(), QVariant(), 3, QVariant()}},
        {"proxies", {QVariant::fromValue(subject), "after", QVariant::fromValue(subject)}},
    };
    for (const Case &sent : cases) {
        const QVariantList back = JavaUtils::arrayFromVector(JavaUtils::vectorFromArray(sent.elements));
        ASSERT_EQ(back.size(), sent.elements.size()) << sent.what;
        for (qsizetype i = 0; i < back.size(); ++i) {
            // Proxies are compared on the Java side with isSameObject rather than by QVariant
            // equality.
            if (const QoJavaObjectPtr object = qvariant_cast<QoJavaObjectPtr>(sent.elements[i])) {
                ASSERT_NE(qvariant_cast<QoJavaObjectPtr>(back[i]), nullptr) << sent.what << " " << i;
                EXPECT_TRUE(qvariant_cast<QoJavaObjectPtr>(back[i])->isSameObject(*object)) << sent.what;
                continue;
            }
            EXPECT_EQ(back[i], sent.elements[i]) << sent.what << " " << i;
            // This keeps a null from passing for an empty text, such as the QString("") in the
            // texts case.
            EXPECT_EQ(back[i].isValid(), sent.elements[i].isValid()) << sent.what << " " << i;
        }
    }
    // Any collection answers, not only a Vector: a list that cannot be changed.
    EXPECT_EQ(JavaUtils::arrayFromVector(qvariant_cast<QoJavaObjectPtr>(subject->call("list"))),
              QVariantList({"x"}));
}

TEST_F(JavaUtilsTest, HashtablesAndDictionariesBothWays)
{
    // 2000 fits an Integer and 1 << 40 needs a Long; all four must come back equal, types
    // included.
    const QVariantMap dictionary{{"name", "Vorn"}, {"rows", 2000}, {"on", true}, {"wide", qint64(1) << 40}};
    const QoJavaObjectPtr hashtable = JavaUtils::hashtableFromDictionary(dictionary);
    ASSERT_NE(hashtable, nullptr);
    EXPECT_EQ(hashtable->className(), "java/util/Hashtable");
    EXPECT_EQ(JavaUtils::dictionaryFromHashtable(hashtable), dictionary);

    // A Hashtable cannot hold null: the key is left out instead of failing in Java.
    const QoJavaObjectPtr withNull =
        JavaUtils::hashtableFromDictionary({{"kept", 1}, {"missing", QVariant()}});
    EXPECT_EQ(JavaUtils::dictionaryFromHashtable(withNull), QVariantMap({{"kept", 1}}));
    // An empty map still round-trips to an empty map.
    EXPECT_TRUE(JavaUtils::dictionaryFromHashtable(JavaUtils::hashtableFromDictionary({})).isEmpty());
}

TEST_F(JavaUtilsTest, RecursiveConversionKeepsNullPlaceholders)
{
    const QoJavaObjectPtr vector = nested();
    ASSERT_NE(vector, nullptr);

    // One level: inner collections stay proxies, nulls stay in place.
    const QVariantList flat = JavaUtils::arrayFromVector(vector);
    ASSERT_EQ(flat.size(), 5);
    EXPECT_EQ(qvariant_cast<QoJavaObjectPtr>(flat[2])->className(), "java/util/Vector");
    EXPECT_EQ(qvariant_cast<QoJavaObjectPtr>(flat[3])->className(), "java/util/Hashtable");

    // The recursive form turns each Vector into a QVariantList and each Hashtable into a
    // QVariantMap at every depth, and keeps nulls in their places.
    const QVariantList deep = JavaUtils::recursiveCollectionsFromVector(vector);
    ASSERT_EQ(deep.size(), 5);
    EXPECT_EQ(deep[0], QVariant("a"));
    EXPECT_FALSE(deep[1].isValid());
    EXPECT_EQ(deep[2].metaType().id(), QMetaType::QVariantList);
    const QVariantList inner = deep[2].toList();
    ASSERT_EQ(inner.size(), 2);
    EXPECT_EQ(inner[0], QVariant("b"));
    EXPECT_FALSE(inner[1].isValid());
    const QVariantMap table = deep[3].toMap();
    // "n" comes back as a qint64, not an int.
    EXPECT_EQ(table.value("n"), QVariant(qint64(7)));
    const QVariantList values = table.value("k").toList();
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0], QVariant(1));
    EXPECT_FALSE(values[1].isValid());
    EXPECT_EQ(deep[4], QVariant(2.5));

    // The QVariant entry point gives the same five-element list, and converting the inner
    // Hashtable alone equals the map nested inside deep.
    EXPECT_EQ(JavaUtils::recursiveCollectionsFromJavaObject(QVariant::fromValue(vector)).toList().size(), 5);
    EXPECT_EQ(JavaUtils::recursiveCollectionsFromHashtable(qvariant_cast<QoJavaObjectPtr>(flat[3])), table);
}

TEST_F(JavaUtilsTest, RecursiveConversionLeavesOtherValuesAlone)
{
    // Values that are not Java collections pass through unchanged: text stays text, null stays
    // invalid, and a proxy of another class stays the same proxy.
    EXPECT_EQ(JavaUtils::recursiveCollectionsFromJavaObject("text"), QVariant("text"));
    EXPECT_FALSE(JavaUtils::recursiveCollectionsFromJavaObject(QVariant()).isValid());
    const QoJavaObjectPtr subject = subjectClass->newObject();
    EXPECT_EQ(qvariant_cast<QoJavaObjectPtr>(
                  JavaUtils::recursiveCollectionsFromJavaObject(QVariant::fromValue(subject))),
              subject);
    // Only the exact classes are converted: an unmodifiable list stays a proxy.
    const QVariant list = subject->call("list");
    EXPECT_EQ(JavaUtils::recursiveCollectionsFromJavaObject(list).metaType(),
              QMetaType::fromType<QoJavaObjectPtr>());
}
