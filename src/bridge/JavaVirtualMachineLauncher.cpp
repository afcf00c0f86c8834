/*
 * Starts one Java VM in the process from the bundle's info dictionary and hands out each thread's
 * JNI environment. The configuration step turns the QoJavaBridge dictionary into VM options and a
 * class path. start then adds the shared class archive option and the user driver jars, loads the
 * runtime libraries, creates the VM and hands haltThroughVirtualMachine to ProcessEnd::install.
 * After that, threads attach through attachNativeThread or on demand in environment(), each
 * keeping its environment in a thread-local record; the creating thread is marked and stays
 * attached unless handOverStartingThread releases it. Configuration errors are held under a mutex
 * and read through heldConfigError.
 */
#include "bridge/JavaVirtualMachineLauncher.h"

#include "bridge/BridgeLog.h"
#include "bridge/SharedClassArchive.h"
#include "bridge/UserDriverJars.h"
#include "platform/AppFolders.h"
#include "platform/ProcessEnd.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <dlfcn.h>
#include <vector>

namespace
{
// Each thread's JNI environment; the thread that created the VM is marked and never detached.
// A thread that ends while still attached is detached on its way out: the VM would otherwise keep
// its Java thread for the rest of the run.
struct ThreadAttachment {
    JNIEnv *environment = nullptr;
    JavaVM *virtualMachine = nullptr;
    bool startedVirtualMachine = false;
    ~ThreadAttachment()
    {
        if (environment && virtualMachine && !startedVirtualMachine)
            virtualMachine->DetachCurrentThread();
    }
};
thread_local ThreadAttachment attachment;

// Shared between start and the process-end hook, so it is atomic and the hook reads the pointer
// without a data race.
std::atomic<JavaVM *> virtualMachineToHalt{nullptr};

// Runtime.halt stops every Java thread at a safepoint and waits for the compilers before it calls
// exit(): a compiler thread still at work when exit() destroys the VM's globals takes the process down
// ("pure virtual method called") instead of letting it end with its status.
void haltThroughVirtualMachine(int status)
{
    JavaVM *virtualMachine = virtualMachineToHalt.load();
    JNIEnv *env = nullptr;
    // The thread ending the process may have no environment yet, so it attaches. When the thread
    // is already attached, JNI hands back its existing environment. Without a VM, or when
    // attaching fails, nothing is halted.
    if (!virtualMachine ||
        virtualMachine->AttachCurrentThread(reinterpret_cast<void **>(&env), nullptr) != JNI_OK)
        return;
    jclass runtimeClass = env->FindClass("java/lang/Runtime");
    // Each lookup runs only when the one before it succeeded, so a missing class or method skips
    // the halt.
    const jmethodID runtimeMethod =
        runtimeClass ? env->GetStaticMethodID(runtimeClass, "getRuntime", "()Ljava/lang/Runtime;") : nullptr;
    const jobject runtime =
        runtimeMethod ? env->CallStaticObjectMethod(runtimeClass, runtimeMethod) : nullptr;
    const jmethodID halt = runtime ? env->GetMethodID(runtimeClass, "halt", "(I)V") : nullptr;
    if (halt)
        env->CallVoidMethod(runtime, halt, jint(status));
    // Any exception left by the lookups or by the call is cleared before returning.
    env->ExceptionClear();
}

// Relative entries resolve under bundlePath/libraryPath: with bundle /opt/app and library path
// lib, a.jar becomes /opt/app/lib/a.jar.
QStringList libraryPaths(const QVariantList &entries, const QString &bundlePath, const QString &libraryPath)
{
    QStringList paths;
    for (const QVariant &entry : entries) {
        const QString name = entry.toString();
        // Entries may be absolute: the JDBC drivers stay where the system installed them.
        paths << (QDir::isAbsolutePath(name) ? name
                                             : QStringLiteral("%1/%2/%3").arg(bundlePath, libraryPath, name));
    }
    return paths;
}
} // namespace

// A missing QoJavaBridge or JRE entry only produces a warning, while a missing LibraryPath or
// Libraries entry is held as an error. Only a configuration that passes every check is marked
// usable.
JavaVirtualMachineLauncher::Configuration
JavaVirtualMachineLauncher::configurationFromInfoDictionary(const QVariantMap &infoDictionary,
                                                            const QString &bundlePath)
{
    Configuration configuration;
    if (!infoDictionary.contains(QStringLiteral("QoJavaBridge"))) {
        configuration.warning = QStringLiteral("WARNING QoJavaBridge not set");
        return configuration;
    }
    const QVariantMap bridge = infoDictionary.value(QStringLiteral("QoJavaBridge")).toMap();
    const QString jre = bridge.value(QStringLiteral("JRE")).toString();
    if (jre.isEmpty()) {
        configuration.warning = QStringLiteral("WARNING JRE not set");
        return configuration;
    }
    if (!bridge.contains(QStringLiteral("LibraryPath"))) {
        configuration.heldError = QStringLiteral("Bundle configuration incomplete, LibraryPath not set.");
        return configuration;
    }
    if (!bridge.contains(QStringLiteral("Libraries"))) {
        configuration.heldError = QStringLiteral("Bundle configuration incomplete, Libraries not set.");
        return configuration;
    }
    const QString libraryPath = bridge.value(QStringLiteral("LibraryPath")).toString();
    configuration.classPath =
        libraryPaths(bridge.value(QStringLiteral("Libraries")).toList(), bundlePath, libraryPath);
    const QVariantList bootstrap = bridge.value(QStringLiteral("BootstrapLibraries")).toList();
    // The archive is dumped without bootstrap libraries: with them the VM would refuse it.
    if (bootstrap.isEmpty())
        configuration.sharedArchive =
            QStringLiteral("%1/%2/%3")
                .arg(bundlePath, libraryPath, QLatin1String(SharedClassArchive::fileName));

    // JavaOptions is split at every single space: an empty value or a double space gives an empty
    // option, which the VM ignores.
    configuration.options = bridge.value(QStringLiteral("JavaOptions")).toString().split(QLatin1Char(' '));
    // The final option order is the boot class path (when bootstrap libraries exist), then the
    // class path, then the JavaOptions words, then the library path under the bundle's bin folder.
    configuration.options.prepend(
        QStringLiteral("-Djava.class.path=%1").arg(configuration.classPath.join(QLatin1Char(':'))));
    configuration.options.append(QStringLiteral("-Djava.library.path=%1/bin").arg(bundlePath));
    // Appended, not prepended: every JDK since 9 refuses to start with -Xbootclasspath/p:.
    if (!bootstrap.isEmpty())
        configuration.options.prepend(
            QStringLiteral("-Xbootclasspath/a:%1")
                .arg(libraryPaths(bootstrap, bundlePath, libraryPath).join(QLatin1Char(':'))));
    for (const QVariant &name : bridge.value(QStringLiteral("PreloadedClasses")).toList())
        configuration.preloadedClasses << name.toString();
    // A relative JRE is resolved inside the bundle, so jre becomes /opt/app/jre for bundle
    // /opt/app.
    configuration.javaHome = QDir::isAbsolutePath(jre) ? jre : bundlePath + QLatin1Char('/') + jre;
    configuration.usable = true;
    return configuration;
}

// Appends the jars to the existing class path option, adding a colon only when the option already
// has entries. The drivers folder property is always added, even when there are no jars.
void JavaVirtualMachineLauncher::addUserDrivers(Configuration &configuration, const QString &userFolder,
                                                const QStringList &jars)
{
    const QString classPathOption = QStringLiteral("-Djava.class.path=");
    for (QString &option : configuration.options) {
        if (option.startsWith(classPathOption) && !jars.isEmpty())
            option += (option.size() > classPathOption.size() ? QStringLiteral(":") : QString()) +
                      jars.join(QLatin1Char(':'));
    }
    configuration.options.append(QStringLiteral("-Dvorn.drivers.folder=%1").arg(userFolder));
}

bool JavaVirtualMachineLauncher::start(const QVariantMap &infoDictionary, const QString &bundlePath)
{
    Configuration configuration = configurationFromInfoDictionary(infoDictionary, bundlePath);
    if (!configuration.usable) {
        if (!configuration.warning.isEmpty())
            qCWarning(lcBridge).noquote() << configuration.warning;
        if (!configuration.heldError.isEmpty())
            holdConfigError(configuration.heldError);
        return false;
    }
    const QString jvmPath = configuration.javaHome + QStringLiteral("/lib/server/libjvm.so");
    // The archive option is built from the class path plus the libjvm path, and it is appended
    // only when it is not empty.
    const QString sharedArchive = SharedClassArchive::option(configuration.sharedArchive,
                                                             configuration.classPath + QStringList{jvmPath});
    if (!sharedArchive.isEmpty())
        configuration.options.append(sharedArchive);
    // Created at every start, so the user finds the folder the missing-driver message names.
    QDir().mkpath(AppFolders::drivers());
    addUserDrivers(configuration, AppFolders::drivers(), UserDriverJars::jarsIn(UserDriverJars::folders()));
    // Libraries are opened with RTLD_GLOBAL so their symbols are visible to the libraries loaded
    // after them; libjvm is loaded first.
    void *jvm = openLibrary(jvmPath, "libjvm", "failed to libjvm");
    if (!jvm || !openLibrary(configuration.javaHome + QStringLiteral("/lib/libjava.so"), "libjava",
                             "failed to libJava"))
        return false;
    if (!openLibrary(configuration.javaHome + QStringLiteral("/lib/libjli.so"), "libJLI", "failed to libJLI"))
        return false;
    // On Linux the invocation entry point lives in libjvm itself.
    using CreateJavaVM = jint (*)(JavaVM **, void **, void *);
    auto createJavaVM = reinterpret_cast<CreateJavaVM>(dlsym(jvm, "JNI_CreateJavaVM"));
    if (!createJavaVM) {
        holdConfigError(QStringLiteral("failed to JNI_CreateJavaVM fxn ptr from libJLI"));
        return false;
    }

    // Every option string is built before any pointer into it is taken, and optionStrings outlives
    // the createJavaVM call, so the char pointers in options stay valid.
    std::vector<QByteArray> optionStrings;
    std::vector<JavaVMOption> options;
    for (const QString &option : configuration.options)
        optionStrings.push_back(option.toUtf8());
    for (QByteArray &option : optionStrings)
        options.push_back(JavaVMOption{option.data(), nullptr});
    // The last field makes the VM ignore options it does not recognise instead of failing.
    JavaVMInitArgs arguments{JNI_VERSION_1_6, jint(options.size()), options.data(), JNI_TRUE};
    JNIEnv *env = nullptr;
    JavaVM *vm = nullptr;
    const jint result = createJavaVM(&vm, reinterpret_cast<void **>(&env), &arguments);
    if (result != JNI_OK) {
        holdConfigError(QStringLiteral("failed to JNI_CreateJavaVM (%1): %2").arg(result).arg(jvmPath));
        return false;
    }
    virtualMachine_ = vm;
    // Published for the halt hook only once the VM exists.
    virtualMachineToHalt = vm;
    ProcessEnd::install(&haltThroughVirtualMachine);
    // The creating thread keeps its environment but no VM pointer in its record, so its
    // ThreadAttachment destructor never detaches it.
    attachment.environment = env;
    attachment.startedVirtualMachine = true;
    return true;
}

// Returns the dlopen handle. On failure it logs dlerror, holds the given error text and returns
// nullptr.
void *JavaVirtualMachineLauncher::openLibrary(const QString &path, const char *logName, const char *heldError)
{
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        qCWarning(lcBridge).noquote() << QStringLiteral("dlopens %1 -> %2, error = %3")
                                             .arg(QLatin1String(logName))
                                             .arg(0)
                                             .arg(QString::fromLocal8Bit(dlerror()));
        holdConfigError(QString::fromLatin1(heldError));
        return nullptr;
    }
    qCDebug(lcBridge).noquote() << QStringLiteral("dlopens %1 -> %2").arg(QLatin1String(logName), path);
    return handle;
}

// When the calling thread has no environment yet, it is attached without a name. Null is returned
// only when there is no VM or the attach fails.
JNIEnv *JavaVirtualMachineLauncher::environment()
{
    if (attachment.environment)
        return attachment.environment;
    if (!virtualMachine_)
        return nullptr;
    qCWarning(lcBridge, "WARNING QoJavaBridge needed to attach emergency jni thread");
    attachNativeThread();
    return attachment.environment;
}

JNIEnv *JavaVirtualMachineLauncher::currentEnvironment()
{
    return attachment.environment;
}

bool JavaVirtualMachineLauncher::attachNativeThread(const QString &threadName)
{
    // A thread that already has an environment is left as it is, and the call reports success.
    if (attachment.environment) {
        qCInfo(lcBridge, "attachNativeThread cancelled allready attached");
        return true;
    }
    if (!virtualMachine_) {
        qCWarning(lcBridge, "Warning: attaching native thread before a virtual machine is available");
        return false;
    }
    QByteArray name = threadName.toUtf8();
    // An empty name is passed as null. The name array must live until the attach call returns,
    // since the VM reads its data.
    JavaVMAttachArgs arguments{JNI_VERSION_1_6, name.isEmpty() ? nullptr : name.data(), nullptr};
    JNIEnv *env = nullptr;
    const jint result = virtualMachine_->AttachCurrentThread(reinterpret_cast<void **>(&env), &arguments);
    if (result != JNI_OK || !env) {
        qCWarning(lcBridge).noquote()
            << QStringLiteral("The Java VM refused the thread \"%1\" (%2)").arg(threadName).arg(result);
        return false;
    }
    attachment.environment = env;
    // Only records that hold a VM pointer are detached by the thread-local destructor.
    attachment.virtualMachine = virtualMachine_;
    return true;
}

void JavaVirtualMachineLauncher::removeNativeThread()
{
    // The starting thread is never detached here; handOverStartingThread must clear its mark
    // first.
    if (attachment.startedVirtualMachine) {
        qCWarning(lcBridge, "Warning trying to delete main thread");
        return;
    }
    if (virtualMachine_ && attachment.environment)
        virtualMachine_->DetachCurrentThread();
    // Clearing the environment keeps the thread-local destructor from detaching the thread a
    // second time.
    attachment.environment = nullptr;
}

// Detaches the starting thread and drops its mark, so another thread can take that role through
// attachAsStartingThread.
void JavaVirtualMachineLauncher::handOverStartingThread()
{
    if (!attachment.startedVirtualMachine)
        return;
    attachment.startedVirtualMachine = false;
    if (virtualMachine_ && attachment.environment)
        virtualMachine_->DetachCurrentThread();
    attachment.environment = nullptr;
}

// Marks the calling thread as the starting thread, attaching it first when needed; a thread that
// is already marked returns at once. Once marked, the thread-local destructor leaves the thread
// attached.
bool JavaVirtualMachineLauncher::attachAsStartingThread(const QString &threadName)
{
    if (attachment.startedVirtualMachine)
        return true;
    if (!attachment.environment && !attachNativeThread(threadName))
        return false;
    attachment.startedVirtualMachine = true;
    return true;
}

QString JavaVirtualMachineLauncher::heldConfigError() const
{
    // The held error is read and written under heldErrorMutex_, so calls from different threads do
    // not race.
    std::lock_guard lock(heldErrorMutex_);
    return heldConfigError_;
}

void JavaVirtualMachineLauncher::holdConfigError(const QString &error)
{
    std::lock_guard lock(heldErrorMutex_);
    heldConfigError_ = error;
}
