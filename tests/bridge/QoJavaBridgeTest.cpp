// The real VM, started from the build tree's Info.plist with the test jar on its class path.
#include "BridgeTestSupport.h"
#include "WaitFor.h"

#include "bridge/JavaClassMirror.h"
#include "bridge/JavaUtils.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaBridgeException.h"
#include "bridge/QoJavaClass.h"
#include "bridge/QoJavaObject.h"
#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <limits>
#include <thread>
#include <unistd.h>

namespace
{
const QString subjectName = QStringLiteral("nl.dalmerik.vorn.bridgetest.BridgeSubject");

class QoJavaBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // startedBridge comes from the test support header. Tests that change the bridge's
        // delegate, report flag or gc setting put them back before they end, so later tests find
        // the bridge as SetUp expects it.
        bridge = startedBridge();
        // Each ASSERT stops SetUp at the first failed step, so no later step runs on a missing VM,
        // a null class or a null subject: the class can only be mirrored once a VM exists, and the
        // object can only be built from the class.
        ASSERT_TRUE(bridge->hasVirtualMachine());
        subjectClass = bridge->classForName(subjectName);
        ASSERT_NE(subjectClass, nullptr);
        // The signature picks the (int, String) constructor and the list gives its arguments in
        // order. The tests rely on the resulting number 7 and name "seven", for example
        // call("name") expecting "seven".
        subject = subjectClass->newObject("(ILjava/lang/String;)V", {7, "seven"});
        ASSERT_NE(subject, nullptr);
    }

    // Sends a selector to the fixture's subject. A selector is the method name with one colon per
    // parameter, so a one-argument describe is "describe:" and a method without parameters is its
    // bare name.
    QVariant call(const QString &selector, const QVariantList &args = {}) const
    {
        return subject->call(selector, args);
    }

    QoJavaBridge *bridge = nullptr;
    // Owned by the bridge, not by the fixture; the tests compare it by pointer with later lookups
    // to show that a class is mirrored once.
    QoJavaClass *subjectClass = nullptr;
    QoJavaObjectPtr subject;
};

// Unwraps a call result into a proxy. qvariant_cast gives a default-constructed, null pointer when
// the QVariant holds no proxy, such as a native value or an invalid result, so callers check it
// before use.
QoJavaObjectPtr proxy(const QVariant &value)
{
    return qvariant_cast<QoJavaObjectPtr>(value);
}
} // namespace

TEST_F(QoJavaBridgeTest, ClassesAreMirroredOnceUnderBothNameForms)
{
    // The slash name must give the very same QoJavaClass pointer as the dotted name used in SetUp.
    // name() and description() always report the slash form.
    EXPECT_EQ(bridge->classForName("nl/dalmerik/vorn/bridgetest/BridgeSubject"), subjectClass);
    EXPECT_EQ(subjectClass->name(), "nl/dalmerik/vorn/bridgetest/BridgeSubject");
    EXPECT_EQ(subjectClass->description(), "QoJavaClass: nl/dalmerik/vorn/bridgetest/BridgeSubject");
    EXPECT_EQ(bridge->classForName("java.util.Vector"), bridge->classForName("java/util/Vector"));
}

TEST_F(QoJavaBridgeTest, ThePreloadedClassesAreTheBackendsAndAMissingOneRaisesNoAlert)
{
    JNIEnv *env = bridge->environment();
    const Bundle build(qEnvironmentVariable("VORN_BUILD_DIR"));
    // Reads the preload list the build ships. The loop below checks that every listed class is
    // already loaded in the running VM.
    const auto shipped =
        QoJavaBridge::configurationFromInfoDictionary(build.infoDictionary(), build.bundlePath());
    ASSERT_FALSE(shipped.preloadedClasses.isEmpty());
    for (const QString &name : shipped.preloadedClasses)
        EXPECT_NE(bridge->findClassReference(name, env), nullptr) << name.toStdString();

    // A name the backend no longer has is logged at start, never put before the user as an alert.
    std::vector<QString> reports;
    // The callback collects each error the mirror would put before the user; the test expects it
    // to stay empty while preloading.
    JavaClassMirror mirror(bridge, [&](const QString &error, const QString &) { reports.push_back(error); });
    const LogCapture log;
    const BridgeLogEnabled bridgeLog;
    // The missing name comes first, so the test also shows that preloading goes on past a failure
    // and still loads java/util/Vector.
    mirror.preloadClasses({"nl/dalmerik/vorn/Missing", "java/util/Vector"}, env);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(log.lines().filter("Class to preload not found: nl/dalmerik/vorn/Missing").size(), 1)
        << log.lines().join('\n').toStdString();
    EXPECT_NE(mirror.classForName("java/util/Vector", env), nullptr);
}

TEST_F(QoJavaBridgeTest, SelectorsAreTheNameWithOneColonPerParameter)
{
    QoJavaClass *hashtable = bridge->classForName("java/util/Hashtable");
    // Hashtable.put has two parameters, so it answers "put::". "put:" matches no parameter count
    // and throws below.
    EXPECT_EQ(hashtable->methodsForSelector("put::").size(), 1);
    EXPECT_EQ(hashtable->methodsForSelector("size").size(), 1);
    // Constructors answer to no selector: they are told apart by signature only.
    EXPECT_NE(hashtable->methodForSelectorAndSignature("<init>", "()V"), nullptr);
    EXPECT_THROW(hashtable->methodsForSelector("put:"), QoJavaBridgeException);
    // Static and instance methods are apart.
    EXPECT_EQ(subjectClass->staticMethodsForSelector("twice:").size(), 1);
    // twice is static, so it is found only among static methods; the instance lookup throws
    // instead of returning an empty list.
    EXPECT_THROW(subjectClass->methodsForSelector("twice:"), QoJavaBridgeException);
    // describe has three one-parameter overloads, which the overload test later tells apart as
    // int, String and Object.
    EXPECT_EQ(subjectClass->methodsForSelector("describe:").size(), 3);
    const QoJavaMethod *put = hashtable->methodsForSelector("put::").constFirst();
    EXPECT_EQ(put->signature(), "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    // parameterTypes reports dotted Java names, while signature keeps the JNI descriptor form.
    EXPECT_EQ(put->parameterTypes(), QStringList({"java.lang.Object", "java.lang.Object"}));
    EXPECT_TRUE(put->isObject());
}

TEST_F(QoJavaBridgeTest, StaticsAndConstructors)
{
    EXPECT_EQ(subjectClass->callStatic("greeting:", {"Vorn"}), QVariant("Hello, Vorn"));
    EXPECT_EQ(subjectClass->callStatic("twice:", {21}), QVariant(42));

    // newObject() without a signature uses the empty constructor, which names the object
    // "unnamed"; the String constructor takes the name given.
    EXPECT_EQ(subjectClass->newObject()->call("name"), QVariant("unnamed"));
    EXPECT_EQ(subjectClass->newObject("(Ljava/lang/String;)V", {"named"})->call("name"), QVariant("named"));
    EXPECT_EQ(call("number"), QVariant(7));
    // instanceOfObject takes the dotted name yet reports the slash form, like classForName.
    EXPECT_EQ(bridge->instanceOfObject(subjectName)->className(),
              "nl/dalmerik/vorn/bridgetest/BridgeSubject");
    // createInteger boxes the number as a java.lang.Integer proxy, and intValue unboxes it back to
    // the native int 12.
    const QoJavaObjectPtr integer = bridge->createInteger(12);
    EXPECT_EQ(integer->className(), "java/lang/Integer");
    EXPECT_EQ(integer->call("intValue"), QVariant(12));
}

TEST_F(QoJavaBridgeTest, ConstructorsAnswerNoSelector)
{
    LogCapture log;
    // Snapshot of the counter, so only the calls in this test are compared. An equal count at the
    // end shows the refusals happen before any JNI call.
    const quint64 exceptionsBefore = QoJavaBridge::javaExceptionCount();
    // Sent on an object, a constructor would run again on it; sent to the class, without one.
    EXPECT_FALSE(call("<init>").isValid());
    EXPECT_FALSE(subjectClass->callStatic("<init>").isValid());
    // Each of the three sends is refused and logged: two on BridgeSubject (object and class) and
    // one on Vector, which gives the counts 2 and 1 below.
    EXPECT_FALSE(bridge->classForName("java/util/Vector")->newObject()->call("<init>").isValid());
    EXPECT_EQ(log.lines()
                  .filter("Constructors answer no selector: <init> of "
                          "nl/dalmerik/vorn/bridgetest/BridgeSubject not called")
                  .size(),
              2);
    EXPECT_EQ(log.lines().filter("<init> of java/util/Vector not called").size(), 1);
    EXPECT_EQ(QoJavaBridge::javaExceptionCount(), exceptionsBefore);
    // Had the empty constructor run again on the subject, its name would read "unnamed" instead of
    // "seven".
    EXPECT_EQ(call("name"), QVariant("seven"));
    EXPECT_THROW(subjectClass->methodsForSelector("<init>"), QoJavaBridgeException);
    // Still found by signature.
    EXPECT_NE(subjectClass->methodForSelectorAndSignature("<init>", "(Ljava/lang/String;)V"), nullptr);
}

TEST_F(QoJavaBridgeTest, MisuseRaisesTheNamedExceptions)
{
    // One misuse: the exception name and reason it must raise, and the action that should raise
    // it.
    struct Case {
        const char *name;
        std::function<void()> misuse;
        QString reason;
    };
    const QList<Case> cases{
        {"QoJavaBridgeClassNotFound", [&] { bridge->classForName("nl/dalmerik/vorn/NoSuchClass"); },
         "Class 'nl/dalmerik/vorn/NoSuchClass' couldn't be found"},
        {"QoJavaBridgeMethodNotFound", [&] { call("name:", {1}); }, "Method name: not found"},
        {"QoJavaBridgeMethodNotFound", [&] { subjectClass->callStatic("nope"); }, "Method nope not found"},
        {"QoJavaBridgeConstructorNotFound", [&] { bridge->classForName("java/lang/Integer")->newObject(); },
         "Empty constructor not found for QoJavaClass: java/lang/Integer"},
        {"QoJavaBridgeConstructorNotFound", [&] { subjectClass->newObject("(J)V", {1}); },
         "Constructor with signature (J)V not found for QoJavaClass: "
         "nl/dalmerik/vorn/bridgetest/BridgeSubject"},
    };
    // The loop catches only QoJavaBridgeException. A case that throws nothing is marked by
    // ADD_FAILURE, and an exception of another type escapes and fails the whole test.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.misuse();
            ADD_FAILURE() << "no exception";
        } catch (const QoJavaBridgeException &exception) {
            EXPECT_EQ(exception.name(), c.name);
            EXPECT_EQ(exception.reason(), c.reason);
        }
    }
}

// The lookup fails on a worker thread, but the delegate must get its configuration error on the
// main thread. qWaitFor spins the main event loop so that a report queued there can arrive.
TEST_F(QoJavaBridgeTest, UnknownClassIsReportedToTheDelegateOnTheMainThread)
{
    RecordingDelegate delegate;
    bridge->setDelegate(&delegate);
    std::thread worker([&] {
        try {
            // The exception is swallowed because the test checks only the delegate's report.
            bridge->classForName("nl/dalmerik/vorn/Missing");
        } catch (const QoJavaBridgeException &) {
        }
        // Detaches the worker from the VM before the std::thread ends.
        bridge->removeNativeThread();
    });
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !delegate.configErrors().isEmpty(); }, 5000));
    ASSERT_EQ(delegate.configErrors().size(), 1);
    EXPECT_EQ(delegate.configErrors()[0].error, "No Class");
    EXPECT_EQ(delegate.configErrors()[0].description, "Class 'nl/dalmerik/vorn/Missing' couldn't be found.");
    EXPECT_TRUE(delegate.configErrors()[0].onMainThread);
    // Clears the delegate before the stack-local RecordingDelegate goes away.
    bridge->setDelegate(nullptr);
}

TEST_F(QoJavaBridgeTest, OverloadsAreChosenByArgumentKinds)
{
    EXPECT_EQ(call("describe:", {5}), QVariant("int 5"));
    EXPECT_EQ(call("describe:", {"five"}), QVariant("string five"));
    // A proxy picks the Object overload, which answers with the runtime class's dotted name; a
    // QVariantList crosses as a java.util.Vector and takes that overload too.
    EXPECT_EQ(call("describe:", {QVariant::fromValue(subject)}),
              QVariant("object nl.dalmerik.vorn.bridgetest.BridgeSubject"));
    EXPECT_EQ(call("describe:", {QVariant(QVariantList{1})}), QVariant("object java.util.Vector"));
    EXPECT_EQ(call("pick:", {5}), QVariant("Integer"));
    // 1 << 40 is 1099511627776, beyond int's maximum of 2147483647, so only the Long overload can
    // take it, while 5 fits Integer.
    EXPECT_EQ(call("pick:", {qint64(1) << 40}), QVariant("Long"));

    // null fits both Integer and Long: nothing is called.
    LogCapture log;
    // An invalid QVariant crosses as Java null, which both pick overloads accept, so the bridge
    // refuses to choose and logs instead of calling.
    EXPECT_FALSE(call("pick:", {QVariant()}).isValid());
    EXPECT_EQ(log.lines().filter("do not tell the overloads").size(), 1);
    // A wrong number of arguments makes no call either.
    EXPECT_FALSE(call("echoInt:", {}).isValid());
    EXPECT_EQ(log.lines().filter("takes 1 arguments, 0 given").size(), 1);
}

// Unlike int and long in the next test, a value for a byte or short parameter is cut to its low
// bits. 0x1ff is 511; its low 8 bits 0xff read back as the signed byte -1. 0x12345 keeps its low
// 16 bits, 0x2345.
TEST_F(QoJavaBridgeTest, PrimitiveParametersAndResults)
{
    struct Case {
        const char *selector;
        QVariant in;
        QVariant out;
    };
    const QList<Case> cases{
        {"echoBoolean:", true, true},
        {"echoBoolean:", false, false},
        {"echoByte:", -5, -5},
        {"echoByte:", 0x1ff, -1}, // low 8 bits
        {"echoShort:", 0x12345, 0x2345},
        {"echoChar:", QChar(0x20ac), QChar(0x20ac)},
        {"echoChar:", "x", QChar('x')},
        {"echoInt:", std::numeric_limits<int>::min(), std::numeric_limits<int>::min()},
        {"echoLong:", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
        {"echoFloat:", 1.5, 1.5},
        {"echoDouble:", 1e300, 1e300},
        {"echoInt:", 2000.0, 2000}, // numbers read back from the preferences are doubles
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selector);
        const QVariant result = call(c.selector, {c.in});
        // The result type is checked on its own line as well, because QVariant equality alone may
        // accept an equal number of another type, such as a qint64 where an int is expected.
        EXPECT_EQ(result, c.out) << result.typeName();
        EXPECT_EQ(result.metaType(), c.out.metaType()) << result.typeName();
    }
}

TEST_F(QoJavaBridgeTest, NumbersBeyondTheParameterRangeAreRefusedNotCut)
{
    // One past qint64's maximum, 9223372036854775808, which only an unsigned 64-bit value can
    // hold.
    const quint64 beyondLong = quint64(std::numeric_limits<qint64>::max()) + 1;
    struct Case {
        const char *selector;
        QVariant in;
        // A primitive int result comes back as 0, a long as qint64(0), and a wrapper or Object
        // result as an invalid QVariant.
        QVariant neutral; // the result of a call that is not made
        QString logged;
    };
    // Each value lies just outside its parameter's range. 1 << 32 is 4294967296, above int's
    // maximum; the int minimum minus one is -2147483649; uint 1 << 31 is 2147483648; 3e9 is a
    // double; the string form is parsed first. None is cut to fit.
    const QList<Case> cases{
        {"echoInt:", qint64(1) << 32, 0, "Can't make parameter from 4294967296 into int"},
        {"echoInt:", qint64(std::numeric_limits<qint32>::min()) - 1, 0,
         "Can't make parameter from -2147483649 into int"},
        {"echoInt:", uint(1) << 31, 0, "Can't make parameter from 2147483648 into int"},
        {"echoInt:", 3e9, 0, "Can't make parameter from 3e+09 into int"},
        {"echoInt:", "4294967296", 0, "Can't make parameter from 4294967296 into int"},
        {"boxedInteger:", qint64(1) << 32, QVariant(),
         "Can't make parameter from 4294967296 into java.lang.Integer"},
        {"boxedInteger:", -3e9, QVariant(), "Can't make parameter from -3e+09 into java.lang.Integer"},
        {"echoLong:", beyondLong, qint64(0), "Can't make parameter from 9223372036854775808 into long"},
        {"echoLong:", 1e19, qint64(0), "Can't make parameter from 1e+19 into long"},
        {"boxedLong:", beyondLong, QVariant(),
         "Can't make parameter from 9223372036854775808 into java.lang.Long"},
        {"classOf:", beyondLong, QVariant(),
         "Can't make parameter from 9223372036854775808 into java.lang.Object"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logged.toStdString());
        LogCapture log;
        const quint64 exceptionsBefore = QoJavaBridge::javaExceptionCount();
        const QVariant result = call(c.selector, {c.in});
        EXPECT_EQ(result, c.neutral) << result.typeName();
        EXPECT_EQ(result.metaType(), c.neutral.metaType()) << result.typeName();
        EXPECT_EQ(log.lines().filter(c.logged).size(), 1) << qPrintable(log.lines().join("\n"));
        // An unchanged counter shows the refused argument stopped the call before Java ran, so no
        // exception was thrown there.
        EXPECT_EQ(QoJavaBridge::javaExceptionCount(), exceptionsBefore);
    }
    // Neither is a constructor made with a number it cannot take.
    LogCapture log;
    // A constructor argument out of range makes newObject give null instead of building an object
    // with a cut value.
    EXPECT_EQ(subjectClass->newObject("(ILjava/lang/String;)V", {qint64(1) << 32, "wide"}), nullptr);
    EXPECT_EQ(log.lines().filter("Can't make parameter from 4294967296 into int").size(), 1);

    // The edges still go through, and an overload that cannot take the number is passed over.
    EXPECT_EQ(call("echoInt:", {qint64(std::numeric_limits<qint32>::max())}),
              QVariant(std::numeric_limits<qint32>::max()));
    // -2147483648.0 is a double equal to int's minimum exactly, so it converts without loss and
    // passes.
    EXPECT_EQ(call("echoInt:", {-2147483648.0}), QVariant(std::numeric_limits<qint32>::min()));
    EXPECT_EQ(call("echoLong:", {quint64(std::numeric_limits<qint64>::max())}),
              QVariant(std::numeric_limits<qint64>::max()));
    // 1 << 32 cannot take the int overload of describe, so the call falls to the Object overload
    // and arrives boxed as a Long.
    EXPECT_EQ(call("describe:", {qint64(1) << 32}), QVariant("object java.lang.Long"));
}

TEST_F(QoJavaBridgeTest, WrapperParametersTakeTheDeclaredTypeAndResultsComeBackNative)
{
    struct Case {
        const char *selector;
        QVariant in;
        QVariant out;
    };
    // A wrapper parameter gets its declared type whatever the argument kind: 5 for boxedLong comes
    // back as qint64, 3 for boxedDouble as 3.0, and 0 for boxedBoolean as false. Java null for
    // boxedLong comes back as an invalid QVariant.
    const QList<Case> cases{
        {"boxedInteger:", 42, 42},
        {"boxedInteger:", "17", 17}, // a string read as an integer
        {"boxedLong:", 5, qint64(5)},
        {"boxedLong:", qint64(1) << 40, qint64(1) << 40},
        {"boxedShort:", 300, 300},
        {"boxedByte:", 100, 100},
        {"boxedDouble:", 3, 3.0},
        {"boxedFloat:", 0.25, 0.25},
        {"boxedBoolean:", true, true},
        {"boxedBoolean:", 0, false},
        {"boxedCharacter:", QChar(0xe9), QChar(0xe9)},
        {"boxedLong:", QVariant(), QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selector);
        const QVariant result = call(c.selector, {c.in});
        EXPECT_EQ(result, c.out) << result.typeName();
        EXPECT_EQ(result.metaType(), c.out.metaType()) << result.typeName();
    }
}

TEST_F(QoJavaBridgeTest, NumbersForGeneralParametersArriveAsTheWrapperOfTheirSize)
{
    struct Case {
        QVariant in;
        QString objectClass;
    };
    // For an Object parameter a number takes the smallest wrapper that holds it. qint64 and uint 7
    // fit int and become Integer; 1 << 33 (8589934592) needs Long; 2.0 is whole and becomes
    // Integer, 2.5 stays Double. Lists and maps cross as Vector and Hashtable.
    const QList<Case> cases{
        {7, "java.lang.Integer"},
        {qint64(7), "java.lang.Integer"},
        {uint(7), "java.lang.Integer"},
        {qint64(1) << 33, "java.lang.Long"},
        {qint64(-1) << 40, "java.lang.Long"},
        {2.0, "java.lang.Integer"},
        {2.5, "java.lang.Double"},
        {true, "java.lang.Boolean"},
        {QChar('c'), "java.lang.Character"},
        {"s", "java.lang.String"},
        {QVariantList{}, "java.util.Vector"},
        {QVariantMap{}, "java.util.Hashtable"},
        {QVariant(), "null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.typeName());
        EXPECT_EQ(call("classOf:", {c.in}), QVariant(c.objectClass));
    }
    EXPECT_EQ(call("numberClassOf:", {qint64(1) << 33}), QVariant("java.lang.Long 8589934592"));
    EXPECT_EQ(call("numberClassOf:", {12}), QVariant("java.lang.Integer 12"));
    // A long result comes back as qint64 even when the argument was a plain int.
    EXPECT_EQ(call("echoLong:", {7}), QVariant(qint64(7))); // a plain 64-bit integer for a long
}

TEST_F(QoJavaBridgeTest, ArgumentsThatCannotBecomeTheParameterTypeArriveAsNull)
{
    LogCapture log;
    // A string is no Number; a proxy of BridgeSubject is no CharSequence: JNI would not check.
    EXPECT_EQ(call("numberClassOf:", {"12"}), QVariant("null"));
    EXPECT_EQ(call("sequenceClassOf:", {QVariant::fromValue(subject)}), QVariant("null"));
    // A QByteArray has no Java counterpart at all, so even an Object parameter gets null.
    EXPECT_EQ(call("classOf:", {QByteArray("raw")}), QVariant("null"));
    EXPECT_EQ(log.count("Can't make parameter from ? into java.lang.Number"), 1);
    EXPECT_EQ(log.count("Can't make parameter from ? into java.lang.CharSequence"), 1);
    EXPECT_EQ(log.count("Can't make parameter QByteArray"), 1);
    // A String does implement CharSequence, so it passes unchanged.
    EXPECT_EQ(call("sequenceClassOf:", {"text"}), QVariant("java.lang.String"));
}

TEST_F(QoJavaBridgeTest, StringsCrossAsUtf16)
{
    // The text has one character outside the BMP, so UTF-16 units and code points differ. c, a, f,
    // é, space, the emoji as two units, space and 中 give 9 units but 8 code points, matching
    // Java's length and codePointCount.
    const QString nonBmp = QString::fromUtf8("caf\u00e9 \U0001F600 \u4e2d");
    EXPECT_EQ(call("echoString:", {nonBmp}), QVariant(nonBmp));
    EXPECT_EQ(call("length:", {nonBmp}), QVariant(int(nonBmp.size())));
    EXPECT_EQ(call("codePointCount:", {nonBmp}), QVariant(int(nonBmp.toUcs4().size())));

    // An empty Java string must come back as a valid, empty QString, not as the invalid QVariant a
    // Java null gives.
    const QVariant empty = call("emptyString");
    EXPECT_TRUE(empty.isValid());
    EXPECT_EQ(empty.metaType().id(), QMetaType::QString);
    EXPECT_TRUE(empty.toString().isEmpty());
    EXPECT_EQ(call("echoString:", {QString("")}), QVariant(QString("")));
    // An invalid argument crosses as null, and the null result comes back invalid.
    EXPECT_FALSE(call("echoString:", {QVariant()}).isValid());
    EXPECT_FALSE(call("nothing").isValid());
}

TEST_F(QoJavaBridgeTest, ScalarsForAStringParameterArriveAsTheirText)
{
    const struct {
        QVariant in;
        QString out;
    } cases[] = {
        {7, "7"},       {qint64(1) << 40, "1099511627776"}, {2.5, "2.5"},
        {true, "true"}, {QChar(u'\u00e9'), "\u00e9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.typeName());
        EXPECT_EQ(call("echoString:", {c.in}), QVariant(c.out));
    }
}

TEST_F(QoJavaBridgeTest, OtherObjectsAreProxiesOfTheirRunTimeClass)
{
    const QoJavaObjectPtr sequence = proxy(call("sequence"));
    ASSERT_NE(sequence, nullptr);
    // The proxy names the object's runtime class, not the declared return type.
    EXPECT_EQ(sequence->className(), "java/lang/StringBuilder"); // declared as CharSequence
    EXPECT_EQ(sequence->description(), "built");
    const QoJavaObjectPtr numbers = proxy(call("numbers"));
    ASSERT_NE(numbers, nullptr);
    // An int[] proxy reports the JVM array descriptor "[I" as its class name.
    EXPECT_EQ(numbers->className(), "[I");
    EXPECT_EQ(proxy(call("list"))->call("size"), QVariant(1));
    // A lambda's class is hidden: no lookup by name finds it, its object still crosses.
    const QoJavaObjectPtr lambda = proxy(call("lambda"));
    ASSERT_NE(lambda, nullptr);
    EXPECT_TRUE(lambda->className().contains("$$Lambda")) << qPrintable(lambda->className());
    // A method can still be sent to the hidden-class proxy; this call checks that dispatch works
    // without a class lookup by name.
    lambda->call("run");

    // The same Java object read twice: equal by Java's equals, different proxies.
    const QoJavaObjectPtr first = proxy(subjectClass->callStatic("shared"));
    const QoJavaObjectPtr second = proxy(subjectClass->callStatic("shared"));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->reference(), second->reference());
    EXPECT_TRUE(first->isEqualTo(second));
    EXPECT_FALSE(first->isEqualTo(subject));
    // Two subjects built separately with the name "seven" are equal by Java's equals.
    EXPECT_TRUE(subject->isEqualTo(subjectClass->newObject("(Ljava/lang/String;)V", {"seven"})));
    EXPECT_EQ(first->description(), "BridgeSubject shared");
    // Proxies go back in as their Java object.
    EXPECT_EQ(call("echo:", {QVariant::fromValue(first)}).value<QoJavaObjectPtr>()->description(),
              "BridgeSubject shared");
}

TEST_F(QoJavaBridgeTest, AnswersOfOneMethodKeepTheirOwnClassWhenItChanges)
{
    // The bridge remembers the class a method answered last: each answer after one of another class, or
    // of the same, must still come back as its own class or value.
    const QoJavaObjectPtr vector = JavaUtils::vectorFromArray({"v"});
    // The lambda's hidden class is one of the changing answer classes below.
    const QoJavaObjectPtr lambda = proxy(call("lambda"));
    const QString wide = QString::fromUtf8("\u00e9\u4e2d\U0001F600");
    struct Case {
        QVariant value;
        QString className; // empty: the value comes back as a native value equal to the one sent
    };
    // The order moves between classes, repeats the vector, and puts native values and null between
    // proxies, so each answer follows one of another kind or of the same.
    const std::vector<Case> cases{
        {call("sequence"), "java/lang/StringBuilder"},
        {QVariant::fromValue(vector), "java/util/Vector"},
        {QVariant::fromValue(vector), "java/util/Vector"},
        {QVariant::fromValue(lambda), lambda->className()},
        {QVariant(wide), {}},
        {QVariant(qint64(1) << 40), {}},
        {QVariant(7), {}},
        {QVariant::fromValue(subject), "nl/dalmerik/vorn/bridgetest/BridgeSubject"},
        {call("numbers"), "[I"},
        {QVariant(), {}},
        {QVariant::fromValue(subject), "nl/dalmerik/vorn/bridgetest/BridgeSubject"},
    };
    // A second round makes the first case also follow the last case of the first round, a subject
    // proxy.
    for (int round = 0; round < 2; ++round) {
        for (const Case &sent : cases) {
            const QVariant back = call("echo:", {sent.value});
            if (sent.className.isEmpty()) {
                EXPECT_EQ(back, sent.value) << qPrintable(sent.value.toString());
                continue;
            }
            ASSERT_NE(proxy(back), nullptr) << qPrintable(sent.className);
            EXPECT_EQ(proxy(back)->className(), sent.className);
            // isSameObject compares Java identity, stricter than isEqualTo, so the echoed proxy
            // must wrap the very object sent.
            EXPECT_TRUE(proxy(back)->isSameObject(*proxy(sent.value))) << qPrintable(sent.className);
        }
    }
}

TEST_F(QoJavaBridgeTest, JavaExceptionGivesTheEmptyResultAndOneReportPerArming)
{
    RecordingDelegate delegate;
    bridge->setDelegate(&delegate);
    // Arms reporting for one report. After the first report the flag reads false again, as checked
    // below.
    bridge->setReportErrors(true);

    // Three Java exceptions follow: an object result comes back invalid, an int result 0, and a
    // failing constructor null. Only the first is reported, because the flag drops after it.
    EXPECT_FALSE(call("fail:", {"first failure"}).isValid());
    const QVariant number = call("failInt");
    EXPECT_EQ(number, QVariant(0));
    EXPECT_EQ(subjectClass->newObject("(Z)V", {true}), nullptr);
    // The next call on the same thread works.
    EXPECT_EQ(call("name"), QVariant("seven"));

    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.unexpectedErrors() > 0; }, 5000));
    // Flushes any second report queued behind the first, so the count of 1 below is final.
    QCoreApplication::processEvents(); // a second report would have been queued with the first
    EXPECT_EQ(delegate.unexpectedErrors(), 1);
    EXPECT_TRUE(delegate.unexpectedErrorsOnMainThread());
    EXPECT_FALSE(bridge->reportErrors());

    // lastErrorLog holds the last capture: the constructor's.
    const QString log = bridge->lastErrorLog();
    EXPECT_TRUE(log.contains("=========== Vorn Method Exception ============== ")) << qPrintable(log);
    EXPECT_TRUE(log.contains("    After calling: <init>")) << qPrintable(log);
    EXPECT_TRUE(log.contains("java.lang.IllegalStateException: constructor refused")) << qPrintable(log);
    EXPECT_FALSE(log.contains("first failure")) << qPrintable(log);
    // The captured report is also written to java_error_console.out in the Documents location, and
    // the file must equal lastErrorLog exactly.
    QFile console(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                  "/java_error_console.out");
    ASSERT_TRUE(console.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(console.readAll()), log);

    // Re-armed, the next exception is reported again.
    bridge->setReportErrors(true);
    call("fail:", {"second failure"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.unexpectedErrors() == 2; }, 5000));
    EXPECT_TRUE(bridge->lastErrorLog().contains("java.lang.IllegalArgumentException: second failure"));
    bridge->setDelegate(nullptr);
}

TEST_F(QoJavaBridgeTest, ReleasedProxiesAreDeletedInTheNextPassWithOneGcWhenAsked)
{
    const bool defaultGc = bridge->dereferencerRequestsGc();
    // Settled means no released reference is still waiting. Waiting for it before and after each
    // round keeps the statistics deltas to this round only.
    auto settled = [&] { return bridge->dereferenceStatistics().outstanding == 0; };
    for (const bool requestGc : {true, false}) {
        SCOPED_TRACE(requestGc ? "with gc" : "without gc");
        ASSERT_WAIT_FOR_MS(settled(), 30000);
        bridge->setDereferencerRequestsGc(requestGc);
        const auto before = bridge->dereferenceStatistics();

        const int released = 250;
        {
            std::vector<QoJavaObjectPtr> proxies;
            for (int i = 0; i < released; ++i)
                proxies.push_back(subjectClass->newObject());
            QoJavaObjectPtr weak = subjectClass->newObject();
            weak->setWeak(true); // does not own its reference: nothing is queued for it
            // The weak proxy does not own its reference, so the test deletes the global reference
            // itself. This keeps the expected deleted count at exactly 250.
            bridge->environment()->DeleteGlobalRef(weak->reference());
        }

        ASSERT_WAIT_FOR_MS(settled(), 30000);
        const auto after = bridge->dereferenceStatistics();
        const quint64 passes = after.passes - before.passes;
        EXPECT_GE(passes, 1u);
        EXPECT_EQ(after.deletedReferences - before.deletedReferences, quint64(released));
        // When a gc is requested, there is one request per pass; otherwise there are none. With a
        // single pass, that pass alone deleted all 250.
        EXPECT_EQ(after.gcRequests - before.gcRequests, requestGc ? passes : 0u); // one gc per pass
        if (passes == 1) {
            EXPECT_EQ(after.lastPassDeleted, quint64(released));
        }
    }
    // Puts back the bridge's own setting for later tests.
    bridge->setDereferencerRequestsGc(defaultGc);
}

TEST_F(QoJavaBridgeTest, OtherThreadsOutputStaysOutOfTheExceptionReport)
{
    // The bystander writes to standard output and error while the exception is being described
    // (the exception's toString() waits for it), as any other thread of the program may.
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread bystander([&] {
        // The thread attaches to the VM before calling Java and detaches after the loop.
        bridge->attachNativeThread("Bystander");
        while (!stop) {
            // A false answer sends the loop round again without writing. Each write is followed by
            // bystanderWrote so the Java side can go on.
            if (!subjectClass->callStatic("awaitDescribing:", {20}).toBool())
                continue;
            const int line = ++written;
            std::fprintf(stdout, "bystander output line %d\n", line);
            std::fflush(stdout);
            std::fprintf(stderr, "bystander error line %d\n", line);
            subjectClass->callStatic("bystanderWrote");
        }
        bridge->removeNativeThread();
    });
    // The failing call runs on the main thread while the bystander writes. The report must still
    // contain none of its lines.
    EXPECT_FALSE(call("failWhileOthersWrite:", {"reported alone"}).isValid());
    stop = true;
    bystander.join();
    ASSERT_GT(written.load(), 0) << "the bystander never wrote during the report";

    const QString log = bridge->lastErrorLog();
    EXPECT_FALSE(log.contains("bystander")) << qPrintable(log);
    // The report's sections must all appear: the header, the selector, the Java trace with the
    // exception and its frame, and the native call stack.
    for (const char *part : {"=========== Vorn Method Exception ============== \n",
                             "    After calling: failWhileOthersWrite\n", "\n\nJava Trace\n\n",
                             "nl.dalmerik.vorn.bridgetest.BridgeSubject$InterleavedFailure: reported alone",
                             "\tat nl.dalmerik.vorn.bridgetest.BridgeSubject.failWhileOthersWrite(",
                             "\n\nNative call stack:\n\n"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(part))) << part << "\n" << qPrintable(log);
    QFile console(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                  "/java_error_console.out");
    ASSERT_TRUE(console.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(console.readAll()), log);
}

TEST_F(QoJavaBridgeTest, TheReportGoesToStandardErrorWhole)
{
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    // Flushes earlier buffered stderr output first, so it does not land in the captured file.
    std::fflush(stderr);
    // Saves the real stderr descriptor so it can be put back with dup2 and then closed after the
    // failing call.
    const int savedError = ::dup(STDERR_FILENO);
    ::dup2(captured.handle(), STDERR_FILENO);
    call("fail:", {"to the console"});
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);

    const QString log = bridge->lastErrorLog();
    EXPECT_TRUE(log.contains("java.lang.IllegalArgumentException: to the console")) << qPrintable(log);
    captured.seek(0);
    // The report must appear whole, as one unbroken run of text, in the captured stderr.
    EXPECT_TRUE(QString::fromUtf8(captured.readAll()).contains(log));
}

TEST_F(QoJavaBridgeTest, JavaExceptionsAreRecordedPerThread)
{
    const quint64 before = QoJavaBridge::javaExceptionCount();
    EXPECT_EQ(call("name"), QVariant("seven"));
    // A null result leaves the exception counter as it was.
    EXPECT_FALSE(call("nothing").isValid()); // a Java null is no exception
    EXPECT_EQ(QoJavaBridge::javaExceptionCount(), before);

    call("fail:", {"counted"});
    EXPECT_EQ(QoJavaBridge::javaExceptionCount(), before + 1);
    EXPECT_EQ(QoJavaBridge::lastJavaExceptionMessage(), "java.lang.IllegalArgumentException: counted");
    EXPECT_EQ(subjectClass->newObject("(Z)V", {true}), nullptr);
    EXPECT_EQ(QoJavaBridge::javaExceptionCount(), before + 2);
    EXPECT_EQ(QoJavaBridge::lastJavaExceptionMessage(),
              "java.lang.IllegalStateException: constructor refused");

    // Start values that the thread cannot produce itself, so the checks show the thread really
    // wrote them.
    quint64 otherBefore = 99, otherAfter = 0;
    QString otherMessageBefore = "unset", otherMessage;
    std::thread other([&] {
        bridge->attachNativeThread("Other");
        otherBefore = QoJavaBridge::javaExceptionCount();
        otherMessageBefore = QoJavaBridge::lastJavaExceptionMessage();
        call("failInt");
        otherAfter = QoJavaBridge::javaExceptionCount();
        otherMessage = QoJavaBridge::lastJavaExceptionMessage();
        bridge->removeNativeThread();
    });
    other.join();
    // A fresh thread starts with a count of 0 and a null message; its one exception leaves the
    // main thread's count and message unchanged.
    EXPECT_EQ(otherBefore, 0u);
    EXPECT_TRUE(otherMessageBefore.isNull());
    EXPECT_EQ(otherAfter, 1u);
    EXPECT_EQ(otherMessage, "java.lang.IllegalStateException: no number");
    EXPECT_EQ(QoJavaBridge::javaExceptionCount(), before + 2);
    EXPECT_EQ(QoJavaBridge::lastJavaExceptionMessage(),
              "java.lang.IllegalStateException: constructor refused");
}
