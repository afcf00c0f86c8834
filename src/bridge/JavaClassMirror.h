#pragma once

#include "bridge/QoJavaMethod.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <jni.h>
#include <memory>
#include <mutex>
#include <vector>

class QoJavaBridge;
class QoJavaClass;

// The bridge's mirrors of Java classes: found by name or from an object, their public methods and
// constructors read through reflection once and kept for the life of the process. Safe to use
// from any attached thread. A class is reflected without holding the caches' lock, so a thread
// never waits for the reflection of another thread's class; two threads first needing the same
// class at once may both reflect it, and the first to publish its mirror wins, so every caller
// gets the same mirror.
class JavaClassMirror
{
public:
    // Receives "No Class" reports (error, description) for the delegate.
    using ConfigErrorReport = std::function<void(const QString &error, const QString &description)>;

    // The mirrored classes call through the bridge.
    JavaClassMirror(QoJavaBridge *bridge, ConfigErrorReport reportConfigError);
    JavaClassMirror(const JavaClassMirror &) = delete;
    JavaClassMirror &operator=(const JavaClassMirror &) = delete;
    ~JavaClassMirror();

    // A mirrored class by slash or dotted name. Throws QoJavaBridgeException
    // "QoJavaBridgeClassNotFound" after reporting "No Class" when Java does not know the class.
    QoJavaClass *classForName(const QString &name, JNIEnv *env);
    // The global class reference by slash name, without mirroring the class; null when Java does
    // not know it (nothing reported).
    jclass findClassReference(const QString &slashName, JNIEnv *env);
    // The mirror of the object's run-time class; null (after a final config error through the
    // bridge) when it cannot be told. The memo, when given, is tried before Java is asked, and keeps the
    // class found.
    const QoJavaClass *classForObjectReference(jobject object, JNIEnv *env, ClassMemo *memo = nullptr);
    // The classes every session needs, mirrored up front.
    void preloadStandardClasses(JNIEnv *env);
    // Mirrors the named classes ahead of their first use; a name Java does not know is logged and
    // skipped, never reported to the delegate.
    void preloadClasses(const QStringList &slashNames, JNIEnv *env);
    // java/lang/String, once any object's class has been asked for.
    const QoJavaClass *stringClass() const;

private:
    struct Reflection;
    jclass bareClassReference(const QString &slashName, JNIEnv *env);
    std::unique_ptr<QoJavaClass> createCompleteClass(const QString &slashName, JNIEnv *env);
    QoJavaClass *publishClass(const QString &name, const QString &slashName,
                              std::unique_ptr<QoJavaClass> mirrored);
    jclass publishClassReference(const QString &slashName, jclass global, JNIEnv *env);
    void prepareReflection(JNIEnv *env);
    void reflectMethods(QoJavaClass &javaClass, JNIEnv *env);
    void reflectConstructors(QoJavaClass &javaClass, JNIEnv *env);
    QStringList classNames(jobjectArray classes, JNIEnv *env);
    QString classNameOf(jobject classObject, JNIEnv *env);
    void ensureStandardClasses(JNIEnv *env);
    const QoJavaClass *memoizedClassOf(jobject object, JNIEnv *env, const ClassMemo *memo);

    QoJavaBridge *bridge_;
    ConfigErrorReport reportConfigError_;
    // Guards the caches below and nothing else: never held while Java runs (a class's loading,
    // static initializer or reflection may take long, and may ask for other classes).
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<QoJavaClass>> classes_;
    QHash<QString, QoJavaClass *> classCache_;
    QHash<QString, jclass> bareClassReferences_;
    std::once_flag reflectionPrepared_;
    std::unique_ptr<Reflection> reflection_;
    // Written once, before stringClassObject_ publishes them.
    jmethodID classGetNameMethod_ = nullptr;
    jclass stringClass_ = nullptr;
    std::atomic<const QoJavaClass *> stringClassObject_{nullptr};
};
