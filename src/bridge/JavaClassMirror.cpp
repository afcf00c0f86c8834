/*
 * Mirrors Java classes through JNI into QoJavaClass objects carrying their public methods and
 * constructors, cached under both the given name and the slash name. classForName looks in the
 * cache under lock_ and builds a missing mirror outside the lock: the class reference, then a
 * one-time preparation of the reflection method IDs, then the methods and constructors.
 * publishClass keeps whichever mirror was stored first. Global class references are shared the
 * same way through bareClassReferences_. classForObjectReference finds the mirror of a live object
 * by an instance test for strings, by an optional memo compared by class identity, or else by the
 * class's name.
 */
#include "bridge/JavaClassMirror.h"

#include "bridge/BridgeLog.h"
#include "bridge/JniSupport.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaBridgeException.h"
#include "bridge/QoJavaClass.h"
#include "bridge/QoJavaMethod.h"

using Jni::callInternal;
using Jni::LocalFrame;

// Method IDs from java.lang.Class, java.lang.reflect.Method and java.lang.reflect.Constructor,
// filled once by prepareReflection before the first class is reflected.
struct JavaClassMirror::Reflection {
    jmethodID getMethods = nullptr;
    jmethodID getConstructors = nullptr;
    jmethodID methodGetName = nullptr;
    jmethodID methodGetReturnType = nullptr;
    jmethodID methodGetParameterTypes = nullptr;
    jmethodID constructorGetParameterTypes = nullptr;
    jmethodID classGetName = nullptr;
};

JavaClassMirror::JavaClassMirror(QoJavaBridge *bridge, ConfigErrorReport reportConfigError)
    : bridge_(bridge), reportConfigError_(std::move(reportConfigError)),
      reflection_(std::make_unique<Reflection>())
{
}

JavaClassMirror::~JavaClassMirror() = default;

void JavaClassMirror::preloadStandardClasses(JNIEnv *env)
{
    // The names are in slash form, the form FindClass takes, so each mirror goes into the cache
    // under that name.
    for (const char *name : {"java/lang/Class", "java/lang/System", "java/lang/String", "java/lang/Integer",
                             "java/util/Hashtable", "java/util/Vector", "java/lang/Boolean"})
        classForName(QString::fromLatin1(name), env);
}

void JavaClassMirror::preloadClasses(const QStringList &slashNames, JNIEnv *env)
{
    for (const QString &name : slashNames) {
        // findClassReference is used instead of bareClassReference, so a missing class only logs a
        // warning rather than reporting a configuration error and throwing.
        if (findClassReference(name, env))
            classForName(name, env);
        else
            qCWarning(lcBridge).noquote() << QStringLiteral("Class to preload not found: %1").arg(name);
    }
}

QoJavaClass *JavaClassMirror::classForName(const QString &name, JNIEnv *env)
{
    if (!env)
        return nullptr;
    {
        std::lock_guard lock(lock_);
        if (QoJavaClass *known = classCache_.value(name))
            return known;
    }
    // For example, "java.util.Vector" becomes "java/util/Vector". A mirror made earlier under the
    // slash form is also stored under the dotted name, so the next call finds it in the first
    // lookup.
    const QString slashName = QString(name).replace(QLatin1Char('.'), QLatin1Char('/'));
    {
        std::lock_guard lock(lock_);
        if (QoJavaClass *known = classCache_.value(slashName)) {
            classCache_.insert(name, known);
            return known;
        }
    }
    // Mirroring calls into Java and runs without the lock, so two threads can mirror the same
    // class at once, and publishClass decides which mirror is kept. createCompleteClass throws
    // QoJavaBridgeException when the class is missing.
    return publishClass(name, slashName, createCompleteClass(slashName, env));
}

QoJavaClass *JavaClassMirror::publishClass(const QString &name, const QString &slashName,
                                           std::unique_ptr<QoJavaClass> mirrored)
{
    std::lock_guard lock(lock_);
    // Another thread mirrored the class meanwhile: its mirror may already be in use, so this one
    // is dropped before anyone sees it.
    QoJavaClass *javaClass = classCache_.value(slashName);
    if (!javaClass) {
        javaClass = mirrored.get();
        // classes_ owns every kept mirror, and classCache_ holds plain pointers to it under each
        // name used. A dropped mirror is destroyed when mirrored goes out of scope.
        classes_.push_back(std::move(mirrored));
        classCache_.insert(slashName, javaClass);
    }
    classCache_.insert(name, javaClass);
    return javaClass;
}

jclass JavaClassMirror::findClassReference(const QString &slashName, JNIEnv *env)
{
    {
        std::lock_guard lock(lock_);
        if (jclass known = bareClassReferences_.value(slashName))
            return known;
    }
    // Loading may run the class's static initializer: outside the lock.
    jclass local = env->FindClass(slashName.toUtf8().constData());
    if (!local) {
        // A failed FindClass leaves a Java exception pending; it is cleared so that later JNI
        // calls on this env work.
        env->ExceptionClear();
        return nullptr;
    }
    // A global reference outlives the local frame and can be used from any thread, unlike the
    // local one, which is freed at once.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return publishClassReference(slashName, global, env);
}

jclass JavaClassMirror::publishClassReference(const QString &slashName, jclass global, JNIEnv *env)
{
    jclass published = nullptr;
    {
        std::lock_guard lock(lock_);
        // The first reference stored for a name wins. A later duplicate is deleted, so callers
        // always get the stored one and no extra global reference stays behind.
        published = bareClassReferences_.value(slashName);
        if (!published)
            bareClassReferences_.insert(slashName, global);
    }
    if (!published)
        return global;
    env->DeleteGlobalRef(global);
    return published;
}

jclass JavaClassMirror::bareClassReference(const QString &slashName, JNIEnv *env)
{
    if (jclass reference = findClassReference(slashName, env))
        return reference;
    // Reports and then throws, so the caller never receives null.
    reportConfigError_(QStringLiteral("No Class"),
                       QStringLiteral("Class '%1' couldn't be found.").arg(slashName));
    throw QoJavaBridgeException(QStringLiteral("QoJavaBridgeClassNotFound"),
                                QStringLiteral("Class '%1' couldn't be found").arg(slashName));
}

std::unique_ptr<QoJavaClass> JavaClassMirror::createCompleteClass(const QString &slashName, JNIEnv *env)
{
    jclass reference = bareClassReference(slashName, env);
    // The reflection IDs are prepared once for all threads, with the env of the first caller. If
    // prepareReflection throws, std::call_once leaves the flag unset and a later call tries again.
    std::call_once(reflectionPrepared_, [this, env] { prepareReflection(env); });
    auto javaClass = std::make_unique<QoJavaClass>(reference, slashName, bridge_);
    reflectMethods(*javaClass, env);
    reflectConstructors(*javaClass, env);
    return javaClass;
}

void JavaClassMirror::prepareReflection(JNIEnv *env)
{
    Reflection &r = *reflection_;
    jclass classClass = bareClassReference(QStringLiteral("java/lang/Class"), env);
    jclass methodClass = bareClassReference(QStringLiteral("java/lang/reflect/Method"), env);
    jclass constructorClass = bareClassReference(QStringLiteral("java/lang/reflect/Constructor"), env);
    r.getMethods = env->GetMethodID(classClass, "getMethods", "()[Ljava/lang/reflect/Method;");
    r.getConstructors = env->GetMethodID(classClass, "getConstructors", "()[Ljava/lang/reflect/Constructor;");
    r.classGetName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
    r.methodGetName = env->GetMethodID(methodClass, "getName", "()Ljava/lang/String;");
    r.methodGetReturnType = env->GetMethodID(methodClass, "getReturnType", "()Ljava/lang/Class;");
    r.methodGetParameterTypes = env->GetMethodID(methodClass, "getParameterTypes", "()[Ljava/lang/Class;");
    r.constructorGetParameterTypes =
        env->GetMethodID(constructorClass, "getParameterTypes", "()[Ljava/lang/Class;");
}

void JavaClassMirror::reflectMethods(QoJavaClass &javaClass, JNIEnv *env)
{
    const Reflection &r = *reflection_;
    LocalFrame frame(env);
    // Class.getMethods returns the public methods, inherited ones included, so the mirror also
    // carries the methods of superclasses and interfaces.
    auto methods = static_cast<jobjectArray>(callInternal(env, javaClass.reference(), r.getMethods));
    if (!methods)
        return;
    const jsize count = env->GetArrayLength(methods);
    for (jsize i = 0; i < count; ++i) {
        LocalFrame methodFrame(env, 16);
        jobject method = env->GetObjectArrayElement(methods, i);
        const QString name =
            Jni::loadString(static_cast<jstring>(callInternal(env, method, r.methodGetName)), env);
        const QString returnType = classNameOf(callInternal(env, method, r.methodGetReturnType), env);
        const QStringList parameterTypes =
            classNames(static_cast<jobjectArray>(callInternal(env, method, r.methodGetParameterTypes)), env);
        // The JNI signature is rebuilt from the reflected type names, and the method is looked up
        // first as an instance method.
        const QString signature = QoJavaMethod::methodSignature(returnType, parameterTypes);
        const QByteArray utf8Name = name.toUtf8(), utf8Signature = signature.toUtf8();
        bool isStatic = false;
        jmethodID id =
            env->GetMethodID(javaClass.reference(), utf8Name.constData(), utf8Signature.constData());
        // GetMethodID finds no static method and leaves an exception pending, which must be
        // cleared before the static lookup. A method found neither way is logged and skipped.
        if (!id) {
            env->ExceptionClear();
            id = env->GetStaticMethodID(javaClass.reference(), utf8Name.constData(),
                                        utf8Signature.constData());
            isStatic = true;
        }
        if (!id) {
            qCWarning(lcBridge).noquote()
                << QStringLiteral("Declared method could not be found %1 %2").arg(name, signature);
            // Clears the exception left by the failed static lookup.
            env->ExceptionClear();
            continue;
        }
        auto reflected = std::make_unique<QoJavaMethod>(id, name, signature, returnType, parameterTypes);
        if (isStatic)
            javaClass.addStaticMethod(std::move(reflected));
        else
            javaClass.addMethod(std::move(reflected));
    }
}

void JavaClassMirror::reflectConstructors(QoJavaClass &javaClass, JNIEnv *env)
{
    const Reflection &r = *reflection_;
    LocalFrame frame(env);
    auto constructors =
        static_cast<jobjectArray>(callInternal(env, javaClass.reference(), r.getConstructors));
    if (!constructors)
        return;
    const jsize count = env->GetArrayLength(constructors);
    for (jsize i = 0; i < count; ++i) {
        LocalFrame constructorFrame(env, 16);
        jobject constructor = env->GetObjectArrayElement(constructors, i);
        const QStringList parameterTypes = classNames(
            static_cast<jobjectArray>(callInternal(env, constructor, r.constructorGetParameterTypes)), env);
        // Constructors are looked up under "<init>" with a void return, the JNI form, and are
        // added to the instance methods under that name.
        const QString signature = QoJavaMethod::methodSignature(QStringLiteral("void"), parameterTypes);
        jmethodID id = env->GetMethodID(javaClass.reference(), "<init>", signature.toUtf8().constData());
        if (!id) {
            env->ExceptionClear();
            continue;
        }
        javaClass.addMethod(std::make_unique<QoJavaMethod>(id, QStringLiteral("<init>"), signature,
                                                           QStringLiteral("void"), parameterTypes));
    }
}

QStringList JavaClassMirror::classNames(jobjectArray classes, JNIEnv *env)
{
    QStringList names;
    if (!classes)
        return names;
    const jsize count = env->GetArrayLength(classes);
    for (jsize i = 0; i < count; ++i)
        names << classNameOf(env->GetObjectArrayElement(classes, i), env);
    // The array's local reference is consumed here, and each element's reference is deleted in
    // classNameOf.
    env->DeleteLocalRef(classes);
    return names;
}

QString JavaClassMirror::classNameOf(jobject classObject, JNIEnv *env)
{
    if (!classObject)
        return QString();
    const QString name =
        Jni::loadString(static_cast<jstring>(callInternal(env, classObject, reflection_->classGetName)), env);
    env->DeleteLocalRef(classObject);
    return name;
}

void JavaClassMirror::ensureStandardClasses(JNIEnv *env)
{
    // The atomic read skips the work once it is done. After the lookups the value is checked again
    // under the lock, so only the first thread stores the three fields, and stringClassObject_ is
    // stored last.
    if (stringClassObject_.load())
        return;
    QoJavaClass *classClass = classForName(QStringLiteral("java/lang/Class"), env);
    const jmethodID getName =
        classClass->methodsForSelector(QStringLiteral("getName")).constFirst()->methodId();
    const QoJavaClass *stringClass = classForName(QStringLiteral("java/lang/String"), env);
    std::lock_guard lock(lock_);
    if (stringClassObject_.load())
        return;
    classGetNameMethod_ = getName;
    stringClass_ = stringClass->reference();
    stringClassObject_ = stringClass;
}

const QoJavaClass *JavaClassMirror::stringClass() const
{
    return stringClassObject_.load();
}

const QoJavaClass *JavaClassMirror::classForObjectReference(jobject object, JNIEnv *env, ClassMemo *memo)
{
    const QoJavaClass *javaClass = memoizedClassOf(object, env, memo);
    // The memo is written only when a class was found; its release store pairs with the acquire
    // load in memoizedClassOf.
    if (memo && javaClass)
        memo->store(javaClass, std::memory_order_release);
    return javaClass;
}

const QoJavaClass *JavaClassMirror::memoizedClassOf(jobject object, JNIEnv *env, const ClassMemo *memo)
{
    if (!object)
        return nullptr;
    if (!env) {
        bridge_->throwFinalConfigError(QStringLiteral("_environment nil in classForObjectReference"));
        return nullptr;
    }
    ensureStandardClasses(env);
    // Strings are answered by an instance test alone, without fetching their class or calling
    // getName.
    if (env->IsInstanceOf(object, stringClass_))
        return stringClassObject_.load();
    jclass objectClass = env->GetObjectClass(object);
    if (Jni::clearException(env))
        return nullptr;
    if (!objectClass) {
        bridge_->throwFinalConfigError(QStringLiteral("class not found in classForObjectReference"));
        return nullptr;
    }
    // A mirror's reference is its class object itself: identity tells the class without a call into Java.
    if (const QoJavaClass *remembered = memo ? memo->load(std::memory_order_acquire) : nullptr;
        remembered && env->IsSameObject(objectClass, remembered->reference())) {
        env->DeleteLocalRef(objectClass);
        return remembered;
    }
    // Class.getName gives the dotted binary name, for example "java.util.Vector".
    auto javaName = static_cast<jstring>(callInternal(env, objectClass, classGetNameMethod_));
    if (!javaName) {
        env->DeleteLocalRef(objectClass);
        bridge_->throwFinalConfigError(
            QStringLiteral("_classGetNameMethod returned 0 in classForObjectReference"));
        return nullptr;
    }
    const QString name = Jni::loadString(javaName, env);
    if (name.isNull()) {
        env->DeleteLocalRef(objectClass);
        bridge_->throwFinalConfigError(QStringLiteral("className is nil in classForObjectReference"));
        return nullptr;
    }
    // The object's own class object serves as the class reference: a lookup by name would miss
    // classes that no loader finds by name (lambdas and other hidden classes).
    const QString slashName = QString(name).replace(QLatin1Char('.'), QLatin1Char('/'));
    // The result is not needed here. The stored reference lets findClassReference, reached through
    // classForName and bareClassReference, answer from bareClassReferences_ without calling
    // FindClass.
    publishClassReference(slashName, static_cast<jclass>(env->NewGlobalRef(objectClass)), env);
    env->DeleteLocalRef(objectClass);
    // Given the dotted name, classForName caches the mirror under both the dotted and the slash
    // form.
    return classForName(name, env);
}
