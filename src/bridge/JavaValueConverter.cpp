/*
 * Turns Qt variants into JNI arguments for a chosen Java method, scores how well an argument list
 * fits an overload, and turns boxed Java results back into variants. Every variant is first sorted
 * into an ArgKind, and scalars are matched against a table of eight java.lang wrapper classes:
 * either the one a parameter declares or a natural one picked from the value's width. arguments
 * refuses the whole call when any number does not fit its parameter. objectArgument checks every
 * object it builds against the parameter class, and lists and maps become Vector and Hashtable
 * objects whose elements pass through objectArgument again. fit sums per-parameter scores from 0
 * to 3, where 0 rules the overload out.
 */
#include "bridge/JavaValueConverter.h"

#include "bridge/BridgeLog.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaClass.h"
#include "bridge/QoJavaObject.h"

#include <QDebug>

#include <cmath>
#include <limits>
#include <optional>

using Kind = QoJavaMethod::Kind;

// One row of the wrapper table: the dotted and slashed class names, the JNI signature of the
// static valueOf, the name of the unboxing method, and the primitive kind the wrapper holds.
struct JavaValueConverter::Wrapper {
    const char *type;
    const char *slashName;
    const char *valueOfSignature;
    const char *unboxSelector;
    Kind kind;
};

namespace
{
const QString objectType = QStringLiteral("java.lang.Object");

bool fitsInt32(qint64 value)
{
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

bool isIntegral(double value)
{
    // The bound 9.2e18 lies just under 2^63 (about 9.22e18), so a value that passes can be cast to
    // qint64 within range.
    return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.2e18;
}

// The value as a 64-bit integer (fractions cut off); none for a number beyond the 64-bit range.
std::optional<qint64> integerOf(const QVariant &arg)
{
    switch (arg.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Truncation comes first, so 2.9 gives 2 and -2.9 gives -2. NaN and infinities fail the
        // range test below and yield none.
        const double value = std::trunc(arg.toDouble());
        // -2^63 is exact as a double, 2^63 is the first value beyond the range.
        if (!(value >= -0x1p63 && value < 0x1p63))
            return std::nullopt;
        return qint64(value);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Unsigned values above the qint64 maximum have no signed counterpart, so 2^63 yields none
        // instead of wrapping to a negative number.
        if (arg.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return arg.toLongLong();
    case QMetaType::QChar:
        return arg.toChar().unicode();
    // Strings, bools and other types go through toLongLong, which gives 0 for text that is not a
    // number.
    default:
        return arg.toLongLong();
    }
}

// A string gives its first UTF-16 unit and an empty string gives 0. Any other value is cut to its
// low 16 bits, so 65601 becomes 65.
jchar charOf(const QVariant &arg)
{
    if (arg.metaType().id() == QMetaType::QChar)
        return arg.toChar().unicode();
    if (arg.metaType().id() == QMetaType::QString) {
        const QString text = arg.toString();
        return text.isEmpty() ? 0 : text.at(0).unicode();
    }
    return jchar(arg.toLongLong());
}

QString slashed(const QString &type)
{
    return QString(type).replace(QLatin1Char('.'), QLatin1Char('/'));
}
} // namespace

JavaValueConverter::JavaValueConverter(QoJavaBridge *bridge) : bridge_(bridge) {}

// ---- Kinds ------------------------------------------------------------------------------------

JavaValueConverter::ArgKind JavaValueConverter::kindOf(const QVariant &arg)
{
    // An invalid variant and a null proxy pointer both count as Null, so either one becomes a Java
    // null.
    if (!arg.isValid())
        return ArgKind::Null;
    if (arg.metaType() == QMetaType::fromType<QoJavaObjectPtr>())
        return arg.value<QoJavaObjectPtr>() ? ArgKind::Proxy : ArgKind::Null;
    switch (arg.metaType().id()) {
    case QMetaType::Nullptr:
        return ArgKind::Null;
    case QMetaType::QString:
        return ArgKind::String;
    case QMetaType::QChar:
        return ArgKind::Char;
    case QMetaType::Bool:
        return ArgKind::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        return ArgKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ArgKind::Floating;
    // A QStringList also counts as a list, so it becomes a Vector of strings.
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return ArgKind::List;
    case QMetaType::QVariantMap:
        return ArgKind::Map;
    // Other has no natural class, so such a value fits no parameter and converts to no object.
    default:
        return ArgKind::Other;
    }
}

const JavaValueConverter::Wrapper *JavaValueConverter::wrapperForType(const QString &type)
{
    static const Wrapper wrappers[] = {
        {"java.lang.Integer", "java/lang/Integer", "(I)Ljava/lang/Integer;", "intValue", Kind::Int},
        {"java.lang.Long", "java/lang/Long", "(J)Ljava/lang/Long;", "longValue", Kind::Long},
        {"java.lang.Short", "java/lang/Short", "(S)Ljava/lang/Short;", "shortValue", Kind::Short},
        {"java.lang.Byte", "java/lang/Byte", "(B)Ljava/lang/Byte;", "byteValue", Kind::Byte},
        {"java.lang.Double", "java/lang/Double", "(D)Ljava/lang/Double;", "doubleValue", Kind::Double},
        {"java.lang.Float", "java/lang/Float", "(F)Ljava/lang/Float;", "floatValue", Kind::Float},
        {"java.lang.Boolean", "java/lang/Boolean", "(Z)Ljava/lang/Boolean;", "booleanValue", Kind::Boolean},
        {"java.lang.Character", "java/lang/Character", "(C)Ljava/lang/Character;", "charValue", Kind::Char},
    };
    // Matches either the dotted or the slashed name, so both parameter type strings and class
    // names find their row. A type that is not a wrapper gives nullptr.
    for (const Wrapper &wrapper : wrappers) {
        if (type == QLatin1String(wrapper.type) || type == QLatin1String(wrapper.slashName))
            return &wrapper;
    }
    return nullptr;
}

const JavaValueConverter::Wrapper *JavaValueConverter::wrapperForKind(Kind kind)
{
    // Only the five kinds that naturalWrapper can choose are mapped. Short, Byte, Float and every
    // other kind give nullptr.
    switch (kind) {
    case Kind::Int:
        return wrapperForType(QStringLiteral("java.lang.Integer"));
    case Kind::Long:
        return wrapperForType(QStringLiteral("java.lang.Long"));
    case Kind::Double:
        return wrapperForType(QStringLiteral("java.lang.Double"));
    case Kind::Boolean:
        return wrapperForType(QStringLiteral("java.lang.Boolean"));
    case Kind::Char:
        return wrapperForType(QStringLiteral("java.lang.Character"));
    default:
        return nullptr;
    }
}

// The wrapper a value becomes for an Object or Number parameter: integers that fit 32 bits are
// Integer, wider ones Long, fractional ones Double.
const JavaValueConverter::Wrapper *JavaValueConverter::naturalWrapper(ArgKind kind, const QVariant &arg)
{
    switch (kind) {
    case ArgKind::Char:
        return wrapperForKind(Kind::Char);
    case ArgKind::Bool:
        return wrapperForKind(Kind::Boolean);
    case ArgKind::Integer:
        // Unsigned values are compared as unsigned, so a huge ULongLong is not read as negative.
        // Any value above the int maximum picks Long, even one beyond Long's range, which fitsKind
        // rejects later.
        if (arg.metaType().id() == QMetaType::ULongLong || arg.metaType().id() == QMetaType::ULong)
            return wrapperForKind(
                arg.toULongLong() <= quint64(std::numeric_limits<qint32>::max()) ? Kind::Int : Kind::Long);
        return wrapperForKind(fitsInt32(arg.toLongLong()) ? Kind::Int : Kind::Long);
    // A whole double picks an integer wrapper: 3.0 becomes Integer, 1e10 becomes Long, and 3.5
    // becomes Double.
    case ArgKind::Floating: {
        const double value = arg.toDouble();
        if (!isIntegral(value))
            return wrapperForKind(Kind::Double);
        return wrapperForKind(fitsInt32(qint64(value)) ? Kind::Int : Kind::Long);
    }
    default:
        return nullptr;
    }
}

bool JavaValueConverter::isScalar(ArgKind kind)
{
    // Strings count as scalars, so a string can be converted into the primitive of a declared
    // wrapper.
    return kind == ArgKind::String || kind == ArgKind::Char || kind == ArgKind::Bool ||
           kind == ArgKind::Integer || kind == ArgKind::Floating;
}

// The wrapper a value is boxed into for an object parameter: the declared one, else its natural one.
const JavaValueConverter::Wrapper *JavaValueConverter::boxingWrapper(const QString &type, const QVariant &arg)
{
    const ArgKind kind = kindOf(arg);
    // A declared wrapper wins for any scalar, strings included. For example, 7 passed to a
    // java.lang.Long parameter is boxed as Long, not as Integer.
    if (const Wrapper *declared = wrapperForType(type); declared && isScalar(kind))
        return declared;
    // Strings without a declared wrapper are not boxed, and neither are lists, maps, proxies or
    // nulls.
    if (kind == ArgKind::String || !isScalar(kind))
        return nullptr;
    return naturalWrapper(kind, arg);
}

// ---- Arguments --------------------------------------------------------------------------------

std::optional<std::vector<jvalue>> JavaValueConverter::arguments(JNIEnv *env, const QoJavaMethod &method,
                                                                 const QVariantList &args)
{
    // Parameters without a matching argument stay zeroed, which is a null reference for object
    // types. Extra arguments are ignored.
    std::vector<jvalue> values(size_t(method.parameterCount()), jvalue{});
    for (int i = 0; i < method.parameterCount() && i < args.size(); ++i) {
        const QString &type = method.parameterTypes().at(i);
        const QVariant &arg = args.at(i);
        const Kind kind = QoJavaMethod::kindOfType(type);
        // A primitive parameter is range-checked against its own kind, and an object parameter
        // against the wrapper the value would be boxed into, if there is one.
        const Wrapper *wrapper = QoJavaMethod::isPrimitive(kind) ? nullptr : boxingWrapper(type, arg);
        // A number the parameter cannot hold is never cut to size: the call is not made.
        if (!fitsKind(wrapper ? wrapper->kind : kind, arg)) {
            logOutOfRange(type, arg);
            return std::nullopt;
        }
        // The dereference relies on the fitsKind check above, which covers the numeric and string
        // arguments, the only ones for which primitiveValue can fail.
        if (QoJavaMethod::isPrimitive(kind))
            values[size_t(i)] = *primitiveValue(kind, arg);
        else
            values[size_t(i)].l = objectArgument(env, type, arg);
    }
    return values;
}

bool JavaValueConverter::fitsKind(Kind kind, const QVariant &arg)
{
    // Only numbers and strings can be out of range, so every other kind passes here and is judged
    // elsewhere. For an int parameter, 3000000000 fails while 30 passes.
    const ArgKind argKind = kindOf(arg);
    if (argKind != ArgKind::Integer && argKind != ArgKind::Floating && argKind != ArgKind::String)
        return true;
    return primitiveValue(kind, arg).has_value();
}

// Byte and Short wrap like Java casts, and a number beyond 64 bits becomes 0 for them. Float and
// Double take any value, so only Int and Long can refuse: 2^31 fails Int, and 1e19 fails both.
std::optional<jvalue> JavaValueConverter::primitiveValue(Kind kind, const QVariant &arg)
{
    jvalue value{};
    switch (kind) {
    case Kind::Boolean:
        value.z = arg.toBool() ? JNI_TRUE : JNI_FALSE;
        break;
    case Kind::Byte:
        value.b = jbyte(integerOf(arg).value_or(0)); // the low 8 bits, as Java's cast
        break;
    case Kind::Char:
        value.c = charOf(arg);
        break;
    case Kind::Short:
        value.s = jshort(integerOf(arg).value_or(0)); // the low 16 bits, as Java's cast
        break;
    case Kind::Int: {
        const std::optional<qint64> integer = integerOf(arg);
        if (!integer || !fitsInt32(*integer))
            return std::nullopt;
        value.i = jint(*integer);
        break;
    }
    case Kind::Long: {
        const std::optional<qint64> integer = integerOf(arg);
        if (!integer)
            return std::nullopt;
        value.j = jlong(*integer);
        break;
    }
    case Kind::Float:
        value.f = jfloat(arg.toDouble());
        break;
    case Kind::Double:
        value.d = arg.toDouble();
        break;
    default:
        break;
    }
    return value;
}

// Returns either a new local reference or a proxy's own reference, and in both cases the object is
// an instance of the parameter type. When no such object can be made, it logs and returns null. A
// null argument returns null without logging.
jobject JavaValueConverter::objectArgument(JNIEnv *env, const QString &type, const QVariant &arg)
{
    const ArgKind kind = kindOf(arg);
    jobject object = nullptr;
    if (kind == ArgKind::Null)
        return nullptr;
    // A string made here fits a String parameter as it is: every statement's text goes this way, without
    // looking up the parameter's class or asking the VM.
    if (type == QLatin1String("java.lang.String") && isScalar(kind)) {
        if (jobject string = QoJavaBridge::createJString(arg.toString(), env))
            return string;
        logUnconvertible(type, arg);
        return nullptr;
    }
    if (const Wrapper *wrapper = wrapperForType(type); wrapper && isScalar(kind))
        object = box(env, *wrapper, arg); // the declared wrapper, whatever the value's own width
    else
        object = naturalObject(env, kind, arg);
    // JNI does not check argument types: a wrong one would corrupt the VM, so it never goes in.
    if (!object || !isAssignable(env, object, type)) {
        // A proxy's reference comes from the proxy itself and is not deleted here, while any
        // object this method built is deleted.
        if (object && kind != ArgKind::Proxy)
            env->DeleteLocalRef(object);
        logUnconvertible(type, arg);
        return nullptr;
    }
    return object;
}

// Picks the object a value would be on its own. Proxies give their reference, strings a Java
// String, scalars their natural wrapper, and lists and maps a fresh Vector or Hashtable. Other
// gives null.
jobject JavaValueConverter::naturalObject(JNIEnv *env, ArgKind kind, const QVariant &arg)
{
    switch (kind) {
    case ArgKind::Proxy:
        return arg.value<QoJavaObjectPtr>()->reference();
    case ArgKind::String:
        return QoJavaBridge::createJString(arg.toString(), env);
    case ArgKind::Char:
    case ArgKind::Bool:
    case ArgKind::Integer:
    case ArgKind::Floating:
        return box(env, *naturalWrapper(kind, arg), arg);
    case ArgKind::List:
        return vectorFromList(env, arg.toList());
    case ArgKind::Map:
        return hashtableFromMap(env, arg.toMap());
    default:
        return nullptr;
    }
}

bool JavaValueConverter::isAssignable(JNIEnv *env, jobject object, const QString &type)
{
    // Every reference is an Object, so the class lookup is skipped. A parameter class that cannot
    // be found rejects the argument.
    if (type == objectType)
        return true;
    jclass parameterClass = bridge_->findClassReference(slashed(type), env);
    return parameterClass && env->IsInstanceOf(object, parameterClass);
}

// Fetches the wrapper's static valueOf through the bridge's class cache and calls it with the
// primitive. A value outside the wrapper's range, or a Java exception, gives nullptr.
jobject JavaValueConverter::box(JNIEnv *env, const Wrapper &wrapper, const QVariant &arg)
{
    QoJavaClass *wrapperClass = bridge_->classForName(QLatin1String(wrapper.slashName));
    const QoJavaMethod *valueOf = wrapperClass->staticMethodForSelectorAndSignature(
        QStringLiteral("valueOf:"), QLatin1String(wrapper.valueOfSignature));
    const std::optional<jvalue> primitive = primitiveValue(wrapper.kind, arg);
    if (!primitive)
        return nullptr;
    // &*primitive points at the single jvalue that valueOf takes.
    jobject boxed = env->CallStaticObjectMethodA(wrapperClass->reference(), valueOf->methodId(), &*primitive);
    return QoJavaBridge::clearException(env) ? nullptr : boxed;
}

// Each element is converted as an Object parameter, so nested lists and maps recurse. An element
// that cannot be converted is added as null and keeps its index.
jobject JavaValueConverter::vectorFromList(JNIEnv *env, const QVariantList &list)
{
    QoJavaClass *vectorClass = bridge_->classForName(QStringLiteral("java/util/Vector"));
    const QoJavaMethod *constructor = vectorClass->methodForSelectorAndSignature("<init>", "()V");
    const QoJavaMethod *add = vectorClass->methodForSelectorAndSignature("add:", "(Ljava/lang/Object;)Z");
    jobject vector = env->NewObject(vectorClass->reference(), constructor->methodId());
    if (QoJavaBridge::clearException(env))
        return nullptr;
    for (const QVariant &element : list) {
        jobject item = objectArgument(env, objectType, element);
        env->CallBooleanMethod(vector, add->methodId(), item);
        // An exception from add is cleared so the remaining elements can still be added; that
        // element is then missing from the Vector.
        QoJavaBridge::clearException(env);
        // Local references are freed element by element, so a long list does not pile up
        // references in the current JNI frame.
        if (item && kindOf(element) != ArgKind::Proxy)
            env->DeleteLocalRef(item);
    }
    return vector;
}

// Keys become Java Strings made from the map's keys. Values are converted as Object parameters, so
// nested structures recurse.
jobject JavaValueConverter::hashtableFromMap(JNIEnv *env, const QVariantMap &map)
{
    QoJavaClass *hashtableClass = bridge_->classForName(QStringLiteral("java/util/Hashtable"));
    const QoJavaMethod *constructor = hashtableClass->methodForSelectorAndSignature("<init>", "()V");
    const QoJavaMethod *put = hashtableClass->methodForSelectorAndSignature(
        "put::", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    jobject hashtable = env->NewObject(hashtableClass->reference(), constructor->methodId());
    if (QoJavaBridge::clearException(env))
        return nullptr;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // A Hashtable cannot hold null: a missing value is a missing key.
        jobject value = objectArgument(env, objectType, it.value());
        if (!value)
            continue;
        jstring key = QoJavaBridge::createJString(it.key(), env);
        jobject previous = env->CallObjectMethod(hashtable, put->methodId(), key, value);
        // The previous value returned by put is freed only when no exception occurred.
        if (!QoJavaBridge::clearException(env))
            env->DeleteLocalRef(previous);
        env->DeleteLocalRef(key);
        if (kindOf(it.value()) != ArgKind::Proxy)
            env->DeleteLocalRef(value);
    }
    return hashtable;
}

void JavaValueConverter::logOutOfRange(const QString &type, const QVariant &arg)
{
    // After this warning, arguments returns no values and the call is not made.
    qCWarning(lcBridge).noquote() << QStringLiteral(
                                         "Can't make parameter from %1 into %2: out of range, not called")
                                         .arg(arg.toString(), type);
}

void JavaValueConverter::logUnconvertible(const QString &type, const QVariant &arg)
{
    qCWarning(lcBridge).noquote() << QStringLiteral("Can't make parameter from ? into %1").arg(type);
    qCWarning(lcBridge).noquote()
        << QStringLiteral("Can't make parameter from %1 into %2").arg(arg.toString(), type);
    qCWarning(lcBridge).noquote()
        << QStringLiteral("Can't make parameter %1").arg(QLatin1String(arg.typeName()));
}

// ---- Overload fit -----------------------------------------------------------------------------

int JavaValueConverter::fit(JNIEnv *env, const QoJavaMethod &method, const QVariantList &args)
{
    // Scores the overload as the sum of its parameter scores plus one, or returns 0 as soon as one
    // parameter cannot take its argument. Missing arguments are read as null, which suits object
    // parameters but rules out primitive ones. Extra arguments are not counted. For example, (int,
    // String) with 5 and "a" scores 3 + 3 + 1 = 7.
    int total = 0;
    for (int i = 0; i < method.parameterCount(); ++i) {
        const int parameterFit = fitParameter(env, method.parameterTypes().at(i), args.value(i));
        if (parameterFit == 0)
            return 0;
        total += parameterFit;
    }
    return total + 1; // a method without parameters fits too
}

// Scores one parameter: 3 for the exact class, 2 for a convertible or assignable value, 1 for
// null, a string into a wrapper, or any value into Object, and 0 when the value cannot be passed.
int JavaValueConverter::fitParameter(JNIEnv *env, const QString &type, const QVariant &arg)
{
    const ArgKind argKind = kindOf(arg);
    const Kind kind = QoJavaMethod::kindOfType(type);
    if (QoJavaMethod::isPrimitive(kind))
        return fitPrimitive(kind, argKind, arg);
    if (argKind == ArgKind::Null)
        return 1;
    // A value outside its boxing wrapper's range rules the overload out, since arguments would
    // refuse it too.
    if (const Wrapper *wrapper = boxingWrapper(type, arg); wrapper && !fitsKind(wrapper->kind, arg))
        return 0;
    const QString natural = naturalClass(argKind, arg);
    // With a declared wrapper, any scalar will be boxed into it. An Integer-sized 7 scores 3 for
    // java.lang.Integer and 2 for java.lang.Long, and a string scores 1.
    if (wrapperForType(type) && isScalar(argKind)) {
        if (natural == slashed(type))
            return 3;
        return argKind == ArgKind::String ? 1 : 2;
    }
    if (natural.isEmpty())
        return 0;
    if (natural == slashed(type))
        return 3;
    if (type == objectType)
        return 1;
    // Otherwise the value's natural class must be assignable to the parameter class, with both
    // classes found through the bridge.
    jclass parameterClass = bridge_->findClassReference(slashed(type), env);
    jclass naturalReference = bridge_->findClassReference(natural, env);
    return parameterClass && naturalReference && env->IsAssignableFrom(naturalReference, parameterClass) ? 2
                                                                                                         : 0;
}

// Checks the range first and then ranks the match. A small integer prefers int (3) over long (2),
// and a value wider than 32 bits prefers long. Floating values prefer double and float. A char
// fits only char, and a one-character string fits char with 2.
int JavaValueConverter::fitPrimitive(Kind kind, ArgKind argKind, const QVariant &arg)
{
    if (!fitsKind(kind, arg))
        return 0;
    switch (argKind) {
    case ArgKind::Bool:
        return kind == Kind::Boolean ? 3 : 1;
    case ArgKind::Integer:
        if (kind == Kind::Int)
            return fitsInt32(arg.toLongLong()) ? 3 : 2;
        if (kind == Kind::Long)
            return fitsInt32(arg.toLongLong()) ? 2 : 3;
        return kind == Kind::Short || kind == Kind::Byte ? 2 : 1;
    case ArgKind::Floating:
        return kind == Kind::Double || kind == Kind::Float ? 3 : 1;
    case ArgKind::Char:
        return kind == Kind::Char ? 3 : 0;
    case ArgKind::String:
        return kind == Kind::Char && arg.toString().size() == 1 ? 2 : 0;
    default:
        return 0;
    }
}

QString JavaValueConverter::naturalClass(ArgKind kind, const QVariant &arg)
{
    // Names are slashed so they can be compared with slashed(type). An Other value gives an empty
    // name.
    switch (kind) {
    case ArgKind::Proxy:
        return arg.value<QoJavaObjectPtr>()->className();
    case ArgKind::String:
        return QStringLiteral("java/lang/String");
    case ArgKind::List:
        return QStringLiteral("java/util/Vector");
    case ArgKind::Map:
        return QStringLiteral("java/util/Hashtable");
    case ArgKind::Char:
    case ArgKind::Bool:
    case ArgKind::Integer:
    case ArgKind::Floating:
        return QLatin1String(naturalWrapper(kind, arg)->slashName);
    default:
        return QString();
    }
}

// ---- Results ----------------------------------------------------------------------------------

QVariant JavaValueConverter::unboxed(JNIEnv *env, const QoJavaClass &javaClass, jobject object)
{
    // Only the eight wrapper classes unbox. Any other class gives an invalid variant, and so does
    // a Java exception during the call.
    const Wrapper *wrapper = wrapperForType(javaClass.name());
    if (!wrapper)
        return {};
    const jmethodID id =
        javaClass.methodsForSelector(QLatin1String(wrapper->unboxSelector)).constFirst()->methodId();
    jvalue value{};
    switch (wrapper->kind) {
    case Kind::Int:
        value.i = env->CallIntMethod(object, id);
        break;
    case Kind::Long:
        value.j = env->CallLongMethod(object, id);
        break;
    case Kind::Short:
        value.s = env->CallShortMethod(object, id);
        break;
    case Kind::Byte:
        value.b = env->CallByteMethod(object, id);
        break;
    case Kind::Double:
        value.d = env->CallDoubleMethod(object, id);
        break;
    case Kind::Float:
        value.f = env->CallFloatMethod(object, id);
        break;
    case Kind::Boolean:
        value.z = env->CallBooleanMethod(object, id);
        break;
    case Kind::Char:
        value.c = env->CallCharMethod(object, id);
        break;
    default:
        return {};
    }
    return QoJavaBridge::clearException(env) ? QVariant() : primitiveResult(wrapper->kind, value);
}

// Byte and Short widen to int, Float to double, Char to QChar and Long to qint64. Any other kind
// gives an invalid variant.
QVariant JavaValueConverter::primitiveResult(Kind kind, jvalue value)
{
    switch (kind) {
    case Kind::Boolean:
        return bool(value.z);
    case Kind::Byte:
        return int(value.b);
    case Kind::Char:
        return QChar(value.c);
    case Kind::Short:
        return int(value.s);
    case Kind::Int:
        return int(value.i);
    case Kind::Long:
        return qint64(value.j);
    case Kind::Float:
        return double(value.f);
    case Kind::Double:
        return value.d;
    default:
        return {};
    }
}
