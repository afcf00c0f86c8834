/*
 * Runs the process's shared Java bridge. The bridge is built either lazily by the first
 * javaBridge() call or on a thread of its own through startSharedAside(). createShared picks the
 * test configuration or the main bundle, starts the launcher and then the de-referencer, prepares
 * the exception reporter and mirrors the preloaded classes. Every call takes the same path:
 * callEnvironment, chooseMethod, argument conversion, a typed JNI call, checkForMethodExceptions,
 * then loadObject or primitiveResult, all inside a LocalFrame. Start-aside state lives in
 * file-level globals under two mutexes, and an atomic flag keeps other threads from building the
 * bridge while the aside thread does.
 */
#include "bridge/QoJavaBridge.h"

#include "bridge/BridgeLog.h"
#include "bridge/JavaClassMirror.h"
#include "bridge/JavaExceptionReporter.h"
#include "bridge/JavaValueConverter.h"
#include "bridge/JniSupport.h"
#include "bridge/QoJavaBridgeDelegate.h"
#include "bridge/QoJavaBridgeException.h"
#include "bridge/QoJavaClass.h"
#include "bridge/QoJavaMethod.h"
#include "platform/Bundle.h"
#include "platform/MainThread.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <thread>
#include <vector>

using Jni::LocalFrame;

namespace
{
// Guards sharedConfiguration, which setSharedConfiguration writes and createShared reads once.
std::mutex sharedConfigurationMutex;
// When set, it replaces the main bundle's Info.plist and bundle path in createShared.
std::optional<std::pair<QVariantMap, QString>> sharedConfiguration;
// Serialises startSharedAside against waitForStartAside, so the thread is created and joined under
// one lock.
std::mutex startAsideMutex;
// Never destroyed: a process may end without waiting for it.
std::thread &startAside = *new std::thread;
// What waits for the start aside to end, and whether it still runs; its own lock, as the process's
// end joins the start under the one above.
std::mutex startedAsideMutex;
// True from startSharedAside until the aside thread takes the waiting list; whenStartedAside
// queues work only while it is true.
bool startAsideRunning = false;
// Drained once by the aside thread, which posts each entry to the main thread in the order queued.
std::vector<std::function<void()>> &waitingForStartAside = *new std::vector<std::function<void()>>;
// From the moment a start aside is asked for until it has made the shared bridge, only its own thread
// makes it: the thread that creates the VM stays its starting thread, and one that asked first from
// elsewhere would leave the start to attach in an emergency.
std::atomic<bool> startAsideMakesBridge{false};
// Set only on the aside thread. Its own javaBridge() call then skips the wait on
// startAsideMakesBridge, and createShared leaves the preloads to it.
thread_local bool onStartAside = false;

// The typed empty value returned when arguments fail to convert or the Java call threw: false or
// zero of the result kind for primitives, and an invalid QVariant for Void, Object and
// Unsupported.
QVariant emptyResult(QoJavaMethod::Kind kind)
{
    switch (kind) {
    case QoJavaMethod::Kind::Boolean:
        return false;
    case QoJavaMethod::Kind::Long:
        return qint64(0);
    case QoJavaMethod::Kind::Int:
    case QoJavaMethod::Kind::Short:
    case QoJavaMethod::Kind::Byte:
        return 0;
    case QoJavaMethod::Kind::Char:
        return QChar();
    case QoJavaMethod::Kind::Float:
    case QoJavaMethod::Kind::Double:
        return 0.0;
    default:
        return {};
    }
}
} // namespace

// ---- Start-up -----------------------------------------------------------------------------------

QoJavaBridge::Configuration QoJavaBridge::configurationFromInfoDictionary(const QVariantMap &infoDictionary,
                                                                          const QString &bundlePath)
{
    return JavaVirtualMachineLauncher::configurationFromInfoDictionary(infoDictionary, bundlePath);
}

QoJavaBridge *QoJavaBridge::javaBridge()
{
    // Any other thread blocks while the flag is true. std::atomic::wait returns at once when the
    // value is already false; the aside thread clears it and notifies after building the bridge.
    if (!onStartAside)
        startAsideMakesBridge.wait(true);
    // A function-local static is initialised exactly once, and concurrent callers block until
    // createShared returns, so without a start aside every caller waits for the VM start.
    static QoJavaBridge *shared = createShared();
    return shared;
}

void QoJavaBridge::startSharedAside()
{
    std::lock_guard lock(startAsideMutex);
    // A thread not yet joined means a start aside was already launched, so a second call returns
    // at once.
    if (startAside.joinable())
        return;
    {
        std::lock_guard started(startedAsideMutex);
        // Set before the thread exists, so a whenStartedAside call made right after this returns
        // queues its work instead of posting it early.
        startAsideRunning = true;
    }
    // Raised before the thread launches, so from now on no other thread can build the bridge and
    // become the VM's starting thread.
    startAsideMakesBridge = true;
    startAside = std::thread([] {
        pthread_setname_np(pthread_self(), "VornVmStart");
        onStartAside = true;
        // Builds the shared bridge on this thread. Because onStartAside is set, createShared only
        // prepares the reporter here.
        QoJavaBridge *bridge = javaBridge();
        // Cleared only after the static in javaBridge() is initialised; the notify wakes every
        // thread blocked in that wait.
        startAsideMakesBridge = false;
        startAsideMakesBridge.notify_all();
        // Beside the first roots, which are made as soon as the VM is up.
        if (bridge->hasVirtualMachine())
            bridge->mirror_->preloadStandardClasses(bridge->environment());
        std::vector<std::function<void()>> waiting;
        {
            std::lock_guard started(startedAsideMutex);
            startAsideRunning = false;
            // Clearing the flag and taking the queue under one lock means a concurrent
            // whenStartedAside either lands in this list or posts directly; none is lost.
            waiting.swap(waitingForStartAside);
        }
        for (std::function<void()> &work : waiting)
            MainThread::post(std::move(work));
        // While the main thread goes on with what waited for the VM, and long before a first statement.
        if (bridge->hasVirtualMachine())
            bridge->preloadBackendClasses();
        // Done last, since the thread detaches here before it ends; the main thread can then take
        // the starting role through attachMainThread().
        bridge->launcher_.handOverStartingThread();
    });
}

void QoJavaBridge::whenStartedAside(std::function<void()> onMainThread)
{
    {
        std::lock_guard started(startedAsideMutex);
        // Checked under the same lock the aside thread uses to clear it and swap the list.
        if (startAsideRunning) {
            waitingForStartAside.push_back(std::move(onMainThread));
            return;
        }
    }
    // No start aside running, either never started or already finished, so the work is posted
    // right away.
    MainThread::post(std::move(onMainThread));
}

void QoJavaBridge::waitForStartAside()
{
    std::lock_guard lock(startAsideMutex);
    // Holding startAsideMutex while joining makes a concurrent startSharedAside wait until the
    // join is done.
    if (startAside.joinable())
        startAside.join();
}

bool QoJavaBridge::attachMainThread()
{
    // Without a VM there is nothing to attach, which counts as success.
    return !launcher_.hasVirtualMachine() || launcher_.attachAsStartingThread(QStringLiteral("main"));
}

void QoJavaBridge::setSharedConfiguration(const QVariantMap &infoDictionary, const QString &bundlePath)
{
    std::lock_guard lock(sharedConfigurationMutex);
    // Has effect only if called before the first javaBridge(), since createShared reads it once.
    sharedConfiguration = std::make_pair(infoDictionary, bundlePath);
}

QoJavaBridge *QoJavaBridge::createShared()
{
    QoJavaBridge *bridge = nullptr;
    {
        std::lock_guard lock(sharedConfigurationMutex);
        if (sharedConfiguration) {
            bridge = new QoJavaBridge(sharedConfiguration->first, sharedConfiguration->second);
        } else {
            const Bundle bundle = Bundle::mainBundle();
            bridge = new QoJavaBridge(bundle.infoDictionary(), bundle.bundlePath());
        }
    }
    // On failure the bridge is still returned without a VM: hasVirtualMachine() is false and
    // environment() is null.
    if (bridge->startupJavaVirtualMachine()) {
        // The reporter is prepared on every successful start, including a start aside.
        bridge->reporter_->prepare(bridge->environment());
        // A start aside mirrors these beside the first roots; any other start, on the thread that
        // waited for the VM anyway, before the bridge is handed out.
        if (!onStartAside) {
            bridge->mirror_->preloadStandardClasses(bridge->environment());
            bridge->preloadBackendClasses();
        }
    }
    return bridge;
}

void QoJavaBridge::preloadBackendClasses()
{
    // Re-derives the whole configuration from the stored dictionary only to read its
    // PreloadedClasses list.
    mirror_->preloadClasses(configurationFromInfoDictionary(infoDictionary_, bundlePath_).preloadedClasses,
                            environment());
}

// launcher_ is declared before dereferencer_, so the launcher exists when the de-referencer
// receives a reference to it. The mirror reports configuration errors back through
// reportConfigError.
QoJavaBridge::QoJavaBridge(QVariantMap infoDictionary, QString bundlePath)
    : infoDictionary_(std::move(infoDictionary)), bundlePath_(std::move(bundlePath)),
      dereferencer_(launcher_),
      mirror_(std::make_unique<JavaClassMirror>(this,
                                                [this](const QString &error, const QString &description) {
                                                    reportConfigError(error, description);
                                                })),
      reporter_(std::make_unique<JavaExceptionReporter>()),
      converter_(std::make_unique<JavaValueConverter>(this))
{
}

QoJavaBridge::~QoJavaBridge() = default;

bool QoJavaBridge::startupJavaVirtualMachine()
{
    if (!launcher_.start(infoDictionary_, bundlePath_))
        return false;
    // The de-referencer starts only once the VM is up; a failed start leaves it unstarted.
    dereferencer_.start();
    return true;
}

// ---- Threads ----------------------------------------------------------------------------------

JNIEnv *QoJavaBridge::environment()
{
    // The main thread may call Java before start-up has attached it (a document shown while the VM
    // started): it takes over from the starting thread then, as it would have at start-up.
    if (!JavaVirtualMachineLauncher::currentEnvironment() && MainThread::isMainThread())
        attachMainThread();
    return launcher_.environment();
}

bool QoJavaBridge::attachNativeThread(const QString &threadName)
{
    return launcher_.attachNativeThread(threadName);
}

JNIEnv *QoJavaBridge::callEnvironment()
{
    JNIEnv *env = environment();
    // A null environment while a VM exists means the VM refused this thread, so this throws rather
    // than let the caller mistake it for an empty answer.
    if (!env && hasVirtualMachine())
        throw QoJavaBridgeException(
            QStringLiteral("QoJavaBridgeThreadRefused"),
            QStringLiteral("The Java VM refused this thread, so the backend could not be "
                           "called; it may be out of memory."));
    return env;
}

void QoJavaBridge::removeNativeThread()
{
    launcher_.removeNativeThread();
}

// ---- Delegate and error reports ---------------------------------------------------------------

void QoJavaBridge::setDelegate(QoJavaBridgeDelegate *delegate)
{
    delegate_ = delegate;
    const QString held = delayedConfigError();
    // isNull distinguishes "no held error" from an empty one. Unlike reportConfigError, this
    // delivers synchronously on the calling thread.
    if (delegate && !held.isNull())
        delegate->javaBridgeEncounteredConfigError(this, QStringLiteral("delayConfigError"), held);
}

QString QoJavaBridge::lastErrorLog() const
{
    return reporter_->lastReport();
}

QString QoJavaBridge::delayedConfigError() const
{
    return launcher_.heldConfigError();
}

quint64 QoJavaBridge::javaExceptionCount()
{
    return JavaExceptionReporter::threadExceptionCount();
}

QString QoJavaBridge::lastJavaExceptionMessage()
{
    return JavaExceptionReporter::threadLastExceptionMessage();
}

void QoJavaBridge::reportConfigError(const QString &error, const QString &description)
{
    // The delegate's alert is interface work: it always runs on the main thread.
    auto deliver = [this, error, description] {
        if (QoJavaBridgeDelegate *delegate = delegate_.load())
            delegate->javaBridgeEncounteredConfigError(this, error, description);
    };
    if (MainThread::isMainThread())
        deliver();
    else
        MainThread::post(deliver);
}

void QoJavaBridge::throwFinalConfigError(const QString &message)
{
    const QString rule = QStringLiteral("===================================================");
    qCWarning(lcBridge).noquote() << "=========== Vorn Internal Exception ============== ";
    qCWarning(lcBridge).noquote() << rule;
    qCWarning(lcBridge).noquote() << rule;
    qCWarning(lcBridge).noquote() << QStringLiteral("    %1").arg(message);
    qCWarning(lcBridge).noquote() << rule;
    // The message serves as both the error and its description.
    reportConfigError(message, message);
}

bool QoJavaBridge::checkForMethodExceptions(const QString &methodName)
{
    JNIEnv *env = JavaVirtualMachineLauncher::currentEnvironment();
    // A thread without an environment reports nothing and returns false.
    if (!env || !reporter_->reportPendingException(env, methodName))
        return false;
    // Checking the delegate first means the flag is consumed only when someone can be told.
    // exchange(false) makes the alert one-shot until setReportErrors(true) re-arms it.
    if (delegate_.load() && reportErrors_.exchange(false)) {
        MainThread::post([this] {
            if (QoJavaBridgeDelegate *delegate = delegate_.load())
                delegate->javaBridgeEncounteredUnexpectedError(this);
        });
    }
    // True whenever an exception was pending, whether or not an alert was posted; callers treat
    // the call as failed.
    return true;
}

// ---- De-referencer ----------------------------------------------------------------------------

void QoJavaBridge::deallocateObject(jobject reference)
{
    dereferencer_.release(reference);
}

QoJavaBridge::DereferenceStatistics QoJavaBridge::dereferenceStatistics() const
{
    return dereferencer_.statistics();
}

void QoJavaBridge::setDereferencerRequestsGc(bool requestGc)
{
    dereferencer_.setRequestGc(requestGc);
}

bool QoJavaBridge::dereferencerRequestsGc() const
{
    return dereferencer_.requestGc();
}

// ---- Classes ----------------------------------------------------------------------------------

QoJavaClass *QoJavaBridge::classForName(const QString &name)
{
    return mirror_->classForName(name, environment());
}

jclass QoJavaBridge::findClassReference(const QString &slashName, JNIEnv *env)
{
    return mirror_->findClassReference(slashName, env);
}

const QoJavaClass *QoJavaBridge::classForObjectReference(jobject object, JNIEnv *env, ClassMemo *memo)
{
    return mirror_->classForObjectReference(object, env, memo);
}

// ---- Objects and calls ------------------------------------------------------------------------

QoJavaObjectPtr QoJavaBridge::instanceOfObject(const QString &className)
{
    QoJavaClass *javaClass = classForName(className);
    return javaClass ? javaClass->newObject() : nullptr;
}

QoJavaObjectPtr QoJavaBridge::createInteger(int value)
{
    QoJavaClass *integerClass = classForName(QStringLiteral("java/lang/Integer"));
    // "(I)V" selects the Integer constructor that takes one int.
    return integerClass ? integerClass->newObject(QStringLiteral("(I)V"), {value}) : nullptr;
}

QoJavaObjectPtr QoJavaBridge::objectForValue(const QVariant &value)
{
    JNIEnv *env = environment();
    if (!env || !value.isValid())
        return nullptr;
    // The frame pops local references the conversion creates; loadObject itself deletes the one it
    // receives.
    LocalFrame frame(env);
    jobject local = converter_->objectArgument(env, QStringLiteral("java.lang.Object"), value);
    return qvariant_cast<QoJavaObjectPtr>(loadObject(local, env));
}

QoJavaObjectPtr QoJavaBridge::createObject(const QoJavaClass *javaClass, const QoJavaMethod &constructor,
                                           const QVariantList &args)
{
    JNIEnv *env = callEnvironment();
    // With a single candidate, chooseMethod only checks the argument count.
    if (!env || !chooseMethod({&constructor}, javaClass, args, env))
        return nullptr;
    LocalFrame frame(env);
    const std::optional<std::vector<jvalue>> values = converter_->arguments(env, constructor, args);
    if (!values)
        return nullptr;
    jobject local = env->NewObjectA(javaClass->reference(), constructor.methodId(), values->data());
    // A constructor that throws is reported like any failed call.
    if (checkForMethodExceptions(constructor.name()) || !local)
        return nullptr;
    // Promoted to a global reference so the proxy outlives the local frame.
    return QoJavaObject::objectWithReference(env->NewGlobalRef(local), javaClass, this);
}

QVariant QoJavaBridge::callMethod(const QList<const QoJavaMethod *> &candidates, const QoJavaClass *javaClass,
                                  jobject target, const QVariantList &args)
{
    JNIEnv *env = callEnvironment();
    if (!env)
        return {};
    const QoJavaMethod *method = chooseMethod(candidates, javaClass, args, env);
    if (!method)
        return {};
    LocalFrame frame(env);
    const std::optional<std::vector<jvalue>> values = converter_->arguments(env, *method, args);
    // Arguments that fail to convert skip the call and return the typed empty value.
    if (!values)
        return emptyResult(method->kind());
    const jvalue *v = values->data();
    const jmethodID id = method->methodId();
    jclass cls = javaClass->reference();
    jvalue result{};
    using Kind = QoJavaMethod::Kind;
    switch (method->kind()) {
    case Kind::Void:
        // A null target selects the static call through the class reference.
        target ? env->CallVoidMethodA(target, id, v) : env->CallStaticVoidMethodA(cls, id, v);
        break;
    case Kind::Boolean:
        result.z =
            target ? env->CallBooleanMethodA(target, id, v) : env->CallStaticBooleanMethodA(cls, id, v);
        break;
    case Kind::Long:
        result.j = target ? env->CallLongMethodA(target, id, v) : env->CallStaticLongMethodA(cls, id, v);
        break;
    case Kind::Int:
        result.i = target ? env->CallIntMethodA(target, id, v) : env->CallStaticIntMethodA(cls, id, v);
        break;
    case Kind::Char:
        result.c = target ? env->CallCharMethodA(target, id, v) : env->CallStaticCharMethodA(cls, id, v);
        break;
    case Kind::Byte:
        result.b = target ? env->CallByteMethodA(target, id, v) : env->CallStaticByteMethodA(cls, id, v);
        break;
    case Kind::Short:
        result.s = target ? env->CallShortMethodA(target, id, v) : env->CallStaticShortMethodA(cls, id, v);
        break;
    case Kind::Float:
        result.f = target ? env->CallFloatMethodA(target, id, v) : env->CallStaticFloatMethodA(cls, id, v);
        break;
    case Kind::Double:
        result.d = target ? env->CallDoubleMethodA(target, id, v) : env->CallStaticDoubleMethodA(cls, id, v);
        break;
    case Kind::Object:
        result.l = target ? env->CallObjectMethodA(target, id, v) : env->CallStaticObjectMethodA(cls, id, v);
        break;
    case Kind::Unsupported:
        return {};
    }
    // The result is not used when Java threw; the typed empty value is returned instead.
    if (checkForMethodExceptions(method->name()))
        return emptyResult(method->kind());
    if (method->kind() == Kind::Object)
        return loadObject(result.l, env, &method->resultClass());
    return JavaValueConverter::primitiveResult(method->kind(), result);
}

QVariantList QoJavaBridge::collectionElements(const QoJavaObject &collection)
{
    // Takes the first method listed under toArray and calls it with no arguments, so that entry
    // must be the argument-less one.
    const QoJavaMethod *toArray =
        collection.javaClass()->methodsForSelector(QStringLiteral("toArray")).constFirst();
    JNIEnv *env = callEnvironment();
    if (!env)
        return {};
    LocalFrame frame(env);
    auto array =
        static_cast<jobjectArray>(env->CallObjectMethod(collection.reference(), toArray->methodId()));
    if (checkForMethodExceptions(toArray->name()) || !array)
        return {};
    // The elements are read from the array without running Java: a call for each would cost a young
    // process microseconds apiece.
    const jsize count = env->GetArrayLength(array);
    QVariantList elements;
    elements.reserve(count);
    // One memo is shared across all elements, so elements of one class resolve that class through
    // the same memo.
    ClassMemo elementClass{nullptr};
    for (jsize i = 0; i < count; ++i)
        elements.append(loadObject(env->GetObjectArrayElement(array, i), env, &elementClass));
    return elements;
}

const QoJavaMethod *QoJavaBridge::chooseMethod(const QList<const QoJavaMethod *> &candidates,
                                               const QoJavaClass *javaClass, const QVariantList &args,
                                               JNIEnv *env)
{
    const QoJavaMethod *first = candidates.constFirst();
    // Only the first candidate's count is checked; the candidates are taken to share one arity.
    if (args.size() != first->parameterCount()) {
        qCWarning(lcBridge).noquote() << QStringLiteral("%1 of %2 takes %3 arguments, %4 given: not called")
                                             .arg(first->selectorName(), javaClass->name())
                                             .arg(first->parameterCount())
                                             .arg(args.size());
        return nullptr;
    }
    if (candidates.size() == 1)
        return first;
    // Overloads of one name and arity: take the one the argument kinds fit best.
    const QoJavaMethod *best = nullptr;
    // Starting at 0 means a candidate must score above zero. If every fit is 0, best stays null
    // and nothing is called.
    int bestFit = 0;
    bool tied = false;
    for (const QoJavaMethod *candidate : candidates) {
        const int fit = converter_->fit(env, *candidate, args);
        // Example: fits 3, 5, 5 pick the second, then the third ties, so nothing is called. Fits
        // 5, 5, 7 raise a tie at the second, but 7 clears it and the third wins.
        if (fit > bestFit) {
            best = candidate;
            bestFit = fit;
            tied = false;
        } else if (fit == bestFit && fit > 0) {
            tied = true;
        }
    }
    if (!best || tied) {
        QStringList signatures;
        for (const QoJavaMethod *candidate : candidates)
            signatures << candidate->signature();
        qCWarning(lcBridge).noquote()
            << QStringLiteral("%1 of %2: the arguments do not tell the overloads %3 apart: "
                              "not called")
                   .arg(first->selectorName(), javaClass->name(), signatures.join(", "));
        return nullptr;
    }
    return best;
}

// ---- Conversions ------------------------------------------------------------------------------

QVariant QoJavaBridge::loadObject(jobject localReference, JNIEnv *env, ClassMemo *memo)
{
    if (!localReference || !env)
        return {};
    const QoJavaClass *javaClass = classForObjectReference(localReference, env, memo);
    if (!javaClass) {
        // An object whose class cannot be resolved yields an invalid QVariant, and its local
        // reference is still deleted.
        env->DeleteLocalRef(localReference);
        return {};
    }
    if (javaClass == mirror_->stringClass())
        return loadString(static_cast<jstring>(localReference), env);
    // A boxed value that unboxes becomes a native QVariant; its object is not proxied.
    if (QVariant value = converter_->unboxed(env, *javaClass, localReference); value.isValid()) {
        env->DeleteLocalRef(localReference);
        return value;
    }
    // Any other object becomes a proxy holding a new global reference, and the local one is
    // released.
    jobject global = env->NewGlobalRef(localReference);
    env->DeleteLocalRef(localReference);
    return QVariant::fromValue(QoJavaObject::objectWithReference(global, javaClass, this));
}

bool QoJavaBridge::clearException(JNIEnv *env)
{
    return Jni::clearException(env);
}

jobject QoJavaBridge::callInternal(JNIEnv *env, jobject object, jmethodID method)
{
    return Jni::callInternal(env, object, method);
}

QString QoJavaBridge::loadString(jstring localString, JNIEnv *env)
{
    return Jni::loadString(localString, env);
}

jstring QoJavaBridge::createJString(const QString &string, JNIEnv *env)
{
    return Jni::createJString(string, env);
}
