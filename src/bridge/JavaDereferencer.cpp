/*
 * Queues global references released from any thread and deletes them in batches on a detached
 * background thread. release appends to pool_ under poolMutex_. run sleeps ten seconds, then
 * checks the queue each second, attaches to the VM and calls pass. pass swaps the queue out under
 * the lock so the deletions run without holding it, may call System.gc, then updates the
 * statistics under the lock again. The System class and gc method are looked up once, by the
 * dereferencer thread only.
 */
#include "bridge/JavaDereferencer.h"

#include "bridge/JavaVirtualMachineLauncher.h"
#include "bridge/JniSupport.h"

#include <QString>

#include <chrono>
#include <pthread.h>
#include <thread>

JavaDereferencer::JavaDereferencer(JavaVirtualMachineLauncher &launcher, bool requestGc)
    : launcher_(launcher), requestGc_(requestGc)
{
    // Room for a burst of releases between passes, so release rarely reallocates while holding the
    // lock; pass reserves again after swapping the queue out.
    pool_.reserve(1000);
}

void JavaDereferencer::start()
{
    // The thread captures this and is never joined, so the dereferencer must outlive every pass.
    std::thread([this] { run(); }).detach();
}

void JavaDereferencer::release(jobject reference)
{
    if (!reference)
        return;
    std::lock_guard lock(poolMutex_);
    pool_.push_back(reference);
    // Counts from release until a pass deletes the reference; pass subtracts what it took.
    ++statistics_.outstanding;
}

JavaDereferencer::Statistics JavaDereferencer::statistics() const
{
    std::lock_guard lock(poolMutex_);
    return statistics_;
}

void JavaDereferencer::run()
{
    pthread_setname_np(pthread_self(), "JavaBridgeDeRef");
    std::this_thread::sleep_for(std::chrono::seconds(10));
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // Checked before attaching, so an idle second costs no attach.
        if (!hasQueuedReferences())
            continue;
        // The VM refuses the thread while its heap is exhausted (a result too large, for one): the
        // references wait for a pass once it has memory again.
        if (!launcher_.attachNativeThread(QStringLiteral("JavaBridgeDeReferencer")))
            continue;
        pass(JavaVirtualMachineLauncher::currentEnvironment());
        // Attached only for a pass: the VM's halt at the end of the process waits for attached threads
        // that idle outside Java.
        launcher_.removeNativeThread();
    }
}

bool JavaDereferencer::hasQueuedReferences() const
{
    std::lock_guard lock(poolMutex_);
    return !pool_.empty();
}

void JavaDereferencer::pass(JNIEnv *env)
{
    std::vector<jobject> taken;
    {
        std::lock_guard lock(poolMutex_);
        if (pool_.empty())
            return;
        // Takes the whole queue and leaves pool_ empty. References released during the deletions
        // wait for the next pass: with 250 taken and 3 released meanwhile, lastPassDeleted is 250
        // and outstanding ends at 3.
        taken.swap(pool_);
        pool_.reserve(1000);
    }
    for (jobject reference : taken)
        env->DeleteGlobalRef(reference);
    // Short-circuits, so with collections turned off gc is never looked up and gcRequests stays
    // unchanged.
    const bool requestedGc = requestGc_ && collectGarbage(env);
    std::lock_guard lock(poolMutex_);
    ++statistics_.passes;
    statistics_.gcRequests += requestedGc ? 1 : 0;
    statistics_.lastPassDeleted = taken.size();
    statistics_.deletedReferences += taken.size();
    statistics_.outstanding -= taken.size();
}

bool JavaDereferencer::collectGarbage(JNIEnv *env)
{
    if (!gcMethod_) {
        jclass system = env->FindClass("java/lang/System");
        // On failure gcMethod_ stays null, so the next pass that wants a collection tries the
        // lookup again.
        if (Jni::clearException(env) || !system)
            return false;
        gcMethod_ = env->GetStaticMethodID(system, "gc", "()V");
        if (Jni::clearException(env) || !gcMethod_) {
            env->DeleteLocalRef(system);
            return false;
        }
        // A global reference, so the class stays usable in later passes after this local one is
        // deleted.
        systemClass_ = static_cast<jclass>(env->NewGlobalRef(system));
        env->DeleteLocalRef(system);
    }
    env->CallStaticVoidMethod(systemClass_, gcMethod_);
    // An exception from gc is cleared so none is left pending before the thread detaches; the
    // request still counts.
    Jni::clearException(env);
    return true;
}
